// The colour of a cloud sample from the scene's lights: an ambient term,
// and for each light either reflected light (a wrapped diffuse term on a
// normal bumped by the cloud pattern) or light passing through the cloud
// (a diffuse transmission growing with the density, and a glow near the
// light's direction, strongest at half-transparent edges), blended in a
// band around the light's grazing incidence. Every clouds layer embeds one
// and stores it in place.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "image/Colors.h"
#include "math/Vector3D.h"

#include <numbers>

class GRenderer;
class SurfaceLocalParameters;
class ipstream;
class opstream;

class CloudsPhotometry : public GObject, public GAnimatableObject
{
public:
    CloudsPhotometry();
    CloudsPhotometry(const CloudsPhotometry&) = delete;
    CloudsPhotometry& operator=(const CloudsPhotometry&) = delete;
    ~CloudsPhotometry() override;

    /// Version 0, eight numbers, three colours, the eleven tracks.
    void write(opstream& os);
    void read(ipstream& is);

    /// Light of colour `c` along the unit `L` reflected by the sample's
    /// shading normal.
    virtual GFColor reflected(const SurfaceLocalParameters& sample, const GFColor& c,
                              const Vector3D& L) const;
    /// Light passing through a cloud of `density` and `opacity`.
    virtual GFColor passing(const SurfaceLocalParameters& sample, const GFColor& c,
                            const Vector3D& L, double density, double opacity) const;
    /// The cloud colour of the sample: its eye direction points back to
    /// the camera, its normal is the shell's, the gradient, density and
    /// opacity are the pattern's. The bumped normal becomes the sample's.
    virtual void shade(GFColor& result, SurfaceLocalParameters& sample, double gx, double gy,
                       double density, double opacity, GRenderer& renderer) const;

    double ka = 2.0;
    GFColor m_ambient{0.9f, 0.95f, 1.0f};
    double kd = 1.5;
    double bumping_amplitude = 2.0;
    GFColor m_reflected{1.0f, 0.95f, 0.9f};
    double k_scattering = 3.0;
    double m_glowing_edge_width = 1.0;
    /// Compared with a cosine, as the clouds have always done.
    double m_glow_radius = std::numbers::pi / 6;
    double m_diffuse_illuminance = 1.0;
    GFColor m_passing{1.0f, 0.95f, 0.9f};
    double tangent_light_threshold = double(0.1f);

    using DoubleTrack = OwnerBoundTrack<GDoubleAnimationTrack, CloudsPhotometry>;
    using ColorTrack = OwnerBoundTrack<GFColorAnimationTrack, CloudsPhotometry>;
    DoubleTrack ka_track, kd_track, m_glowing_edge_width_track, m_glow_radius_track,
        m_diffuse_illuminance_track, bumping_amplitude_track, k_scattering_track,
        tangent_light_threshold_track;
    ColorTrack m_ambient_track, m_passing_track, m_reflected_track;

    G_DECLARE_META()
};
