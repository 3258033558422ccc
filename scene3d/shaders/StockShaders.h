// The stock shaders every material can hold: Phong lighting, one colour,
// an opacity factor and a hue/saturation/value tuner.
//
// Stock shaders (`StockShaders.h`): `PhongPhotometricShader`, `ConstantColorShader`,
// `ConstantOpacityShader`, `TuneHSVShader`; their parameters are animatable through owner-bound
// tracks (`animation/OwnerBoundTrack.h`).
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "image/Colors.h"
#include "scene3d/shaders/Shader.h"

/// Ambient, diffuse and highlight light (type 0x8000).
class PhongPhotometricShader : public Shader
{
public:
    PhongPhotometricShader();
    PhongPhotometricShader(float ka, float kd, float ks, float n, const char* label = nullptr);
    ~PhongPhotometricShader() override;

    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    void doit_row(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer) override;
    bool shades_samples_apart() const override { return is_exactly<PhongPhotometricShader>(); }
    bool doit_answer() const override { return gEnabled; }
    bool asks_lights() const override { return gEnabled; }
    /// The base part, version 2, ka, kd, ks, n, their four tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    float get_ka() const { return m_ka; }
    float get_kd() const { return m_kd; }
    float get_ks() const { return m_ks; }
    float get_n() const { return m_n; }
    void set_ka(float v) { m_ka = v; }
    void set_kd(float v) { m_kd = v; }
    void set_ks(float v) { m_ks = v; }
    void set_n(float v) { m_n = v; }
    GDoubleAnimationTrack& ka_track() { return m_ka_track; }
    GDoubleAnimationTrack& kd_track() { return m_kd_track; }
    GDoubleAnimationTrack& ks_track() { return m_ks_track; }
    GDoubleAnimationTrack& n_track() { return m_n_track; }

    /// Off: every Phong shader leaves its samples alone.
    static bool Enabled() { return gEnabled; }
    static void Enabled(bool on) { gEnabled = on; }

    G_DECLARE_META()

private:
    void use_user_name();
    static bool gEnabled;
    float m_ka = 0.7f, m_kd = 0.7f, m_ks = 0.1f, m_n = 10.0f;
    OwnerBoundTrack<GDoubleAnimationTrack, PhongPhotometricShader> m_ka_track, m_kd_track,
        m_ks_track, m_n_track;
};

/// One colour for every sample (type 0x4000).
class ConstantColorShader : public Shader
{
public:
    explicit ConstantColorShader(const RGB_Color& color, const char* label = nullptr);
    ConstantColorShader();
    ~ConstantColorShader() override;

    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    void doit_row(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer) override;
    bool shades_samples_apart() const override { return is_exactly<ConstantColorShader>(); }
    bool asks_lights() const override { return false; }
    /// The base part, version 1, the colour, its track.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    const RGB_Color& get_color() const { return m_color; }
    void set_color(const RGB_Color& c) { m_color = c; }
    GAnimationTrack& color_track() { return m_color_track; }

    G_DECLARE_META()

private:
    RGB_Color m_color;
    OwnerBoundTrack<GFColorAnimationTrack, ConstantColorShader> m_color_track;
};

/// Multiplies the sample's opacity (type 0x5000).
class ConstantOpacityShader : public Shader
{
public:
    static constexpr float AbsolutelyOpaque = 1.0f;
    explicit ConstantOpacityShader(float opacity = AbsolutelyOpaque);
    ~ConstantOpacityShader() override;

    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    bool shades_samples_apart() const override { return is_exactly<ConstantOpacityShader>(); }
    bool asks_lights() const override { return false; }
    bool isTranslucent() override { return true; }
    /// Version 2, the base part, the opacity, its track.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    const float& get_opacity() const { return m_opacity; }
    void set_opacity(float v) { m_opacity = v; }
    GAnimationTrack& opacity_track() { return m_opacity_track; }

    G_DECLARE_META()

private:
    float m_opacity;
    OwnerBoundTrack<GDoubleAnimationTrack, ConstantOpacityShader> m_opacity_track;
};

/// Scales hue, saturation and value of the sample's colour (type 0x4001).
class TuneHSVShader : public Shader
{
public:
    explicit TuneHSVShader(float hue = 1.0f, float saturation = 1.0f, float value = 1.0f);
    ~TuneHSVShader() override;

    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    bool shades_samples_apart() const override { return is_exactly<TuneHSVShader>(); }
    bool asks_lights() const override { return false; }
    /// Version 1, the base part, the three factors, their tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    float get_hue() const { return m_hue; }
    float get_saturation() const { return m_saturation; }
    float get_value() const { return m_value; }
    void set_hue(float v) { m_hue = v; }
    void set_saturation(float v) { m_saturation = v; }
    void set_value(float v) { m_value = v; }
    GAnimationTrack& hue_track() { return m_hue_track; }
    GAnimationTrack& saturation_track() { return m_saturation_track; }
    GAnimationTrack& value_track() { return m_value_track; }

    G_DECLARE_META()

private:
    float m_hue, m_saturation, m_value;
    OwnerBoundTrack<GDoubleAnimationTrack, TuneHSVShader> m_hue_track, m_saturation_track,
        m_value_track;
};
