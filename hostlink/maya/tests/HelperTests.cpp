// The scene helpers against the stand-in Maya: frames of the playback
// range, names, MEL strings and the splitting of polygons.
#include "hostlink/maya/tests/MayaTestSupport.h"

#include "hostlink/maya/SceneHelpers.h"
#include "hostsdk/maya/include/MAnimControl.h"
#include "hostsdk/maya/include/MFnMesh.h"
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
    // A range that starts between frames is entered at the next whole one, so 1.5 to 10 gives 2 to
    // 10. A range of a single frame still gives that frame.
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
            // The sampler moves Maya's time itself, which is why the loop reads the frame from
            // currentTime. The time is put back when the sampler is destroyed, so the inner block
            // has to close before the time is checked.
            maya::FrameSampler sampler(true);
            for (; sampler.valid(); sampler.next())
                sampled.push_back(MAnimControl::currentTime().value());
        }
        EXPECT_EQ(sampled, c.frames);
        // 42 is outside both ranges, so a time left at the last sampled frame would be noticed.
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
        // The cases fit three rules: square brackets are dropped, any other byte Maya does not
        // take in a name becomes an underscore, and a name that would start with a digit gets one
        // in front. So "[1]" shrinks to "1" and ends as "_1".
        EXPECT_EQ(maya::mayaNameFromLink(c.in), c.maya) << c.in;
        // Towards the link the replacement is byte for byte and the length stays: "[1]" gives
        // "_1_", a leading digit is left alone, and the two bytes of an accented letter give two
        // underscores.
        EXPECT_EQ(maya::linkNameFromMaya(c.in), c.link) << c.in;
    }
}

TEST(MayaHelpers, TextInAMelStringCanNeitherEndItNorStartACommand)
{
    // The text holds what MEL treats specially inside a string (quotes, a backslash and a line
    // break), and the tail of 600 characters makes the command long as well.
    const std::string hostile = std::string("a \"b\"; delete -all;\\\n") + std::string(600, 'x');
    mayasim::Host maya;
    // The format has no quotes around %s because melString supplies them. Adding quotes to the
    // format would end the string at once.
    const std::string line =
        maya::formatCommand("window -title %s w1;", maya::melString(hostile).c_str());
    // The tail alone is 600 characters, so a command cut to a shorter buffer would fail here
    // before it is run.
    EXPECT_GT(line.size(), 600u);
    ASSERT_TRUE(maya.runMel(line));
    ASSERT_NE(maya.control("w1"), nullptr);
    // The label is what the host's MEL made of the string, so equality shows that the escaping is
    // undone exactly and that no part of the text ran as a command.
    EXPECT_EQ(maya.control("w1")->label, hostile);
}

