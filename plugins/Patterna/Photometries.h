// Two photometric shaders on the Phong coefficients: Phong lighting whose
// ambient, diffuse and highlight terms each carry a colour, and a diffuse
// lighting that may ignore the surface's orientation.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "scene3d/shaders/StockShaders.h"

class PhongRGBPhotometryShader : public PhongPhotometricShader
{
public:
    PhongRGBPhotometryShader();
    ~PhongRGBPhotometryShader() override;

    /// False, leaving the sample, while photometry is off.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// Version 0, the Phong part, the three colours, their tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    const GFColor& get_ambient_color() const { return m_ambient_color; }
    const GFColor& get_diffuse_color() const { return m_diffuse_color; }
    const GFColor& get_specular_color() const { return m_specular_color; }
    void set_ambient_color(const GFColor& c) { m_ambient_color = c; }
    void set_diffuse_color(const GFColor& c) { m_diffuse_color = c; }
    void set_specular_color(const GFColor& c) { m_specular_color = c; }
    GAnimationTrack& ambient_color_track() { return m_ambient_color_track; }
    GAnimationTrack& diffuse_color_track() { return m_diffuse_color_track; }
    GAnimationTrack& specular_color_track() { return m_specular_color_track; }

    G_DECLARE_META()

private:
    GFColor m_ambient_color{1.0f, 0.0f, 0.0f};
    GFColor m_diffuse_color{0.0f, 1.0f, 0.0f};
    GFColor m_specular_color{0.0f, 0.0f, 1.0f};
    OwnerBoundTrack<GFColorAnimationTrack, PhongRGBPhotometryShader> m_ambient_color_track,
        m_diffuse_color_track, m_specular_color_track;
};

class SimplifiedLambertPhotometry : public PhongPhotometricShader
{
public:
    SimplifiedLambertPhotometry();
    ~SimplifiedLambertPhotometry() override;

    /// False, leaving the sample, while photometry is off.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// Version 1, the Phong part, the flag, the weight, its track.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    bool get_ignore_normal() const { return m_ignore_normal; }
    float get_phong_weight() const { return m_phong_weight; }
    void set_ignore_normal(bool on) { m_ignore_normal = on; }
    void set_phong_weight(float w) { m_phong_weight = w; }
    GAnimationTrack& phong_weight_track() { return m_phong_weight_track; }

    G_DECLARE_META()

private:
    bool m_ignore_normal = true;
    float m_phong_weight = 0.0f;
    OwnerBoundTrack<GDoubleAnimationTrack, SimplifiedLambertPhotometry> m_phong_weight_track;
};
