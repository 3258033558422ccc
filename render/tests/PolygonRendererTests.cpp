#include "render/ABE.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/Pyramidal_Z_Buffer.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include "math/GBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace rendertest;

namespace
{
struct Pt
{
    double x, y, z = 5.0;
};

/// A software renderer on a pixel-aligned parallel view (local (x, y, z)
/// lands on pixel position (x, y) at depth z) with a recording sink and a
/// constant evaluator that keeps the samples it shaded.
class Fixture
{
public:
    Fixture(int w, int h, int scheme, bool perspective = false, double focus = 0.0)
    {
        if (perspective)
        {
            GViewportInfo v(
                GViewportPlaneInfo(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(0, -1, 0)),
                GViewportWindowInfo(Vector2D(-w / 2.0, -h / 2.0), Vector2D(w, h)), 1, float(focus));
            v.setEyePosition(Vector3D(0, 0, focus)); // behind the view plane
            r.setProjectorInfo(ProjectorInfo(v, GPoint(w, h)));
        }
        else
            r.setProjectorInfo(PixelAlignedView(w, h));
        r.setIO(sink = new RecordingSink(w, h), true);
        r.setEvaluator(&eval, false);
        r.set_antialiasing_scheme(scheme);
        r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    }
    ~Fixture() { r.setEvaluator(nullptr, false); }

    void draw(const std::vector<Pt>& pts, bool clip = true, bool cull = false)
    {
        GRenderablePolygon poly(long(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i)
        {
            poly.at(long(i))->position = Vector3D(pts[i].x, pts[i].y, pts[i].z);
            poly.at(long(i))->normal = Vector3D(0, 0, -1);
        }
        r.putPolygon(poly, clip, cull);
    }

    /// Summed coverage per pixel of the samples written.
    std::map<std::pair<long, long>, double> coverage() const
    {
        std::map<std::pair<long, long>, double> m;
        for (const SinkRecord& rec : sink->of(SinkRecord::Point))
            m[{rec.x, rec.y}] += rec.sample.coverage;
        return m;
    }

    GFilledPolygonRenderer r;
    RecordingSink* sink;
    ConstantEvaluator eval;
};

double Area(const std::vector<Pt>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i)
        a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return std::fabs(a) / 2;
}
} // namespace

TEST(PolygonRenderer, SettingsAndSchemes)
{
    GFilledPolygonRenderer r;
    EXPECT_EQ(r.get_renderer_type(), GFilledPolygonRenderer::Flat);
    EXPECT_TRUE(r.get_smoothed_normal());
    r.set_antialiasing_scheme(5);
    EXPECT_EQ(r.get_x_antialiasing(), 8);
    EXPECT_EQ(r.get_y_antialiasing(), 4);
    EXPECT_EQ(r.get_xy_antialiasing(), 32);
    EXPECT_TRUE(r.use_antialiasing_mask());
    r.set_antialiasing_scheme(0);
    EXPECT_EQ(r.get_xy_antialiasing(), 1);
    EXPECT_FALSE(r.use_antialiasing_mask());
    EXPECT_NE(r.cast_to_(GFilledPolygonRenderer::gTypeInfo_), nullptr);
    EXPECT_NE(r.cast_to_(GRenderer::gTypeInfo_), nullptr);
}

TEST(ScanConversion, HalfPixelEdgesAndTheOneSampleRule)
{
    {
        Fixture f(16, 16, 1);
        f.draw({{2.5, 1}, {6, 1}, {6, 5}, {2.5, 5}});
        int edgePixels = 0;
        for (const SinkRecord& rec : f.sink->of(SinkRecord::Point))
        {
            if (rec.x != 2)
            {
                EXPECT_EQ(rec.sample.coverage, 1.0f);
                EXPECT_EQ(rec.sample.mask, 0xFFFFFFFFul);
                continue;
            }
            ++edgePixels;
            EXPECT_NEAR(rec.sample.coverage, 0.5, 1e-12);
            EXPECT_EQ(rec.sample.mask, 0x0F0F0F0Ful);
        }
        EXPECT_EQ(edgePixels, 4);
        EXPECT_EQ(f.sink->of(SinkRecord::Point).size(), 16u);
        for (const SurfaceLocalParameters& s : f.eval.shaded)
        {
            if (s.output.x == 2)
            {
                EXPECT_NEAR(s.position.x, 2.75, 1e-6); // the centroid of the covered half
            }
        }
    }
    // One sample: the centre decides.
    for (const auto& c : {std::pair{3.49, true}, std::pair{3.51, false}})
    {
        Fixture f(16, 16, 0);
        f.draw({{c.first, 1}, {6, 1}, {6, 3}, {c.first, 3}});
        EXPECT_EQ(f.sink->pixels(SinkRecord::Point).count({3, 1}) == 1, c.second) << c.first;
        for (const SinkRecord& rec : f.sink->of(SinkRecord::Point))
        {
            EXPECT_EQ(rec.sample.mask, 1ul);
            EXPECT_EQ(rec.sample.coverage, 1.0f);
        }
    }
    // A sliver too thin for a centroid keeps its tiny area.
    Fixture f(8, 8, 1);
    f.draw({{2.2, 3.5}, {2.8, 3.5}, {2.8, 3.5 + 2e-7}});
    const auto points = f.sink->of(SinkRecord::Point);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].sample.coverage, 0.6e-7, 1e-12);
    ASSERT_EQ(f.eval.shaded.size(), 1u);
    EXPECT_GE(f.eval.shaded[0].position.x, 2.0);
    EXPECT_LE(f.eval.shaded[0].position.x, 3.0);
}

// The summed coverage of random sub-pixel triangles equals their exact area,
// no pixel is written twice, and the weights of boundary samples never
// extrapolate.
TEST(ScanConversion, CoverageOfRandomTrianglesIsTheirArea)
{
    std::mt19937 rng(1216);
    std::uniform_real_distribution<double> pos(4.0, 36.0), small(-3.0, 3.0);
    for (int trial = 0; trial < 300; ++trial)
    {
        Fixture f(40, 40, 1);
        const Pt a{pos(rng), pos(rng)};
        std::vector<Pt> tri = trial % 2
                                  ? std::vector<Pt>{a, {pos(rng), pos(rng)}, {pos(rng), pos(rng)}}
                                  : std::vector<Pt>{a,
                                                    {a.x + small(rng), a.y + small(rng)},
                                                    {a.x + small(rng), a.y + small(rng)}};
        if (Area(tri) < 1e-3)
            continue;
        GRenderablePolygon poly(3);
        for (int i = 0; i < 3; ++i)
        {
            poly.at(i)->position = Vector3D(tri[size_t(i)].x, tri[size_t(i)].y, 5.0 + i);
            poly.at(i)->u = i == 1 ? 1.0f : 0.0f;
            poly.at(i)->v = i == 2 ? 1.0f : 0.0f;
        }
        f.r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
        double sum = 0;
        for (const auto& [pixel, c] : f.coverage())
        {
            EXPECT_LE(c, 1.0 + 1e-12);
            sum += c;
        }
        EXPECT_EQ(f.coverage().size(), f.sink->of(SinkRecord::Point).size());
        // Coverages are floats.
        EXPECT_NEAR(sum, Area(tri), 1e-7 * double(1 + f.coverage().size())) << "trial " << trial;
        for (const SurfaceLocalParameters& s : f.eval.shaded)
        {
            EXPECT_GE(s.u, -1e-6f);
            EXPECT_GE(s.v, -1e-6f);
            EXPECT_LE(s.u + s.v, 1.0f + 1e-6f);
            EXPECT_LE(s.output.min_depth, s.output.depth + 1e-5f);
            EXPECT_GE(s.output.max_depth, s.output.depth - 1e-5f);
        }
    }
}

