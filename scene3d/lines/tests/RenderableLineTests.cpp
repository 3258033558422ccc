// Renderable lines: the pixel walk against a walker written here from its
// error rule, strips of one picture, the ways a line becomes pixels (plain,
// flat, walked, two triangles, a band into the coverage buffer, an export
// quadrilateral), fields, and shading that sees every light without
// changing the lights.
#include "scene3d/lines/RenderableLine.h"

#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lines/LineRenderer.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/tests/PolygonRecorder.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace rendertest;
using scenetest::PolygonRecorder;

namespace
{
// Under the pixel-aligned view world x and y are pixel coordinates, so a point at (4.5, 10.5)
// falls in pixel (4, 10).
constexpr int W = 64, H = 40;

/// Two ends, their normals and texture coordinates (u = 1 at end 0 and 0 at
/// end 1, so that a sample's u is the share of the line still ahead).
struct Segment
{
    Vector3D p[2];
    Vector3D n[2] = {Vector3D(0, 0, -1), Vector3D(0, 0, -1)};
    Vector2D c[2] = {Vector2D(1, 0), Vector2D(0, 1)};
    Segment(const Vector3D& a, const Vector3D& b) : p{a, b} {}
};

// A visited pixel and the share of the line still ahead there: 1 at the start, 0 at the end. It is
// compared with the walker's u.
struct Pixel
{
    long x, y;
    float a;
};

/// The walk as the line algorithm's error rule gives it, written here.
std::vector<Pixel> Expected(double sx0, double sy0, double sx1, double sy1)
{
    const long x0 = long(sx0), y0 = long(sy0), x1 = long(sx1), y1 = long(sy1);
    const long dx = std::labs(x1 - x0), dy = std::labs(y1 - y0);
    const long stepx = x1 < x0 ? -1 : 1, stepy = y1 < y0 ? -1 : 1;
    // When both distances are equal the walk steps in y, so a tie must not be moved to the x
    // branch.
    const bool xmajor = dy < dx;
    const long total = std::max(dx, dy);
    // The error starts at half the longer distance and a minor step is due only when it exceeds
    // that distance. From (0, 0) to (4, 2) it runs 2, 4, then 6 becomes 2 with a step in y, giving
    // (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
    long error = total / 2, x = x0, y = y0;
    std::vector<Pixel> out;
    for (long left = total; left > 0; --left)
    {
        // The division is by the longer distance, which is above zero whenever the loop runs at
        // all.
        out.push_back({x, y, float(left) / float(xmajor ? dx : dy)});
        if (xmajor)
        {
            x += stepx;
            error += dy;
            if (error > total)
                error -= dx, y += stepy;
        }
        else
        {
            y += stepy;
            error += dx;
            if (error > total)
                error -= dy, x += stepx;
        }
    }
    // The end is put by itself, so a walk has one pixel more than its steps, and a line within one
    // pixel still yields that pixel.
    out.push_back({x1, y1, 0.0f});
    return out;
}

std::vector<Pixel> Walk(GRenderer& r, const Segment& s, bool inside)
{
    std::vector<Pixel> out;
    LineRenderer walker(s.p, s.n, s.c, r, inside);
    // A walker that is not ok has nothing to walk. It must be asked before initialize, and each
    // sample is read after nextPixel has returned true.
    if (!walker.ok())
        return out;
    walker.initialize();
    while (walker.nextPixel())
        out.push_back({walker.sample().output.x, walker.sample().output.y, walker.sample().u});
    return out;
}

/// Records the alpha byte of translucent lines.
class AlphaSink : public RecordingSink
{
public:
    // Only the overload with RGBA_Color notes an alpha, so an empty list means that the line was
    // drawn opaque. The call goes on to the RGB overload to be recorded as a Line. Overriding one
    // overload hides the others by name, hence the using declaration.
    void put_line(int x1, int y1, float z1, int x2, int y2, float z2, const RGBA_Color& c) override
    {
        alphas.push_back(c.alpha);
        RecordingSink::put_line(x1, y1, z1, x2, y2, z2, RGB_Color(c.red, c.green, c.blue));
    }
    using RecordingSink::put_line;
    std::vector<int> alphas;
};

/// A material: a colour under Phong lighting.
Shader* Material(const RGB_Color& colour)
{
    auto* s = new Shader(Shader::MaterialShader, nullptr);
    s->insert(new ConstantColorShader(colour));
    s->insert(new PhongPhotometricShader(0.1f, 0.9f, 0.0f, 1.0f));
    return s;
}

/// The rows covered (coverage above 0.5) of a column of the buffer.
int CoveredRows(A_Buffer& a, long x)
{
    int rows = 0;
    for (long y = 0; y < a.get_height(); ++y)
    {
        const pixelInfo* p = a.getPixelInfo(x, y);
        for (short i = 0; i < A_Buffer::getCount(p); ++i)
            if (p->elements[i]->opacity > 0.5f)
            {
                ++rows;
                // A pixel may hold several elements; leaving at the first covered one counts its
                // row once.
                break;
            }
    }
    return rows;
}
} // namespace

