// A connection of the socket link as the byte transport of its framing,
// and the socket error of the link.
#pragma once

#include "hostlink/comm/protocol/Framing.h"
#include "platform/winsock2.h"

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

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
    /// Ends the bound: the waits are those of SetDeadline again.
    void EndBound();
    /// The error of the last call that failed; 0 when the peer ended the
    /// connection.
    int LastError() const { return m_error; }

private:
    /// Arms the socket's wait of one direction with what is left of the
    /// bound; false when nothing is left.
    bool ArmWait(int option);

    SOCKET m_socket;
    int m_error = 0;
    std::uint32_t m_readWait = 0, m_writeWait = 0; // of SetDeadline
    struct Bound
    {
        bool on = false;
        bool started = false;
        std::chrono::steady_clock::time_point start;
        std::uint32_t milliseconds = 0;
        std::uint32_t bytesPerSecond = 0;
        std::uint64_t moved = 0;
        bool armedRead = false, armedWrite = false;
    } m_bound;
};

/// Sets how long the socket's waits may last; 0 waits without end.
bool SetSocketDeadline(SOCKET socket, std::uint32_t milliseconds);

/// A socket that listens on 127.0.0.1 and the port (0: a free one, which
/// `port` then names). INVALID_SOCKET, with the socket error in `error`,
/// when it cannot.
SOCKET ListenOnLoopback(int& port, int backlog, int* error = nullptr);
} // namespace hostlink
