// TextureDomainSelector: the texture contents of a collection's areas that
// holds a surface point, the one of greatest weight. Rendering threads ask
// it at once; the outlines of the areas are made again only after an area
// or its region changed.
//
// `TextureDomainSelector` chooses the heaviest texture contents at a chart point, on the rendering
// threads, from outlines made once per change of the areas (an atomically swapped snapshot).
#pragma once

#include "base/CallBack.h"
#include "base/GObject.h"
#include "scene3d/module/Forward.h"

#include <atomic>
#include <memory>

class Vector3D;

class TextureDomainSelector : public GStreamable
{
public:
    explicit TextureDomainSelector(AreaCollection* areas = nullptr);
    ~TextureDomainSelector() override;
    TextureDomainSelector(const TextureDomainSelector&) = delete;
    TextureDomainSelector& operator=(const TextureDomainSelector&) = delete;

    AreaCollection* get_areas() const { return m_areas.get(); }

    /// Among the areas whose outline holds (u, v), the texture contents of
    /// the strictly greatest weight (on ties the later contents of the
    /// later area); null when no area holds the point.
    TextureContents* select_contents(float u, float v, const Vector3D& position,
                                     const Vector3D& normal);

    /// Version 1: the collection.
    void write(opstream& os) override;
    /// A collection the record itself holds is kept by the selector.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    struct Outlines;
    std::shared_ptr<const Outlines> outlines();
    static void AreasChanged(GCallBackReason reason, void* info, void* data);

    TGPointer<AreaCollection> m_areas;
    // A collection made by read, which nobody else holds.
    AreaCollection* m_ownedAreas = nullptr;
    std::atomic<std::shared_ptr<const Outlines>> m_outlines;
};
