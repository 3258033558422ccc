#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverSurface.h"

#include "app/viewports/SelectorItems.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "platform/program/MessageBoxAnswer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using rivertest::RiverScene;
using rivertest::Shore;

namespace
{
// The texts of the warnings, transcribed from the plug-in's string table.
const std::string kMissing =
    "At least one of river shores isn't assigned.\nRiver mesh cannot be built.";
const std::string kTooClose =
    "Vevuz shores are too close (or coincide). Vevuz mesh cannot be built.";
const std::string kClosed = "One of river shores is closed. Vevuz mesh cannot be built.";
const std::string kSinglePoint =
    "One of river shores contains single point. Vevuz mesh cannot be built.";
const std::string kRebuildStep =
    "Very probably river mesh step is inconsistent with river dimensions.\nGo to <Settings> "
    "dialog, set much smaller value for Mesh Step, and\ntry again.";

double RebuildFaceNormalZ(RiverSurface& river, long face)
{
    const Vector3D a = river.ivector(face, 0), b = river.ivector(face, 1),
                   c = river.ivector(face, 2);
    return ((b - a) * (c - a)).z;
}
} // namespace

// Shores drawn against each other or on the wrong sides are turned so that
// row 0 joins facing ends and every triangle faces up.
TEST(RiverRebuild, ShoresArePairedAndOriented)
{
    struct Case
    {
        const char* name;
        double rightY, rightFrom, rightTo;
        int leftForward, rightForward;
        double firstRowX;
    };
    const std::vector<Case> cases = {
        {"drawn alike", -100, 0, 300, 1, 1, 0},
        {"right shore drawn reversed", -100, 300, 0, 1, 0, 0},
        {"right shore on the left-hand side", 100, 0, 300, 0, 0, 300},
    };
    mrvtest::MessageBoxAnswer boxes;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RiverScene s(Shore(0, 0, 300), Shore(c.rightY, c.rightFrom, c.rightTo));
        int nx = 0, ny = 0;
        ASSERT_TRUE(s.river->check_validity(nx, ny, true, false));
        EXPECT_EQ(s.river->get_left_forward(), c.leftForward);
        EXPECT_EQ(s.river->get_right_forward(), c.rightForward);
        EXPECT_EQ(s.river->check_directions(), 1);
        EXPECT_EQ(nx, 8);
        EXPECT_EQ(ny, 21);
        const Vector3D l0 = s.river->get_left_points()[0];
        const Vector3D r0 = s.river->get_right_points()[0];
        EXPECT_NEAR(l0.x, c.firstRowX, 1e-6);
        EXPECT_NEAR(r0.x, c.firstRowX, 1e-6);
        ASSERT_EQ(s.river->BuildRiverMesh(nx, ny), 1);
        ASSERT_EQ(s.river->get_faces_count(), 2L * (nx - 1) * (ny - 1));
        for (long f = 0; f < s.river->get_faces_count(); ++f)
            ASSERT_GT(RebuildFaceNormalZ(*s.river, f), 0.0) << f;
    }
    EXPECT_EQ(boxes.count(), 0u);
}

// Rivers that cannot be built say why when asked, and only then.
TEST(RiverRebuild, InvalidRiversWarnWhenAsked)
{
    struct Case
    {
        const char* name;
        std::function<void(RiverScene&)> spoil;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"no right shore", [](RiverScene& s) { s.river->set_right_shore(nullptr); }, kMissing},
        {"one line for both shores",
         [](RiverScene& s)
         {
             s.river->set_right_shore(s.left);
             s.river->AssignSplines(1);
         },
         kTooClose},
        {"a closed shore",
         [](RiverScene& s)
         {
             s.right->set_closed(1);
             s.river->AssignSplines(1);
         },
         kClosed},
        {"a shore of one point",
         [](RiverScene& s)
         {
             while (s.right->points_number() > 1)
                 s.right->delete_vertex(s.right->points_number() - 1);
             s.river->AssignSplines(1);
         },
         kSinglePoint},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RiverScene s;
        c.spoil(s);
        mrvtest::MessageBoxAnswer boxes;
        int nx = -1, ny = -1;
        EXPECT_FALSE(s.river->check_validity(nx, ny, false, false));
        EXPECT_EQ(boxes.count(), 0u);
        EXPECT_FALSE(s.river->check_validity(nx, ny, true, false));
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.warning});
        // Shown once until the river changes.
        EXPECT_FALSE(s.river->check_validity(nx, ny, true, false));
        EXPECT_EQ(boxes.count(), 1u);
    }
}

