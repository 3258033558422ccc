// The drawn cell kinds: stumps as tubes (coverage of a side view, ring
// normals, the ring handed from stump to stump, OpenGL redraws), the level
// of detail of lines, stumps, tapes and leaves, the Hermite leaf's halves,
// area and thinning, the materials cells choose, old cell records, and side
// branches drawn by their own reach.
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
#include "scene3d/vegetation/CellSuite.h"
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
    // The X axis has unit length, so the stump's length is directly its length in pixels.
    const CellData d =
        Frame(Vector3D(x0, row, kDepth), Vector3D(1, 0, 0), Vector3D(0, ry, 0), Vector3D(0, 0, rz));
    Owned<StumpCell> s(new StumpCell(d, float(length), 1.0f));
    // Called for its effect and not for its result: the cell has its box before it is drawn.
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
    // The result is a set, so a pixel hit by several polygons, such as neighbours along a shared
    // edge, counts once. The area tests rely on this.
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
        // The evaluator decides whether the recorder counts as shading. With shading false none is
        // set, and cells treat the drawing as a preview with coarser segments.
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
        // The new material is the first in the table and so has index 0. A cell with material 0 is
        // displaced, and one with -1 in the same plant is not.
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
    // The tube runs from x = 30 to 270 and from row 40 to 80, wholly inside the picture. That
    // makes 40 x 240 = 9600 pixels with a tolerance of 96, so the flat facets may narrow the
    // outline by less than half a pixel in all.
    EXPECT_NEAR(covered, 2 * r * L, 0.01 * 2 * r * L);
}

