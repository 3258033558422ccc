// The curve editor's tools and commands driven by mouse messages on the
// curves area, with the undo buffer read back: a draw stroke, span and key
// deletion, a key moved past another, the wheel and the middle-button pan,
// the add tool, and the tool-bar commands' entries. Each finished gesture
// is one entry that restores the tracks; a cancelled one leaves them as
// they were and no entry.
#include "app/animation/CurveEditorCommands.h"
#include "app/animation/CurveEditorContexts.h"
#include "app/animation/GCurveCrispValueDialog.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/GCurveEditorCurvesArea.h"
#include "app/animation/TrackService.h"

#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/TrackDividers.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/GMenu.h"
#include "platform/commctrl.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// A film 0 to 99, the main and the curve editor's managers, a 160 x 200
/// curves area on the default range (frame f at x = f + 30, value v at
/// y = 100 - v), and two objects whose position tracks are listed: X and Y
/// of the first, X of the second.
struct CurveEditorTools : ::testing::Test
{
    // The test's undo buffer is already installed by the member initialisers when this body runs.
    // Three items are listed over two tracks, since X and Y of the first object share one.
    CurveEditorTools()
    {
        MovieController::Set(&controller);
        controller.setFrameRange(0, 99, false);
        controller.setCurrentFrame(0, GAnimationTrack::first_field);
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE_ANIM_MODES);
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE_ANIM_KEYS);
        main.collect_actions();
        curves.Init();
        EXPECT_TRUE(area.CreateEx(0, AfxRegisterWndClass(0), "curves", WS_POPUP, 0, 0, 160, 200,
                                  nullptr, nullptr));
        editor.setPanes(nullptr, &area);
        List(a, 0, "X");
        List(a, 1, "Y");
        List(b, 0, "X");
    }
    // Leaving the current tool comes first, while the area, the undo buffer and the tracks a tool
    // may still act on exist. The list is emptied before the items vector frees the items it
    // points to.
    ~CurveEditorTools() override
    {
        curves.activate_context(nullptr);
        undo.flush();
        UndoBuffer::Set(undoBefore);
        editor.getTrackServices()->empty();
        editor.setPanes(nullptr, nullptr);
        area.DestroyWindow();
        MovieController::Set(before);
    }
    void List(G3D_Object* object, int component, const char* name)
    {
        auto* item = new TrackServiceItem(&object->get_position_track(),
                                          new RangedVectorTrackDivider(component), name,
                                          GCurveEditor::getRColor());
        items.emplace_back(item);
        editor.getTrackServices()->insert(item);
    }
    static GAnimationTrack& Track(G3D_Object* o) { return o->get_position_track(); }
    // Only x is set, so the Y channel of such a key lies at 0, away from the X curve unless x is 0
    // too.
    static void Key(G3D_Object* o, long frame, double x)
    {
        Track(o).insert_key(new GVector3DAnimatableParameter(frame, Vector3D(x, 0, 0)));
    }
    /// The track's keys as frame:x.
    static std::string Keys(G3D_Object* o)
    {
        std::string line;
        for (long i = 0; i < Track(o).getCount(); ++i)
        {
            auto* key = static_cast<GVector3DAnimatableParameter*>(Track(o).key_at(i));
            line += (i ? " " : "") + std::to_string(key->frame) + ":" +
                    std::to_string(int(std::lround(key->value.x)));
        }
        return line;
    }
    void Use(const char* tool) { curves.activate_context(tool); }
    // The inverse of the default range: frame 10 at value 20 is the pixel (40, 80). It holds only
    // while the area shows that range, so a test that pans or zooms must set the range back before
    // using it.
    static LPARAM At(long frame, double value)
    {
        return MAKELPARAM(int(frame + 30), int(100 - value));
    }
    void Send(UINT message, WPARAM flags, LPARAM at) { area.SendMessage(message, flags, at); }
    void Hover(long f, double v) { Send(WM_MOUSEMOVE, 0, At(f, v)); }
    void Press(long f, double v) { Send(WM_LBUTTONDOWN, MK_LBUTTON, At(f, v)); }
    void Drag(long f, double v) { Send(WM_MOUSEMOVE, MK_LBUTTON, At(f, v)); }
    void Release(long f, double v) { Send(WM_LBUTTONUP, 0, At(f, v)); }
    void Cancel(long f, double v) { Send(WM_RBUTTONDOWN, MK_RBUTTON, At(f, v)); }
    void Wheel(short delta)
    {
        POINT at = {80, 100};
        ::ClientToScreen(area.GetSafeHwnd(), &at);
        // The wheel message carries screen coordinates, unlike the button and move messages, so
        // the point is converted first. The signed delta travels in the high word.
        area.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(delta)), MAKELPARAM(at.x, at.y));
    }
    void Run(const char* command) { curves.ProcessCommand(curves.get_id(command)); }
    // The current index is -1 when there is nothing to undo, so this counts the entries that can
    // be undone. It drops after an undo even though the entry can still be redone.
    int Entries() const { return undo.get_current() + 1; }
    std::string Range() const
    {
        const CRect r = area.getPosition();
        return std::to_string(r.left) + ".." + std::to_string(r.right) + " / " +
               std::to_string(r.top) + ".." + std::to_string(r.bottom);
    }

    MovieController* before = MovieController::Get();
    MovieController controller;
    UndoBuffer undo;
    // Initialised after undo, which it installs, and it keeps the buffer that was current for the
    // destructor to put back.
    UndoBuffer* undoBefore = UndoBuffer::Set(&undo);
    ContextManager main;
    CurveEditorContextManager curves;
    GCurveEditor& editor = GCurveEditor::getEditor();
    GCurveEditorCurvesArea area;
    std::unique_ptr<G3D_Object, GStreamableDestroyer> objectA{new G3D_Object};
    std::unique_ptr<G3D_Object, GStreamableDestroyer> objectB{new G3D_Object};
    G3D_Object* a = objectA.get();
    G3D_Object* b = objectB.get();
    // Declared last and so destroyed first, before the objects whose tracks the items point to.
    std::vector<std::unique_ptr<TrackServiceItem>> items;
};
} // namespace

