// Fractalizers: area contents that roughen what the other contents of
// their area see. Before the area tests a shaded sample, each enabled
// fractalizer shifts the sample by fractal noise read at its mesh
// parameters: the boundary fractalizer its parameters (a ragged border),
// the altitude fractalizer its point, the exposure fractalizer its normal.
// They run per sample on the rendering strips' threads and only read
// their fields.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "scene3d/terrain/Fractal.h"

#include <cstdint>

class Vector2D;

class AreaFractalizer : public FractalizerContents
{
public:
    /// Octave counts are used within 0..MaxDetails (the page offers 1..7).
    static constexpr int MaxDetails = 7;

    AreaFractalizer();
    AreaFractalizer(const AreaFractalizer&) = delete;
    AreaFractalizer& operator=(const AreaFractalizer&) = delete;
    ~AreaFractalizer() override;

    /// (u, v) += amplitude * fractal2D(scale * (u, v)), at single precision.
    void apply(SurfaceLocalParameters& p) override;

    /// Version 0, the fractalizer contents part, scale, amplitude,
    /// details, the scale and amplitude tracks.
    void write(opstream& os) override;
    /// Newer versions read as 0 and logged; values that are not finite are
    /// refused with the stream exception.
    void read(ipstream& is) override;

    double get_scale() const { return m_scale; }
    double get_amplitude() const { return m_amplitude; }
    int get_details() const { return m_details; }
    void set_scale(double v) { m_scale = v; }
    void set_amplitude(double v) { m_amplitude = v; }
    void set_details(int v) { m_details = v; }
    GDoubleAnimationTrack& scale_track() { return m_scale_track; }
    GDoubleAnimationTrack& amplitude_track() { return m_amplitude_track; }

    G_DECLARE_META()

protected:
    /// The noise point of a sample: its mesh parameters times the scale.
    Vector2D noise_point(const SurfaceLocalParameters& p) const;
    /// The octave count within 0..MaxDetails.
    unsigned octaves() const;

private:
    double m_scale = 100.0;
    double m_amplitude = 0.05;
    int32_t m_details = 2;
    OwnerBoundTrack<GDoubleAnimationTrack, AreaFractalizer> m_scale_track, m_amplitude_track;
};

/// Shifts the sample's point by amplitude * fractal3D at its parameters;
/// its record starts with a version byte of its own.
class LocationFractalizer : public AreaFractalizer
{
public:
    void apply(SurfaceLocalParameters& p) override;
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};

/// Shifts the sample's normal as the altitude fractalizer shifts its
/// point, then makes it unit again.
class NormalFractalizer : public AreaFractalizer
{
public:
    void apply(SurfaceLocalParameters& p) override;
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};
