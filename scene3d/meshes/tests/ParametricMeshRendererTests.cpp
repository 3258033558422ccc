// The parametric mesh renderer: blocks, triangle counts, culling against
// the view, depths of a flat grid, and the texture-seam split.
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/ParametricMeshRenderer.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include "math/FMatrix.h"
#include "math/ViewportRecords.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace scenetest;

namespace
{
// Counts the triangles it is handed and fills no pixels, so the tests see exactly what the mesh
// renderer passes on and whether it asks for clipping.
class CountingRenderer : public GRenderer
{
public:
    CountingRenderer(int w, int h) : m_depth(w, h)
    {
        setProjectorInfo(rendertest::PixelAlignedView(w, h));
        setIO(new GRendererFMatrixInputOutput(m_depth), true);
    }
    void putPolygon(GRenderablePolygon& poly, bool clip, bool) override
    {
        ++polygons;
        clipped += clip;
        (void)poly;
    }
    // The call that ends a drawing is told apart from those after each block: four blocks give
    // blocks = 4 and finals = 1.
    void piece_drawn(bool last) override { (last ? finals : blocks) += 1; }
    long polygons = 0, clipped = 0;
    int blocks = 0, finals = 0;

private:
    FMatrix m_depth;
};

// The same opaque colour everywhere, so that only depth matters in the pictures rendered with it.
class White : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = GFColor(1, 1, 1);
        s.output.opacity = 1;
    }
};

// A grid of (nu - 1) x (nv - 1) faces over [x0, x0 + w] x [y0, y0 + h] on
// the plane z = a + b x + c y.
BilinearMesh* Plane(int nu, int nv, double x0, double y0, double w, double h, double a, double b,
                    double c)
{
    // Needs at least two nodes each way, as the spacing divides by nu - 1 and nv - 1. With 11
    // nodes over a width of 100 from x0 = 100, node 1 lies at x = 110.
    auto* m = new BilinearMesh(static_cast<unsigned short>(nu), static_cast<unsigned short>(nv));
    for (int u = 0; u < nu; ++u)
        for (int v = 0; v < nv; ++v)
        {
            const double x = x0 + w * u / (nu - 1), y = y0 + h * v / (nv - 1);
            m->set_vertex(static_cast<unsigned short>(u), static_cast<unsigned short>(v),
                          Vector3D(x, y, a + b * x + c * y));
        }
    // Called once all the vertices are in place, since it works on the finished grid.
    m->collect_triangles();
    return m;
}

// Meshes on the heap go through shut_down before delete. The tests that keep a mesh on the stack
// call shut_down themselves at the end.
struct Destroy
{
    void operator()(BilinearMesh* m) const
    {
        m->shut_down();
        delete m;
    }
};
using MeshPtr = std::unique_ptr<BilinearMesh, Destroy>;

// Half the length of the cross product of two sides; between vectors, * is the cross product.
double TriangleArea(const SurfaceLocalParameters& a, const SurfaceLocalParameters& b,
                    const SurfaceLocalParameters& c)
{
    return 0.5 * std::sqrt(((b.position - a.position) * (c.position - a.position)).sqlength());
}
} // namespace

