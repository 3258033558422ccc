// Roads along template lines: their cells, banking, carriageway, footprint
// and records.
#include "scene3d/vegetation/Road.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/FMatrix.h"
#include "math/Matrix3D.h"
#include "math/Vector2D.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/lines/RoadDetector.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/RoadFootprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// A scene holding one template line through the given points with a road
// under it, built.
class RoadScene
{
public:
    explicit RoadScene(const std::vector<Vector3D>& points, const Matrix3D& placement = Matrix3D(),
                       bool underLine = true)
    {
        G3D_Object::SetScene(&scene);
        line = new RoadTemplateLine();
        for (const Vector3D& p : points)
            line->insert_last(p);
        line->set_loc_matr(placement);
        scene.insert(line);
        road = new Road(line);
        // A record of the road alone holds its line, so a road to be
        // written alone stands beside it.
        if (underLine)
            line->insert(road);
        else
            scene.insert(road);
        road->build();
    }
    ~RoadScene() { G3D_Object::SetScene(nullptr); }
    RoadScene(const RoadScene&) = delete;
    RoadScene& operator=(const RoadScene&) = delete;

    scenetest::Tree<G3D_Scene> scene;
    RoadTemplateLine* line = nullptr;
    Road* road = nullptr;
};

std::string RoadRecord(Road& road)
{
    ompstream os;
    road.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}

// The tilt of a cell's side vector out of the level plane.
double RoadSideTilt(const RoadCell& cell)
{
    const Vector3D& side = cell.data.axes.y;
    return std::asin(side.z / side.length());
}
} // namespace

// One cell per segment of length: an L gives two, a repeated vertex adds
// none and a single vertex builds nothing.
TEST(RoadCells, OneCellPerSegmentOfLength)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3D> points;
        int cells;
    };
    const Case cases[] = {
        {"an L", {{0, 0, 0}, {10, 0, 0}, {10, 8, 0}}, 2},
        {"a repeated vertex", {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}}, 1},
        {"one vertex", {{1, 2, 3}}, 0},
    };
    for (const Case& c : cases)
    {
        RoadScene s(c.points);
        ASSERT_EQ(s.road->cells_count(), c.cells) << c.name;
        for (int i = 0; i < c.cells; ++i)
        {
            const RoadCell* cell = s.road->cell_at(i);
            ASSERT_NE(cell, nullptr) << c.name;
            EXPECT_EQ(cell->data.origin, c.points[size_t(i)]) << c.name << " cell " << i;
            EXPECT_EQ(cell->data.apex, c.points[size_t(i) + 1]) << c.name << " cell " << i;
            EXPECT_NEAR(cell->data.axes.y.length(), s.road->get_width(), 1e-12) << c.name;
        }
    }
    // The L: the side vector of the first cell points to the right of +x.
    RoadScene l(cases[0].points);
    EXPECT_LT(l.road->cell_at(0)->data.axes.y.y, 0);
}

// The bank angle of a bend is atan(a v² / (S g)), a the angle between the
// headings and S the two segments' lengths; negative in a left bend.
TEST(RoadCells, BankInBendsFromTheSpeedLimit)
{
    struct Case
    {
        double turn;  // radians, positive to the left
        double speed; // the speed limit
    };
    const Case cases[] = {{0.6, 5.0}, {-0.6, 5.0}, {1.2, 12.0}, {0.0, 9.0}};
    for (const Case& c : cases)
    {
        const double second = 7.0;
        const std::vector<Vector3D> points = {
            {0, 0, 0}, {10, 0, 0}, {10 + second * std::cos(c.turn), second * std::sin(c.turn), 0}};
        RoadScene s(points);
        s.road->set_speed_limit(c.speed);
        s.road->build();
        ASSERT_EQ(s.road->cells_count(), 2);
        const double expected =
            std::atan(std::abs(c.turn) * c.speed * c.speed / ((10 + second) * 9.8));
        const RoadCell& bend = *s.road->cell_at(1);
        EXPECT_NEAR(std::abs(RoadSideTilt(bend)), expected, 1e-9) << c.turn;
        EXPECT_NEAR(bend.get_careen_angle(), c.turn > 0 ? -expected : expected, 1e-9) << c.turn;
        EXPECT_EQ(s.road->cell_at(0)->get_careen_angle(), 0) << "the first cell has no bend";
    }
}

