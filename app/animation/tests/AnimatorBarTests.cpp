// The animator bar's buttons, sent as the commands its actions post: frame
// steps and key steps through undoable frame changes kept inside the film,
// a key set holding the track's value or removed, and the two key modes.
#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/AnimationCommands.h"
#include "app/animation/CAnimationPlayer.h"
#include "app/animation/CAnimatorBar.h"
#include "gui/NamesMapper.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/UndoBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
/// A film 0 to 99 at frame 15, an undo buffer, a bar whose current track
/// is an object's position track with keys at 10 (x 1) and 20 (x 2).
struct AnimatorBarButtons : ::testing::Test
{
    AnimatorBarButtons()
    {
        MovieController::Set(&controller);
        controller.setFrameRange(0, 99, false);
        controller.setCurrentFrame(15, GAnimationTrack::first_field);
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE_ANIM_KEYS);
        Track().insert_key(new GVector3DAnimatableParameter(10, Vector3D(1, 0, 0)));
        Track().insert_key(new GVector3DAnimatableParameter(20, Vector3D(2, 4, 0)));
        EXPECT_TRUE(bar.Create(nullptr));
        bar.set_current_track(&Track());
    }
    ~AnimatorBarButtons() override
    {
        bar.DestroyWindow();
        undo.flush();
        UndoBuffer::Set(undoBefore);
        MovieController::Set(before);
    }
    GAnimationTrack& Track() { return object->get_position_track(); }
    void Press(UINT id) { ::SendMessageA(bar.GetSafeHwnd(), WM_COMMAND, id, 0); }
    void At(long frame)
    {
        controller.setCurrentFrame(frame, GAnimationTrack::first_field);
        undo.flush();
    }
    int Entries() const { return undo.get_current() + 1; }
    std::string Keys()
    {
        std::string line;
        for (long i = 0; i < Track().getCount(); ++i)
            line += (i ? " " : "") + std::to_string(Track().key_at(i)->frame);
        return line;
    }

    MovieController* before = MovieController::Get();
    MovieController controller;
    UndoBuffer undo;
    UndoBuffer* undoBefore = UndoBuffer::Set(&undo);
    std::unique_ptr<G3D_Object, GStreamableDestroyer> object{new G3D_Object};
    CAnimatorBar bar;
};
} // namespace

TEST_F(AnimatorBarButtons, FrameAndKeyStepsStayInsideTheFilmAndAreUndoable)
{
    const struct
    {
        long from;
        UINT command;
        long to; // from itself: nothing happens
    } cases[] = {
        {15, ID_ANIM_FIRST_FRAME, 0}, {15, ID_ANIM_PREV_FRAME, 14}, {15, ID_ANIM_NEXT_FRAME, 16},
        {15, ID_ANIM_LAST_FRAME, 99}, {0, ID_ANIM_PREV_FRAME, 0},   {99, ID_ANIM_NEXT_FRAME, 99},
        {15, ID_ANIM_PREV_KEY, 10},   {15, ID_ANIM_NEXT_KEY, 20},   {10, ID_ANIM_PREV_KEY, 10},
        {10, ID_ANIM_NEXT_KEY, 20},   {20, ID_ANIM_NEXT_KEY, 20},   {20, ID_ANIM_PREV_KEY, 10},
        {25, ID_ANIM_PREV_KEY, 20},   {5, ID_ANIM_NEXT_KEY, 10},    {5, ID_ANIM_PREV_KEY, 5},
    };
    for (const auto& c : cases)
    {
        At(c.from);
        Press(c.command);
        EXPECT_EQ(controller.getCurrentFrame(), c.to) << c.from << " " << c.command;
        EXPECT_EQ(Entries(), c.to == c.from ? 0 : 1) << c.from << " " << c.command;
        if (c.to != c.from)
        {
            EXPECT_EQ(undo.get_UndoCmdName().str(), "Change Frame");
            EXPECT_EQ(bar.get_shown_frame(), c.to);
            undo.Undo();
            EXPECT_EQ(controller.getCurrentFrame(), c.from);
        }
    }
    // Without a current track the key steps do nothing.
    bar.set_current_track(nullptr);
    At(15);
    Press(ID_ANIM_NEXT_KEY);
    EXPECT_EQ(controller.getCurrentFrame(), 15);
    EXPECT_EQ(Entries(), 0);
}

TEST_F(AnimatorBarButtons, SetRemoveKeysTheTrackValueOrRemovesTheKeyAsOneEntry)
{
    // The value the track gives at 15, as the object shows it there.
    Track().go_to_frame(15, GAnimationTrack::first_field);
    const Vector3D between = object->get_shift_vector();
    ASSERT_GT(between.x, 1);
    ASSERT_LT(between.x, 2);

    Press(ID_ANIM_KEY);
    EXPECT_EQ(Keys(), "10 15 20");
    ASSERT_EQ(Entries(), 1);
    EXPECT_EQ(undo.get_UndoCmdName().str(), "Set Key");
    auto* key = static_cast<GVector3DAnimatableParameter*>(Track().get_key(15));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->value, between);
    undo.Undo();
    EXPECT_EQ(Keys(), "10 20");

    At(10);
    Press(ID_ANIM_KEY);
    EXPECT_EQ(Keys(), "20");
    ASSERT_EQ(Entries(), 1);
    EXPECT_EQ(undo.get_UndoCmdName().str(), "Delete Key");
    undo.Undo();
    EXPECT_EQ(Keys(), "10 20");

    bar.set_current_track(nullptr);
    Press(ID_ANIM_KEY);
    EXPECT_EQ(Keys(), "10 20");
    EXPECT_EQ(Entries(), 0);
    EXPECT_TRUE(undo.canRedo()); // nothing entered over the undone removal

    // The track gone, the bar holds none.
    bar.set_current_track(&Track());
    object.reset();
    EXPECT_EQ(bar.getCurrentTrack(), nullptr);
}

