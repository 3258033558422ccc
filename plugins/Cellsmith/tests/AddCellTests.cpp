// Growing the test plant in the headless top view by scripted clicks: a
// branch drawn point by point and stored by the right button as one
// insertion, a branch that holds its jump cell only, and a click while
// another plant is selected.
#include "plugins/Cellsmith/tests/CellsmithFixture.h"

#include "plugins/Cellsmith/AddCellContexts.h"
#include "plugins/Cellsmith/TreeCommands.h"

#include <gtest/gtest.h>

using namespace cellsmithtest;

namespace
{
struct AddingCells : PlantEditing
{
    AddingCells()
    {
        undo.flush();
        Select({plant});
        UseTool("AddBranchContext");
    }
    AddBranchContext* Context() const
    {
        return dynamic_cast<AddBranchContext*>(ContextManager::GetCurrentContext());
    }
    void RightClick(GPoint p) { contexts.onRButtonDown(MK_RBUTTON, p, port); }
    void Hover(GPoint p) { contexts.onMouseMove(0, p, port); }
    /// The class names of a suite's cells.
    static std::vector<std::string> Classes(const CellSuite* suite)
    {
        std::vector<std::string> out;
        for (long i = 0; suite && i < suite->getCount(); ++i)
            out.push_back(suite->at(i)->getMetaClass()->getName());
        return out;
    }
};
} // namespace

TEST_F(AddingCells, ABranchDrawnByClicksIsTaperedAndStoredByTheRightButton)
{
    ASSERT_NE(Context(), nullptr);
    Hover(At(2.2, -3));
    Click(At(2.2, -3));
    // The node stands in front of S1, the nearest cell, at its start.
    ASSERT_EQ(plant->root->getCount(), 6);
    Cell* node = plant->root->at(1);
    EXPECT_EQ(plant->root->at(2)->data.material, S1);
    EXPECT_STREQ(node->getMetaClass()->getName(), "Cell");
    ExpectNear(node->data.origin, Vector3D(2, 0, 0));
    ExpectNear(node->data.apex, Vector3D(2, 0, 0));
    ASSERT_NE(node->branch, nullptr);
    EXPECT_EQ(Classes(node->branch), std::vector<std::string>{"JumpCell"});
    ExpectNear(node->branch->at(0)->data.apex, Vector3D(2, 0, 0));

    Click(At(2, -2));
    Click(At(2, -2)); // no further than 1e-12: nothing
    Click(At(3, -4));
    EXPECT_EQ(Classes(node->branch),
              (std::vector<std::string>{"JumpCell", "StumpCell", "StumpCell"}));
    ExpectNear(node->branch->at(2)->data.apex, Vector3D(3, -4, 0), 1e-6);
    const int steps = undo.get_current();
    RightClick(At(3, -4));
    EXPECT_EQ(undo.get_current(), steps + 1);
    EXPECT_EQ(undo.get_UndoCmdName(), GString("InsertBranchesCommand"));
    EXPECT_STREQ(Current(), "AddBranchContext");
    EXPECT_EQ(Context()->get_branch(), nullptr);
    // Tapered from the base to the tip.
    EXPECT_GT(node->branch->at(1)->data.axes.y.length(), node->branch->at(2)->data.axes.y.length());

    Undo();
    EXPECT_EQ(Names(plant->root), (std::vector<int>{S0, S1, N, S2, S3}));
    Redo();
    ASSERT_EQ(plant->root->getCount(), 6);
    EXPECT_EQ(plant->root->at(1), node);
    EXPECT_EQ(node->branch->getCount(), 3);
}

TEST_F(AddingCells, ARightClickBeforeAnyStumpStoresTheJumpCellAndOtherPlantsWaitForAMove)
{
    Hover(At(6.2, -3));
    Click(At(6.2, -3));
    RightClick(At(6.2, -3));
    ASSERT_EQ(plant->root->getCount(), 6);
    Cell* node = plant->root->at(4);
    EXPECT_EQ(plant->root->at(5)->data.material, S3);
    EXPECT_EQ(Classes(node->branch), std::vector<std::string>{"JumpCell"});
    Undo();
    EXPECT_EQ(plant->root->getCount(), 5);
    Redo();
    EXPECT_EQ(plant->root->at(4), node);

    // Another plant selected: the click waits for the mouse to move.
    Plant* other = MakePlant();
    doc->insert(other);
    other->set_loc_matr(Matrix3D::shift(Vector3D(0, -10, 0)));
    Select({other});
    UseTool("AddBranchContext");
    Click(At(2.2, -13));
    EXPECT_EQ(other->root->getCount(), 5);
    EXPECT_EQ(plant->root->getCount(), 6);
    Hover(At(2.2, -13));
    Click(At(2.2, -13));
    EXPECT_EQ(other->root->getCount(), 6);
    EXPECT_EQ(plant->root->getCount(), 6);
}

// A branch being drawn when another tool is chosen is kept as it stands, as
// the right button would have stored it (one undoable insertion); a trunk
// drawn next and ended by the right button leaves it in its plant. A
// branch begun but not yet drawn goes with the tool.
TEST_F(AddingCells, ABranchBeingDrawnStaysWhenAnotherToolIsChosen)
{
    Hover(At(2.2, -3));
    Click(At(2.2, -3));
    Click(At(3, -4));
    Cell* node = plant->root->at(1);
    ASSERT_NE(node->branch, nullptr);
    ASSERT_EQ(Classes(node->branch), (std::vector<std::string>{"JumpCell", "StumpCell"}));
    const int steps = undo.get_current();

    UseTool("PlantCreatorContext");
    EXPECT_EQ(undo.get_current(), steps + 1);
    EXPECT_EQ(undo.get_UndoCmdName(), GString("InsertBranchesCommand"));
    // A trunk beside the plant, ended by the right button.
    for (const GPoint p : {At(-5, -8), At(-5, -4), At(-4, -1)})
        Click(p);
    contexts.onRButtonDown(MK_RBUTTON, At(-4, -1), port);
    ASSERT_EQ(plant->root->getCount(), 6);
    EXPECT_EQ(plant->root->at(1), node);
    ASSERT_NE(node->branch, nullptr);
    EXPECT_EQ(node->branch->getCount(), 2);

    // Begun only: the node is taken out again when the tool goes.
    Select({plant});
    UseTool("AddBranchContext");
    Hover(At(6.2, -3));
    Click(At(6.2, -3));
    ASSERT_EQ(plant->root->getCount(), 7);
    UseTool("SelectionContext");
    EXPECT_EQ(plant->root->getCount(), 6);
    EXPECT_EQ(plant->root->at(1), node);
}