// A step too coarse for the river warns even when the check is silent,
// once per change of the step, and the mesh built before stays.
TEST(RiverRebuild, CoarseStepWarnsOnceAndKeepsTheMesh)
{
    RiverScene s;
    RiverSurface& r = *s.river;
    r.PrepareRiverMesh(RendererType::SoftwarePixel);
    ASSERT_FALSE(r.get_mesh_changed());
    const long built = r.get_vertices_count();
    ASSERT_EQ(built, 8L * 21);

    mrvtest::MessageBoxAnswer boxes;
    r.set_river_mesh_step(15);
    EXPECT_FALSE(r.get_mesh_changed()); // the same step raises nothing
    r.set_river_mesh_step(30);
    EXPECT_TRUE(r.get_shore_changed());
    EXPECT_TRUE(r.get_mesh_changed());
    int nx = 0, ny = 0;
    EXPECT_FALSE(r.check_validity(nx, ny, false, false));
    EXPECT_EQ(nx, 4);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{kRebuildStep});
    r.PrepareRiverMesh(RendererType::SoftwarePixel);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(r.get_vertices_count(), built);
    EXPECT_TRUE(r.get_mesh_changed());
    r.set_river_mesh_step(31);
    EXPECT_FALSE(r.check_validity(nx, ny, false, false));
    EXPECT_EQ(boxes.count(), 2u);
}

// Escape during the rebuild leaves the mesh unbuilt and the mark set, so
// that the next rendering tries again.
TEST(RiverRebuild, EscapeLeavesTheMeshToTheNextRendering)
{
    RiverScene s;
    GTools::Interrupt();
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    GTools::ResetInterrupt();
    EXPECT_EQ(s.river->get_vertices_count(), 0);
    EXPECT_TRUE(s.river->get_mesh_changed());
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    EXPECT_EQ(s.river->get_vertices_count(), 8L * 21);
    EXPECT_FALSE(s.river->get_mesh_changed());
    // Normals face up, as the triangles do.
    for (long v = 0; v < s.river->get_vertices_count(); ++v)
        ASSERT_NEAR(s.river->normal(v).z, 1.0, 1e-9) << v;
}

// A command done on a shore rebuilds the river along the moved line; the
// notice runs once however often the river registered.
TEST(RiverRebuild, CommandOnAShoreRebuildsTheRiver)
{
    RiverScene s;
    int nx = 0, ny = 0;
    ASSERT_TRUE(s.river->check_validity(nx, ny, false, false));
    ASSERT_EQ(s.river->BuildRiverMesh(nx, ny), 1);
    for (unsigned short i = 0; i < s.right->points_number(); ++i)
    {
        Vector3D v = s.right->get_vertex(i);
        v.y = -200;
        s.right->set_vertex(v, i);
    }
    G3D_Object* done = s.right;
    const int calls = G3D_Object::EvokeCallback(G3D_Object::command_done, &done);
    EXPECT_NEAR(s.river->getWidth(0.5), 200.0, 1e-9);
    EXPECT_EQ(s.river->get_vertices_count(), 14L * ny); // 200 / 15 rounded, + 1
    s.river->attach_river_callbacks(true);
    EXPECT_EQ(G3D_Object::EvokeCallback(G3D_Object::command_done, &done), calls);
    s.river->attach_river_callbacks(false);
    EXPECT_EQ(G3D_Object::EvokeCallback(G3D_Object::command_done, &done), calls - 1);
    s.river->attach_river_callbacks(true);
}

// The scene tree links a shore line to its river, and the link goes again.
TEST(RiverRebuild, ShoreLinesAreLinkedToTheRiver)
{
    RiverScene s;
    auto* item =
        g_cast<G3DObjectSelectorItem>(CreateObjectSelectorItemFor(static_cast<GObject*>(s.left)));
    ASSERT_NE(item, nullptr);
    auto linked = [&]
    {
        G3D_Object_List list;
        item->get_linked_objects(list);
        return list.getCount() == 1 && list.at(0) == s.river;
    };
    RiverSurface::set_links(s.river, s.left, true);
    EXPECT_TRUE(linked());
    RiverSurface::set_links(s.river, s.left, false);
    EXPECT_FALSE(linked());
    RiverSurface::set_links(nullptr, s.left, true);
    EXPECT_FALSE(linked());
}

// The height of a channel point: the height between its two rows averaged
// with the heights of its column two rows on each side.
TEST(RiverRebuild, PositionsTakeTheMeshHeight)
{
    RiverScene s;
    RiverSurface& r = *s.river;
    int nx = 0, ny = 0;
    ASSERT_TRUE(r.check_validity(nx, ny, false, false));
    ASSERT_EQ(r.BuildRiverMesh(nx, ny), 1);
    ASSERT_EQ(ny, 21);
    // Each row raised by its index.
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            r.ivector(long(j) * nx + i).z = j;
    struct Case
    {
        double t, z;
    };
    const std::vector<Case> cases = {
        {0.0, (0 + 0 + 1 + 2) / 4.0},                     // the first row and two after it
        {10.5 / 20, (10.5 + 8 + 9 + 10 + 11 + 12) / 6.0}, // halfway between rows 10 and 11
        {1.0, (18 + 19 + 20) / 4.0},                      // past the last row: no height between
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        const Vector3D p = r.getPos(0.5, c.t), flat = r.getPosAtRiver(0.5, c.t);
        EXPECT_NEAR(p.z, c.z, 1e-9);
        EXPECT_EQ(p.x, flat.x);
        EXPECT_EQ(p.y, flat.y);
    }
    RiverScene spoiled(Shore(0, 0, 300), nullptr);
    EXPECT_EQ(spoiled.river->getPos(0.5, 0.5), gNoPoint);
}
