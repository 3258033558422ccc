// The picture of a small plant: a tapering trunk of stumps with two
// branches, tape ribbons in a textured material and a dozen leaves, lit
// from the upper left. The trunk's rings join without cracks, the leaves
// show both halves and the ribbon at the top both halves of its picture.
// The picture is kept as build/screenshots/vegetation-plant.png. Strips of
// a forked rendering that meet on the plant draw copies of its cells at
// once, into the picture of one thread (run under ThreadSanitizer too).
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"
#include "scene3d/vegetation/TapeCell.h"

#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "platform/program/ScreenComparison.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/tests/PolygonRecorder.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/tests/PlantFork.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace
{
constexpr int W = 320, H = 260;
const RGB_Color kBackground(20, 24, 40);
const RGB_Color kBark(120, 80, 50), kLeaf(70, 170, 60);
// The ribbons' picture: a yellow half and a blue half.
const RGB_Color kRibbonYellow(220, 190, 60), kRibbonBlue(60, 90, 220);

Shader* Material(const RGB_Color& colour)
{
    auto* s = new Shader(Shader::MaterialShader, nullptr);
    s->insert(new ConstantColorShader(colour));
    s->insert(new PhongPhotometricShader(0.4f, 0.8f, 0.2f, 8));
    return s;
}

// The ribbons' material: their picture over the whole tape, lit.
Shader* RibbonMaterial()
{
    auto* picture = new PixelMap(2, 2, AbstractImage::RGB);
    for (int x = 0; x < 2; ++x)
    {
        picture->set_pixel(x, 0, kRibbonYellow);
        picture->set_pixel(x, 1, kRibbonBlue);
    }
    auto* s = new Shader(Shader::MaterialShader, nullptr);
    s->insert(new AdvancedTextureShader(PixelMapLocation(new MemoryPMSequence(picture, true)),
                                        new AdvancedMappingParameters(1, 1, 0, 0, 0)));
    s->insert(new PhongPhotometricShader(0.4f, 0.8f, 0.2f, 8));
    return s;
}

// A frame whose X axis points along angle a (0 = right, growing upwards in
// the picture), radius r across.
CellData Along(double a, double r, int material)
{
    CellData d;
    d.axes.x = Vector3D(std::cos(a), -std::sin(a), 0);
    d.axes.y = Vector3D(std::sin(a), std::cos(a), 0) * r;
    d.axes.z = Vector3D(0, 0, r);
    d.rest_axes = d.axes;
    d.material = material;
    return d;
}

HermitLeaf* Leaf(double a, double size)
{
    CellData d;
    d.axes.x = Vector3D(std::cos(a), -std::sin(a), 0) * size;
    // Turned so that its face, and its normals, look at the viewer.
    d.axes.y = Vector3D(-std::sin(a), -std::cos(a), 0) * size;
    d.axes.z = Vector3D(0, 0, -1);
    d.rest_axes = d.axes;
    d.material = 1;
    auto* leaf = new HermitLeaf(d);
    leaf->Tx = 1, leaf->Vox = leaf->Vtx = 1, leaf->Woy = 1.6f, leaf->Wty = -1.6f;
    return leaf;
}

// Leaves from one point: each on a branch of its own, carried by jumps of
// no length.
void Leaves(CellSuite& suite, double from, double step, int count, double size)
{
    for (int i = 0; i < count; ++i)
    {
        auto* carrier = new JumpCell(CellData(), 0);
        carrier->branch = new CellSuite;
        carrier->branch->insert(Leaf(from + step * i, size));
        suite.insert(carrier);
    }
}

// A branch of two thin stumps, a ribbon and leaves at angle a.
CellSuite* Branch(double a)
{
    auto* b = new CellSuite;
    b->insert(new StumpCell(Along(a, 5, 0), 40, 1));
    b->insert(new StumpCell(Along(a + 0.15, 3, 0), 35, 1));
    b->insert(new TapeCell(Along(a + 0.2, 4, 2), 30, 1, 1));
    Leaves(*b, a - 0.9, 0.45, 5, 26);
    return b;
}

// The small plant, its foot at the bottom middle of the picture.
std::unique_ptr<Plant, GStreamableDestroyer> TestPlant()
{
    std::unique_ptr<Plant, GStreamableDestroyer> plant(new Plant);
    auto* table = new MaterialsTable;
    for (const RGB_Color& c : {kBark, kLeaf})
        table->insert(Material(c));
    table->insert(RibbonMaterial());
    plant->set_materials(table);
    auto* trunk = new CellSuite;
    const double up = M_PI / 2;
    const double radii[] = {16, 14, 12, 10, 8, 6};
    StumpCell* stumps[6];
    for (int i = 0; i < 6; ++i)
        trunk->insert(stumps[i] = new StumpCell(Along(up, radii[i], 0), 30, 1));
    stumps[2]->branch = Branch(up - 0.9);
    stumps[4]->branch = Branch(up + 0.8);
    auto* top = new CellSuite;
    top->insert(new TapeCell(Along(up, 5, 2), 25, 1, 1));
    Leaves(*top, up - 0.5, 1.0, 2, 30);
    stumps[5]->branch = top;
    plant->root = trunk;
    plant->box = GBox(GBasicBox(Vector3D(0, 0, 0), Vector3D(W, H, 200)));
    // Off the pixel grid, so that no edge lies on a pixel border.
    plant->root_offset = Vector3D(W / 2.0 + 0.37, H - 20.0 + 0.21, 100);
    plant->need_rebuild_box(false);
    plant->prepare_cell_materials();
    return plant;
}

// The columns from `start` of the picture, `width` wide, drawn through
// `io` (the renderer's) by a renderer of that strip of the whole picture's
// view, as a forked rendering sets its renderers up.
void DrawStrip(Plant& plant, GRendererInputOutput* io, int start, int width)
{
    const ProjectorInfo whole = rendertest::PixelAlignedView(W, H);
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setProjectorInfo(GForkRendering::StripInfo(whole, start, width));
    r.set_full_projector_info(whole, GRenderer::PictureViewport);
    r.set_full_projector_info(whole, GRenderer::FullViewport);
    r.setIO(io, true);
    r.setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
    plant.begin_render(r, 0);
    plant.draw(r, RendererType::SoftwarePixel);
    plant.end_render(r);
}

// The sun from the upper left.
struct PlantLight
{
    PlantLight() { LightSource::Ambient(GFColor(0.25f, 0.25f, 0.3f)); }
    PositionalLight sun{Vector3D(-200, -250, -300), GFColor(1, 0.95f, 0.85f), 1.0, true};
};
} // namespace

