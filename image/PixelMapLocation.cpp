#include "image/PixelMapLocation.h"

#include "base/GFile.h"
#include "base/Locks.h"
#include "base/pstream.h"
#include "image/GrphModule.h"
#include "image/PixelMapSequence.h"

#include <memory>
#include <utility>
#include <vector>

/// The sequences that locations refer to, and the lock of the registry and
/// of every sequence's list of locations. Made once and never destroyed, so
/// that locations destroyed late in the process still find it.
struct LocationRegistry
{
    GCriticalSection lock;
    TGSortedCollection<PixelMapSequence> sequences{0, 4, false};
    // Sequences read from streams that an equal registered one replaced:
    // the stream may still hand them out, so they live, owning nothing
    // shared, as long as the sequence that replaced them.
    std::vector<std::pair<PixelMapSequence*, PixelMapSequence*>> retired;

    static LocationRegistry& Get()
    {
        static LocationRegistry* registry = new LocationRegistry;
        return *registry;
    }

    /// Removes a sequence that lost its last location; it and its retired
    /// stand-ins go to `doomed`.
    void drop(PixelMapSequence* s, std::vector<PixelMapSequence*>& doomed)
    {
        sequences.remove(s);
        for (size_t i = retired.size(); i-- > 0;)
            if (retired[i].second == s)
            {
                doomed.push_back(retired[i].first);
                retired.erase(retired.begin() + long(i));
            }
        doomed.push_back(s);
    }
};

namespace
{
void DestroyAll(std::vector<PixelMapSequence*>& doomed)
{
    for (PixelMapSequence* s : doomed)
        GStreamable::destroy(s);
    doomed.clear();
}
} // namespace

G_IMPLEMENT_META(PixelMapLocation, GStreamable, &g_hGrphModule)

PixelMapLocation::PixelMapLocation() = default;

PixelMapLocation::PixelMapLocation(PixelMapSequence* s)
{
    set_sequence(s);
}

PixelMapLocation::PixelMapLocation(const PixelMapLocation& o) : GStreamable(o), m_index(o.m_index)
{
    assign(o.m_sequence, false);
}

PixelMapLocation& PixelMapLocation::operator=(const PixelMapLocation& o)
{
    if (this == &o)
        return *this;
    if (o.m_sequence == m_sequence)
    {
        set_index(o.m_index);
        return *this;
    }
    LocationRegistry& r = LocationRegistry::Get();
    std::vector<PixelMapSequence*> doomed;
    {
        GSingleLock lock(r.lock);
        if (PixelMapSequence* last = unref())
            r.drop(last, doomed);
        m_index = o.m_index;
        m_sequence = o.m_sequence;
        ref();
    }
    DestroyAll(doomed);
    return *this;
}

PixelMapLocation::~PixelMapLocation()
{
    LocationRegistry& r = LocationRegistry::Get();
    std::vector<PixelMapSequence*> doomed;
    {
        GSingleLock lock(r.lock);
        if (PixelMapSequence* last = unref())
            r.drop(last, doomed);
    }
    DestroyAll(doomed);
}

bool PixelMapLocation::valid_index() const
{
    return m_sequence && m_index >= 0 && m_index < m_sequence->getCount();
}

void PixelMapLocation::fix_map(bool add)
{
    if (valid_index())
        m_sequence->deal_with_index(m_index, add);
}

void PixelMapLocation::ref()
{
    if (!m_sequence)
        return;
    m_prev = nullptr;
    m_next = m_sequence->m_locations;
    if (m_next)
        m_next->m_prev = this;
    m_sequence->m_locations = this;
    fix_map(true);
}

PixelMapSequence* PixelMapLocation::unref()
{
    PixelMapSequence* s = m_sequence;
    if (!s)
        return nullptr;
    if (m_prev)
        m_prev->m_next = m_next;
    else
        s->m_locations = m_next;
    if (m_next)
        m_next->m_prev = m_prev;
    m_prev = m_next = nullptr;
    fix_map(false);
    m_sequence = nullptr;
    return s->m_locations ? nullptr : s;
}

