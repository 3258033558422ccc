// Footprints under the objects of an area's garden: the section of a box
// with the ground, the depths of the default profile against the spline
// itself, the bias, the seed, overlapping footprints, the cases that do
// nothing, radii that are no length, and the records.
#include "plugins/Landshaper/AdvancedFootprints.h"

#include "plugins/Landshaper/tests/LandshaperTestTerrain.h"

#include "base/GException.h"
#include "math/GBox.h"
#include "math/SimpleSpline.h"
#include "render/GRenderer.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/forests/Forester.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using landshapertest::Terrain;

namespace
{
/// Garden contents that draw a box for each of their objects.
class FootprintBoxGarden : public GardenerContents
{
public:
    // The module under test cannot know this class, so drawing is the only way the boxes reach
    // apply(). What a test puts into boxes before apply() is what gets drawn.
    void draw_garden(GRenderer& renderer, RendererType, RenderableMesh*, Area*) override
    {
        renderer.setLocalCSMatrix(Matrix3D());
        for (const GBox& b : boxes)
            renderer.putBox(b);
    }
    std::vector<GBox> boxes;
};

/// An upright box standing on the ground, its corner at (x, y).
GBox FootprintUpright(double x, double y, double a, double b, double h = 5, double z = 0)
{
    // One corner and three edge vectors from it. With the default z of 0 the bottom face lies in
    // the ground plane, and a z above 0 lifts the whole box clear of it.
    return GBox(Vector3D(x, y, z), Vector3D(a, 0, 0), Vector3D(0, b, 0), Vector3D(0, 0, h));
}

/// A flat 65 x 65 terrain in unit steps with an area over all of it, its
/// boundary object and a garden of boxes; the footprints without wobble,
/// bias and noise.
struct FootprintTerrain : Terrain<AdvancedFootprints>
{
    // The garden goes to the area, while the raw pointer stays here so that a test can fill the
    // boxes later. The members' order matters on destruction: area is declared last and goes
    // first, while the boundary it points to still exists.
    FootprintTerrain() : Terrain<AdvancedFootprints>(6, 1), garden(new FootprintBoxGarden)
    {
        auto* p = new Polyangle(RGB_Color(255, 255, 255), 0);
        // The outline is in shares of the terrain's extent, not in terrain units: the unit square
        // covers all 65 x 65 points.
        for (const Vector2D& c : {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1), Vector2D(1, 0)})
            p->add_point_data(c);
        area.reset(new Area(garden, p));
        area->set_area_boundary(&boundary);
        m->set_area(area.get());
        // With these three at zero a height depends on the profile and the vertical scale alone,
        // so tests can compute it exactly. A test that needs bias or noise sets it itself.
        m->set_angular_variation(0);
        m->set_bias(0);
        m->set_height_variation(0);
    }
    FootprintBoxGarden* garden;
    Forester boundary;
    landshapertest::AreaPtr area;
};

// The default profile written out a second time, so that the expected depths do not come from the
// object under test. The first number is the distance as a share of the radius, the second the
// depth before vertical scaling: -0.8 at the centre, 0 at 0.6, a ridge of 0.6 at 0.7 and 0 again
// at the rim.
SimpleSpline FootprintDefaultSpline()
{
    const double points[][2] = {{0, -0.8},  {0.5, -0.5}, {0.6, 0.0}, {0.65, 0.4},
                                {0.7, 0.6}, {0.8, 0.3},  {1.0, 0.0}};
    SimpleSpline s(7);
    for (int i = 0; i < 7; ++i)
        s.set_point(i, points[i][0], points[i][1]);
    s.coeff();
    return s;
}
} // namespace