TEST(PlantPicture, ATrunkBranchesRibbonsAndLeaves)
{
    PlantLight light;
    auto plant = TestPlant();
    A_Buffer a(W, H);
    a.ClearBuffer(kBackground);
    DrawStrip(*plant, new GRendererABufferInputOutput(a), 0, W);

    // The trunk: no background pixel along its axis from foot to top.
    const int x = W / 2, foot = H - 20, topY = H - 20 - 6 * 30;
    for (int y = topY + 2; y < foot - 1; ++y)
        EXPECT_FALSE(a.GetPixel(x, y) == kBackground) << "a crack at row " << y;
    // A leaf at the top: both halves beside the middle of its midrib are
    // leaf-coloured.
    const double la = M_PI / 2 + 0.5, lx = x, ly = topY - 25;
    const Vector3D mid(lx + 15 * std::cos(la), ly - 15 * std::sin(la), 0);
    const Vector3D side(std::sin(la), std::cos(la), 0);
    for (double s : {-4.0, 4.0})
    {
        const Vector3D p = mid + side * s;
        const RGB_Color c = a.GetPixel(int(p.x), int(p.y));
        EXPECT_GT(int(c.green), int(c.red) + 20) << "half " << s;
        EXPECT_GT(int(c.green), int(c.blue) + 20) << "half " << s;
    }
    // The ribbon at the top: its picture's two halves lie across it, blue
    // on its left and yellow on its right, all along it.
    for (int y = topY - 20; y < topY - 4; y += 4)
    {
        const RGB_Color left = a.GetPixel(x - 4, y), right = a.GetPixel(x + 4, y);
        EXPECT_GT(int(left.blue), int(left.red) + 40) << "row " << y;
        EXPECT_GT(int(right.red), int(right.blue) + 40) << "row " << y;
    }
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(a, "vegetation-plant"));
}

