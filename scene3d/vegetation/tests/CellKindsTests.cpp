// The drawn cell kinds: stumps as tubes (coverage of a side view, ring
// normals, the ring handed from stump to stump, OpenGL redraws), the level
// of detail of lines, stumps, tapes and leaves, the Hermite leaf's halves,
// area and thinning, the materials cells choose, and old cell records.
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/LineCell.h"
#include "scene3d/vegetation/NodesChain.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"
#include "scene3d/vegetation/TapeCell.h"

#include "base/pstream.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/tests/PolygonRecorder.h"
#include "scene3d/vegetation/CellTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using rendertest::ConstantEvaluator;
using rendertest::RecordingSink;
using rendertest::SinkRecord;
using scenetest::PolygonRecorder;

namespace
{
// Cells are deleted as the trees delete them.
struct CellDeleter
{
    void operator()(Cell* c) const { Cell::Kill(c); }
};
template <class T> using Owned = std::unique_ptr<T, CellDeleter>;

// The depth at which the test scenes stand in front of the view.
constexpr double kDepth = 10.0;

CellData Frame(const Vector3D& origin, const Vector3D& x, const Vector3D& y, const Vector3D& z)
{
    CellData d;
    d.origin = origin;
    d.axes.x = x;
    d.axes.y = y;
    d.axes.z = z;
    d.rest_axes = d.axes;
    return d;
}

// A stump along world x at pixel row `row`, radii ry (seen) and rz (depth).
Owned<StumpCell> Stump(double x0, double length, double ry, double rz, double row)
{
    const CellData d = Frame(Vector3D(x0, row, kDepth), Vector3D(1, 0, 0), Vector3D(0, ry, 0),
                             Vector3D(0, 0, rz));
    Owned<StumpCell> s(new StumpCell(d, float(length), 1.0f));
    s->bounding_box();
    return s;
}

// A software renderer that fills polygons with one colour, on a
// pixel-aligned parallel view.
struct Filler
{
    Filler(int w, int h) : sink(new RecordingSink(w, h))
    {
        renderer.setProjectorInfo(rendertest::PixelAlignedView(w, h));
        renderer.setIO(sink, true);
        renderer.setEvaluator(&white, false);
    }
    std::set<std::pair<long, long>> covered() const { return sink->pixels(SinkRecord::Point); }
    GFilledPolygonRenderer renderer;
    RecordingSink* sink;
    ConstantEvaluator white;
};

// A recorder that shades (not a preview) and may ask for an antialiasing
// mask.
class ShadingRecorder : public PolygonRecorder
{
public:
    ShadingRecorder(int w, int h, bool output, bool mask = false, bool shading = true)
        : PolygonRecorder(w, h, output), m_mask(mask)
    {
        if (shading)
            setEvaluator(&m_white, false);
    }
    bool use_antialiasing_mask() const override { return m_mask; }

private:
    bool m_mask;
    ConstantEvaluator m_white;
};

// A plant whose material 0 has a displacement stage.
struct DisplacedPlant
{
    DisplacedPlant()
    {
        auto* table = new MaterialsTable;
        auto* material = new Shader(Shader::MaterialShader, "Bark");
        material->insert(new Shader(Shader::DisplacementShader));
        table->insert(material);
        plant.set_materials(table);
    }
    Plant plant;
};
} // namespace

TEST(StumpCells, ASideViewCoversTwoRadiiTimesTheLength)
{
    constexpr int W = 300, H = 120;
    constexpr double L = 240, r = 20;
    Filler f(W, H);
    auto s = Stump(30, L, r, r, H / 2.0);
    s->draw(f.renderer, RendererType::SoftwarePixel);
    const double covered = double(f.covered().size());
    EXPECT_NEAR(covered, 2 * r * L, 0.01 * 2 * r * L);
}

TEST(StumpCells, RingNormalsAreRadialOnAnEvenTubeAndLeanToTheApexOnATaperingOne)
{
    struct Case
    {
        double previousRadius;
        bool tilted;
    };
    for (const Case& c : {Case{10.0, false}, Case{18.0, true}})
    {
        SCOPED_TRACE(c.previousRadius);
        auto before = Stump(0, 100, c.previousRadius, c.previousRadius, 50);
        auto s = Stump(100, 100, 10, 10, 50);
        s->data.previous = &before->data;
        before->update_apex();
        ShadingRecorder r(400, 100, true);
        s->draw(r, RendererType::SoftwarePixel);
        ASSERT_FALSE(r.first.empty());
        for (const SurfaceLocalParameters& v : r.first)
        {
            const double along = v.normal.x;
            if (c.tilted)
                EXPECT_GT(along, 0.01);
            else
                EXPECT_NEAR(along, 0.0, 1e-6);
            // The rest of the normal points away from the axis.
            const Vector3D radial(0, v.position.y - 50, v.position.z - kDepth);
            EXPECT_GT(radial & v.normal, 0.0);
        }
    }
}

TEST(StumpCells, AStumpStartsWithTheLastRingOfTheStumpBeforeIt)
{
    ShadingRecorder r(400, 100, false);
    auto first = Stump(0, 100, 16, 16, 50);
    auto second = Stump(100, 100, 6, 6, 50);
    second->data.previous = &first->data;
    first->draw(r, RendererType::SoftwarePixel);
    auto ringAt = [&](double x)
    {
        std::set<std::tuple<long, long, long>> ring;
        for (const auto& polygon : r.corners)
            for (const Vector3D& p : polygon)
                if (std::fabs(p.x - x) < 1e-9)
                    ring.insert({std::lround(p.x * 1e6), std::lround(p.y * 1e6),
                                 std::lround(p.z * 1e6)});
        return ring;
    };
    const auto last = ringAt(100);
    ASSERT_GT(last.size(), 3u);
    r.forget();
    StumpCell::SegmentsAcrossStump = 4;
    second->draw(r, RendererType::SoftwarePixel);
    StumpCell::SegmentsAcrossStump = 6;
    EXPECT_EQ(ringAt(100), last);
}

