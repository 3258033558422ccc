// The ripples laid into a river's mesh at its rebuild.
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Patterna/ValueNoise.h"
#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverRipples.h"
#include "plugins/Vevuz/RiverSurface.h"

#include "math/SimpleSpline.h"
#include "math/Vector2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using rivertest::RiverScene;

namespace
{
// A set whose every item raises the water by the same height.
class RaisingWaveSet : public RiverPerturbations
{
public:
    explicit RaisingWaveSet(double height) : m_height(height) {}
    Vector3D add_perturbation(PerturbationItem*, const Vector2D&, const Vector2D&, double) override
    {
        return Vector3D(0, 0, m_height);
    }

private:
    double m_height;
};

// The river's grid built flat, with the arrays of that grid.
struct RippledRiver
{
    RiverScene s;
    int nx = 0, ny = 0;
    explicit RippledRiver(double smoothing)
    {
        s.river->set_ripples_smoothing(smoothing);
        s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
        s.river->getNxNyNumber(nx, ny);
    }
    RiverInternalArrays arrays() const
    {
        RiverSurface& r = *s.river;
        return RiverInternalArrays(nx, ny, r.get_random_seed(), r.get_ripples_amp(),
                                   r.get_max_speed(), r.get_speed_profile());
    }
    double z(int i, int j) const { return s.river->ivector(long(j) * nx + i).z; }
};

void FlattenProfile(SimpleSpline& profile)
{
    for (int k = 0; k < profile.get_points_num(); ++k)
    {
        double x = 0, y = 0;
        profile.get_point(k, x, y);
        profile.set_point(k, x, 0);
    }
    profile.coeff();
}

// The sum of squared steps between neighbours of the inner grid.
double HeightRoughness(const FMatrix& h, int nx, int ny)
{
    double sum = 0;
    for (int i = 1; i + 2 < nx; ++i)
        for (int j = 1; j + 2 < ny; ++j)
            sum += std::pow(h[i + 1][j] - h[i][j], 2) + std::pow(h[i][j + 1] - h[i][j], 2);
    return sum;
}
} // namespace

// Every grid point's amplitude and phase come from the value noise at
// points 1000 pi apart; the columns' speeds and factors from the profile.
TEST(RiverRipples, ArraysFollowTheNoiseAndTheProfile)
{
    SimpleSpline profile(2);
    profile.set_point(0, 0, 0.5);
    profile.set_point(1, 1, 1.0);
    profile.coeff();
    const RiverInternalArrays a(5, 4, 321, 0.3, 2.0, &profile);
    for (int i : {0, 2, 4})
        for (int j : {0, 3})
        {
            const double v =
                VNoise2D::value(i * 1000 * std::numbers::pi, j * 1000 * std::numbers::pi, 321, 0);
            EXPECT_FLOAT_EQ(a.amplitudes[i][j], float(0.3 * v));
            EXPECT_FLOAT_EQ(a.phases[i][j], float(std::fmod(100 * v, 2 * std::numbers::pi)));
        }
    EXPECT_NEAR(a.profile[2], 0.75, 1e-9);
    EXPECT_NEAR(a.speeds[4], 2.0, 1e-9);
    EXPECT_NEAR(a.profile[5], 0.75, 1e-9);
    const RiverInternalArrays still(5, 4, 321, 0.3, 2.0, nullptr);
    EXPECT_EQ(still.profile[2], 0);
    EXPECT_EQ(still.speeds[2], 0);
    EXPECT_EQ(still.profile[5], 1);
}

// At time 0 without smoothing every inner point takes its standing wave
// times its column's factor and the mesh rises by it; the border rows and
// columns stay. Smoothing 0.1 leaves a smoother field.
TEST(RiverRipples, StreamRaisesTheInnerGridAndSmoothingSoftensIt)
{
    RippledRiver raw(0);
    ASSERT_GT(raw.nx, 3);
    ASSERT_GT(raw.ny, 3);
    RiverInternalArrays a = raw.arrays();
    raw.s.river->rectangular_stream(0, a);
    for (int i = 0; i < raw.nx; ++i)
        for (int j = 0; j < raw.ny; ++j)
        {
            const bool border = i == 0 || j == 0 || i == raw.nx - 1 || j == raw.ny - 1;
            const double expected =
                border ? 0.0 : a.amplitudes[i][j] * std::cos(a.phases[i][j]) * a.profile[i];
            EXPECT_NEAR(a.heights[i][j], expected, 1e-6) << i << " " << j;
            EXPECT_NEAR(raw.z(i, j), border ? 0.0 : expected, 1e-6) << i << " " << j;
        }
    RippledRiver smooth(0.1);
    RiverInternalArrays b = smooth.arrays();
    smooth.s.river->rectangular_stream(0, b);
    EXPECT_LT(HeightRoughness(b.heights, smooth.nx, smooth.ny),
              0.9 * HeightRoughness(a.heights, raw.nx, raw.ny));
}

// A profile of zero everywhere: no ripples and no drift, the mesh stays.
TEST(RiverRipples, ZeroProfileGivesStillWater)
{
    RippledRiver r(0.1);
    FlattenProfile(*r.s.river->get_speed_profile());
    RiverInternalArrays a = r.arrays();
    r.s.river->rectangular_stream(50, a);
    for (int i = 0; i < r.nx; ++i)
    {
        EXPECT_EQ(a.speeds[size_t(i)], 0);
        for (int j = 0; j < r.ny; ++j)
        {
            EXPECT_EQ(a.heights[i][j], 0.0f);
            EXPECT_EQ(r.z(i, j), 0.0);
        }
    }
}

// The switched-on sets add their height to every inner column, up to the
// last row; with every set off, or waves drawn by shaders, nothing runs.
TEST(RiverRipples, ExternalPerturbationsAddTheSetsHeights)
{
    struct Case
    {
        const char* name;
        int type, on;
        double added;
    };
    for (const Case& c : std::vector<Case>{{"mesh waves, set on", RiverSurface::kMeshWaves, 1, 1.5},
                                           {"mesh waves, set off", RiverSurface::kMeshWaves, 0, 0},
                                           {"shader waves", RiverSurface::kShaderWaves, 1, 0}})
    {
        SCOPED_TRACE(c.name);
        RippledRiver r(0);
        auto* set = new RaisingWaveSet(1.5);
        r.s.river->attach_behaviour(set);
        r.s.river->add_perturbation_set(set);
        set->add_ptb_item(Vector2D(150, -50), 10, 0);
        ASSERT_EQ(set->get_items().size(), 1u);
        set->set_on_off(c.on);
        r.s.river->set_perturbations_type(c.type);
        RiverInternalArrays a = r.arrays();
        r.s.river->addExternalPerturbations(0, a);
        for (int i = 0; i < r.nx; ++i)
            for (int j = 0; j < r.ny; ++j)
            {
                const bool reached = i > 0 && i + 1 < r.nx && j > 0;
                EXPECT_FLOAT_EQ(a.heights[i][j], reached ? float(c.added) : 0.0f);
            }
    }
}
