#include "base/FixedAlloc.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define MRV_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MRV_POOL_ASAN 1
#endif
#endif

#ifdef MRV_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace FixedAlloc
{
bool Enabler::m_is_enabled = true;

namespace
{
size_t PowerOfTwoAtLeast(size_t v)
{
    size_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

size_t RoundUp(size_t v, size_t to)
{
    return (v + to - 1) / to * to;
}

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

// --- PoolManager --------------------------------------------------------------

PoolManager::PoolManager(size_t blockSize, size_t blocksPerChunk, size_t alignment)
    : m_pooled(Enabler::m_is_enabled), m_automaticChunks(blocksPerChunk == 0)
{
    m_alignment = PowerOfTwoAtLeast(std::max<size_t>(alignment, 8));
    m_blockSize = RoundUp(std::max<size_t>(blockSize, sizeof(void*)), m_alignment);
    if (blocksPerChunk == 0)
        blocksPerChunk = std::max<size_t>(16, (64 * 1024) / m_blockSize);
    m_perChunk = blocksPerChunk;
    m_header = RoundUp(sizeof(Chunk), m_alignment);
}

PoolManager::~PoolManager()
{
    FreeAllItems();
}

void PoolManager::lock()
{
    SpinLock(m_lock);
}

void PoolManager::unlock()
{
    m_lock.clear(std::memory_order_release);
}

void PoolManager::newChunk()
{
    // Called with the lock held.
    size_t bytes = m_header + m_perChunk * m_blockSize;
    char* raw = static_cast<char*>(RawAlloc(bytes, m_alignment));
    Chunk* chunk = reinterpret_cast<Chunk*>(raw);
    chunk->next = m_chunks;
    m_chunks = chunk;
    ++m_chunkCount;
    m_bump = raw + m_header;
    m_bumpEnd = raw + bytes;
    POOL_POISON(m_bump, m_bumpEnd - m_bump);
}

void* PoolManager::alloc()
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
    void* block;
    if (m_free)
    {
        block = m_free;
        POOL_UNPOISON(block, m_blockSize);
        m_free = m_free->next;
    }
    else
    {
        if (m_bump == m_bumpEnd)
        {
            try
            {
                newChunk();
            }
            catch (...)
            {
                unlock();
                throw;
            }
        }
        block = m_bump;
        m_bump += m_blockSize;
        POOL_UNPOISON(block, m_blockSize);
    }
    ++m_used;
    unlock();
    return block;
}

void PoolManager::free(void* block)
{
    if (!block)
        return;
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
    f->next = m_free;
    m_free = f;
    POOL_POISON(block, m_blockSize);
    --m_used;
    unlock();
}

void PoolManager::FreeAllItems()
{
    lock();
    Chunk* chunk = m_chunks;
    size_t bytes = m_header + m_perChunk * m_blockSize;
    while (chunk)
    {
        Chunk* next = chunk->next;
        POOL_UNPOISON(chunk, bytes);
        RawFree(chunk, m_alignment);
        chunk = next;
    }
    m_chunks = nullptr;
    m_free = nullptr;
    m_bump = m_bumpEnd = nullptr;
    m_chunkCount = 0;
    if (m_pooled)
        m_used = 0;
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
    int64_t pixels = int64_t(std::max(0L, width)) * int64_t(std::max(0L, height));
    size_t scaled = size_t(std::clamp<int64_t>(pixels / 16, 256, 16384));
    PoolManagerRegistry* registry = new PoolManagerRegistry;
    int n = templatePMR.m_count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
    {
        const PoolManager* t = templatePMR.m_pools[i];
        size_t perChunk = t->hasAutomaticChunks() ? scaled : t->getBlocksPerChunk();
        registry->registerPoolManager(t->getBlockSize(), perChunk, t->getAlignment());
    }
    return registry;
}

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
        if (RoundUp(least, m_pools[i]->getAlignment()) == m_pools[i]->getBlockSize())
            return m_pools[i];
    return nullptr;
}

PoolManager* PoolManagerRegistry::poolFor(size_t size)
{
    if (PoolManager* pool = getPoolManager(size))
        return pool;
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
    m_pools[n] = made;
    m_count.store(n + 1, std::memory_order_release);
    m_growLock.clear(std::memory_order_release);
    return made;
}

void* PoolManagerRegistry::alloc(size_t size)
{
    return poolFor(size)->alloc();
}

void PoolManagerRegistry::free(size_t size, void* block)
{
    if (!block)
        return;
    if (PoolManager* pool = getPoolManager(size))
        pool->free(block);
}

void PoolManagerRegistry::FreeAllItems()
{
    int n = m_count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        m_pools[i]->FreeAllItems();
}
} // namespace FixedAlloc

GNewHandler GSetNewHandler(GNewHandler handler)
{
    return std::set_new_handler(handler);
}
