// Connections of the socket link over the platform's sockets.
#include "hostlink/client/SocketTransport.h"

#include <algorithm>
#include <climits>
#include <mutex>

namespace hostlink
{
CSockException::CSockException(SOCKET socket, int error)
    : comm::ETransportEnded("socket error " + std::to_string(error)), m_socket(socket),
      m_error(error)
{
}

namespace
{
std::mutex gSocketsLock;
bool gSocketsStarted = false;
} // namespace

bool StartupSockets()
{
    std::lock_guard<std::mutex> lock(gSocketsLock);
    WSADATA data;
    if (!gSocketsStarted)
        gSocketsStarted = WSAStartup(MAKEWORD(2, 0), &data) == 0;
    return gSocketsStarted;
}

bool CleanupSockets()
{
    std::lock_guard<std::mutex> lock(gSocketsLock);
    if (gSocketsStarted)
        WSACleanup();
    gSocketsStarted = false;
    return true;
}

bool SocketsStarted()
{
    std::lock_guard<std::mutex> lock(gSocketsLock);
    return gSocketsStarted;
}

bool CSocketTransport::ReadExactly(void* bytes, std::size_t n)
{
    char* at = static_cast<char*>(bytes);
    while (n > 0)
    {
        const int want = int(std::min<std::size_t>(n, INT_MAX));
        const int got = recv(m_socket, at, want, 0);
        if (got <= 0)
        {
            m_error = got == 0 ? 0 : WSAGetLastError();
            return false;
        }
        at += got;
        n -= std::size_t(got);
    }
    return true;
}

bool CSocketTransport::WriteAll(const void* bytes, std::size_t n)
{
    const char* at = static_cast<const char*>(bytes);
    while (n > 0)
    {
        const int want = int(std::min<std::size_t>(n, INT_MAX));
        const int sent = send(m_socket, at, want, 0);
        if (sent <= 0)
        {
            m_error = WSAGetLastError();
            return false;
        }
        at += sent;
        n -= std::size_t(sent);
    }
    return true;
}

bool SetSocketDeadline(SOCKET socket, std::uint32_t milliseconds)
{
    const DWORD wait = milliseconds;
    const char* value = reinterpret_cast<const char*>(&wait);
    return setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, value, sizeof wait) == 0 &&
           setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, value, sizeof wait) == 0;
}

bool CSocketTransport::SetDeadline(std::uint32_t milliseconds)
{
    return SetSocketDeadline(m_socket, milliseconds);
}

SOCKET ListenOnLoopback(int& port, int backlog, int* error)
{
    SOCKET s = StartupSockets() ? socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(port));
    address.sin_addr.s_addr = std::uint32_t(htonl(INADDR_LOOPBACK)); // never wider
    int length = sizeof address;
    // A fixed port is taken again while connections of an earlier server
    // on it still linger closing (no second listener can share it).
    const DWORD reuse = 1;
    if (s != INVALID_SOCKET && port != 0)
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse),
                   sizeof reuse);
    if (s != INVALID_SOCKET &&
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        listen(s, backlog) == 0)
    {
        port = ntohs(address.sin_port);
        return s;
    }
    if (error)
        *error = s == INVALID_SOCKET && !StartupSockets() ? WSANOTINITIALISED : WSAGetLastError();
    if (s != INVALID_SOCKET)
        closesocket(s);
    return INVALID_SOCKET;
}

bool CSocketTransport::SetReadDeadline(std::uint32_t milliseconds)
{
    const DWORD wait = milliseconds;
    return setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait),
                      sizeof wait) == 0;
}
} // namespace hostlink
