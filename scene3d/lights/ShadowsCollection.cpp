/*
 * Keeps weak entries for a light's masks and turns their answers into one shadow value per point.
 * Positions come from search, on which insert and detach rely; sort decides whether search may
 * halve the range or has to scan. The shading queries skip entries whose mask is gone or switched
 * off, then take either the smallest answer or that of one chosen mask. Writing drops the dead
 * entries first, and reading refills the list through insert.
 */
#include "scene3d/lights/ShadowsCollection.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/lights/ShadowMaskCommon.h"

#include <algorithm>

ShadowsCollection::~ShadowsCollection()
{
    clear();
}

bool ShadowsCollection::search(const ShadowMaskCommon* mask, long& index) const
{
    if (!m_identity_order)
    {
        for (size_t i = 0; i < m_masks.size(); ++i)
            if (m_masks[i].get() == mask)
            {
                index = long(i);
                return true;
            }
        // Not found in a scan: the index is the end, so insert appends and leaves the sorted order
        // alone.
        index = long(m_masks.size());
        return false;
    }
    // Entries whose mask is gone keep their place; the identities of the
    // living ones order the rest.
    const uint64_t id = mask ? mask->identity() : 0;
    long lo = 0, hi = long(m_masks.size());
    while (lo < hi)
    {
        long mid = (lo + hi) / 2;
        // An entry whose mask is gone has no identity to compare, so the probe moves right to the
        // first living one below hi.
        long probe = mid;
        while (probe < hi && !m_masks[size_t(probe)].get())
            ++probe;
        if (probe == hi)
        {
            // Nothing in mid to hi is alive, so the search goes on to the left; hi shrinks each
            // time and the loop ends.
            hi = mid;
            continue;
        }
        const ShadowMaskCommon* m = m_masks[size_t(probe)].get();
        if (m == mask)
        {
            index = probe;
            return true;
        }
        // With identities 3, gone, 7 and a search for 5, mid 1 probes 7 and hi becomes 1; then 3
        // moves lo to 1, the place to insert.
        if (m->identity() < id)
            lo = probe + 1;
        else
            hi = mid;
    }
    index = lo;
    return false;
}

long ShadowsCollection::insert(ShadowMaskCommon* mask)
{
    if (!mask)
        return -1;
    long index;
    if (search(mask, index))
        return index;
    m_masks.insert(m_masks.begin() + index, TGPointer<ShadowMaskCommon>(mask));
    return index;
}

void ShadowsCollection::sort(const Compare& compare)
{
    std::stable_sort(m_masks.begin(), m_masks.end(),
                     [&](const TGPointer<ShadowMaskCommon>& a, const TGPointer<ShadowMaskCommon>& b)
                     {
                         // Entries whose mask is gone go last.
                         if (!a.get() || !b.get())
                             return a.get() && !b.get();
                         return compare(*a, *b);
                     });
    m_identity_order = true;
    // The gone entries stand at the end after the sort, so comparing neighbours covers the living
    // masks.
    for (size_t i = 1; i < m_masks.size() && m_identity_order; ++i)
        m_identity_order = !m_masks[i - 1].get() || !m_masks[i].get() ||
                           m_masks[i - 1]->identity() < m_masks[i]->identity();
}

bool ShadowsCollection::detach(ShadowMaskCommon* mask)
{
    long index;
    if (!mask || !search(mask, index))
        return false;
    m_masks.erase(m_masks.begin() + index);
    return true;
}

void ShadowsCollection::clear()
{
    while (!m_masks.empty())
    {
        // The entry leaves the list before its mask is destroyed, so code reached from the
        // destructor does not find it here.
        ShadowMaskCommon* m = m_masks.back().get();
        m_masks.pop_back();
        GStreamable::destroy(m);
    }
    m_identity_order = true;
}

void ShadowsCollection::remove_deleted_shadows()
{
    // Going backwards, an erase shifts only entries already visited; the test before the decrement
    // also ends the loop at once on an empty list.
    for (size_t i = m_masks.size(); i-- > 0;)
        if (m_masks[i].expired())
            m_masks.erase(m_masks.begin() + long(i));
}

void ShadowsCollection::shadowOn(unsigned char on)
{
    for (const TGPointer<ShadowMaskCommon>& m : m_masks)
        if (m.get())
            m->use_shadow(on);
}

bool ShadowsCollection::isShadow() const
{
    return std::any_of(m_masks.begin(), m_masks.end(),
                       [](const TGPointer<ShadowMaskCommon>& m)
                       { return m.get() && m->use_shadow(); });
}

void ShadowsCollection::init_map(Projector& view, LightSource& light)
{
    for (size_t i = 0; i < m_masks.size(); ++i)
        if (ShadowMaskCommon* m = m_masks[i].get())
            m->init_map(view, light);
}

double ShadowsCollection::get_intensity(const Vector3D& P, const Vector3D& N) const
{
    if (!m_finest_only)
    {
        double s = 1.0, v;
        for (const TGPointer<ShadowMaskCommon>& e : m_masks)
            if (const ShadowMaskCommon* m = e.get();
                m && m->use_shadow() && m->get_intensity_if_seen(P, N, v))
                s = std::min(s, v);
        return s;
    }
    const ShadowMaskCommon* best = nullptr;
    float density = 0;
    for (const TGPointer<ShadowMaskCommon>& e : m_masks)
        if (const ShadowMaskCommon* m = e.get(); m && m->use_shadow() && m->sees(P))
        {
            // Map size per unit of view height: 1024 over a height of 10 gives 102.4 and beats
            // 1024 over 40, which gives 25.6. A tie keeps the earlier mask.
            const float d = float(m->size()) / m->getProjector().getCameraInfo().height;
            if (!best || d > density)
            {
                best = m;
                density = d;
            }
        }
    return best ? best->get_intensity(P, N) : 1.0;
}

void ShadowsCollection::get_intensities(const Vector3D* P, const Vector3D* N, long count,
                                        double* out) const
{
    if (m_finest_only)
    {
        // The chosen mask can differ from point to point, so this mode cannot go mask by mask.
        for (long i = 0; i < count; ++i)
            out[i] = get_intensity(P[i], N[i]);
        return;
    }
    std::fill(out, out + count, 1.0);
    // Mask by mask, each point taking the darkest answer in the same order.
    for (const TGPointer<ShadowMaskCommon>& e : m_masks)
        if (const ShadowMaskCommon* m = e.get(); m && m->use_shadow())
            m->lower_to_intensities_seen(P, N, count, out);
}

void ShadowsCollection::write(opstream& os)
{
    os.writeByte(2);
    // Has to come before the count is written, so that the count covers living masks alone.
    remove_deleted_shadows();
    os.writeDWord(uint32_t(m_masks.size()));
    for (const TGPointer<ShadowMaskCommon>& m : m_masks)
        os.writeStreamablePointer(m.get(), false);
    os.writeByte(m_finest_only);
}

void ShadowsCollection::read(ipstream& is)
{
    clear();
    const uint8_t v = is.readByte();
    const uint32_t n = is.readDWord();
    is.check();
    is.checkCount(n, 1);
    // After clear the list is in identity order again, so insert places the masks by identity and
    // not by their order in the stream; null pointers are skipped.
    for (uint32_t i = 0; i < n; ++i)
        if (ShadowMaskCommon* m = is.readPointer<ShadowMaskCommon>())
            insert(m);
    if (v > 1)
        m_finest_only = is.readByte();
    is.check();
}
