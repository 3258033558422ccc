// The rain's river as a collision object: the waterfall's water plane and
// waves, and every particle that meets the water dies. A drop falling into
// it (not while drawing) makes a wave source by the rain's probability,
// sized by the drop.
#pragma once

#include "plugins/Cataract/RiverBCObject.h"

class Ziva;

class ZivaRiverBCObject : public RiverWaterBCObject
{
public:
    ZivaRiverBCObject(Ziva* owner, RiverSurface* river);

    bool absorbs(float time, BaseParticle& particle, float normal_speed, const vec3f& normal,
                 bool drawing) override;

private:
    Ziva* m_rain;
};
