// The cell editor: picking a cell by its drawn line in the low modes only,
// deleting by the three options, pasting within a plant and from another
// one (which asks), forked pastes that start a side branch, and a scaling
// of one cell by the manipulator box.
#include "scene3d/vegetation/CellLocalManipulator.h"

#include "gui/responders/GEvent.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/editing/Manipulator.h"
#include "scene3d/tests/PolygonRecorder.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/LineCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr float kEditedLength = 10.0f;

// The view port under the mouse, drawn in a type, while it lives.
struct EditedPort
{
    // Called without an argument, PointedViewport gives the current view port, and with one it
    // replaces it. The old pointer is fetched before the new one is set, and the destructor puts
    // it back, since the pointer would otherwise outlive the port it names.
    explicit EditedPort(RendererType type) : old(G3D_Object::PointedViewport())
    {
        port.set_renderer_type(type);
        G3D_Object::PointedViewport(&port);
    }
    ~EditedPort() { G3D_Object::PointedViewport(old); }
    Projector* old;
    WorldViewPort port{false};
};

// The editor's class-wide options, put back when done.
struct EditorOptions
{
    // Sets both options for one test. The destructor goes back to SingleCell and no fork, not to
    // the values found here, so two of these should not be nested.
    EditorOptions(uint16_t options, uint16_t fork)
    {
        CellLocalManipulator::manipulatorOptions = options;
        CellLocalManipulator::forkOption = fork;
    }
    ~EditorOptions()
    {
        CellLocalManipulator::manipulatorOptions = CellLocalManipulator::SingleCell;
        CellLocalManipulator::forkOption = 0;
        // The clipboards are static too. Emptying them keeps a cell copied in one test from being
        // pasted in the next.
        CellLocalManipulator::clipboard_cell.reset();
        CellLocalManipulator::clipboard_branch.reset();
    }
};

// Cells named by their material number: stumps along x, joints.
Cell* EditedStump(int name)
{
    // The material number serves as a name because a copied cell carries its data along: a pasted
    // copy of stump 3 shows up as another 3 in the lists the tests compare.
    CellData d;
    d.axes.x = Vector3D(1, 0, 0);
    d.axes.y = Vector3D(0, 0.5, 0);
    d.axes.z = Vector3D(0, 0, 0.5);
    d.rest_axes = d.axes;
    d.material = name;
    return new StumpCell(d, kEditedLength, 1);
}

Cell* EditedJoint(int name, CellSuite* branch = nullptr)
{
    CellData d;
    d.material = name;
    auto* joint = new Cell(d);
    joint->branch = branch;
    return joint;
}

// A plant whose root branch is A(1), J(2) carrying S1(10) S2(11), B(3),
// K(4), C(5), standing at (5.3, 20.5, 10) in a pixel-aligned view.
struct EditedPlant
{
    EditedPlant()
    {
        // The side branch is filled first and then handed to joint 2. The root takes the five
        // cells in the order of the list, and the expected lists below depend on that order.
        auto* side = new CellSuite;
        side->insert(EditedStump(10));
        side->insert(EditedStump(11));
        plant.root = new CellSuite;
        for (Cell* c :
             {EditedStump(1), EditedJoint(2, side), EditedStump(3), EditedJoint(4), EditedStump(5)})
            plant.root->insert(c);
        plant.box = GBox(GBasicBox(Vector3D(0, 0, 0), Vector3D(1, 1, 1)));
        plant.root_offset = Vector3D(5.3, 20.5, 10);
        plant.need_rebuild_box(false);
        walk();
    }
    // Every cell where the walk puts it, without changing the box.
    void walk()
    {
        // Updating the box is what places the cells, but it also computes a box from them. The
        // unit box is put back afterwards so that edits and further walks do not alter the plant's
        // extent.
        plant.updateBox();
        plant.box = GBox(GBasicBox(Vector3D(0, 0, 0), Vector3D(1, 1, 1)));
    }
    CellLocalManipulator& editor() { return *plant.getLocalManipulator(); }
    // Searches depth first, each cell before the branch it carries, and returns the first match.
    // After a paste has doubled a name, the earlier cell is the one found. A null suite gives
    // null.
    Cell* named(CellSuite* suite, int name)
    {
        for (long i = 0; suite && i < suite->getCount(); ++i)
        {
            if (suite->at(i)->data.material == name)
                return suite->at(i);
            if (Cell* c = named(suite->at(i)->branch, name))
                return c;
        }
        return nullptr;
    }
    // Sets the selection without a click. The editor needs the cell together with the suite that
    // holds it, so a cell not in the root is taken to sit in the branch of joint 2; cells of other
    // branches cannot be selected this way.
    void select(int name)
    {
        editor().active_cell = named(plant.root, name);
        editor().active_suite = plant.root;
        if (!plant.root->contains(editor().active_cell))
            editor().active_suite = named(plant.root, 2)->branch;
    }
    // Lists one level only; side branches have to be asked for by their own suite.
    std::vector<int> names(CellSuite* suite) const
    {
        std::vector<int> n;
        for (long i = 0; suite && i < suite->getCount(); ++i)
            n.push_back(suite->at(i)->data.material);
        return n;
    }
    // Sends the command through the plant's event handling, so the tests also cover its way from
    // the plant to the editor.
    void command(unsigned id)
    {
        GEvent e;
        e.what = GEvent::evCommand;
        e.command = id;
        plant.handle_event(e);
    }
    Plant plant;
};
} // namespace