TEST_F(CurveEditorTools, ADrawStrokeKeysItsSamplesOnlyAsOneEntryAndARightPressTakesItBack)
{
    // Frame 12 lies between the stroke's samples at 10 and 14 and is to be replaced; frame 50 lies
    // outside the stroke and has to survive.
    for (G3D_Object* o : {a, b})
    {
        Key(o, 12, 7);
        Key(o, 50, 7);
    }
    Use("DrawKeysContext");
    Press(10, 20);
    Drag(14, 30);
    Release(14, 30);
    EXPECT_EQ(Keys(a), "10:20 14:30 50:7");
    EXPECT_EQ(Keys(b), "10:20 14:30 50:7");
    ASSERT_EQ(Entries(), 1);
    EXPECT_EQ(undo.get_UndoCmdName(), GString("Modify tracks"));
    undo.Undo();
    EXPECT_EQ(Keys(a), "12:7 50:7");
    EXPECT_EQ(Keys(b), "12:7 50:7");
    // The first object's track is listed twice (X and Y); it is redone once.
    undo.Redo();
    EXPECT_EQ(Keys(a), "10:20 14:30 50:7");
    EXPECT_EQ(Keys(b), "10:20 14:30 50:7");

    Press(60, 40);
    Drag(70, 50);
    Cancel(70, 50);
    EXPECT_EQ(Keys(a), "10:20 14:30 50:7");
    EXPECT_EQ(Keys(b), "10:20 14:30 50:7");
    EXPECT_EQ(Entries(), 1);
    EXPECT_EQ(editor.getSelectedService(), nullptr);
    // Another tool taken up mid-stroke takes the stroke back too.
    Press(80, 40);
    // No release or right press is sent here: the change of tool alone has to take the stroke
    // back.
    Use("SelectKeyContext");
    EXPECT_EQ(Keys(a), "10:20 14:30 50:7");
    EXPECT_EQ(Entries(), 1);
}

