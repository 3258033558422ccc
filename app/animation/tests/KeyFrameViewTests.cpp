// The key view: the ruler's steps and zoom limit, key selections by click
// and band, moves, copies, scales and slides of keys as one undo entry each
// (keys that move together never displace each other), the commands'
// states, and a view without a track or during a rendering that only
// shows hints.
#include "app/keyframes/CKeyFrameView.h"

#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/AppResource.h"
#include "app/animation/CKeyParametersDialog.h"
#include "app/animation/GKeySelection.h"
#include "app/editor/PEPage.h"
#include "app/keyframes/GKeyFrameBar.h"
#include "platform/commctrl.h"
#include "platform/mfc/afxframe.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
/// A film 0 to 49 at frame 25, an undo buffer, an object whose position
/// track has keys at 0, 10, 20 and 40, and a view of 500 x 39 pixels (a
/// 13-pixel strip, one frame a step) showing that track.
struct KeyFrameViewTest : ::testing::Test
{
    KeyFrameViewTest()
    {
        MovieController::Set(&controller);
        controller.setFrameRange(0, 49, false);
        controller.setCurrentFrame(25, GAnimationTrack::first_field);
        for (long frame : {0, 10, 20, 40})
            Track().insert_key(
                new GVector3DAnimatableParameter(frame, Vector3D(double(frame), 0, 0)));
        frame = new CFrameWnd;
        frame->Create(nullptr, "Keys");
        view = std::make_unique<CKeyFrameView>();
        created = view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 39), frame, 1);
        view->start(nullptr, nullptr, nullptr, nullptr);
        view->setTrack(&Track());
        view->checkRuler();
    }
    ~KeyFrameViewTest() override
    {
        view->DestroyWindow();
        view.reset();
        frame->DestroyWindow();
        undo.flush();
        UndoBuffer::Set(undoBefore);
        MovieController::Set(before);
    }
    GAnimationTrack& Track() { return object->get_position_track(); }
    void Mouse(UINT message, long atFrame, UINT keys = 0)
    {
        view->SendMessage(message, keys, MAKELPARAM(view->frameToPixel(atFrame), 30));
    }
    void Drag(long from, long to, UINT keys = 0)
    {
        Mouse(WM_LBUTTONDOWN, from, keys);
        Mouse(WM_MOUSEMOVE, to, keys);
        Mouse(WM_LBUTTONUP, to, keys);
    }
    void Command(UINT id) { view->SendMessage(WM_COMMAND, id, 0); }
    std::string Keys()
    {
        std::string line;
        for (long i = 0; i < Track().getCount(); ++i)
            line += (i ? " " : "") + std::to_string(Track().key_at(i)->frame);
        return line;
    }
    std::string Selected()
    {
        std::string line;
        for (long f : view->getSelection().frames())
            line += (line.empty() ? "" : " ") + std::to_string(f);
        return line;
    }
    int Entries() const { return undo.get_current() + 1; }

    MovieController* before = MovieController::Get();
    MovieController controller;
    UndoBuffer undo;
    UndoBuffer* undoBefore = UndoBuffer::Set(&undo);
    std::unique_ptr<G3D_Object, GStreamableDestroyer> object{new G3D_Object};
    CFrameWnd* frame = nullptr;
    std::unique_ptr<CKeyFrameView> view;
    BOOL created = FALSE;
};
} // namespace

TEST_F(KeyFrameViewTest, TheRulerStepsByTheKeysRoomAndTheZoomStopsAtItsLimit)
{
    ASSERT_TRUE(created);
    EXPECT_EQ(view->getStripHeight(), 13);
    EXPECT_EQ(view->getFramesPerStep(), 1);
    EXPECT_EQ(view->frameToPixel(49), 499);
    EXPECT_EQ(view->pixelToFrame(view->frameToPixel(20)), 20);
    // A film of 1000 frames: 9 pixels a key over 999 frames in 499 pixels.
    controller.setFrameRange(0, 999, false);
    view->checkRuler();
    EXPECT_EQ(view->getFramesPerStep(), 19);
    // One frame: one step, nothing divided by zero.
    controller.setFrameRange(7, 7, false);
    view->checkRuler();
    EXPECT_EQ(view->getFramesPerStep(), 1);
    EXPECT_EQ(view->pixelToFrame(250), 7);

    ASSERT_EQ(CKeyFrameView::ZoomLimit(), 32000);
    for (int i = 0; i < 40; ++i)
        Command(ID_KF_ZOOM_IN);
    EXPECT_EQ(view->GetTotalSize().cx, 32000);
    for (int i = 0; i < 40; ++i)
        Command(ID_KF_ZOOM_OUT);
    EXPECT_EQ(view->GetTotalSize().cx, 500); // never narrower than the view
}