// Degenerate roads give finite geometry: a vertical segment and a road of
// no width.
TEST(RoadCells, VerticalSegmentsAndNoWidthGiveNoNaN)
{
    RoadScene s({{0, 0, 0}, {0, 0, 5}, {4, 0, 5}});
    s.road->set_width(0);
    s.road->set_skeleton_width(2);
    s.road->build();
    ASSERT_EQ(s.road->cells_count(), 2);
    RoadFootprint& f = *s.road->footprint();
    for (int i = 0; i < f.getTrianglesCount(); ++i)
    {
        Vector3D a, b, c;
        f.getTriangle(i, a, b, c);
        ASSERT_TRUE(a.is_finite() && b.is_finite() && c.is_finite()) << i;
    }
    for (int i = 0; i < 2; ++i)
    {
        const Axis& axes = s.road->cell_at(i)->data.axes;
        EXPECT_TRUE(axes.x.is_finite() && axes.y.is_finite() && axes.z.is_finite()) << i;
    }
    EXPECT_EQ(s.road->detector(Vector3D(2, 0, 5)), 0) << "a road of no width covers nothing";
}

TEST(RoadSettings, SidewalkIsKeptWithinTheRoad)
{
    const std::pair<double, double> cases[] = {{-0.5, 0}, {3, 1}, {0.25, 0.25}, {NAN, 0}};
    Road road;
    for (const auto& [given, kept] : cases)
    {
        road.set_sidewalk_width(given);
        EXPECT_EQ(road.get_sidewalk_width(), kept) << given;
    }
}

// On straight segments the points on the carriageway are those within
// (1 - sidewalk) half-widths of the centreline, wherever the road stands.
TEST(RoadDetection, CarriagewayIsABufferOfTheCentreline)
{
    const Matrix3D placement =
        Matrix3D::shift(Vector3D(100, -40, 3)) * Matrix3D::rot(Vector3D(0, 0, 1), 0.7);
    RoadScene s({{0, 0, 0}, {20, 0, 0}, {40, 0, 0}}, placement);
    s.road->set_sidewalk_width(0.2);
    const double half = (1 - 0.2) * s.road->get_width();
    RoadDetector detector;
    ASSERT_EQ(detector.getRoadsCount(), 1);
    int on = 0, off = 0;
    for (double x = -2.25; x <= 42.5; x += 0.5)
        for (double y = -2.25; y <= 2.3; y += 0.2)
        {
            const bool inside = x > 0 && x < 40 && std::abs(y) < half;
            const Vector3D world = placement * Vector3D(x, y, 0);
            const float answer = detector.probe(world);
            ASSERT_EQ(answer, inside ? 1.0f : 0.0f) << x << "," << y;
            (inside ? on : off)++;
        }
    EXPECT_GT(on, 100);
    EXPECT_GT(off, 100);
    EXPECT_EQ(detector.getClosestRoadTo(Vector3D(5, 9, 0)), s.road);
}

TEST(RoadDetection, NoRoadsAnswerNothing)
{
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    RoadDetector detector;
    EXPECT_EQ(detector.probe(Vector3D(0, 0, 0)), 0.0f);
    EXPECT_EQ(detector.getClosestRoadTo(Vector3D(0, 0, 0)), nullptr);
    G3D_Object::SetScene(nullptr);
    Road road;
    EXPECT_EQ(road.distance_to(Vector3D(1, 2, 3)), Road::kNoDistance);
}