TEST(AdvancedFootprints, AnUprightBoxGivesACircleOfHalfItsDiagonal)
{
    FootprintTerrain t;
    // The section is the 4 x 6 base, so the centre is (30 + 2, 30 + 3) and the radius sqrt(52) /
    // 2, about 3.61. Although the sides differ, the eccentricity stays 0.
    t.m->add_footprint(FootprintUpright(30, 30, 4, 6), *t.z);
    ASSERT_EQ(t.m->footprints().size(), 1u);
    const AdvancedFootprints::Footprint& f = t.m->footprints()[0];
    EXPECT_NEAR(f.cx, 32, 1e-9);
    EXPECT_NEAR(f.cy, 33, 1e-9);
    EXPECT_NEAR(f.minor_radius, std::hypot(4, 6) / 2, 1e-9);
    EXPECT_NEAR(f.eccentricity, 0, 1e-6);
    EXPECT_EQ(f.vertical_scale, 0.5);

    // A box above the ground presses nothing.
    t.m->clear_footprints();
    // This box spans heights 1 to 6 and never meets the ground at 0. The list has to be cleared
    // first, or the earlier footprint would still be in it.
    t.m->add_footprint(FootprintUpright(30, 30, 4, 6, 5, 1), *t.z);
    EXPECT_TRUE(t.m->footprints().empty());
}

TEST(AdvancedFootprints, TheDefaultProfileDentsTheCentreAndRaisesTheRing)
{
    FootprintTerrain t;
    t.garden->boxes = {FootprintUpright(30, 30, 10, 10)};
    t.m->apply();
    // A completed apply() leaves the changed flag down; the cases that do nothing leave it up.
    EXPECT_FALSE(t.m->get_changed());
    ASSERT_EQ(t.m->footprints().size(), 1u);
    const double R = std::hypot(10, 10) / 2, vs = 0.5;
    EXPECT_FLOAT_EQ(t.at(35, 35), float(-0.8 * vs));
    const SimpleSpline profile = FootprintDefaultSpline();
    for (int i = 0; i < t.side(); ++i)
        for (int j = 0; j < t.side(); ++j)
        {
            const double r = std::hypot(i - 35, j - 35);
            int hint = 0;
            // R is about 7.07, so only indices 28 to 42 can lie inside. Cell (30, 30) is right at
            // the rim, where the profile is 0, so rounding in r <= R cannot alter the expected
            // height.
            const double expected =
                r <= R && i >= 2 && j >= 2 && i < t.side() - 2 && j < t.side() - 2
                    ? profile.get(r / R, hint) * vs
                    : 0.0;
            EXPECT_NEAR(t.at(i, j), expected, 1e-5) << i << "," << j;
        }
    const Vector2D north(0, 1);
    // 0.7 is a point of the spline, so the depth is 0.6 * 0.5 = 0.3. It is asked for directly in
    // double, hence a far tighter tolerance than for the stored heights.
    EXPECT_NEAR(t.m->footprint_depth(t.m->footprints()[0], 35 + 0.7 * R, 35, north), 0.6 * vs,
                1e-12);
}

TEST(AdvancedFootprints, BiasLeansTheDepthAwayFromTheAzimuth)
{
    FootprintTerrain t;
    t.m->add_footprint(FootprintUpright(30, 30, 10, 10), *t.z);
    const AdvancedFootprints::Footprint f = t.m->footprints()[0];
    const Vector2D north(0, 1);
    const double full = t.m->footprint_depth(f, 35, 37, north);
    // Every case below is a share of this depth; were it 0, they would all agree whatever the bias
    // did.
    ASSERT_NE(full, 0);
    struct Case
    {
        // All points lie 2 units from the centre (35, 35), so only direction tells them apart. At
        // bias 1 the depth is whole towards the azimuth, half at right angles to it and 0
        // opposite.
        double bias, x, y, share;
    } cases[] = {{0, 37, 35, 1}, {0, 35, 33, 1}, {1, 35, 37, 1}, {1, 37, 35, 0.5}, {1, 35, 33, 0}};
    for (const Case& c : cases)
    {
        // The footprint was made at bias 0, yet each case must see its own: footprint_depth()
        // takes the bias from the module at the time of the call.
        t.m->set_bias(c.bias);
        EXPECT_NEAR(t.m->footprint_depth(f, c.x, c.y, north), full * c.share, 1e-12)
            << c.bias << " at " << c.x << "," << c.y;
    }
}

