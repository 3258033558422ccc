// Planar cracks: seeded random planes darken the surface and bend its
// normal where they cut it; a 3-D fractal displacement of the evaluation
// point makes the cracks wander. Each renderer keeps its own plane set.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "math/Vector3D.h"
#include "scene3d/shaders/Shader.h"

#include <cstdint>
#include <vector>

class Fractalizer3D : public GStreamable, public GAnimatableObject
{
public:
    /// Octave counts are used within 0..MaxDetails.
    static constexpr int MaxDetails = 32;

    Fractalizer3D();
    ~Fractalizer3D() override;
    Fractalizer3D(const Fractalizer3D&) = delete;

    /// p + amplitude * the fractal noise of the three coordinate planes.
    Vector3D displace(const Vector3D& p) const;
    /// Version 0, scale, amplitude, details, two tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    double get_scale() const { return m_scale; }
    double get_amplitude() const { return m_amplitude; }
    int get_details() const { return m_details; }
    void set_scale(double v) { m_scale = v; }
    void set_amplitude(double v) { m_amplitude = v; }
    void set_details(int v) { m_details = v; }
    GAnimationTrack& scale_track() { return m_scale_track; }
    GAnimationTrack& amplitude_track() { return m_amplitude_track; }

    G_DECLARE_META()

private:
    double m_scale = 1.0;
    double m_amplitude = 1.0;
    int32_t m_details = 1;
    OwnerBoundTrack<GDoubleAnimationTrack, Fractalizer3D> m_scale_track, m_amplitude_track;
};

/// One crack: a plane (unit normal, offset), its width, floor and sharpness.
struct CrackPlane
{
    double nx, ny, nz, d, a, b, s;
};

/// The planes of one texture in one renderer, with the values they were
/// generated from.
class CrackPlaneSet : public GRendererLocalStorageItem
{
public:
    /// At most this many planes are generated.
    static constexpr long MaxPlanes = 100000;
    /// Widths at or below 0 generate as this one.
    static constexpr double MinWidth = 0.0001;

    void generate(long count, long seed, double size, double width, const Vector3D& origin);
    /// Whether these values generated the set.
    bool made_from(long count, long seed, double size, double width, const Vector3D& origin) const;
    /// The product of every plane's factor, in (0, 1]; 1 without planes.
    double value(const Vector3D& p) const;
    /// Reseeds the calling thread's generator with the set's seed.
    Vector3D gradient(const Vector3D& p) const;

    const std::vector<CrackPlane>& planes() const { return m_planes; }

    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;

private:
    long m_count = 0, m_seed = 0;
    double m_size = 0.0, m_width = 0.0;
    Vector3D m_origin;
    std::vector<CrackPlane> m_planes;
};

class PlanarCracksTexture : public Shader
{
public:
    PlanarCracksTexture();
    ~PlanarCracksTexture() override;
    PlanarCracksTexture(const PlanarCracksTexture&) = delete;

    /// Darkens by the planes' product and bends the normal by their
    /// gradient at the displaced point. Always true.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// Version 3: the base part, amplitude, fading, type, seed, count,
    /// size, origin, width, three tracks, the fractalizer.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// The set this renderer uses, made or remade for the current values.
    const CrackPlaneSet& planes_for(GRenderer& renderer) const;

    double get_amplitude() const { return m_amplitude; }
    double get_fading() const { return m_fading; }
    double get_size() const { return m_size; }
    double get_crack_width() const { return m_crack_width; }
    long get_shader_type() const { return m_shader_type; }
    long get_seed() const { return m_seed; }
    long get_count() const { return m_count; }
    const Vector3D& get_origin() const { return m_origin; }
    void set_amplitude(double v) { m_amplitude = v; }
    void set_fading(double v) { m_fading = v; }
    void set_size(double v) { m_size = v; }
    void set_crack_width(double v) { m_crack_width = v; }
    /// Becomes the type word when the texture is next read.
    void set_shader_type(long v) { m_shader_type = int32_t(v); }
    void set_seed(long v) { m_seed = int32_t(v); }
    void set_count(long v) { m_count = int32_t(v); }
    void set_origin(const Vector3D& o) { m_origin = o; }
    GAnimationTrack& amplitude_track() { return m_amplitude_track; }
    GAnimationTrack& fading_track() { return m_fading_track; }
    GAnimationTrack& crack_width_track() { return m_crack_width_track; }
    Fractalizer3D& fractalizer() { return m_fractalizer; }
    const Fractalizer3D& fractalizer() const { return m_fractalizer; }

    static constexpr int32_t DefaultShaderType = 17;
    static constexpr int32_t DefaultSeed = 2341324;
    static constexpr int32_t DefaultCount = 45;

    G_DECLARE_META()

private:
    double m_amplitude = -3.0;
    double m_fading = 0.2;
    double m_size = 300.0;
    double m_crack_width = 1.0;
    int32_t m_shader_type = DefaultShaderType;
    int32_t m_seed = DefaultSeed;
    int32_t m_count = DefaultCount;
    Vector3D m_origin;
    Fractalizer3D m_fractalizer;
    GRenderer::LocalStorageIndex m_slot;
    OwnerBoundTrack<GDoubleAnimationTrack, PlanarCracksTexture> m_amplitude_track, m_fading_track,
        m_crack_width_track;
};