TEST(ParametricMeshRenderer, BlocksAndTriangles)
{
    int bu, bv;
    // 200 x 200 faces are cut into blocks of 100 x 100, while 128 x 128 = 16384 faces still fit
    // into one block.
    ParametricMeshRenderer::BlockSize(200, 200, bu, bv);
    EXPECT_EQ(bu, 100);
    EXPECT_EQ(bv, 100);
    ParametricMeshRenderer::BlockSize(128, 128, bu, bv);
    EXPECT_EQ(bu * bv, 16384);

    struct Case
    {
        int faces;
        bool closedu;
        int blocks;
        // Two triangles per face: 200 x 200 x 2 = 80000. Closing the grid in u joins the last
        // column of nodes to the first, which adds one column of faces: 21 x 20 x 2 = 840. For the
        // closed grid this is only the lower bound.
        long triangles;
    } cases[] = {
        {200, false, 4, 80000}, {128, false, 1, 2 * 128 * 128}, {20, true, 1, 2 * 21 * 20}};
    for (const Case& k : cases)
    {
        // One more node than faces each way. The grid spans 10 to 310 in x and y, well inside the
        // 640 x 480 view.
        MeshPtr m(Plane(k.faces + 1, k.faces + 1, 10, 10, 300, 300, 5, 0, 0));
        m->set_closedu(k.closedu);
        CountingRenderer r(640, 480);
        r.use_3D_clipping(false);
        ParametricMeshRenderer(*m, r).run();
        EXPECT_EQ(r.blocks, k.blocks) << k.faces;
        EXPECT_EQ(r.finals, 1);
        // The closing column crosses the seam: its triangles come split.
        if (!k.closedu)
            EXPECT_EQ(r.polygons, k.triangles) << k.faces;
        else
            EXPECT_GT(r.polygons, k.triangles - 1);
    }

    // Outside the view nothing reaches the renderer; inside, cells clear
    // of the border go unclipped.
    MeshPtr away(Plane(30, 30, -5000, -5000, 100, 100, 5, 0, 0));
    CountingRenderer r(640, 480);
    ParametricMeshRenderer(*away, r).run();
    EXPECT_EQ(r.polygons, 0);
    MeshPtr inside(Plane(11, 11, 100, 100, 100, 100, 5, 0, 0));
    // Double-sided, so that no triangle is left out for the way it faces. The 10 x 10 cells then
    // give 200 triangles.
    inside->set_double_sided(1);
    CountingRenderer in(640, 480);
    ParametricMeshRenderer(*inside, in).run();
    EXPECT_EQ(in.polygons, 200);
    EXPECT_EQ(in.clipped, 0);
}

TEST(ParametricMeshRenderer, FlatGridRendersThePlaneDepth)
{
    const int w = 96, h = 64;
    // The grid reaches 8 pixels past the view on each side, from -8 to 104 in x and from -8 to 72
    // in y. Every pixel is therefore covered, and the cells on the border have to be clipped.
    MeshPtr m(Plane(13, 9, -8, -8, w + 16, h + 16, 10, 0.01, 0.02));
    m->set_double_sided(1);
    GFilledPolygonRenderer r;
    r.setProjectorInfo(rendertest::PixelAlignedView(w, h));
    FMatrix depth(w, h);
    r.setIO(new GRendererFMatrixInputOutput(depth), true);
    White white;
    r.setEvaluator(&white, false);
    ParametricMeshRenderer(*m, r).run();
    // The evaluator is only lent to the renderer. It is declared after r and so destroyed first,
    // and r must not keep a pointer to it.
    r.setEvaluator(nullptr, false);
    double worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Depth is expected at the pixel's centre: 10.015 for pixel (0, 0). Sampling at the
            // pixel's corner would be off by 0.015, far above the 0.002 allowed.
            const double want = 10 + 0.01 * (x + 0.5) + 0.02 * (y + 0.5);
            worst = std::max(worst, std::fabs(depth[x][y] - want));
        }
    EXPECT_LT(worst, 2e-3);
}