TEST(StumpCells, RingNormalsAreRadialOnAnEvenTubeAndLeanToTheApexOnATaperingOne)
{
    struct Case
    {
        double previousRadius;
        bool tilted;
    };
    // The stump before sets the radius at the start of this one. From 10 to 10 the tube is even;
    // from 18 to 10 over a length of 100 it tapers with a mean slope of 0.08, well above the 0.01
    // asked for below.
    for (const Case& c : {Case{10.0, false}, Case{18.0, true}})
    {
        SCOPED_TRACE(c.previousRadius);
        auto before = Stump(0, 100, c.previousRadius, c.previousRadius, 50);
        auto s = Stump(100, 100, 10, 10, 50);
        // The cell keeps a bare pointer to the data of the one before it, so that one must live
        // longer. It is declared first and therefore destroyed last.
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
            // The operator & is the dot product here. A positive value means that the normal
            // points out of the tube and not into it.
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
    // The first stump must be drawn before the second, since its drawing leaves behind the ring
    // that the second one starts with.
    first->draw(r, RendererType::SoftwarePixel);
    auto ringAt = [&](double x)
    {
        // Coordinates are rounded to millionths so that the points can be compared exactly, and
        // the set drops the corners that neighbouring polygons repeat.
        std::set<std::tuple<long, long, long>> ring;
        for (const auto& polygon : r.corners)
            for (const Vector3D& p : polygon)
                if (std::fabs(p.x - x) < 1e-9)
                    ring.insert(
                        {std::lround(p.x * 1e6), std::lround(p.y * 1e6), std::lround(p.z * 1e6)});
        return ring;
    };
    const auto last = ringAt(100);
    ASSERT_GT(last.size(), 3u);
    r.forget();
    // The class-wide setting changes between the two draws, so a second stump that made its own
    // first ring would have other nodes at x = 100. The setting is put back before the check,
    // because later tests share it.
    StumpCell::SegmentsAcrossStump = 4;
    second->draw(r, RendererType::SoftwarePixel);
    StumpCell::SegmentsAcrossStump = 6;
    EXPECT_EQ(ringAt(100), last);
}

TEST(StumpCells, AStumpAfterACulledOneStartsWithTheRingItWouldHaveEndedOn)
{
    // A trunk of two thin stumps, drawn once wholly in view and once moved
    // left so that the first stands just outside the picture while the
    // second's first band reaches into it: that band starts with the same
    // ring of the same nodes either way.
    auto firstRing = [](double x0)
    {
        ShadingRecorder r(400, 100, true);
        auto first = Stump(x0, 30, 2, 2, 50);
        auto second = Stump(x0 + 30, 30, 2, 2, 50);
        second->data.previous = &first->data;
        first->draw(r, RendererType::SoftwarePixel);
        // Confirms the setup: the first stump draws nothing when it starts at -32.5, as it then
        // ends at -2.5, left of the picture. The second runs from there to 27.5 and is partly
        // seen.
        EXPECT_EQ(r.corners.empty(), x0 < 0);
        r.forget();
        second->draw(r, RendererType::SoftwarePixel);
        std::set<std::tuple<long, long>> ring;
        for (const auto& polygon : r.corners)
            for (const Vector3D& p : polygon)
                if (std::fabs(p.x - (x0 + 30)) < 1e-9)
                    ring.insert({std::lround(p.y * 1e6), std::lround(p.z * 1e6)});
        return ring;
    };
    const auto seen = firstRing(100.5);
    // Without this, two empty rings would compare as equal.
    ASSERT_GT(seen.size(), 3u);
    EXPECT_EQ(firstRing(-32.5), seen);
}

TEST(StumpCells, OpenGLRedrawsOfATaperingTrunkKeepTheRingCount)
{
    auto before = Stump(0, 100, 30, 30, 50);
    auto s = Stump(100, 100, 10, 10, 50);
    s->data.previous = &before->data;
    PolygonRecorder r(400, 100, false);
    std::set<size_t> strips;
    // The same stump is drawn over and over with nothing changed. If its ring count depended on
    // what the draw before had left, a strip of another size would enter the set and raise it
    // above one.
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
    // Four segments need five nodes. The fifth repeats the first in place and normal but has
    // texture 1 instead of 0, so the last segment runs from 0.75 to 1 and not back across the
    // whole texture.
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
    // Deletes the original before the copy is read; a copy that shared the nodes would now read
    // freed memory.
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
    // The 400 pixels give 40 segments of ten pixels each. At that rate 12 pixels would give one or
    // two, but a line in view gets 3 here. The last line lies between -900 and -850, outside the
    // view, and gets 2.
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
    // The preview's 3 x 3 is the base. Displacement raises it to 9 x 9 even in a preview, since
    // the surface itself changes, and the antialiasing mask raises it again to 21 x 21.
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
        // The vertex preview comes first and gives 2 x 2; the shading pass then works out new
        // counts on the same tape, so the earlier ones must not stick.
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
        // This call does more than answer: it also sets the leaf's segment counts, which are
        // checked next without any other call in between.
        ASSERT_TRUE(leaf.visibleThrough(r));
        EXPECT_EQ(leaf.segmentsAlong, along) << size;
        EXPECT_EQ(leaf.segmentsAcross, across) << size;
    }
}

