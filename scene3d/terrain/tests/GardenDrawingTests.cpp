// Drawing the seedlings of an object set: each draws the shared sample
// under its own matrix, checked against the matrix written out here from
// its variation; seedlings out of sight draw nothing and make no board;
// with flip boards one board per sample serves a whole software drawing
// and goes when the drawing ends; a baking pass turns every seedling into
// a labelled clone at its placement.
#include "base/GObjectPlace.h"
#include "image/PixelMap.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "platform/program/TestSupport.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/ObjectCollector.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/terrain/ObjectSetContents.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace scenetest;

namespace
{
constexpr double kHeight = 3;

/// Receives the lines drawn, as world points.
class LineRecorder : public rendertest::TestRenderer
{
public:
    LineRecorder(int w, int h) : rendertest::TestRenderer(w, h) {}
    void putLine(const Vector3D& a, const Vector3D& b, const RGB_Color&) override
    {
        lines.push_back({World(a), World(b)});
    }
    void putLine(const Vector3D& a, const Vector3D& b) override
    {
        lines.push_back({World(a), World(b)});
    }
    struct Line
    {
        Vector3D a, b;
    };
    std::vector<Line> lines;
};

/// An object set of one box sample on a triangle of a flat 100 x 100
/// mesh, its garden grown.
struct BoxGarden
{
    BoxGarden()
    {
        Box3D box(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, kHeight),
                  RGB_Color(1, 2, 3));
        grow(box, GBox(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, kHeight)));
    }
    /// The garden of one sample with its box.
    explicit BoxGarden(G3D_Object& sample) { grow(sample, sample.bounding_box()); }

    void grow(G3D_Object& sample, const GBox& sampleBox)
    {
        const std::string path = folder.file("sample.obj");
        EXPECT_TRUE(GObjectPlace(path.c_str(), 1).put(&sample));
        set.get_locations()->insert(new GObjectPlace(path.c_str(), 1));
        set.get_boxes()->insert(new GBox(sampleBox));
        set.register_samples(false);
        set.load_samples();
        Objcnt_data& p = set.parameters();
        p.m_min_h = 2, p.m_max_h = 6, p.m_min_z = -1, p.m_max_z = 1;
        p.m_min_X_angle = 0, p.m_max_X_angle = 20;
        set.set_wire_mode(true);
        auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
        for (Vector2D q : {Vector2D(0.1, 0.1), Vector2D(0.9, 0.1), Vector2D(0.1, 0.9)})
            region->add_point_data(q);
        area.reset(new Area(region));
        set.set_distance(8);
        set.set_area(area.get());
        EXPECT_TRUE(set.build_garden(mesh.get()));
    }
    ~BoxGarden() { set.clear_flip_boards(); }

    /// The seedling's matrix written out from its variation.
    static Matrix3D Expected(ObjectSeedling& s)
    {
        const ObjectSeedlingData& d = s.data();
        return Matrix3D::shift(s.getRoot() + Vector3D(0, 0, d.offset)) *
               Matrix3D::rot(Vector3D(0, 0, 1), d.angleZ) *
               Matrix3D::rot(Vector3D(0, 1, 0), d.angleY) *
               Matrix3D::rot(Vector3D(1, 0, 0), d.angleX) *
               Matrix3D::scale(d.scaleX, d.scaleY, d.scaleZ);
    }
    ObjectSeedling& seedling(int i)
    {
        return const_cast<ObjectSeedling&>(
            dynamic_cast<const ObjectSeedling&>(set.get_seedling(i)));
    }

    mrvtest::ScratchFolder folder;
    std::unique_ptr<ProjectableMesh> mesh =
        std::make_unique<ProjectableMesh>(2, 2, 0.0f, 0.0f, 100.0f, 100.0f);
    std::unique_ptr<Area> area;
    ObjectSetContents set;
};

/// The sample box's corners under m, smallest and largest x.
std::pair<double, double> XRange(const Matrix3D& m)
{
    const GBox b(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, kHeight));
    double lo = 1e300, hi = -1e300;
    for (int v = 0; v < 8; ++v)
    {
        const double x = (m * b.get_vertex(v)).x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return {lo, hi};
}
} // namespace

TEST(GardenDrawing, EachSeedlingDrawsTheSampleUnderItsOwnMatrix)
{
    BoxGarden g;
    const int n = g.set.get_seedlings_count();
    ASSERT_GT(n, 10);
    const GBox b(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, kHeight));
    for (int i = 0; i < n; ++i)
    {
        SCOPED_TRACE(i);
        ObjectSeedling& s = g.seedling(i);
        LineRecorder r(128, 128);
        s.draw(r, RendererType::Wireframe);
        ASSERT_EQ(r.lines.size(), 12u);
        const Matrix3D m = BoxGarden::Expected(s);
        // Every drawn corner is a corner of the sample moved by the matrix.
        for (const auto& line : r.lines)
            for (const Vector3D& p : {line.a, line.b})
            {
                double best = 1e300;
                for (int v = 0; v < 8; ++v)
                    best = std::min(best, Distance(p, m * b.get_vertex(v)));
                EXPECT_LT(best, 1e-9);
            }
    }
}

