// The river drawn in each render type, recorded primitive by primitive.
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverSurfaceModifier.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"

#include "render/OpenGLRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <thread>
#include <vector>

using rivertest::RiverScene;
using rivertest::Shore;

namespace
{
// A renderer that keeps the lines, triangles, polygons and boxes it gets,
// and the boxes it was asked to cull. It interrupts itself once it holds
// interruptAt polygons, and answers visibility through `visible`.
class PrimitiveRecorder : public rendertest::TestRenderer
{
public:
    PrimitiveRecorder() : rendertest::TestRenderer(64, 64) {}

    void putLine(const Vector3D& a, const Vector3D& b) override { lines.push_back({a, b}); }
    void putTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c) override
    {
        triangles.push_back({a, b, c});
    }
    void putBox(const GBox&) override { ++boxes; }
    void putPolygon(GRenderablePolygon& poly, bool, bool) override
    {
        std::vector<SurfaceLocalParameters> corners;
        for (long k = 0; k < poly.getCount(); ++k)
            corners.push_back(*poly.at(k));
        polygons.push_back(corners);
        if (long(polygons.size()) == interruptAt)
            interrupt_rendering(true);
    }
    bool isBoxVisible(const GBox& box) const override
    {
        ++culled;
        return !visible || visible(box);
    }

    std::vector<std::array<Vector3D, 2>> lines;
    std::vector<std::array<Vector3D, 3>> triangles;
    std::vector<std::vector<SurfaceLocalParameters>> polygons;
    int boxes = 0;
    mutable int culled = 0;
    long interruptAt = -1;
    std::function<bool(const GBox&)> visible;
};

// Counts the river's calls of post_draw.
class PostDrawCounter : public RiverSurfaceModifier
{
public:
    void post_draw(GRenderer*) override { ++calls; }
    int calls = 0;
};

// Every progress report asks the renderer at once.
struct EveryProgressReport
{
    unsigned kept = RenderingProgress::GetTimePeriodToTest();
    EveryProgressReport() { RenderingProgress::SetTimePeriodToTest(0); }
    ~EveryProgressReport() { RenderingProgress::SetTimePeriodToTest(kept); }
};

// A square river of the given side whose grid has `cells` + 1 vertices
// along both directions, its mesh prepared for a software rendering.
struct SquareRiver
{
    RiverScene s;
    int nx = 0, ny = 0;
    SquareRiver(double side, int cells) : s(Shore(0, 0, side), Shore(-side, 0, side))
    {
        s.river->set_river_mesh_step(side / cells);
        s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
        s.river->getNxNyNumber(nx, ny);
    }
};

double RiverTriangleArea(const std::vector<SurfaceLocalParameters>& t)
{
    const Vector3D e1 = t[1].position - t[0].position, e2 = t[2].position - t[0].position;
    return 0.5 * std::fabs(e1.x * e2.y - e1.y * e2.x);
}
} // namespace

// The skeleton view joins the shore ends and draws each shore in 29 pieces
// for 30 segments, with an arrow head at the 8th, 16th and 24th that points
// downstream; the box view adds the box.
TEST(RiverDrawing, ShoresCarryArrowsDownstream)
{
    RiverScene s;
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    ASSERT_EQ(s.river->get_spline_segments(), 30);
    for (RendererType type : {RendererType::BoundingBoxes, RendererType::Skeleton})
    {
        PrimitiveRecorder r;
        s.river->draw(r, type);
        EXPECT_EQ(r.boxes, type == RendererType::BoundingBoxes ? 1 : 0);
        ASSERT_EQ(r.lines.size(), 2u + 2u * 29u);
        ASSERT_EQ(r.triangles.size(), 6u);
        // Shore pieces follow the ends' line: left shore pieces 1 ... 29.
        const auto& left = s.river->get_left_points();
        const long n = left.getCount();
        for (int i = 0; i < 3; ++i)
        {
            const int k = 8 * (i + 1);
            const Vector3D tip = left[long(k) * (n - 1) / 29];
            const auto& t = r.triangles[size_t(i)];
            EXPECT_NEAR(t[0].x, tip.x, 1e-9);
            EXPECT_NEAR(t[0].y, tip.y, 1e-9);
            // Downstream: the tip lies past the base's middle along the flow
            // (the shores run along +x), and the base is across it.
            const Vector3D base = 0.5 * (t[1] + t[2]);
            EXPECT_GT(t[0].x - base.x, 0.0);
            EXPECT_NEAR(t[1].x, t[2].x, 1e-9);
            EXPECT_NEAR(std::fabs(t[1].y - t[2].y),
                        0.5 * (t[0].x - left[long(k - 1) * (n - 1) / 29].x), 1e-9);
        }
        for (const auto& line : r.lines)
            EXPECT_EQ(line[0].z, 0.0);
    }
}

