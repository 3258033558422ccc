/*
 * Checks a cubic spline with tension against an independent solver, then its editing, change
 * callbacks, streaming and copying. Points and tension are set first and coeff turns them into
 * coefficients, after which get evaluates; make keeps that order for the tests. get also takes an
 * interval hint by reference, which it updates, so one variable can serve a run of calls.
 */
#include "math/SimpleSpline.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// What get answers outside the points' range or with no points: the largest float, held as a
// double.
const double kLargestFloat = 3.4028234663852886e+38;

SimpleSpline make(const std::vector<double>& x, const std::vector<double>& y, double tension)
{
    SimpleSpline s(int(x.size()));
    for (size_t i = 0; i < x.size(); ++i)
        s.set_point(int(i), x[i], y[i]);
    s.set_tension(tension);
    s.coeff();
    return s;
}

// The textbook clamped cubic spline (end slopes 0) through the points:
// second derivatives M from the full system, solved densely.
struct ClampedSpline
{
    std::vector<double> x, y, M;
    ClampedSpline(const std::vector<double>& xs, const std::vector<double>& ys) : x(xs), y(ys)
    {
        size_t n = x.size();
        std::vector<std::vector<double>> A(n, std::vector<double>(n + 1, 0.0));
        auto h = [&](size_t i) { return x[i + 1] - x[i]; };
        auto s = [&](size_t i) { return (y[i + 1] - y[i]) / h(i); };
        // Each row is one equation for M with its right side in column n. The first and last set
        // the end slopes to 0. For points (0, 0) and (1, 1) they read 2 M0 + M1 = 6 and M0 + 2 M1
        // = -6, so M = (6, -6).
        A[0][0] = 2 * h(0), A[0][1] = h(0), A[0][n] = 6 * s(0);
        for (size_t i = 1; i + 1 < n; ++i)
        {
            A[i][i - 1] = h(i - 1);
            A[i][i] = 2 * (h(i - 1) + h(i));
            A[i][i + 1] = h(i);
            A[i][n] = 6 * (s(i) - s(i - 1));
        }
        A[n - 1][n - 2] = h(n - 2), A[n - 1][n - 1] = 2 * h(n - 2), A[n - 1][n] = -6 * s(n - 2);
        for (size_t c = 0; c < n; ++c)
        {
            // Takes the largest entry left in the column as pivot, then clears the column above
            // and below it, so no back substitution is needed.
            size_t p = c;
            for (size_t r = c; r < n; ++r)
                if (std::fabs(A[r][c]) > std::fabs(A[p][c]))
                    p = r;
            std::swap(A[c], A[p]);
            for (size_t r = 0; r < n; ++r)
                if (r != c)
                {
                    double f = A[r][c] / A[c][c];
                    for (size_t k = c; k <= n; ++k)
                        A[r][k] -= f * A[c][k];
                }
        }
        for (size_t i = 0; i < n; ++i)
            M.push_back(A[i][n] / A[i][i]);
    }
    double operator()(double t) const
    {
        size_t k = 1;
        while (k + 1 < x.size() && t > x[k])
            ++k;
        double h = x[k] - x[k - 1], a = x[k] - t, b = t - x[k - 1];
        return M[k - 1] * a * a * a / (6 * h) + M[k] * b * b * b / (6 * h) +
               (y[k - 1] / h - M[k - 1] * h / 6) * a + (y[k] / h - M[k] * h / 6) * b;
    }
};

int gCalls = 0;
void *gLastInfo = nullptr, *gLastData = nullptr;
void onChange(GCallBackReason reason, void* info, void* data)
{
    ++gCalls;
    gLastInfo = info;
    gLastData = data;
}
} // namespace

