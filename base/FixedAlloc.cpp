/*
 * Serves blocks of one size per pool, trying the calling thread's own list first, then the pool's
 * shared lists under a spin lock, and memory from a new or spare chunk last. Frees take the same
 * path backwards: a full thread list spills its older blocks to the pool as one batch. A pool and
 * a thread meet in a CacheSlot, whose generation must equal the pool's before its list may be
 * used, and emptying a pool raises that number. Registries pick the pool for a size and can add
 * one on demand.
 */
#include "base/FixedAlloc.h"

#include "base/AddressPoison.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

namespace FixedAlloc
{
// Each pool copies this flag when it is built, so a later change affects only pools made after it.
// Being constant-initialized, it already holds its value when pools are registered during static
// initialization.
bool Enabler::m_is_enabled = true;

namespace
{
// Doubles from 1 until `v` is reached: 24 gives 32, 32 stays 32, and 0 gives 1. Block alignments
// must be powers of two because getPoolManager rounds with a bit mask.
size_t PowerOfTwoAtLeast(size_t v)
{
    size_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Divides rather than masks, so `to` may be any nonzero value; RoundUp(20, 8) is 27 / 8 * 8 = 24.
size_t RoundUp(size_t v, size_t to)
{
    return (v + to - 1) / to * to;
}

// Plain operator new guarantees only the default alignment, so larger requests use the aligned
// form. RawFree repeats the same test because memory must be released by the matching form of
// operator delete; both must therefore get the same alignment.
void* RawAlloc(size_t bytes, size_t alignment)
{
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return ::operator new(bytes, std::align_val_t(alignment));
    return ::operator new(bytes);
}

void RawFree(void* p, size_t alignment)
{
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete(p, std::align_val_t(alignment));
    else
        ::operator delete(p);
}

// The acquire here pairs with the release that clears the flag, so the new holder sees all the
// last one wrote. After 65 failed tries the thread yields, which lets a preempted holder run.
void SpinLock(std::atomic_flag& flag)
{
    int spins = 0;
    while (flag.test_and_set(std::memory_order_acquire))
    {
        if (++spins > 64)
        {
            std::this_thread::yield();
            spins = 0;
        }
    }
}
} // namespace

// --- per-thread caches --------------------------------------------------------

// Every pooled pool owns one place (its slot index) in each thread's cache
// table. Only the thread owns its slots' lists; the pool reaches them only
// under gCacheLock: to learn their counts, to take them back when the
// thread ends, and to let go of them when the pool dies.
constexpr size_t kCacheSlots = 128;
constexpr size_t kNoSlot = ~size_t(0); // as PoolManager::kNoSlot

namespace
{
// Where both are needed, this mutex is taken before a pool's spin lock, as in thread exit,
// getUsedCount and FreeAllItems. Taking them in the other order could deadlock.
std::mutex& CacheLock()
{
    static std::mutex* lock = new std::mutex; // outlives every thread and pool
    return *lock;
}
// Guarded by CacheLock. An index is handed out again after its pool dies, so one table place can
// serve several pools in turn.
bool gSlotUsed[kCacheSlots] = {};

// The link lives in the first bytes of the free block itself, which the address sanitizer would
// report as poisoned. It is opened just for the read and closed again.
void* NextOf(void* block)
{
    MRV_UNPOISON(block, sizeof(void*));
    void* next = *static_cast<void**>(block);
    MRV_POISON(block, sizeof(void*));
    return next;
}

void SetNext(void* block, void* next)
{
    MRV_UNPOISON(block, sizeof(void*));
    *static_cast<void**>(block) = next;
    MRV_POISON(block, sizeof(void*));
}

/// Links `count` adjacent blocks from `first` into a list; `last` gets its
/// end.
template <class Block> Block* LinkFresh(char* first, size_t count, size_t size, Block*& last)
{
    // Needs a count of at least 1, since the end link is written in any case. With 3 blocks of 32
    // bytes, the blocks at offsets 0 and 32 link to 32 and 64, and the one at 64 ends the list.
    char* b = first;
    for (size_t i = 1; i < count; ++i, b += size)
        SetNext(b, b + size);
    SetNext(b, nullptr);
    last = reinterpret_cast<Block*>(b);
    return reinterpret_cast<Block*>(first);
}

void AddDelta(CacheSlot& s, std::ptrdiff_t d)
{
    // A separate load and store is enough because only the owning thread writes delta. It is
    // atomic because getUsedCount and FreeAllItems may read it from other threads.
    s.delta.store(s.delta.load(std::memory_order_relaxed) + d, std::memory_order_relaxed);
}
} // namespace

// One table per thread, indexed by a pool's m_slot. Its destructor runs on the ending thread,
// through CachesOwner.
struct ThreadCaches
{
    CacheSlot slots[kCacheSlots];