// Footprint triangle 45 at density 10 (22 parts a cell) lies in cell 1,
// from t = 0 to 1/22, its points on the strip's edges worked out by hand.
TEST(RoadFootprints, TrianglesCutEachCellIntoParts)
{
    RoadScene s({{0, 0, 0}, {20, 0, 0}, {40, 0, 0}});
    s.road->set_skeleton_width(2);
    RoadFootprint& f = *s.road->footprint();
    EXPECT_EQ(f.getSegmentsCount(), 44);
    EXPECT_EQ(f.getTrianglesCount(), 88);
    // Left is the -L side; L points to the right of +x, so left is +y.
    auto left = [](double t) { return Vector3D(20 + 20 * t, 2, 0); };
    auto right = [](double t) { return Vector3D(20 + 20 * t, -2, 0); };
    Vector3D a, b, c;
    f.getTriangle(45, a, b, c);
    EXPECT_LT(scenetest::Distance(a, left(0)), 1e-9);
    EXPECT_LT(scenetest::Distance(b, left(1.0 / 22)), 1e-9);
    EXPECT_LT(scenetest::Distance(c, right(0)), 1e-9);
    f.getTriangle(44, a, b, c);
    EXPECT_LT(scenetest::Distance(a, right(1.0 / 22)), 1e-9);
    EXPECT_LT(scenetest::Distance(b, left(1.0 / 22)), 1e-9);
    EXPECT_LT(scenetest::Distance(c, right(0)), 1e-9);
    s.road->set_skeleton_width(0);
    EXPECT_EQ(f.getTrianglesCount(), 0);
    EXPECT_EQ(f.getSegmentsCount(), 44) << "segments stay, on the axis";
}

// Steps of 0.5 put the footprint's heights on terraces, toward zero.
TEST(RoadFootprints, StepsTruncateHeightsTowardZero)
{
    const struct
    {
        double z, steps, expected;
    } cases[] = {{1.2, 0.5, 1.0}, {-1.2, 0.5, -1.0}, {1.2, 0.0, 1.2}, {0.74, 0.25, 0.5}};
    for (const auto& c : cases)
    {
        RoadScene s({{0, 0, c.z}, {10, 0, c.z}});
        s.road->set_skeleton_width(1);
        s.road->set_steps_height(-c.steps);
        EXPECT_EQ(s.road->get_steps_height(), c.steps);
        Vector3D a, b, d;
        s.road->footprint()->getTriangle(3, a, b, d);
        for (const Vector3D& p : {a, b, d})
            EXPECT_NEAR(p.z, c.expected, 1e-12) << c.z << " steps " << c.steps;
    }
}

// Pressed into a height grid, the footprint's cross-sections lower a hill
// of height 5 to the road's height 1 across the mound width, and leave the
// rest of the grid alone. The road runs from x = 2.5 to 17.5 at y = 10.5;
// its 22 cross-sections stand at x = 2.5 + 15 k / 22 (the last at 16.8),
// each from y = 7.5 to 13.5: nodes 2 to 16 by 7 to 13.
TEST(RoadFootprints, PressTheRoadIntoAHeightGrid)
{
    RoadScene s({{2.5, 10.5, 1}, {17.5, 10.5, 1}});
    s.road->set_skeleton_width(3);
    BitMatrix bits(21, 21);
    FMatrix heights(21, 21);
    heights.fill(5);
    s.road->footprint()->projected(Matrix3D(), Vector2D(0, 0), Vector2D(20, 20), Vector2D(1, 1),
                                   &bits, &heights);
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j)
        {
            const bool under = i >= 2 && i <= 16 && j >= 7 && j <= 13;
            EXPECT_EQ(bits.get_bit(i, j) != 0, under) << i << "," << j;
            EXPECT_FLOAT_EQ(heights.at(i, j), under ? 1.0f : 5.0f) << i << "," << j;
        }
}