TEST(CellEditor, AClickNearACellsLinePicksItOnlyInTheLowModes)
{
    struct Case
    {
        RendererType mode;
        double below; // pixels below the line of the side branch's first stump
        int picked;   // -1 nothing
    };
    // Two pixels below the line still pick the stump and three do not, which fixes the reach of a
    // click. The last two cases click right on the line and must pick nothing because of the mode
    // alone.
    for (const Case& c : {Case{RendererType::Wireframe, 0, 10}, Case{RendererType::Skeleton, 2, 10},
                          Case{RendererType::Wireframe, 3, -1}, Case{RendererType::OpenGL, 0, -1},
                          Case{RendererType::SoftwarePixel, 0, -1}})
    {
        SCOPED_TRACE(int(c.mode));
        SCOPED_TRACE(c.below);
        EditedPlant p;
        // The drawing mode enters the pick only through this port; the recorder is made alike in
        // all cases.
        EditedPort port(c.mode);
        scenetest::PolygonRecorder view(128, 64, true);
        const Cell* s1 = p.named(p.plant.root, 10);
        const Vector3D middle = (s1->data.origin + s1->data.apex) / 2.0;
        // The point is in whole pixels, so the casts cut off the fractions of the line's middle.
        p.plant.in(view, GPoint(long(middle.x), long(middle.y + c.below)));
        const Cell* picked = p.editor().active_cell;
        EXPECT_EQ(picked ? picked->data.material : -1, c.picked);
    }
}

TEST(CellEditor, DeletionsTakeTheCellTheRestOfItsBranchOrAllThatFollows)
{
    struct Case
    {
        uint16_t options;
        int answer;
        std::vector<int> left;
        const char* asked;
    };
    // All cases start from 3 in the row 1, 2, 3, 4, 5. Option 0 takes 3 alone; option 1 takes 3
    // and 5 but leaves joint 4; option 2 takes everything from 3 on. Option 3 neither asks nor
    // deletes, and a cancelled question changes nothing.
    for (const Case& c : {Case{0, IDOK, {1, 2, 4, 5}, "Delete selected single element?"},
                          Case{1, IDOK, {1, 2, 4}, "Delete selected branch?"},
                          Case{2, IDOK, {1, 2}, "Delete selected subtree?"},
                          Case{2, IDCANCEL, {1, 2, 3, 4, 5}, "Delete selected subtree?"},
                          Case{3, IDOK, {1, 2, 3, 4, 5}, nullptr}})
    {
        SCOPED_TRACE(c.options);
        EditorOptions options(c.options, 0);
        mrvtest::MessageBoxAnswer answer(c.answer);
        EditedPlant p;
        p.select(3);
        p.command(CellLocalManipulator::DeleteElement);
        EXPECT_EQ(p.names(p.plant.root), c.left);
        // The joint keeps what grows from it.
        EXPECT_EQ(p.names(p.named(p.plant.root, 2)->branch), (std::vector<int>{10, 11}));
        ASSERT_EQ(answer.count(), c.asked ? 1u : 0u);
        if (c.asked)
            EXPECT_EQ(answer.texts()[0], c.asked);
        // Five cells left means nothing was deleted and the selection stays. After a deletion it
        // must be null, as it would point to a deleted cell.
        EXPECT_EQ(p.editor().active_cell != nullptr, c.left.size() == 5);
    }
}

TEST(CellEditor, APasteFromAnotherPlantAsksAndOneFromTheSameDoesNot)
{
    EditorOptions options(CellLocalManipulator::SingleCell, 0);
    EditedPlant first, second;
    first.select(3);
    first.command(CellLocalManipulator::CopyElement);
    {
        mrvtest::MessageBoxAnswer answer(IDOK);
        first.select(5);
        // The copy goes behind the selected cell 5, at the end of the row, and is entered under
        // this plant, as its tree pointer shows.
        first.command(CellLocalManipulator::PasteElement);
        EXPECT_EQ(answer.count(), 0u);
        EXPECT_EQ(first.names(first.plant.root), (std::vector<int>{1, 2, 3, 4, 5, 3}));
        EXPECT_EQ(first.plant.root->at(5)->data.tree, &first.plant);
    }
    // The refusal comes first, while the second plant is still unchanged. The agreement then puts
    // the copy of 3 directly after 1.
    for (int reply : {IDCANCEL, IDOK})
    {
        SCOPED_TRACE(reply);
        mrvtest::MessageBoxAnswer answer(reply);
        second.select(1);
        second.command(CellLocalManipulator::PasteElement);
        ASSERT_EQ(answer.count(), 1u);
        // Searching backwards from position 0 can only match at the start, so this tests the
        // beginning of the text and leaves its end open.
        EXPECT_EQ(
            answer.texts()[0].rfind("You are about to insert the element from another tree.", 0),
            0u);
        const std::vector<int> expected =
            reply == IDOK ? std::vector<int>{1, 3, 2, 3, 4, 5} : std::vector<int>{1, 2, 3, 4, 5};
        EXPECT_EQ(second.names(second.plant.root), expected);
    }
}

