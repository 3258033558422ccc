// A connection of the socket link as the byte transport of its framing,
// and the socket error of the link.
#pragma once

#include "hostlink/comm/protocol/Framing.h"
#include "platform/winsock2.h"

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace hostlink
{
/// A socket call of the link that failed: the socket and the library's
/// error code.
class CSockException : public comm::ETransportEnded
{
public:
    CSockException(SOCKET socket, int error);
    /// The same with the failure in words.
    CSockException(SOCKET socket, int error, const std::string& words);
    SOCKET Socket() const { return m_socket; }
    int Error() const { return m_error; }

private:
    SOCKET m_socket;
    int m_error;
};

/// Starts the socket library (version 2.0) for the module unless it is
/// started; false when it cannot.
bool StartupSockets();
/// Ends what StartupSockets started; true.
bool CleanupSockets();
bool SocketsStarted();

/// Waits on the socket as long as its deadline says (SetDeadline), or
/// within the bound of a whole transfer (BoundTransfer).
class CSocketTransport : public comm::CByteTransport
{
public:
    explicit CSocketTransport(SOCKET socket = INVALID_SOCKET) : m_socket(socket) {}
    bool ReadExactly(void* bytes, std::size_t n) override;
    bool WriteAll(const void* bytes, std::size_t n) override;

    SOCKET Socket() const { return m_socket; }
    /// How long one wait for the peer may last, for reading and writing;
    /// 0 waits without end.
    bool SetDeadline(std::uint32_t milliseconds);
    /// The same for reading only.
    bool SetReadDeadline(std::uint32_t milliseconds);
    /// Bounds a whole transfer, however its bytes come: its clock starts
    /// with the next read or write, and every read and write after fails
    /// (WSAETIMEDOUT) once `milliseconds` have passed and one second more
    /// for every `bytesPerSecond` bytes that moved (0: no more). A peer
    /// that trickles or claims more than it sends so misses it.
    void BoundTransfer(std::uint32_t milliseconds, std::uint32_t bytesPerSecond);
    /// Ends the bound: the waits are those of SetDeadline again. The
    /// socket keeps the bound's wait until this transport's next wait
    /// outside a bound (or next bound, which takes it as it is when it
    /// ends no later), so that a transfer after a transfer costs no call.
    void EndBound();
    /// Takes what has come beyond a small read, up to a few kilobytes, and
    /// serves the next reads from it, so that a message's items cost one
    /// call. Only for the one transport that reads its socket.
    void ReadAhead() { m_ahead.resize(kReadAhead); }
    /// The error of the last call that failed; 0 when the peer ended the
    /// connection.
    int LastError() const { return m_error; }

private:
    /// What the socket holds for one direction's waits, as this transport
    /// last set it.
    struct Held
    {
        bool known = false;
        DWORD wait = 0;
        bool ofBound = false; // a bound's wait, not the direction's own
    };
    Held& HeldFor(int option) { return option == SO_RCVTIMEO ? m_heldRead : m_heldWrite; }
    /// Sets the wait of one direction unless the socket holds it.
    bool SetWait(int option, DWORD wait);
    /// Before a wait outside a bound: the direction's own wait again.
    bool Unbound(int option);
    /// Arms the socket's wait of one direction with what is left of the
    /// bound, unless what it holds ends no later; false when nothing is
    /// left. `early` tells that the wait held may end before the bound.
    bool ArmWait(int option, bool& early);
    /// After a wait that elapsed: true when it ended before the bound, so
    /// that the call is made again with the bound's whole wait.
    bool Rearm(int option, bool early);

    /// Takes what was read ahead; what of `n` is left.
    std::size_t TakeAhead(char*& at, std::size_t n);

    static constexpr std::size_t kReadAhead = 4096;
    SOCKET m_socket;
    int m_error = 0;
    std::vector<char> m_ahead;
    std::size_t m_aheadAt = 0, m_aheadEnd = 0;
    std::uint32_t m_readWait = 0, m_writeWait = 0; // of SetDeadline
    Held m_heldRead, m_heldWrite;
    struct Bound
    {
        bool on = false;
        bool started = false;
        std::chrono::steady_clock::time_point start;
        std::uint32_t milliseconds = 0;
        std::uint32_t bytesPerSecond = 0;
        std::uint64_t moved = 0;
    } m_bound;
};

/// Sets how long the socket's waits may last; 0 waits without end.
bool SetSocketDeadline(SOCKET socket, std::uint32_t milliseconds);

/// A socket that listens on 127.0.0.1 and the port (0: a free one, which
/// `port` then names). INVALID_SOCKET, with the socket error in `error`,
/// when it cannot.
SOCKET ListenOnLoopback(int& port, int backlog, int* error = nullptr);
/// Both ends of a new loopback connection, for tests and benchmarks; false
/// (both INVALID_SOCKET) when it cannot be made.
bool ConnectOnLoopback(SOCKET& connected, SOCKET& accepted);
} // namespace hostlink