// With a surf the skeleton adds dashed lines where the breakers appear
// (every second of 59 pieces) and where the waves overturn (every third),
// measured from each shore.
TEST(RiverDrawing, ASurfAddsItsBreakingLines)
{
    RiverScene s;
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    auto* surf = new SurfOnRiverSurface;
    s.river->attach_modifier(surf);
    surf->set_breakers_appear(0.2);
    surf->set_overturn_dist(0.1);
    PrimitiveRecorder r;
    s.river->draw(r, RendererType::Skeleton);
    ASSERT_EQ(r.lines.size(), 60u + 2u * 29u + 2u * 19u);
    std::map<long, int> rows;
    for (size_t i = 60; i < r.lines.size(); ++i)
    {
        EXPECT_EQ(r.lines[i][0].y, r.lines[i][1].y);
        ++rows[std::lround(r.lines[i][0].y)];
    }
    EXPECT_EQ(rows, (std::map<long, int>{{-90, 19}, {-80, 29}, {-20, 29}, {-10, 19}}));
}

// An invisible river draws nothing in any type although its mesh is there.
TEST(RiverDrawing, AnInvisibleRiverDrawsNothing)
{
    RiverScene s;
    s.river->set_draw_in_wire(true);
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    ASSERT_GT(s.river->get_vertices_count(), 0);
    s.river->set_invisible_flag(1);
    for (RendererType type : {RendererType::BoundingBoxes, RendererType::Skeleton,
                              RendererType::Wireframe, RendererType::SoftwarePixel})
    {
        PrimitiveRecorder r;
        s.river->draw(r, type);
        EXPECT_TRUE(r.lines.empty() && r.triangles.empty() && r.polygons.empty() && r.boxes == 0)
            << int(type);
    }
}

// The wire view's level: the river's own, or a tenth of the renderer's
// adaptive level held to 10 ... 100; at level 100 it is the whole grid.
TEST(RiverDrawing, TheWireViewThinsTheGridByItsLevel)
{
    const int adaptive = GRenderer::GetAdaptiveLOD();
    RiverScene s;
    struct
    {
        bool automatic;
        int own, adaptive, level;
    } cases[] = {
        {false, 37, 500, 37}, {true, 37, 50, 10}, {true, 37, 470, 47}, {true, 37, 5000, 100}};
    for (const auto& c : cases)
    {
        s.river->set_auto_details(c.automatic);
        s.river->set_level_of_details(c.own);
        GRenderer::SetAdaptiveLOD(c.adaptive);
        EXPECT_EQ(s.river->get_adaptive_lod(), c.level);
    }
    GRenderer::SetAdaptiveLOD(adaptive);
    s.river->set_auto_details(false);
    s.river->set_level_of_details(100);
    s.river->set_draw_in_wire(true);
    s.river->PrepareRiverMesh(RendererType::Wireframe);
    int nx = 0, ny = 0;
    s.river->getNxNyNumber(nx, ny);
    PrimitiveRecorder r;
    s.river->draw(r, RendererType::Wireframe);
    // Every row once across, every column in ny - 1 pieces.
    EXPECT_EQ(long(r.lines.size()), long(ny) + long(nx) * (ny - 1));
    // Drawn in wire off, the wire view shows the shores instead.
    s.river->set_draw_in_wire(false);
    PrimitiveRecorder shores;
    s.river->draw(shores, RendererType::Wireframe);
    EXPECT_EQ(shores.triangles.size(), 6u);
}

// The software drawing covers the grid with 25 x 25 patches, each cell once
// as two triangles: 26 x 26 vertices are one patch, 27 x 27 four. The
// triangles tile the channel exactly, and post_draw follows.
TEST(RiverDrawing, PatchesTileTheChannel)
{
    struct
    {
        int cells;
        int patches;
        size_t triangles;
    } cases[] = {{25, 1, 1250}, {26, 4, 1352}};
    for (const auto& c : cases)
    {
        SquareRiver q(260, c.cells);
        ASSERT_EQ(q.nx, c.cells + 1);
        ASSERT_EQ(q.ny, c.cells + 1);
        auto* counter = new PostDrawCounter;
        q.s.river->attach_modifier(counter);
        PrimitiveRecorder r;
        q.s.river->draw(r, RendererType::SoftwarePixel);
        EXPECT_EQ(r.culled, c.patches);
        ASSERT_EQ(r.polygons.size(), c.triangles);
        double area = 0;
        for (const auto& t : r.polygons)
            area += RiverTriangleArea(t);
        EXPECT_NEAR(area, 260.0 * 260.0, 1e-6);
        EXPECT_EQ(counter->calls, 1);
    }
}

