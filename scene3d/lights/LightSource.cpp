#include "scene3d/lights/LightSource.h"

#include <algorithm>

std::vector<LightSource*> LightSource::gList;
GFColor LightSource::gAmbient;

const ::type_info ShadowsEvaluator::gTypeInfo_("ShadowsEvaluator");

LightSource::LightSource() = default;

LightSource::~LightSource()
{
    powerOn(false);
}

bool LightSource::isOn() const
{
    return std::find(gList.begin(), gList.end(), this) != gList.end();
}

void LightSource::powerOn(bool on)
{
    if (on == isOn())
        return;
    if (on)
        gList.push_back(this);
    else
        gList.erase(std::remove(gList.begin(), gList.end(), this), gList.end());
}

const ::type_info& ShadowsEvaluator::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* ShadowsEvaluator::cast_to_(const ::type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<ShadowsEvaluator*>(this);
    return GRendererEvaluator::cast_to_(type);
}