TEST(AdvancedFootprints, OverlappingFootprintsAddAndASeedRepeatsTheNoise)
{
    const GBox a = FootprintUpright(20, 20, 10, 10), b = FootprintUpright(26, 22, 10, 10);
    // Each run builds its own terrain, so neither heights nor random state carry over between
    // runs.
    auto run = [](std::vector<GBox> boxes, double noise, int32_t seed)
    {
        FootprintTerrain t;
        t.garden->boxes = boxes;
        t.m->set_height_variation(noise);
        t.m->set_random_seed(seed);
        t.m->apply();
        return t.heights();
    };
    // The centres (25, 25) and (31, 27) are about 6.3 apart with radii of 7.07, so the circles
    // overlap. Noise is 0 because the sum is to be checked cell by cell.
    const FMatrix both = run({a, b}, 0, 1), onlyA = run({a}, 0, 1), onlyB = run({b}, 0, 1);
    int shared = 0;
    for (int i = 0; i < 65; ++i)
        for (int j = 0; j < 65; ++j)
        {
            EXPECT_NEAR(both[i][j], onlyA[i][j] + onlyB[i][j], 1e-6) << i << "," << j;
            shared += onlyA[i][j] != 0 && onlyB[i][j] != 0;
        }
    // Guards the sum above: without cells that both footprints change, it would hold without any
    // adding.
    EXPECT_GT(shared, 0);

    const FMatrix first = run({a, b}, 0.2, 7), again = run({a, b}, 0.2, 7),
                  other = run({a, b}, 0.2, 8);
    int differ = 0;
    for (int i = 0; i < 65; ++i)
        for (int j = 0; j < 65; ++j)
        {
            EXPECT_EQ(first[i][j], again[i][j]);
            differ += first[i][j] != other[i][j];
        }
    EXPECT_GT(differ, 0);
}

TEST(AdvancedFootprints, WithoutProfileAreaOrBoundaryNothingChanges)
{
    enum Case
    {
        OnePointProfile,
        NoProfile,
        NoArea,
        NoBoundary
    };
    for (Case c : {OnePointProfile, NoProfile, NoArea, NoBoundary})
    {
        // A fresh, otherwise complete terrain for each case, so that exactly one thing is missing
        // at a time.
        FootprintTerrain t;
        t.garden->boxes = {FootprintUpright(30, 30, 10, 10)};
        if (c == OnePointProfile)
            t.m->set_profile(new SimpleSpline(1));
        if (c == NoProfile)
            t.m->set_profile(nullptr);
        if (c == NoArea)
            t.m->set_area(nullptr);
        if (c == NoBoundary)
            t.area->set_area_boundary(nullptr);
        t.m->apply();
        EXPECT_TRUE(t.m->get_changed()) << c;
        for (int i = 0; i < 65; ++i)
            for (int j = 0; j < 65; ++j)
                ASSERT_EQ(t.at(i, j), 0) << c;
    }
}

