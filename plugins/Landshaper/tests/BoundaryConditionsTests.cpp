// The border line of a terrain: where it runs, that attaching again takes
// up the line already there, that other objects get none, and what the
// behaviour's destruction condemns.
#include "plugins/Landshaper/BoundaryConditions.h"

#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

namespace
{
int BoundaryLinesOf(G3D_Object& terrain)
{
    GResponder& object = terrain;
    int lines = 0;
    for (long k = 0; k < object.getCount(); ++k)
        lines += g_cast<ProjectableBrokenLine3D>(object.at(k)) != nullptr;
    return lines;
}

struct BoundaryTerrain
{
    BoundaryTerrain() : z(new ZMatrix(5, 0, 0, 1, 1)) {}
    ~BoundaryTerrain()
    {
        z->shut_down();
        delete z;
    }
    ZMatrix* z;
};
} // namespace

TEST(BoundaryConditions, ATerrainGetsOneClosedBorderLineAtHeightZero)
{
    BoundaryTerrain t;
    auto* b = new BoundaryConditions;
    t.z->attach_behaviour(b);
    ASSERT_EQ(BoundaryLinesOf(*t.z), 1);
    ProjectableBrokenLine3D* line = b->get_boundary_line();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->get_owner(), t.z);
    EXPECT_TRUE(line->get_closed());
    const Vector3D corners[] = {{0, 0, 0}, {32, 0, 0}, {32, 32, 0}, {0, 32, 0}};
    ASSERT_EQ(line->points_number(), 4);
    for (unsigned short k = 0; k < 4; ++k)
    {
        EXPECT_EQ(line->get_vertex(k).x, corners[k].x) << k;
        EXPECT_EQ(line->get_vertex(k).y, corners[k].y) << k;
        EXPECT_EQ(line->get_vertex(k).z, 0) << k;
    }
    EXPECT_EQ(line->get_shift_x(), 0);
    EXPECT_EQ(line->get_shift_y(), 0);

    // Detached and attached again, as undo and redo do, it keeps that line;
    // a second behaviour of the kind takes it up too.
    t.z->detach_behaviour(b);
    t.z->attach_behaviour(b);
    auto* second = new BoundaryConditions;
    t.z->attach_behaviour(second);
    EXPECT_EQ(BoundaryLinesOf(*t.z), 1);
    EXPECT_EQ(b->get_boundary_line(), line);
    EXPECT_EQ(second->get_boundary_line(), line);
}

TEST(BoundaryConditions, AnotherKindOfObjectGetsNoLine)
{
    ProjectableMesh mesh(9, 9, 0, 0, 1, 1);
    auto* b = new BoundaryConditions;
    mesh.attach_behaviour(b);
    EXPECT_EQ(BoundaryLinesOf(mesh), 0);
    EXPECT_EQ(b->get_boundary_line(), nullptr);
    mesh.shut_down();
}

TEST(BoundaryConditions, DestructionCondemnsOnlyALineStillThere)
{
    {
        BoundaryTerrain t;
        auto* b = new BoundaryConditions;
        t.z->attach_behaviour(b);
        t.z->detach_behaviour(b);
        delete b;
        EXPECT_EQ(BoundaryLinesOf(*t.z), 0);
    }
    {
        BoundaryTerrain t;
        auto* b = new BoundaryConditions;
        t.z->attach_behaviour(b);
        ProjectableBrokenLine3D* line = b->get_boundary_line();
        line->shut_down();
        GStreamable::destroy(line);
        EXPECT_EQ(b->get_boundary_line(), nullptr);
        EXPECT_EQ(BoundaryLinesOf(*t.z), 0);
        t.z->detach_behaviour(b);
        delete b; // nothing left to condemn
    }
}
