// Film response: a global shader that maps every colour channel through a
// saturating exponential, so highlights roll off instead of clipping.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "scene3d/shaders/FogShaders.h"

class ExposureShader : public FogShader
{
public:
    ExposureShader();
    ~ExposureShader() override;

    /// c <- 1 - exp(-c^contrast * filter * amplitude) per channel; the
    /// sample passes while an environment map is made. Always true.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// Version 0, the fog part, amplitude, filter, contrast, their tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    float get_amplitude() const { return m_amplitude; }
    float get_contrast() const { return m_contrast; }
    const GFColor& get_filter() const { return m_color; }
    void set_amplitude(float v) { m_amplitude = v; }
    void set_contrast(float v) { m_contrast = v; }
    void set_filter(const GFColor& c) { m_color = c; }
    GAnimationTrack& amplitude_track() { return m_amplitude_track; }
    GAnimationTrack& contrast_track() { return m_contrast_track; }
    GAnimationTrack& color_track() { return m_color_track; }

    G_DECLARE_META()

protected:
    /// The fog element of the base stays off: this shader fogs nothing.
    void DisableShadik(bool disable) override;

private:
    float m_amplitude = 1.5f;
    float m_contrast = 1.0f;
    GFColor m_color{1.0f, 1.0f, 1.0f};
    OwnerBoundTrack<GDoubleAnimationTrack, ExposureShader> m_amplitude_track;
    OwnerBoundTrack<GFColorAnimationTrack, ExposureShader> m_color_track;
    OwnerBoundTrack<GDoubleAnimationTrack, ExposureShader> m_contrast_track;
};
