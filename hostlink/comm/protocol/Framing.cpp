// Code words and chunked messages.
#include "hostlink/comm/protocol/Framing.h"

#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/WireCodec.h"

#include <algorithm>
#include <cstring>

namespace comm
{
namespace
{
/// A chunk's bytes are awaited in pieces, its storage growing with what
/// came, so that a sender's count alone never sizes an allocation.
constexpr std::size_t kFirstPiece = 65536;

bool Refuse(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

std::unique_ptr<CMessageArchive> Refused(std::string* error, const char* why)
{
    Refuse(error, why);
    return nullptr;
}
} // namespace

bool CGatheringTransport::WriteAll(const void* bytes, std::size_t n)
{
    if (n <= kGathered - m_used)
    {
        if (n)
            std::memcpy(m_gathered + m_used, bytes, n);
        m_used += n;
        return true;
    }
    if (!Flush())
        return false;
    if (n < kGathered)
        return WriteAll(bytes, n);
    return m_to.WriteAll(bytes, n);
}

bool CGatheringTransport::Flush()
{
    const std::size_t n = m_used;
    m_used = 0;
    return n == 0 || m_to.WriteAll(m_gathered, n);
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
    const std::int64_t chunk = std::max(chunkSize, 1);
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
    if (!WriteCodeWord(transport, std::int32_t(chunks)))
        return false;
    bool sent = true;
    std::int64_t spilled = 0;
    CMessageArchive message(chunkSize);
    message.SpillFullChunks(
        [&](const CMemoryChunk& full, const std::uint8_t* tail, std::size_t tailBytes)
        {
            sent = sent && WriteChunk(transport, full, tail, tailBytes);
            ++spilled;
        });
    message.WriteObject(record);
    sent = sent && WriteChunk(transport, message.Stream().Chunk(0));
    return sent && spilled + 1 == chunks && std::int64_t(message.Size()) == size;
}

std::unique_ptr<CMessageArchive> ReadMessage(CByteTransport& transport,
                                             const CReceiveLimits& limits, std::string* error)
{
    std::int32_t count = 0;
    if (!ReadCodeWord(transport, count))
        return Refused(error, "the connection ended");
    if (count < 1)
        return Refused(error, "a message without chunks");
    const std::size_t largest = std::min(limits.largestMessage, kLargestMessage);
    auto stream = CMemoryStream::Received();
    std::size_t total = 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        std::uint8_t head[8];
        if (!transport.ReadExactly(head, 8))
            return Refused(error, "the connection ended");
        const std::int32_t capacity = LoadInt32(head);
        const std::int32_t used = LoadInt32(head + 4);
        if (capacity < 0 || used < 0 || used > capacity)
            return Refused(error, "a chunk uses more bytes than it holds");
        if (std::size_t(used) > largest - total)
            return Refused(error, "a message larger than the receiver takes");
        // Empty chunks after the first carry nothing to keep.
        if (used == 0 && i > 0)
            continue;
        // Storage the store kept takes a chunk of up to its size at once.
        CChunkBytes bytes;
        if (std::size_t(used) > kFirstPiece && used <= kDefaultChunkSize)
            bytes = CChunkBytes::FromStore();
        if (bytes.capacity() >= std::size_t(used))
        {
            bytes.resize(std::size_t(used));
            if (!transport.ReadExactly(bytes.data(), bytes.size()))
                return Refused(error, "the connection ended");
        }
        else
            while (bytes.size() < std::size_t(used))
            {
                const std::size_t had = bytes.size();
                const std::size_t step = std::max(kFirstPiece, had);
                const std::size_t piece = std::min(std::size_t(used) - had, step);
                bytes.resize(had + piece, had + step);
                if (!transport.ReadExactly(bytes.data() + had, piece))
                    return Refused(error, "the connection ended");
            }
        total += bytes.size();
        stream->AppendReceived(std::move(bytes), capacity);
    }
    return std::make_unique<CMessageArchive>(std::move(stream));
}

bool ReadMessage(CByteTransport& transport, CStreamable& record, const CReceiveLimits& limits,
                 std::string* error)
{
    std::unique_ptr<CMessageArchive> message = ReadMessage(transport, limits, error);
    if (!message)
        return false;
    try
    {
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
    m_incoming = std::move(m_written);
    m_written.clear();
    m_read = 0;
}
} // namespace comm