TEST_F(CurveEditorTools, TheDeleteToolTakesASpanFromEveryChannelOrOneClickedKey)
{
    for (G3D_Object* o : {a, b})
        for (long f : {19, 20, 25, 30, 35})
            Key(o, f, 0);
    Use("DelKeyContext");
    Hover(30, 90); // off any key: a span
    Press(30, 90);
    // The span is drawn from right to left and takes in both ends: 20, 25 and 30 go, while 19 and
    // 35 just outside stay. The values dragged over, 90 to 60, do not matter to keys lying at 0.
    Drag(20, 60);
    Release(20, 60);
    EXPECT_EQ(Keys(a), "19:0 35:0");
    EXPECT_EQ(Keys(b), "19:0 35:0");
    EXPECT_EQ(Entries(), 1);

    Hover(35, 1); // on the key at 35: the first listed channel's
    // Value 1 is one pixel off the key at 0, still near enough to hit it. Channels of both objects
    // have a key there, but only the first listed one's track loses it.
    Press(35, 1);
    Release(35, 1);
    EXPECT_EQ(Keys(a), "19:0");
    EXPECT_EQ(Keys(b), "19:0 35:0");
    EXPECT_EQ(Entries(), 2);
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(Keys(a), "19:0 20:0 25:0 30:0 35:0");
    EXPECT_EQ(Keys(b), "19:0 20:0 25:0 30:0 35:0");
}

TEST_F(CurveEditorTools, AMovedKeyLandsPastAKeyInItsWayAndOneUndoPutsItBack)
{
    Key(a, 5, 10);
    Key(a, 9, 10);
    Use("MoveKeyContext");
    Hover(5, 10);
    Press(5, 10);
    Drag(7, 15);
    // Frame 9 is taken by the other key, so the dragged key ends on 10 with the value 20 of the
    // pointer. The steps in between leave no entries of their own.
    Drag(9, 20);
    Release(9, 20);
    EXPECT_EQ(Keys(a), "9:10 10:20");
    ASSERT_EQ(Entries(), 1);
    undo.Undo();
    EXPECT_EQ(Keys(a), "5:10 9:10");
    undo.Redo();
    EXPECT_EQ(Keys(a), "9:10 10:20");
    undo.Undo();

    // The right button mid-drag: back at once, no entry.
    Hover(5, 10);
    Press(5, 10);
    // The track changes during the drag, not on release, so the cancel has real edits to put back.
    Drag(30, 40);
    EXPECT_EQ(Keys(a), "9:10 30:40");
    Cancel(30, 40);
    EXPECT_EQ(Keys(a), "5:10 9:10");
    EXPECT_EQ(Entries(), 0);
    // The move undone above can still be redone: a cancelled drag must not drop the redo entries
    // as a new entry would.
    EXPECT_TRUE(undo.canRedo());

    // Off any key the tool refuses the press.
    Hover(50, 90);
    Press(50, 90);
    Drag(60, 90);
    Release(60, 90);
    EXPECT_EQ(Keys(a), "5:10 9:10");
    EXPECT_EQ(Entries(), 0);

    // A channel the tree deletes mid-drag is let go (the sanitizer build
    // sees no freed item used).
    Hover(5, 10);
    Press(5, 10);
    // The order matters: the editor has to drop the item, and the tool its drag, before the item
    // is freed. The moves that follow then leave the key at 5.
    editor.forgetItem(items[0].get());
    items[0].reset();
    Drag(20, 10);
    Release(20, 10);
    EXPECT_EQ(Keys(a), "5:10 9:10");
    EXPECT_EQ(Entries(), 0);
}

TEST_F(CurveEditorTools, TheWheelZoomsAboutTheRangeAndNeverInvertsOrOverflowsIt)
{
    Use("SelectKeyContext");
    // One notch of -120 takes 24 off each edge of both axes: -30 becomes -6 and 130 becomes 106.
    Wheel(-120);
    EXPECT_EQ(Range(), "-6..106 / 76..-76");
    // The range carries over from one delta to the next: the two negative ones press it against
    // its smallest size, the two positive ones against its caps. -32768 and 32767 are the ends of
    // what the message can carry.
    for (short delta : {short(-120), short(-32768), short(32767), short(120)})
        for (int i = 0; i < 40; ++i)
        {
            Wheel(delta);
            const CRect r = area.getPosition();
            ASSERT_GE(r.right, r.left + 1) << delta;
            ASSERT_GE(r.top, r.bottom + 1) << delta;
            // Subtracted as doubles, so the check itself cannot overflow on edges far apart.
            ASSERT_LE(double(r.right) - r.left, GCurveEditorCurvesArea::kMostFrames) << delta;
            ASSERT_LE(double(r.top) - r.bottom, GCurveEditorCurvesArea::kMostValues) << delta;
        }
}