TEST(LineWalker, HorizontalTenPixelsAndOnePixel)
{
    TestRenderer r(W, H);
    // From column 2 to column 12 are ten steps, hence eleven pixels, with the share falling by a
    // tenth at each.
    const std::vector<Pixel> ten = Walk(r, Segment({2.5, 5.5, 10}, {12.5, 5.5, 10}), false);
    ASSERT_EQ(ten.size(), 11u);
    for (size_t i = 0; i < ten.size(); ++i)
    {
        EXPECT_EQ(ten[i].x, long(2 + i));
        EXPECT_EQ(ten[i].y, 5);
        EXPECT_NEAR(ten[i].a, 1.0 - i / 10.0, 1e-6);
    }
    // Both ends truncate to pixel (7, 3), although y runs backwards and the depths differ. The
    // walk has no steps and puts just the end.
    const std::vector<Pixel> one = Walk(r, Segment({7.2, 3.9, 10}, {7.8, 3.1, 20}), false);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].x, 7);
    EXPECT_EQ(one[0].y, 3);
    EXPECT_EQ(one[0].a, 0.0f) << "the values of end 1";
}

TEST(LineWalker, SeededSegmentsWalkTheErrorRule)
{
    TestRenderer r(W, H);
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> x(0, W), y(0, H), z(1, 100);
    for (int i = 0; i < 1000; ++i)
    {
        // The far end drawn before the near one, one a statement: arguments
        // have no order of their own.
        const double x1 = x(rng), y1 = y(rng), z1 = z(rng);
        const double x0 = x(rng), y0 = y(rng), z0 = z(rng);
        const Segment s({x0, y0, z0}, {x1, y1, z1});
        // The flag alternates because both ends lie in the picture: declaring the segment inside,
        // or leaving the walker to clip it, must give the same pixels.
        const std::vector<Pixel> walked = Walk(r, s, i % 2 == 0);
        const std::vector<Pixel> expected = Expected(s.p[0].x, s.p[0].y, s.p[1].x, s.p[1].y);
        ASSERT_EQ(walked.size(), expected.size()) << i;
        for (size_t k = 0; k < walked.size(); ++k)
        {
            ASSERT_EQ(walked[k].x, expected[k].x) << i << " " << k;
            ASSERT_EQ(walked[k].y, expected[k].y) << i << " " << k;
            ASSERT_NEAR(walked[k].a, expected[k].a, 1e-5) << i << " " << k;
        }
    }
}

