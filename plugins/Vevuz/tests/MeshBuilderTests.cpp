#include "plugins/Vevuz/MeshBuilder.h"
#include "plugins/Vevuz/Splines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// A straight shore along +x at height y, `length` long, a point every 50.
CubicSpline StraightShore(double y, double length, bool reversed = false)
{
    CubicSpline shore;
    const int pieces = int(length / 50);
    for (int i = 0; i <= pieces; ++i)
    {
        const double x = length * (reversed ? pieces - i : i) / pieces;
        shore.set_point(i, {x, y, 0});
    }
    shore.coefficients();
    return shore;
}

std::vector<double> Params(const MeshBuilder& b, bool left, int n)
{
    std::vector<double> out;
    for (int i = 0; i < n; ++i)
        out.push_back(left ? b.left_param(i) : b.right_param(i));
    return out;
}
} // namespace

// Two straight shores turn nowhere: every step is dt, and the rounding of the
// summed steps does not lose the shore ends.
TEST(ShoreSampling, StraightShoresStepEvenlyToTheEnd)
{
    struct Case
    {
        int n;
        double length;
    };
    for (const Case& c : std::vector<Case>{{2, 300}, {21, 300}, {8, 300}, {101, 1000}})
    {
        SCOPED_TRACE(c.n);
        CubicSpline left = StraightShore(0, c.length), right = StraightShore(-100, c.length);
        const MeshBuilder builder(left, right, c.n, c.length);
        ASSERT_EQ(builder.count(), c.n);
        EXPECT_EQ(builder.left_count(), c.n);
        EXPECT_EQ(builder.right_count(), c.n);
        for (int i = 0; i < c.n; ++i)
        {
            EXPECT_NEAR(builder.left_param(i), double(i) / (c.n - 1), 1e-9) << i;
            EXPECT_NEAR(builder.right_param(i), double(i) / (c.n - 1), 1e-9) << i;
        }
        EXPECT_EQ(builder.left_param(-1), 0.0);
        EXPECT_EQ(builder.right_param(c.n), 1.0);
    }
}

TEST(ShoreSampling, TooFewSamplesOrPointsGiveNothing)
{
    CubicSpline left = StraightShore(0, 300), right = StraightShore(-100, 300);
    CubicSpline single;
    single.set_point(0, {0, 0, 0});
    single.coefficients();
    EXPECT_EQ(MeshBuilder(left, right, 1, 300).count(), 0);
    EXPECT_EQ(MeshBuilder(left, single, 21, 300).count(), 0);
    EXPECT_EQ(MeshBuilder(single, right, 21, 300).count(), 0);
}

// The turn of three points on a circle is its curvature, signed by the
// direction of travel and the pass; coincident neighbours turn 0.
TEST(ShoreSampling, TurnIsTheCurvatureOfThreePoints)
{
    const double R = 50.0;
    auto onCircle = [&](double degrees)
    {
        const double a = degrees * std::numbers::pi / 180;
        return Vector3D(R * std::cos(a), R * std::sin(a), 7.0 * degrees); // height is ignored
    };
    const Vector3D a = onCircle(0), b = onCircle(25), c = onCircle(60);
    EXPECT_NEAR(std::fabs(SignedTurn(a, b, c, 1.0)), 1.0 / R, 1e-12);
    EXPECT_NEAR(SignedTurn(a, b, c, 1.0), -SignedTurn(c, b, a, 1.0), 1e-12);
    EXPECT_NEAR(SignedTurn(a, b, c, 1.0), -SignedTurn(a, b, c, -1.0), 1e-12);
    EXPECT_EQ(SignedTurn(a, a, c, 1.0), 0.0);
    EXPECT_EQ(SignedTurn(a, c, c, 1.0), 0.0);
    EXPECT_EQ(SignedTurn(a, b, Vector3D(2 * b.x - a.x, 2 * b.y - a.y, 0), 1.0), 0.0);
}

// A shore with a kink steps differently from a straight one; the smaller
// list sets the count, and the smoothing keeps both lists increasing.
TEST(ShoreSampling, TheShorterListSetsTheCount)
{
    CubicSpline left = StraightShore(0, 300);
    CubicSpline right;
    const std::vector<Vector3D> kinked = {
        {0, -100, 0}, {100, -100, 0}, {150, -60, 0}, {200, -100, 0}, {300, -100, 0}};
    for (const Vector3D& p : kinked)
        right.set_point(right.get_number_points(), p);
    right.coefficients();
    const MeshBuilder builder(left, right, 31, 300);
    ASSERT_NE(builder.left_count(), builder.right_count());
    EXPECT_EQ(builder.count(), std::min(builder.left_count(), builder.right_count()));
    for (bool isLeft : {true, false})
    {
        const std::vector<double> p =
            Params(builder, isLeft, isLeft ? builder.left_count() : builder.right_count());
        for (size_t i = 1; i < p.size(); ++i)
            EXPECT_GT(p[i], p[i - 1]) << (isLeft ? "left " : "right ") << i;
        EXPECT_LE(p.back(), 1.0);
    }
}