// Small convex polygons, with many edges crossing a pixel, cover their exact
// area, and the samples, placed at the centroids of the covered parts,
// weighted by their coverage sum to the polygon's own moments.
TEST(ScanConversion, SmallPolygonsCoverTheirAreaAroundTheirCentroid)
{
    std::mt19937 rng(1919);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n : {4, 5, 6, 8, 12})
        for (double radius : {0.2, 0.45, 0.9, 2.5})
            for (int trial = 0; trial < 12; ++trial)
            {
                Fixture f(16, 16, 1);
                const double cx = 6.0 + unit(rng), cy = 6.0 + unit(rng);
                const double turn = 6.283185307179586 * unit(rng);
                std::vector<Pt> pts;
                for (int k = 0; k < n; ++k)
                {
                    const double a = turn + 6.283185307179586 * (k + 0.3 * unit(rng)) / n;
                    pts.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
                }
                f.draw(pts);
                // The polygon's area and first moments.
                double twice = 0, mx = 0, my = 0;
                for (size_t i = 0; i < pts.size(); ++i)
                {
                    const Pt& p = pts[i];
                    const Pt& q = pts[(i + 1) % pts.size()];
                    const double c = p.x * q.y - q.x * p.y;
                    twice += c;
                    mx += (p.x + q.x) * c;
                    my += (p.y + q.y) * c;
                }
                const double area = std::fabs(twice) / 2;
                double sum = 0, sx = 0, sy = 0;
                for (const SurfaceLocalParameters& s : f.eval.shaded)
                {
                    sum += s.output.coverage;
                    sx += s.output.coverage * s.position.x;
                    sy += s.output.coverage * s.position.y;
                }
                const std::string what =
                    std::to_string(n) + " sides, radius " + std::to_string(radius);
                const double tolerance = 1e-6 * double(1 + f.eval.shaded.size());
                EXPECT_EQ(f.eval.shaded.size(), f.sink->of(SinkRecord::Point).size()) << what;
                EXPECT_NEAR(sum, area, tolerance) << what;
                EXPECT_NEAR(sx, mx / (3 * twice) * area, 10 * tolerance) << what;
                EXPECT_NEAR(sy, my / (3 * twice) * area, 10 * tolerance) << what;
            }
}

// Pixels crossed by one edge, or by two meeting outside them, at many
// angles and offsets: the covered part's area and centroid against the
// pixel square clipped by the polygon here, in long double.
TEST(ScanConversion, PixelsCrossedByEdgesCoverTheirExactPart)
{
    static constexpr long kPx = 30, kPy = 30;
    // The pixel square cut by each edge: area and centroid.
    const auto exact =
        [](const std::vector<Pt>& poly, long double& area, long double& cx, long double& cy)
    {
        long double orient = 0;
        for (size_t i = 0; i < poly.size(); ++i)
        {
            const Pt& p = poly[i];
            const Pt& q = poly[(i + 1) % poly.size()];
            orient += (long double)p.x * q.y - (long double)q.x * p.y;
        }
        std::vector<std::pair<long double, long double>> part = {
            {kPx, kPy}, {kPx + 1, kPy}, {kPx + 1, kPy + 1}, {kPx, kPy + 1}};
        for (size_t i = 0; i < poly.size() && !part.empty(); ++i)
        {
            const Pt& p = poly[i];
            const Pt& q = poly[(i + 1) % poly.size()];
            const auto side = [&](const std::pair<long double, long double>& v)
            {
                const long double s = ((long double)q.x - p.x) * (v.second - p.y) -
                                      ((long double)q.y - p.y) * (v.first - p.x);
                return orient > 0 ? s : -s;
            };
            std::vector<std::pair<long double, long double>> out;
            for (size_t k = 0; k < part.size(); ++k)
            {
                const auto& a = part[k];
                const auto& b = part[(k + 1) % part.size()];
                const long double fa = side(a), fb = side(b);
                if (fa >= 0)
                    out.push_back(a);
                if ((fa >= 0) != (fb >= 0))
                {
                    const long double t = fa / (fa - fb);
                    out.push_back(
                        {a.first + t * (b.first - a.first), a.second + t * (b.second - a.second)});
                }
            }
            part = out;
        }
        long double twice = 0, sx = 0, sy = 0;
        for (size_t k = 0; k < part.size(); ++k)
        {
            const auto& a = part[k];
            const auto& b = part[(k + 1) % part.size()];
            const long double c = a.first * b.second - b.first * a.second;
            twice += c;
            sx += (a.first + b.first) * c;
            sy += (a.second + b.second) * c;
        }
        area = std::fabs(twice) / 2;
        cx = twice != 0 ? sx / (3 * twice) - kPx : 0;
        cy = twice != 0 ? sy / (3 * twice) - kPy : 0;
    };
    // A triangle with one edge on the line through `p` at `angle`, the
    // polygon on its left, its other corners 20 pixels away; with `wedge`,
    // a second edge through `p` turned by `wedge` meets it at `p`.
    const auto polygon = [](Pt p, double angle, double wedge)
    {
        const double dx = std::cos(angle), dy = std::sin(angle);
        if (wedge == 0.0)
            return std::vector<Pt>{{p.x - 20 * dx, p.y - 20 * dy},
                                   {p.x + 20 * dx, p.y + 20 * dy},
                                   {p.x - 20 * dy, p.y + 20 * dx}};
        const double ex = std::cos(angle + wedge), ey = std::sin(angle + wedge);
        return std::vector<Pt>{p, {p.x + 20 * dx, p.y + 20 * dy}, {p.x + 20 * ex, p.y + 20 * ey}};
    };
    struct Case
    {
        Pt through;
        double angle, wedge;
    };
    std::vector<Case> cases;
    const double pi = 3.141592653589793;
    for (int k = 0; k < 48; ++k)
        for (double offset : {-0.65, -0.4, -0.1, 0.0, 0.05, 0.3, 0.62})
        {
            const double angle = 2 * pi * (k + 0.37) / 48;
            // Through the pixel's centre moved across the line by `offset`.
            cases.push_back(
                {{kPx + 0.5 - offset * std::sin(angle), kPy + 0.5 + offset * std::cos(angle)},
                 angle,
                 0.0});
        }
    for (double tilt : {0.0, 1e-9, -1e-9, 1e-5})
        for (int quarter = 0; quarter < 4; ++quarter)
            for (double at : {0.0, 0.2, 0.5, 0.999, 1.0})
            {
                // Nearly horizontal and vertical lines, on a side and across.
                const double angle = quarter * pi / 2 + tilt;
                cases.push_back({{kPx + 0.3, kPy + at}, angle, 0.0});
                cases.push_back({{kPx + at, kPy + 0.7}, angle, 0.0});
            }
    for (int corner = 0; corner < 4; ++corner)
        for (double angle : {0.3, 0.785398163397448, 1.2, 2.0, 3.5, 5.0})
            cases.push_back(
                {{double(kPx + (corner & 1)), double(kPy + (corner >> 1))}, angle, 0.0});
    // Wedges whose apex lies outside the pixel, their edges across it.
    for (int k = 0; k < 24; ++k)
        for (double wedge : {0.05, 0.3})
        {
            const double angle = 2 * pi * (k + 0.21) / 24;
            cases.push_back({{kPx + 0.5 - 2.0 * std::cos(angle + wedge / 2),
                              kPy + 0.5 - 2.0 * std::sin(angle + wedge / 2)},
                             angle,
                             wedge});
        }

    for (const Case& c : cases)
    {
        const std::vector<Pt> poly = polygon(c.through, c.angle, c.wedge);
        long double area, cx, cy;
        exact(poly, area, cx, cy);
        Fixture f(64, 64, 1);
        f.draw(poly);
        const std::string what = "through (" + std::to_string(c.through.x) + ", " +
                                 std::to_string(c.through.y) + ") at " + std::to_string(c.angle) +
                                 ", wedge " + std::to_string(c.wedge);
        const auto cover = f.coverage();
        const auto it = cover.find({kPx, kPy});
        const double got = it == cover.end() ? 0.0 : it->second;
        EXPECT_NEAR(got, double(area), 1e-7) << what;
        if (area < 1e-4)
            continue;
        const SurfaceLocalParameters* sample = nullptr;
        for (const SurfaceLocalParameters& s : f.eval.shaded)
            if (s.output.x == kPx && s.output.y == kPy)
                sample = &s;
        ASSERT_NE(sample, nullptr) << what;
        EXPECT_NEAR(sample->position.x - kPx, double(cx), 5e-6) << what; // float weights
        EXPECT_NEAR(sample->position.y - kPy, double(cy), 5e-6) << what; // float weights
    }
}

