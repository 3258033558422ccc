// Outlines on the unit-square grid: inside test, border weight and records.
#include "scene3d/lines/PointArray.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/lines/GPolyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
// Crossing number with half-open edges.
bool Crossing(const std::vector<GPoint>& poly, double x, double y)
{
    // Casts a ray from the point towards larger x and flips the answer at each edge it crosses, so
    // an odd number of crossings means inside.
    bool inside = false;
    const size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
        // The strict > on both ends counts a vertex at exactly height y with just one side, so a
        // ray through a shared vertex isn't counted twice. It also skips level edges, which keeps
        // yj - yi from being zero. For the edge (0,0)-(10,10) and y = 5 the crossing is at x = 5:
        // a point at x = 3 flips, one at x = 7 doesn't.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

double SegmentDistance(const GPoint& a, const GPoint& b, double x, double y)
{
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double len2 = ex * ex + ey * ey;
    // An edge of no length gets t = 0, so the distance is to its one point and nothing is divided
    // by zero.
    double t = len2 > 0 ? ((x - a.x) * ex + (y - a.y) * ey) / len2 : 0;
    // Clamping makes the nearest place an end of the edge when the foot of the perpendicular lies
    // past it. For (0,0)-(10,0) and the point (13,4), t = 1.3 becomes 1 and the distance is 5.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * ex - x, a.y + t * ey - y);
}

PointArray Make(const std::vector<GPoint>& poly)
{
    PointArray a(static_cast<unsigned short>(poly.size()));
    for (size_t i = 0; i < poly.size(); ++i)
        a[int(i)] = poly[i];
    // The rectangle is derived from the points, so it's set only after all of them are in place.
    a.set_bounding_rect();
    return a;
}

// A random star-shaped polygon around the middle of the square.
std::vector<GPoint> Star(std::mt19937& rng, int n)
{
    // With radii of 500 to 4800 around 5000, each coordinate stays between 200 and 9800, inside
    // the grid.
    std::uniform_real_distribution<double> r(500, 4800), jitter(-0.3, 0.3);
    std::vector<GPoint> poly;
    for (int i = 0; i < n; ++i)
    {
        // The jitter is less than half a step, so the vertices keep their angular order. With n =
        // 4 and i = 0 the angle falls between 18 and 72 degrees.
        const double a = (i + 0.5 + jitter(rng)) * 2 * M_PI / n;
        const double radius = r(rng);
        poly.emplace_back(int32_t(5000 + radius * std::cos(a)),
                          int32_t(5000 + radius * std::sin(a)));
    }
    return poly;
}
} // namespace

TEST(PointArray, InsideAndWeightAgreeWithIndependentTests)
{
    std::mt19937 rng(201);
    // Reaching 200 past each side of the grid also tests points off the square.
    std::uniform_int_distribution<int> coord(-200, 10200);
    int inside = 0;
    for (int round = 0; round < 40; ++round)
    {
        const std::vector<GPoint> poly = Star(rng, 3 + round % 12);
        PointArray a = Make(poly);
        a.set_delta(0.1);
        a.set_opacity(0.8);
        for (int k = 0; k < 250; ++k)
        {
            // y drawn before x, one a statement: arguments have no order.
            const int y = coord(rng), x = coord(rng);
            const GPoint p(x, y);
            double d = 1e300;
            // The modulo brings in the closing edge from the last vertex back to vertex 0.
            for (size_t i = 0; i < poly.size(); ++i)
                d = std::min(d, SegmentDistance(poly[i], poly[(i + 1) % poly.size()], p.x, p.y));
            if (d < 1e-9)
                continue; // on the outline
            const bool want = Crossing(poly, p.x, p.y);
            ASSERT_EQ(a.contains(p), want) << round << " " << p.x << "," << p.y;
            // Dividing by 10000 and multiplying back in float may land just below the whole
            // number, and the cast then drops a unit. The expected side is therefore worked out
            // for the converted point, not for p.
            EXPECT_EQ(
                a.contains(p.x / 10000.0f, p.y / 10000.0f),
                Crossing(poly, int32_t(p.x / 10000.0f * 10000), int32_t(p.y / 10000.0f * 10000)));
            inside += want;
            // d is in grid units, so the width of the band is read back from the array instead of
            // using the 0.1 passed in.
            double u = std::min(d / a.get_delta(), 1.0);
            u = u * u * (3 - 2 * u);
            // Opacity caps the smooth step and doesn't scale it: u = 0.25 gives 0.15625 unchanged,
            // while u = 0.9 gives 0.972, which is cut to 0.8.
            EXPECT_NEAR(a.get_weight(p), std::min(u, 0.8), 1e-4) << d;
        }
    }
    // Guards against a sample that lies nearly all outside, where agreement would prove little.
    EXPECT_GT(inside, 1000);

    // Edges along the border of the square do not fade.
    PointArray full = Make({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}});
    full.set_delta(0.1);
    // (0, 5000) lies right on the left edge, at distance 0, and must still have full weight.
    for (const GPoint& p : {GPoint(0, 5000), GPoint(1, 1), GPoint(5000, 9999)})
        EXPECT_FLOAT_EQ(full.get_weight(p), 1.0f);
    PointArray none = Make({{100, 100}, {900, 100}, {500, 900}});
    // With no band, even a point on a vertex has full weight.
    none.set_delta(0);
    EXPECT_FLOAT_EQ(none.get_weight(GPoint(100, 100)), 1.0f);
}