TEST(CellEditor, AForkedPasteStartsASideBranchAtTheSelectedCell)
{
    EditorOptions options(CellLocalManipulator::SingleCell, 1);
    EditedPlant p;
    p.select(1);
    p.command(CellLocalManipulator::CopyElement);
    p.select(3);
    Cell* selected = p.editor().active_cell;
    p.command(CellLocalManipulator::PasteElement);
    // A joint after the selected cell carries the new branch, which now
    // holds the selection, so that the next paste goes after the pasted.
    ASSERT_EQ(p.plant.root->getCount(), 6);
    Cell* joint = p.plant.root->at(3);
    EXPECT_EQ(*joint->getMetaClass(), Cell::gMetaClass_);
    ASSERT_NE(joint->branch, nullptr);
    EXPECT_EQ(p.editor().active_suite, joint->branch);
    EXPECT_EQ(p.names(joint->branch), (std::vector<int>{1}));
    // With the fork off, a paste goes into the active suite. That is the new branch, so the second
    // copy of 1 lands there and not in the root.
    CellLocalManipulator::forkOption = 0;
    p.command(CellLocalManipulator::PasteElement);
    EXPECT_EQ(p.names(joint->branch), (std::vector<int>{1, 1}));
    // The new branch starts where the selected cell ends.
    p.walk();
    EXPECT_LT((joint->branch->at(0)->data.origin - selected->data.apex).length(), 1e-9);
}

TEST(CellEditor, ScalingOneCellChangesOnlyItsFrameAndTheCellsAfterFollowItsApex)
{
    EditorOptions options(CellLocalManipulator::SingleCell, 0);
    EditedPlant p;
    p.select(3);
    Cell* b = p.editor().active_cell;
    Cell* c = p.named(p.plant.root, 5);
    // These are copies, not references; the scaling changes the cell's own axes.
    const Axis before = b->data.axes, after = c->data.axes;
    p.command(CellLocalManipulator::ManipulateCell);
    Manipulator* box = CellLocalManipulator::manipulator;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->enabled_modification(), CellLocalManipulator::ManipulatorMask);
    box->uniscale(2.0f);
    // Accepting writes the scale into the cell and ends the manipulator, so the box pointer must
    // not be used after this line.
    box->accept();
    EXPECT_EQ(CellLocalManipulator::manipulator.get(), nullptr);
    EXPECT_NEAR(b->data.axes.x.length(), 2 * before.x.length(), 1e-9);
    EXPECT_NEAR(b->data.rest_axes.y.length(), 2 * before.y.length(), 1e-9);
    p.walk();
    // The walk has to run first to carry the change along the branch. Stump 3 is now 10 x 2 = 20
    // long, and stump 5 starts at its new end with its own axes as they were, because joint 4
    // between them adds no length.
    EXPECT_NEAR((c->data.axes.x - after.x).length(), 0, 1e-12);
    EXPECT_NEAR((b->data.apex - b->data.origin).length(), 2 * kEditedLength, 1e-9);
    EXPECT_LT((c->data.origin - b->data.apex).length(), 1e-9);
}

TEST(CellEditor, AFlatLineWithoutTensionScalesToAFiniteFrame)
{
    EditorOptions options(CellLocalManipulator::SingleCell, 0);
    EditedPlant p;
    CellData d;
    d.material = 7;
    auto* line = new LineCell(d, kEditedLength, 0);
    p.plant.root->insert(line);
    p.walk();
    // Makes sure the case is really flat: a height of zero is where a scale found by dividing by
    // the box's sides would turn into NaN. The line gets its box from the walk just before.
    ASSERT_EQ(line->box.getYlen(), 0);
    p.select(7);
    p.command(CellLocalManipulator::ManipulateCell);
    ASSERT_NE(CellLocalManipulator::manipulator.get(), nullptr);
    CellLocalManipulator::manipulator->uniscale(2.0f);
    CellLocalManipulator::manipulator->accept();
    for (const Vector3D& v : {line->data.axes.x, line->data.axes.y, line->data.axes.z})
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    // The default X axis has length 1, so twice that is expected even though another side of the
    // box is zero.
    EXPECT_NEAR(line->data.axes.x.length(), 2.0, 1e-9);
}
