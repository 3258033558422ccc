// Storage let go, kept for the next storage of the same size: the link's
// message chunks and descriptions' storages then reuse memory already
// touched instead of asking the heap and faulting in fresh pages. A store
// is made before anything runs (constant-initialised) and needs no
// destruction, so that storage let go late at exit still finds it; its
// owner drains it when the program, or the module that carries the
// library, ends, and it keeps nothing after. One store serves every
// thread of the module under a short lock: no thread-local object with a
// destructor holds a module loaded.
#pragma once

#include "hostlink/comm/Poisoning.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace comm
{
template <std::size_t Classes> class StorageStore
{
public:
    /// At most `most` bytes kept in all.
    constexpr explicit StorageStore(std::size_t most) : m_most(most) {}
    StorageStore(const StorageStore&) = delete;
    StorageStore& operator=(const StorageStore&) = delete;

    /// Storage of class k and `bytes` kept, or null.
    void* Take(std::size_t k, std::size_t bytes)
    {
        Hold hold(*this);
        Kept* kept = m_kept[k];
        if (!kept)
            return nullptr;
        MRV_COMM_UNPOISON(kept, bytes);
        m_kept[k] = kept->next;
        m_bytes -= bytes;
        --m_count;
        return kept;
    }
    /// Keeps storage of class k and `bytes` (at least a pointer's); false
    /// when the store is full or drained: the caller frees it.
    bool Keep(void* storage, std::size_t k, std::size_t bytes)
    {
        Hold hold(*this);
        if (m_drained || bytes > m_most - m_bytes)
            return false;
        m_kept[k] = new (storage) Kept{m_kept[k]};
        MRV_COMM_POISON(storage, bytes);
        m_bytes += bytes;
        ++m_count;
        return true;
    }
    /// How many storages the store holds now.
    std::size_t Count()
    {
        Hold hold(*this);
        return m_count;
    }
    /// Frees every storage kept with `free` and keeps none from now on.
    template <class Free> void Drain(Free free)
    {
        Hold hold(*this);
        for (Kept*& head : m_kept)
            while (Kept* kept = head)
            {
                MRV_COMM_UNPOISON(kept, sizeof(Kept));
                head = kept->next;
                free(static_cast<void*>(kept));
            }
        m_bytes = m_count = 0;
        m_drained = true;
    }

private:
    struct Kept
    {
        Kept* next;
    };
    /// Held around a storage going in or out only.
    struct Hold
    {
        explicit Hold(StorageStore& store) : store(store)
        {
            while (store.m_busy.test_and_set(std::memory_order_acquire))
            {
            }
        }
        ~Hold() { store.m_busy.clear(std::memory_order_release); }
        StorageStore& store;
    };

    std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
    Kept* m_kept[Classes] = {};
    std::size_t m_bytes = 0;
    std::size_t m_count = 0;
    std::size_t m_most;
    bool m_drained = false;
};
} // namespace comm