TEST_F(KeyFrameViewTest, MovesThatTakeKeysOverEachOtherLoseNoneAndUndoAsOne)
{
    ASSERT_TRUE(created);
    Track().delete_key(40);
    Track().delete_key(0);
    Track().delete_key(10);
    for (long f : {16, 18})
        Track().insert_key(new GVector3DAnimatableParameter(f, Vector3D(double(f), 0, 0)));
    GKeySelection& selection = view->getSelection();
    struct Case
    {
        int operation;
        long first, last, offset;
        const char* keys;
    };
    const Case cases[] = {
        {GKeySelection::ShiftOperation, 16, 16, -2, "14 16 18"},
        {GKeySelection::ShiftOperation, 16, 16, 2, "18 20 22"},
        {GKeySelection::ScaleOperation, 16, 20, 4, "16 20 24"}, // doubled about 16
    };
    for (const Case& c : cases)
    {
        selection.select_range(16, 20);
        selection.set_operation(c.operation, c.first, c.last);
        selection.set_offset(c.offset);
        ASSERT_TRUE(selection.apply(false));
        EXPECT_EQ(Keys(), c.keys);
        EXPECT_EQ(Selected(), c.keys); // the selection follows
        for (long i = 0; i < Track().getCount(); ++i)
            EXPECT_EQ(static_cast<GVector3DAnimatableParameter*>(Track().key_at(i))->value.x,
                      double(16 + 2 * i))
                << c.keys;
        EXPECT_EQ(Entries(), 1);
        undo.Undo();
        EXPECT_EQ(Keys(), "16 18 20");
        undo.flush();
    }
    // A track without keys: nothing to apply, no entry.
    Track().free_all();
    selection.set_operation(GKeySelection::ShiftOperation, 0, 0);
    selection.set_offset(3);
    EXPECT_FALSE(selection.apply(false));
    EXPECT_EQ(Entries(), 0);
}

TEST_F(KeyFrameViewTest, DragsMoveCopyScaleAndSlideTheSelectedKeys)
{
    ASSERT_TRUE(created);
    // Shift in Move copies: originals stay, the copies are selected.
    Mouse(WM_LBUTTONDOWN, 10);
    EXPECT_EQ(Selected(), "10");
    Mouse(WM_LBUTTONUP, 10);
    EXPECT_EQ(Entries(), 0);
    Mouse(WM_LBUTTONDOWN, 10, MK_SHIFT);
    Mouse(WM_MOUSEMOVE, 14, MK_SHIFT);
    EXPECT_TRUE(view->isCopying());
    Mouse(WM_MOUSEMOVE, 15, 0); // Shift let go: a move
    EXPECT_FALSE(view->isCopying());
    Mouse(WM_MOUSEMOVE, 15, MK_SHIFT); // pressed again: a copy
    Mouse(WM_LBUTTONUP, 15, MK_SHIFT);
    EXPECT_EQ(Keys(), "0 10 15 20 40");
    EXPECT_EQ(Selected(), "15");
    EXPECT_EQ(Entries(), 1);
    undo.Undo();
    EXPECT_EQ(Keys(), "0 10 20 40");
    undo.flush();

    // Scale about the current frame (25) with the grabbed key on it: none moves.
    Track().insert_key(new GVector3DAnimatableParameter(25, Vector3D(25, 0, 0)));
    Command(ID_KF_SCALE);
    ASSERT_EQ(view->getEditMode(), CKeyFrameView::ScaleEdit);
    Mouse(WM_LBUTTONDOWN, 25);
    Drag(25, 30);
    EXPECT_EQ(Keys(), "0 10 20 25 40");
    EXPECT_EQ(Entries(), 0);
    Track().delete_key(25);

    // Slide left by 3 from the selection 10..20: every key up to 20 moves,
    // and Shift never copies.
    Command(ID_KF_SLIDE);
    Mouse(WM_LBUTTONDOWN, 10);
    Mouse(WM_LBUTTONUP, 10);
    Mouse(WM_LBUTTONDOWN, 20, MK_SHIFT);
    Mouse(WM_LBUTTONUP, 20, MK_SHIFT);
    ASSERT_EQ(Selected(), "10 20");
    Mouse(WM_LBUTTONDOWN, 20, MK_SHIFT);
    EXPECT_FALSE(view->isCopying());
    Mouse(WM_MOUSEMOVE, 17, MK_SHIFT);
    Mouse(WM_LBUTTONUP, 17, MK_SHIFT);
    EXPECT_EQ(Keys(), "-3 7 17 40");
    EXPECT_EQ(Entries(), 1);
    undo.Undo();
    EXPECT_EQ(Keys(), "0 10 20 40");

    // A right press mid-drag changes nothing.
    Command(ID_KF_MOVE);
    Mouse(WM_LBUTTONDOWN, 10);
    Mouse(WM_MOUSEMOVE, 12);
    Mouse(WM_RBUTTONDOWN, 12);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(Keys(), "0 10 20 40");
}

