/*
 * Finds the texture contents that apply at a surface point, by testing the point against area
 * outlines and comparing weights. The outlines are made on first use and shared through an atomic
 * pointer; any area change drops them and the next search makes them again. A search holds its own
 * reference, so outlines dropped meanwhile live until it ends. The collection is deleted here only
 * if reading the selector created it.
 */
#include "scene3d/areas/TextureDomainSelector.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/Vector3D.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/TextureContents.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/module/Scene3DModule.h"

#include <vector>

G_IMPLEMENT_META(TextureDomainSelector, GStreamable, &g_h3DModule)

namespace
{
const uint8_t kSelectorVersion = 1;
// Tags of pointer records that build an object the reader then holds.
constexpr uint8_t kNewObject = 0xB2;
constexpr uint8_t kFirstOwner = 0xB5;
} // namespace

/// The outline of every area with a region, in collection order.
struct TextureDomainSelector::Outlines
{
    // The area is only pointed to, while the outline is the entry's own, built from the region.
    struct Entry
    {
        Area* area;
        PointArray outline;
    };
    std::vector<Entry> entries;
};

TextureDomainSelector::TextureDomainSelector(AreaCollection* areas) : m_areas(areas)
{
    for (int reason : {Area::ReasonInserted, Area::ReasonRemoved, Area::ReasonRegionChanged})
        Area::RegisterCallback(reason, &AreasChanged, this);
}

// Must undo exactly the registrations of the constructor, with the same function and data, or a
// later change would call into a deleted selector.
TextureDomainSelector::~TextureDomainSelector()
{
    for (int reason : {Area::ReasonInserted, Area::ReasonRemoved, Area::ReasonRegionChanged})
        Area::UnRegisterCallback(reason, &AreasChanged, this);
    if (m_ownedAreas)
        GStreamable::destroy(m_ownedAreas);
}

// Doesn't look at which area changed, so a change in another collection drops the outlines too;
// that costs a rebuild and nothing more.
void TextureDomainSelector::AreasChanged(GCallBackReason, void*, void* data)
{
    static_cast<TextureDomainSelector*>(data)->m_outlines.store(nullptr);
}

std::shared_ptr<const TextureDomainSelector::Outlines> TextureDomainSelector::outlines()
{
    std::shared_ptr<const Outlines> made = m_outlines.load();
    if (made)
        return made;
    // Without a collection the result is an empty list, not null, so it is kept like any other and
    // not made again on every call.
    auto fresh = std::make_shared<Outlines>();
    if (AreaCollection* areas = m_areas.get())
        for (long i = 0; i < areas->getCount(); ++i)
            if (Area* area = areas->area_at(int(i)); area && area->get_region())
                fresh->entries.push_back({area, PointArray(area->get_region())});
    // Threads that made them at once agree on the same outlines.
    m_outlines.store(fresh);
    return fresh;
}

TextureContents* TextureDomainSelector::select_contents(float u, float v, const Vector3D& position,
                                                        const Vector3D& normal)
{
    const std::shared_ptr<const Outlines> all = outlines();
    // Below any real weight, so even a weight of 0 can be chosen.
    float best = -1;
    TextureContents* result = nullptr;
    // Walks from the last area to the first and takes only strictly greater weights, so the later
    // area wins a tie. If the last area offers 2e-12 and the first 0.5, the first wins; if both
    // offer 2e-12, the last stays.
    for (auto e = all->entries.rbegin(); e != all->entries.rend(); ++e)
    {
        if (!const_cast<PointArray&>(e->outline).contains(u, v))
            continue;
        // Starting from the best so far means that contents here must beat every area already
        // visited, not just their neighbours.
        float threshold = best;
        TextureContents* found = nullptr;
        for (long i = e->area->get_contents_count() - 1; i >= 0; --i)
            if (auto* texture = g_cast<TextureContents>(e->area->get_contents(int(i))))
                if (const float w = texture->get_weight(u, v, position, normal); w > threshold)
                {
                    threshold = w;
                    found = texture;
                }
        if (threshold > best)
        {
            best = threshold;
            result = found;
        }
    }
    return result;
}

void TextureDomainSelector::write(opstream& os)
{
    os.writeByte(kSelectorVersion);
    os.writeStreamablePointer(m_areas.get(), false);
}

void TextureDomainSelector::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kSelectorVersion)
        throw OldVersionOfClass_Exception(version, "TextureDomainSelector");
    const long start = is.tellg();
    uint8_t tag = 0;
    if (start >= 0)
    {
        // Looks ahead at the tag and goes back, because ReadPointerOf has to read the same byte
        // itself. If the stream can't tell its position, the tag stays 0 and the collection counts
        // as not owned.
        tag = is.readByte();
        is.check();
        is.seekg(start);
    }
    AreaCollection* areas = ReadPointerOf<AreaCollection>(is);
    // The old collection goes only after the new one has been read, so an exception while reading
    // keeps it.
    if (m_ownedAreas)
        GStreamable::destroy(m_ownedAreas);
    // A tag for a newly built object makes this selector the owner; otherwise the collection
    // belongs elsewhere and must not be deleted here.
    m_ownedAreas = areas && (tag == kNewObject || tag == kFirstOwner) ? areas : nullptr;
    m_areas = areas;
    // The old outlines point to areas of the previous collection, which may just have been
    // destroyed.
    m_outlines.store(nullptr);
}