namespace
{
// Keeps every vertex of every polygon.
class VertexRecorder : public ShadingRecorder
{
public:
    using ShadingRecorder::ShadingRecorder;
    void putPolygon(GRenderablePolygon& poly, bool clip, bool cull) override
    {
        // The base class records first, as for other recorders. The vertices are then copied by
        // value, so they remain readable once the drawing cell has reused or dropped the polygon.
        PolygonRecorder::putPolygon(poly, clip, cull);
        std::vector<SurfaceLocalParameters> p;
        for (long k = 0; k < poly.getCount(); ++k)
            p.push_back(*poly.at(k));
        polygons.push_back(p);
    }
    std::vector<std::vector<SurfaceLocalParameters>> polygons;
};

// The leaf of the flat case: in the X-Y plane, its edges bulging sideways
// by t (1 - t) times Y.
Owned<HermitLeaf> FlatLeaf(const Vector3D& origin, double size)
{
    Owned<HermitLeaf> leaf(new HermitLeaf(
        Frame(origin, Vector3D(size, 0, 0), Vector3D(0, size, 0), Vector3D(0, 0, 1))));
    leaf->Tx = 1, leaf->Vox = leaf->Vtx = 1, leaf->Woy = 1, leaf->Wty = -1;
    leaf->bounding_box();
    return leaf;
}

bool Finite(const Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

TEST(HermitLeaves, TheHalvesShareTheMidribAndMeetAtHalfTheTexture)
{
    auto leaf = FlatLeaf(Vector3D(10, 100, kDepth), 200);
    VertexRecorder r(300, 200, true);
    leaf->draw(r, RendererType::SoftwarePixel);
    ASSERT_FALSE(r.polygons.empty());
    std::set<std::pair<long, long>> midrib[2];
    for (const auto& polygon : r.polygons)
    {
        // The range starts inverted, low at 1 and high at 0, so that the first vertex sets both
        // ends. A polygon with high at most 0.5 belongs to the first half; one of the other half
        // must have low at 0.5 or above.
        double low = 1, high = 0;
        for (const auto& v : polygon)
            low = std::min(low, double(v.v)), high = std::max(high, double(v.v));
        const int half = high <= 0.5 ? 0 : 1;
        EXPECT_TRUE(high <= 0.5 || low >= 0.5) << "a patch spans both halves";
        for (const auto& v : polygon)
            if (v.v == 0.5f)
            {
                EXPECT_NEAR(v.position.y, 100, 1e-9) << "the midrib is straight";
                midrib[half].insert({std::lround(v.position.x * 1e6), std::lround(v.u * 1e6)});
            }
    }
    EXPECT_GT(midrib[0].size(), 3u);
    // Both halves must have the same points with the same texture along the midrib. A point found
    // in one half only would open a crack or a jump in the texture between them.
    EXPECT_EQ(midrib[0], midrib[1]);
}

TEST(HermitLeaves, TheTopViewCoversTheAreaBetweenTheEdgeCurves)
{
    constexpr double size = 400;
    // The edge lies size x t (1 - t) from the midrib, at most 400 / 4 = 100 pixels. The leaf thus
    // covers rows 20 to 220 and columns 20 to 420, all inside the 440 x 240 picture.
    auto leaf = FlatLeaf(Vector3D(20, 120, kDepth), size);
    Filler f(440, 240);
    leaf->draw(f.renderer, RendererType::SoftwarePixel);
    // The edge of one half: x(t) and y(t) of the Hermite curve with the end
    // tangents (0, 1) and (0, -1), integrated as the area under y over x.
    auto h00 = [](double t) { return 2 * t * t * t - 3 * t * t + 1; };
    auto h10 = [](double t) { return t * (1 - t) * (1 - t); };
    auto h11 = [](double t) { return -t * t * (1 - t); };
    auto x = [&](double t) { return size * (1 - h00(t)); };
    auto y = [&](double t) { return size * (h10(t) * 1 + h11(t) * -1); };
    constexpr int N = 2000;
    double area = 0;
    for (int i = 0; i < N; ++i)
    {
        const double t0 = double(i) / N, t1 = double(i + 1) / N;
        // The trapezoids add up to size squared over five, 32000 pixels for one half. Both halves
        // make 64000, and the tolerance is 640.
        area += 0.5 * (y(t0) + y(t1)) * (x(t1) - x(t0));
    }
    const double both = 2 * area;
    EXPECT_NEAR(double(f.covered().size()), both, 0.01 * both);
}

TEST(HermitLeaves, TheDensityThinsLeavesAlikeInEveryRendering)
{
    Plant plant;
    auto drawn = [&](double density)
    {
        plant.foliage_density = density;
        std::vector<bool> seen;
        for (int i = 0; i < 40; ++i)
        {
            auto leaf = FlatLeaf(Vector3D(10, 50, kDepth), 30);
            // Only the rest axes differ from leaf to leaf, while place and drawn size stay the
            // same. Which leaves are dropped at half density can therefore come only from the rest
            // frame, and it holds however the leaf is turned or viewed.
            leaf->data.rest_axes.x = Vector3D(30 + 0.37 * i, 0.011 * i, 0);
            leaf->data.tree = &plant;
            ShadingRecorder r(100, 100, true);
            leaf->draw(r, RendererType::SoftwarePixel);
            seen.push_back(!r.corners.empty());
        }
        return seen;
    };
    const std::vector<bool> all(40, true), none(40, false);
    EXPECT_EQ(drawn(1.0), all);
    // Just below zero, every leaf is dropped.
    EXPECT_EQ(drawn(-0.01), none);
    const auto half = drawn(0.5);
    EXPECT_NE(half, all);
    EXPECT_NE(half, none);
    // The leaves are made anew for each call, so the same choice twice shows that it is neither
    // random nor remembered in the leaf.
    EXPECT_EQ(drawn(0.5), half);
}

TEST(CellMaterials, AnIndexOfNoMaterialGetsTheAutomaticMaterialMadeOnce)
{
    Plant plant;
    auto* table = new MaterialsTable;
    table->insert(new Shader(Shader::MaterialShader, "Bark"));
    plant.set_materials(table);
    plant.root = new CellSuite;
    auto* a = new TapeCell(CellData(), 1, 1, 1);
    auto* b = new StumpCell(CellData(), 1, 1);
    // The table has one material, so 7 is past its end, while the tape keeps the default index of
    // its data. Both kinds of index must lead to the same automatic material.
    b->data.material = 7;
    plant.root->insert(a);
    plant.root->insert(b);
    plant.prepare_cell_materials();
    // The second call must find the material made by the first one; otherwise the table would grow
    // with each preparation.
    plant.prepare_cell_materials();
    ASSERT_EQ(table->getCount(), 2);
    Shader* automatic = table->at(1);
    EXPECT_STREQ(automatic->get_label().c_str(), "AUTOMATIC");
    EXPECT_EQ(a->getMaterial(), automatic);
    EXPECT_EQ(b->getMaterial(), automatic);
    ASSERT_EQ(automatic->getCount(), 2);
    ConstantColorShader* colour = nullptr;
    PhongPhotometricShader* phong = nullptr;
    for (long i = 0; i < 2; ++i)
    {
        // The two shaders are found by type, so their order in the material does not matter. A
        // cast to another type gives null, and the first match is kept.
        colour = colour ? colour : g_cast<ConstantColorShader>(automatic->at(i));
        phong = phong ? phong : g_cast<PhongPhotometricShader>(automatic->at(i));
    }
    ASSERT_TRUE(colour && phong);
    EXPECT_TRUE(colour->get_color() == Cell::stdColor);
    EXPECT_EQ(phong->get_ka(), 1.0f);
    EXPECT_EQ(phong->get_kd(), 1.0f);
    EXPECT_EQ(phong->get_ks(), 0.2f);
    EXPECT_EQ(phong->get_n(), 1.0f);
    // A valid index is kept.
    b->data.material = 0;
    EXPECT_STREQ(b->getMaterial()->get_label().c_str(), "Bark");
}

TEST(CellMaterials, ATapeSeenFromBehindDrawsWithItsBackMaterial)
{
    Plant plant;
    auto* table = new MaterialsTable;
    // Index 0 is red and serves as the front, index 1 is blue and serves as the back, so one
    // sample tells which material was used.
    for (const RGB_Color& c : {RGB_Color(255, 0, 0), RGB_Color(0, 0, 255)})
    {
        auto* material = new Shader(Shader::MaterialShader);
        material->insert(new ConstantColorShader(c));
        table->insert(material);
    }
    plant.set_materials(table);
    struct Case
    {
        double zSign;
        int32_t back;
    };
    for (const Case& c : {Case{1, 1}, Case{-1, 1}, Case{1, -1}, Case{-1, -1}})
    {
        Filler f(120, 60);
        ShaderRendererEvaluator shading(nullptr, false);
        f.renderer.setEvaluator(&shading, false);
        // Y and Z change sign together, which is a half turn about X: the tape stays in the same
        // place and only its facing changes. Changing one sign alone would mirror the frame
        // instead.
        TapeCell tape(Frame(Vector3D(10, 30, kDepth), Vector3D(1, 0, 0),
                            Vector3D(0, 10 * c.zSign, 0), Vector3D(0, 0, c.zSign)),
                      100, 1, 1);
        tape.data.material = 0;
        tape.backMaterial = c.back;
        tape.data.tree = &plant;
        tape.bounding_box();
        tape.draw(f.renderer, RendererType::SoftwarePixel);
        // The patches' front is the side away from the cell's Z axis
        // (turned half about X for the other cases).
        const bool fromBehind =
            (f.renderer.fromLocalPointToEye(tape.data.origin) & tape.data.axes.z) > 0;
        const bool blue = fromBehind && c.back != -1;
        const auto points = f.sink->of(SinkRecord::Point);
        // Enough points must exist, or the loop over the samples would pass without checking
        // anything.
        ASSERT_GT(points.size(), 500u);
        for (const auto& p : points)
        {
            ASSERT_EQ(p.sample.color.blue > 0.5f, blue) << c.zSign << " " << c.back;
            ASSERT_EQ(p.sample.color.red > 0.5f, !blue);
        }
    }
}

TEST(CellKindRecords, CellKindsReadTheirOldAndCurrentRecords)
{
    // The version being read is a class-wide value. It is kept here and put back after each old
    // record, because the current records further down must be read under the normal one.
    const uint8_t reading = CellTree::saved_version;
    CellData data =
        Frame(Vector3D(1, 2, 3), Vector3D(4, 0, 0), Vector3D(0, 5, 0), Vector3D(0, 0, 6));
    // Trees of versions 3 and 4 hold cells without version bytes, each
    // beginning with an old scene-object block and no box.
    auto oldCell = [&](opstream& os)
    {
        RenderableObject scratch;
        scratch.write(os);
        data.save(os);
        os.writeStreamablePointer(nullptr, true);
    };
    for (uint8_t version : {uint8_t(3), uint8_t(4)})
    {
        SCOPED_TRACE(int(version));
        ompstream os;
        oldCell(os);
        os << 2.5f;
        // Version 3 ends a stump after its length. Version 4 adds the tension and the double-sided
        // byte, so a version 3 stump has to come back with the defaults 1 and 0.
        if (version >= 4)
            os << 0.5f;
        if (version >= 4)
            os.writeByte(1);
        oldCell(os);
        // Twelve rising numbers show the order of the leaf's fields: the first must be read as 1
        // and the last as 12, and a skipped or doubled field would shift them.
        for (int i = 0; i < 12; ++i)
            os << float(i + 1);
        CellTree::saved_version = version;
        impstream is(os.buffer(), os.length());
        StumpCell stump;
        // Both cells are read from one stream, so the leaf comes out right only if the stump has
        // taken exactly its own bytes.
        stump.read(is);
        HermitLeaf leaf;
        leaf.read(is);
        CellTree::saved_version = reading;
        EXPECT_EQ(stump.length, 2.5f);
        EXPECT_EQ(stump.tension, version >= 4 ? 0.5f : 1.0f);
        EXPECT_EQ(stump.doubleSided, version >= 4 ? 1 : 0);
        EXPECT_EQ(stump.data.rest_axes.y.y, 5.0);
        EXPECT_EQ(leaf.Tz, 1.0f);
        EXPECT_EQ(leaf.Wtz, 12.0f);
        EXPECT_EQ(leaf.data.origin.z, 3.0);
    }
    // The current records come back as written.
    TapeCell tape(data, 3, 0.75f, 0);
    tape.backMaterial = 4;
    JumpCell jump(data, 1.5f);
    HermitLeaf leaf(data);
    leaf.Woy = -2;
    ompstream os;
    tape.write(os);
    jump.write(os);
    leaf.write(os);
    impstream is(os.buffer(), os.length());
    TapeCell tape2;
    JumpCell jump2;
    HermitLeaf leaf2;
    // The reads follow the order of the writes. The three records lie end to end in one buffer,
    // and each kind must stop where the next one begins.
    tape2.read(is);
    jump2.read(is);
    leaf2.read(is);
    EXPECT_EQ(tape2.length, 3.0f);
    EXPECT_EQ(tape2.tension, 0.75f);
    EXPECT_EQ(tape2.tapeFlag, 0);
    EXPECT_EQ(tape2.backMaterial, 4);
    EXPECT_EQ(jump2.length, 1.5f);
    EXPECT_EQ(leaf2.Woy, -2.0f);
}

TEST(CellKindGeometry, DegenerateCellsGiveNoNaNVertices)
{
    const Vector3D zero;
    struct Case
    {
        const char* what;
        Vector3D x, y, z;
    };
    for (const Case& c :
         {Case{"a point", zero, zero, zero}, Case{"no radius", Vector3D(1, 0, 0), zero, zero},
          Case{"no length", zero, Vector3D(0, 5, 0), Vector3D(0, 0, 5)}})
    {
        SCOPED_TRACE(c.what);
        const CellData d = Frame(Vector3D(50, 50, kDepth), c.x, c.y, c.z);
        StumpCell stump(d, 30, 1);
        TapeCell tape(d, 30, 1, 1);
        LineCell line(d, 30, 1);
        HermitLeaf leaf(d);
        leaf.Tx = 1;
        for (Cell* cell : std::initializer_list<Cell*>{&stump, &tape, &line, &leaf})
        {
            cell->bounding_box();
            VertexRecorder r(100, 100, false);
            cell->draw(r, RendererType::SoftwarePixel);
            // Both ways of drawing go into the same recorder, so the check covers the vertices of
            // each. A cell that draws no polygon at all also passes.
            cell->gl_draw(r);
            for (const auto& polygon : r.polygons)
                for (const auto& v : polygon)
                {
                    EXPECT_TRUE(Finite(v.position) && Finite(v.normal) && Finite(v.dPdu) &&
                                Finite(v.dPdv));
                    EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v));
                }
        }
    }
}

