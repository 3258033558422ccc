// The moon: an elliptical disk shaded as a sphere lit by a fake sun that
// sets the phase, optionally textured by its own copy of a picture, with a
// soft rim and, on request, a transparent dark side.
#pragma once

#include "plugins/Skysample/SkyGeometry.h"

#include "image/Colors.h"
#include "image/PixelMap.h"

class ABG_Moon : public ABE_Kind<ABG_Moon, ABG_SkyLayer>
{
public:
    static constexpr GClassID ClassID{0x1C59EB2D, int32_t(0xA163ED15u)};
    /// Bytes before the picture.
    static constexpr unsigned PackedHead = 147;

    ABG_Moon();
    explicit ABG_Moon(GClassID id);
    /// The picture (may be null) is copied when `use_image` is set.
    ABG_Moon(TGSNumber<double, 1> depth, int mix_mode, const Vector3D& dir,
             const GFColor& disk_color, const GFColor& halo_color, const GFColor& moon_ambient,
             bool dark_side_transparent, double disk_rx, double disk_ry, double halo_rx,
             double halo_ry, double halo_alpha, double soft_edge, double moon_phase,
             double fake_sun_elevation, bool use_image, bool filter_image, double filter_radius,
             const PixelMap* image);
    ABG_Moon(const ABG_Moon& other);
    ABG_Moon& operator=(const ABG_Moon& other);
    ~ABG_Moon() override;

    const skysample::SunFrame& frame() const { return m_frame; }
    bool uses_image() const { return m_use_image; }
    const PixelMap& image() const { return m_image; }
    const Vector3D& fake_sun_dir() const { return m_fake_sun_dir; }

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
    /// The lit side's direction in disk space and the picture's turn.
    void set_fake_sun_dir();
    /// The colour and opacity at a point of the unit disk.
    void get_moon_color(double x, double y, GFColor& color, float& alpha) const;
    /// The mean of the picture's texels on the star through a texel.
    GFColor get_filtered_color(int column, int row) const;
    void slp_at_dir(const Projector& projector, SurfaceLocalParameters& sample) override;

private:
    Vector3D m_dir;
    GFColor m_disk_color;
    GFColor m_moon_ambient;
    GFColor m_halo_color;
    double m_disk_rx = 0.0;
    double m_disk_ry = 0.0;
    double m_halo_rx = 0.0;
    double m_halo_ry = 0.0;
    double m_halo_alpha = 0.0;
    double m_soft_edge = 0.0;
    bool m_use_image = false;
    bool m_filter_image = false;
    bool m_dark_side_transparent = false;
    double m_filter_radius = 0.0;
    double m_moon_phase = 0.0;
    double m_fake_sun_elevation = 0.0;
    PixelMap m_image{0, 0, AbstractImage::RGBAlpha};
    skysample::SunFrame m_frame;
    Vector3D m_fake_sun_dir;
    double m_image_sin = 0.0;
    double m_image_cos = 1.0;
};
