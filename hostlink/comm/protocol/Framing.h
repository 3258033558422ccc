// Framing of the socket link over a byte transport.
//
// Every integer is an int32, little-endian. A code word (a command,
// notification, return or result code) and a raw operand (a cookie) travel
// alone. A message travels as the chunks of its stream:
//
//   int32 chunk count n (at least 1)
//   n times: int32 capacity c, int32 used bytes u (0 to c), u bytes
//
// and the used bytes in chunk order are its wire items; a message with
// nothing in it is one chunk with u = 0. An Enum Connections request for
// "session" is 65 00 00 00 | 01 00 00 00 | 00 00 08 00 | 0B 00 00 00 |
// 07 00 00 00 73 65 73 73 69 6F 6E.
//
// A received message trusts nothing its sender says: a chunk holds the
// bytes that came, never its announced capacity, and grows with them; a
// used count above the capacity, or a message above the receiver's limit,
// is refused before its bytes are awaited.
#pragma once

#include "hostlink/comm/MessageArchive.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace comm
{
/// Thrown where a connection failed under a notification's handler: it
/// ends the client's reading, where any other exception of a handler only
/// fails that notification.
class ETransportEnded : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The byte transport of one connection.
class CByteTransport
{
public:
    virtual ~CByteTransport() = default;
    /// Waits until `n` bytes have come, or the connection ends (false).
    virtual bool ReadExactly(void* bytes, std::size_t n) = 0;
    /// False when the connection cannot take them all.
    virtual bool WriteAll(const void* bytes, std::size_t n) = 0;
};

/// What a receiver accepts. The default takes the largest message the
/// wire can carry, which holds the largest buffer the application renders
/// that fits a message; a receiver may set less.
struct CReceiveLimits
{
    std::size_t largestMessage = kLargestMessage;
};

/// Writes through to a transport, putting small writes together: they go
/// out in one piece before the next large one or when flushed, so that an
/// exchange of a few small items crosses the connection in one write.
class CGatheringTransport : public CByteTransport
{
public:
    explicit CGatheringTransport(CByteTransport& to) : m_to(to) {}
    CGatheringTransport(const CGatheringTransport&) = delete;
    CGatheringTransport& operator=(const CGatheringTransport&) = delete;
    bool ReadExactly(void* bytes, std::size_t n) override { return m_to.ReadExactly(bytes, n); }
    bool WriteAll(const void* bytes, std::size_t n) override;
    /// Writes what was put together; false when the connection failed.
    bool Flush();

private:
    static constexpr std::size_t kGathered = 8192;
    CByteTransport& m_to;
    std::uint8_t m_gathered[kGathered];
    std::size_t m_used = 0;
};

bool WriteCodeWord(CByteTransport& transport, std::int32_t code);
/// Waits until all 4 bytes have come; false when the connection ends first.
bool ReadCodeWord(CByteTransport& transport, std::int32_t& code);

/// Sends the message built in an archive, chunk by chunk.
bool WriteMessage(CByteTransport& transport, const CMessageArchive& message);
/// Sends a record as one message of chunks of `chunkSize` bytes.
bool WriteMessage(CByteTransport& transport, const CStreamable& record,
                  std::int32_t chunkSize = kDefaultChunkSize);
/// A received message, ready to be read; null when the connection ended
/// or the message was refused (`error`, when given, says which).
std::unique_ptr<CMessageArchive> ReadMessage(CByteTransport& transport,
                                             const CReceiveLimits& limits = CReceiveLimits(),
                                             std::string* error = nullptr);
/// Reads a message into a record; false as ReadMessage, or when the
/// record cannot be read from it (`error` holds the record's exception).
bool ReadMessage(CByteTransport& transport, CStreamable& record,
                 const CReceiveLimits& limits = CReceiveLimits(), std::string* error = nullptr);

/// A transport in memory: reads the bytes given to it, collects the bytes
/// written. Tests and the fuzz target run the framing over it.
class CMemoryTransport : public CByteTransport
{
public:
    CMemoryTransport() = default;
    explicit CMemoryTransport(std::vector<std::uint8_t> incoming) : m_incoming(std::move(incoming))
    {
    }
    bool ReadExactly(void* bytes, std::size_t n) override;
    bool WriteAll(const void* bytes, std::size_t n) override;

    /// Makes what was written so far the bytes to read.
    void TurnAround();
    const std::vector<std::uint8_t>& Written() const { return m_written; }
    /// The bytes read so far.
    std::size_t BytesRead() const { return m_read; }

private:
    std::vector<std::uint8_t> m_incoming;
    std::size_t m_read = 0;
    std::vector<std::uint8_t> m_written;
};
} // namespace comm