TEST_F(CurveEditorTools, TheMiddleButtonPansInTheAddToolWhichAddsOnlyOnACurve)
{
    Key(a, 0, 10);
    Key(a, 99, 10);
    Use("AddKeyContext");
    Send(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(80, 100));
    Send(WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(90, 95));
    Send(WM_MBUTTONUP, 0, MAKELPARAM(90, 95));
    // The curves follow the pointer. It moves 10 pixels right, so the range shifts 10 frames left
    // to -40..120; it moves 5 pixels up, so the range shifts 5 values down to 95..-105. Frame 50,
    // under the pointer at x = 80 before, is under it at x = 90 after.
    EXPECT_EQ(Range(), "-40..120 / 95..-105");
    EXPECT_EQ(Keys(a), "0:10 99:10");
    EXPECT_EQ(Entries(), 0);
    area.setPosition(CRect(-30, 100, 130, -100));

    Hover(40, 60); // far off every curve
    Press(40, 60);
    Release(40, 60);
    EXPECT_EQ(Keys(a), "0:10 99:10");
    EXPECT_EQ(Entries(), 0);

    Hover(40, 12); // on X of the first object
    // The press is 2 pixels above the curve, near enough to count as on it. The new key takes the
    // curve's value of 10, not the 12 clicked, so the curve keeps its shape.
    Press(40, 12);
    Release(40, 12);
    EXPECT_EQ(Keys(a), "0:10 40:10 99:10");
    EXPECT_EQ(Entries(), 1);
    EXPECT_EQ(editor.getSelectedService(), items[0].get());
    EXPECT_EQ(editor.getSelectedFrame(), 40);
}

TEST_F(CurveEditorTools, TheCommandsLeaveTheirEntriesAsTheirUndoSwitchesSay)
{
    // The editor is shared between tests, so the switch must start off; running the command twice
    // leaves it off again.
    ASSERT_FALSE(editor.getShowStatistic());
    Run("ShowStatisticCommand");
    EXPECT_TRUE(editor.getShowStatistic());
    Run("ShowStatisticCommand");
    EXPECT_FALSE(editor.getShowStatistic());
    EXPECT_EQ(Entries(), 0);

    Key(a, 0, 40);
    Key(a, 99, 90);
    Run("ZoomTimeExtentsCommand");
    EXPECT_EQ(Range(), "-20..109 / 100..-100");
    EXPECT_EQ(Entries(), 0);
    Run("ZoomValueExtentsCommand");
    const std::string zoomed = Range();
    EXPECT_NE(zoomed, "-20..109 / 100..-100");
    EXPECT_EQ(Entries(), 1);
    undo.Undo();
    // The value zoom leaves an entry, yet undoing it does not move the view back.
    EXPECT_EQ(Range(), zoomed);

    // The tools show checked while current.
    Use("ZoomCurveEditorContext");
    EXPECT_TRUE(curves.get_action("ZoomCurveEditorContext")->getCheck());
    EXPECT_FALSE(curves.get_action("MoveCurveEditorContext")->getCheck());
    EXPECT_EQ(curves.getActionCount(), 11);
}

