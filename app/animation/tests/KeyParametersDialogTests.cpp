// The key parameters dialog: the interpolation kind read and set per track
// type; beside the curve editor it shows the selected key, applies frame,
// kind and spline numbers as one undo entry with the numbers landing on the
// key where it now stands, steps keys with the spin inside the track,
// removes all keys as one entry, refuses text that is no number, and gives
// way to a modal run from the key view.
#include "app/animation/CKeyParametersDialog.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GMatrix3DAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "animation/PixelMapLocationAnimation.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "platform/controls.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/UndoBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace
{
/// A film 0 to 99, an undo buffer, an object whose position track has keys
/// at 0, 10 and 20 (x 0, 1, 2), and its X channel as the curve editor's
/// selected item at key `frame`, with the dialog open beside the editor.
struct KeyParametersTest : ::testing::Test
{
    // The members are initialised before this body runs, so `before` and `undoBefore` already hold
    // the previous controller and undo buffer when the new controller is installed.
    KeyParametersTest()
    {
        MovieController::Set(&controller);
        controller.setFrameRange(0, 99, false);
        // The x value is the frame divided by ten, so frame 20 carries 2. A key can thus be
        // recognised by its value after another one has moved onto its frame.
        for (long frame : {0, 10, 20})
            Track().insert_key(
                new GVector3DAnimatableParameter(frame, Vector3D(double(frame) / 10, 0, 0)));
        CKeyParametersDialog::set_interpolation_kind(&Track(), CKeyParametersDialog::KindSpline);
        x = std::make_unique<TrackServiceItem>(&Track(), new RangedVectorTrackDivider(0), "X",
                                               GCurveEditor::getRColor());
    }
    // The dialog and the editor are not owned by the fixture, so they must let go of the track and
    // the item before those members are destroyed. The undo buffer is emptied while the object its
    // entries concern still exists.
    ~KeyParametersTest() override
    {
        if (dialog.GetSafeHwnd())
            dialog.DestroyWindow();
        dialog.set_track(nullptr);
        editor.setSelectedService(nullptr);
        undo.flush();
        UndoBuffer::Set(undoBefore);
        MovieController::Set(before);
    }
    GVector3DAnimationTrack& Track() { return object->get_position_track(); }
    /// The editor selects the key at `frame` and opens the dialog.
    void OpenAt(long frame)
    {
        // The dialog opens on the editor's selection, so the item and the frame have to be set
        // first.
        editor.setSelectedService(x.get());
        editor.setSelectedFrame(frame);
        editor.showCrispDialog();
    }
    void Type(int id, const char* text) { ::SetDlgItemTextA(dialog.GetSafeHwnd(), id, text); }
    std::string Text(int id)
    {
        // Zeroed, so a closed dialog reads as an empty string. Text beyond 63 characters is cut
        // off.
        char text[64] = {};
        ::GetDlgItemTextA(dialog.GetSafeHwnd(), id, text, sizeof text);
        return text;
    }
    // Takes the kind as the list index. CB_SETCURSEL does not notify the dialog, so a test that
    // needs its reaction sends CBN_SELCHANGE itself.
    void Choose(int kind)
    {
        ::SendDlgItemMessageA(dialog.GetSafeHwnd(), IDC_KP_INTERPOLATOR, CB_SETCURSEL, WPARAM(kind),
                              0);
    }
    // SendMessage returns once the handler has run, so its results can be checked at once.
    void Press(int id) { ::SendMessageA(dialog.GetSafeHwnd(), WM_COMMAND, WPARAM(id), 0); }
    void Spin(int delta)
    {
        // Plays the notice an up-down control sends before it moves. iDelta is the proposed
        // change, not a new position.
        NMUPDOWN change{};
        change.hdr.hwndFrom = ::GetDlgItem(dialog.GetSafeHwnd(), IDC_KP_KEY_SPIN);
        change.hdr.idFrom = IDC_KP_KEY_SPIN;
        change.hdr.code = UDN_DELTAPOS;
        change.iDelta = delta;
        ::SendMessageA(dialog.GetSafeHwnd(), WM_NOTIFY, IDC_KP_KEY_SPIN, LPARAM(&change));
    }
    std::string Keys()
    {
        std::string line;
        for (long i = 0; i < Track().getCount(); ++i)
            line += (i ? " " : "") + std::to_string(Track().key_at(i)->frame);
        return line;
    }
    // The buffer gives the index of its current entry, -1 when there is none, hence the one added.
    int Entries() const { return undo.get_current() + 1; }

    MovieController* before = MovieController::Get();
    MovieController controller;
    UndoBuffer undo;
    // Installs the buffer and keeps the one it replaces for the destructor. `undo` must be
    // declared above it.
    UndoBuffer* undoBefore = UndoBuffer::Set(&undo);
    std::unique_ptr<G3D_Object, GStreamableDestroyer> object{new G3D_Object};
    // Declared after `object`, so it is destroyed before the track it refers to.
    std::unique_ptr<TrackServiceItem> x;
    GCurveEditor& editor = GCurveEditor::getEditor();
    CKeyParametersDialog& dialog = CKeyParametersDialog::Get();
};
} // namespace