TEST(LineWalker, StripsWalkThePixelsOfTheWholePicture)
{
    TestRenderer whole(W, H);
    const ProjectorInfo view = PixelAlignedView(W, H);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(0, W), y(0, H);
    for (int i = 0; i < 200; ++i)
    {
        const double x1 = x(rng), y1 = y(rng), x0 = x(rng), y0 = y(rng);
        const Segment s({x0, y0, 5}, {x1, y1, 9});
        const std::vector<Pixel> all = Walk(whole, s, true);
        std::vector<Pixel> pieces;
        // 64 columns do not divide evenly by 5, so the strips cannot all be equally wide. A strip
        // that enters the line midway must take up the error and the share it would have there in
        // the whole picture.
        for (int strip = 0; strip < 5; ++strip)
        {
            int start, width;
            GForkRendering::StripOf(W, 5, strip, start, width);
            TestRenderer part(W, H);
            part.setProjectorInfo(GForkRendering::StripInfo(view, start, width));
            // The strip's walk counts columns from its own left edge; adding start turns them into
            // columns of the picture.
            for (Pixel p : Walk(part, s, true))
                pieces.push_back({p.x + start, p.y, p.a});
        }
        // The share falls at every step, so sorting by it restores the order of the walk whichever
        // way the line runs across the strips.
        std::sort(pieces.begin(), pieces.end(),
                  [&](const Pixel& a, const Pixel& b) { return a.a > b.a; });
        // A pixel walked twice or left out at the border of two strips changes the count.
        ASSERT_EQ(pieces.size(), all.size()) << i;
        for (size_t k = 0; k < all.size(); ++k)
            ASSERT_TRUE(pieces[k].x == all[k].x && pieces[k].y == all[k].y) << i << " " << k;
    }
}

TEST(LineWalker, NothingOutsideTheViewOrWithoutOutput)
{
    TestRenderer r(W, H);
    // The segment ends at x = -20, wholly left of the picture, so neither a walker nor any drawing
    // path may produce something.
    const Segment outside({-50, 5, 10}, {-20, 30, 10});
    EXPECT_TRUE(Walk(r, outside, false).empty());
    RenderableLine line(outside.p, outside.n, outside.c, RGB_Color(1, 2, 3), false);
    EXPECT_EQ(line.create_renderer(r, RendererType::SoftwareVertex), nullptr);
    for (double width : {0.0, 2.0})
        for (RendererType type : {RendererType::OpenGL, RendererType::SoftwareVertex})
        {
            line.set_width(width);
            line.draw(r, type);
        }
    EXPECT_TRUE(r.sink().records.empty());

    const Segment in({5, 5, 10}, {20, 30, 10});
    RenderableLine seen(in.p, in.n, in.c, RGB_Color(1, 2, 3), false);
    std::unique_ptr<LineRenderer> walker(seen.create_renderer(r, RendererType::SoftwareVertex));
    EXPECT_TRUE(walker);
    // The same visible segment gives no walker here, since this renderer has no output to write
    // pixels to.
    PolygonRecorder bare(W, H, false);
    EXPECT_EQ(seen.create_renderer(bare, RendererType::SoftwareVertex), nullptr);
}