TEST_F(CurveEditorTools, TheWindowShowsElevenButtonsAndShowingOrHidingTakesAStrokeBack)
{
    ASSERT_TRUE(editor.CreateEx(0, AfxRegisterWndClass(0), "Curve Editor", WS_POPUP, 0, 0, 600, 400,
                                nullptr, nullptr));
    CWnd* bar = editor.GetDlgItem(GCurveEditor::kToolBarId);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->SendMessage(TB_BUTTONCOUNT), 11);
    ASSERT_NE(editor.getTree(), nullptr);
    GCurveEditorCurvesArea* shown = editor.getCurvesArea();
    ASSERT_NE(shown, nullptr);

    // The draw tool's cursor is the program's own picture.
    EXPECT_NE(HICON(GCursor("IDC_GE_BRUSH")), nullptr);

    // A tool's button makes it current through the editor's commands.
    editor.SendMessage(WM_COMMAND, MAKEWPARAM(curves.get_id("DrawKeysContext"), 0), 0);
    // The message goes to the editor's window, and the change shows in this fixture's manager, so
    // the window passes tool ids on to it.
    EXPECT_TRUE(curves.get_action("DrawKeysContext")->getCheck());
    Key(a, 50, 7);
    CRect client;
    shown->GetClientRect(&client);
    // The window lays out its own area, so the point is taken from the client size. The button
    // stays down: the stroke is still open when the window is shown.
    shown->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.Width() / 2, 10));
    EXPECT_NE(Keys(a), "50:7");
    editor.ShowWindow(SW_SHOW);
    // Showing the window takes the open stroke back without an entry and makes the select tool
    // current instead of the draw tool.
    EXPECT_EQ(Keys(a), "50:7");
    EXPECT_EQ(Entries(), 0);
    EXPECT_TRUE(curves.get_action("SelectKeyContext")->getCheck());
    editor.DestroyWindow();
    EXPECT_EQ(editor.getCurvesArea(), nullptr);
}

TEST_F(CurveEditorTools, ThePreciseValueDialogSetsAndMovesTheSelectedKeyAndRefusesNonNumbers)
{
    ASSERT_TRUE(editor.CreateEx(0, AfxRegisterWndClass(0), "Curve Editor", WS_POPUP, 0, 0, 600, 400,
                                nullptr, nullptr));
    GCurveCrispValueDialog* dialog = editor.getCrispValueDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(editor.isVisibleCrispDialog());
    Key(a, 12, 5);
    Key(a, 30, 5);
    editor.setSelectedService(items[0].get());
    editor.setSelectedFrame(12);
    // The selection is set directly here, so the dialog shows the key at 12 only once the controls
    // are refreshed.
    editor.updateControlsAndDialogs();
    EXPECT_EQ(dialog->getFrame(), 12);
    EXPECT_DOUBLE_EQ(dialog->getValue(), 5);
    const auto apply = [&](const char* frame, const char* value)
    {
        dialog->SetDlgItemText(IDC_CCV_FRAME, frame);
        dialog->SetDlgItemText(IDC_CCV_VALUE, value);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CCV_APPLY, BN_CLICKED), 0);
    };
    apply("12", "33");
    EXPECT_EQ(Keys(a), "12:33 30:5");
    // A changed frame moves the key instead of adding a second one, and the selection follows it
    // to 20. Each apply is an entry of its own, so two undos lead back to 12:5.
    apply("20", "33");
    EXPECT_EQ(Keys(a), "20:33 30:5");
    EXPECT_EQ(editor.getSelectedFrame(), 20);
    ASSERT_EQ(Entries(), 2);
    undo.Undo();
    EXPECT_EQ(Keys(a), "12:33 30:5");
    undo.Undo();
    EXPECT_EQ(Keys(a), "12:5 30:5");

    // The selection was last seen at 20, where the undos left no key, so it is set to the restored
    // key at 12 before the next try.
    editor.setSelectedFrame(12);
    editor.updateControlsAndDialogs();
    int prompts = 0;
    {
        // Message boxes are answered by this callback while it is in scope, so the refusal can be
        // counted and does not wait for a user. The text "five" must bring exactly one box and
        // leave track and undo buffer alone.
        mrvtest::MessageBoxAnswer answer(
            [&](const mrvtest::MessageBoxSeen&)
            {
                ++prompts;
                return IDOK;
            });
        apply("12", "five");
    }
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(Keys(a), "12:5 30:5");
    EXPECT_EQ(Entries(), 0);
    editor.DestroyWindow();
    EXPECT_EQ(editor.getCrispValueDialog(), nullptr);
}