    /// Gives every cached block back to its pool.
    ~ThreadCaches()
    {
        // A dying pool detaches its slots under this same lock, so every pool pointer found in the
        // loop still points to a live object.
        std::lock_guard<std::mutex> guard(CacheLock());
        for (CacheSlot& s : slots)
        {
            PoolManager* pool = s.pool.load(std::memory_order_relaxed);
            if (!pool)
                continue;
            pool->lock();
            // A list of an older generation is dropped, not returned: its blocks lie in chunks
            // that FreeAllItems already took back, and returning them would hand the same memory
            // out twice.
            if (s.head && s.generation == pool->m_generation.load(std::memory_order_relaxed))
                pool->putBatch(s.head, s.tail, s.count);
            // Moves the thread's net count into the pool before the slot goes: delta 5 with
            // baseline 2 adds 3. The count may be negative when the thread mostly freed blocks of
            // others.
            pool->m_used += s.delta.load(std::memory_order_relaxed) - s.baseline;
            pool->unlock();
            Detach(pool, s);
        }
    }

    // Needs CacheLock held. It unlinks the slot but leaves its blocks alone, so a caller that
    // wants them back must do that first.
    static void Detach(PoolManager* pool, CacheSlot& s)
    {
        (s.prev ? s.prev->next : pool->m_caches) = s.next;
        if (s.next)
            s.next->prev = s.prev;
        s.prev = s.next = nullptr;
        // Clearing the pointer matters because a later pool could get the same index and even the
        // same address; the old list would then pass for its own.
        s.pool.store(nullptr, std::memory_order_relaxed);
    }

