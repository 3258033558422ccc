#include "base/CallBack.h"

#include "base/Check.h"
#include "base/Locks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>

namespace
{
// Fresh reasons count from here, far above the small numbers classes use.
std::atomic<int> gNextReason{0x40000000};

// Guards every list's entries and counters. Call-backs are rare events, so
// one lock serves all lists; it is never held while a function runs. It is
// never destroyed: lists of static objects still call as the program ends.
GCriticalSection& ListLock()
{
    static GCriticalSection* const lock = new GCriticalSection;
    return *lock;
}
} // namespace

GCallBackReason::GCallBackReason() : m_value(Unique().m_value) {}

GCallBackReason GCallBackReason::Unique()
{
    return GCallBackReason(gNextReason.fetch_add(1, std::memory_order_relaxed));
}

namespace
{
size_t SlotOf(GCallBackFunction f, void* data, size_t mask)
{
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(f)) * 0x9E3779B97F4A7C15ull ^
                 uint64_t(reinterpret_cast<uintptr_t>(data));
    h *= 0xC2B2AE3D27D4EB4Full;
    return size_t(h ^ (h >> 31)) & mask;
}
constexpr long kFree = -1;
// Detaches from any list so far: a call looks at the entries it copied
// again when it changed.
std::atomic<uint64_t> gDetaches{0};
} // namespace

GCallBackList::GCallBackList() = default;

GCallBackList::~GCallBackList() = default;

long GCallBackList::find(GCallBackFunction f, int reason, void* data) const
{
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t s = SlotOf(f, data, mask); m_slots[s] != kFree; s = (s + 1) & mask)
    {
        const Entry& e = m_entries[size_t(m_slots[s])];
        if (e.alive && e.function == f && e.data == data && e.reason == reason)
            return m_slots[s];
    }
    return -1;
}

void GCallBackList::place(long i)
{
    const Entry& e = m_entries[size_t(i)];
    const size_t mask = m_slots.size() - 1;
    size_t s = SlotOf(e.function, e.data, mask);
    // A slot of a detached entry is taken again.
    while (m_slots[s] != kFree && m_entries[size_t(m_slots[s])].alive)
        s = (s + 1) & mask;
    if (m_slots[s] == kFree)
        ++m_filled;
    m_slots[s] = i;
}

void GCallBackList::rehash()
{
    size_t size = 16;
    while (size < 4 * size_t(m_living + 1))
        size *= 2;
    m_slots.assign(size, kFree);
    m_filled = 0;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].alive)
            place(long(i));
}

void GCallBackList::kill(Entry& e)
{
    e.alive = false;
    --m_living;
    ++m_dead;
    gDetaches.fetch_add(1, std::memory_order_release);
}

bool GCallBackList::attach_callback(GCallBackFunction f, GCallBackReason reason, void* data)
{
    GSingleLock lock(ListLock());
    if (!f || find(f, reason.value(), data) >= 0)
        return false;
    m_entries.push_back(Entry{f, reason.value(), data, true});
    ++m_living;
    if (2 * (m_filled + 1) > long(m_slots.size()))
        rehash();
    else
        place(long(m_entries.size() - 1));
    return true;
}

int GCallBackList::detach_callback(GCallBackFunction f, GCallBackReason reason, void* data)
{
    GSingleLock lock(ListLock());
    if (m_slots.empty())
        return 0;
    int count = 0;
    if (reason.value() != GAnyReason.value())
    {
        const long i = find(f, reason.value(), data);
        if (i >= 0)
        {
            kill(m_entries[size_t(i)]);
            count = 1;
        }
    }
    else
    {
        // Every reason of the function and data lies in one run of slots.
        const size_t mask = m_slots.size() - 1;
        for (size_t s = SlotOf(f, data, mask); m_slots[s] != kFree; s = (s + 1) & mask)
        {
            Entry& e = m_entries[size_t(m_slots[s])];
            if (e.alive && e.function == f && e.data == data)
            {
                kill(e);
                ++count;
            }
        }
    }
    if (count > 0)
        compact();
    return count;
}

void GCallBackList::detach_all()
{
    GSingleLock lock(ListLock());
    for (Entry& e : m_entries)
        if (e.alive)
            kill(e);
    compact(true);
}

void GCallBackList::compact(bool always)
{
    if (m_dead == 0 || m_calling != 0 || (!always && m_dead <= m_living))
        return;
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.alive; }),
        m_entries.end());
    m_dead = 0;
    if (m_living == 0)
    {
        m_slots.clear();
        m_filled = 0;
    }
    else
        rehash();
}

int GCallBackList::call(GCallBackReason reason, void* info)
{
    // Entries stay in place while any thread calls: compact waits for the
    // last call to end.
    struct Depth
    {
        GCallBackList& list;
        explicit Depth(GCallBackList& l) : list(l) { ++list.m_calling; }
        ~Depth()
        {
            GSingleLock lock(ListLock());
            MRV_CHECK_GT(list.m_calling, 0);
            --list.m_calling;
            list.compact();
        }
    };
    size_t count;
    std::optional<Depth> depth;
    {
        GSingleLock lock(ListLock());
        depth.emplace(*this);
        count = m_entries.size(); // entries attached from now on wait
    }

    // Entries are copied a run at a time, since a function may attach
    // others and move the vector; after a detach anywhere, what is left of
    // the run is looked at again before the next is called.
    constexpr size_t kRun = 64;
    Entry run[kRun];
    int called = 0;
    for (size_t first = 0; first < count; first += kRun)
    {
        const size_t n = std::min(kRun, count - first);
        uint64_t detaches;
        {
            GSingleLock lock(ListLock());
            std::copy_n(m_entries.begin() + std::ptrdiff_t(first), n, run);
            detaches = gDetaches.load(std::memory_order_relaxed);
        }
        for (size_t k = 0; k < n; ++k)
        {
            Entry& e = run[k];
            if (!e.alive || (e.reason != reason.value() && e.reason != GAnyReason.value()))
                continue;
            if (gDetaches.load(std::memory_order_acquire) != detaches)
            {
                // What is left of the run, as it stands now.
                GSingleLock lock(ListLock());
                for (size_t j = k; j < n; ++j)
                    run[j].alive = m_entries[first + j].alive;
                detaches = gDetaches.load(std::memory_order_relaxed);
                if (!e.alive)
                    continue;
            }
            e.function(reason, info, e.data);
            ++called;
        }
    }
    return called;
}

int GCallBackList::getCount() const
{
    GSingleLock lock(ListLock());
    return int(m_living);
}

bool GCallBackList::isAttached(GCallBackFunction f, GCallBackReason reason, void* data) const
{
    GSingleLock lock(ListLock());
    return find(f, reason.value(), data) >= 0;
}

GClassCallBacks::GClassCallBacks(Calls calls)
    : m_serial(calls == OneAtATime ? std::make_unique<GCriticalSection>() : nullptr)
{
}

GClassCallBacks::~GClassCallBacks() = default;

bool GClassCallBacks::attach(GCallBackReason reason, GCallBackFunction f, void* data)
{
    GSingleLock lock(m_serial.get()); // none when concurrent
    return m_list.attach_callback(f, reason, data);
}

int GClassCallBacks::detach(GCallBackReason reason, GCallBackFunction f, void* data)
{
    GSingleLock lock(m_serial.get()); // none when concurrent
    return m_list.detach_callback(f, reason, data);
}

int GClassCallBacks::call(GCallBackReason reason, void* info)
{
    GSingleLock lock(m_serial.get()); // none when concurrent
    return m_list.call(reason, info);
}