// Two triangles sharing an edge cover every pixel of their quad exactly as
// the quad does: areas add up and masks (and single samples) never overlap.
TEST(ScanConversion, TrianglesSharingAnEdgeCoverEachPixelOnce)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> d(-4.0, 4.0);
    for (int scheme : {1, 0})
        for (int trial = 0; trial < 60; ++trial)
        {
            const std::vector<Pt> quad = {{5 + d(rng), 5 + d(rng)},
                                          {30 + d(rng), 4 + d(rng)},
                                          {33 + d(rng), 28 + d(rng)},
                                          {6 + d(rng), 31 + d(rng)}};
            Fixture whole(40, 40, scheme), a(40, 40, scheme), b(40, 40, scheme);
            whole.draw(quad);
            a.draw({quad[0], quad[1], quad[2]});
            b.draw({quad[2], quad[3], quad[0]});
            std::map<std::pair<long, long>, unsigned long> masks;
            std::map<std::pair<long, long>, double> sum;
            for (Fixture* part : {&a, &b})
                for (const SinkRecord& rec : part->sink->of(SinkRecord::Point))
                {
                    unsigned long& m = masks[std::pair<long, long>(rec.x, rec.y)];
                    EXPECT_EQ(m & rec.sample.mask, 0ul) << rec.x << "," << rec.y;
                    m |= rec.sample.mask;
                    sum[std::pair<long, long>(rec.x, rec.y)] += rec.sample.coverage;
                }
            const auto wholeCover = whole.coverage();
            if (scheme == 0)
            {
                EXPECT_EQ(sum.size(), wholeCover.size());
            }
            for (const SinkRecord& rec : whole.sink->of(SinkRecord::Point))
            {
                const std::pair<long, long> pixel(rec.x, rec.y);
                EXPECT_EQ(masks[pixel], rec.sample.mask) << rec.x << "," << rec.y;
                EXPECT_NEAR(sum[pixel], rec.sample.coverage, 1e-6);
            }
        }
}

TEST(ScanConversion, DegenerateAndOutsidePolygons)
{
    Fixture f(20, 20, 1);
    f.draw({{1, 1}, {5, 5}, {9, 9}}); // collinear
    EXPECT_TRUE(f.sink->records.empty());
    // Beyond the raster with clipping off: nothing outside is written.
    f.r.use_3D_clipping(false);
    f.draw({{-30, -10}, {50, 2}, {5, 60}});
    f.draw({{-1e12, -1e11}, {3e12, 2}, {5, 4e13}});
    f.r.set_increase(1.0);
    f.r.set_antialiasing_scheme(0);
    f.draw({{-1e12, -1e11}, {3e12, 2}, {5, 4e13}});
    ASSERT_FALSE(f.sink->records.empty());
    for (const SinkRecord& rec : f.sink->records)
    {
        EXPECT_GE(rec.x, 0);
        EXPECT_GE(rec.y, 0);
        EXPECT_LT(rec.x, 20);
        EXPECT_LT(rec.y, 20);
    }
}

// On a tilted quad seen in perspective, every interior sample lies on the
// quad where the ray through its pixel centre meets it, and its depth and
// texture coordinate are those of that point.
TEST(ScanConversion, PerspectiveCorrectInterpolationOnATiltedQuad)
{
    for (int scheme : {1, 0})
    {
        Fixture f(64, 48, scheme, true, 40.0);
        ASSERT_TRUE(f.r.isPerspective());
        ASSERT_EQ(f.r.get_focus_distance(), 40.0);
        // A quad from depth 5 (near edge) to depth 120 (far edge).
        GRenderablePolygon poly(4);
        const Vector3D corners[4] = {{-20, -15, 5}, {20, -15, 5}, {60, 45, 120}, {-60, 45, 120}};
        for (int i = 0; i < 4; ++i)
        {
            poly.at(i)->position = corners[i];
            poly.at(i)->u = float(corners[i].z); // u follows the depth along the quad
        }
        f.r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
        int checked = 0;
        for (const SurfaceLocalParameters& s : f.eval.shaded)
        {
            const Vector2D p = f.r.getPoint(s.position);
            const double z = f.r.getDepth(s.position);
            EXPECT_NEAR(s.u, s.position.z, 1e-3);
            if (scheme == 0 || s.output.coverage < 1.0f)
            {
                // Boundary samples sit at the centroid of the covered part.
                EXPECT_GE(p.x, s.output.x - 1e-4);
                EXPECT_LE(p.x, s.output.x + 1 + 1e-4);
                EXPECT_GE(p.y, s.output.y - 1e-4);
                EXPECT_LE(p.y, s.output.y + 1 + 1e-4);
                continue;
            }
            EXPECT_NEAR(p.x, s.output.x + 0.5, 1e-4);
            EXPECT_NEAR(p.y, s.output.y + 0.5, 1e-4);
            EXPECT_NEAR(s.output.depth, z, 1e-4 * z);
            ++checked;
        }
        EXPECT_GT(checked, scheme != 0 ? 100 : -1);
        // The depth range of a wholly covered pixel is that of the plane at
        // its corners, where the rays through the corners meet the quad.
        const Vector3D eye = f.r.focusLocalPoint();
        const Vector3D n = (corners[1] - corners[0]) * (corners[3] - corners[0]);
        const auto cornerDepth = [&](long x, long y)
        {
            const Vector3D q = f.r.pixelToLocal(int32_t(x), int32_t(y));
            const double k = ((corners[0] - eye) & n) / ((q - eye) & n);
            return f.r.getDepth(eye + (q - eye) * k);
        };
        int ranges = 0;
        for (const SinkRecord& rec : f.sink->of(SinkRecord::Point))
        {
            EXPECT_LT(rec.sample.min_depth, rec.sample.max_depth);
            if (scheme == 0 || rec.sample.coverage < 1.0f)
                continue;
            const double z[4] = {cornerDepth(rec.x, rec.y), cornerDepth(rec.x + 1, rec.y),
                                 cornerDepth(rec.x, rec.y + 1), cornerDepth(rec.x + 1, rec.y + 1)};
            EXPECT_NEAR(rec.sample.min_depth, *std::min_element(z, z + 4), 1e-4 * z[0]);
            EXPECT_NEAR(rec.sample.max_depth, *std::max_element(z, z + 4), 1e-4 * z[0]);
            ++ranges;
        }
        EXPECT_GT(ranges, scheme != 0 ? 100 : -1);
    }
}

TEST(ScanConversion, PointSamplingFillsRowsBetweenRoundedEdges)
{
    Fixture f(16, 16, 0);
    f.r.set_increase(1.0);
    f.draw({{2.2, 1.2}, {6.7, 1.2}, {6.7, 4.6}, {2.2, 4.6}});
    std::set<std::pair<long, long>> expected;
    for (long y = 1; y <= 4; ++y)
        for (long x = 2; x <= 7; ++x)
            expected.insert({x, y});
    EXPECT_EQ(f.sink->pixels(SinkRecord::Point), expected);
    for (const SinkRecord& rec : f.sink->of(SinkRecord::Point))
        EXPECT_EQ(rec.sample.min_depth, rec.sample.max_depth);
}