TEST(KeyParametersKind, ReadPerTrackType)
{
    GDoubleAnimationTrack doubles;
    GVector3DAnimationTrack vectors;
    GFColorAnimationTrack colours;
    GMatrix3DAnimationTrack matrices;
    PixelMapLocationAnimationTrack pictures;
    GSUSDoubleAnimationTrack other;
    struct Case
    {
        GAnimationTrack* track;
        GAnimationInterpolator* interpolator; // null: as the track is made
        int kind;
    };
    // The rows run in order on shared tracks: `vectors` reads 2 with its spline and later 1, once
    // the linear interpolator has replaced it.
    const Case cases[] = {
        {&doubles, new GSplineDoubleInterpolator, 2},
        {&doubles, new GHermitSplineDoubleInterpolator, 2},
        {&vectors, new GSplineVector3DInterpolator, 2},
        {&colours, new GSplineFColorInterpolator, 2},
        {&matrices, new GSplineMatrix3DInterpolator, 2},
        {&vectors, new GLinearVector3DInterpolator, 1},
        {&matrices, new GStepMatrix3DInterpolator, 0},
        {&pictures, nullptr, 1},
        {&other, nullptr, 0},
        {nullptr, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        // Also keeps the last row, which has no track, from being dereferenced.
        if (c.interpolator)
            c.track->set_interpolator(c.interpolator);
        EXPECT_EQ(CKeyParametersDialog::get_interpolation_kind(c.track), c.kind)
            << (c.interpolator ? c.interpolator->getMetaClass()->getName() : "made");
    }
    // Set: the four value types by kind; a picture track always linear.
    CKeyParametersDialog::set_interpolation_kind(&colours, 0);
    EXPECT_STREQ(colours.get_interpolator()->getMetaClass()->getName(), "GStepFColorInterpolator");
    // The class name says more than the kind: both double splines read as 2, but setting 2
    // installs the Hermit one.
    CKeyParametersDialog::set_interpolation_kind(&doubles, 2);
    EXPECT_STREQ(doubles.get_interpolator()->getMetaClass()->getName(),
                 "GHermitSplineDoubleInterpolator");
    CKeyParametersDialog::set_interpolation_kind(&pictures, 0);
    EXPECT_STREQ(pictures.get_interpolator()->getMetaClass()->getName(),
                 "GLinearPixelMapLocationInterpolator");
}

TEST_F(KeyParametersTest, ApplyMovesTheKeyThenWritesTheNumbersWhereItStandsAsOneEntry)
{
    // `frame` is the text typed, `keys` the track afterwards, `at` the frame where the moved key
    // should stand. Moving key 0 to 15 gives 10 15 20; moving it to 10 replaces the key there and
    // leaves 10 20.
    struct Case
    {
        const char* frame;
        const char* keys;
        long at;
    };
    // Onto a free frame, and onto a frame whose key the track's move replaces.
    for (const Case& c : {Case{"15", "10 15 20", 15}, Case{"10", "10 20", 10}})
    {
        // Every round starts from the same three keys, because the round before ended with an
        // Undo.
        OpenAt(0);
        ASSERT_TRUE(dialog.GetSafeHwnd());
        EXPECT_EQ(Text(IDC_KP_KEY), "0");
        EXPECT_EQ(Text(IDC_KP_FRAME), "0");
        EXPECT_EQ(dialog.getKind(), CKeyParametersDialog::KindSpline);
        Type(IDC_KP_FRAME, c.frame);
        Type(IDC_KP_TENSION, "0.5");
        Type(IDC_KP_EASE_TO, "0.25");
        Press(IDC_KP_APPLY);
        EXPECT_EQ(Keys(), c.keys) << c.frame;
        ASSERT_NE(Track().get_key(c.at), nullptr);
        EXPECT_DOUBLE_EQ(Track().get_key(c.at)->tension, 0.5) << c.frame;
        EXPECT_DOUBLE_EQ(Track().get_key(c.at)->ease_to, 0.25);
        EXPECT_EQ(editor.getSelectedFrame(), c.at);
        // The move and the numbers share one entry, so the single Undo below must take back both.
        EXPECT_EQ(Entries(), 1);
        undo.Undo();
        EXPECT_EQ(Keys(), "0 10 20");
        EXPECT_DOUBLE_EQ(Track().get_key(0)->tension, 0);
        // In the second case the moved key, with x 0, stood at frame 10. Reading 1 shows that Undo
        // brought back the replaced key itself and not just a key at that frame.
        EXPECT_DOUBLE_EQ(static_cast<GVector3DAnimatableParameter*>(Track().get_key(10))->value.x,
                         1);
        undo.flush();
    }
}

TEST_F(KeyParametersTest, NoneInstallsTheStepInterpolatorAndReadsNoneAgain)
{
    OpenAt(10);
    // Spline numbers are open to a spline only.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog.GetSafeHwnd(), IDC_KP_TENSION)));
    Choose(CKeyParametersDialog::KindNone);
    ::SendMessageA(dialog.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_KP_INTERPOLATOR, CBN_SELCHANGE),
                   LPARAM(::GetDlgItem(dialog.GetSafeHwnd(), IDC_KP_INTERPOLATOR)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog.GetSafeHwnd(), IDC_KP_TENSION)));
    Press(IDC_KP_APPLY);
    EXPECT_STREQ(Track().get_interpolator()->getMetaClass()->getName(),
                 "GStepVector3DInterpolator");
    // Opening the dialog anew makes it read the kind from the track instead of showing what was
    // left chosen in the list.
    dialog.DestroyWindow();
    OpenAt(10);
    EXPECT_EQ(dialog.getKind(), CKeyParametersDialog::KindNone);
    EXPECT_EQ(Text(IDC_KP_INTERPOLATOR), "None");
    // Takes back the Apply, which also shows that opening the dialog again entered nothing.
    undo.Undo();
    EXPECT_EQ(CKeyParametersDialog::get_interpolation_kind(&Track()),
              CKeyParametersDialog::KindSpline);
}

