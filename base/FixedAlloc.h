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
// blocks at once with FreeAllItems. The chunks so freed stay with the pool
// for its next blocks (memory the process has touched already) until the
// pool ends; with the address sanitizer they go back at once. A size nobody registered gets a pool
// of its own at its first alloc. The registry remembers which pool serves each small size, so alloc
// and free by size look up nothing after the first.
//
// Threads: each thread keeps a small cache of free blocks of every pool it
// uses, so alloc and free on one thread take no lock; the cache refills
// from (and spills back to) the pool's shared free list, under a short spin
// lock, a batch at a time, and when the pool has no free blocks it takes a
// whole chunk of new ones, which it lays out without the lock. A cache that keeps running dry may
// grow (up to about 64 KiB of blocks), so a thread that frees and reallocates many blocks keeps
// them to itself. A block may be freed on any thread. The rendering threads that share one A-buffer
// may allocate from its registry at once. FreeAllItems and destruction drop every thread's cache of
// the pool (each cache notes the pool's generation); they must not run while another thread is
// inside alloc or free of that pool. A thread that ends gives its cached blocks back. The template
// registry is changed only while libraries load.
//
// Enabler::m_is_enabled (true by default) switches pooling off: callers then
// use the general heap, and a PoolManager made while it is off serves every
// block from the heap (FreeAllItems has nothing to free then).
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define MRV_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MRV_POOL_POISONS 1
#endif
#endif
#define MRV_POOL_TLS __attribute__((tls_model("initial-exec")))

namespace FixedAlloc
{
class PoolManager;
struct ThreadCaches;

/// One thread's cache of one pool: only that thread touches its list.
struct CacheSlot
{
    std::atomic<PoolManager*> pool{nullptr}; // null: free for any pool
    unsigned generation = 0;                 // the pool's when the list was made
    void* head = nullptr;                    // free blocks, newest first
    void* tail = nullptr;
    size_t count = 0;
    size_t limit = 0; // most blocks kept; grows while the thread keeps refilling
    std::atomic<std::ptrdiff_t> delta{0}; // blocks allocated less blocks freed here
    std::ptrdiff_t baseline = 0;          // delta at the pool's last FreeAllItems
    CacheSlot* prev = nullptr;            // the pool's list of slots
    CacheSlot* next = nullptr;
};

/// The calling thread's cache slots, by pool slot; null before its first
/// pooled block and once it ends.
extern __thread CacheSlot* tCacheSlots MRV_POOL_TLS;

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
    void* alloc()
    {
#ifndef MRV_POOL_POISONS
        // The thread's own cache, inline; the rest out of line.
        if (CacheSlot* slots = tCacheSlots; slots && m_slot != kNoSlot)
        {
            CacheSlot& s = slots[m_slot];
            void* block = s.head;
            if (block && s.pool.load(std::memory_order_relaxed) == this &&
                s.generation == m_generation.load(std::memory_order_relaxed))
            {
                s.head = *static_cast<void**>(block);
                if (--s.count == 0)
                    s.tail = nullptr;
                s.delta.store(s.delta.load(std::memory_order_relaxed) + 1,
                              std::memory_order_relaxed);
                return block;
            }
        }
#endif
        return allocCached();
    }
    /// Gives a block of this pool back; null is ignored.
    void free(void* block)
    {
#ifndef MRV_POOL_POISONS
        if (CacheSlot* slots = tCacheSlots; slots && block && m_slot != kNoSlot)
        {
            CacheSlot& s = slots[m_slot];
            if (s.pool.load(std::memory_order_relaxed) == this &&
                s.generation == m_generation.load(std::memory_order_relaxed) && s.count < s.limit)
            {
                *static_cast<void**>(block) = s.head;
                if (!s.head)
                    s.tail = block;
                s.head = block;
                ++s.count;
                s.delta.store(s.delta.load(std::memory_order_relaxed) - 1,
                              std::memory_order_relaxed);
                return;
            }
        }
#endif
        freeCached(block);
    }
    /// Frees every block at once: all blocks handed out become invalid,
    /// and the chunks are kept for the blocks to come.
    void FreeAllItems();