TEST_F(KeyFrameViewTest, BandsSelectToggleAndAddAndCommandsFollowTheState)
{
    ASSERT_TRUE(created);
    Drag(5, 25); // replaces
    EXPECT_EQ(Selected(), "10 20");
    Drag(15, 45, MK_CONTROL); // toggles
    EXPECT_EQ(Selected(), "10 40");
    Drag(3, 0, MK_SHIFT); // adds
    EXPECT_EQ(Selected(), "0 10 40");

    EXPECT_TRUE(view->canDelete());
    EXPECT_FALSE(view->canDeleteEdges()); // every key inside the film
    EXPECT_TRUE(view->canConstantVelocity());
    Command(ID_KF_DELETE);
    EXPECT_EQ(Keys(), "20");
    EXPECT_EQ(Entries(), 1);
    undo.Undo();
    EXPECT_EQ(Keys(), "0 10 20 40");

    // Align: the first selected key to the current frame.
    view->getSelection().select_range(10, 10);
    Command(ID_KF_ALIGN);
    EXPECT_EQ(Keys(), "0 20 25 40");
    undo.Undo();
    view->getSelection().clear();
    Command(ID_KF_SELECT_SUBSEQUENT);
    EXPECT_EQ(Selected(), "40");
    Command(ID_KF_SELECT_PREVIOUS);
    EXPECT_EQ(Selected(), "0 10 20 40");

    // Keys beyond the film go with Delete Edges.
    Track().insert_key(new GVector3DAnimatableParameter(60, Vector3D(60, 0, 0)));
    EXPECT_TRUE(view->canDeleteEdges());
    Command(ID_KF_DELETE_EDGES);
    EXPECT_EQ(Keys(), "0 10 20 40");
}

TEST_F(KeyFrameViewTest, WithoutATrackOrDuringARenderingTheMouseChangesNothing)
{
    ASSERT_TRUE(created);
    ViewPortSettings::SequentialRendering(true);
    Mouse(WM_LBUTTONDOWN, 10);
    Mouse(WM_LBUTTONUP, 10);
    EXPECT_EQ(Selected(), "");
    ViewPortSettings::SequentialRendering(false);

    view->setTrack(nullptr);
    Command(ID_KF_CREATE_KEY);
    Mouse(WM_LBUTTONDOWN, 30);
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->canDelete());
    EXPECT_FALSE(view->canDeleteEdges());
    EXPECT_FALSE(view->canConstantVelocity());
    EXPECT_EQ(Keys(), "0 10 20 40");
    EXPECT_EQ(Entries(), 0);

    // With the track, Create Key makes a key where it is clicked, selected.
    view->setTrack(&Track());
    Mouse(WM_LBUTTONDOWN, 30);
    EXPECT_EQ(Keys(), "0 10 20 30 40");
    EXPECT_EQ(Selected(), "30");
    EXPECT_EQ(Entries(), 1);
}