// Adds up the triangles' areas in the xy plane, ignoring z. Absolute values are summed, so winding
// does not matter, and triangles that overlap push the total above the polygon's area instead of
// cancelling out.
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
    // The edges contribute 0, 4, 3, 2, 3 and 0, which is 12, so the L has an area of 6: a 4 by 1
    // bar and a 1 by 2 one on top.
    double shoelace = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        // The modulo joins the last corner to the first, without which the outline would stay
        // open.
        const Point3 &a = points[i], &b = points[(i + 1) % points.size()];
        shoelace += a[0] * b[1] - b[0] * a[1];
    }
    shoelace = std::abs(shoelace) / 2;
    // A polygon of n corners gives n - 2 triangles, and fewer than three corners are refused with
    // nothing added. The first four points make 2 + 1.5 = 3.5.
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
        // The normal handed in is repeated for every triangle, so the two lists stay the same
        // length and can be walked together.
        EXPECT_EQ(normals, std::vector<Point3>(c.triangles, up));
        EXPECT_DOUBLE_EQ(Area(points, triangles), c.area);
    }
    std::vector<Triangle> triangles;
    std::vector<Point3> normals;
    // The triangle holds the ids of the points, in the order the polygon named them. Positions
    // within the polygon would have given 0, 1, 2 here.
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
    // Takes the name that "Lamp 2" turns into, so the first case has to come back with another
    // number.
    maya.createNode(NodeKind::kTransform, "Lamp_2");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.maya);
        mayasim::Node* node = maya.createNode(NodeKind::kTransform, "transform1");
        mayasim::Node* shape = maya.createNode(NodeKind::kPointLight, "shape1", node);
        // The host lives through all the cases, and the count of two commands below holds for one
        // case only if the log starts empty.
        maya.clearLogs();
        // The name is the one Maya really gave, not the one asked for. When its number changes,
        // the marker has to follow, or it would name another object: "Lamp 2" becomes the node
        // Lamp_3 marked "Lamp 3".
        EXPECT_EQ(maya::nameAndMark(MObject(node), c.application, true), c.maya);
        std::string marker;
        ASSERT_TRUE(maya::readLiaisonName(MObject(node), marker));
        EXPECT_EQ(marker, c.marker);
        // The shape is renamed along with its transform, with "Shape" put before the trailing
        // number: Lamp_3 has Lamp_Shape3.
        EXPECT_EQ(shape->name, c.shape);
        EXPECT_EQ(maya.selection(), std::vector<std::string>{c.maya});
        // Each command took the marker as one string argument.
        ASSERT_EQ(maya.pluginMel().size(), 2u);
        // The commands are written out for MelFaults, which reads a file. The stream's block
        // closes first, so that everything is on disk by then.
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
    // The conversions work in place, so `placed` is kept apart as the value to compare with at the
    // end.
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
    // The way back takes (x, y, z) to (x, z, -y), so (1, -3, 2) is (1, 2, 3) again.
    maya::zUpToYUp(back);
    // All sixteen elements are compared, because a change of axes touches the rotation as well as
    // the translation.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(back(i, j), placed(i, j)) << i << j;
    MVector up(0, 0, 1); // the link's up is Maya's y
    maya::zUpToYUp(up);
    EXPECT_EQ((std::array<double, 3>{up.x, up.y, up.z}), (std::array<double, 3>{0, 1, 0}));
}
} // namespace