TEST(CellKindGeometry, ASideBranchReachingIntoTheViewIsDrawnWhenItsCarrierIsOutside)
{
    // A stump left of the view carries a branch that grows into it, as a
    // strip of a picture sees a plant standing in the strip beside.
    Plant plant;
    plant.root = new CellSuite;
    const CellData along =
        Frame(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 5, 0), Vector3D(0, 0, 5));
    auto* carrier = new StumpCell(along, 40, 1);
    carrier->branch = new CellSuite;
    carrier->branch->insert(new StumpCell(along, 100, 1));
    plant.root->insert(carrier);
    // The carrier runs from x = -100 to -60, outside the view, and its branch from -60 to 40. A
    // test of the carrier's box alone would drop the branch along with it.
    plant.root_offset = Vector3D(-100, 30, kDepth);
    // Places the cells and computes the boxes by which they are judged; the flag is then cleared
    // so that the draw takes the box as current.
    plant.updateBox();
    plant.need_rebuild_box(false);
    Filler f(120, 60);
    plant.draw(f.renderer, RendererType::SoftwarePixel);
    const auto covered = f.covered();
    // About 40 columns by 10 rows are in view, some 400 pixels, so 200 is a cautious lower bound.
    // The limit of 41 is the branch's end at 40 and one pixel for rounding.
    ASSERT_GT(covered.size(), 200u);
    for (const auto& [x, y] : covered)
        ASSERT_LE(x, 41) << "beyond the branch's end";
}