TEST(RenderableMeshSeams, WrappedTrianglesSplitAtTheSeam)
{
    // The mesh supplies only the closed setting and the splitting; the triangles are made up below
    // and do not belong to its grid.
    BilinearMesh mesh(3, 3);
    mesh.set_closedu(1);
    // A fixed seed, so that a failing round comes up again on the next run.
    std::mt19937 rng(220);
    std::uniform_real_distribution<double> x(0, 10), near(0.0, 0.2), far(0.75, 1.0), any(0, 1);
    int split = 0;
    for (int round = 0; round < 300; ++round)
    {
        const int direction = int(rng() % 2);
        GRenderablePolygon tri(3);
        for (int i = 0; i < 3; ++i)
        {
            SurfaceLocalParameters& p = *tri.at(i);
            // Drawn from the last coordinate to the first, one a statement.
            const double pz = x(rng), py = x(rng), px = x(rng);
            p.position = Vector3D(px, py, pz);
            p.normal = Vector3D(0, 0, 1);
            // Corner 0 is alone on its side of the seam: near 0 in even rounds with the others
            // near 1, and the other way round in odd ones. Its two edges jump by at least 0.75 -
            // 0.2 = 0.55, while the edge between corners 1 and 2 spans at most 0.25. The other
            // coordinate stays below 0.4 and can't look like a jump.
            const double c = (i == 0) == (round % 2 == 0) ? near(rng) : far(rng);
            (direction == 0 ? p.u : p.v) = float(c);
            (direction == 0 ? p.v : p.u) = float(any(rng) * 0.4);
        }
        int d = -1;
        ASSERT_TRUE(mesh.need_subdivide(tri, d)) << round;
        ASSERT_EQ(d, direction);
        GRenderablePolygonArray out;
        mesh.subdivide(tri, d, out);
        double area = 0;
        for (long k = 0; k < out.getCount(); ++k)
        {
            const GRenderablePolygon& piece = *out.at(k);
            ASSERT_EQ(piece.getCount(), 3);
            area += TriangleArea(*piece.at(0), *piece.at(1), *piece.at(2));
            for (int e = 0; e < 3; ++e)
            {
                const SurfaceLocalParameters& a = *piece.at(e);
                const SurfaceLocalParameters& b = *piece.at((e + 1) % 3);
                // No edge of a piece may span more than half the range in the split direction, or
                // the texture would still run backwards across the piece.
                const float ca = d == 0 ? a.u : a.v, cb = d == 0 ? b.u : b.v;
                EXPECT_LE(std::fabs(ca - cb), 0.5f) << round;
            }
        }
        // The areas of the pieces must add up to that of the whole triangle. A lost or overlapping
        // piece would change the sum.
        EXPECT_NEAR(area, TriangleArea(*tri.at(0), *tri.at(1), *tri.at(2)), 1e-9 * (1 + area));
        // Cutting off the lone corner leaves one triangle and a four-sided rest, which makes two
        // more. The first piece is the one at the lone corner, with its other two corners on the
        // seam.
        if (out.getCount() == 3)
        {
            ++split;
            // The seam samples (corners 1 and 2 of the first piece) carry 0 or 1.
            for (int corner : {1, 2})
            {
                const SurfaceLocalParameters& s = *out.at(0)->at(corner);
                const float c = d == 0 ? s.u : s.v;
                EXPECT_TRUE(c == 0.0f || c == 1.0f) << c;
            }
        }
    }
    EXPECT_EQ(split, 300);

    // One jump only, or an open grid: no split; s is tested before t.
    struct Case
    {
        // An edge jumps when its ends differ by more than 0.5. In the first case the steps are
        // 0.4, 0.4 and 0.8, a single jump, while a triangle across the seam has two. The second
        // case jumps in both s and t and must answer 0, the direction of s.
        float s[3], t[3];
        bool closed, split;
        int direction;
    } cases[] = {
        {{0.0f, 0.4f, 0.8f}, {0, 0, 0}, true, false, -1},
        {{0.9f, 0.1f, 0.1f}, {0.1f, 0.9f, 0.9f}, true, true, 0},
        {{0.1f, 0.2f, 0.3f}, {0.1f, 0.9f, 0.9f}, true, true, 1},
        {{0.9f, 0.1f, 0.1f}, {0, 0, 0}, false, false, -1},
    };
    for (const Case& k : cases)
    {
        GRenderablePolygon tri(3);
        for (int i = 0; i < 3; ++i)
        {
            tri.at(i)->u = k.s[i];
            tri.at(i)->v = k.t[i];
        }
        mesh.set_closedu(k.closed);
        // Starts at -1, so the cases without a split also check that the direction is left alone.
        int d = -1;
        EXPECT_EQ(mesh.need_subdivide(tri, d), k.split) << k.s[0];
        EXPECT_EQ(d, k.direction);
    }
    mesh.shut_down();
}

