// Utility shaders that paint a geometric measure of the sample as grey:
// how much the surface faces a direction (ExposureIndicator) or how far it
// lies along it (LocationIndicator).
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "scene3d/shaders/Shader.h"

class ExposureIndicator : public Shader
{
public:
    enum Method
    {
        Overwrite = 0,
        Multiply = 1,
        Average = 2,
    };
    static constexpr unsigned short ExposureType = 0x7000;
    static constexpr unsigned short LocationType = 0x7001;

    ExposureIndicator();
    ~ExposureIndicator() override;

    /// Maps the measure by shift, scale, min and max into [0, 1] and
    /// applies it by the method (any other method overwrites). Always true.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// Version 1: the base part, direction, method, flag, shift, scale,
    /// their tracks, min, max and theirs.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    const Vector3D& get_dir() const { return m_dir; }
    int get_method() const { return m_method; }
    bool get_global() const { return m_global; }
    double get_shift() const { return m_shift; }
    double get_scale() const { return m_scale; }
    double get_min() const { return m_min; }
    double get_max() const { return m_max; }
    void set_dir(const Vector3D& d) { m_dir = d; }
    void set_method(int m) { m_method = m; }
    void set_global(bool on) { m_global = on; }
    void set_shift(double v) { m_shift = v; }
    void set_scale(double v) { m_scale = v; }
    void set_min(double v) { m_min = v; }
    void set_max(double v) { m_max = v; }
    GAnimationTrack& dir_track() { return m_dir_track; }
    GAnimationTrack& shift_track() { return m_shift_track; }
    GAnimationTrack& scale_track() { return m_scale_track; }
    GAnimationTrack& min_track() { return m_min_track; }
    GAnimationTrack& max_track() { return m_max_track; }

    G_DECLARE_META()

protected:
    explicit ExposureIndicator(unsigned short type);
    /// The quantity measured: the normal's dot product with the direction.
    virtual double measure(const SurfaceLocalParameters& s, GRenderer& renderer) const;

private:
    Vector3D m_dir{0.0, 0.0, 1.0};
    int32_t m_method = Overwrite;
    bool m_global = true;
    double m_shift = 1.0, m_scale = 0.5, m_min = 0.0, m_max = 1.0;
    OwnerBoundTrack<GDoubleAnimationTrack, ExposureIndicator> m_shift_track, m_scale_track;
    OwnerBoundTrack<GVector3DAnimationTrack, ExposureIndicator> m_dir_track;
    OwnerBoundTrack<GDoubleAnimationTrack, ExposureIndicator> m_min_track, m_max_track;
};

class LocationIndicator : public ExposureIndicator
{
public:
    LocationIndicator();
    ~LocationIndicator() override;

    /// A byte 0, then the exposure indicator's record.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// The position's dot product with the direction.
    double measure(const SurfaceLocalParameters& s, GRenderer& renderer) const override;
};
