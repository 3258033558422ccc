// The chunked byte stream in which a link message is built, and from which
// a received message is read in place.
//
// A stream made for writing grows by whole chunks of its chunk size
// (512 KiB by default) instead of reallocating and copying. A stream over a
// block wraps the block's bytes without copying them, and a received
// stream holds the chunks as they arrived, each with the bytes it carried
// (never the capacity its sender announced). Reading runs through the bytes
// of each chunk in order, so the chunks' bytes together are the message.
//
// `MemoryStream.h`: the stream of 512 KiB chunks a message is built in; a received message keeps
// its chunks as they came and is read in place. The storage of a chunk that went is kept (up to 64
// of them a module, freed when the module or program ends) for the next chunks, sent or received,
// so that messages reuse memory already touched. A record that knows its size (`WireSize`: the
// buffers) is sent chunk by chunk while it is written, the bytes of a whole message.
#pragma once

#include "platform/standalone/InvariantCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace comm
{
/// The chunk size of the link's messages, and the most bytes one message
/// holds: its length travels as an int32.
constexpr std::int32_t kDefaultChunkSize = 524288;
constexpr std::size_t kLargestMessage = 0x7FFFFFFF;
/// Throws ESceneException naming the size a message would reach past
/// kLargestMessage: `held` bytes and `more` to come.
[[noreturn]] void ThrowBeyondLargest(std::size_t held, std::size_t more);

/// Bytes a chunk owns, not cleared when made. Storage of the default chunk
/// size goes to a store of the process when it is let go (up to 32 MiB of
/// it), and a chunk made later takes it from there: the chunks of the
/// link's messages then reuse memory already touched instead of faulting
/// in fresh pages.
class CChunkBytes
{
public:
    CChunkBytes() = default;
    /// Room for `n` bytes, `n` of them in use.
    explicit CChunkBytes(std::size_t n);
    /// The default chunk size's storage from the store, or empty when the
    /// store has none (nothing is allocated).
    static CChunkBytes FromStore();
    ~CChunkBytes();
    CChunkBytes(CChunkBytes&& other) noexcept;
    CChunkBytes& operator=(CChunkBytes&& other) noexcept;
    CChunkBytes(const CChunkBytes&) = delete;
    CChunkBytes& operator=(const CChunkBytes&) = delete;

    std::uint8_t* data() { return m_bytes; }
    const std::uint8_t* data() const { return m_bytes; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    /// `n` bytes in use, the first ones kept; storage grows to `n`, or to
    /// the default chunk size when `n` is below it and at most `bound`.
    void resize(std::size_t n, std::size_t bound = 0);

    /// How many storages the store holds now.
    static std::size_t Stored();

private:
    void Release();
    std::uint8_t* m_bytes = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

/// One piece of storage of a stream.
class CMemoryChunk
{
public:
    /// Empty storage of `capacity` bytes, owned.
    explicit CMemoryChunk(std::int32_t capacity);
    /// Wraps `n` bytes that belong to somebody else; the chunk is full.
    CMemoryChunk(const std::uint8_t* bytes, std::size_t n);
    /// Owns bytes that arrived, announced with `capacity`; the chunk is full.
    CMemoryChunk(CChunkBytes bytes, std::int32_t capacity);
    CMemoryChunk(const CMemoryChunk&) = delete;
    CMemoryChunk& operator=(const CMemoryChunk&) = delete;

    bool OwnsStorage() const { return m_owns; }
    /// The capacity the chunk was made or announced with.
    std::int32_t Capacity() const { return m_capacity; }
    /// The bytes written into the chunk.
    std::size_t Used() const { return std::size_t(m_write - m_base); }
    const std::uint8_t* Data() const { return m_base; }

private:
    friend class CMemoryStream;
    CChunkBytes m_storage; // made for writing, or the bytes that arrived
    bool m_owns = true;
    std::int32_t m_capacity = 0;
    std::uint8_t* m_base = nullptr;
    std::uint8_t* m_end = nullptr;
    std::uint8_t* m_write = nullptr;
    const std::uint8_t* m_read = nullptr;
};

class CMemoryStream
{
public:
    /// A stream to build a message in, with one empty chunk.
    explicit CMemoryStream(std::int32_t chunkSize = kDefaultChunkSize);
    /// A stream over `n` bytes that the caller keeps alive while it reads.
    CMemoryStream(const std::uint8_t* bytes, std::size_t n);
    /// A stream of received chunks, added with AppendReceived.
    static std::unique_ptr<CMemoryStream> Received();
    CMemoryStream(const CMemoryStream&) = delete;
    CMemoryStream& operator=(const CMemoryStream&) = delete;

    /// Appends `n` bytes; returns n. Throws ESceneException when the
    /// message would outgrow kLargestMessage.
    std::size_t Write(const void* bytes, std::size_t n)
    {
        CMemoryChunk& c = *m_writeChunk;
        if (std::size_t(c.m_end - c.m_write) >= n)
        {
            if (n)
                std::memcpy(c.m_write, bytes, n);
            c.m_write += n;
            Advance(n);
            return n;
        }
        return WriteAcross(static_cast<const std::uint8_t*>(bytes), n);
    }

    /// Takes up to `n` bytes; returns how many it delivered, fewer only
    /// when the stream ends.
    std::size_t Read(void* bytes, std::size_t n)
    {
        CMemoryChunk& c = *m_readChunk;
        if (std::size_t(c.m_write - c.m_read) >= n)
        {
            if (n)
                std::memcpy(bytes, c.m_read, n);
            c.m_read += n;
            m_bytesRead += n;
            return n;
        }
        return ReadAcross(static_cast<std::uint8_t*>(bytes), n);
    }

    /// The room for writing in the current chunk, in a new chunk when it
    /// is full; CommitWrite then counts what was put there.
    std::uint8_t* WritableSpan(std::size_t* room)
    {
        CMemoryChunk* c = m_writeChunk;
        if (c->m_end == c->m_write)
            c = NextWriteChunk();
        *room = std::size_t(c->m_end - c->m_write);
        return c->m_write;
    }
    void CommitWrite(std::size_t n)
    {
        m_writeChunk->m_write += n;
        Advance(n);
    }
    /// The bytes to read in the current chunk, in the next one when it is
    /// read out (none at the end); CommitRead then counts what was taken.
    const std::uint8_t* ReadableSpan(std::size_t* there)
    {
        CMemoryChunk* c = m_readChunk;
        if (c->m_write == c->m_read && (m_readIndex + 1 < m_chunks.size() || PullNext()))
        {
            c = m_readChunk = m_chunks[++m_readIndex].get();
            c->m_read = c->m_base;
        }
        *there = std::size_t(c->m_write - c->m_read);
        return c->m_read;
    }
    void CommitRead(std::size_t n)
    {
        m_readChunk->m_read += n;
        m_bytesRead += n;
    }

    /// Copies up to `n` bytes from where reading stands, across the chunks
    /// that came, without reading them; how many it copied.
    std::size_t Peek(std::uint8_t* into, std::size_t n) const;
    /// Reads from the start again.
    void Rewind();
    /// Each chunk that writing fills from now on goes to `spill` and is
    /// reused from its start: its bytes, then `tailBytes` at `tail` that a
    /// large write completed it with where they lie (none for a chunk
    /// filled by copies).
    using Spill = std::function<void(const CMemoryChunk& chunk, const std::uint8_t* tail,
                                     std::size_t tailBytes)>;
    void SpillFullChunks(Spill spill) { m_spill = std::move(spill); }

    /// The length of the message.
    std::size_t Size() const { return m_size; }
    std::size_t BytesRead() const { return m_bytesRead; }
    /// What a reader that started at the beginning has still to read.
    std::size_t Remaining() const { return m_size - m_bytesRead; }
    std::int32_t ChunkSize() const { return m_chunkSize; }

    std::size_t ChunkCount() const { return m_chunks.size(); }
    const CMemoryChunk& Chunk(std::size_t i) const { return *m_chunks[i]; }

    /// Adds a chunk as it arrived: its announced capacity and the bytes it
    /// carried. The first chunk's capacity becomes the chunk size (bounded,
    /// since only a sender's word stands behind it).
    void AppendReceived(CChunkBytes bytes, std::int32_t capacity);

    /// What brings the next chunk of a message still arriving.
    enum class Pulled
    {
        kChunk,  // a chunk was appended
        kEnd,    // every chunk has come
        kFailed, // the connection ended or a chunk was refused
    };
    using Pull = std::function<Pulled()>;
    /// From now on a reader that reaches the end of the chunks that came
    /// waits for the next one through `pull` (none: the stream is whole).
    void PullChunks(Pull pull) { m_pull = std::move(pull); }
    /// Whether `n` more bytes are there to read, waiting for chunks still
    /// to come as far as it takes.
    bool Holds(std::size_t n)
    {
        while (Remaining() < n && PullNext())
        {
        }
        return Remaining() >= n;
    }
    /// Waits for every chunk still to come; false when one did not come.
    bool PullAll()
    {
        while (PullNext())
        {
        }
        return !m_cut;
    }
    /// Whether a chunk still to come did not come.
    bool Cut() const { return m_cut; }

private:
    void Advance(std::size_t n)
    {
        m_position += n;
        // Every write checks its room against kLargestMessage first.
        MRV_CHECK_LE(m_position, kLargestMessage);
        if (m_position > m_size)
            m_size = m_position;
    }
    std::size_t WriteAcross(const std::uint8_t* bytes, std::size_t n);
    CMemoryChunk* NextWriteChunk();
    std::size_t ReadAcross(std::uint8_t* bytes, std::size_t n);
    /// Waits for the next chunk; false when none is to come.
    bool PullNext();

    std::int32_t m_chunkSize = kDefaultChunkSize;
    std::size_t m_bytesRead = 0;
    std::size_t m_position = 0;
    std::size_t m_size = 0;
    std::vector<std::unique_ptr<CMemoryChunk>> m_chunks;
    std::size_t m_writeIndex = 0;
    std::size_t m_readIndex = 0;
    CMemoryChunk* m_writeChunk = nullptr;
    CMemoryChunk* m_readChunk = nullptr;
    bool m_awaitingChunks = false;
    bool m_cut = false;
    Spill m_spill;
    Pull m_pull;
};
} // namespace comm