namespace
{
using mayasim::Node;
using mayasim::NodeKind;

TEST(MayaHelpers, ObjectsAreFoundByTheirNamesAndMovedUnderAParent)
{
    mayasim::Host maya;
    Node* group1 = maya.createNode(NodeKind::kTransform, "group1");
    maya.createNode(NodeKind::kTransform, "group2");
    maya.createNode(NodeKind::kTransform, "ball", group1);
    maya.createNode(NodeKind::kTransform, "Tree_2", group1);
    maya.createNode(NodeKind::kTransform, "ns:ball");
    // The marker holds the application's name for the node, which Maya could not take because of
    // the space.
    maya.createNode(NodeKind::kTransform, "Lamp_3")->attributes["liaisonName"] = "Lamp 3";
    // A long name runs from the top down, and each name must be a child of the one before. So ball
    // is not found under group2, nor with the two names swapped, and an empty list finds nothing.
    const struct
    {
        comm::CNameList names;
        const char* found; // "" when none
    } longNames[] = {
        {{"group1", "ball"}, "ball"}, {{"group1", "Tree [2]"}, "Tree_2"}, {{"group1"}, "group1"},
        {{"group2", "ball"}, ""},     {{"ball", "group1"}, ""},           {{}, ""},
    };
    for (const auto& c : longNames)
    {
        MDagPath path;
        EXPECT_EQ(maya::findByLongName(c.names, path), *c.found != 0) << c.found;
        // A fresh path stays empty when the search fails, which is why the same "" serves as the
        // expected name.
        EXPECT_EQ(path.partialPathName().str(), c.found);
    }
    // A single name may match in several ways: cleaned as the link would see it (ns:ball as
    // ns_ball), by the marker (Lamp 3), or as Maya's own name (Lamp_3).
    const std::pair<const char*, const char*> names[] = {
        {"ns_ball", "ns:ball"}, {"Lamp 3", "Lamp_3"}, {"Lamp_3", "Lamp_3"}, {"nothing", ""}};
    for (const auto& [name, found] : names)
    {
        MDagPath path;
        EXPECT_EQ(maya::findByName(name, path), *found != 0) << name;
        EXPECT_EQ(path.partialPathName().str(), found);
    }
    MDagPath ball, group2;
    ASSERT_TRUE(maya::findByLongName({"group1", "ball"}, ball));
    ASSERT_TRUE(maya::findByLongName({"group2"}, group2));
    EXPECT_TRUE(maya::reparentUnder(ball, group2));
    // Both long names are tried after the move: the new one must lead to the ball and the old one
    // must not, so a copy left under group1 would show.
    EXPECT_TRUE(maya::findByLongName({"group2", "ball"}, ball));
    EXPECT_FALSE(maya::findByLongName({"group1", "ball"}, ball));
    EXPECT_FALSE(maya::reparentUnder(group2, ball)); // not under its own child
}

TEST(MayaHelpers, NewNodesLandInTheRootWhileTheNamespaceGuardLives)
{
    mayasim::Host maya;
    ASSERT_TRUE(maya.runMel("namespace -add \"scene\"; namespace -set \":scene\";"));
    {
        // The guard switches to the root when made and back when destroyed, so what it covers is
        // the block. The root reads as ":", while other namespaces read without a leading colon.
        maya::NamespaceGuard guard;
        EXPECT_EQ(maya::currentNamespace(), ":");
        EXPECT_EQ(maya.createNode(NodeKind::kTransform, "made")->name, "made");
    }
    EXPECT_EQ(maya::currentNamespace(), "scene");
    EXPECT_EQ(maya.createNode(NodeKind::kTransform, "more")->name, "scene:more");
    // A namespace that does not exist is made from the root.
    const std::string odd = "odd \"one\"";
    // The current namespace is still "scene" here, yet the result is not nested in it:
    // setNamespace starts from the root. The quotes in the name check that it is escaped in the
    // commands.
    EXPECT_TRUE(maya::setNamespace(odd));
    EXPECT_EQ(maya::currentNamespace(), odd);
    const fs::path file = mayatest::TestFolder("mayalink-namespaces") / "namespaces.mel";
    {
        std::ofstream out(file);
        for (const std::string& mel : maya.pluginMel())
            out << mel << '\n';
    }
    EXPECT_EQ(mayatest::MelFaults(file), "");
}

TEST(MayaHelpers, MatricesReachMayaAndComeBackInTheLinksAxes)
{
    for (const bool yUp : {true, false})
    {
        SCOPED_TRACE(yUp);
        mayasim::Host maya;
        maya.setYAxisUp(yUp);
        Node* parent = maya.createNode(NodeKind::kTransform, "parent");
        Node* child = maya.createNode(NodeKind::kTransform, "child", parent);
        // This offset of 1 along the child's own y is what tells its local matrix from its world
        // matrix below.
        child->local.matrix[3][1] = 1;
        comm::uniMatrix3D link;
        link.SetIdentity();
        link.SetTranslation(1, 2, 3);
        // In a Y-up Maya the link's (1, 2, 3) has to land at (x, z, -y) = (1, 3, -2). With Z up it
        // goes in unchanged.
        maya::placeTransform(MObject(parent), link);
        const std::array<double, 3> placed{parent->local(3, 0), parent->local(3, 1),
                                           parent->local(3, 2)};
        EXPECT_EQ(placed,
                  yUp ? (std::array<double, 3>{1, 3, -2}) : (std::array<double, 3>{1, 2, 3}));
        MDagPath top, below;
        ASSERT_TRUE(maya::findByName("parent", top));
        ASSERT_TRUE(maya::findByName("child", below));
        const comm::uniMatrix3D back = maya::objectMatrix(top, true);
        EXPECT_EQ((std::array<double, 3>{back[3][0], back[3][1], back[3][2]}),
                  (std::array<double, 3>{1, 2, 3}));
        // Below the top: the local matrix, unchanged. At the top: the world,
        // which is the same in the link's axes whichever axis is Maya's up.
        EXPECT_EQ(maya::objectMatrix(below, false)[3][1], 1);
        // In a Y-up Maya the parent also carries the turn of the axes, so the child's (0, 1, 0)
        // points along -Z: the world is (1, 3, -3), which is (1, 3, 3) in the link's axes. With Z
        // up it is simply 2 + 1 along y.
        const comm::uniMatrix3D world = maya::objectMatrix(below, true);
        EXPECT_EQ((std::array<double, 3>{world[3][0], world[3][1], world[3][2]}),
                  (std::array<double, 3>{1, 3, 3}));
    }
}

TEST(MayaStandIn, AMeshIsMadeOnlyOfFacesOfThreeVerticesOrMore)
{
    mayasim::Host maya;
    MFloatPointArray points;
    // The points lie on a parabola, so no three of them are in line and a refusal can only come
    // from the face counts.
    for (int i = 0; i < 4; ++i)
        points.append(MFloatPoint(float(i), float(i * i), 0, 1));
    // `counts` has the number of vertices of each face and `connects` their indices in one run.
    // One bad face refuses the whole mesh, as {3, 1} shows.
    const struct
    {
        std::vector<int> counts, connects;
        bool made;
    } cases[] = {
        {{3}, {0, 1, 2}, true},        {{4}, {0, 1, 2, 3}, true}, {{2}, {0, 1}, false},
        {{3, 1}, {0, 1, 2, 3}, false}, {{0}, {}, false},
    };
    for (const auto& c : cases)
    {
        MIntArray counts, connects;
        for (int n : c.counts)
            counts.append(n);
        for (int v : c.connects)
            connects.append(v);
        MFnMesh mesh;
        MStatus status;
        const MObject made = mesh.create(4, int(counts.length()), points, counts, connects,
                                         MObject::kNullObj, &status);
        // A refusal is told twice, by the status and by a null object, and the two must agree.
        EXPECT_EQ(bool(status), c.made) << c.counts.size() << " faces, first " << c.counts[0];
        EXPECT_EQ(!made.isNull(), c.made);
    }
}

TEST(MayaStandIn, SceneCommandsListSelectDuplicateAndDelete)
{
    mayasim::Host maya;
    maya.createNode(NodeKind::kMesh, "ballShape", maya.createNode(NodeKind::kTransform, "ball"));
    maya.createNode(NodeKind::kCamera, "camShape", maya.createNode(NodeKind::kTransform, "cam"));
    // The steps share one host and run in order, each on the scene and selection the last one
    // left. With several commands on a line, the result is that of the last.
    const std::pair<const char*, const char*> steps[] = {
        {"ls -type mesh -type camera;", "ballShape camShape"},
        {"duplicate -rr ball;", "ball1"},
        {"ls -type mesh;", "ballShape ballShape1"},
        {"select -r ball1 cam; ls -sl;", "ball1 cam"},
        {"select -d cam; ls -sl;", "ball1"},
        {"delete ball1; ls -sl -type transform;", ""},
        {"ls -type transform;", "ball cam"},
        {"delete nothing;", "failed"},
        {"namespaceInfo -currentNamespace;", ":"},
        {"namespace -set \":elsewhere\";", "failed"},
    };
    for (const auto& [mel, result] : steps)
    {
        std::string said;
        // A command that fails is shown as "failed", so that it cannot be mistaken for one that
        // succeeds with an empty result, such as listing the selection after ball1 is deleted.
        EXPECT_EQ(maya.runMel(mel, &said) ? said : "failed", result) << mel;
    }
}
} // namespace
