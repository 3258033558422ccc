#include "base/CallBack.h"

#include <algorithm>
#include <atomic>

namespace
{
// Fresh reasons count from here, far above the small numbers classes use.
std::atomic<int> gNextReason{0x40000000};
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
    if (!f || isAttached(f, reason, data))
        return false;
    m_entries.push_back(Entry{f, reason.value(), data, true});
    return true;
}

int GCallBackList::detach_callback(GCallBackFunction f, GCallBackReason reason, void* data)
{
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
    struct Depth
    {
        GCallBackList& list;
        explicit Depth(GCallBackList& l) : list(l) { ++list.m_calling; }
        ~Depth()
        {
            if (--list.m_calling == 0)
                list.compact();
        }
    } depth(*this);

    int called = 0;
    const size_t count = m_entries.size(); // entries attached from now on wait
    for (size_t i = 0; i < count; ++i)
    {
        // Copied, since a function may attach others and move the vector.
        Entry e = m_entries[i];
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
    int n = 0;
    for (const Entry& e : m_entries)
        if (e.alive)
            ++n;
    return n;
}

bool GCallBackList::isAttached(GCallBackFunction f, GCallBackReason reason, void* data) const
{
    for (const Entry& e : m_entries)
        if (e.alive && e.function == f && e.data == data && e.reason == reason.value())
            return true;
    return false;
}