TEST_F(KeyFrameViewTest, ConstantVelocityRetimesTheSelectedSpanAsOneEntry)
{
    ASSERT_TRUE(created);
    // x 0, 1, 2, 40 at frames 0, 10, 20, 40 along straight segments: the
    // first steps are short.
    CKeyParametersDialog::set_interpolation_kind(&Track(), CKeyParametersDialog::KindLinear);
    for (long f : {10, 20})
        static_cast<GVector3DAnimatableParameter*>(Track().get_key(f))->value.x = double(f) / 10;
    view->getSelection().select_range(0, 40);
    ASSERT_TRUE(view->canConstantVelocity());
    Command(ID_KF_CONSTANT_VELOCITY);
    // The ends stay; the short steps take few frames, the long one the rest,
    // and each value stays with its key.
    ASSERT_EQ(Track().getCount(), 4);
    EXPECT_EQ(Track().key_at(0)->frame, 0);
    EXPECT_EQ(Track().key_at(3)->frame, 40);
    EXPECT_LT(Track().key_at(1)->frame, Track().key_at(2)->frame);
    EXPECT_LT(Track().key_at(2)->frame, 10);
    EXPECT_EQ(static_cast<GVector3DAnimatableParameter*>(Track().key_at(1))->value.x, 1);
    EXPECT_EQ(static_cast<GVector3DAnimatableParameter*>(Track().key_at(2))->value.x, 2);
    EXPECT_EQ(Entries(), 1);
    undo.Undo();
    EXPECT_EQ(Keys(), "0 10 20 40");
    EXPECT_EQ(static_cast<GVector3DAnimatableParameter*>(Track().get_key(20))->value.x, 2);
}

TEST(KeyFrameBar, ItsDialogRoutesTheToolBarsToTheViewThatShowsTheCurrentTrack)
{
    MovieController* before = MovieController::Get();
    MovieController controller;
    MovieController::Set(&controller);
    controller.setFrameRange(0, 99, false);
    std::unique_ptr<G3D_Object, GStreamableDestroyer> object{new G3D_Object};
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Bar", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 300)));
    {
        GKeyFrameBar bar;
        ASSERT_TRUE(bar.CreateBar(frame, nullptr));
        frame->RecalcLayout();
        CKeyFrameDialog& dialog = bar.getDialog();
        CKeyFrameView* view = dialog.getView();
        ASSERT_TRUE(view && view->GetSafeHwnd());
        EXPECT_EQ(dialog.getUpperBar().SendMessage(TB_BUTTONCOUNT), 11);
        EXPECT_EQ(dialog.getLowerBar().SendMessage(TB_BUTTONCOUNT), 8);
        // The bar is as thick as its dialog and its margins, and takes a
        // pixel more under the frame.
        CRect barRect, dialogRect;
        bar.GetWindowRect(&barRect);
        dialog.GetWindowRect(&dialogRect);
        EXPECT_EQ(barRect.Height(), dialogRect.Height() + 2 * bar.getMargin().cy);
        EXPECT_EQ(barRect.Height(), bar.getHeight() + 1);

        // The view lies right of the upper tool bar, over the scroll bar.
        CRect upper, viewRect, scroll;
        dialog.getUpperBar().GetWindowRect(&upper);
        view->GetWindowRect(&viewRect);
        dialog.getScrollBar().GetWindowRect(&scroll);
        EXPECT_GT(viewRect.left, upper.right);
        EXPECT_EQ(viewRect.left, scroll.left);
        EXPECT_LT(viewRect.bottom, scroll.top + 1);

        // A button goes to the view; the idle step shows the current track
        // and checks the mode.
        PEPage::SetCurrentTrack(&object->get_position_track(), true);
        view->idle();
        EXPECT_EQ(view->getTrack(), &object->get_position_track());
        EXPECT_TRUE(dialog.getUpperBar().SendMessage(TB_ISBUTTONCHECKED, ID_KF_MOVE));
        dialog.SendMessage(WM_COMMAND, ID_KF_SLIDE, 0);
        EXPECT_EQ(view->getEditMode(), CKeyFrameView::SlideEdit);
        EXPECT_TRUE(dialog.getUpperBar().SendMessage(TB_ISBUTTONCHECKED, ID_KF_SLIDE));
        // A hint empties itself once the cursor is outside the view.
        GHintStatic& hint = dialog.getKeyHint();
        CRect inside;
        view->GetWindowRect(&inside);
        hint.SetWindowText("Key");
        ::SetCursorPos(inside.CenterPoint().x, inside.CenterPoint().y);
        hint.idle();
        CString text;
        hint.GetWindowText(text);
        EXPECT_EQ(std::string(LPCSTR(text)), "Key");
        ::SetCursorPos(inside.left - 50, inside.bottom + 50);
        hint.idle();
        hint.GetWindowText(text);
        EXPECT_TRUE(text.IsEmpty());

        PEPage::SetCurrentTrack(nullptr, true);
        view->idle();
        EXPECT_EQ(view->getTrack(), nullptr);
        EXPECT_FALSE(dialog.getUpperBar().SendMessage(TB_ISBUTTONENABLED, ID_KF_MOVE));
    }
    frame->DestroyWindow();
    MovieController::Set(before);
}
