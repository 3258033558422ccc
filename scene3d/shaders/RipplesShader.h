// The ripples shader: a bump-type shader (0x6000) that tilts the sample's
// normal by the slope of a field of wandering circular waves laid over its
// texture coordinates, at the movie's current time. Each renderer builds
// its own field from the shader's seed the first time it shades with it
// and keeps it in its local storage, so the threads share nothing and all
// see the same waves.
//
// `RipplesShader` (type 0x6000) keeps each renderer's field in that renderer's local storage (built
// at its first sample, never rebuilt) and reads the movie's time for each sample, so the rendering
// threads share nothing; it bends the normal by the field's slope over (s, t), averaged over the
// pixel's footprint when super-sampling. The wind of plants and grass is to sample the same fields.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "scene3d/module/Forward.h"
#include "scene3d/shaders/Shader.h"

class RipplesShader : public Shader
{
public:
    RipplesShader();
    RipplesShader(int sources, float length, float velocity, float magnitude);
    ~RipplesShader() override;

    /// N + magnitude · (mean slope over the pixel's footprint when
    /// super-sampling), normalised. Always true.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;

    const double& get_magnitude() const { return m_magnitude; }
    void set_magnitude(double m) { m_magnitude = m; }
    double get_length() const { return m_length; }
    void set_length(double l) { m_length = l; }
    double get_velocity() const { return m_velocity; }
    void set_velocity(double v) { m_velocity = v; }
    long get_seed() const { return m_seed; }
    void set_seed(long seed) { m_seed = seed; }
    long get_sources() const { return m_sources; }
    void set_sources(long n) { m_sources = n; }
    long get_supersampling() const { return m_supersampling; }
    void set_supersampling(long s) { m_supersampling = s; }
    /// The time the waves show: the movie's current time (0 without a
    /// movie) while the own-time switch is on, else the preview time.
    double get_time() const;
    /// The movie's current time, 0 without a movie.
    static double MovieTime();
    bool get_own_time() const { return m_own_time; }
    void set_own_time(bool on) { m_own_time = on; }
    /// The time an animated preview plays while the own time is off.
    double& preview_time() { return m_preview_time; }
    GDoubleAnimationTrack& magnitude_track() { return m_magnitude_track; }
    GSUSDoubleAnimationTrack& length_track() { return m_length_track; }
    GSUSDoubleAnimationTrack& velocity_track() { return m_velocity_track; }

    /// The renderer's field, built on first use (a field that exists is
    /// not rebuilt when the parameters change).
    Ripples& field_of(GRenderer& renderer) const;

    /// Version 2: the shader, sources, magnitude, length, velocity, seed,
    /// the three tracks, super-sampling. Versions 0 to 2 read; a negative
    /// or absurd number of sources is refused.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// Fields of more waves than this are not built.
    static constexpr long MostSources = 4096;

    G_DECLARE_META()

private:
    typedef OwnerBoundTrack<GSUSDoubleAnimationTrack, RipplesShader> LengthTrack;

    OwnerBoundTrack<GDoubleAnimationTrack, RipplesShader> m_magnitude_track;
    LengthTrack m_length_track;
    LengthTrack m_velocity_track;
    double m_magnitude = 0.0002;
    double m_length = 0.004;
    double m_velocity = 0.4;
    long m_seed;
    long m_sources = 8;
    long m_supersampling = 2;
    bool m_own_time = true;
    double m_preview_time = 0.0;
    GRenderer::LocalStorageIndex m_field;
};