// An interrupted drawing hands over the samples it counted before the
// interruption, the first of the whole drawing's, whether it stops among
// wholly covered pixels or among pixels an edge crosses (shaded a run at a
// time: those of the run so far are shaded and handed over).
TEST(PolygonRenderer, InterruptionAbandonsThePolygon)
{
    const struct
    {
        const char* what;
        int w, h;
        std::vector<Pt> pts;
    } cases[] = {
        {"wholly covered", 128, 128, {{1, 1}, {120, 1}, {120, 120}, {1, 120}}},
        // A band thinner than a pixel, about forty pixels of a row each.
        {"edge pixels", 512, 64, {{0.3, 0.5}, {511.7, 20.5}, {511.7, 21.2}, {0.3, 1.2}}},
    };
    for (const auto& c : cases)
    {
        Fixture whole(c.w, c.h, 1);
        whole.draw(c.pts);
        const std::vector<SinkRecord> all = whole.sink->of(SinkRecord::Point);
        ASSERT_GT(all.size(), 600u) << c.what;
        Fixture f(c.w, c.h, 1);
        int polls = 0;
        f.r.setInterruptFunc([](GRenderer&, void* data) { return ++*static_cast<int*>(data) >= 2; },
                             &polls);
        f.draw(c.pts);
        EXPECT_EQ(polls, 2) << c.what;
        EXPECT_TRUE(f.r.interrupted()) << c.what;
        const std::vector<SinkRecord> got = f.sink->of(SinkRecord::Point);
        ASSERT_EQ(got.size(), 512u) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
        {
            ASSERT_EQ(std::pair(got[i].x, got[i].y), std::pair(all[i].x, all[i].y)) << c.what;
            ASSERT_EQ(got[i].sample.coverage, all[i].sample.coverage) << c.what;
            ASSERT_EQ(got[i].sample.depth, all[i].sample.depth) << c.what;
        }
        EXPECT_EQ(f.eval.calls, 512) << c.what;
    }
}

TEST(PolygonRenderer, SurfaceIdIsNegativeExactlyForFacesTurnedAwayFromTheEye)
{
    // Seeded cameras (perspective and parallel) and local systems (turned,
    // scaled, some mirrored) look at triangles in front of them: a sample's
    // id is negative exactly when the triangle's own normal, (p1 - p0) x
    // (p2 - p0) in local coordinates, turns away from the eye.
    std::mt19937 rng(105);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const auto randomUnit = [&]
    {
        // Every vector and matrix of the test drawn from its last argument to
        // its first, one a statement: arguments have no order of their own.
        Vector3D v;
        do
        {
            const double z = u(rng), y = u(rng), x = u(rng);
            v = Vector3D(x, y, z);
        } while (v.sqlength() < 0.01 || v.sqlength() > 1);
        return v.normalized();
    };
    int drawn[2] = {0, 0}, mirrored = 0;
    for (int i = 0; i < 80; ++i)
    {
        GFilledPolygonRenderer r;
        const double pz = u(rng) * 50, py = u(rng) * 50, px = u(rng) * 50;
        const Vector3D pos(px, py, pz), n = randomUnit();
        Vector3D up = randomUnit();
        up = (up - n * (up & n)).normalized();
        r.set_resolution(GPoint(64, 48), true);
        r.setCameraInfo(CameraParameters_Info(pos, n, up, 20.0f, i % 3 == 2 ? 0.0f : 0.9f));
        const double sz = u(rng) < 0 ? -0.8 : 0.8, sy = 1 + u(rng) * 0.5;
        const double sx = u(rng) < 0 ? -1.5 : 1.5;
        const double angle = u(rng) * 3;
        const Vector3D axis = randomUnit();
        const double tz = u(rng), ty = u(rng), tx = u(rng);
        const Matrix3D local = Matrix3D::shift(Vector3D(tx, ty, tz) * 30) *
                               Matrix3D::rot(axis, angle) * Matrix3D::scale(sx, sy, sz);
        r.setLocalCSMatrix(local);
        mirrored += r.GetLocalCSMatrixParity();
        RecordingSink* sink = new RecordingSink(64, 48);
        r.setIO(sink, true);
        ConstantEvaluator eval;
        r.setEvaluator(&eval, false);
        r.set_renderer_type(GFilledPolygonRenderer::PerPixel);

        const Vector3D centre = local.inversed() * (pos + n * (12 + 6 * u(rng)));
        GRenderablePolygon poly(3);
        for (int k = 0; k < 3; ++k)
        {
            const double z = u(rng), y = u(rng), x = u(rng);
            poly.at(k)->position = centre + Vector3D(x, y, z) * 4;
        }
        const Vector3D p0 = poly.at(0)->position;
        const Vector3D normal = (poly.at(1)->position - p0) * (poly.at(2)->position - p0);
        const double facing = normal.normalized() & r.fromLocalPointToEye(p0);
        if (std::fabs(facing) < 0.05)
            continue; // nearly edge-on
        r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
        r.setEvaluator(nullptr, false);
        const auto points = sink->of(SinkRecord::Point);
        if (points.empty())
            continue;
        ++drawn[facing > 0];
        for (const SinkRecord& rec : points)
            ASSERT_EQ(rec.sample.surface_id, facing > 0 ? 1 : -1)
                << "case " << i << ", facing " << facing << ", mirrored "
                << r.GetLocalCSMatrixParity();
    }
    EXPECT_GT(drawn[0], 10);
    EXPECT_GT(drawn[1], 10);
    EXPECT_GT(mirrored, 10);
}

TEST(PolygonRenderer, CullingDisplacementAndRendererTypes)
{
    // Parallel view: normals pointing away from the eye are culled.
    Fixture f(16, 16, 1);
    GRenderablePolygon poly(3);
    const Vector3D pts[3] = {{1, 1, 5}, {9, 1, 5}, {1, 9, 5}};
    const Vector3D toEye = f.r.fromLocalPointToEye(pts[0]);
    for (int i = 0; i < 3; ++i)
    {
        poly.at(i)->position = pts[i];
        poly.at(i)->normal = -toEye;
    }
    GRenderablePolygon copy(poly);
    f.r.putPolygon(copy, GRenderer::kClipToView, GRenderer::kCullBack);
    EXPECT_TRUE(f.sink->records.empty());
    // Environment rendering keeps back faces and shades those seen from
    // behind with mirrored eye directions, keeping their negative id.
    f.r.setEnvRendering(true);
    const Matrix3D mirror = Matrix3D::scale(1, 1, -1);
    f.r.setEnvMirrorMatrix(&mirror);
    bool seenBack = false, seenFront = false;
    for (int winding = 0; winding < 2; ++winding)
    {
        copy = poly;
        if (winding)
            std::swap(copy.at(1)->position, copy.at(2)->position);
        f.eval.shaded.clear();
        f.sink->forget();
        f.r.putPolygon(copy, GRenderer::kClipToView, GRenderer::kCullBack);
        const auto points = f.sink->of(SinkRecord::Point);
        ASSERT_FALSE(points.empty());
        ASSERT_EQ(points.size(), f.eval.shaded.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            const SurfaceLocalParameters& shaded = f.eval.shaded[i];
            EXPECT_GT(shaded.output.surface_id, 0);
            const bool back = points[i].sample.surface_id < 0;
            (back ? seenBack : seenFront) = true;
            const Vector3D eye = f.r.fromLocalPointToEye(shaded.position);
            const Vector3D expected = back ? mirror.dir_product(eye) : eye;
            EXPECT_NEAR((shaded.eye_direction - expected).length(), 0.0, 1e-9);
        }
    }
    EXPECT_TRUE(seenBack);
    EXPECT_TRUE(seenFront);
    f.r.setEnvRendering(false);

    // Perspective: -0.05 at every vertex is kept.
    Fixture p(32, 32, 1, true, 50.0);
    GRenderablePolygon tilted(3);
    const Vector3D q[3] = {{-5, -5, 10}, {5, -5, 10}, {0, 5, 10}};
    for (int i = 0; i < 3; ++i)
    {
        const Vector3D e = p.r.fromLocalPointToEye(q[i]);
        // A unit normal whose dot product with the eye direction is -0.05.
        Vector3D side = e * Vector3D(1, 0, 0);
        side.normalize();
        tilted.at(i)->position = q[i];
        tilted.at(i)->normal = e * -0.05 + side * std::sqrt(1 - 0.05 * 0.05);
    }
    p.r.putPolygon(tilted, GRenderer::kClipToView, GRenderer::kCullBack);
    EXPECT_FALSE(p.sink->records.empty());

    // Flat shading calls the evaluator once; per vertex three times.
    Fixture t(16, 16, 1);
    t.r.set_renderer_type(GFilledPolygonRenderer::Flat);
    t.draw({{1, 1}, {9, 1}, {1, 9}});
    EXPECT_EQ(t.eval.calls, 1);
    t.r.set_renderer_type(GFilledPolygonRenderer::PerVertex);
    t.draw({{1, 1}, {9, 1}, {1, 9}});
    EXPECT_EQ(t.eval.calls, 4);

    // putTriangle draws plain colour and restores the settings.
    t.sink->forget();
    t.r.putTriangle(Vector3D(1, 1, 5), Vector3D(9, 1, 5), Vector3D(1, 9, 5),
                    RGB_Color(200, 10, 20));
    EXPECT_EQ(t.eval.calls, 4);
    EXPECT_EQ(t.r.get_renderer_type(), GFilledPolygonRenderer::PerVertex);
    EXPECT_TRUE(t.r.get_shading());
    const auto pixels = t.sink->of(SinkRecord::Pixel);
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(t.sink->of(SinkRecord::Point).empty());
    for (const SinkRecord& rec : pixels)
        EXPECT_EQ(rec.rgb, RGB_Color(200, 10, 20));
}

