// The chunked byte stream of link messages.
#include "hostlink/comm/MemoryStream.h"

#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/StorageStore.h"
#include "platform/standalone/FieldError.h"

#include <algorithm>
#include <atomic>

namespace comm
{
namespace
{
/// The largest chunk size a received stream takes over from its sender for
/// what is written into it later.
constexpr std::int32_t kLargestReceivedChunkSize = 16 * 1024 * 1024;

// The store is only asked for, and offered, storage of exactly this capacity, so whatever it hands
// out fits the request.
constexpr std::size_t kStoredSize = std::size_t(kDefaultChunkSize);
/// The least bytes of a write that complete a spilled chunk without being
/// copied into it.
constexpr std::size_t kLeastSpilledTail = 16384;
/// 32 MiB: a depth buffer of two 1920 x 1080 frames on its way in and out.
constexpr std::size_t kMostStored = 64;

/// The storages of the default chunk size let go, for the next chunks;
/// `gDrain` frees what it keeps when the program or module ends.
constinit StorageStore<1> gStore(kMostStored* kStoredSize);

// Defined after gStore, so it is destroyed first and gStore is still there when the drain runs.
struct StoreDrain
{
    ~StoreDrain()
    {
        gStore.Drain([](void* bytes) { delete[] static_cast<std::uint8_t*>(bytes); });
    }
} gDrain;
} // namespace

// ---- chunk bytes -----------------------------------------------------------------

CChunkBytes::CChunkBytes(std::size_t n) : m_size(n)
{
    // Only an exact match asks the store: 524288 bytes may come from it, 524287 get an allocation
    // of their own.
    if (n == kStoredSize)
        m_bytes = static_cast<std::uint8_t*>(gStore.Take(0, kStoredSize));
    // Reached for any other size and for an empty store. At least one byte is allocated, so data()
    // is not null even for n = 0.
    if (!m_bytes)
        m_bytes = new std::uint8_t[std::max<std::size_t>(n, 1)];
    m_capacity = std::max<std::size_t>(n, 1);
}

CChunkBytes CChunkBytes::FromStore()
{
    CChunkBytes b;
    if ((b.m_bytes = static_cast<std::uint8_t*>(gStore.Take(0, kStoredSize))) != nullptr)
        b.m_size = b.m_capacity = kStoredSize;
    return b;
}

CChunkBytes::~CChunkBytes()
{
    Release();
}

CChunkBytes::CChunkBytes(CChunkBytes&& other) noexcept
    : m_bytes(other.m_bytes), m_size(other.m_size), m_capacity(other.m_capacity)
{
    // The source is left empty so that its destructor releases nothing; the bytes keep their
    // address, so pointers into them stay valid.
    other.m_bytes = nullptr;
    other.m_size = other.m_capacity = 0;
}

CChunkBytes& CChunkBytes::operator=(CChunkBytes&& other) noexcept
{
    // Without this test a self-move would release the very bytes it is about to keep.
    if (this != &other)
    {
        Release();
        m_bytes = other.m_bytes;
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        other.m_bytes = nullptr;
        other.m_size = other.m_capacity = 0;
    }
    return *this;
}

void CChunkBytes::Release()
{
    // The capacity decides, not the size: default storage with 100 bytes in use still goes to the
    // store. When Keep answers true the store has the bytes; otherwise they are freed here.
    if (m_bytes && !(m_capacity == kStoredSize && gStore.Keep(m_bytes, 0, kStoredSize)))
        delete[] m_bytes;
    m_bytes = nullptr;
    m_size = m_capacity = 0;
}

void CChunkBytes::resize(std::size_t n, std::size_t bound)
{
    if (n > m_capacity)
    {
        // For n = 1000, a bound of 524288 gives room for 524288 bytes, which the store may supply
        // and later growth can use; the default bound of 0 gives exactly 1000.
        const std::size_t room = n < kStoredSize && kStoredSize <= bound ? kStoredSize : n;
        CChunkBytes grown(room);
        if (m_size)
            std::memcpy(grown.m_bytes, m_bytes, m_size);
        *this = std::move(grown);
    }
    // After growing, the move has set m_size to the whole room, so it is brought back to n here.
    // Shrinking keeps the storage, and bytes past the old size are not set.
    m_size = n;
}

std::size_t CChunkBytes::Stored()
{
    return gStore.Count();
}

// ---- chunks ----------------------------------------------------------------------

CMemoryChunk::CMemoryChunk(std::int32_t capacity)
    : m_storage(std::size_t(std::max(capacity, 1))), m_capacity(std::max(capacity, 1))
{
    m_base = m_storage.data();
    m_end = m_base + m_capacity;
    m_write = m_base;
    m_read = m_base;
}

CMemoryChunk::CMemoryChunk(const std::uint8_t* bytes, std::size_t n)
    : m_owns(false), m_capacity(std::int32_t(std::min(n, kLargestMessage)))
{
    // Never written: the pointers only read through it.
    m_base = const_cast<std::uint8_t*>(bytes);
    // The chunk counts as full, so Used() is n. With null and 0 bytes, the pointers are all null
    // and there is nothing to read.
    m_end = m_base + n;
    m_write = m_end;
    m_read = m_base;
}

CMemoryChunk::CMemoryChunk(CChunkBytes bytes, std::int32_t capacity)
    : m_storage(std::move(bytes)), m_capacity(capacity)
{
    m_base = m_storage.data();
    // The end follows the bytes that came: 1000 bytes announced with a capacity of 524288 end at
    // 1000.
    m_end = m_base + m_storage.size();
    m_write = m_end;
    m_read = m_base;
}

CMemoryStream::CMemoryStream(std::int32_t chunkSize) : m_chunkSize(std::max(chunkSize, 1))
{
    // Chunks are held by pointer, so m_writeChunk and m_readChunk stay valid when the vector grows
    // and moves its elements.
    m_chunks.push_back(std::make_unique<CMemoryChunk>(m_chunkSize));
    m_writeChunk = m_readChunk = m_chunks.back().get();
}

CMemoryStream::CMemoryStream(const std::uint8_t* bytes, std::size_t n) : m_position(n), m_size(n)
{
    m_chunks.push_back(std::make_unique<CMemoryChunk>(bytes, n));
    // An empty block has capacity 0, and a chunk size of 0 would be no use to a later write.
    m_chunkSize = std::max(m_chunks.back()->Capacity(), 1);
    m_writeChunk = m_readChunk = m_chunks.back().get();
}

std::unique_ptr<CMemoryStream> CMemoryStream::Received()
{
    // Empty until the first chunk arrives, which takes the place of this one.
    auto stream = std::unique_ptr<CMemoryStream>(new CMemoryStream(nullptr, 0));
    stream->m_awaitingChunks = true;
    return stream;
}

void CMemoryStream::AppendReceived(CChunkBytes bytes, std::int32_t capacity)
{
    if (m_awaitingChunks)
    {
        // This destroys the placeholder that m_readChunk and m_writeChunk point to; both are set
        // again below once the new chunk is in the list.
        m_chunks.clear();
        m_awaitingChunks = false;
        m_chunkSize = std::clamp(capacity, 1, kLargestReceivedChunkSize);
    }
    const std::size_t n = bytes.size();
    // Subtracting from the limit, instead of adding to the size, keeps a huge n from wrapping past
    // the test.
    if (n > kLargestMessage - m_size)
        ThrowBeyondLargest(m_size, n);
    m_chunks.push_back(std::make_unique<CMemoryChunk>(std::move(bytes), capacity));
    m_writeIndex = m_chunks.size() - 1;
    m_writeChunk = m_chunks.back().get();
    // Only the first chunk places the reader. Later ones leave it where it stands, and it reaches
    // them through m_readIndex.
    if (m_chunks.size() == 1)
    {
        m_readIndex = 0;
        m_readChunk = m_writeChunk;
    }
    Advance(n);
}

// Does not pull, so a message still arriving can give fewer than n bytes. With 3 bytes left in the
// current chunk and n = 4, it copies those 3 and the first byte of the next chunk.
std::size_t CMemoryStream::Peek(std::uint8_t* into, std::size_t n) const
{
    std::size_t got = 0;
    if (!m_readChunk)
        return got;
    const std::uint8_t* from = m_readChunk->m_read;
    for (std::size_t i = m_readIndex;;)
    {
        const std::size_t step = std::min(std::size_t(m_chunks[i]->m_write - from), n - got);
        if (step)
            std::memcpy(into + got, from, step);
        got += step;
        if (got == n || ++i == m_chunks.size())
            return got;
        from = m_chunks[i]->m_base;
    }
}

void CMemoryStream::Rewind()
{
    m_readIndex = 0;
    m_readChunk = m_chunks.front().get();
    // Only the first chunk's read pointer needs resetting; the others are set to their start when
    // reading enters them.
    m_readChunk->m_read = m_readChunk->m_base;
    m_bytesRead = 0;
}

std::size_t CMemoryStream::WriteAcross(const std::uint8_t* bytes, std::size_t n)
{
    // The whole length is tested before the first byte is copied, so a refused write leaves the
    // stream unchanged.
    if (n > kLargestMessage - m_position)
        ThrowBeyondLargest(m_position, n);
    std::size_t left = n;
    while (left > 0)
    {
        CMemoryChunk& c = *m_writeChunk;
        const std::size_t room = std::size_t(c.m_end - c.m_write);
        if (room == 0)
        {
            NextWriteChunk();
            continue;
        }
        // Example: 500000 of 524288 bytes are used and 100000 are written. The spill gets the
        // chunk with 24288 bytes as its tail, and the remaining 75712 are copied into the emptied
        // chunk.
        if (m_spill && left > room && room >= kLeastSpilledTail)
        {
            // The writer's own bytes complete the chunk and go from where
            // they are.
            m_spill(c, bytes, room);
            // The chunk is refilled from its start, so the spill must be finished with its bytes
            // and the tail when it returns.
            c.m_write = c.m_base;
            bytes += room;
            left -= room;
            Advance(room);
            continue;
        }
        const std::size_t step = std::min(room, left);
        std::memcpy(c.m_write, bytes, step);
        c.m_write += step;
        bytes += step;
        left -= step;
        Advance(step);
    }
    return n;
}

// Both callers come here only when the current chunk is full. A spilling stream gets the same
// chunk back, emptied; otherwise writing moves to another chunk and the filled one keeps its
// bytes.
CMemoryChunk* CMemoryStream::NextWriteChunk()
{
    if (m_spill)
    {
        m_spill(*m_writeChunk, nullptr, 0);
        m_writeChunk->m_write = m_writeChunk->m_base;
        return m_writeChunk;
    }
    // The next chunk is reused from its start when there is one.
    if (m_writeIndex + 1 < m_chunks.size())
    {
        m_writeChunk = m_chunks[++m_writeIndex].get();
        m_writeChunk->m_write = m_writeChunk->m_base;
    }
    else
    {
        m_chunks.push_back(std::make_unique<CMemoryChunk>(m_chunkSize));
        m_writeIndex = m_chunks.size() - 1;
        m_writeChunk = m_chunks.back().get();
    }
    return m_writeChunk;
}

std::size_t CMemoryStream::ReadAcross(std::uint8_t* bytes, std::size_t n)
{
    std::size_t delivered = 0;
    while (delivered < n)
    {
        // Looked up anew on each turn, because a pull can append the first received chunk, which
        // destroys the placeholder read until then.
        CMemoryChunk& c = *m_readChunk;
        const std::size_t there = std::size_t(c.m_write - c.m_read);
        if (there == 0)
        {
            // PullNext only appends; the next turn of the loop steps into the new chunk. An empty
            // chunk is passed over in the same way.
            if (m_readIndex + 1 < m_chunks.size())
            {
                m_readChunk = m_chunks[++m_readIndex].get();
                m_readChunk->m_read = m_readChunk->m_base;
            }
            else if (!PullNext())
                break;
            continue;
        }
        const std::size_t step = std::min(there, n - delivered);
        std::memcpy(bytes + delivered, c.m_read, step);
        c.m_read += step;
        delivered += step;
    }
    m_bytesRead += delivered;
    return delivered;
}

bool CMemoryStream::PullNext()
{
    if (!m_pull)
        return false;
    switch (m_pull())
    {
    case Pulled::kChunk:
        return true;
    case Pulled::kFailed:
        m_cut = true;
        break;
    case Pulled::kEnd:
        break;
    }
    // Cleared after an end or a failure alike, so later calls answer false without asking again;
    // m_cut keeps the difference. It is cleared only once the call through it has returned.
    m_pull = nullptr;
    return false;
}

void ThrowBeyondLargest(std::size_t held, std::size_t more)
{
    // The sum stops at the largest value instead of wrapping: 10 held and UINT64_MAX more would
    // otherwise be reported as 9.
    const std::uint64_t size =
        more > UINT64_MAX - held ? UINT64_MAX : std::uint64_t(held) + std::uint64_t(more);
    throw ESceneException(mrv::FieldError("CMemoryStream", "message size", size,
                                          "is beyond 2147483647 bytes, the most a message holds"));
}
} // namespace comm
