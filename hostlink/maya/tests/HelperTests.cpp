// The scene helpers against the stand-in Maya: frames of the playback
// range, names, MEL strings and the splitting of polygons.
#include "MayaTestSupport.h"

#include "hostlink/maya/SceneHelpers.h"
#include "hostsdk/maya/include/MAnimControl.h"
#include "hostsdk/maya/src/MayaHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
using maya::Point3;
using maya::Triangle;

TEST(MayaHelpers, TheSamplerWalksTheWholeFramesOfThePlaybackRangeAndPutsTimeBack)
{
    const struct
    {
        double start, end;
        std::vector<double> frames;
    } cases[] = {{1.5, 10, {2, 3, 4, 5, 6, 7, 8, 9, 10}}, {1, 1, {1}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        mayasim::Host maya;
        ASSERT_TRUE(MAnimControl::setMinMaxTime(MTime(c.start), MTime(c.end)));
        ASSERT_TRUE(MAnimControl::setCurrentTime(MTime(42)));
        maya.playback().visited.clear();
        std::vector<double> sampled;
        {
            maya::FrameSampler sampler(true);
            for (; sampler.valid(); sampler.next())
                sampled.push_back(MAnimControl::currentTime().value());
        }
        EXPECT_EQ(sampled, c.frames);
        EXPECT_EQ(MAnimControl::currentTime().value(), 42);
    }
}

TEST(MayaHelpers, NamesAreCleanedOnTheirWayBetweenTheLinkAndMaya)
{
    const struct
    {
        const char* in;
        const char* maya;
        const char* link;
    } cases[] = {
        {"[1]", "_1", "_1_"},
        {"", "", ""},
        {"ns:ball", "ns_ball", "ns_ball"},
        {"Tree [2] big", "Tree_2_big", "Tree__2__big"},
        {"3D", "_3D", "3D"},
        {"group1|ball", "group1_ball", "group1_ball"},
        {"caf\xc3\xa9", "caf__", "caf__"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(maya::mayaNameFromLink(c.in), c.maya) << c.in;
        EXPECT_EQ(maya::linkNameFromMaya(c.in), c.link) << c.in;
    }
}

TEST(MayaHelpers, TextInAMelStringCanNeitherEndItNorStartACommand)
{
    const std::string hostile = std::string("a \"b\"; delete -all;\\\n") + std::string(600, 'x');
    mayasim::Host maya;
    const std::string line =
        maya::formatCommand("window -title %s w1;", maya::melString(hostile).c_str());
    EXPECT_GT(line.size(), 600u);
    ASSERT_TRUE(maya.runMel(line));
    ASSERT_NE(maya.control("w1"), nullptr);
    EXPECT_EQ(maya.control("w1")->label, hostile);
}

double Area(const std::vector<Point3>& p, const std::vector<Triangle>& triangles)
{
    double area = 0;
    for (const Triangle& t : triangles)
    {
        const Point3 &a = p[t[0]], &b = p[t[1]], &c = p[t[2]];
        area += std::abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
    }
    return area;
}

TEST(MayaHelpers, PolygonsSplitIntoTrianglesThatCoverThem)
{
    const Point3 up{0, 0, 1};
    // A concave hexagon (an L), its area by the shoelace formula.
    const std::vector<Point3> points = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0},
                                        {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
    double shoelace = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const Point3 &a = points[i], &b = points[(i + 1) % points.size()];
        shoelace += a[0] * b[1] - b[0] * a[1];
    }
    shoelace = std::abs(shoelace) / 2;
    const struct
    {
        std::vector<int> ids;
        bool split;
        std::size_t triangles;
        double area;
    } cases[] = {
        {{0, 1}, false, 0, 0},
        {{0, 1, 2}, true, 1, 2.0},
        {{0, 1, 2, 3}, true, 2, 3.5},
        {{0, 1, 2, 3, 4, 5}, true, 4, shoelace},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ids.size());
        std::vector<Triangle> triangles;
        std::vector<Point3> normals;
        EXPECT_EQ(maya::triangulatePolygon(points, c.ids, up, triangles, normals), c.split);
        EXPECT_EQ(triangles.size(), c.triangles);
        EXPECT_EQ(normals, std::vector<Point3>(c.triangles, up));
        EXPECT_DOUBLE_EQ(Area(points, triangles), c.area);
    }
    std::vector<Triangle> triangles;
    std::vector<Point3> normals;
    ASSERT_TRUE(maya::triangulatePolygon(points, {2, 0, 1}, up, triangles, normals));
    EXPECT_EQ(triangles[0], (Triangle{2, 0, 1}));
}
} // namespace

