#include "base/CallBack.h"

#include "base/Check.h"
#include "base/Locks.h"

#include <algorithm>
#include <atomic>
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

GCallBackList::GCallBackList() = default;

GCallBackList::~GCallBackList() = default;

bool GCallBackList::attach_callback(GCallBackFunction f, GCallBackReason reason, void* data)
{
    GSingleLock lock(ListLock());
    if (!f || isAttached(f, reason, data))
        return false;
    m_entries.push_back(Entry{f, reason.value(), data, true});
    return true;
}

int GCallBackList::detach_callback(GCallBackFunction f, GCallBackReason reason, void* data)
{
    GSingleLock lock(ListLock());
    int count = 0;
    const bool any = reason.value() == GAnyReason.value();
    for (Entry& e : m_entries)
        if (e.alive && e.function == f && e.data == data && (any || e.reason == reason.value()))
        {
            e.alive = false;
            ++count;
        }
    if (count > 0)
    {
        m_dead = true;
        if (m_calling == 0)
            compact();
    }
    return count;
}

void GCallBackList::detach_all()
{
    GSingleLock lock(ListLock());
    for (Entry& e : m_entries)
        e.alive = false;
    m_dead = true;
    if (m_calling == 0)
        compact();
}

void GCallBackList::compact()
{
    if (!m_dead)
        return;
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.alive; }),
        m_entries.end());
    m_dead = false;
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
            if (--list.m_calling == 0)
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

    int called = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Copied, since a function may attach others and move the vector.
        Entry e;
        {
            GSingleLock lock(ListLock());
            e = m_entries[i];
        }
        if (!e.alive)
            continue;
        if (e.reason != reason.value() && e.reason != GAnyReason.value())
            continue;
        e.function(reason, info, e.data);
        ++called;
    }
    return called;
}

int GCallBackList::getCount() const
{
    GSingleLock lock(ListLock());
    int n = 0;
    for (const Entry& e : m_entries)
        if (e.alive)
            ++n;
    return n;
}

bool GCallBackList::isAttached(GCallBackFunction f, GCallBackReason reason, void* data) const
{
    GSingleLock lock(ListLock());
    for (const Entry& e : m_entries)
        if (e.alive && e.function == f && e.data == data && e.reason == reason.value())
            return true;
    return false;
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
