#include "scene3d/shaders/ShadingLight.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<uint64_t> gEpoch{1};
}

std::vector<ShadingLight*> ShadingLight::gList;
GFColor ShadingLight::gAmbient;

ShadingLight::~ShadingLight() = default;

uint64_t ShadingLight::Epoch()
{
    return gEpoch.load(std::memory_order_relaxed);
}

void ShadingLight::Changed()
{
    gEpoch.fetch_add(1, std::memory_order_relaxed);
}

bool ShadingLight::isOn() const
{
    return std::find(gList.begin(), gList.end(), this) != gList.end();
}

void ShadingLight::insert(ShadingLight* light)
{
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
