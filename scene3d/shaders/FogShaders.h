// Fog as scene-wide post-process shaders: each is a fog holder of the
// renderer and owns the atmosphere element that applies the same fog when
// an A-buffer is resolved. Setters and reading keep both in step.
//
// Fog shaders (`FogShaders.h`): `FogShader` (a `Shader` and a `FogHolder`) and `TwoColorFog` (a
// `Shader` and a `TwoColorFogHolder`) each own their atmosphere element (`FogShadik`,
// `TwoColorFogShadik`), registered in `ABS_F::the_atmosfere` from construction to destruction;
// every setter and reading write holder and element alike, and a two-colour fog copies its
// parameters into its element at construction. `doit` fogs depth-buffer samples; into an A-buffer
// the element does it at resolve time. The element is switched on by `Shader::InsertGlobalShader`
// (following the shader's disabled flag) and off by `RemoveGlobalShader` and `Disable`.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "render/Fog.h"
#include "scene3d/shaders/Shader.h"

/// A distance fog of one colour (type 0xA000).
class FogShader : public Shader, public FogHolder
{
public:
    /// The defaults: distance 100, maximum distance 100000, a warm white.
    FogShader();
    FogShader(double distance, double maxdistance, const GFColor& color,
              const char* label = nullptr);
    ~FogShader() override;
    FogShader(const FogShader&) = delete;

    /// Fogs the sample's colour by its depth; with an A-buffer output the
    /// element does it at resolve time. Always true.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    void doit_row(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer) override;
    bool shades_samples_apart() const override { return is_exactly<FogShader>(); }
    bool asks_lights() const override { return false; }
    void set_distance(double d) override;
    void set_maxdistance(double d) override;
    void set_color(const GFColor& c) override;
    /// The base part, version 5, the holder, the tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    const FogShadik& element() const { return *m_shadik; }
    GAnimationTrack& distance_track() { return m_distance_track; }
    GAnimationTrack& color_track() { return m_color_track; }
    GAnimationTrack& maxdistance_track() { return m_maxdistance_track; }

    G_DECLARE_META()

protected:
    void DisableShadik(bool disable) override;

private:
    void copy_to_element();
    FogShadik* m_shadik;
    OwnerBoundTrack<GDoubleAnimationTrack, FogShader> m_distance_track;
    OwnerBoundTrack<GFColorAnimationTrack, FogShader> m_color_track;
    OwnerBoundTrack<GDoubleAnimationTrack, FogShader> m_maxdistance_track;
};

/// A fog layer between two heights whose density and colour follow the
/// height; volumetric by default (type 0xA000).
class TwoColorFog : public Shader, public TwoColorFogHolder
{
public:
    /// The defaults: farest 100, nearest 0, top 0.1, bottom 1, heights 0
    /// to 10, grey, maximum distance 10000.
    TwoColorFog();
    TwoColorFog(double farest, double nearest, double top, double bottom, double topHeight,
                double bottomHeight, const GFColor& top_color, const GFColor& bottom_color,
                double maxdistance, const char* label = nullptr);
    ~TwoColorFog() override;
    TwoColorFog(const TwoColorFog&) = delete;

    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    void set_volumetric(bool v) override;
    void set_maxdistance(double d) override;
    void set_top_color(const GFColor& c) override;
    void set_bottom_color(const GFColor& c) override;
    void set_bottomHeight(double h) override;
    void set_topHeight(double h) override;
    void set_nearest(double v) override;
    void set_farest(double v) override;
    void set_bottom(double v) override;
    void set_top(double v) override;
    /// Version 3, the base part, the holder, the tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    const TwoColorFogShadik& element() const { return *m_shadik; }
    GAnimationTrack& bottom_track() { return m_bottom_track; }
    GAnimationTrack& top_track() { return m_top_track; }
    GAnimationTrack& farest_track() { return m_farest_track; }
    GAnimationTrack& nearest_track() { return m_nearest_track; }
    GAnimationTrack& bottom_height_track() { return m_bottom_height_track; }
    GAnimationTrack& top_height_track() { return m_top_height_track; }
    GAnimationTrack& bottom_color_track() { return m_bottom_color_track; }
    GAnimationTrack& top_color_track() { return m_top_color_track; }
    GAnimationTrack& maxdistance_track() { return m_maxdistance_track; }

    G_DECLARE_META()

protected:
    void DisableShadik(bool disable) override;

private:
    void copy_to_element();
    TwoColorFogShadik* m_shadik;
    OwnerBoundTrack<GDoubleAnimationTrack, TwoColorFog> m_bottom_track, m_top_track, m_farest_track,
        m_nearest_track, m_bottom_height_track, m_top_height_track;
    OwnerBoundTrack<GFColorAnimationTrack, TwoColorFog> m_bottom_color_track, m_top_color_track;
    OwnerBoundTrack<GDoubleAnimationTrack, TwoColorFog> m_maxdistance_track;
};
