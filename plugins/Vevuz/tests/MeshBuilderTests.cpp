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

namespace
{
// A river 80 wide that runs 300 along +x, turns left through a quarter
// circle about (300, 100) and runs 300 along +y: its left shore is the
// inner bank (radius 60), its right shore the outer one (radius 140). A
// point every 5 along each shore.
CubicSpline BendShore(double radius)
{
    std::vector<Vector3D> points;
    const double offset = 100 - radius; // the shore's distance left of the middle
    for (double x = 0; x < 300; x += 5)
        points.emplace_back(x, offset, 0);
    const int arc = int(std::ceil(radius * std::numbers::pi / 2 / 5));
    for (int i = 0; i < arc; ++i)
    {
        const double a = -std::numbers::pi / 2 + std::numbers::pi / 2 * i / arc;
        points.emplace_back(300 + radius * std::cos(a), 100 + radius * std::sin(a), 0);
    }
    for (double y = 100; y <= 400; y += 5)
        points.emplace_back(300 + radius, y, 0);
    CubicSpline shore;
    for (const Vector3D& p : points)
        shore.set_point(shore.get_number_points(), p);
    shore.coefficients();
    return shore;
}

// The steps of a shore's parameters, and whether each step's start lies in
// the bend.
struct ShoreSteps
{
    std::vector<double> step;
    std::vector<bool> inBend;
};

ShoreSteps StepsOf(const MeshBuilder& b, CubicSpline& shore, bool left)
{
    ShoreSteps s;
    const int n = left ? b.left_count() : b.right_count();
    int hint = 0;
    for (int i = 1; i < n; ++i)
    {
        const double from = left ? b.left_param(i - 1) : b.right_param(i - 1);
        const double to = left ? b.left_param(i) : b.right_param(i);
        const Vector3D p = shore.interpolate(from, hint);
        s.step.push_back(to - from);
        s.inBend.push_back(p.x > 300 + 1e-6 && p.y < 100 - 1e-6);
    }
    return s;
}

double MeanStep(const ShoreSteps& s, bool inBend)
{
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < s.step.size(); ++i)
        if (s.inBend[i] == inBend)
            sum += s.step[i], ++n;
    return n ? sum / n : 0;
}
} // namespace

// Along a bend the outer bank steps further through its length than on its
// straight reaches and the inner bank less, so that the columns stay
// square to the flow: the outer bank's steps in the bend are longer than
// the inner bank's.
TEST(ShoreSampling, TheOuterBankOfABendTakesLongerStepsThanTheInnerOne)
{
    CubicSpline inner = BendShore(60), outer = BendShore(140);
    const int n = 61;
    const MeshBuilder builder(inner, outer, n, 600);
    ASSERT_GT(builder.count(), 10);
    const ShoreSteps in = StepsOf(builder, inner, true), out = StepsOf(builder, outer, false);
    const double innerBend = MeanStep(in, true), outerBend = MeanStep(out, true);
    ASSERT_GT(innerBend, 0);
    ASSERT_GT(outerBend, 0);
    EXPECT_GT(outerBend, MeanStep(out, false));
    EXPECT_LT(innerBend, MeanStep(in, false));
    EXPECT_GT(outerBend, 1.5 * innerBend);

    // Given the other way round, the outer shore still steps further.
    const MeshBuilder mirrored(outer, inner, n, 600);
    const ShoreSteps mOut = StepsOf(mirrored, outer, true), mIn = StepsOf(mirrored, inner, false);
    EXPECT_GT(MeanStep(mOut, true), 1.5 * MeanStep(mIn, true));
}

// Each step of a sampled shore is the mean of five raw steps, each between
// 0.4 and 2.5 times the even step: neighbouring steps away from the ends
// differ by at most a fifth of that spread, even where the bend starts
// suddenly and the raw steps jump.
TEST(ShoreSampling, TheStepsAreSmoothedOverFivePoints)
{
    CubicSpline inner = BendShore(60), outer = BendShore(140);
    const int n = 61;
    const MeshBuilder builder(inner, outer, n, 600);
    const double even = 1.0 / (n - 1);
    for (bool left : {true, false})
    {
        SCOPED_TRACE(left ? "inner" : "outer");
        const ShoreSteps s = StepsOf(builder, left ? inner : outer, left);
        ASSERT_GT(s.step.size(), 10u);
        double rise = 0, widest = 0;
        for (size_t i = 3; i + 3 < s.step.size(); ++i)
        {
            widest = std::max(widest, std::fabs(s.step[i + 1] - s.step[i]));
            rise = std::max(rise, std::fabs(s.step[i] - s.step[2]));
        }
        EXPECT_LE(widest, (2.5 - 0.4) / 5 * even + 1e-12);
        // The bend did change the steps by more than one smoothed jump.
        EXPECT_GT(rise, 2 * widest);
    }
}