PixelMapSequence* PixelMapLocation::ConvertToMatched(PixelMapSequence* s, bool retire)
{
    // Called inside the registry's lock.
    if (!s)
        return nullptr;
    LocationRegistry& r = LocationRegistry::Get();
    if (r.sequences.indexOf(s) >= 0)
        return s;
    for (const auto& alias : r.retired)
        if (alias.first == s)
            return alias.second;
    for (long i = r.sequences.getCount() - 1; i >= 0; --i)
    {
        PixelMapSequence* entry = r.sequences.at(i);
        if (*entry == *s)
        {
            s->remap_to_other(*entry);
            if (retire)
                r.retired.emplace_back(s, entry);
            else
                GStreamable::destroy(s);
            return entry;
        }
    }
    r.sequences.insert(s);
    return s;
}

void PixelMapLocation::assign(PixelMapSequence* s, bool match, bool retire)
{
    LocationRegistry& r = LocationRegistry::Get();
    std::vector<PixelMapSequence*> doomed;
    {
        GSingleLock lock(r.lock);
        if (s == m_sequence)
            return;
        if (match)
            s = ConvertToMatched(s, retire);
        if (s == m_sequence)
            return;
        if (PixelMapSequence* last = unref())
            r.drop(last, doomed);
        m_sequence = s;
        ref();
    }
    DestroyAll(doomed);
}

void PixelMapLocation::set_sequence(PixelMapSequence* s)
{
    assign(s, true);
}

void PixelMapLocation::set_index(long i)
{
    if (i == m_index)
        return;
    fix_map(false);
    m_index = i;
    fix_map(true);
}

long PixelMapLocation::get_map_count() const
{
    return m_sequence ? m_sequence->getCount() : 0;
}

const PixelMap* PixelMapLocation::get_map() const
{
    return valid_index() ? m_sequence->get(m_index) : nullptr;
}

GString PixelMapLocation::get_name(unsigned int* number) const
{
    GString name;
    unsigned prefix = 0;
    if (valid_index())
        m_sequence->get_readable_name(m_index, name, prefix);
    if (number)
        *number = prefix;
    return name;
}

bool PixelMapLocation::exists() const
{
    if (!m_sequence)
        return true;
    const long count = get_map_count();
    // A movie that cannot be read has no frames: it answers for frame 0.
    if (count == 0)
        return m_sequence->exists(0);
    for (long i = count - 1; i >= 0; --i)
        if (!m_sequence->exists(i))
            return false;
    return true;
}

void PixelMapLocation::check_and_change()
{
    if (!m_sequence)
        return;
    for (long i = get_map_count() - 1; i >= 0; --i)
        m_sequence->check_and_change(i);
}

void PixelMapLocation::collect_all_files(TGVector<GFile>& v) const
{
    if (valid_index())
        m_sequence->collect_all_files(m_index, v);
}

void PixelMapLocation::get_siblings(TGCollection<PixelMapLocation>& c) const
{
    c.empty();
    c.setOwner(false);
    if (!m_sequence)
        return;
    GSingleLock lock(LocationRegistry::Get().lock);
    for (PixelMapLocation* p = m_sequence->m_locations; p; p = p->m_next)
        c.insert(p);
}

void PixelMapLocation::GetAllLocations(TGVector<PixelMapLocation>& v)
{
    // The registry changes while v's elements come and go, so its entries
    // are taken first and held by locations of their own meanwhile.
    std::vector<std::unique_ptr<PixelMapLocation>> held;
    {
        LocationRegistry& r = LocationRegistry::Get();
        GSingleLock lock(r.lock);
        for (long i = 0; i < r.sequences.getCount(); ++i)
        {
            held.emplace_back(new PixelMapLocation);
            held.back()->m_index = -1; // pins no frame
            held.back()->assign(r.sequences.at(i), false);
        }
    }
    v.resize(long(held.size()));
    for (size_t i = 0; i < held.size(); ++i)
        v[long(i)].set_sequence(held[i]->m_sequence);
}

long PixelMapLocation::GetRegisteredCount()
{
    LocationRegistry& r = LocationRegistry::Get();
    GSingleLock lock(r.lock);
    return r.sequences.getCount();
}

void PixelMapLocation::write(opstream& os)
{
    os.writeByte(0);
    os.writeStreamablePointer(m_sequence, true);
    os.writeDWord(uint32_t(int32_t(m_index)));
}

void PixelMapLocation::read(ipstream& is)
{
    is.readByte();
    is.check();
    PixelMapSequence* s = is.readPointer<PixelMapSequence>();
    const long index = long(int32_t(is.readDWord()));
    // The sequence is taken over before a short read is reported, so that
    // it is not lost.
    assign(s, true, true);
    is.check();
    set_index(index);
}