TEST(StumpCells, OpenGLRedrawsOfATaperingTrunkKeepTheRingCount)
{
    auto before = Stump(0, 100, 30, 30, 50);
    auto s = Stump(100, 100, 10, 10, 50);
    s->data.previous = &before->data;
    PolygonRecorder r(400, 100, false);
    std::set<size_t> strips;
    for (int i = 0; i < 20; ++i)
    {
        r.forget();
        s->gl_draw(r);
        ASSERT_FALSE(r.corners.empty());
        strips.insert(r.corners.back().size());
    }
    EXPECT_EQ(strips.size(), 1u);
}

TEST(StumpCells, FillChainAtGivesClosedRingsOfEvenTextureSteps)
{
    auto s = Stump(0, 100, 10, 10, 50);
    s->segmentsAcross = 4;
    std::unique_ptr<NodesChain> ring(s->fillChainAt(0.5f));
    ASSERT_EQ(ring->nOfNodes, 5);
    const double expected[] = {0, 0.25, 0.5, 0.75};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(ring->q[size_t(i)].x, expected[i], 1e-6);
    EXPECT_EQ(ring->q[4].x, 1.0);
    for (const Vector2D& q : ring->q)
        EXPECT_EQ(q.y, 0.5);
    EXPECT_EQ(ring->v[4].x, ring->v[0].x);
    EXPECT_EQ(ring->v[4].y, ring->v[0].y);
    EXPECT_EQ(ring->n[4].z, ring->n[0].z);
    // A copy owns its nodes.
    NodesChain copy(*ring);
    ring.reset();
    EXPECT_EQ(copy.q[4].x, 1.0);
}

TEST(CellDetail, SegmentCountsFollowTheSizeOnTheScreen)
{
    // Lines: 400 px (Manhattan) long, 12 px long, wholly outside.
    struct LineCase
    {
        Vector3D origin, x;
        float length;
        int along;
    };
    for (const LineCase& c : {LineCase{Vector3D(10, 10, kDepth), Vector3D(1, 0, 0), 400, 40},
                              LineCase{Vector3D(10, 10, kDepth), Vector3D(1, 0, 0), 12, 3},
                              LineCase{Vector3D(-900, 10, kDepth), Vector3D(1, 0, 0), 50, 2}})
    {
        ShadingRecorder r(500, 100, true);
        LineCell line(Frame(c.origin, c.x, Vector3D(0, 1, 0), Vector3D(0, 0, 1)), c.length, 1);
        line.update_apex();
        line.calcSegmentsNumber(r, RendererType::SoftwarePixel);
        EXPECT_EQ(line.segmentsAlong, c.along) << c.length;
    }
    // Stumps: a preview, then with displacement, then also with a mask.
    struct StumpCase
    {
        bool displaced, mask;
        int along, across;
    };
    for (const StumpCase& c : {StumpCase{false, false, 3, 3}, StumpCase{true, false, 9, 9},
                               StumpCase{true, true, 21, 21}})
    {
        DisplacedPlant p;
        auto s = Stump(0, 100, 10, 10, 50);
        s->data.material = c.displaced ? 0 : -1;
        s->data.tree = &p.plant;
        ShadingRecorder preview(400, 100, true, c.mask, false);
        s->calcSegmentsNumber(preview, RendererType::SoftwareVertex);
        EXPECT_EQ(s->segmentsAlong, c.along);
        EXPECT_EQ(s->segmentsAcross, c.across);
    }
    // Tapes: a preview is 2 x 2 even when displaced; 70 px with
    // displacement make 7 rows, doubled to 17 x 17.
    {
        DisplacedPlant p;
        TapeCell tape(Frame(Vector3D(10, 50, kDepth), Vector3D(1, 0, 0), Vector3D(0, 5, 0),
                            Vector3D(0, 0, 1)),
                      70, 1, 1);
        tape.data.material = 0;
        tape.data.tree = &p.plant;
        tape.update_apex();
        PolygonRecorder preview(400, 100, true);
        tape.calcSegmentsNumber(preview, RendererType::SoftwareVertex);
        EXPECT_EQ(tape.segmentsAlong, 2);
        EXPECT_EQ(tape.segmentsAcross, 2);
        ShadingRecorder shading(400, 100, true);
        tape.calcSegmentsNumber(shading, RendererType::SoftwarePixel);
        EXPECT_EQ(tape.segmentsAlong, 17);
        EXPECT_EQ(tape.segmentsAcross, 17);
    }
    // Leaves: a box of one pixel, and a large one.
    for (const auto& [size, along, across] : {std::tuple{0.3, 2, 1}, std::tuple{900.0, 45, 6}})
    {
        HermitLeaf leaf(Frame(Vector3D(2, 2, kDepth), Vector3D(size, 0, 0), Vector3D(0, size, 0),
                              Vector3D(0, 0, 1)));
        leaf.Tx = 1, leaf.Vox = leaf.Vtx = 1, leaf.Woy = 1, leaf.Wty = -1;
        ShadingRecorder r(1000, 1000, true);
        ASSERT_TRUE(leaf.visibleThrough(r));
        EXPECT_EQ(leaf.segmentsAlong, along) << size;
        EXPECT_EQ(leaf.segmentsAcross, across) << size;
    }
}
