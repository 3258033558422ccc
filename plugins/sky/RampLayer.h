// A sky layer that colours the sky by elevation: a gradient that starts at
// a horizon elevation and grows towards the zenith over a chosen depth,
// smoothly or linearly, on a horizon that may be banked about a horizontal
// axis. Its colours are the ramp geometry's; into an A-buffer it goes as
// that geometry.
#pragma once

#include "plugins/sky/SkyLayer.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GOrderColorAnimation.h"
#include "image/ColorCollections.h"

#include <memory>

class ABG_RampLayer;

class RampLayer : public SkyLayer
{
public:
    RampLayer();
    ~RampLayer() override;

    /// Version 0, the layer's part, the gradient and its track, five floats
    /// and their tracks, the linear flag.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// Into an A-buffer as one ramp geometry; elsewhere per pixel.
    void draw(GRenderer& renderer, RendererType type) override;
    void compute_sample(GRenderer& renderer, SurfaceLocalParameters& sample) override;

    /// The geometry of the layer's present values.
    std::unique_ptr<ABG_RampLayer> make_geometry() const;

    float m_mixture_param = 0.2f;
    float m_horizont_cos = 0.0f;
    float m_bank_angle = 0.0f;
    float m_bank_azimuth = 0.0f;
    float m_alpha = 1.0f;
    bool m_linear_ramp = false;
    OrderedColorCollection m_SkyColor;

    OwnerBoundTrack<GOrderColorAnimationTrack, RampLayer> m_SkyColorTrack;
    OwnerBoundTrack<GDoubleAnimationTrack, RampLayer> m_mixture_param_track;
    OwnerBoundTrack<GDoubleAnimationTrack, RampLayer> m_horizont_cos_track;
    OwnerBoundTrack<GDoubleAnimationTrack, RampLayer> m_bank_angle_track;
    OwnerBoundTrack<GDoubleAnimationTrack, RampLayer> m_bank_azimuth_track;
    OwnerBoundTrack<GDoubleAnimationTrack, RampLayer> m_alpha_track;

    G_DECLARE_META()
};