namespace
{
/// Displaces only the first vertex and counts the offers.
class RefusingDisplacer : public ConstantEvaluator
{
public:
    bool modify_position(SurfaceLocalParameters& s, GRenderer&) override
    {
        ++offers;
        if (offers > 1)
            return false;
        s.position.z += 1.0;
        return true;
    }
    int offers = 0;
};

/// A depth-buffer sink whose rectangle test asks a pyramidal buffer.
class PyramidSink : public GRendererZBufferInputOutput
{
public:
    explicit PyramidSink(Pyramidal_Z_Buffer& z) : GRendererZBufferInputOutput(z), pyramid(z) {}
    bool can_clip_by_z_buffer() const override { return true; }
    bool is_clip_by_z_buffer(const GRect& r, float nearest) const override
    {
        return pyramid.clipped_by_depth(r, nearest);
    }
    using GRendererZBufferInputOutput::is_clip_by_z_buffer;
    Pyramidal_Z_Buffer& pyramid;
};
} // namespace

TEST(PolygonRenderer, ADisplacementRefusingASecondVertexEndsTheOffers)
{
    Fixture f(16, 16, 1);
    RefusingDisplacer d;
    f.r.setEvaluator(&d, false);
    f.r.use_3D_clipping(false);
    f.draw({{1, 1}, {9, 1}, {9, 9}, {1, 9}}, false);
    EXPECT_EQ(d.offers, 2);
    f.r.setEvaluator(nullptr, false);
}

// Samples go through a depth-buffer sink: the nearer polygon wins in either
// order, and a box behind the drawn polygon is not visible once the sink
// tests rectangles against a pyramidal buffer.
TEST(PolygonRenderer, DepthBuffersKeepTheNearestSurface)
{
    Pyramidal_Z_Buffer z(32, 32);
    GFilledPolygonRenderer r;
    r.setProjectorInfo(PixelAlignedView(32, 32));
    r.setIO(new PyramidSink(z), true);
    ConstantEvaluator red(GFColor(1, 0, 0)), blue(GFColor(0, 0, 1));
    const auto quad = [&](double depth, ConstantEvaluator& e)
    {
        r.setEvaluator(&e, false);
        GRenderablePolygon p(4);
        const Vector3D c[4] = {{0, 0, depth}, {32, 0, depth}, {32, 32, depth}, {0, 32, depth}};
        for (int i = 0; i < 4; ++i)
            p.at(i)->position = c[i];
        r.putPolygon(p, GRenderer::kClipToView, GRenderer::kBothSides);
    };
    GBox behind(GBasicBox(Vector3D(4, 4, 20), Vector3D(12, 12, 30)));
    EXPECT_TRUE(r.isBoxVisible(behind));
    quad(10, red);
    quad(15, blue);
    EXPECT_EQ(z.GetPixel(16, 16), RGB_Color(255, 0, 0));
    EXPECT_FLOAT_EQ(z.GetDepth(16, 16), 10.0f);
    EXPECT_FALSE(r.isBoxVisible(behind));
    EXPECT_TRUE(r.isBoxVisible(GBox(GBasicBox(Vector3D(4, 4, 2), Vector3D(12, 12, 30)))));
    quad(5, blue);
    EXPECT_EQ(z.GetPixel(3, 29), RGB_Color(0, 0, 255));
    r.setEvaluator(nullptr, false);
}

namespace
{
/// A sample class with a field of its own, interpolated like u.
class TaggedSample : public SurfaceLocalParameters
{
public:
    float tag = 0.0f;
    void assign(const SurfaceLocalParameters& s) override
    {
        SurfaceLocalParameters::assign(s);
        if (auto* t = static_cast<const TaggedSample*>(s.cast_to_(gTypeInfo_)))
            tag = t->tag;
    }
    SurfaceLocalParameters& operator+=(const SurfaceLocalParameters& s) override
    {
        SurfaceLocalParameters::operator+=(s);
        tag += static_cast<const TaggedSample&>(s).tag;
        return *this;
    }
    SurfaceLocalParameters& operator-=(const SurfaceLocalParameters& s) override
    {
        SurfaceLocalParameters::operator-=(s);
        tag -= static_cast<const TaggedSample&>(s).tag;
        return *this;
    }
    SurfaceLocalParameters& operator*=(float f) override
    {
        SurfaceLocalParameters::operator*=(f);
        tag *= f;
        return *this;
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(TaggedSample, SurfaceLocalParameters, nullptr)

/// Checks that every sample is a TaggedSample whose tag follows u.
class TagChecker : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
    {
        auto* t = static_cast<TaggedSample*>(s.cast_to_(TaggedSample::gTypeInfo_));
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->tag, s.u, 1e-5);
        ++samples;
    }
    int samples = 0;
};
} // namespace

// Vertex classes of their own are interpolated through their own operators.
TEST(ScanConversion, SamplesOfDerivedVertexClasses)
{
    Fixture f(24, 24, 1);
    TagChecker checker;
    f.r.setEvaluator(&checker, false);
    GRenderablePolygon poly(3, &TaggedSample::gMetaClass_);
    const Vector3D corners[3] = {{2, 2, 5}, {20, 3, 5}, {4, 21, 5}};
    for (int i = 0; i < 3; ++i)
    {
        auto* v = static_cast<TaggedSample*>(poly.at(i));
        v->position = corners[i];
        v->u = float(i) * 0.5f;
        v->tag = v->u;
    }
    f.r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
    EXPECT_GT(checker.samples, 100);
    f.r.setEvaluator(nullptr, false);
}

