// Fixed-size allocation pools.
//
// PoolManager hands out blocks of one size from chunks of many blocks;
// alloc and free are O(1) (a free list, and a bump pointer into the newest
// chunk). FreeAllItems gives all chunks back at once, whatever is still
// allocated. Blocks are aligned to max(alignment argument, 8) bytes;
// classes that need more say so through that argument.
//
// A PoolManagerRegistry holds one pool per block size. Pooled classes
// register a manager for their size in the template registry `templatePMR`
// while their library loads; buildPoolManagerRegistry makes a registry with
// a fresh, empty pool of each size (an A-buffer's own), which frees all its
// blocks at once with FreeAllItems. A size nobody registered gets a pool of
// its own at its first alloc.
//
// Threads: every pool takes a short spin lock around its free list, so the
// rendering threads that share one A-buffer may allocate from its registry
// at once; a pool (and a registry) must not be destroyed or FreeAllItems'ed
// while another thread allocates from it. The template registry is changed
// only while libraries load.
//
// Enabler::m_is_enabled (true by default) switches pooling off: callers then
// use the general heap, and a PoolManager made while it is off serves every
// block from the heap (FreeAllItems has nothing to free then).
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

namespace FixedAlloc
{
class Enabler
{
public:
    static bool m_is_enabled;
};

class PoolManager
{
public:
    /// Blocks of `blockSize` bytes, `blocksPerChunk` to a chunk (0: as
    /// many as fill about 64 KiB, at least 16), aligned to `alignment`.
    PoolManager(size_t blockSize, size_t blocksPerChunk = 0, size_t alignment = 8);
    ~PoolManager();
    PoolManager(const PoolManager&) = delete;
    PoolManager& operator=(const PoolManager&) = delete;

    /// A block; throws std::bad_alloc (through the new handler) when no
    /// memory can be had.
    void* alloc();
    /// Gives a block of this pool back; null is ignored.
    void free(void* block);
    /// Gives every chunk back; all blocks handed out become invalid.
    void FreeAllItems();

    size_t getBlockSize() const { return m_blockSize; }
    size_t getBlocksPerChunk() const { return m_perChunk; }
    /// True when the chunk size was left to the pool (0 at construction).
    bool hasAutomaticChunks() const { return m_automaticChunks; }
    size_t getAlignment() const { return m_alignment; }
    size_t getChunkCount() const { return m_chunkCount; }
    /// Blocks handed out and not given back.
    size_t getUsedCount() const { return m_used; }
    bool isPooled() const { return m_pooled; }

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };
    struct Chunk
    {
        Chunk* next;
    };
    void lock();
    void unlock();
    void newChunk();

    size_t m_blockSize;
    size_t m_perChunk;
    size_t m_alignment;
    size_t m_header; // bytes before the first block of a chunk
    bool m_pooled;
    bool m_automaticChunks;
    std::atomic_flag m_lock;
    FreeBlock* m_free = nullptr;
    Chunk* m_chunks = nullptr;
    char* m_bump = nullptr; // next untouched block of the newest chunk
    char* m_bumpEnd = nullptr;
    size_t m_chunkCount = 0;
    size_t m_used = 0;
};

class PoolManagerRegistry
{
public:
    PoolManagerRegistry();
    ~PoolManagerRegistry();
    PoolManagerRegistry(const PoolManagerRegistry&) = delete;
    PoolManagerRegistry& operator=(const PoolManagerRegistry&) = delete;

    /// The registry in which pooled classes register their sizes.
    static PoolManagerRegistry templatePMR;

    /// A new registry (the caller deletes it) with an empty pool for every
    /// size of the template. The picture size scales the chunks: larger
    /// pictures take more blocks per chunk.
    static PoolManagerRegistry* buildPoolManagerRegistry(long width, long height);

    /// Registers a manager for its block size (the registry owns it; an
    /// earlier one of that size is replaced). Returns the manager.
    PoolManager* registerPoolManager(PoolManager* manager);
    PoolManager* registerPoolManager(size_t blockSize, size_t blocksPerChunk = 0,
                                     size_t alignment = 8);
    /// The manager for that size, null when none.
    PoolManager* getPoolManager(size_t size) const;

    void* alloc(size_t size);
    /// Gives back a block of that size; null is ignored.
    void free(size_t size, void* block);
    /// Gives back every block of every pool at once.
    void FreeAllItems();

    int getCount() const { return m_count; }
    PoolManager* at(int i) const { return (i >= 0 && i < m_count) ? m_pools[i] : nullptr; }

private:
    PoolManager* poolFor(size_t size);

    static constexpr int kMaxPools = 32;
    PoolManager* m_pools[kMaxPools] = {};
    std::atomic<int> m_count{0};
    std::atomic_flag m_growLock;
};
} // namespace FixedAlloc

/// Installs a handler called when the heap is out of memory (it may free
/// memory, or throw, e.g. OutOfMemory_Exception); returns the previous one.
typedef void (*GNewHandler)();
GNewHandler GSetNewHandler(GNewHandler handler);
