// Connections of the socket link over the platform's sockets.
#include "hostlink/client/SocketTransport.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <mutex>

namespace hostlink
{
CSockException::CSockException(SOCKET socket, int error)
    : CSockException(socket, error, "socket error " + std::to_string(error))
{
}

CSockException::CSockException(SOCKET socket, int error, const std::string& words)
    : comm::ETransportEnded(words), m_socket(socket), m_error(error)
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

bool CSocketTransport::ArmWait(int option)
{
    using namespace std::chrono;
    const auto now = steady_clock::now();
    if (!m_bound.started)
    {
        m_bound.started = true;
        m_bound.start = now;
    }
    // The moved bytes' share in whole milliseconds, in 64 bits.
    const std::uint64_t earned =
        m_bound.bytesPerSecond ? m_bound.moved * 1000 / m_bound.bytesPerSecond : 0;
    const auto end = m_bound.start + milliseconds(m_bound.milliseconds) + milliseconds(earned);
    if (now >= end)
    {
        m_error = WSAETIMEDOUT;
        return false;
    }
    // At least a millisecond: 0 would wait without end.
    const auto left = std::max<std::int64_t>(1, duration_cast<milliseconds>(end - now).count());
    const DWORD wait = DWORD(std::min<std::int64_t>(left, std::numeric_limits<DWORD>::max()));
    (option == SO_RCVTIMEO ? m_bound.armedRead : m_bound.armedWrite) = true;
    if (setsockopt(m_socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&wait),
                   sizeof wait) == 0)
        return true;
    m_error = WSAGetLastError();
    return false;
}

void CSocketTransport::BoundTransfer(std::uint32_t milliseconds, std::uint32_t bytesPerSecond)
{
    EndBound();
    m_bound.on = true;
    m_bound.milliseconds = milliseconds;
    m_bound.bytesPerSecond = bytesPerSecond;
}

void CSocketTransport::EndBound()
{
    const Bound ended = m_bound;
    m_bound = Bound();
    auto restore = [&](int option, std::uint32_t milliseconds)
    {
        const DWORD wait = milliseconds;
        setsockopt(m_socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&wait), sizeof wait);
    };
    // Only the directions it armed: another thread may wait in the other.
    if (ended.armedRead)
        restore(SO_RCVTIMEO, m_readWait);
    if (ended.armedWrite)
        restore(SO_SNDTIMEO, m_writeWait);
}

bool CSocketTransport::ReadExactly(void* bytes, std::size_t n)
{
    char* at = static_cast<char*>(bytes);
    while (n > 0)
    {
        if (m_bound.on && !ArmWait(SO_RCVTIMEO))
            return false;
        const int want = int(std::min<std::size_t>(n, INT_MAX));
        const int got = recv(m_socket, at, want, 0);
        if (got <= 0)
        {
            m_error = got == 0 ? 0 : WSAGetLastError();
            return false;
        }
        at += got;
        n -= std::size_t(got);
        m_bound.moved += std::uint64_t(got);
    }
    return true;
}

bool CSocketTransport::WriteAll(const void* bytes, std::size_t n)
{
    const char* at = static_cast<const char*>(bytes);
    while (n > 0)
    {
        if (m_bound.on && !ArmWait(SO_SNDTIMEO))
            return false;
        const int want = int(std::min<std::size_t>(n, INT_MAX));
        const int sent = send(m_socket, at, want, 0);
        if (sent <= 0)
        {
            m_error = WSAGetLastError();
            return false;
        }
        at += sent;
        n -= std::size_t(sent);
        m_bound.moved += std::uint64_t(sent);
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
    m_readWait = m_writeWait = milliseconds;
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
    m_readWait = milliseconds;
    const DWORD wait = milliseconds;
    return setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait),
                      sizeof wait) == 0;
}
} // namespace hostlink