    /// The calling thread's table; null once the thread is ending or when
    /// none can be made.
    static ThreadCaches* Get();
};

// The library is loaded with the program, so its thread-local data can sit
// in the static block, reached without a call.
__thread CacheSlot* tCacheSlots MRV_POOL_TLS = nullptr;

namespace
{
__attribute__((tls_model("initial-exec"))) thread_local ThreadCaches* tCaches = nullptr;
// Set once the table has been destroyed, so that destructors of other thread-local objects that
// still allocate or free don't create a second table nobody would delete.
thread_local bool tCachesGone = false;

// Exists for its destructor alone. tCaches stays a plain pointer, so reading it on the fast path
// needs no construction check.
struct CachesOwner
{
    // The value is never read. Writing it in Get is what makes the thread construct this object
    // and so register its destructor.
    bool armed = false;
    ~CachesOwner()
    {
        // Cleared before the table is deleted, so the inline alloc and free can't reach freed
        // slots afterwards and fall through to the shared lists.
        tCacheSlots = nullptr;
        delete tCaches;
        tCaches = nullptr;
        tCachesGone = true;
    }
};
thread_local CachesOwner tCachesOwner;
} // namespace

// Creates the table at the thread's first need. Null isn't an error: callers then use the shared
// lists, and after a failed allocation the next call tries again.
ThreadCaches* ThreadCaches::Get()
{
    if (tCaches || tCachesGone)
        return tCaches;
    ThreadCaches* made = new (std::nothrow) ThreadCaches;
    if (!made)
        return nullptr;
    tCachesOwner.armed = true; // its destructor gives the blocks back at thread end
    tCaches = made;
    tCacheSlots = made->slots;
    return made;
}

// --- PoolManager --------------------------------------------------------------

PoolManager::PoolManager(size_t blockSize, size_t blocksPerChunk, size_t alignment)
    : m_pooled(Enabler::m_is_enabled), m_automaticChunks(blocksPerChunk == 0), m_slot(kNoSlot)
{
    m_alignment = PowerOfTwoAtLeast(std::max<size_t>(alignment, 8));
    // A free block must hold a link, hence the minimum of one pointer. A request for 20 bytes
    // aligned to 8 gives blocks of 24; aligned to 16, blocks of 32.
    m_blockSize = RoundUp(std::max<size_t>(blockSize, sizeof(void*)), m_alignment);
    if (blocksPerChunk == 0)
        blocksPerChunk = std::max<size_t>(16, (64 * 1024) / m_blockSize);
    m_perChunk = blocksPerChunk;
    // Rounding the header keeps the first block aligned, and since the block size is a multiple of
    // the alignment, so are all that follow.
    m_header = RoundUp(sizeof(Chunk), m_alignment);
    // About 16 KiB per move, held between 4 and 64 blocks: 24-byte blocks give 64, 1024-byte
    // blocks 16, and 8192-byte blocks 4.
    m_batch = std::clamp<size_t>((16 * 1024) / m_blockSize, 4, 64);
    // Never below two batches, which freeSlow relies on when it spills. Blocks of 24 bytes allow
    // 2730, blocks of 1024 bytes 64.
    m_maxCached = std::max(2 * m_batch, (64 * 1024) / m_blockSize);
    // When all places are taken, m_slot stays kNoSlot and the pool still works, but through its
    // shared lists only.
    if (m_pooled)
    {
        std::lock_guard<std::mutex> guard(CacheLock());
        for (size_t i = 0; i < kCacheSlots; ++i)
            if (!gSlotUsed[i])
            {
                gSlotUsed[i] = true;
                m_slot = i;
                break;
            }
    }
}

PoolManager::~PoolManager()
{
    // Moves the chunks to the spare list, or releases them at once when poisoning is on; the loop
    // below then releases the spares. It also makes every cached list stale.
    FreeAllItems();
    while (m_spare)
    {
        Chunk* next = m_spare->next;
        RawFree(m_spare, m_alignment);
        m_spare = next;
    }
    delete[] m_batches;
    if (m_slot == kNoSlot)
        return;
    std::lock_guard<std::mutex> guard(CacheLock());
    // Without this, a thread that ends later would follow its slot's pointer to a destroyed pool.
    while (m_caches)
        ThreadCaches::Detach(this, *m_caches);
    gSlotUsed[m_slot] = false;
}

void PoolManager::lock()
{
    SpinLock(m_lock);
}

void PoolManager::unlock()
{
    m_lock.clear(std::memory_order_release);
}

// Called when the bump range is used up, so overwriting it loses no blocks. All chunks of a pool
// have the same size, so any spare fits. RawAlloc may throw, but no pool field has changed by
// then.
void PoolManager::newChunk()
{
    // Called with the lock held.
    size_t bytes = m_header + m_perChunk * m_blockSize;
    char* raw;
    if (m_spare)
    {
        raw = reinterpret_cast<char*>(m_spare);
        m_spare = m_spare->next;
    }
    else
        raw = static_cast<char*>(RawAlloc(bytes, m_alignment));
    Chunk* chunk = reinterpret_cast<Chunk*>(raw);
    chunk->next = m_chunks;
    m_chunks = chunk;
    ++m_chunkCount;
    m_bump = raw + m_header;
    m_bumpEnd = raw + bytes;
    MRV_POISON(m_bump, m_bumpEnd - m_bump);
}

PoolManager::FreeBlock* PoolManager::takeBlocks(size_t most, FreeBlock*& last, size_t& taken)
{
    // Called with the lock held: a batch first, then single free blocks,
    // then the rest of the newest chunk, a new chunk only when all are out.
    taken = 0;
    if (m_batchCount > 0)
    {
        // The newest batch is used first. A whole batch moves in constant time because its tail
        // and count are stored with it.
        Batch& b = m_batches[m_batchCount - 1];
        if (b.count <= most)
        {
            --m_batchCount;
            taken = b.count;
            last = static_cast<FreeBlock*>(b.tail);
            return static_cast<FreeBlock*>(b.head);
        }
        // Split: the batch keeps all but its first `most` blocks.
        FreeBlock* first = static_cast<FreeBlock*>(b.head);
        void* cut = first;
        // Here the batch is longer than `most`, so a next block always exists. Taking 3 from a
        // batch of 10 stops at the third block; the batch then starts at the fourth and keeps 7
        // and its old tail.
        for (taken = 1; taken < most; ++taken)
            cut = NextOf(cut);
        b.head = NextOf(cut);
        b.count -= most;
        SetNext(cut, nullptr);
        last = static_cast<FreeBlock*>(cut);
        return first;
    }
    FreeBlock* first = m_free;
    if (first)
    {
        FreeBlock* b = first;
        taken = 1;
        while (taken < most)
        {
            FreeBlock* n = static_cast<FreeBlock*>(NextOf(b));
            if (!n)
                break;
            b = n;
            ++taken;
        }
        m_free = static_cast<FreeBlock*>(NextOf(b));
        SetNext(b, nullptr);
        last = b;
        return first;
    }
    char* fresh = takeFresh(most, taken);
    return LinkFresh(fresh, taken, m_blockSize, last);
}

char* PoolManager::takeFresh(size_t most, size_t& taken)
{
    // Also true for an empty pool, where both pointers are null. Afterwards at least one block is
    // left, so `taken` is never 0; asking for 64 with 10 left gives 10.
    if (m_bump == m_bumpEnd)
        newChunk();
    char* first = m_bump;
    taken = std::min(most, size_t(m_bumpEnd - m_bump) / m_blockSize);
    m_bump += taken * m_blockSize;
    return first;
}

// `head` to `tail` must be a linked, null-ended list of `count` blocks. It is also called while
// freeing and at thread end, so a failed growth of the array is absorbed instead of thrown.
void PoolManager::putBatch(void* head, void* tail, size_t count)
{
    if (m_batchCount == m_batchRoom)
    {
        // Doubling from 16 keeps the copying cheap on average, as it happens with the spin lock
        // held.
        const size_t room = std::max<size_t>(16, 2 * m_batchRoom);
        Batch* grown = new (std::nothrow) Batch[room];
        if (!grown)
        {
            // No room for the note: the blocks join the single free ones.
            SetNext(tail, m_free);
            m_free = static_cast<FreeBlock*>(head);
            return;
        }
        std::copy(m_batches, m_batches + m_batchCount, grown);
        delete[] m_batches;
        m_batches = grown;
        m_batchRoom = room;
    }
    m_batches[m_batchCount++] = Batch{head, tail, count};
}

// Serves pools that are not pooled and threads without a usable slot. These blocks are counted in
// m_used, not in a slot's delta.
void* PoolManager::allocShared()
{
    if (!m_pooled)
    {
        void* p = RawAlloc(m_blockSize, m_alignment);
        lock();
        ++m_used;
        unlock();
        return p;
    }
    lock();
    FreeBlock* last;
    size_t taken;
    FreeBlock* block;
    // takeBlocks may need a new chunk, and that can throw. Leaving without the unlock would make
    // every later caller spin forever.
    try
    {
        block = takeBlocks(1, last, taken);
    }
    catch (...)
    {
        unlock();
        throw;
    }
    ++m_used;
    unlock();
    MRV_UNPOISON(block, m_blockSize);
    return block;
}

void PoolManager::freeShared(void* block)
{
    if (!m_pooled)
    {
        RawFree(block, m_alignment);
        lock();
        --m_used;
        unlock();
        return;
    }
    lock();
    FreeBlock* f = static_cast<FreeBlock*>(block);
    // The link must be written before the block is poisoned, while it is still open to plain
    // writes.
    f->next = m_free;
    m_free = f;
    MRV_POISON(block, m_blockSize);
    --m_used;
    unlock();
}

void* PoolManager::allocCached()
{
    if (m_slot != kNoSlot && tCaches)
    {
        CacheSlot& s = tCaches->slots[m_slot];
        // The slot must belong to this pool and its list to the current generation; otherwise the
        // head may point into memory already taken back. Such cases go to allocSlow, which
        // attaches or resets the slot.
        if (s.head && s.pool.load(std::memory_order_relaxed) == this &&
            s.generation == m_generation.load(std::memory_order_relaxed))
        {
            void* block = s.head;
            MRV_UNPOISON(block, m_blockSize);
            s.head = *static_cast<void**>(block);
            if (--s.count == 0)
                s.tail = nullptr;
            AddDelta(s, 1);
            return block;
        }
    }
    return allocSlow();
}

void PoolManager::freeCached(void* block)
{
    if (!block)
        return;
    if (m_slot != kNoSlot && tCaches)
    {
        CacheSlot& s = tCaches->slots[m_slot];
        // The block may come from another thread and simply joins this thread's list. Counts still
        // add up: the allocating thread holds +1 and this one -1.
        if (s.pool.load(std::memory_order_relaxed) == this &&
            s.generation == m_generation.load(std::memory_order_relaxed) && s.count < s.limit)
        {
            *static_cast<void**>(block) = s.head;
            MRV_POISON(block, m_blockSize);
            if (!s.head)
                s.tail = block;
            s.head = block;
            ++s.count;
            AddDelta(s, -1);
            return;
        }
    }
    freeSlow(block);
}

namespace
{
/// The calling thread's slot of a pool, attached and current; null when the
/// thread has no caches.
CacheSlot* SlotOf(PoolManager* pool, size_t index, std::atomic<unsigned>& generation,
                  CacheSlot*& list, size_t limit)
{
    if (index == kNoSlot)
        return nullptr;
    ThreadCaches* caches = ThreadCaches::Get();
    if (!caches)
        return nullptr;
    CacheSlot& s = caches->slots[index];
    if (s.pool.load(std::memory_order_relaxed) != pool)
    {
        // Attaching links the slot into the pool's list, which other threads walk under CacheLock.
        // This happens once per thread and pool, so the fast path avoids the mutex.
        std::lock_guard<std::mutex> guard(CacheLock());
        s.head = s.tail = nullptr;
        s.count = 0;
        s.limit = limit;
        s.delta.store(0, std::memory_order_relaxed);
        s.baseline = 0;
        s.generation = generation.load(std::memory_order_relaxed);
        s.prev = nullptr;
        s.next = list;
        if (list)
            list->prev = &s;
        list = &s;
        s.pool.store(pool, std::memory_order_relaxed);
    }
    const unsigned g = generation.load(std::memory_order_relaxed);
    // Delta is kept here, because FreeAllItems has already recorded it as the baseline.
    if (s.generation != g)
    {
        // The pool was emptied: the cached blocks went with its chunks.
        s.head = s.tail = nullptr;
        s.count = 0;
        s.generation = g;
    }
    return &s;
}
} // namespace

// Refills an empty list, then takes one block from it as the fast path does. Each refill raises
// the limit by one batch up to m_maxCached: for 24-byte blocks from 128 to 192, and so on to 2730.
void* PoolManager::allocSlow()
{
    CacheSlot* s = m_pooled ? SlotOf(this, m_slot, m_generation, m_caches, 2 * m_batch) : nullptr;
    if (!s)
        return allocShared();
    if (!s->head)
    {
        FreeBlock* last = nullptr;
        size_t taken = 0;
        FreeBlock* first = nullptr;
        lock();
        if (m_batchCount > 0 || m_free)
        {
            // Blocks given back first: a whole batch, as it was spilled.
            first = takeBlocks(m_batchCount > 0 ? ~size_t(0) : m_batch, last, taken);
            unlock();
        }
        else
        {
            // Else a whole chunk for this thread, made and linked outside
            // the lock (the first touch of its blocks may fault).
            Chunk* chunk = m_spare;
            if (chunk)
                m_spare = chunk->next;
            unlock();
            // The lock isn't held here, so an exception leaves the pool usable, and the chunk is
            // listed only once it exists.
            if (!chunk)
                chunk =
                    static_cast<Chunk*>(RawAlloc(m_header + m_perChunk * m_blockSize, m_alignment));
            lock();
            // Listed so that FreeAllItems finds it. The bump range is left alone: all blocks of
            // this chunk go to this thread, and an older chunk may still have unused ones.
            chunk->next = m_chunks;
            m_chunks = chunk;
            ++m_chunkCount;
            unlock();
            char* blocks = reinterpret_cast<char*>(chunk) + m_header;
            MRV_POISON(blocks, m_perChunk * m_blockSize);
            taken = m_perChunk;
            first = LinkFresh(blocks, taken, m_blockSize, last);
        }
        s->head = first;
        s->tail = last;
        s->count = taken;
        // Running dry again: keep more of what this thread frees.
        s->limit = std::min(s->limit + m_batch, m_maxCached);
    }
    void* block = s->head;
    MRV_UNPOISON(block, m_blockSize);
    s->head = *static_cast<void**>(block);
    if (--s->count == 0)
        s->tail = nullptr;
    AddDelta(*s, 1);
    return block;
}

void PoolManager::freeSlow(void* block)
{
    CacheSlot* s = m_pooled ? SlotOf(this, m_slot, m_generation, m_caches, 2 * m_batch) : nullptr;
    if (!s)
    {
        freeShared(block);
        return;
    }
    // Keeps the newest blocks, which are more likely still in the processor's cache. The limit is
    // at least two batches, so the spill is never empty. With a batch of 64 and 128 cached, 63
    // steps reach the last block kept and 64 are spilled, leaving room before the next spill.
    if (s->count >= s->limit)
    {
        // Full: the older blocks go back to the pool as one batch.
        void* keep = s->head;
        for (size_t i = 1; i < m_batch; ++i)
            keep = NextOf(keep);
        void* spill = NextOf(keep);
        SetNext(keep, nullptr);
        lock();
        putBatch(spill, s->tail, s->count - m_batch);
        unlock();
        s->tail = keep;
        s->count = m_batch;
    }
    *static_cast<void**>(block) = s->head;
    MRV_POISON(block, m_blockSize);
    if (!s->head)
        s->tail = block;
    s->head = block;
    ++s->count;
    AddDelta(*s, -1);
}

// Adds the shared count and each thread's delta since the last emptying: m_used 1 with slots at 5
// and -2 gives 4. CacheLock keeps the slot list still; a sum caught below zero while threads run
// reads as 0.
size_t PoolManager::getUsedCount() const
{
    std::lock_guard<std::mutex> guard(CacheLock());
    const_cast<PoolManager*>(this)->lock();
    std::ptrdiff_t used = m_used;
    const_cast<PoolManager*>(this)->unlock();
    for (const CacheSlot* s = m_caches; s; s = s->next)
        used += s->delta.load(std::memory_order_relaxed) - s->baseline;
    return used > 0 ? size_t(used) : 0;
}

void PoolManager::FreeAllItems()
{
    // Only a pool with a slot index can have thread slots to mark, so others skip the mutex.
    std::unique_lock<std::mutex> guard(CacheLock(), std::defer_lock);
    if (m_slot != kNoSlot)
        guard.lock();
    lock();
    Chunk* chunk = m_chunks;
    size_t bytes = m_header + m_perChunk * m_blockSize;
    while (chunk)
    {
        // Read first, because the chunk's link is overwritten or its memory released below.
        Chunk* next = chunk->next;
        MRV_UNPOISON(chunk, bytes);
#ifdef MRV_POOL_POISONS
        RawFree(chunk, m_alignment);
#else
        // Kept: the next blocks come from memory already touched.
        chunk->next = m_spare;
        m_spare = chunk;
#endif
        chunk = next;
    }
    m_chunks = nullptr;
    m_free = nullptr;
    m_batchCount = 0;
    m_bump = m_bumpEnd = nullptr;
    m_chunkCount = 0;
    // A pool that isn't pooled has no chunks, and its heap blocks stay valid, so its count must
    // stay too.
    if (m_pooled)
    {
        m_used = 0;
        // Every thread's cache of this pool is stale from now on.
        m_generation.fetch_add(1, std::memory_order_relaxed);
        // Delta belongs to its thread, so it isn't zeroed from here; the baseline moves instead.
        // With delta 7 the baseline becomes 7, and the thread's next alloc counts as 8 - 7 = 1.
        for (CacheSlot* s = m_caches; s; s = s->next)
            s->baseline = s->delta.load(std::memory_order_relaxed);
    }
    unlock();
}

// --- PoolManagerRegistry --------------------------------------------------------

PoolManagerRegistry PoolManagerRegistry::templatePMR;

PoolManagerRegistry::PoolManagerRegistry() = default;

PoolManagerRegistry::~PoolManagerRegistry()
{
    int n = m_count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        delete m_pools[i];
}

PoolManagerRegistry* PoolManagerRegistry::buildPoolManagerRegistry(long width, long height)
{
    // Negative sides count as 0, and the product is formed in 64 bits.
    int64_t pixels = int64_t(std::max(0L, width)) * int64_t(std::max(0L, height));
    // A picture of 100 by 100 gives 625 blocks per chunk, 1920 by 1080 reaches the cap of 16384,
    // and an empty one gets 256.
    size_t scaled = size_t(std::clamp<int64_t>(pixels / 16, 256, 16384));
    PoolManagerRegistry* registry = new PoolManagerRegistry;
    int n = templatePMR.m_count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
    {
        const PoolManager* t = templatePMR.m_pools[i];
        // A block count given explicitly at registration is kept whatever the picture size.
        size_t perChunk = t->hasAutomaticChunks() ? scaled : t->getBlocksPerChunk();
        registry->registerPoolManager(t->getBlockSize(), perChunk, t->getAlignment());
    }
    return registry;
}

// Takes ownership even on failure: with the table full, the manager is deleted before the throw.
// Registering the same pointer again changes nothing.
PoolManager* PoolManagerRegistry::registerPoolManager(PoolManager* manager)
{
    if (!manager)
        return nullptr;
    SpinLock(m_growLock);
    int n = m_count.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
        if (m_pools[i]->getBlockSize() == manager->getBlockSize())
        {
            if (m_pools[i] != manager)
            {
                // The noted pointers must go before the old pool is deleted, or look-ups by size
                // would still return it.
                forgetAll();
                delete m_pools[i];
                m_pools[i] = manager;
            }
            m_growLock.clear(std::memory_order_release);
            return manager;
        }
    if (n == kMaxPools)
    {
        m_growLock.clear(std::memory_order_release);
        delete manager;
        throw std::bad_alloc();
    }
    // The entry is written before the count is released, so a reader that acquires the new count,
    // without taking the lock, also sees the pointer.
    m_pools[n] = manager;
    m_count.store(n + 1, std::memory_order_release);
    m_growLock.clear(std::memory_order_release);
    return manager;
}

PoolManager* PoolManagerRegistry::registerPoolManager(size_t blockSize, size_t blocksPerChunk,
                                                      size_t alignment)
{
    return registerPoolManager(new PoolManager(blockSize, blocksPerChunk, alignment));
}

PoolManager* PoolManagerRegistry::getPoolManager(size_t size) const
{
    // A pool serves every size that its block size holds once rounded up to
    // its alignment; such sizes are interchangeable.
    int n = m_count.load(std::memory_order_acquire);
    size_t least = std::max<size_t>(size, sizeof(void*));
    for (int i = 0; i < n; ++i)
    {
        const size_t mask = m_pools[i]->getAlignment() - 1; // a power of two
        // Size 20 becomes 24 under alignment 8 and 32 under alignment 16, so it matches a 24-byte
        // pool of the first kind or a 32-byte pool of the second.
        if (((least + mask) & ~mask) == m_pools[i]->getBlockSize())
            return remember(size, m_pools[i]);
    }
    return nullptr;
}

PoolManager* PoolManagerRegistry::remember(size_t size, PoolManager* pool) const
{
    // Only the first matching pool is ever found for a step, and a pool
    // added later comes after it, so a noted pool stays right until one is
    // replaced.
    const size_t step = stepOf(size);
    if (step < kKnownSteps)
        m_known[step].store(pool, std::memory_order_release);
    return pool;
}

void PoolManagerRegistry::forgetAll()
{
    for (std::atomic<PoolManager*>& k : m_known)
        k.store(nullptr, std::memory_order_release);
}

PoolManager* PoolManagerRegistry::poolFor(size_t size)
{
    if (PoolManager* pool = getPoolManager(size))
        return pool;
    // Built before the lock is taken, so no thread spins during the allocation. If another thread
    // was faster, this one is deleted and the registered pool returned.
    PoolManager* made = new PoolManager(size, 0, 8);
    SpinLock(m_growLock);
    // Another thread may have made it meanwhile.
    int n = m_count.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
        if (m_pools[i]->getBlockSize() == made->getBlockSize())
        {
            m_growLock.clear(std::memory_order_release);
            delete made;
            return m_pools[i];
        }
    if (n == kMaxPools)
    {
        m_growLock.clear(std::memory_order_release);
        delete made;
        throw std::bad_alloc();
    }
    // The new pool isn't noted in m_known here; the next request for the size finds it through
    // getPoolManager, which does that.
    m_pools[n] = made;
    m_count.store(n + 1, std::memory_order_release);
    m_growLock.clear(std::memory_order_release);
    return made;
}

void PoolManagerRegistry::freeUnknown(size_t size, void* block)
{
    if (!block)
        return;
    if (PoolManager* pool = getPoolManager(size))
        pool->free(block);
}

// Pools are emptied one after another, each under its own locks, so this isn't a single atomic
// step across the registry.
void PoolManagerRegistry::FreeAllItems()
{
    int n = m_count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        m_pools[i]->FreeAllItems();
}
} // namespace FixedAlloc

// The handler is process-wide. When memory runs out, operator new, and so RawAlloc, calls it
// repeatedly until the allocation succeeds or the handler throws; with none set, std::bad_alloc is
// thrown.
GNewHandler GSetNewHandler(GNewHandler handler)
{
    return std::set_new_handler(handler);
}