// Each corner carries its (s, t) and the derivatives along s and t, which
// on a square grid are about the channel's width and length (the rows lie
// nearly evenly); the last column and row reuse the ones before them.
TEST(RiverDrawing, CornersCarryTheirSurfaceParameters)
{
    SquareRiver q(100, 5);
    PrimitiveRecorder r;
    q.s.river->draw(r, RendererType::SoftwarePixel);
    ASSERT_EQ(r.polygons.size(), 50u);
    for (const auto& t : r.polygons)
        for (const SurfaceLocalParameters& p : t)
        {
            EXPECT_NEAR(p.u, p.position.y / -100.0, 1e-6);
            EXPECT_NEAR(p.v, p.position.x / 100.0, 1e-3);
            EXPECT_NEAR((p.dPdu - Vector3D(0, -100, 0)).length(), 0.0, 1e-9);
            EXPECT_NEAR((p.dPdv - Vector3D(100, 0, 0)).length(), 0.0, 1.0);
            EXPECT_NEAR(std::fabs(p.normal.z), 1.0, 1e-9);
        }
}

// A patch outside the view is skipped whole; an interruption stops the
// drawing after the current cell, keeps the mesh and skips post_draw.
TEST(RiverDrawing, CulledPatchesAndInterruptionsStopEarly)
{
    EveryProgressReport reports;
    SquareRiver q(260, 26);
    auto* counter = new PostDrawCounter;
    q.s.river->attach_modifier(counter);
    {
        PrimitiveRecorder r;
        // Only the patches of the first rows (x up to 250) are seen.
        r.visible = [](const GBox& box) { return box.getOrigin().x < 240; };
        q.s.river->draw(r, RendererType::SoftwarePixel);
        EXPECT_EQ(r.polygons.size(), 1250u + 50u);
        EXPECT_EQ(counter->calls, 1);
    }
    PrimitiveRecorder r;
    r.interruptAt = 1250;
    q.s.river->draw(r, RendererType::SoftwarePixel);
    EXPECT_EQ(r.polygons.size(), 1250u);
    EXPECT_EQ(counter->calls, 1);
    EXPECT_EQ(q.s.river->get_vertices_count(), 27L * 27);
}

namespace
{
// The OpenGL preview of a pixel-aligned view with its context current.
struct RiverPreview
{
    SOpenGLProperties kept = OpenGLRenderer::gl_prop;
    OpenGLRenderer gl{100.0, RGB_Color(0, 0, 0)};
    RiverPreview()
    {
        OpenGLRenderer::gl_prop = SOpenGLProperties();
        OpenGLRenderer::gl_prop.lighting = false;
        gl.setProjectorInfo(rendertest::PixelAlignedView(64, 64));
        gl.SetWindow(nullptr);
        gl.pre_render(0);
    }
    ~RiverPreview()
    {
        gl.post_render();
        gl.FinishDrawing(nullptr);
        OpenGLRenderer::gl_prop = kept;
    }
};
} // namespace

// The OpenGL preview fills the channel with the strip's blue at half
// opacity over the background, and leaves the rest of the view alone.
TEST(RiverDrawing, TheOpenGLStripFillsTheChannel)
{
    RiverScene s(Shore(40, 4, 60), Shore(16, 4, 60));
    s.river->set_river_mesh_step(4);
    RiverPreview p;
    p.gl.enable_blend_test(true);
    p.gl.setLocalCSMatrix(Matrix3D::shift(Vector3D(0, 0, 50)));
    s.river->gl_draw(p.gl);
    // Half the strip's (85, 85, 255) over black.
    const RGB_Color mixed = p.gl.getOldColor(30, 28);
    EXPECT_NEAR(mixed.red, 42.5, 1.0);
    EXPECT_NEAR(mixed.green, 42.5, 1.0);
    EXPECT_NEAR(mixed.blue, 127.5, 1.0);
    for (auto [x, y] : {std::pair{30, 8}, std::pair{30, 50}, std::pair{1, 28}, std::pair{62, 28}})
        EXPECT_EQ(p.gl.getOldColor(x, y), RGB_Color(0, 0, 0)) << x << ", " << y;
}

// Strips draw one prepared river at once, each through its own renderer,
// and all get the same triangles.
TEST(RiverThreads, StripsDrawThePreparedRiverAtOnce)
{
    SquareRiver q(260, 26);
    constexpr int kStrips = 4;
    std::vector<PrimitiveRecorder> recorders(kStrips);
    std::vector<std::thread> strips;
    for (PrimitiveRecorder& r : recorders)
        strips.emplace_back([&q, &r] { q.s.river->draw(r, RendererType::SoftwarePixel); });
    for (std::thread& t : strips)
        t.join();
    for (const PrimitiveRecorder& r : recorders)
    {
        ASSERT_EQ(r.polygons.size(), 1352u);
        for (size_t i = 0; i < r.polygons.size(); i += 97)
            for (size_t k = 0; k < 3; ++k)
                EXPECT_EQ(r.polygons[i][k].position, recorders[0].polygons[i][k].position);
    }
}