TEST(GardenDrawing, SeedlingsOutOfSightDrawNothingAndMakeNoBoard)
{
    BoxGarden g;
    const int n = g.set.get_seedlings_count();
    // A view 40 pixels wide sees the seedlings left of x = 40 only.
    int seen = 0, hidden = 0;
    for (int i = 0; i < n; ++i)
    {
        ObjectSeedling& s = g.seedling(i);
        const auto [lo, hi] = XRange(BoxGarden::Expected(s));
        if (lo < 41 && hi > 39)
            continue; // on the edge of the view
        LineRecorder r(40, 128);
        s.draw(r, RendererType::Wireframe);
        if (hi <= 39)
        {
            EXPECT_EQ(r.lines.size(), 12u) << i;
            ++seen;
        }
        else
        {
            EXPECT_TRUE(r.lines.empty()) << i;
            ++hidden;
        }
    }
    EXPECT_GT(seen, 3);
    EXPECT_GT(hidden, 3);

    // With flip boards, a drawing that sees nothing makes none; one that
    // sees them makes one board for the sample and keeps it until it ends.
    g.set.set_use_flipboards(1);
    {
        // Rows 0 to 4 only: the area starts at y = 10.
        rendertest::TestRenderer strip(128, 5);
        g.set.draw_garden(strip, RendererType::SoftwarePixel, g.mesh.get(), g.area.get());
        EXPECT_EQ(g.set.flip_board_count(), 0);
    }
    LineRecorder r(128, 128);
    for (int i = 0; i < n; ++i)
        g.seedling(i).draw(r, RendererType::SoftwarePixel);
    EXPECT_EQ(g.set.flip_board_count(), 1);
    FlipBoard* board = g.set.find_flip_board(*g.set.get_locations()->at(0));
    ASSERT_NE(board, nullptr);
    ViewPortSettings::Reason_BaseInfo info;
    info.renderer_type = RendererType::SoftwarePixel;
    ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawEnded, &info);
    EXPECT_EQ(g.set.flip_board_count(), 0);
}

namespace
{
using Point = std::tuple<long, long, float, float, float>;

/// The points a software drawing of the garden puts, sorted.
std::vector<Point> Points(BoxGarden& g)
{
    rendertest::TestRenderer r(128, 128);
    g.set.draw_garden(r, RendererType::SoftwarePixel, g.mesh.get(), g.area.get());
    std::vector<Point> points;
    for (const rendertest::SinkRecord& p : r.sink().of(rendertest::SinkRecord::Point))
        points.emplace_back(p.x, p.y, p.sample.color.red, p.sample.color.green, p.depth);
    std::sort(points.begin(), points.end());
    return points;
}
} // namespace

TEST(GardenThreads, EightThreadsDrawAGardenOfBoardsAsOneDoes)
{
    // The sample is itself a picture on a board that faces the viewer.
    Tree<FlipBoard> sample;
    sample.set_facing_mode(1);
    sample.SetUseFiltering(false);
    auto* picture = new PixelMap(4, 4, AbstractImage::RGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture->set_pixel(x, y, RGB_Color(uint8_t(40 + 50 * x), uint8_t(40 + 50 * y), 9));
    sample.set_picture(picture);
    BoxGarden g(sample);
    ASSERT_GT(g.set.get_seedlings_count(), 10);
    for (const bool boards : {false, true})
    {
        SCOPED_TRACE(boards ? "drawn as flip boards" : "drawn as samples");
        g.set.set_use_flipboards(boards ? 1 : 0);
        const std::vector<Point> one = Points(g);
        ASSERT_GT(one.size(), 100u);
        // The threads race to make the board of the sample.
        g.set.clear_flip_boards();
        std::vector<std::vector<Point>> many(8);
        std::vector<std::thread> threads;
        for (auto& result : many)
            threads.emplace_back([&g, &result] { result = Points(g); });
        for (std::thread& t : threads)
            t.join();
        for (const auto& result : many)
            EXPECT_TRUE(result == one);
        EXPECT_EQ(g.set.flip_board_count(), boards ? 1 : 0);
    }
}

namespace
{
/// Collects the objects a baking pass makes.
class Collector : public rendertest::TestRenderer, public ObjectCollector
{
public:
    Collector() : rendertest::TestRenderer(128, 128) {}
    ~Collector() override
    {
        for (G3D_Object* o : objects)
            GStreamable::destroy(o);
    }
    void collect(G3D_Object* object) override { objects.push_back(object); }
    std::vector<G3D_Object*> objects;
};
} // namespace

TEST(GardenBaking, EverySeedlingBecomesAnAutoCloneAtItsPlacement)
{
    BoxGarden g;
    const int n = g.set.get_seedlings_count();
    const GString sampleLabel =
        ObjectSeedling::Cache.get(*g.set.get_locations()->at(0), &g.set, true)->get_label();
    g.set.parameters().m_persistentRequest = 1;
    g.set.set_dirty();
    Collector r;
    g.set.draw_garden(r, RendererType::BoundingBoxes, g.mesh.get(), g.area.get());
    ASSERT_EQ(int(r.objects.size()), n);
    // The garden draws its seedlings from the last to the first.
    for (int i = 0; i < n; ++i)
    {
        SCOPED_TRACE(i);
        G3D_Object* o = r.objects[size_t(n - 1 - i)];
        EXPECT_EQ(std::string(o->get_label()), std::string("(auto) ") + sampleLabel.c_str());
        EXPECT_TRUE(o->get_state(0x800));
        EXPECT_LT(MaxDifference(o->get_loc_matr(), BoxGarden::Expected(g.seedling(i))), 1e-9);
    }
    // The request served, the next drawing makes none.
    g.set.draw_garden(r, RendererType::BoundingBoxes, g.mesh.get(), g.area.get());
    EXPECT_EQ(int(r.objects.size()), n);
}
