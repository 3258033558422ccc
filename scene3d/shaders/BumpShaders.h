// Bump shaders: the slope of a picture's brightness tilts the sample's
// shading normal (type 0x6000, before the lighting), towards the brighter
// side along both picture axes in every path. AdvancedBumpingShader is the
// one scenes hold and projects store, with the advanced texture shader's
// placement, soft borders, super-sampling and filters; Bumping_Shader is
// the older one on the plain texture shader, whose records ("Bumping_Shader")
// read into advanced bump shaders with the old strength kept.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "math/Vector2D.h"
#include "scene3d/shaders/AdvancedTextureShader.h"

#include <cstdint>

class Bumping_Shader : public TextureShader
{
public:
    /// Bump value 0.5; the picture's intensity range is scanned.
    explicit Bumping_Shader(const char* file);
    Bumping_Shader(const char* file, float x_scale, float y_scale, float angle, float x_shift,
                   float y_shift);
    Bumping_Shader(const PixelMapLocation& location, MappingParameters* mapping);
    ~Bumping_Shader() override;

    /// N + 10·b·((gy·Ŝ − gx·T̂) × N), normalised; b = 0 leaves the sample.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;

    float get_bump_value() const { return m_bump_value; }
    void set_bump_value(float b) { m_bump_value = b; }
    uint16_t get_lowest_intensity() const { return m_lowest; }
    uint16_t get_highest_intensity() const { return m_highest; }

    /// The texture shader's record, the bump value, the highest and the
    /// lowest intensity (no version of its own).
    void write(opstream& os) override;
    void read(ipstream& is) override;
    GStreamable* clone(bool deep = true) const override;
    /// Records carry the name "Bumping_Shader", which reads into an
    /// advanced bump shader.
    const GMetaClass* getMetaClass() const override;

    G_DECLARE_RTTI()

protected:
    explicit Bumping_Shader(StreamableInit);
    /// The lowest and highest brightest-channel byte over the picture.
    void prepare();

private:
    float m_bump_value = 0.5f;
    uint16_t m_lowest = 0;
    uint16_t m_highest = 0;
};

class AdvancedBumpingShader : public AdvancedTextureShader
{
public:
    explicit AdvancedBumpingShader(const char* file);
    AdvancedBumpingShader(const char* file, MappingParameters* mapping);
    AdvancedBumpingShader(const PixelMapLocation& location, MappingParameters* mapping);
    AdvancedBumpingShader(const char* file, float x_scale, float y_scale, float angle,
                          float x_shift, float y_shift, float bump_value);
    AdvancedBumpingShader();
    ~AdvancedBumpingShader() override;

    /// Filtering method not 0: N + scale_factor·b·(G.x·Ŝ + G.y·T̂) from the
    /// soft-border gradient; method 0 the colour slopes at the sample, or
    /// their mean over the jittered footprint when super-sampling. False for
    /// a picture smaller than 2 × 2.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// A bumping pyramid with filtering method 1 and a positive scale.
    void update_filter() override;
    /// The intensity gradient at (u, v): through the pyramid, or one texel
    /// around (u, v) of the picture; (0, 0) without a picture.
    virtual Vector2D get_gradient(SurfaceLocalParameters& s, GRenderer& renderer, float u, float v);
    /// The soft-border blend of gradients along v over that along u.
    virtual Vector2D get_texture_gradient(SurfaceLocalParameters& s, GRenderer& renderer, float u,
                                          float v);
    Vector2D get_soft_x_gradient(SurfaceLocalParameters& s, GRenderer& renderer, float u, float v);

    double get_bump_value() const { return m_bump_value; }
    void set_bump_value(double b) { m_bump_value = b; }
    GDoubleAnimationTrack& bump_value_track() { return m_bump_value_track; }

    /// Version 2: the advanced texture shader, the bump value, its track.
    /// Versions 1 (no track) and 2 read, and records of "Bumping_Shader",
    /// whose strength b reads as b·10/scale_factor.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// Between the bump value and the normal's change.
    static constexpr double scale_factor = 0.1;

    G_DECLARE_META()

private:
    void init();
    /// (gy·Ŝ − gx·T̂) × N from the colour slopes around (u, v), steps of
    /// one texel, each look-up at the sample's texel-to-pixel ratio.
    Vector3D slope(SurfaceLocalParameters& s, GRenderer& renderer, float u, float v, float du,
                   float dv, const Vector3D& S, const Vector3D& T, float ratio);

    OwnerBoundTrack<GDoubleAnimationTrack, AdvancedBumpingShader> m_bump_value_track;
    double m_bump_value = 0.0;
};