namespace
{
TEST(MayaHelpers, NodesAreNamedAndMarkedWithTheApplicationsNameWhateverItHolds)
{
    using mayasim::NodeKind;
    const std::string long_name = "Tree " + std::string(600, 'x');
    const struct
    {
        std::string application;
        std::string maya;
        std::string marker;
        std::string shape;
    } cases[] = {
        {"Lamp 2", "Lamp_3", "Lamp 3", "Lamp_Shape3"}, // Maya adds digits: "Lamp_2" is taken
        {"big tree", "big_tree", "big tree", "big_treeShape"},
        {"a \"quoted\" \\ name\nwith a break", "a__quoted____name_with_a_break",
         "a \"quoted\" \\ name\nwith a break", "a__quoted____name_with_a_breakShape"},
        {long_name, "Tree_" + std::string(600, 'x'), long_name,
         "Tree_" + std::string(600, 'x') + "Shape"},
    };
    mayasim::Host maya;
    maya.createNode(NodeKind::kTransform, "Lamp_2");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.maya);
        mayasim::Node* node = maya.createNode(NodeKind::kTransform, "transform1");
        mayasim::Node* shape = maya.createNode(NodeKind::kPointLight, "shape1", node);
        maya.clearLogs();
        EXPECT_EQ(maya::nameAndMark(MObject(node), c.application, true), c.maya);
        std::string marker;
        ASSERT_TRUE(maya::readLiaisonName(MObject(node), marker));
        EXPECT_EQ(marker, c.marker);
        EXPECT_EQ(shape->name, c.shape);
        EXPECT_EQ(maya.selection(), std::vector<std::string>{c.maya});
        // Each command took the marker as one string argument.
        ASSERT_EQ(maya.pluginMel().size(), 2u);
        const fs::path file = mayatest::TestFolder("mayalink-marks") / "marks.mel";
        {
            std::ofstream out(file);
            for (const std::string& mel : maya.pluginMel())
                out << mel << '\n';
        }
        EXPECT_EQ(mayatest::MelFaults(file), "");
    }
}
} // namespace

namespace
{
TEST(MayaHelpers, AxesChangeBetweenMayasYUpAndTheLinksZUpAndBack)
{
    MMatrix placed; // a translation (1, 2, 3)
    placed.matrix[3][0] = 1;
    placed.matrix[3][1] = 2;
    placed.matrix[3][2] = 3;
    MMatrix link = placed;
    maya::yUpToZUp(link);
    EXPECT_EQ((std::array<double, 3>{link(3, 0), link(3, 1), link(3, 2)}),
              (std::array<double, 3>{1, -3, 2}));
    MPoint point(1, 2, 3);
    maya::yUpToZUp(point);
    EXPECT_EQ((std::array<double, 4>{point.x, point.y, point.z, point.w}),
              (std::array<double, 4>{1, -3, 2, 1}));
    // Back to Maya, and through the link's matrix unchanged.
    MMatrix back = maya::toMMatrix(maya::toLinkMatrix(link));
    maya::zUpToYUp(back);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(back(i, j), placed(i, j)) << i << j;
    MVector up(0, 0, 1); // the link's up is Maya's y
    maya::zUpToYUp(up);
    EXPECT_EQ((std::array<double, 3>{up.x, up.y, up.z}), (std::array<double, 3>{0, 1, 0}));
}
} // namespace
