// Connections of the socket link over the platform's sockets.
#include "hostlink/client/SocketTransport.h"

#include <algorithm>
#include <climits>
#include <cstring>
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
// Guards the flag below, so that threads starting or ending the sockets together agree on whether
// they run.
std::mutex gSocketsLock;
bool gSocketsStarted = false;
} // namespace

bool StartupSockets()
{
    std::lock_guard<std::mutex> lock(gSocketsLock);
    WSADATA data;
    // Repeated calls start the library once, so a single CleanupSockets undoes them all. A failed
    // start leaves the flag false, and the next call tries again.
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

namespace
{
/// A bound's wait is armed this share short of what is left of it, so that
/// the calls of one transfer find it armed; a wait that ends early is
/// armed again (Rearm).
constexpr DWORD kArmedShort = 64;
} // namespace

// Remembers the wait the socket holds for each direction, which spares a system call when the same
// wait is asked for again.
bool CSocketTransport::SetWait(int option, DWORD wait)
{
    Held& held = HeldFor(option);
    if (held.known && held.wait == wait)
        return true;
    // Forgotten before the call, so that after a failure the next SetWait asks the system again
    // instead of relying on an old value.
    held.known = false;
    if (setsockopt(m_socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&wait),
                   sizeof wait) != 0)
    {
        m_error = WSAGetLastError();
        return false;
    }
    held.known = true;
    held.wait = wait;
    return true;
}

// Gives a direction its own wait back, at its first transfer outside a bound, if a bound had armed
// it. Otherwise that transfer would run with whatever was left of the old bound.
bool CSocketTransport::Unbound(int option)
{
    Held& held = HeldFor(option);
    if (!held.ofBound)
        return true;
    held.ofBound = false;
    return SetWait(option, option == SO_RCVTIMEO ? m_readWait : m_writeWait);
}

// Makes sure the socket's wait ends no later than the bound, and fails with WSAETIMEDOUT once the
// bound has passed. The clock starts at the first transfer that has to use the socket, not at
// BoundTransfer.
bool CSocketTransport::ArmWait(int option, bool& early)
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
    // Bytes moved extend the end: with 30000 ms, a floor of 1048576 bytes a second and 2097152
    // bytes moved, it lies 32000 ms after the start. A floor of 0 earns nothing.
    const auto end = m_bound.start + milliseconds(m_bound.milliseconds) + milliseconds(earned);
    if (now >= end)
    {
        m_error = WSAETIMEDOUT;
        return false;
    }
    // At least a millisecond: 0 would wait without end.
    const auto left = std::max<std::int64_t>(1, duration_cast<milliseconds>(end - now).count());
    const DWORD wait = DWORD(std::min<std::int64_t>(left, std::numeric_limits<DWORD>::max()));
    // A wait the socket holds that ends no later serves as it is.
    Held& held = HeldFor(option);
    // With 30000 ms left the socket is armed with 30000 - 468 = 29532, and calls go on using that
    // until less than 29532 is left. A held wait of 0 never ends, so it is always replaced. Below
    // 64 ms nothing is taken off, so the armed wait cannot become 0.
    if (!held.known || held.wait == 0 || held.wait > wait)
    {
        if (!SetWait(option, wait - wait / kArmedShort))
            return false;
        held.ofBound = true;
    }
    // Tells the caller that a timeout of this wait comes before the bound's end and is not yet a
    // failure.
    early = held.wait < wait;
    return true;
}

// Called after a timeout; true means the transfer should be tried again. Marking the held wait
// unknown forces ArmWait to set one from the time now left. When the wait was not early, the
// WSAETIMEDOUT stays in m_error for the caller.
bool CSocketTransport::Rearm(int option, bool early)
{
    if (!early)
        return false;
    HeldFor(option).known = false;
    m_error = 0;
    return true;
}

// One bound covers reads and writes together, as both add to the same count of moved bytes. A new
// bound starts with a fresh clock and count.
void CSocketTransport::BoundTransfer(std::uint32_t milliseconds, std::uint32_t bytesPerSecond)
{
    EndBound();
    m_bound.on = true;
    m_bound.milliseconds = milliseconds;
    m_bound.bytesPerSecond = bytesPerSecond;
}

void CSocketTransport::EndBound()
{
    // The directions it armed get their own waits back before a wait
    // outside a bound (Unbound); the other direction is never touched, as
    // another thread may wait in it.
    m_bound = Bound();
}

// Copies what an earlier receive brought in beyond its request, moves `at` past it and returns how
// many bytes are still missing.
std::size_t CSocketTransport::TakeAhead(char*& at, std::size_t n)
{
    const std::size_t take = std::min(n, m_aheadEnd - m_aheadAt);
    if (take)
        std::memcpy(at, m_ahead.data() + m_aheadAt, take);
    m_aheadAt += take;
    at += take;
    return n - take;
}