namespace
{
// A perspective view of the plant from 500 units in front of it.
ProjectorInfo PlantInPerspective()
{
    const Vector3D eye(W / 2.0, H / 2.0, -400), dir(0, 0, 1);
    const double f = 1.0, half = 0.3 * f;
    GViewportInfo v(
        GViewportPlaneInfo(eye + dir * f, dir, Vector3D(0, -1, 0)),
        GViewportWindowInfo(Vector2D(-half * W / H, -half), Vector2D(2 * half * W / H, 2 * half)),
        1, float(f));
    return ProjectorInfo(v, GPoint(W, H));
}

// The polygons the cells hand a renderer of a strip of the picture (set up
// as a forked rendering sets its renderers up), before the renderer clips
// them: their corners in order, rounded to 1e-6.
using Corners = std::vector<std::array<long, 3>>;
class StripRecorder : public scenetest::PolygonRecorder
{
public:
    StripRecorder(const ProjectorInfo& whole, int start, int width) : PolygonRecorder(W, H, true)
    {
        setProjectorInfo(GForkRendering::StripInfo(whole, start, width));
        set_full_projector_info(whole, GRenderer::PictureViewport);
        set_full_projector_info(whole, GRenderer::FullViewport);
        setEvaluator(&m_shading, false);
    }
    void putPolygon(GRenderablePolygon& poly, bool clip, bool cull) override
    {
        Corners c;
        for (long k = 0; k < poly.getCount(); ++k)
        {
            const Vector3D& p = poly.at(k)->position;
            c.push_back({std::lround(p.x * 1e6), std::lround(p.y * 1e6), std::lround(p.z * 1e6)});
        }
        drawn.insert(c);
        PolygonRecorder::putPolygon(poly, clip, cull);
    }
    std::set<Corners> drawn;

private:
    rendertest::ConstantEvaluator m_shading;
};
} // namespace

TEST(PlantPicture, StripsOfThePictureDrawThePlantAsTheWholeDoes)
{
    // Strips split the trunk, the branches and the leaves. Every polygon a
    // strip draws is one the whole picture draws, its corners in the same
    // order: each cell is measured in the whole picture (the same segments,
    // and after a stump outside a strip the same rings), and a patch left
    // out leaves the side the next patch's triangles follow.
    auto plant = TestPlant();
    const ProjectorInfo view = PlantInPerspective();
    auto draw = [&](int start, int width)
    {
        StripRecorder r(view, start, width);
        plant->begin_render(r, 0);
        plant->draw(r, RendererType::SoftwarePixel);
        plant->end_render(r);
        return r.drawn;
    };
    const std::set<Corners> whole = draw(0, W);
    ASSERT_GT(whole.size(), 100u);
    for (int n : {2, 3, 7})
    {
        size_t drawn = 0, foreign = 0;
        for (int i = 0; i < n; ++i)
        {
            int start, width;
            GForkRendering::StripOf(W, n, i, start, width);
            for (const Corners& c : draw(start, width))
            {
                ++drawn;
                foreign += !whole.count(c);
            }
        }
        EXPECT_GE(drawn, whole.size()) << n << " strips";
        EXPECT_EQ(foreign, 0u) << n << " strips";
    }
}

