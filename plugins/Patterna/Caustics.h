// Underwater caustics: a global shader that adds the light a rippled water
// surface focuses onto everything below its level, refracted per colour
// channel from one chosen light or from straight above.
#pragma once

#include "plugins/Patterna/SharpRipples.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "scene3d/shaders/FogShaders.h"

class LightSource;

class CausticsShader : public FogShader
{
public:
    /// Lights closer to the horizon than this give no caustics.
    static constexpr double MinLightHeight = 1e-12;
    /// World lengths to the ripples' length scale.
    static constexpr double RippleScale = 0.001;
    /// Pixels over which a wave length fades in.
    static constexpr double FadePixels = 10.0;

    CausticsShader();
    ~CausticsShader() override;
    CausticsShader(const CausticsShader&) = delete;

    /// Brightens samples below the water level. Always true.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// Version 0, the fog part, the function, the four values, the light,
    /// four tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// The light whose direction is used; null lights vertically.
    LightSource* get_light() const;
    void set_light(LightSource* light);
    /// The refracted direction, normalised, of light travelling against
    /// d (toward the light) into water of index n.
    static Vector3D refracted(const Vector3D& d, double n);

    SharpRipplesFunction& function() { return m_function; }
    const SharpRipplesFunction& function() const { return m_function; }
    GAnimationTrack& water_level_track() { return m_water_level_track; }
    GAnimationTrack& max_depth_track() { return m_max_depth_track; }
    GAnimationTrack& dispersion_track() { return m_dispersion_track; }

    double m_water_level = 0.0;
    double m_max_depth = 100.0;
    double m_dispersion = 0.0;
    double m_refraction = 1.33;

    G_DECLARE_META()

private:
    GPointer m_light;
    SharpRipplesFunction m_function;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, CausticsShader> m_water_level_track;
    OwnerBoundTrack<GDoubleAnimationTrack, CausticsShader> m_max_depth_track, m_dispersion_track,
        m_refraction_track;
};