namespace
{
/// The weight as every edge's distance gives it, each edge measured.
float WeightOfEveryEdge(const std::vector<GPoint>& poly, double delta, double opacity,
                        const GPoint& p)
{
    const int n = int(poly.size());
    // An edge counts as border only if both ends are on or past the same side. (0,0)-(0,10000)
    // does; the diagonal (0,0)-(10000,10000) doesn't.
    const auto border = [](const GPoint& a, const GPoint& b)
    {
        const int g = PointArray::GridSize;
        return (a.x <= 0 && b.x <= 0) || (a.x >= g && b.x >= g) || (a.y <= 0 && b.y <= 0) ||
               (a.y >= g && b.y >= g);
    };
    // Stays at FLT_MAX if every edge is skipped, which then gives the full opacity below.
    float d = FLT_MAX;
    for (int i = 0; i < n; ++i)
    {
        const GPoint& a = poly[size_t(i)];
        const GPoint& b = poly[size_t((i + 1) % n)];
        if (border(a, b))
            continue;
        // Widened before subtracting: vertices near +-2000000000 can differ by 4000000000, more
        // than an int32 holds.
        const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
        const double len2 = ex * ex + ey * ey;
        if (len2 == 0)
            continue;
        const double wx = double(a.x) - p.x, wy = double(a.y) - p.y;
        const double t = -(ex * wx + ey * wy) / len2;
        // Past either end the distance is taken to a; b has its turn as the a of the next edge.
        // The test against 1 is made in float, so a t that exceeds 1 by less than float can show
        // still counts as on the edge. The caller compares exactly, so this rounding matters.
        const double dist = t < 0 || float(t) > 1 ? std::sqrt(wx * wx + wy * wy)
                                                  : std::hypot(t * ex + wx, t * ey + wy);
        d = std::min(d, float(dist));
    }
    // Also catches delta = 0 before the division below, since d is never negative.
    if (d >= delta)
        return float(opacity);
    double u = d / delta;
    u = u <= 0 ? 0 : std::min(u, 1.0);
    u = u * u * (3 - 2 * u);
    return float(std::min(u, opacity));
}
} // namespace

TEST(PointArray, WeightHasTheBitsOfEveryEdgeMeasured)
{
    // Bands narrow and as wide as the square, outlines of few and many
    // points, some on the border, some far beyond the grid.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-300, 10300), far(-2000000000, 2000000000);
    long faded = 0;
    for (int round = 0; round < 60; ++round)
    {
        std::vector<GPoint> poly = Star(rng, 3 + round % 40);
        if (round % 5 == 1)
        {
            // The closing edge from back to front now runs along the left side, so it must not
            // fade.
            poly.front() = GPoint(0, 0);
            poly.back() = GPoint(0, 10000);
        }
        if (round % 7 == 2)
        {
            const int y = far(rng), x = far(rng);
            poly[poly.size() / 2] = GPoint(x, y);
        }
        PointArray a = Make(poly);
        // Width goes by round % 3 and opacity by round % 2, so six rounds in a row cover every
        // pairing.
        a.set_delta(round % 3 == 0 ? 0.02 : round % 3 == 1 ? 0.3 : 3.0);
        a.set_opacity(round % 2 ? 1.0 : 0.7);
        for (int k = 0; k < 400; ++k)
        {
            const int y = coord(rng), x = coord(rng);
            const GPoint p(x, y);
            const float want = WeightOfEveryEdge(poly, a.get_delta(), a.get_opacity(), p);
            // Exact equality, not a tolerance: a change in the order of operations or in where
            // float replaces double can fail here.
            ASSERT_EQ(a.get_weight(p), want) << round << " " << x << "," << y;
            faded += want < float(a.get_opacity());
        }
    }
    // Of the 24000 points more than 5000 must lie in a fading band; elsewhere the weight is just
    // the opacity.
    EXPECT_GT(faded, 5000);
}