TEST(RenderableLineDrawing, ThePathsOfALine)
{
    const Segment s({4.5, 10.5, 10}, {30.5, 10.5, 20});
    RenderableLine line(s.p, s.n, s.c, RGB_Color(10, 20, 30), false);

    // Type 2: the plain line in the line's colour, width and shader aside.
    {
        TestRenderer r(W, H);
        line.set_width(3);
        line.new_shaders(Material(RGB_Color(200, 0, 0)), true);
        line.draw(r, RendererType::Wireframe);
        const auto lines = r.sink().of(SinkRecord::Line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rgb, RGB_Color(10, 20, 30));
        // Takes the red material off again, as the following blocks go on using this line. The
        // width of 3 is reset there as well.
        line.new_shaders(nullptr, true);
    }
    // Width 0: one shaded sample a pixel, also with a coverage buffer.
    {
        TestRenderer r(W, H);
        ConstantEvaluator white;
        // The evaluator lives on the stack, so false keeps the renderer from owning it.
        r.setEvaluator(&white, false);
        line.set_width(0);
        line.draw(r, RendererType::SoftwareVertex);
        // Columns 4 to 30 make 27 pixels, one point each.
        EXPECT_EQ(r.sink().of(SinkRecord::Point).size(), 27u);
        EXPECT_EQ(white.shaded.front().geometric_normal, Vector3D(0, 0, -1));
        r.sink().forget();
        // The second field keeps the odd rows. The steep line covers rows 2 to 12, which leaves 3,
        // 5, 7, 9 and 11.
        r.set_field_info(GFieldRenderingInfo(GFieldRenderingInfo::SecondField, 1));
        Segment steep({4.5, 2.5, 10}, {4.5, 12.5, 10});
        RenderableLine down(steep.p, steep.n, steep.c, RGB_Color(), false);
        down.draw(r, RendererType::SoftwareVertex);
        EXPECT_EQ(r.sink().rows(SinkRecord::Point), (std::set<long>{3, 5, 7, 9, 11}));

        A_Buffer a(W, H);
        a.ClearBuffer(RGB_Color(0, 0, 0));
        GFilledPolygonRenderer ar;
        ar.setProjectorInfo(PixelAlignedView(W, H));
        // True hands the new input/output object to the renderer, which then has to delete it.
        ar.setIO(new GRendererABufferInputOutput(a), true);
        ar.setEvaluator(&white, false);
        line.draw(ar, RendererType::SoftwareVertex);
        long elements = 0;
        for (long x = 0; x < W; ++x)
            for (long y = 0; y < H; ++y)
                elements += A_Buffer::getCount(a.getPixelInfo(x, y));
        // Counting every element of the buffer shows that width 0 puts exactly one into each of
        // the 27 pixels, with no band around them.
        EXPECT_EQ(elements, 27);
    }
    // Wide without a coverage buffer: two triangles, the width relative to
    // the length, along the end normals.
    {
        PolygonRecorder r(W, H, true);
        const Segment up({0, 0, 10}, {10, 0, 10});
        Segment sideways = up;
        // A normal of length 2 shows that only its direction matters: the offset is 0.5 times the
        // length 10, hence 5 in y and not 10.
        sideways.n[0] = sideways.n[1] = Vector3D(0, 2, 0);
        RenderableLine wide(sideways.p, sideways.n, sideways.c, RGB_Color(), true);
        wide.set_width(0.5);
        wide.draw(r, RendererType::SoftwareVertex);
        ASSERT_EQ(r.corners.size(), 2u);
        EXPECT_EQ(r.corners[0], (std::vector<Vector3D>{{0, 0, 10}, {10, 0, 10}, {10, 5, 10}}));
        EXPECT_EQ(r.corners[1], (std::vector<Vector3D>{{0, 0, 10}, {0, 5, 10}, {10, 0, 10}}));
        EXPECT_EQ(r.first[0].dPdu, Vector3D(0, 0, 1));
        EXPECT_EQ(r.clipped, (std::vector<bool>{false, false})) << "inside: not clipped";
    }
    // No output: the export quadrilateral, put with the increase at 1.
    {
        PolygonRecorder r(W, H, false);
        line.draw(r, RendererType::SoftwareVertex);
        ASSERT_EQ(r.corners.size(), 1u);
        // The line's width is 0 at this point, so the quadrilateral gets its size from the length
        // alone: 0.05 of it to either side along the normal. The ends are 26 apart in x and 10 in
        // z, a length of about 27.9, so each side is about 1.4.
        const Vector3D o = Vector3D(0, 0, -1) * (0.05 * (s.p[1] - s.p[0]).length());
        EXPECT_EQ(r.corners[0],
                  (std::vector<Vector3D>{s.p[0] - o, s.p[0] + o, s.p[1] + o, s.p[1] - o}));
        EXPECT_EQ(r.increases, (std::vector<double>{1.0}));
        // The recorder's own increase of 2.5 must be back after the drawing, or later polygons
        // would be put with 1.
        EXPECT_EQ(r.get_increase(), 2.5) << "given back";
        // This line was made with inside false, unlike the wide one above, so its polygon has to
        // be clipped.
        EXPECT_EQ(r.clipped, (std::vector<bool>{true}));
    }
}