// A polygon far larger than the view is cut by the clipping planes; the
// pieces that remain still cover every pixel of the raster exactly once,
// whatever the polygon's size.
TEST(ScanConversion, HugePolygonsCutByTheViewStillCoverTheRaster)
{
    for (bool perspective : {false, true})
        for (double size : {3e5, 1e8, 5e9})
        {
            Fixture f(32, 24, 1, perspective, 40.0);
            const double z = 30.0;
            f.draw({{-size, -size * 0.7, z},
                    {size * 0.9, -size, z},
                    {size, size * 1.1, z},
                    {-size * 1.2, size, z}});
            const auto cover = f.coverage();
            EXPECT_EQ(cover.size(), 32u * 24u) << size << (perspective ? " perspective" : "");
            int partial = 0;
            for (const auto& [pixel, c] : cover)
                partial += std::fabs(c - 1.0) > 1e-5;
            EXPECT_EQ(partial, 0) << size << (perspective ? " perspective" : "");
        }
}

// With clipping off, a vertex in the eye's plane cannot be projected: the
// polygon is skipped and the next one is drawn.
TEST(PolygonRenderer, AVertexInTheEyePlaneSkipsThePolygon)
{
    Fixture f(32, 32, 1, true, 40.0);
    f.r.use_3D_clipping(false);
    const Vector3D eye = f.r.focusLocalPoint();
    const Pt far1{eye.x + 5, eye.y, eye.z + 10}, far2{eye.x, eye.y + 5, eye.z + 10};
    EXPECT_NO_THROW(f.draw({{eye.x - 5, eye.y - 5, eye.z}, far1, far2}, false));
    EXPECT_NO_THROW(f.draw({{eye.x, eye.y, eye.z}, far1, far2}, false));
    EXPECT_TRUE(f.sink->records.empty());
    f.draw({{-5, -5, 10}, {5, -5, 10}, {0, 5, 10}}, false);
    EXPECT_FALSE(f.sink->of(SinkRecord::Point).empty());
}

namespace
{
/// A depth-buffer sink that takes runs of samples one by one.
class PerSampleZSink : public GRendererZBufferInputOutput
{
public:
    using GRendererZBufferInputOutput::GRendererZBufferInputOutput;
    void set_points(const SurfaceOutputParameters* s, long count) override
    {
        for (long i = 0; i < count; ++i)
            set_point(s[i]);
    }
};

struct SpanCase
{
    const char* name;
    std::vector<Pt> pts;
};

const SpanCase kSpanCases[] = {
    {"large", {{3.3, 2.1, 5}, {45.7, 9.2, 9}, {12.4, 37.8, 20}}},
    {"sliver", {{1.2, 10.1, 5}, {46.8, 12.9, 6}, {1.5, 10.6, 7}}},
    {"subpixel", {{20.2, 20.3, 5}, {20.9, 20.4, 6}, {20.5, 20.95, 7}}},
    {"cut by the raster", {{-10.5, -6.2, 8}, {30.3, 4.4, 9}, {8.8, 60.1, 10}}},
    {"axis-aligned quad", {{4, 30, 5}, {40, 30, 5}, {40, 38, 12}, {4, 38, 12}}},
    {"pentagon", {{24, 3.5, 5}, {36.2, 12, 6}, {31.7, 25.3, 7}, {16.1, 25.5, 8}, {11.6, 12.2, 9}}},
};
} // namespace

// The fast path of plain samples (whole runs of samples, nothing shaded one
// by one) gives what the general per-sample path gives a vertex class of
// its own, and a depth buffer written a run at a time holds what it holds
// when written sample by sample (and plain-coloured triangles pixel by
// pixel).
TEST(ScanConversion, SpanOutputMatchesPerSampleOutput)
{
    constexpr int W = 48, H = 40;
    for (bool perspective : {false, true})
        for (int scheme : {1, 0})
            for (auto type : {GFilledPolygonRenderer::PerVertex, GFilledPolygonRenderer::PerPixel})
                for (const SpanCase& c : kSpanCases)
                    for (bool bent : {false, true})
                    {
                        const std::string what =
                            std::string(c.name) + (bent ? " bent" : "") +
                            (perspective ? " perspective" : "") + " scheme " +
                            std::to_string(scheme) +
                            (type == GFilledPolygonRenderer::PerPixel ? " per pixel" : "");
                        const auto polygon =
                            [&](const GMetaClass* vertexClass, float lastOpacity = 1.0f)
                        {
                            GRenderablePolygon poly(long(c.pts.size()), vertexClass);
                            for (size_t i = 0; i < c.pts.size(); ++i)
                            {
                                SurfaceLocalParameters* v = poly.at(long(i));
                                v->position = Vector3D(c.pts[i].x - (perspective ? W / 2.0 : 0.0),
                                                       c.pts[i].y - (perspective ? H / 2.0 : 0.0),
                                                       c.pts[i].z);
                                v->normal = bent ? Vector3D(0.2 * double(i), -0.1 * double(i), -1)
                                                 : Vector3D(0, 0, -1);
                                // Bent polygons also have colours beyond 0 to 1.
                                v->output.color =
                                    bent ? GFColor(1.4f - 0.5f * float(i), -0.3f + 0.4f * float(i),
                                                   0.5f)
                                         : GFColor(0.1f * float(i), 1.0f - 0.15f * float(i), 0.5f);
                                v->output.opacity = i + 1 == c.pts.size() ? lastOpacity : 1.0f;
                            }
                            return poly;
                        };
                        const auto render =
                            [&](Fixture& f, const GMetaClass* vertexClass, float lastOpacity = 1.0f)
                        {
                            f.r.set_renderer_type(type);
                            if (type != GFilledPolygonRenderer::PerPixel)
                                f.r.setEvaluator(nullptr, false);
                            GRenderablePolygon poly = polygon(vertexClass, lastOpacity);
                            f.r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
                        };
                        Fixture plain(W, H, scheme, perspective, 40.0),
                            general(W, H, scheme, perspective, 40.0);
                        render(plain, nullptr);
                        render(general, &TaggedSample::gMetaClass_);
                        const auto a = plain.sink->of(SinkRecord::Point);
                        const auto b = general.sink->of(SinkRecord::Point);
                        ASSERT_EQ(a.size(), b.size()) << what;
                        if (scheme != 0)
                        {
                            EXPECT_FALSE(a.empty()) << what;
                        }
                        for (size_t i = 0; i < a.size(); ++i)
                        {
                            const SurfaceOutputParameters &p = a[i].sample, &q = b[i].sample;
                            ASSERT_EQ(std::pair(p.x, p.y), std::pair(q.x, q.y))
                                << what << " sample " << i;
                            EXPECT_EQ(p.mask, q.mask) << what;
                            EXPECT_EQ(p.coverage, q.coverage) << what;
                            EXPECT_EQ(p.depth, q.depth) << what;
                            EXPECT_EQ(p.min_depth, q.min_depth) << what;
                            EXPECT_EQ(p.max_depth, q.max_depth) << what;
                            EXPECT_EQ(p.surface_id, q.surface_id) << what;
                            EXPECT_NEAR(p.color.red, q.color.red, 1e-6) << what;
                            EXPECT_NEAR(p.color.green, q.color.green, 1e-6) << what;
                            EXPECT_NEAR(p.color.blue, q.color.blue, 1e-6) << what;
                            EXPECT_NEAR(p.opacity, q.opacity, 1e-6) << what;
                        }
                        // What the evaluator was given: the same normals, bit for
                        // bit where every corner has the same one (both paths add
                        // exact zeros to it).
                        ASSERT_EQ(plain.eval.shaded.size(), general.eval.shaded.size()) << what;
                        for (size_t i = 0; i < plain.eval.shaded.size(); ++i)
                        {
                            const SurfaceLocalParameters &p = plain.eval.shaded[i],
                                                         &q = general.eval.shaded[i];
                            if (!bent)
                            {
                                ASSERT_EQ(p.normal, q.normal) << what << " sample " << i;
                            }
                            EXPECT_NEAR((p.normal - q.normal).length(), 0.0, 1e-12)
                                << what << " sample " << i;
                            EXPECT_NEAR((p.position - q.position).length(), 0.0, 1e-9)
                                << what << " sample " << i;
                            EXPECT_NEAR((p.eye_direction - q.eye_direction).length(), 0.0, 1e-9)
                                << what;
                            EXPECT_EQ(p.output.min_depth, q.output.min_depth)
                                << what << " sample " << i;
                        }
                        plain.r.setEvaluator(nullptr, false);
                        general.r.setEvaluator(nullptr, false);

                        // Depth buffers, a plain one and one of a derived class;
                        // opaque and partly translucent, at an origin and without.
                        for (bool pyramid : {false, true})
                            for (float lastOpacity : {1.0f, 0.4f})
                                for (GPoint origin : {GPoint(0, 0), GPoint(5, -3)})
                                {
                                    std::unique_ptr<Z_Buffer> runs, single;
                                    if (pyramid)
                                    {
                                        runs = std::make_unique<Pyramidal_Z_Buffer>(W, H);
                                        single = std::make_unique<Pyramidal_Z_Buffer>(W, H);
                                    }
                                    else
                                    {
                                        runs = std::make_unique<Z_Buffer>(W, H);
                                        single = std::make_unique<Z_Buffer>(W, H);
                                    }
                                    for (auto [buffer, perSample] : {std::pair{runs.get(), false},
                                                                     std::pair{single.get(), true}})
                                    {
                                        Fixture f(W, H, scheme, perspective, 40.0);
                                        f.r.setIO(perSample
                                                      ? new PerSampleZSink(*buffer)
                                                      : new GRendererZBufferInputOutput(*buffer),
                                                  true);
                                        f.r.getIO()->set_origin(origin);
                                        render(f, nullptr, lastOpacity);
                                        // A second, nearer copy of half the polygon tests depths.
                                        f.r.set_renderer_type(GFilledPolygonRenderer::PerVertex);
                                        f.r.setEvaluator(nullptr, false);
                                        GRenderablePolygon near = polygon(nullptr);
                                        near.at(0)->position.z -= 3.0;
                                        near.at(1)->position.z += 3.0;
                                        near.at(0)->output.color = GFColor(1, 0, 0);
                                        f.r.putPolygon(near, GRenderer::kClipToView,
                                                       GRenderer::kBothSides);
                                        // A plain-coloured triangle across both, nearer
                                        // at one corner and farther at another.
                                        const GRenderablePolygon whole = polygon(nullptr);
                                        const auto corner = [&](long i, double dz)
                                        { return whole.at(i)->position + Vector3D(0, 0, dz); };
                                        f.r.putTriangle(corner(0, -1.5), corner(1, -6.0),
                                                        corner(2, 2.0), RGB_Color(30, 200, 90));
                                    }
                                    for (int x = 0; x < W; ++x)
                                        for (int y = 0; y < H; ++y)
                                        {
                                            ASSERT_EQ(runs->GetPixel(x, y), single->GetPixel(x, y))
                                                << what << " opacity " << lastOpacity << " origin "
                                                << origin.x << " at " << x << "," << y;
                                            ASSERT_EQ(runs->GetDepth(x, y), single->GetDepth(x, y))
                                                << what << " at " << x << "," << y;
                                        }
                                }
                    }
}

