// A plant in its scene: picked through its box, stood on a landscape mesh,
// and given a new box when a command moves it or what carries it.
#include "scene3d/vegetation/CellTree.h"

#include "gui/responders/GEvent.h"
#include "platform/program/MessageBoxAnswer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/tests/CellTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using scenetest::Tree;

namespace
{
using TreePtr = std::unique_ptr<CellTree, GStreamableDestroyer>;

// A tree of one step cell whose box is computed.
TreePtr OneCellTree()
{
    TreePtr tree(new CellTree);
    tree->root = new CellSuite;
    tree->root->insert(celltest::MakeCell(Vector3D(1, 1, 1)));
    return tree;
}
} // namespace

// The box spans 4 to 8 in x and y and 1 to 3 in z, so (6, 6, 2) is its middle, (4.5, 7.5, 2) still
// lies inside near an edge, and x = 12 is past its far side.
TEST(PlantPlacement, APixelPicksThePlantWhenItsRayMeetsTheBox)
{
    CellTree tree;
    tree.box = GBox(GBasicBox(Vector3D(4, 4, 1), Vector3D(8, 8, 3)));
    // The tree has no cells to compute a box from, so the box set by hand is marked as current.
    tree.need_rebuild_box(false);
    rendertest::TestRenderer view(20, 20);
    const GPoint centre = view.getPixel(Vector3D(6, 6, 2));
    const GPoint beside = view.getPixel(Vector3D(12, 6, 2));
    const GPoint corner = view.getPixel(Vector3D(4.5, 7.5, 2));
    const struct
    {
        GPoint pixel;
        bool hit;
    } cases[] = {{centre, true}, {corner, true}, {beside, false}, {GPoint(0, 0), false}};
    for (const auto& c : cases)
        EXPECT_EQ(tree.in(view, c.pixel), c.hit) << c.pixel.x << ", " << c.pixel.y;
}

TEST(PlantPlacement, APlantStandsOnTheLandscapeThatCarriesIt)
{
    mrvtest::MessageBoxAnswer boxes(IDOK);
    // Heights x + 2y over the grid (bilinear cells keep a plane exact).
    Tree<ProjectableMesh> land(6, 6, 0.0f, 0.0f, 1.0f, 1.0f);
    // Node (1, 2) gets height 1 + 2 * 2 = 5, for instance.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            land.set(i, j, float(i + 2 * j));
    Tree<G3D_Group> group;
    // The root point is the box origin plus the offset, (1.5, 1.5, 0), and the shift takes it to
    // (1.5, 2.5, 5). Projection should change the height alone, to 1.5 + 2 * 2.5 = 6.5.
    const auto Place = [](CellTree& tree)
    {
        tree.box = GBox(GBasicBox(Vector3D(1, 1, 0), Vector3D(2, 2, 1)));
        tree.root_offset = Vector3D(0.5, 0.5, 0);
        tree.need_rebuild_box(false);
        tree.set_loc_matr(Matrix3D::shift(Vector3D(0, 1, 5)));
    };

    // Through the command, as the menu sends it.
    auto* standing = new CellTree;
    Place(*standing);
    land.silent_insert(standing, false);
    // Shown beforehand, so that the check after the command can tell that projecting leaves the
    // plant visible.
    standing->show();
    GEvent command;
    command.what = GEvent::evCommand;
    command.command = CellTree::ProjectOnToMesh;
    standing->handle_event(command);
    const Vector3D foot = standing->get_loc_matr() * standing->get_root_point();
    EXPECT_NEAR(foot.x, 1.5, 1e-9);
    EXPECT_NEAR(foot.y, 2.5, 1e-9);
    EXPECT_NEAR(foot.z, 1.5 + 2 * 2.5, 1e-6);
    EXPECT_TRUE(standing->is_shown());
    EXPECT_TRUE(boxes.texts().empty());

    // Under another parent: the message, and the plant stays; alone: nothing.
    auto* elsewhere = new CellTree;
    Place(*elsewhere);
    group.silent_insert(elsewhere, false);
    TreePtr alone(new CellTree);
    Place(*alone);
    for (CellTree* tree : {elsewhere, alone.get()})
    {
        tree->projectOnToMesh();
        // The matrix applied to the zero vector gives its shift, which must still be the one Place
        // set.
        EXPECT_EQ(tree->get_loc_matr() * Vector3D(), Vector3D(0, 1, 5));
    }
    // One text for two calls: the plant in the group causes the message and the plant without a
    // parent causes none.
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "CellTree must be landscape's sub-object!");
}

TEST(PlantPlacement, ACommandOnThePlantOrWhatCarriesItRenewsTheBoxOfAPlantWithDeformers)
{
    Tree<G3D_Group> carrier;
    Tree<G3D_Group> stranger;
    const struct
    {
        bool deformers;
        int changed; // 0 the tree, 1 its carrier, 2 another object
        bool renewed;
    } cases[] = {
        {true, 0, true}, {true, 1, true}, {true, 2, false}, {false, 0, false}, {false, 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(&c - cases));
        TreePtr tree = OneCellTree();
        if (c.deformers)
            tree->deformers->insert(new CellDeformer);
        carrier.silent_insert(tree.get(), false);
        // Computing the box clears the rebuild flag, so a flag found set after the callback was
        // set by the callback.
        tree->bounding_box();
        ASSERT_FALSE(tree->need_rebuild_box());
        // The casts give the three different pointer types one common type, which the conditional
        // operator needs.
        G3D_Object* changed = c.changed == 0   ? static_cast<G3D_Object*>(tree.get())
                              : c.changed == 1 ? static_cast<G3D_Object*>(&carrier)
                                               : static_cast<G3D_Object*>(&stranger);
        G3D_Object::EvokeCallback(G3D_Object::command_done, &changed);
        EXPECT_EQ(tree->need_rebuild_box(), c.renewed);
        // The pointer made in this round still owns the tree, so the tree leaves the carrier
        // before the round ends and the next tree finds the carrier without it.
        carrier.silent_remove(tree.get(), false);
    }
    // A tree listens while it lives.
    G3D_Object* any = &stranger;
    // The result grows by one with each listening tree. Comparing against a count taken first
    // keeps other listeners from mattering, and the trees of the loop are gone by now.
    const int before = G3D_Object::EvokeCallback(G3D_Object::command_done, &any);
    TreePtr listening = OneCellTree();
    EXPECT_EQ(G3D_Object::EvokeCallback(G3D_Object::command_done, &any), before + 1);
    listening.reset();
    EXPECT_EQ(G3D_Object::EvokeCallback(G3D_Object::command_done, &any), before);
}
