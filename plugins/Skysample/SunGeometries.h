// The sun: an elliptical disk with a soft rim, a halo around it and radial
// spikes; and a halo alone, around a direction. Radii are angles in
// half-turns in the disk coordinates of the sun-centred frame.
#pragma once

#include "plugins/Skysample/SkyGeometry.h"

#include "image/Colors.h"
#include "math/Vector2D.h"

#include <vector>

struct SunSpike
{
    double angle = 0.0;
    double length = 0.0;
    double cos_angle = 1.0;
    double sin_angle = 0.0;
};

class ABG_Sun : public ABE_Kind<ABG_Sun, ABG_SkyLayer>
{
public:
    static constexpr GClassID ClassID{0x4A325B79, 0x3FFC6D5D};
    /// Bytes before the spikes, and per spike.
    static constexpr unsigned PackedHead = 136;
    static constexpr unsigned PackedSpike = 32;

    ABG_Sun() = default;
    explicit ABG_Sun(GClassID id);
    ABG_Sun(TGSNumber<double, 1> depth, int mix_mode, const Vector3D& dir,
            const GFColor& disk_color, const GFColor& halo_color, double disk_rx, double disk_ry,
            double halo_rx, double halo_ry, double halo_alpha, double soft_edge,
            double spike_radius, double spike_width, double opacity_coeff);
    ABG_Sun(const ABG_Sun&) = default;
    ABG_Sun& operator=(const ABG_Sun&) = default;
    ~ABG_Sun() override;

    /// Appends a spike (ascending angles in 0 to 2 pi).
    void set_spike(double angle, double length);
    void clear_spikes()
    {
        m_spikes.clear();
        survey_spikes();
    }
    const std::vector<SunSpike>& spikes() const { return m_spikes; }
    const skysample::SunFrame& frame() const { return m_frame; }

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    long UnpackChecked(const char* in, long available, ABS_C* body) override;

protected:
    void light_angles(const Vector3D& w, double& a0, double& a1, double& a2) const
    {
        m_frame.angles(w, a0, a1, a2);
    }
    /// A ray in the disk's plane: vertical, then horizontal offset
    /// stretched round.
    Vector2D get_disk_coord(const Vector3D& w) const;
    /// Whether the point lies on a spike; `out` how much.
    bool in_spike(const Vector2D& p, double& out) const;
    void slp_at_dir(const Projector& projector, SurfaceLocalParameters& sample) override;

private:
    /// What in_spike may skip: the longest reach and whether the angles
    /// ascend.
    void survey_spikes();

    double m_spike_radius = 0.0;
    double m_spike_width = 0.0;
    double m_opacity_coeff = 0.0;
    std::vector<SunSpike> m_spikes;
    Vector3D m_dir;
    GFColor m_disk_color;
    GFColor m_halo_color;
    double m_disk_rx = 0.0;
    double m_disk_ry = 0.0;
    double m_halo_rx = 0.0;
    double m_halo_ry = 0.0;
    double m_halo_alpha = 0.0;
    double m_soft_edge = 0.0;
    skysample::SunFrame m_frame;
    double m_spike_reach = 0.0;
    bool m_spikes_ascend = true;
};

class ABG_Halo : public ABE_Kind<ABG_Halo, ABG_SkyLayer>
{
public:
    static constexpr GClassID ClassID{0x2D6A0C3E, int32_t(0xB2640E26u)};
    static constexpr unsigned PackedSize = 96;

    ABG_Halo() = default;
    explicit ABG_Halo(GClassID id);
    ABG_Halo(TGSNumber<double, 1> depth, int mix_mode, const Vector3D& dir, const GFColor& color,
             double disk_rx, double disk_ry, double halo_rx, double halo_ry, double halo_alpha,
             double soft_edge);
    ABG_Halo(const ABG_Halo&) = default;
    ABG_Halo& operator=(const ABG_Halo&) = default;
    ~ABG_Halo() override;

    const skysample::SunFrame& frame() const { return m_frame; }

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    long UnpackChecked(const char* in, long available, ABS_C* body) override;

protected:
    void light_angles(const Vector3D& w, double& a0, double& a1, double& a2) const
    {
        m_frame.angles(w, a0, a1, a2);
    }
    void slp_at_dir(const Projector& projector, SurfaceLocalParameters& sample) override;

private:
    Vector3D m_dir;
    GFColor m_color;
    double m_disk_rx = 0.0;
    double m_disk_ry = 0.0;
    double m_halo_rx = 0.0;
    double m_halo_ry = 0.0;
    double m_halo_alpha = 0.0;
    double m_soft_edge = 0.0;
    skysample::SunFrame m_frame;
};