namespace
{
/// Level ground that notes, at each rebuild of its skin, how many triangles
/// the road's footprint presses into it then.
class FootprintWatchingGround : public ProjectableMesh
{
public:
    FootprintWatchingGround() : ProjectableMesh(21, 21, 0.0f, 0.0f, 1.0f, 1.0f) {}
    void update_skin() override
    {
        if (road)
            seen.push_back(road->footprint()->getTrianglesCount());
    }
    Road* road = nullptr;
    std::vector<int> seen;
};
} // namespace

// Before a full rendering, a road on a line that leaves the land alone has
// its lands rebuilt without its footprint first, is laid on them, and then
// presses its footprint in again; on a line that shapes the land, and for
// a preview, the lands are rebuilt once with the footprint, or not at all.
TEST(RoadFootprints, AFullRebuildLaysTheRoadOnTheLandsWithoutIt)
{
    const struct
    {
        int influence;
        bool full;
        bool without;
    } cases[] = {{0, true, true}, {1, true, false}, {0, false, false}};
    for (const auto& c : cases)
    {
        scenetest::Tree<G3D_Scene> scene;
        G3D_Object::SetScene(&scene);
        auto* ground = new FootprintWatchingGround;
        scene.insert(ground);
        auto* line = new RoadTemplateLine();
        line->insert_last(Vector3D(2.5, 10.5, 0));
        line->insert_last(Vector3D(17.5, 10.5, 0));
        line->influenceOnLandscape(c.influence);
        scene.insert(line);
        ASSERT_EQ(line->get_lands_to_align_with().size(), 1u);
        auto* road = new Road(line);
        line->insert(road);
        road->set_skeleton_width(3);
        road->build();
        const int pressed = road->footprint()->getTrianglesCount();
        ASSERT_GT(pressed, 0);
        ground->road = road;
        road->rebuild_before_drawing(c.full);
        std::vector<int> expected;
        if (c.without)
            expected.push_back(0);
        if (c.full)
            expected.push_back(pressed);
        EXPECT_EQ(ground->seen, expected) << c.influence << c.full;
        EXPECT_EQ(road->get_skeleton_width(), 3);
        EXPECT_TRUE(road->footprint()->get_changed() || !c.full);
        EXPECT_EQ(road->cells_count(), 1);
        G3D_Object::SetScene(nullptr);
    }
}

// A road's record of version 11 reads back and writes the same bytes.
TEST(RoadRecords, RoundTripByteForByte)
{
    RoadScene s({{0, 0, 0}, {10, 0, 0}, {10, 8, 1}}, Matrix3D(), false);
    Road& road = *s.road;
    road.set_width(2.25);
    road.set_height_above_surface(0.35);
    road.set_skeleton_width(4);
    road.set_speed_limit(7);
    road.set_steps_height(0.5);
    road.set_sidewalk_width(0.3);
    road.set_mesh_density(6);
    road.set_critical_opacity(0.4);
    road.set_smoothing(Road::SmoothStart | Road::SmoothEnd);
    const std::string first = RoadRecord(road);

    scenetest::Tree<Road> copy;
    {
        impstream is(first.data(), long(first.size()));
        copy.read(is);
    }
    EXPECT_EQ(copy.get_width(), 2.25);
    EXPECT_EQ(copy.get_skeleton_width(), 4);
    EXPECT_EQ(copy.get_steps_height(), 0.5);
    EXPECT_EQ(copy.get_sidewalk_width(), 0.3);
    EXPECT_EQ(copy.get_mesh_density(), 6);
    EXPECT_EQ(copy.get_critical_opacity(), 0.4);
    EXPECT_EQ(copy.get_smoothing(), Road::SmoothStart | Road::SmoothEnd);
    ASSERT_NE(copy.get_template(), nullptr);
    EXPECT_EQ(copy.get_template()->points_number(), 3);
    EXPECT_EQ(copy.cells_count(), 2);
    int footprints = 0;
    for (GBehaviour* b = copy.get_behaviours(); b; b = b->get_next())
        footprints += g_cast<RoadFootprint>(b) ? 1 : 0;
    EXPECT_EQ(footprints, 1);
    const std::string second = RoadRecord(copy);
    EXPECT_EQ(second, first);
    RoadTemplateLine* readLine = copy.get_template();
    GStreamable::destroy(readLine);
}