TEST(SimpleSpline, TensionOneIsTheClampedCubicSpline)
{
    SimpleSpline two = make({0, 1}, {0, 1}, 1.0);
    int hint = 0;
    EXPECT_NEAR(two.get(0.5, hint), 0.5, 1e-15);
    // S shape: 3t^2 - 2t^3, slope 0 at both ends.
    EXPECT_NEAR(two.get(0.25, hint), 3 * 0.0625 - 2 * 0.015625, 1e-15);
    double e = 1e-6;
    EXPECT_NEAR((two.get(e, hint) - two.get(0, hint)) / e, 0.0, 1e-5);
    EXPECT_NEAR((two.get(1, hint) - two.get(1 - e, hint)) / e, 0.0, 1e-5);

    const std::vector<double> x = {-1.0, 0.2, 0.5, 2.0, 2.25, 4.0};
    const std::vector<double> y = {3.0, -1.0, 0.5, 0.5, 2.0, -2.0};
    SimpleSpline s = make(x, y, 1.0);
    ClampedSpline ref(x, y);
    hint = 0;
    // A step of 1/16 is exact in binary, so t lands on 4.0 itself and never just past the end,
    // where get would answer kLargestFloat.
    for (double t = -1.0; t <= 4.0; t += 0.0625)
        EXPECT_NEAR(s.get(t, hint), ref(t), 1e-12) << t;
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(s.get(x[i], hint), y[i], 1e-14);

    // Tension divides the curvature term: the distance to the polyline
    // shrinks by the tension.
    SimpleSpline tight = make(x, y, 4.0);
    for (double t : {-0.5, 0.3, 1.1, 3.0})
    {
        // interval names the right end of the interval, so the segment runs from k - 1 to k.
        int k = s.interval(t, 0);
        double lin = y[k - 1] + (y[k] - y[k - 1]) * (t - x[k - 1]) / (x[k] - x[k - 1]);
        EXPECT_NEAR(tight.get(t, hint) - lin, (s.get(t, hint) - lin) / 4.0, 1e-14);
    }
}

TEST(SimpleSpline, IntervalsAndOutside)
{
    SimpleSpline s = make({0, 1, 2, 3}, {0, 1, 0, 1}, 2.0);
    int hint = 0;
    EXPECT_EQ(s.get(-0.1, hint), kLargestFloat);
    EXPECT_EQ(hint, 0);
    EXPECT_EQ(s.get(3.1, hint), kLargestFloat);
    EXPECT_EQ(s.get(3.0, hint), 1.0);
    EXPECT_EQ(hint, 3);
    // The second argument is only where the search starts: wrong hints still give the right
    // interval, and 0 means below the first point.
    EXPECT_EQ(s.interval(0.0, 0), 1);
    EXPECT_EQ(s.interval(1.5, 3), 2);
    EXPECT_EQ(s.interval(2.5, 1), 3);
    EXPECT_EQ(s.interval(3.0, 2), 3);
    EXPECT_EQ(s.interval(-2.0, 2), 0);
}

TEST(SimpleSpline, AddAndRemoveKeepOrderAndCallBack)
{
    SimpleSpline::RegisterCallback(SimpleSpline::spline_changed, onChange, &gCalls);
    SimpleSpline s = make({0, 10}, {0, 5}, 1.0);
    gCalls = 0;
    // The span is 10, so the smallest gap is 0.01; a point 0.005 from the first is dropped without
    // a call.
    s.add_point(0.005, 3.0); // closer than 0.001 of the span
    EXPECT_EQ(s.get_points_num(), 2);
    EXPECT_EQ(gCalls, 0);
    s.add_point(4.0, 2.0);
    EXPECT_EQ(s.get_points_num(), 3);
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(gLastInfo, &s);
    EXPECT_EQ(gLastData, &gCalls);
    int hint = 0;
    EXPECT_NEAR(s.get(4.0, hint), 2.0, 1e-14);

    // Points beyond either end keep the abscissas ascending.
    s.add_point(12.0, 1.0);
    s.add_point(-3.0, 1.0);
    ASSERT_EQ(s.get_points_num(), 5);
    double px = 0, py = 0, last = -1e300;
    for (int i = 0; i < 5; ++i)
    {
        s.get_point(i, px, py);
        EXPECT_GT(px, last);
        last = px;
    }
    EXPECT_NEAR(s.get(12.0, hint), 1.0, 1e-14);

    // The abscissas are now -3, 0, 4, 10, 12. Removing the one at 0 is the fourth reported change,
    // after three additions.
    s.remove_point(1);
    EXPECT_EQ(s.get_points_num(), 4);
    EXPECT_EQ(gCalls, 4);
    SimpleSpline two = make({0, 1}, {0, 1}, 1.0);
    // A spline keeps at least two points: the removal does nothing and reports nothing.
    two.remove_point(0);
    EXPECT_EQ(two.get_points_num(), 2);
    EXPECT_EQ(gCalls, 4);
    SimpleSpline::UnRegisterCallback(SimpleSpline::spline_changed, onChange, &gCalls);
    s.add_point(7.0, 0.0);
    EXPECT_EQ(gCalls, 4);
}

