// Code words and chunked messages.
#include "hostlink/comm/protocol/Framing.h"

#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/WireCodec.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace comm
{
namespace
{
/// A chunk's bytes are awaited in pieces, its storage growing with what
/// came, so that a sender's count alone never sizes an allocation.
constexpr std::size_t kFirstPiece = 65536;

// Turns records into counted, chunked messages on a byte transport and back. A message is a code
// word with the number of chunks, then for each chunk its capacity, its used bytes and the bytes
// themselves. On the way out CGatheringTransport joins small pieces, and large records are sent
// while they are being written. On the way in CArrivingMessage supplies chunks to an archive on
// demand: Start comes first, then reading, then Finish, and Take hands the archive over.
// ReadMessage runs these steps in one go.
bool Refuse(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}
} // namespace

bool CGatheringTransport::WriteAll(const void* bytes, std::size_t n)
{
    if (n <= m_room - m_used)
    {
        // memcpy may not be given a null pointer even for zero bytes.
        if (n)
            std::memcpy(m_buffer + m_used, bytes, n);
        m_used += n;
        return true;
    }
    // The wider buffer is taken only when the first one overflows, and at most once, as m_buffer
    // then no longer equals m_gathered.
    if (n <= kWidePiece && m_buffer == m_gathered && Widen())
        return WriteAll(bytes, n);
    if (!Flush())
        return false;
    // After the flush the buffer is empty, so a piece smaller than it fits and the call goes no
    // deeper. A larger one goes straight out without a copy, behind the bytes just flushed.
    if (n < m_room)
        return WriteAll(bytes, n);
    return m_to.WriteAll(bytes, n);
}

bool CGatheringTransport::Widen()
{
    try
    {
        m_wide = CChunkBytes(std::size_t(kDefaultChunkSize));
    }
    catch (const std::bad_alloc&)
    {
        return false; // the pieces go out as they come
    }
    // The bytes already gathered move along before the switch, or they would be missing from the
    // front of the next write.
    std::memcpy(m_wide.data(), m_gathered, m_used);
    m_buffer = m_wide.data();
    m_room = kWide;
    return true;
}

bool CGatheringTransport::Flush()
{
    const std::size_t n = m_used;
    // Reset before the write, so bytes whose write failed are not sent again by a later flush.
    m_used = 0;
    return n == 0 || m_to.WriteAll(m_buffer, n);
}

bool WriteCodeWord(CByteTransport& transport, std::int32_t code)
{
    std::uint8_t b[4];
    StoreInt32(b, code);
    return transport.WriteAll(b, 4);
}

bool ReadCodeWord(CByteTransport& transport, std::int32_t& code)
{
    std::uint8_t b[4];
    if (!transport.ReadExactly(b, 4))
        return false;
    code = LoadInt32(b);
    return true;
}

namespace
{
/// A chunk's head and bytes, and the bytes that complete it where they lie.
bool WriteChunk(CByteTransport& transport, const CMemoryChunk& chunk,
                const std::uint8_t* tail = nullptr, std::size_t tailBytes = 0)
{
    std::uint8_t head[8];
    StoreInt32(head, chunk.Capacity());
    // The head counts the tail as well: a chunk of capacity 100 with 60 bytes and a tail of 40
    // announces 100 used, then sends 60 and 40.
    StoreInt32(head + 4, std::int32_t(chunk.Used() + tailBytes));
    return transport.WriteAll(head, 8) &&
           (!chunk.Used() || transport.WriteAll(chunk.Data(), chunk.Used())) &&
           (!tailBytes || transport.WriteAll(tail, tailBytes));
}
} // namespace

bool WriteMessage(CByteTransport& transport, const CMessageArchive& message)
{
    const CMemoryStream& stream = message.Stream();
    if (!WriteCodeWord(transport, std::int32_t(stream.ChunkCount())))
        return false;
    for (std::size_t i = 0; i < stream.ChunkCount(); ++i)
        if (!WriteChunk(transport, stream.Chunk(i)))
            return false;
    return true;
}

bool WriteMessage(CByteTransport& transport, const CStreamable& record, std::int32_t chunkSize)
{
    const std::int64_t size = record.WireSize();
    // At least 1, as the chunk count below divides by it.
    const std::int64_t chunk = std::max(chunkSize, 1);
    // A record that fits one chunk, or whose size is zero or negative, is built whole first, and
    // so is one above kLargestMessage.
    if (size <= chunk || size > std::int64_t(kLargestMessage))
    {
        CMessageArchive message(chunkSize);
        message.WriteObject(record);
        return WriteMessage(transport, message);
    }
    // A record that knows its size goes out chunk by chunk as it is
    // written, the same chunks as a whole message's: every one full but
    // the last.
    const std::int64_t chunks = (size + chunk - 1) / chunk;
    // The count precedes the chunks, so it has to be worked out from the size: 250 bytes in chunks
    // of 100 announce 3, and 200 bytes announce 2.
    if (!WriteCodeWord(transport, std::int32_t(chunks)))
        return false;
    bool sent = true;
    std::int64_t spilled = 0;
    CMessageArchive message(chunkSize);
    message.SpillFullChunks(
        [&](const CMemoryChunk& full, const std::uint8_t* tail, std::size_t tailBytes)
        {
            // After a failed write the remaining chunks are still counted but no longer written.
            sent = sent && WriteChunk(transport, full, tail, tailBytes);
            ++spilled;
        });
    message.WriteObject(record);
    // What was not spilled is the last chunk, still lying in the archive.
    sent = sent && WriteChunk(transport, message.Stream().Chunk(0));
    // The count is already on the wire, so a record that wrote more or less than its WireSize can
    // only be reported as a failure.
    return sent && spilled + 1 == chunks && std::int64_t(message.Size()) == size;
}

// A caller can lower the limit but not raise it above kLargestMessage. Nothing is read before
// Start.
CArrivingMessage::CArrivingMessage(CByteTransport& transport, const CReceiveLimits& limits)
    : m_transport(transport), m_largest(std::min(limits.largestMessage, kLargestMessage))
{
}

CArrivingMessage::~CArrivingMessage()
{
    // The pull callback captures this object, so it is taken off before the object goes.
    if (m_message)
        m_message->PullChunks(nullptr);
}

bool CArrivingMessage::Fail(std::string* error, const char* why)
{
    m_why = why;
    // Leaves no chunk to fetch, so a later pull does not read from a connection that stands in the
    // middle of a message.
    m_next = m_count;
    return Refuse(error, why);
}

bool CArrivingMessage::Start(std::string* error)
{
    if (!ReadCodeWord(m_transport, m_count))
        return Fail(error, "the connection ended");
    if (m_count < 1)
        return Fail(error, "a message without chunks");
    auto stream = CMemoryStream::Received();
    m_stream = stream.get();
    m_message = std::make_unique<CMessageArchive>(std::move(stream));
    // The first chunk is read before the callback is installed, so a message that starts badly is
    // refused here, with the reason NextChunk left in m_why.
    if (NextChunk() != CMemoryStream::Pulled::kChunk)
        return Refuse(error, m_why.c_str());
    m_message->PullChunks([this] { return NextChunk(); });
    return true;
}

CMemoryStream::Pulled CArrivingMessage::Cut(const char* why)
{
    Fail(nullptr, why);
    return CMemoryStream::Pulled::kFailed;
}

CMemoryStream::Pulled CArrivingMessage::NextChunk()
{
    using Pulled = CMemoryStream::Pulled;
    for (; m_next < m_count; ++m_next)
    {
        std::uint8_t head[8];
        if (!m_transport.ReadExactly(head, 8))
            return Cut("the connection ended");
        const std::int32_t capacity = LoadInt32(head);
        const std::int32_t used = LoadInt32(head + 4);
        // Negative counts must be turned away before the casts to size_t below, which would make
        // them huge.
        if (capacity < 0 || used < 0 || used > capacity)
            return Cut("a chunk uses more bytes than it holds");
        // m_total never exceeds m_largest, so the subtraction cannot wrap. With a limit of 100 and
        // 60 bytes taken, a chunk of 50 is refused because only 40 remain.
        if (std::size_t(used) > m_largest - m_total)
            return Cut("a message larger than the receiver takes");
        // Empty chunks after the first carry nothing to keep.
        if (used == 0 && m_next > 0)
            continue;
        // Storage the store kept takes a chunk of up to its size at once.
        CChunkBytes bytes;
        if (std::size_t(used) > kFirstPiece && used <= kDefaultChunkSize)
            bytes = CChunkBytes::FromStore();
        // An empty first chunk also passes here, reads nothing and is kept.
        if (bytes.capacity() >= std::size_t(used))
        {
            bytes.resize(std::size_t(used));
            if (!m_transport.ReadExactly(bytes.data(), bytes.size()))
                return Cut("the connection ended");
        }
        else
            while (bytes.size() < std::size_t(used))
            {
                const std::size_t had = bytes.size();
                // Each piece may be as large as all that came before: 300000 bytes are read as
                // 65536, 65536, 131072 and the last 37856.
                const std::size_t step = std::max(kFirstPiece, had);
                const std::size_t piece = std::min(std::size_t(used) - had, step);
                bytes.resize(had + piece, had + step);
                if (!m_transport.ReadExactly(bytes.data() + had, piece))
                    return Cut("the connection ended");
            }
        // Counted before the move below gives the bytes away.
        m_total += bytes.size();
        m_stream->AppendReceived(std::move(bytes), capacity);
        // The return skips the loop's own increment.
        ++m_next;
        return Pulled::kChunk;
    }
    // A pull after a failure ends here too, so Finish asks Failed as well.
    return Pulled::kEnd;
}

bool CArrivingMessage::Finish(std::string* error)
{
    if (m_message && !m_message->Whole())
        return Refuse(error, m_why.c_str());
    return m_message != nullptr && !Failed();
}

std::unique_ptr<CMessageArchive> CArrivingMessage::Take()
{
    // The archive outlives this object once it is handed over, so it must not keep a callback that
    // points back here.
    if (m_message)
        m_message->PullChunks(nullptr);
    m_stream = nullptr;
    return std::move(m_message);
}

std::unique_ptr<CMessageArchive> ReadMessage(CByteTransport& transport,
                                             const CReceiveLimits& limits, std::string* error)
{
    CArrivingMessage message(transport, limits);
    if (!message.Start(error) || !message.Finish(error))
        return nullptr;
    return message.Take();
}

bool ReadMessage(CByteTransport& transport, CStreamable& record, const CReceiveLimits& limits,
                 std::string* error)
{
    std::unique_ptr<CMessageArchive> message = ReadMessage(transport, limits, error);
    if (!message)
        return false;
    try
    {
        // The message is off the connection before the record is read from it, so a record that
        // does not parse leaves the next message readable.
        message->ReadObject(record);
        return true;
    }
    catch (const ESceneException& e)
    {
        return Refuse(error, e.what());
    }
}

bool CMemoryTransport::ReadExactly(void* bytes, std::size_t n)
{
    if (n > m_incoming.size() - m_read)
    {
        // A short read uses up what was left, so later reads fail too, like those of a connection
        // that ended.
        m_read = m_incoming.size();
        return false;
    }
    if (n)
        std::memcpy(bytes, m_incoming.data() + m_read, n);
    m_read += n;
    return true;
}

bool CMemoryTransport::WriteAll(const void* bytes, std::size_t n)
{
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    m_written.insert(m_written.end(), b, b + n);
    return true;
}

void CMemoryTransport::TurnAround()
{
    // What was written becomes what is read next, and incoming bytes not yet read are dropped.
    m_incoming = std::move(m_written);
    // The standard does not promise that a vector is empty after being moved from by assignment.
    m_written.clear();
    m_read = 0;
}
} // namespace comm