namespace
{
/// The Lambert evaluator shading a row one sample per call.
class OneByOneLambert : public LambertEvaluator
{
public:
    using LambertEvaluator::LambertEvaluator;
    void calculate_colors(SurfaceLocalParameters* const* samples, long count,
                          GRenderer& renderer) override
    {
        GRendererEvaluator::calculate_colors(samples, count, renderer);
    }
};

/// Keeps the pixels of each row of samples it is given, and the longest
/// with pixels an edge crosses (only those are partly covered).
class RowRecorder : public ConstantEvaluator
{
public:
    void calculate_colors(SurfaceLocalParameters* const* samples, long count,
                          GRenderer& renderer) override
    {
        std::vector<std::pair<long, long>>& row = rows.emplace_back();
        for (long i = 0; i < count; ++i)
            row.emplace_back(samples[i]->output.x, samples[i]->output.y);
        if (std::any_of(samples, samples + count,
                        [](const SurfaceLocalParameters* s) { return s->output.coverage < 1.0f; }))
            longestEdge = std::max(longestEdge, count);
        ConstantEvaluator::calculate_colors(samples, count, renderer);
    }
    std::vector<std::vector<std::pair<long, long>>> rows;
    long longestEdge = 0;
};
} // namespace

// Samples shaded a row per call give the picture and depths they give shaded
// one by one, bit for bit, with bent normals (some of length 0), in parallel
// and perspective views and both coverage schemes; each row handed over is a
// run of pixels of one row from left to right, pixels an edge crosses too,
// and every sample is shaded once.
TEST(ScanConversion, RowsOfSamplesAreShadedAsOneByOne)
{
    constexpr int W = 160, H = 96;
    std::mt19937 rng(56);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::array<Pt, 3>> tris(60);
    std::vector<std::array<Vector3D, 3>> normals(tris.size());
    for (size_t t = 0; t < tris.size(); ++t)
        for (int k = 0; k < 3; ++k)
        {
            tris[t][k] =
                Pt{u(rng) * W * 1.2 - 0.1 * W, u(rng) * H * 1.2 - 0.1 * H, 5 + 30 * u(rng)};
            if (t % 7 == 3)
                continue;
            // Drawn from the last coordinate to the first, one a statement.
            const double z = -0.2 - u(rng), y = u(rng) - 0.5, x = u(rng) - 0.5;
            normals[t][k] = Vector3D(x, y, z);
        }
    for (bool perspective : {false, true})
        for (int scheme : {0, 1})
        {
            const std::string what = std::string(perspective ? "perspective" : "parallel") +
                                     " scheme " + std::to_string(scheme);
            const auto render = [&](GRendererEvaluator& eval, Z_Buffer& z)
            {
                Fixture f(W, H, scheme, perspective, 60.0);
                f.r.setIO(new PerSampleZSink(z), true);
                f.r.setEvaluator(&eval, false);
                GRenderablePolygon poly(3);
                for (size_t t = 0; t < tris.size(); ++t)
                {
                    poly.setCount(3);
                    for (int k = 0; k < 3; ++k)
                    {
                        const Pt& p = tris[t][k];
                        poly.at(k)->position = Vector3D(p.x - (perspective ? W / 2.0 : 0.0),
                                                        p.y - (perspective ? H / 2.0 : 0.0), p.z);
                        poly.at(k)->normal = normals[t][k];
                    }
                    f.r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
                }
                f.r.setEvaluator(nullptr, false);
                return f.r.get_pixel_count();
            };
            const Vector3D light(0.3, -0.4, -1);
            LambertEvaluator rows(GFColor(0.9f, 0.7f, 0.5f), light, 0.2f);
            OneByOneLambert single(GFColor(0.9f, 0.7f, 0.5f), light, 0.2f);
            Z_Buffer a(W, H), b(W, H);
            render(rows, a);
            render(single, b);
            EXPECT_EQ(rows.calls, single.calls) << what;
            long lit = 0;
            for (int x = 0; x < W; ++x)
                for (int y = 0; y < H; ++y)
                {
                    ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y))
                        << what << " at " << x << "," << y;
                    ASSERT_EQ(a.GetDepth(x, y), b.GetDepth(x, y))
                        << what << " at " << x << "," << y;
                    lit += a.GetDepth(x, y) != b.get_max_allowed_depth();
                }
            EXPECT_GT(lit, W * H / 2) << what;

            RowRecorder recorder;
            Z_Buffer c(W, H);
            const long samples = render(recorder, c);
            size_t shaded = 0, longest = 0;
            for (const auto& row : recorder.rows)
            {
                ASSERT_FALSE(row.empty()) << what;
                for (size_t i = 1; i < row.size(); ++i)
                {
                    ASSERT_GT(row[i].first, row[i - 1].first) << what;
                    ASSERT_EQ(row[i].second, row[0].second) << what;
                }
                shaded += row.size();
                longest = std::max(longest, row.size());
            }
            EXPECT_EQ(recorder.calls, samples) << what;
            EXPECT_EQ(long(shaded), samples) << what;
            EXPECT_GT(longest, 1u) << what;
            if (scheme != 0) // one sample a pixel covers it wholly or not at all
                EXPECT_GT(recorder.longestEdge, 1) << what;
        }
}