TEST_F(AnimatorBarButtons, TheAnimateActionTurnsManualKeysOffAndChecksItsButton)
{
    controller.setManualKey(true);
    auto* action = new AnimateCommand;
    ASSERT_TRUE(action->Do());
    ASSERT_TRUE(mrvtest::WaitUntil(
        [&]
        {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            return controller.isAnimate();
        }));
    EXPECT_FALSE(controller.getManualKey());
    EXPECT_TRUE(bar.animate_button().is_checked());
    EXPECT_FALSE(bar.manual_key_button().is_checked());
    undo.Undo();
    EXPECT_FALSE(controller.isAnimate());
    EXPECT_TRUE(controller.getManualKey());
    EXPECT_FALSE(bar.animate_button().is_checked());
    EXPECT_TRUE(bar.manual_key_button().is_checked());
    Press(ID_ANIM_MANUAL_KEY); // manual off; automatic stays off
    EXPECT_FALSE(controller.getManualKey());
    EXPECT_FALSE(controller.isAnimate());
}

TEST_F(AnimatorBarButtons, TheFrameFieldMovesToATypedFrameInsideTheFilmOnly)
{
    mrvtest::MessageBoxAnswer boxes(IDOK);
    CWnd* field = bar.GetDlgItem(CAnimatorBar::kFrameFieldId);
    ASSERT_NE(field, nullptr);
    auto text = [&]
    {
        char line[32] = {};
        field->GetWindowText(line, sizeof line);
        return std::string(line);
    };
    EXPECT_EQ(text(), "15");
    MSG enter{field->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    const struct
    {
        const char* typed;
        long frame;
        size_t messages;
    } cases[] = {{"42", 42, 0}, {"150", 42, 1}, {"-1", 42, 1}, {"99", 99, 0}, {"0", 0, 0}};
    for (const auto& c : cases)
    {
        const size_t seen = boxes.count();
        field->SetWindowText(c.typed);
        EXPECT_TRUE(bar.PreTranslateMessage(&enter)) << c.typed;
        EXPECT_EQ(controller.getCurrentFrame(), c.frame) << c.typed;
        EXPECT_EQ(text(), std::to_string(c.frame)) << c.typed;
        EXPECT_EQ(boxes.count() - seen, c.messages) << c.typed;
        EXPECT_EQ(Entries(), 0) << c.typed; // a typed frame is no undo entry
    }
    // A frame the controller reaches elsewhere shows in the field.
    bar.goToFrame(77, true);
    EXPECT_EQ(text(), "77");
    EXPECT_EQ(Entries(), 1);
    // A project's controller made the global one at its own frame, with no
    // frame change after: the next idle pass shows that frame.
    MovieController opened;
    opened.setFrameRange(1, 4, false);
    opened.setCurrentFrame(3, GAnimationTrack::first_field);
    MovieController::Set(&opened);
    EXPECT_EQ(text(), "77");
    bar.idle();
    EXPECT_EQ(text(), "3");
    MovieController::Set(&controller);
}

TEST_F(AnimatorBarButtons, WhileARunLastsOnlyStopIsEnabled)
{
    /// The enabled buttons as a line of 0 and 1, then the key button's check.
    auto shown = [&]
    {
        bar.idle();
        std::string line;
        for (UINT id : {ID_ANIM_FIRST_FRAME, ID_ANIM_PREV_FRAME, ID_ANIM_NEXT_FRAME,
                        ID_ANIM_LAST_FRAME, ID_ANIM_PLAY_BACKWARD, ID_ANIM_PLAY_FORWARD,
                        ID_ANIM_STOP, ID_ANIM_ANIMATE, ID_ANIM_MANUAL_KEY, ID_ANIM_PREV_KEY,
                        ID_ANIM_KEY, ID_ANIM_NEXT_KEY, ID_ANIM_RECORD, ID_ANIM_PARAMETERS})
            line += bar.is_button_enabled(id) ? "1" : "0";
        line += bar.GetDlgItem(CAnimatorBar::kFrameFieldId)->IsWindowEnabled() ? " field" : "";
        return line + (bar.is_button_checked(ID_ANIM_KEY) ? " key" : "");
    };
    // frames (4), play back and forth, stop, the two modes, the keys (3),
    // record and parameters; then the frame field.
    const struct
    {
        long frame;
        const char* buttons;
    } frames[] = {
        {15, "11111111111111 field"},     {10, "11111111101111 field key"},
        {20, "11111111111011 field key"}, {5, "11111111101111 field"},
        {25, "11111111111011 field"},
    };
    for (const auto& f : frames)
    {
        At(f.frame);
        EXPECT_EQ(shown(), f.buttons) << f.frame;
    }
    bar.set_current_track(nullptr);
    EXPECT_EQ(shown(), "11111111100011 field");

    bar.set_current_track(&Track());
    bar.play(1);
    ASSERT_TRUE(CAnimationPlayer::IsRunning());
    EXPECT_EQ(shown(), "00000010000000");
    bar.stop_and_wait();
    At(20);
    EXPECT_EQ(shown(), "11111111111011 field key");
}