TEST_F(KeyParametersTest, TheSpinStepsInsideTheTrackAndTheEditorFollows)
{
    OpenAt(10);
    struct Step
    {
        int delta;
        long index, frame;
    };
    // From index 1, a step of 1 reaches the last key and another one stays there; -5 stops at
    // index 0 instead of going to -3; 1 then leads to index 1, frame 10.
    for (const Step& s : {Step{1, 2, 20}, Step{1, 2, 20}, Step{-5, 0, 0}, Step{1, 1, 10}})
    {
        Spin(s.delta);
        EXPECT_EQ(dialog.getKeyIndex(), s.index) << s.delta;
        EXPECT_EQ(Text(IDC_KP_FRAME), std::to_string(s.frame));
        EXPECT_EQ(editor.getSelectedFrame(), s.frame);
    }
    // Stepping only changes the selection, so there is nothing to undo.
    EXPECT_EQ(Entries(), 0);
}

TEST_F(KeyParametersTest, RemoveAllKeysIsOneEntryAndNothingHappensWithoutATrack)
{
    OpenAt(10);
    Press(IDC_KP_REMOVE_ALL);
    EXPECT_EQ(Track().getCount(), 0);
    // With no key left, the index is -1.
    EXPECT_EQ(dialog.getKeyIndex(), -1);
    EXPECT_EQ(Entries(), 1);
    undo.Undo();
    EXPECT_EQ(Keys(), "0 10 20");

    // The editor without a selected item: no track to change.
    undo.flush();
    // The selection is cleared before the refresh, or the dialog would pick up the track again
    // from the editor.
    editor.setSelectedService(nullptr);
    dialog.refresh_from_curve_editor();
    dialog.set_track(nullptr);
    Press(IDC_KP_APPLY);
    Press(IDC_KP_REMOVE_ALL);
    EXPECT_EQ(Keys(), "0 10 20");
    EXPECT_EQ(Entries(), 0);
}