// Grids without faces, or with one row or column of nodes, draw nothing and
// touch nothing beyond their nodes, in every renderer type.
TEST(ParametricMeshRenderer, EmptyAndThinGridsDrawNothing)
{
    struct Case
    {
        int nu, nv;
        bool closedu, closedv;
    };
    // Closed grids are included because closing adds a row or column of faces, which must not
    // happen when there are no nodes to join.
    const Case cases[] = {{0, 0, false, false}, {0, 0, true, true},   {1, 1, false, false},
                          {0, 5, false, false}, {5, 0, false, false}, {1, 5, false, false},
                          {5, 1, false, false}, {0, 5, true, false},  {5, 0, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nu << " x " << c.nv << (c.closedu ? " closed u" : "")
                                        << (c.closedv ? " closed v" : ""));
        BilinearMesh bilinear(static_cast<unsigned short>(c.nu), static_cast<unsigned short>(c.nv));
        ProjectableMesh heights(static_cast<unsigned short>(c.nu),
                                static_cast<unsigned short>(c.nv), 0, 0, 10, 10);
        for (ParametricMesh* m :
             {static_cast<ParametricMesh*>(&bilinear), static_cast<ParametricMesh*>(&heights)})
        {
            m->set_closedu(c.closedu);
            m->set_closedv(c.closedv);
            m->set_double_sided(1);
            // An open direction needs two nodes for one face. With no nodes at all, a plain nu - 1
            // would give -1, so zero has to be handled before any counting or multiplying.
            if (c.nu == 0 || c.nv == 0 || (!c.closedu && c.nu < 2) || (!c.closedv && c.nv < 2))
            {
                EXPECT_EQ(m->get_faces_count(), 0);
            }
            CountingRenderer counting(64, 48);
            counting.use_3D_clipping(false);
            ParametricMeshRenderer(*m, counting).run();
            EXPECT_EQ(counting.polygons, 0);
            // The end of the drawing is reported even when there was nothing to draw.
            EXPECT_EQ(counting.finals, 1);

            const int w = 32, h = 24;
            GFilledPolygonRenderer r;
            r.setProjectorInfo(rendertest::PixelAlignedView(w, h));
            FMatrix depth(w, h);
            r.setIO(new GRendererFMatrixInputOutput(depth), true);
            White white;
            r.setEvaluator(&white, false);
            // There is no expectation on the picture. These draws check that each renderer type
            // gets through a grid with few or no nodes.
            for (RendererType type :
                 {RendererType::BoundingBoxes, RendererType::Skeleton, RendererType::Wireframe,
                  RendererType::SoftwareVertex, RendererType::SoftwarePixel})
                m->draw(r, type);
            // Taken back before white goes out of scope at the end of this pass.
            r.setEvaluator(nullptr, false);
        }
        heights.shut_down();
        bilinear.shut_down();
    }
}

namespace
{
// Kept outside the test because the progress callback is a plain function. The test empties it
// before drawing.
std::vector<std::string> gProgress;
void NoteProgress(GCallBackReason, void* info, void*)
{
    // Calls without a text are skipped, so the list holds only messages that can be compared.
    if (auto* i = static_cast<RenderingProgress::Info*>(info); i && i->text && *i->text)
        gProgress.push_back(i->text);
}

/// Interrupted from within its n-th triangle.
class InterruptedRenderer : public CountingRenderer
{
public:
    InterruptedRenderer(long n) : CountingRenderer(640, 480), m_n(n) {}
    void putPolygon(GRenderablePolygon& poly, bool clip, bool strip) override
    {
        // The count goes up first, so the comparison below holds during the n-th triangle itself,
        // while its cell is still being drawn.
        CountingRenderer::putPolygon(poly, clip, strip);
        if (polygons == m_n)
            interrupt_rendering(true);
    }

private:
    long m_n;
};
} // namespace

// The drawing tells its progress by the mesh's name and looks for an
// interruption after every cell.
TEST(ParametricMeshRenderer, ReportsProgressAndStopsAtTheCellInterrupted)
{
    // The period is a setting shared by the whole program, so the old value is put back at the
    // end. Zero leaves no waiting time between reports, so that even this short drawing sends
    // them.
    const unsigned period = RenderingProgress::GetTimePeriodToTest();
    RenderingProgress::SetTimePeriodToTest(0);
    RenderingProgress::RegisterCallback(GAnyReason, &NoteProgress, nullptr);
    gProgress.clear();
    // 20 x 20 = 400 cells of two triangles each.
    MeshPtr m(Plane(21, 21, 10, 10, 300, 300, 5, 0, 0));
    m->set_label("Meadow");
    // The fifth triangle is the first of the third cell. That cell is still completed, which makes
    // six triangles, and no further cell is begun.
    InterruptedRenderer r(5);
    r.use_3D_clipping(false);
    ParametricMeshRenderer(*m, r).run();
    // The cell of the fifth triangle is the last one drawn.
    EXPECT_EQ(r.polygons, 6);
    // An interrupted drawing still reports its end, once.
    EXPECT_EQ(r.finals, 1);
    ASSERT_FALSE(gProgress.empty());
    EXPECT_EQ(gProgress.front(), "Drawn 0.0% of object 'Meadow'.");
    // Two of the 400 cells are 0.5%, a step reached before the interruption in the third cell.
    EXPECT_NE(std::find(gProgress.begin(), gProgress.end(), "Drawn 0.5% of object 'Meadow'."),
              gProgress.end());
    // Removed with the same reason, function and pointer it was registered with, so that later
    // drawings no longer add to the list.
    RenderingProgress::UnRegisterCallback(GAnyReason, &NoteProgress, nullptr);
    RenderingProgress::SetTimePeriodToTest(period);
}