TEST(RenderableLineDrawing, FlatLinesByOpacity)
{
    const Segment s({4.5, 10.5, 10}, {30.5, 20.5, 10});
    struct Case
    {
        float opacity;
        bool translucent;
        int alpha;
    } const cases[] = {{1.0f, false, 0}, {0.5f, true, 127}, {0.25f, true, 191}};
    for (const Case& c : cases)
    {
        GRenderer r;
        r.setProjectorInfo(PixelAlignedView(W, H));
        // The renderer owns the sink, so this pointer may be used only while r lives.
        auto* sink = new AlphaSink;
        r.setIO(sink, true);
        RenderableLine line(s.p, s.n, s.c, RGB_Color(200, 100, 50), false);
        if (c.opacity < 1)
            line.attach_shader(new ConstantOpacityShader(c.opacity));
        line.draw(r, RendererType::OpenGL);
        ASSERT_EQ(sink->of(SinkRecord::Line).size(), 1u) << c.opacity;
        EXPECT_EQ(sink->alphas.size(), c.translucent ? 1u : 0u) << c.opacity;
        if (c.translucent)
        {
            EXPECT_EQ(sink->alphas[0], c.alpha) << c.opacity;
        }
        // The colour is scaled by the opacity before it reaches the sink: red 200 at 0.5 arrives
        // as 100, and at 0.25 as 50.
        const RGB_Color drawn = sink->of(SinkRecord::Line)[0].rgb;
        EXPECT_EQ(drawn.red, (unsigned char)(200 * c.opacity)) << "premultiplied";
    }
}

TEST(RenderableLineDrawing, ShadingSeesEveryLightAndLeavesThemAlone)
{
    // Black ambient light leaves the hidden light as the source of the red measured below.
    LightSource::Ambient(GFColor());
    PositionalLight hidden(Vector3D(0, 0, -100), GFColor(1, 1, 1), 1.0, true);
    hidden.set_visibility(0);
    // The epoch is taken after the light has been hidden, so a difference later could come only
    // from the shading.
    const uint64_t epoch = LightSource::Epoch();
    TestRenderer r(W, H);
    const Segment s({4.5, 10.5, 10}, {30.5, 20.5, 10});
    RenderableLine line(s.p, s.n, s.c, RGB_Color(255, 255, 255), false);
    line.new_shaders(Material(RGB_Color(255, 255, 255)), true);
    float opacity = 0;
    // The light lies on the side the normal (0, 0, -1) points to. From this end the cosine towards
    // it is about 0.95, so a light that is seen gives a clearly bright result.
    const GFColor lit = line.calculate_color_at(r, s.p[1], s.n[1], s.c[1], opacity);
    EXPECT_GT(lit.red, 0.5f) << "the hidden light is seen by the line";
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_FALSE(hidden.isVisible(r)) << "and by nothing else";
    EXPECT_EQ(LightSource::Epoch(), epoch);
    // Seeing every light holds only during the line's own shading; the renderer must not be left
    // in that state.
    EXPECT_FALSE(LightSource::AllVisibleIn(r));
}

TEST(RenderableLineDrawing, WideLinesAreBandsOfCoverageThatNarrow)
{
    A_Buffer a(W, H);
    a.ClearBuffer(RGB_Color(0, 0, 0));
    GFilledPolygonRenderer r;
    r.setProjectorInfo(PixelAlignedView(W, H));
    r.setIO(new GRendererABufferInputOutput(a), true);
    ConstantEvaluator white;
    r.setEvaluator(&white, false);
    const Segment s({4.5, 20.5, 10}, {60.5, 20.5, 10});
    RenderableLine line(s.p, s.n, s.c, RGB_Color(), false);
    line.set_width(3);
    {
        WideLineRenderer walker(s.p, s.n, s.c, r, false, 6.0f, 0.9f);
        walker.initialize();
        // The 6 passed in stands for 2 w, so 6 + 1.5 = 7.5 is cut to 7.
        EXPECT_EQ(walker.band(), 7) << "trunc(2 w + 1.5)";
    }
    line.draw(r, RendererType::SoftwareVertex);
    EXPECT_GE(CoveredRows(a, 6), 3);
    // The line runs from column 4 to column 60, so column 6 lies near its start and 58 near its
    // end. The band gets narrower on the way but must still cover a row at the far end.
    EXPECT_GT(CoveredRows(a, 6), CoveredRows(a, 58));
    EXPECT_GE(CoveredRows(a, 58), 1);
    // Row 20 is the centre of the band, so the pixel has an element there. It must carry the
    // surface number of lines and be of the ABV_adh class.
    const pixelInfo* p = a.getPixelInfo(10, 20);
    ASSERT_GE(A_Buffer::getCount(p), 1);
    EXPECT_EQ(p->elements[0]->surf_id, RenderableLine::kSurfaceId);
    EXPECT_TRUE(p->elements[0]->classID() == ABV_adh::classIDRef());
}