bool CSocketTransport::ReadExactly(void* bytes, std::size_t n)
{
    char* at = static_cast<char*>(bytes);
    // A request the held bytes cover in full returns without touching the socket or the bound. If
    // bytes are still missing, the buffer is drained, so the receive below can overwrite it
    // without losing any.
    n = TakeAhead(at, n);
    while (n > 0)
    {
        bool early = false;
        if (!m_bound.on)
            Unbound(SO_RCVTIMEO);
        else if (!ArmWait(SO_RCVTIMEO, early))
            return false;
        // A small read takes what has come beyond it; a large one goes
        // where it is asked.
        const bool ahead = n < m_ahead.size();
        // Asking for the whole buffer does not lengthen the wait, since recv returns with whatever
        // has arrived.
        const int want = ahead ? int(m_ahead.size()) : int(std::min<std::size_t>(n, INT_MAX));
        const int got = recv(m_socket, ahead ? m_ahead.data() : at, want, 0);
        if (got <= 0)
        {
            // An error of 0 tells that the other end closed the connection, as opposed to a socket
            // failure.
            m_error = got == 0 ? 0 : WSAGetLastError();
            if (got < 0 && m_error == WSAETIMEDOUT && m_bound.on && Rearm(SO_RCVTIMEO, early))
                continue;
            return false;
        }
        // Counts all that arrived, including bytes kept for later reads, which are not counted
        // again when they are taken.
        m_bound.moved += std::uint64_t(got);
        if (ahead)
        {
            m_aheadAt = 0;
            m_aheadEnd = std::size_t(got);
            n = TakeAhead(at, n);
        }
        else
        {
            at += got;
            n -= std::size_t(got);
        }
    }
    return true;
}

bool CSocketTransport::WriteAll(const void* bytes, std::size_t n)
{
    const char* at = static_cast<const char*>(bytes);
    while (n > 0)
    {
        bool early = false;
        if (!m_bound.on)
            Unbound(SO_SNDTIMEO);
        else if (!ArmWait(SO_SNDTIMEO, early))
            return false;
        // send takes an int length, so larger blocks go out in several rounds; it may also accept
        // less than asked, and the loop sends the rest.
        const int want = int(std::min<std::size_t>(n, INT_MAX));
        const int sent = send(m_socket, at, want, 0);
        if (sent <= 0)
        {
            m_error = WSAGetLastError();
            if (m_error == WSAETIMEDOUT && m_bound.on && Rearm(SO_SNDTIMEO, early))
                continue;
            return false;
        }
        at += sent;
        n -= std::size_t(sent);
        m_bound.moved += std::uint64_t(sent);
    }
    return true;
}

// Works on a bare socket. A CSocketTransport on the same socket does not learn of the change and
// goes on trusting the wait it remembers; use its SetDeadline there.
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
    // These waits are now the directions' own, so Unbound has nothing to restore.
    m_heldRead.ofBound = m_heldWrite.ofBound = false;
    return SetWait(SO_RCVTIMEO, milliseconds) && SetWait(SO_SNDTIMEO, milliseconds);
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
    // With port 0 the system picks a free port at bind, and getsockname reads it back. The
    // caller's `port` is written only on success.
    if (s != INVALID_SOCKET &&
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        listen(s, backlog) == 0)
    {
        port = ntohs(address.sin_port);
        return s;
    }
    // Read before closesocket, which could replace the error of the call that failed.
    if (error)
        *error = s == INVALID_SOCKET && !StartupSockets() ? WSANOTINITIALISED : WSAGetLastError();
    if (s != INVALID_SOCKET)
        closesocket(s);
    return INVALID_SOCKET;
}

// Makes a connected pair within one thread: the listener's queue completes the connect before
// accept is called.
bool ConnectOnLoopback(SOCKET& connected, SOCKET& accepted)
{
    int port = 0;
    const SOCKET listener = ListenOnLoopback(port, 1);
    connected = accepted = INVALID_SOCKET;
    if (listener == INVALID_SOCKET)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(port));
    address.sin_addr.s_addr = std::uint32_t(htonl(INADDR_LOOPBACK));
    connected = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (connected != INVALID_SOCKET &&
        connect(connected, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        accepted = accept(listener, nullptr, nullptr);
    // Closing the listener leaves the accepted connection open. On failure both results are
    // INVALID_SOCKET and nothing stays open.
    closesocket(listener);
    if (accepted != INVALID_SOCKET)
        return true;
    if (connected != INVALID_SOCKET)
        closesocket(connected);
    connected = INVALID_SOCKET;
    return false;
}

// Leaves the write direction alone, so a thread sending at the same time keeps its wait.
bool CSocketTransport::SetReadDeadline(std::uint32_t milliseconds)
{
    m_readWait = milliseconds;
    m_heldRead.ofBound = false;
    return SetWait(SO_RCVTIMEO, milliseconds);
}
} // namespace hostlink