TEST_F(KeyParametersTest, ATensionThatIsNoNumberIsRefusedAndTheKeyKeepsItsValue)
{
    // Differs from the 0 a new key has, so text wrongly read as 0 would show. It is also exact in
    // binary and prints back as the same digits.
    Track().get_key(10)->tension = 0.125;
    OpenAt(10);
    Type(IDC_KP_TENSION, "tight");
    {
        // Must exist before the press: SendMessage does not return until the handler, and any box
        // it opens, has finished.
        mrvtest::MessageBoxAnswer boxes{IDOK};
        Press(IDC_KP_APPLY);
    }
    EXPECT_DOUBLE_EQ(Track().get_key(10)->tension, 0.125);
    EXPECT_EQ(Text(IDC_KP_TENSION), "0.125");
    EXPECT_EQ(Keys(), "0 10 20");
    EXPECT_EQ(Entries(), 0);
}

TEST_F(KeyParametersTest, TheKeyViewRunsItModallyAfterClosingTheModelessWindow)
{
    OpenAt(10);
    // Kept now, because the dialog object has another window once it runs modally.
    const HWND modeless = dialog.GetSafeHwnd();
    ASSERT_TRUE(modeless);
    // A user who answers once a new, modal dialog shows; the test goes on
    // if none does.
    HWND shown = nullptr;
    bool oldGone = false;
    // The modal run blocks this thread until the dialog ends, so the answer has to come from
    // another thread, started beforehand.
    std::thread user(
        [&]
        {
            const bool seen = mrvtest::WaitUntil(
                [&]
                {
                    // The modeless window may be found under the same title, so its handle is
                    // ruled out below.
                    shown = ::FindWindowA(nullptr, "Key parameters");
                    return shown && shown != modeless && ::IsWindowVisible(shown);
                });
            // Looked up before the answer is posted, so it tells whether the old window was closed
            // before the modal one ran, not merely by the end.
            oldGone = !::IsWindow(modeless);
            if (seen)
                ::PostMessageA(shown, WM_COMMAND, IDCANCEL, 0);
        });
    // Index 1 is the second key, at frame 10.
    const INT_PTR answer = dialog.open(&Track(), 1, false, nullptr);
    // The thread writes `shown` and `oldGone`, so they may be read here only after it has ended.
    user.join();
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(oldGone);
    EXPECT_FALSE(dialog.isCurveEditorMode());
    EXPECT_EQ(dialog.getFrame(), 10);
}
