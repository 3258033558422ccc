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
//
// Nothing a peer says is believed before it is checked: every count is checked against the bytes
// still in the message, in 64-bit arithmetic (a frame count, a width and a height as one product),
// before anything is allocated for it; a negative count is refused; object nodes nest at most 64
// deep; a short record throws. A received chunk keeps the bytes that came, grown as they come,
// never the capacity its sender announced; a used count above the capacity and a message above the
// receiver's limit (`CReceiveLimits`, by default the largest message the wire's int32 lengths can
// carry) are refused.
//
// The byte transport of a connection (`CByteTransport`: read exactly n bytes, write all), code
// words and chunked messages; `CMemoryTransport` runs them in memory.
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
/// exchange of a few small items crosses the connection in one write. Once
/// a write of a chunk's size (up to 64 KiB) comes, the pieces are put
/// together up to 128 KiB (in storage of the chunks' store), so that the
/// chunks of a message of small chunks cross several in one write and wake
/// their reader once for them.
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
    /// Puts the pieces together in the wide storage from now on; false
    /// when it cannot be had.
    bool Widen();
    static constexpr std::size_t kGathered = 8192;
    static constexpr std::size_t kWidePiece = 65536;
    static constexpr std::size_t kWide = 131072;
    CByteTransport& m_to;
    std::uint8_t m_gathered[kGathered];
    CChunkBytes m_wide;
    std::uint8_t* m_buffer = m_gathered;
    std::size_t m_room = kGathered;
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
/// A message read while its chunks come: its chunk count and first chunk
/// at once (Start), each further chunk when reading the message reaches it
/// (CMessageArchive::PullChunks), and what is left by Finish, each chunk
/// checked as ReadMessage checks it. A chunk that does not come ends the
/// message where it is (`Failed`); reading it then finds its end there.
/// The transport is read until Finish or the end of this object, which
/// leaves the message as far as it came.
class CArrivingMessage
{
public:
    explicit CArrivingMessage(CByteTransport& transport,
                              const CReceiveLimits& limits = CReceiveLimits());
    ~CArrivingMessage();
    CArrivingMessage(const CArrivingMessage&) = delete;
    CArrivingMessage& operator=(const CArrivingMessage&) = delete;

    /// Reads the chunk count and the first chunk; false as ReadMessage.
    bool Start(std::string* error = nullptr);
    /// The message, to be read while it comes (after Start).
    CMessageArchive& Message() { return *m_message; }
    /// Reads every chunk still to come; false when one did not come.
    bool Finish(std::string* error = nullptr);
    bool Failed() const { return !m_why.empty(); }
    /// The message, whole after Finish.
    std::unique_ptr<CMessageArchive> Take();

private:
    CMemoryStream::Pulled NextChunk();
    bool Fail(std::string* error, const char* why);
    CMemoryStream::Pulled Cut(const char* why);

    CByteTransport& m_transport;
    std::size_t m_largest;
    std::int32_t m_count = 0;
    std::int32_t m_next = 0;
    std::size_t m_total = 0;
    CMemoryStream* m_stream = nullptr;
    std::unique_ptr<CMessageArchive> m_message;
    std::string m_why;
};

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