TEST(PointArray, RecordsOfEveryVersion)
{
    PointArray a = Make({{10, 20}, {9999, 30}, {400, 7000}});
    ompstream os;
    os << a;
    // Built with an explicit length because the record holds zero bytes.
    const std::string bytes(os.buffer(), size_t(os.length()));
    PointArray back;
    impstream is(bytes.data(), long(bytes.size()));
    is >> back;
    ompstream again;
    again << back;
    EXPECT_EQ(std::string(again.buffer(), size_t(again.length())), bytes);

    // Version 0: a bare count, old points, the rectangle computed.
    // Version 1: old points and an old rectangle.
    for (int version : {0, 1})
    {
        ompstream old;
        // A leading -1 marks version 1. Without it the first word is itself the count.
        if (version == 1)
            old.writeDWord(uint32_t(-1));
        old.writeDWord(2);
        for (const GPoint& p : {GPoint(5, 6), GPoint(300, -4)})
            p.write_old(old);
        // This rectangle deliberately doesn't fit the points, so a reader that recomputed it would
        // fail.
        if (version == 1)
            old.writeWord(1).writeWord(2).writeWord(3).writeWord(4);
        PointArray o;
        impstream in(old.buffer(), old.length());
        in >> o;
        ASSERT_EQ(o.count(), 2) << version;
        EXPECT_EQ(o[1].x, 300);
        EXPECT_EQ(o[1].y, -4);
        // Sides count both end points: 300 - 5 + 1 = 296 and 6 - (-4) + 1 = 11.
        const GRect want = version == 0 ? GRect(5, -4, 296, 11) : GRect(1, 2, 3, 4);
        EXPECT_EQ(o.get_rect().left(), want.left());
        EXPECT_EQ(o.get_rect().top(), want.top());
        EXPECT_EQ(o.get_rect().width(), want.width());
        EXPECT_EQ(o.get_rect().height(), want.height());
    }

    // A count beyond the data is refused and the array keeps its points.
    ompstream bad;
    // The count claims 2^30 points, and none follow.
    bad.writeDWord(uint32_t(-2)).writeDWord(1u << 30);
    impstream in(bad.buffer(), bad.length());
    EXPECT_THROW(in >> back, InvalidPStream_Exception);
    EXPECT_EQ(back.count(), 3);
    // So is a point no chart's outline can reach (its rectangle's sides
    // would overflow).
    ompstream far;
    far << Make({{10, 20}, {INT32_MAX, 30}, {INT32_MIN, 7000}});
    impstream farIn(far.buffer(), far.length());
    EXPECT_THROW(farIn >> back, InvalidPStream_Exception);
    EXPECT_EQ(back.count(), 3);
}

TEST(PointArray, CoordinatesBeyondTheGridStayAtItsEnds)
{
    // Vertices far off the chart (a damaged record) and points far off or
    // not numbers are held at +-2^29 of the grid, never wrapped round to
    // the other side, and the inside test stays exact there.
    const int32_t limit = 1 << 29;
    Polyangle wide(RGB_Color(0, 0, 0), 0);
    for (const Vector2D& v : {Vector2D(-1e300, -1e300), Vector2D(1e300, -1e300),
                              Vector2D(1e300, 1e300), Vector2D(-1e300, 1e300)})
        wide.add_point_data(v);
    PointArray a(&wide);
    EXPECT_EQ(a[0].x, -limit);
    EXPECT_EQ(a[2].y, limit);
    // 2^30 + 1, both ends counted, which still fits an int32.
    EXPECT_EQ(a.get_rect().width(), 2 * limit + 1);
    EXPECT_TRUE(a.contains(0.5f, 0.5f));
    // -3e5 would be -3e9 on the grid, so it's held at -2^29, on the left edge of the outline, and
    // counts as inside.
    EXPECT_TRUE(a.contains(-3e5f, 2e4f));
    EXPECT_TRUE(a.contains(1e30f, -1e30f)); // on its far corner

    Polyangle unit(RGB_Color(0, 0, 0), 0);
    for (const Vector2D& v : {Vector2D(0, 0), Vector2D(1, 0), Vector2D(1, 1), Vector2D(0, 1)})
        unit.add_point_data(v);
    PointArray b(&unit);
    EXPECT_TRUE(b.contains(0.5f, 0.5f));
    // Held at 2^29, still far right of the square's edge at 10000.
    EXPECT_FALSE(b.contains(1e30f, 0.5f));
    EXPECT_FALSE(b.contains(-1e30f, 0.5f));
    EXPECT_FALSE(b.contains(std::nanf(""), 0.5f));
}