TEST(AdvancedFootprints, ARadiusThatIsNoLengthLeavesTheCells)
{
    FootprintTerrain t;
    // A box whose corner alone sinks into the ground cuts a triangle, whose
    // footprint is an ellipse; a large coefficient pushes its eccentricity
    // past 1, so that the radius has no value along the long axis.
    t.garden->boxes = {
        GBox(Vector3D(30, 30, -1), Vector3D(10, 0, 5), Vector3D(0, 10, 5), Vector3D(0, 0, 10))};
    // The cut triangle has corners (30, 30), (32, 30) and (30, 32), only 2 units along its legs.
    // Both coefficients must be set before apply(), which works them into the footprint.
    t.m->set_eccentricity_coefficient(3);
    t.m->set_width_coefficient(4);
    t.m->apply();
    ASSERT_EQ(t.m->footprints().size(), 1u);
    EXPECT_GT(t.m->footprints()[0].eccentricity, 1);
    int changed = 0;
    for (int i = 0; i < 65; ++i)
        for (int j = 0; j < 65; ++j)
        {
            ASSERT_TRUE(std::isfinite(t.at(i, j))) << i << "," << j;
            changed += t.at(i, j) != 0;
        }
    EXPECT_GT(changed, 0) << "across the axis the radius is still a length";
    // With a radius of 0 the share of the radius at the centre would be 0 / 0; the depth must come
    // out as 0, not as NaN.
    AdvancedFootprints::Footprint none{30, 30, Vector2D(1, 0), 0, 0, 0.5};
    EXPECT_EQ(t.m->footprint_depth(none, 30, 30, Vector2D(0, 1)), 0);
}

TEST(AdvancedFootprints, RecordsRoundTripAndVersionZeroKeepsTheDefaults)
{
    AdvancedFootprints written;
    written.set_width_coefficient(1.5);
    written.set_random_seed(11);
    written.set_bias(0.25);
    written.set_azimuth(45);
    // Moves the second point from -0.5 to -0.25, so reading -0.25 back shows that the profile came
    // from the record and not from the defaults.
    written.get_profile()->set_point(1, 0.5, -0.25);
    AdvancedFootprints back;
    landshapertest::ReadInto(back, landshapertest::RecordOf(written));
    EXPECT_EQ(back.get_width_coefficient(), 1.5);
    EXPECT_EQ(back.get_random_seed(), 11);
    EXPECT_EQ(back.get_bias(), 0.25);
    EXPECT_NEAR(back.get_azimuth(), 45, 1e-9);
    double x, y;
    back.get_profile()->get_point(1, x, y);
    EXPECT_EQ(y, -0.25);

    // Version 0: the placing conditions inline, no profile, azimuth or bias.
    ompstream os;
    // The version byte leads, and the values after it must keep exactly this order and width,
    // since nothing in the stream names them.
    os.writeByte(0);
    SmoothingInAreas smoothing;
    smoothing.SmoothingInAreas::write(os);
    os << 2.0 << 0.0 << 3.0 << 1.0 << 0.0;
    os << int32_t(5);
    os.writeDWord(1);
    const double pi = std::numbers::pi;
    // Angles are stored in radians: pi / 36 is the 5 degrees expected of m_MinSlopeAngle below.
    os << 0.0 << 2 * pi << pi / 2 << pi / 36 << 1000.0 << 5.0 << pi / 60;
    AdvancedFootprints old;
    // The length is passed explicitly because the record is binary and holds zero bytes, at which
    // a plain C string would end.
    landshapertest::ReadInto(old, std::string(os.buffer(), size_t(os.length())));
    EXPECT_EQ(old.get_width_coefficient(), 2.0);
    EXPECT_EQ(old.get_random_seed(), 5);
    EXPECT_EQ(old.get_bias(), 0);
    EXPECT_NEAR(old.get_azimuth(), 0, 1e-9);
    ASSERT_NE(old.get_profile(), nullptr);
    EXPECT_EQ(old.get_profile()->get_points_num(), 7);
    EXPECT_NEAR(old.conditions().m_MinSlopeAngle, 5, 1e-9);

    AdvancedFootprints hostile;
    // Writing a NaN succeeds; it is reading that throws, and the object being read into still has
    // its default scale of 0.5 afterwards.
    hostile.set_vertical_scale(std::numeric_limits<double>::quiet_NaN());
    AdvancedFootprints refused;
    EXPECT_THROW(landshapertest::ReadInto(refused, landshapertest::RecordOf(hostile)),
                 InvalidPStream_Exception);
    EXPECT_EQ(refused.get_vertical_scale(), 0.5);
}