namespace
{
// Where the strips of a rendering meet on the plant: the first to reach it
// waits (bounded) until a second does, so that two walks of the same cells
// run at once. Rendering threads only read `open` and the count under the
// lock.
struct Meeting
{
    std::mutex lock;
    std::condition_variable met;
    int arrived = 0;
    bool open = false;
    bool waited_out = false;

    void arrive()
    {
        std::unique_lock<std::mutex> hold(lock);
        if (!open)
            return;
        ++arrived;
        met.notify_all();
        if (!met.wait_for(hold, std::chrono::seconds(20), [this] { return arrived >= 2; }))
            waited_out = true;
    }
};
Meeting* gMeeting = nullptr;

// A joint of no length on the trunk that every walk passes, drawing nothing.
class MeetingCell : public Cell
{
public:
    MeetingCell() = default;
    explicit MeetingCell(const CellData& d) : Cell(d) {}
    void draw(GRenderer&, RendererType) override
    {
        if (gMeeting)
            gMeeting->arrive();
    }
    void update_apex() override { data.apex = data.origin; }
    G_DECLARE_META()
};

std::unique_ptr<A_Buffer> ForkedPicture(Plant& plant, int threads)
{
    auto buffer = std::make_unique<A_Buffer>(W, H);
    buffer->ClearBuffer(kBackground);
    // Strips of 16 columns, each drawing the plant where it crosses them.
    vegetationtest::PlantFork fork(*buffer, plant, threads, W, H, W / 16);
    fork.separate_main_thread(false);
    fork.run();
    return buffer;
}

long Differing(const A_Buffer& a, const A_Buffer& b)
{
    long n = 0;
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            n += !(a.GetPixel(x, y) == b.GetPixel(x, y));
    return n;
}
} // namespace

G_IMPLEMENT_META(MeetingCell, Cell, &g_h3DModule)

TEST(PlantThreads, StripsMeetingOnAPlantDrawCopiesOfItsCellsIntoThePictureOfOne)
{
    PlantLight light;
    auto plant = TestPlant();
    plant->root->at_insert(0, new MeetingCell(Along(M_PI / 2, 16, 0)));
    const auto one = ForkedPicture(*plant, 1);
    long drawn = 0;
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            drawn += !(one->GetPixel(x, y) == kBackground);
    ASSERT_GT(drawn, W * H / 20);

    // Strips that found the plant busy ask for copies of its cells.
    constexpr int kThreads = 4, kMostRenderings = 200;
    for (int i = 0; i < kMostRenderings && plant->copies_count() == 0; ++i)
        EXPECT_EQ(Differing(*one, *ForkedPicture(*plant, kThreads)), 0) << "rendering " << i;
    ASSERT_GT(plant->copies_count(), 0);

    // Two walks of the cells at once, in the picture of one thread; then
    // again after a stump grew, which the copies must follow.
    Meeting meeting;
    gMeeting = &meeting;
    for (int grown = 0; grown < 2; ++grown)
    {
        const auto want = grown ? ForkedPicture(*plant, 1) : nullptr;
        {
            std::lock_guard<std::mutex> hold(meeting.lock);
            meeting.open = true;
            meeting.arrived = 0;
        }
        const auto many = ForkedPicture(*plant, kThreads);
        {
            std::lock_guard<std::mutex> hold(meeting.lock);
            meeting.open = false;
            EXPECT_GE(meeting.arrived, 2) << "grown " << grown;
            EXPECT_FALSE(meeting.waited_out) << "grown " << grown;
        }
        EXPECT_EQ(Differing(want ? *want : *one, *many), 0) << "grown " << grown;
        if (!grown)
        {
            Cell* stump = plant->root->at(3);
            stump->data.rest_axes.x = stump->data.rest_axes.x * 1.3;
            const auto longer = ForkedPicture(*plant, 1);
            EXPECT_GT(Differing(*one, *longer), 50);
        }
    }
    gMeeting = nullptr;
}