TEST(SimpleSpline, DefaultSplineBecomesUsable)
{
    SimpleSpline s;
    int hint = 0;
    EXPECT_EQ(s.get(0.5, hint), kLargestFloat); // no points yet
    s.set_point(0, 1, 1);                       // ignored, nothing to set
    s.set_points_num(2);
    s.set_point(0, 0, 1);
    s.set_point(1, 1, 1);
    s.coeff();
    EXPECT_NEAR(s.get(0.5, hint), 1.0, 1e-15);
    EXPECT_THROW(s.set_points_num(-1), GLibraryException);
}

TEST(SimpleSpline, StreamRoundTripAndRefusal)
{
    SimpleSpline s = make({0, 0.5, 2, 3}, {1, -1, 4, 0}, 3.0);
    ompstream os;
    s.write(os);
    // One byte, a 4-byte count at offset 1 with its low byte first, 16 bytes a point and 16 more:
    // 85 in all.
    ASSERT_EQ(os.length(), 1 + 4 + 4 * 16 + 16);
    EXPECT_EQ(os.buffer()[1], 4);

    impstream is(os.buffer(), os.length());
    SimpleSpline r;
    r.read(is);
    int h1 = 0, h2 = 0;
    for (double t = 0; t <= 3; t += 0.1)
        EXPECT_EQ(r.get(t, h1), s.get(t, h2));

    std::vector<char> bad(os.buffer(), os.buffer() + os.length());
    // At 16 bytes a point this count needs 0x400000040 bytes, which cut to 32 bits is 64, just the
    // size of the four points present. A size check in 32 bits would let it pass.
    bad[4] = 0x40; // a count of 0x40000004
    impstream big(bad.data(), long(bad.size()));
    SimpleSpline b = make({0, 1}, {0, 1}, 1.0);
    EXPECT_THROW(b.read(big), InvalidPStream_Exception);
    // A refused read leaves the spline as it was, here with its two points.
    EXPECT_EQ(b.get_points_num(), 2);
    impstream cut(os.buffer(), os.length() - 3);
    EXPECT_THROW(b.read(cut), InvalidPStream_Exception);
    EXPECT_EQ(b.get_points_num(), 2);

    // Through the meta-class and a cloned copy.
    std::unique_ptr<GStreamable> c(s.clone());
    SimpleSpline* cs = g_cast<SimpleSpline>(c.get());
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->get(1.0, h1), s.get(1.0, h2));
}

TEST(SimpleSpline, CopiesAreDeep)
{
    // Held on the heap so that the source can be changed and then destroyed while the copies live
    // on; a shared array would show in their values.
    auto s = std::make_unique<SimpleSpline>(make({0, 1, 2}, {0, 1, 0}, 1.0));
    SimpleSpline copy(*s);
    SimpleSpline assigned;
    assigned = *s;
    assigned = assigned;
    s->set_point(1, 1, 9);
    s->coeff();
    s.reset();
    int hint = 0;
    EXPECT_NEAR(copy.get(1.0, hint), 1.0, 1e-15);
    EXPECT_NEAR(assigned.get(1.0, hint), 1.0, 1e-15);
    copy.add_point(1.5, 3);
    EXPECT_EQ(assigned.get_points_num(), 3);
}