    size_t getBlockSize() const
    {
        return m_blockSize;
    }
    size_t getBlocksPerChunk() const
    {
        return m_perChunk;
    }
    /// True when the chunk size was left to the pool (0 at construction).
    bool hasAutomaticChunks() const
    {
        return m_automaticChunks;
    }
    size_t getAlignment() const
    {
        return m_alignment;
    }
    size_t getChunkCount() const
    {
        return m_chunkCount;
    }
    /// Blocks handed out and not given back (exact while no other thread
    /// allocates or frees).
    size_t getUsedCount() const;
    bool isPooled() const
    {
        return m_pooled;
    }

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };
    struct Chunk
    {
        Chunk* next;
    };
    friend struct ThreadCaches;
    static constexpr size_t kNoSlot = ~size_t(0);
    void* allocCached();
    void freeCached(void* block);
    void lock();
    void unlock();
    void newChunk();
    /// Takes up to `most` free blocks as a list (lock held): a batch a
    /// thread gave back, else single free blocks, else new ones.
    FreeBlock* takeBlocks(size_t most, FreeBlock*& last, size_t& taken);
    /// Reserves up to `most` untouched blocks of the newest chunk (lock
    /// held), not yet linked; at least one.
    char* takeFresh(size_t most, size_t& taken);
    /// Keeps a list of free blocks as one batch (lock held).
    void putBatch(void* head, void* tail, size_t count);
    void* allocSlow();
    void freeSlow(void* block);
    void* allocShared();
    void freeShared(void* block);

    size_t m_blockSize;
    size_t m_perChunk;
    size_t m_alignment;
    size_t m_header; // bytes before the first block of a chunk
    bool m_pooled;
    bool m_automaticChunks;
    size_t m_slot;      // this pool's place in every thread's caches
    size_t m_batch;     // blocks moved between a cache and the pool at once
    size_t m_maxCached; // most blocks one thread's cache may keep
    std::atomic<unsigned> m_generation{0};
    // What the lock guards sits a cache line away from what every alloc
    // and free reads.
    char m_apart[64];
    std::atomic_flag m_lock;
    struct Batch
    {
        void* head;
        void* tail;
        size_t count;
    };
    FreeBlock* m_free = nullptr;
    Batch* m_batches = nullptr; // lists of free blocks threads gave back
    size_t m_batchCount = 0, m_batchRoom = 0;
    Chunk* m_chunks = nullptr;
    Chunk* m_spare = nullptr; // chunks of freed items, taken before new ones
    char* m_bump = nullptr;   // next untouched block of the newest chunk
    char* m_bumpEnd = nullptr;
    size_t m_chunkCount = 0;
    std::ptrdiff_t m_used = 0;     // through the shared list; caches count their own
    CacheSlot* m_caches = nullptr; // the threads' caches of this pool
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

    void* alloc(size_t size)
    {
        if (PoolManager* pool = known(size))
            return pool->alloc();
        return poolFor(size)->alloc();
    }
    /// Gives back a block of that size; null is ignored.
    void free(size_t size, void* block)
    {
        if (PoolManager* pool = known(size))
            pool->free(block);
        else
            freeUnknown(size, block);
    }
    /// Gives back every block of every pool at once.
    void FreeAllItems();

    int getCount() const { return m_count; }
    PoolManager* at(int i) const { return (i >= 0 && i < m_count) ? m_pools[i] : nullptr; }

private:
    // Sizes within one step of eight bytes round to the same block size
    // under every alignment, so a step names its pool.
    static constexpr size_t kKnownSteps = 65; // sizes up to 512 bytes
    static size_t stepOf(size_t size) { return (size < 8 ? 8 : size + 7) >> 3; }
    PoolManager* known(size_t size) const
    {
        const size_t step = stepOf(size);
        return step < kKnownSteps ? m_known[step].load(std::memory_order_acquire) : nullptr;
    }
    /// Notes the pool of a size for the next look-up.
    PoolManager* remember(size_t size, PoolManager* pool) const;
    void forgetAll();
    PoolManager* poolFor(size_t size);
    void freeUnknown(size_t size, void* block);

    static constexpr int kMaxPools = 32;
    PoolManager* m_pools[kMaxPools] = {};
    mutable std::atomic<PoolManager*> m_known[kKnownSteps] = {};
    std::atomic<int> m_count{0};
    std::atomic_flag m_growLock;
};
} // namespace FixedAlloc

/// Installs a handler called when the heap is out of memory (it may free
/// memory, or throw, e.g. OutOfMemory_Exception); returns the previous one.
typedef void (*GNewHandler)();
GNewHandler GSetNewHandler(GNewHandler handler);