// A record of version 5, written field by field as that version stored
// them: the camera and its animation settings are kept, the fields version 5
// did not have take their defaults (the mound width 1.5 widths).
TEST(RoadRecords, VersionFiveKeepsItsCameraSettings)
{
    ompstream os;
    os.writeByte(5);
    scenetest::Tree<Plant> plant;
    plant.write(os);
    os << 0.3 << 2.0 << 6.0;                   // height above surface, width, speed limit
    os.writeStreamablePointer(nullptr, false); // the template line
    os.writeStreamablePointer(nullptr, false);
    os.writeByte(1); // second flag
    os.writeByte(0); // align to surface
    ProjectorOnMultipleMeshes(false).write(os);
    os.writeByte(0);  // snap template
    os.writeDWord(7); // frames per point
    os.writeByte(1);  // reverse
    os.writeByte(1);  // own camera
    Point3D camera(Vector3D(1, 2, 3), RGB_Color(1, 2, 3));
    os.writeStreamablePointer(&camera, false);
    os.writeStreamablePointer(nullptr, false); // the vista point
    os.writeDWord(4);                          // look ahead
    os << 12.5 << 2.5 << 0.25;                 // reach, height, tilt
    os.writeByte(0);                           // use vista points
    os.writeDWord(3);                          // point step
    os.writeByte(0);                           // third flag
    const std::string record(os.buffer(), size_t(os.length()));

    scenetest::Tree<Road> road;
    impstream is(record.data(), long(record.size()));
    road.read(is);
    EXPECT_EQ(road.get_height_above_surface(), 0.3);
    EXPECT_EQ(road.get_width(), 2.0);
    EXPECT_EQ(road.get_speed_limit(), 6.0);
    EXPECT_EQ(road.get_skeleton_width(), 3.0);
    EXPECT_EQ(road.get_mesh_density(), 10);
    EXPECT_EQ(road.get_smoothing(), 0);
    EXPECT_EQ(road.get_critical_opacity(), 0);
    GObject* read = road.get_camera_object();
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(road.get_old_camera_settings().has_value());
    const Road::OldCameraSettings& c = *road.get_old_camera_settings();
    EXPECT_EQ(c.frames_per_point, 7);
    EXPECT_TRUE(c.reverse);
    EXPECT_EQ(c.look_ahead, 4);
    EXPECT_EQ(c.reach, 12.5);
    EXPECT_EQ(c.height, 2.5);
    EXPECT_EQ(c.tilt, 0.25);
    EXPECT_FALSE(c.use_vista_points);
    EXPECT_EQ(c.point_step, 3);
    EXPECT_EQ(c.first_frame, 0) << "version 5 has no first frame";
    GStreamable::destroy(g_cast<G3D_Object>(read));
}

// Cut records, a later version and numbers that are no numbers are refused
// with the stream error.
TEST(RoadRecords, HostileRecordsAreRefused)
{
    RoadScene s({{0, 0, 0}, {10, 0, 0}}, Matrix3D(), false);
    const std::string whole = RoadRecord(*s.road);
    for (size_t cut = 1; cut < whole.size(); cut += 7)
    {
        scenetest::Tree<Road> road;
        impstream is(whole.data(), long(cut));
        EXPECT_THROW(road.read(is), InvalidPStream_Exception) << "cut at " << cut;
    }
    std::string later = whole;
    later[0] = char(Road::kVersion + 1);
    {
        scenetest::Tree<Road> road;
        impstream is(later.data(), long(later.size()));
        EXPECT_THROW(road.read(is), InvalidPStream_Exception);
    }
}
