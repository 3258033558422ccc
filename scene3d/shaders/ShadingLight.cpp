/*
 * Keeps the process-wide list of switched-on lights and a count of their changes, and answers a
 * row of points by asking the light about each point in turn unless a light overrides that. Open
 * all-visible views are counted in the renderer's local storage instead of in the lights, so a
 * view in one renderer leaves the others alone.
 */
#include "scene3d/shaders/ShadingLight.h"

#include "render/GRenderer.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<uint64_t> gEpoch{1};
}

std::vector<ShadingLight*> ShadingLight::gList;
GFColor ShadingLight::gAmbient;

ShadingLight::~ShadingLight() = default;

void ShadingLight::directions_to_light(const Vector3D* points, long count, Vector3D* out) const
{
    for (long i = 0; i < count; ++i)
        out[i] = direction_to_light(points[i]);
}

void ShadingLight::get_intensities(GRenderer& renderer, const Vector3D* points,
                                   const Vector3D* normals, long count, GFColor* out)
{
    for (long i = 0; i < count; ++i)
        out[i] = get_intensity(renderer, points[i], normals[i]);
}

uint64_t ShadingLight::Epoch()
{
    return gEpoch.load(std::memory_order_relaxed);
}

bool ShadingLight::same_everywhere(GRenderer&, Vector3D&, GFColor&)
{
    return false;
}

void ShadingLight::Changed()
{
    // Relaxed order keeps the count exact but publishes no other memory; a thread that reads the
    // new count gets no ordering with the light data from it.
    gEpoch.fetch_add(1, std::memory_order_relaxed);
}

bool ShadingLight::isOn() const
{
    return std::find(gList.begin(), gList.end(), this) != gList.end();
}

void ShadingLight::insert(ShadingLight* light)
{
    // Null and a light already listed are ignored, so a light stands in the list at most once and
    // keeps its place. The change count is not moved here.
    if (light && std::find(gList.begin(), gList.end(), light) == gList.end())
        gList.push_back(light);
}

void ShadingLight::remove(ShadingLight* light)
{
    std::erase(gList, light);
}

void ShadingLight::SetAllVisibility(bool visible)
{
    Changed();
    for (auto it = gList.rbegin(); it != gList.rend(); ++it)
        (*it)->set_visibility(visible ? 1 : 0);
}

namespace
{
/// How many views of all lights a renderer has open.
struct AllVisibleDepth : GRendererLocalStorageItem
{
    int depth = 0;
    const ::type_info& getTypeInfo_() const override { return gTypeInfo_; }
    static const ::type_info gTypeInfo_;
};
const ::type_info AllVisibleDepth::gTypeInfo_("AllLightsVisible");
const GRenderer::LocalStorageIndex gAllVisibleIndex;

AllVisibleDepth* DepthIn(const GRenderer& renderer)
{
    GRendererLocalStorageItem* item = gAllVisibleIndex.get(renderer);
    // The address test accepts exactly this item type; an empty slot or another item gives null.
    return item && &item->getTypeInfo_() == &AllVisibleDepth::gTypeInfo_
               ? static_cast<AllVisibleDepth*>(item)
               : nullptr;
}
} // namespace

ShadingLight::AllVisibleView::AllVisibleView(GRenderer& renderer) : m_renderer(renderer)
{
    AllVisibleDepth* d = DepthIn(renderer);
    if (!d)
    {
        d = new AllVisibleDepth;
        // The item stays in the slot when the view ends, so later views find it and only move its
        // depth.
        gAllVisibleIndex.set(renderer, d);
    }
    ++d->depth;
}

ShadingLight::AllVisibleView::~AllVisibleView()
{
    if (AllVisibleDepth* d = DepthIn(m_renderer); d && d->depth > 0)
        --d->depth;
}

bool ShadingLight::AllVisibleIn(const GRenderer& renderer)
{
    const AllVisibleDepth* d = DepthIn(renderer);
    return d && d->depth > 0;
}