// A sample behind what a plain depth buffer holds at its pixel is never
// shaded, and the picture and depths are those of a sink that shades and
// tests every sample, bit for bit: overlapping triangles, opaque and
// translucent, both coverage schemes, at an origin and without.
TEST(ScanConversion, SamplesBehindTheDepthBufferAreNotShaded)
{
    constexpr int W = 96, H = 64;
    std::mt19937 rng(91);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::array<Pt, 3>> tris(40);
    for (auto& t : tris)
        for (Pt& p : t)
            p = Pt{u(rng) * W * 1.2 - 0.1 * W, u(rng) * H * 1.2 - 0.1 * H, 5 + 30 * u(rng)};
    const Vector3D light(0.3, -0.4, -1);
    for (int scheme : {0, 1})
        for (GPoint origin : {GPoint(0, 0), GPoint(4, -3)})
        {
            const std::string what =
                "scheme " + std::to_string(scheme) + " origin " + std::to_string(origin.x);
            const auto render = [&](Z_Buffer& z, bool perSample)
            {
                LambertEvaluator opaque(GFColor(0.9f, 0.7f, 0.5f), light, 0.2f),
                    translucent(GFColor(0.2f, 0.5f, 0.9f), light, 0.2f, 0.6f);
                Fixture f(W, H, scheme);
                f.r.setIO(perSample ? new PerSampleZSink(z) : new GRendererZBufferInputOutput(z),
                          true);
                f.r.getIO()->set_origin(origin);
                for (size_t t = 0; t < tris.size(); ++t)
                {
                    f.r.setEvaluator(t % 5 == 2 ? &translucent : &opaque, false);
                    f.draw({tris[t][0], tris[t][1], tris[t][2]});
                }
                f.r.setEvaluator(nullptr, false);
                return std::pair(long(opaque.calls + translucent.calls), f.r.get_pixel_count());
            };
            Z_Buffer direct(W, H), each(W, H);
            const auto [shaded, samples] = render(direct, false);
            const auto [shadedEach, samplesEach] = render(each, true);
            EXPECT_EQ(samples, samplesEach) << what;
            EXPECT_EQ(shadedEach, samplesEach) << what;
            EXPECT_LT(shaded, shadedEach * 9 / 10) << what;
            for (int x = 0; x < W; ++x)
                for (int y = 0; y < H; ++y)
                {
                    ASSERT_EQ(direct.GetPixel(x, y), each.GetPixel(x, y))
                        << what << " at " << x << "," << y;
                    ASSERT_EQ(direct.GetDepth(x, y), each.GetDepth(x, y))
                        << what << " at " << x << "," << y;
                }
        }
}

// In perspective each sample of a row sees the eye along its own direction
// to the eye point, made unit as Vector3D::normalized makes it, bit for bit.
TEST(ScanConversion, RowsOfSamplesSeeTheEyeAlongTheirOwnDirection)
{
    Fixture f(64, 48, 1, true, 60.0);
    GRenderablePolygon poly(3);
    const Pt corners[3] = {{-30, -20, 10}, {28, -15, 25}, {-5, 22, 40}};
    const Vector3D normals[3] = {{0.2, 0.1, -1}, {-0.3, 0.2, -1}, {0.1, -0.4, -0.8}};
    for (int k = 0; k < 3; ++k)
    {
        poly.at(k)->position = Vector3D(corners[k].x, corners[k].y, corners[k].z);
        poly.at(k)->normal = normals[k];
    }
    f.r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
    ASSERT_GT(f.eval.shaded.size(), 500u);
    const Vector3D eye = f.r.focusLocalPoint();
    for (const SurfaceLocalParameters& s : f.eval.shaded)
    {
        const Vector3D want = (eye - s.position).normalized();
        ASSERT_EQ(s.eye_direction.x, want.x) << s.output.x << "," << s.output.y;
        ASSERT_EQ(s.eye_direction.y, want.y) << s.output.x << "," << s.output.y;
        ASSERT_EQ(s.eye_direction.z, want.z) << s.output.x << "," << s.output.y;
    }
}

namespace
{
/// Makes every sample it shades into an element of its own, as a shader
/// carrying a volume does, unless the sample already has one; counts the
/// samples that arrived carrying an element.
class ElementMakingEvaluator : public GRendererEvaluator
{
public:
    explicit ElementMakingEvaluator(A_Buffer& buffer) : m_buffer(buffer) {}
    void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = GFColor(0.2f, 0.4f, 0.8f);
        s.output.opacity = 0.5f;
        if (s.output.element)
        {
            ++arrivedWithElement;
            return;
        }
        s.output.element = ABV_C::create(m_buffer.getPMR(), s.output.min_depth, s.output.max_depth,
                                         s.output.opacity, s.output.color, s.output.surface_id,
                                         s.output.mask, s.output.coverage, s.output.depth);
        ++made;
    }
    int made = 0;
    int arrivedWithElement = 0;

private:
    A_Buffer& m_buffer;
};
} // namespace

// A sample handed to the A-buffer with an element of its shader's making
// gives the element away: the next sample the renderer shades comes
// without one, so that no element is put into two pixels (or twice into
// one), whatever the way of scanning.
TEST(PolygonRenderer, EachShadedSampleMakesItsOwnElement)
{
    constexpr int kElemW = 24, kElemH = 20;
    const struct
    {
        int scheme;
        double increase;
        const char* what;
    } cases[] = {
        {0, 0.0, "point sampling"},
        {0, 1.0, "point sampling between rounded edges"},
        {1, 0.0, "coverage"},
    };
    for (const auto& c : cases)
    {
        A_Buffer a(kElemW, kElemH);
        a.ClearBuffer(RGB_Color(0, 0, 0));
        GFilledPolygonRenderer r;
        r.setProjectorInfo(PixelAlignedView(kElemW, kElemH));
        r.setIO(new GRendererABufferInputOutput(a), true);
        ElementMakingEvaluator eval(a);
        r.setEvaluator(&eval, false);
        r.set_antialiasing_scheme(c.scheme);
        r.set_increase(c.increase);
        r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
        // A quad with straight and slanted edges, so that whole pixels and
        // pixels an edge crosses are both shaded.
        GRenderablePolygon poly(4);
        const Vector3D corners[4] = {
            {2.3, 1.5, 8}, {20.6, 3.2, 8}, {18.1, 17.7, 8}, {3.4, 15.2, 8}};
        for (int i = 0; i < 4; ++i)
        {
            poly.at(i)->position = corners[i];
            poly.at(i)->normal = Vector3D(0, 0, -1);
        }
        r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
        r.setEvaluator(nullptr, false);
        EXPECT_EQ(eval.arrivedWithElement, 0) << c.what;
        EXPECT_GT(eval.made, 150) << c.what;
        // Every pixel the quad covers wholly holds the blue half of it.
        long blue = 0;
        for (int y = 0; y < kElemH; ++y)
            for (int x = 0; x < kElemW; ++x)
                blue += A_Buffer::getCount(a.getPixelInfo(x, y)) > 0;
        EXPECT_GT(blue, 150) << c.what;
    }
}
