// A star field that stores no star: the sphere of directions is cut by a
// cube grid and every cell, seeded from the seed and its coordinates, always
// brings the same stars. Two fields, turned against each other, are laid
// over each other.
#pragma once

#include "plugins/Skysample/SkyGeometry.h"

#include "image/Colors.h"
#include "math/Matrix3D.h"

class ABG_RandomStars : public ABE_Kind<ABG_RandomStars, ABG_SkyLayer>
{
public:
    static constexpr GClassID ClassID{0x7F5E1524, 0x617F4F1B};
    static constexpr unsigned PackedSize = 109;
    /// Stars drawn in one cell at most, whatever the parameters ask.
    static constexpr long MaxStarsPerCell = 100000;

    ABG_RandomStars() = default;
    explicit ABG_RandomStars(GClassID id);
    ABG_RandomStars(TGSNumber<double, 1> depth, int mix_mode, int seed, int cells,
                    double stars_per_cell, double delta_stars_per_cell, double size,
                    double min_size, double alpha, double latitude, double angle,
                    double axis_azimuth, bool above_horizon_only, GFColor color,
                    GFColor color_delta);
    ABG_RandomStars(const ABG_RandomStars&) = default;
    ABG_RandomStars& operator=(const ABG_RandomStars&) = default;
    ~ABG_RandomStars() override;

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    long UnpackChecked(const char* in, long available, ABS_C* body) override;

protected:
    /// The summed colour of the stars of v's cell at v; their weights are
    /// added to `weight`.
    GFColor get_stars_color(const Vector3D& v, double& weight, double density) const;
    void slp_at_dir(const Projector& projector, SurfaceLocalParameters& sample) override;

private:
    /// The sky's turn and the seed's orientation of the first field.
    void derive();

    int m_seed = 0;
    int m_cells = 0;
    double m_stars_per_cell = 0.0;
    double m_delta_stars_per_cell = 0.0;
    double m_size = 0.0;
    double m_min_size = 0.0;
    double m_alpha = 0.0;
    double m_latitude = 0.0;
    double m_angle = 0.0;
    double m_axis_azimuth = 0.0;
    bool m_above_horizon_only = false;
    GFColor m_color;
    GFColor m_color_delta;
    Matrix3D m_sky_turn;
    Matrix3D m_orientation;
};
