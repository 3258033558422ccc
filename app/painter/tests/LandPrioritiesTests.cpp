// The priorities list of a terrain's modifiers in the painter's dialog: its
// check boxes switch modifiers as one undo step each, Up, Down and a drop
// exchange two priorities, and a fresh terrain's equal priorities become
// distinct in the same step; read back from the modifiers and the undo
// buffer.
#include "app/painter/LandPriorities.h"
#include "app/painter/PainterDialogs.h"

#include "app/AppResource.h"
#include "app/commands/tests/CommandTestScene.h"
#include "gui/responders/GMover.h"
#include "platform/program/MessagePump.h"
#include "platform/windows_ui.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A test attaches modifiers to the terrain, drives the shown dialog through its list control and
// buttons, then reads the outcome from three places: the row order, the modifiers' own priority
// and enabled flags, and the number of steps in the undo buffer. The modifiers vector keeps the
// order of attachment, so an expected row list such as {1, 2, 0} names modifiers by when they were
// attached, not by priority.
struct PrioritiesFixture : commandtest::SceneFixture
{
    PrioritiesFixture()
    {
        terrain = new ZMatrix(3, 0, 0, 1, 1);
        EXPECT_TRUE(dialog.CreateFor(main));
        dialog.ShowWindow(SW_SHOW);
    }
    // The window goes before the terrain it lists, and the undo steps are dropped while the
    // modifiers they changed still exist.
    ~PrioritiesFixture() override
    {
        dialog.DestroyWindow();
        undo.flush();
        terrain->shut_down();
        delete terrain;
    }
    /// Modifiers of the priorities given, attached in that order.
    void Attach(const std::vector<double>& priorities)
    {
        for (double priority : priorities)
        {
            auto* modifier = new MeshModifierBehaviour;
            modifier->set_priority(priority);
            terrain->attach_behaviour(modifier);
            modifiers.push_back(modifier);
        }
        // Setting the landscape fills the list, so it comes after the last modifier is attached.
        // Tests set the same terrain again to refill the rows after an undo or a direct change to
        // a modifier.
        dialog.setLandscape(terrain);
    }
    CListCtrl& List() { return dialog.priorities().list(); }
    /// The rows as indices into `modifiers`.
    std::vector<int> Rows()
    {
        // Each row is matched by the modifier pointer in its item data. A row whose modifier is
        // not in the vector adds no index, so the result can be shorter than the list.
        std::vector<int> rows;
        for (int row = 0; row < List().GetItemCount(); ++row)
            for (size_t i = 0; i < modifiers.size(); ++i)
                if (List().GetItemData(row) == DWORD_PTR(modifiers[i]))
                    rows.push_back(int(i));
        return rows;
    }
    std::vector<int> Selected()
    {
        std::vector<int> rows;
        for (int row = 0; row < List().GetItemCount(); ++row)
            if (List().GetItemState(row, LVIS_SELECTED))
                rows.push_back(row);
        return rows;
    }
    void Select(const std::vector<int>& rows)
    {
        // Selecting a row does not deselect the others, so all are cleared first. The
        // LVIS_SELECTED mask keeps the check box images out of the change.
        for (int row = 0; row < List().GetItemCount(); ++row)
            List().SetItemState(row, 0, LVIS_SELECTED);
        for (int row : rows)
            List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    void Press(unsigned button)
    {
        // The click is sent rather than posted, so the button has handled it when Press returns. A
        // failed ASSERT leaves only this helper; the calling test goes on.
        CWnd* control = dialog.priorities().GetDlgItem(int(button));
        ASSERT_NE(control, nullptr);
        control->SendMessage(BM_CLICK, 0, 0);
    }

    GLandPrioritiesDialog dialog;
    ZMatrix* terrain = nullptr;
    std::vector<MeshModifierBehaviour*> modifiers;
};

using Priorities = PrioritiesFixture;

TEST_F(Priorities, FillWithoutTogglingAndAnUncheckedRowTogglesOnce)
{
    Attach({1, 3, 2});
    // Changed directly on the modifier, past the undo buffer, so the count of 0 below speaks for
    // the filling alone.
    modifiers[2]->set_enabled(false);
    dialog.setLandscape(terrain);
    EXPECT_EQ(Rows(), (std::vector<int>{1, 2, 0})) << "highest priority first";
    EXPECT_EQ(undo.getCount(), 0) << "filling runs no toggle";
    EXPECT_TRUE(modifiers[2]->get_enabled() == false);
    // The state image index sits in bits 12 to 15: 1 is an unchecked box, 2 a checked one. The
    // disabled modifier 2 has priority 2 and so stands in the middle row, which gives 2, 1, 2.
    const std::vector<unsigned> images{2, 1, 2};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(List().GetItemState(row, LVIS_STATEIMAGEMASK) >> 12, images[size_t(row)]) << row;
    const std::string text = static_cast<LPCSTR>(List().GetItemText(0, 0));
    const std::string number = " (" + std::to_string(modifiers[1]->get_value()) + ")";
    EXPECT_EQ(text.substr(text.size() - number.size()), number);

    // Row 0 holds modifier 1, the one with priority 3; state image 1 clears its box as a click
    // would.
    List().SetItemState(0, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
    EXPECT_FALSE(modifiers[1]->get_enabled());
    EXPECT_EQ(undo.getCount(), 1) << "exactly one toggle";
    EXPECT_TRUE(modifiers[0]->get_enabled());
    undo.Undo();
    EXPECT_TRUE(modifiers[1]->get_enabled());
}

TEST_F(Priorities, UpAndDownMoveTheSelectedRowsAndKeepNeighboursInOrder)
{
    // Each exchange with a neighbour counts as one step. Moving rows 1 and 2 down takes two: 0 1 2
    // 3 becomes 0 1 3 2, then 0 3 1 2, so the pair keeps its order. A selected row at the edge
    // blocks the selected row next to it, which would otherwise swap places with it.
    struct Case
    {
        const char* what;
        std::vector<int> selected;
        unsigned button;
        std::vector<int> rows, selectedAfter;
        int steps;
    } cases[] = {
        {"up on the first row", {0}, GPrioritiesListBox::kUpId, {0, 1, 2, 3}, {0}, 0},
        {"down on the last row", {3}, GPrioritiesListBox::kDownId, {0, 1, 2, 3}, {3}, 0},
        {"nothing selected", {}, GPrioritiesListBox::kDownId, {0, 1, 2, 3}, {}, 0},
        {"up one row", {2}, GPrioritiesListBox::kUpId, {0, 2, 1, 3}, {1}, 1},
        {"down two adjacent rows", {1, 2}, GPrioritiesListBox::kDownId, {0, 3, 1, 2}, {2, 3}, 2},
        {"up two rows at the top", {0, 1}, GPrioritiesListBox::kUpId, {0, 1, 2, 3}, {0, 1}, 0},
        {"down below a blocked row", {2, 3}, GPrioritiesListBox::kDownId, {0, 1, 2, 3}, {2, 3}, 0},
    };
    // Falling priorities make each modifier's index equal to its row, so all cases start from 0,
    // 1, 2, 3.
    Attach({4, 3, 2, 1});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Select(c.selected);
        Press(c.button);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(Selected(), c.selectedAfter);
        EXPECT_EQ(undo.getCount(), c.steps);
        // The cases share one terrain: the steps are undone, the flush also drops what could be
        // redone so the next count starts at 0, and the assertion stops the test if the starting
        // order did not come back.
        for (int step = 0; step < c.steps; ++step)
            undo.Undo();
        undo.flush();
        dialog.setLandscape(terrain);
        ASSERT_EQ(Rows(), (std::vector<int>{0, 1, 2, 3}));
    }
}

TEST_F(Priorities, OneRowDoesNotMove)
{
    Attach({1});
    Select({0});
    Press(GPrioritiesListBox::kUpId);
    Press(GPrioritiesListBox::kDownId);
    EXPECT_EQ(undo.getCount(), 0);
}

TEST_F(Priorities, AFreshTerrainReordersAndOneUndoRestoresOrderAndPriorities)
{
    Attach({1, 1, 1});
    // With equal priorities the test does not presume an order; it records the one shown and
    // states later expectations relative to it.
    const std::vector<int> fresh = Rows();
    ASSERT_EQ(fresh.size(), 3u);
    Select({1});
    Press(GPrioritiesListBox::kUpId);
    EXPECT_EQ(Rows(), (std::vector<int>{fresh[1], fresh[0], fresh[2]}));
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    // Making the priorities distinct and exchanging two of them must share one step, or a single
    // undo would not bring all three back to 1.
    EXPECT_EQ(undo.getCount(), 1);
    undo.Undo();
    for (MeshModifierBehaviour* modifier : modifiers)
        EXPECT_EQ(modifier->get_priority(), 1.0);
    dialog.setLandscape(terrain);
    EXPECT_EQ(Rows(), fresh);
    undo.Redo();
    dialog.setLandscape(terrain);
    EXPECT_EQ(Rows(), (std::vector<int>{fresh[1], fresh[0], fresh[2]}));
}

TEST_F(Priorities, ARowDroppedOnAnotherOrBelowAllExchangesPriorities)
{
    Attach({3, 2, 1});
    CRect label;
    List().GetItemRect(0, &label, LVIR_LABEL);
    EXPECT_EQ(dialog.priorities().dropRow(label.CenterPoint()), 0);
    CRect client;
    List().GetClientRect(&client);
    EXPECT_EQ(dialog.priorities().dropRow(CPoint(client.right - 2, client.bottom - 2)), 2)
        << "below all items: the last row";
    // A drag of the first row onto the last, through the list's own drag.
    ::SetWindowPos(dialog.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CRect last;
    List().GetItemRect(2, &last, LVIR_LABEL);
    CPoint from = label.CenterPoint(), to = last.CenterPoint();
    // The injected mouse events take screen coordinates, while the item rectangles are in the
    // list's client coordinates.
    List().ClientToScreen(&from);
    List().ClientToScreen(&to);
    MrvInjectMouse(WM_MOUSEMOVE, from.x, from.y, 0);
    MrvInjectMouse(WM_LBUTTONDOWN, from.x, from.y, 0);
    // A short move with the button held starts the drag while the pointer is still near the first
    // row; the next move carries it to the last.
    MrvInjectMouse(WM_MOUSEMOVE, from.x + 12, from.y + 4, MK_LBUTTON);
    MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
    MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
    mrvtest::PumpPendingMessages();
    // Priorities 3 and 1 change places and the middle row keeps its 2, so this is an exchange, not
    // an insertion that would give 1, 2, 0.
    EXPECT_EQ(Rows(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(undo.getCount(), 1);

    // A row of another window in the same format is not taken.
    MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, 0);
    // The whole gesture, release included, is injected before do_dragdrop is called, and it ends
    // over the list. The result DROPEFFECT_NONE then shows that the list refused the row although
    // the format is its own.
    MrvInjectMouse(WM_LBUTTONDOWN, to.x + 2, to.y, 0);
    MrvInjectMouse(WM_MOUSEMOVE, to.x + 1, to.y, MK_LBUTTON);
    MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
    MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
    GMover other(main, 0, 0);
    EXPECT_EQ(
        other.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, GPrioritiesListBox::DragFormat()),
        DROPEFFECT(DROPEFFECT_NONE));
    mrvtest::PumpPendingMessages();
    EXPECT_EQ(Rows(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(undo.getCount(), 1);
}
} // namespace

namespace
{
TEST_F(Priorities, ARowWhoseModifierIsGoneChangesNothing)
{
    Attach({3, 2, 1});
    // Taken off and freed behind the list's back: its row is left.
    MeshModifierBehaviour* gone = modifiers[0];
    terrain->detach_behaviour(gone);
    delete gone;
    // From here on index 0 is the modifier of priority 2, while list row 0 still stands for the
    // freed one.
    modifiers.erase(modifiers.begin());
    ASSERT_EQ(List().GetItemCount(), 3);
    Select({0});
    Press(GPrioritiesListBox::kDownId);
    List().SetItemState(0, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
    EXPECT_EQ(undo.getCount(), 0);
    // An exchange with the row above would have given this modifier the priority 3.
    EXPECT_EQ(modifiers[0]->get_priority(), 2);
    EXPECT_TRUE(modifiers[0]->get_enabled());
}
} // namespace
