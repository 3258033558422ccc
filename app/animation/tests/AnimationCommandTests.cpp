// The frame and key commands read back through the undo buffer: keys moved,
// set and removed and brought back as the same objects, frame changes kept
// inside the film, the two key modes never on together, snapshots of
// tracks swapped, undo doing nothing once a command's track is gone, the
// refresh masks, and the bar's actions posted to it.
#include "app/animation/AnimationCommands.h"
#include "platform/program/MessagePump.h"

#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/CAnimatorBar.h"
#include "app/animation/InterpolationKind.h"
#include "app/animation/TrackService.h"
#include "gui/NamesMapper.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
int gKeysDeleted = 0;

/// A key that counts its deletion.
struct CountedKey : GVector3DAnimatableParameter
{
    CountedKey(long frame, double x) : GVector3DAnimatableParameter(frame, Vector3D(x, 0, 0)) {}
    ~CountedKey() override { ++gKeysDeleted; }
};

/// A film 0 to 99 at frame 15 on a controller of its own, an undo buffer,
/// and an object whose position track has keys at 10 (x 1) and 20 (x 2).
struct KeyCommands : ::testing::Test
{
    KeyCommands()
    {
        MovieController::Set(&controller);
        controller.setFrameRange(0, 99, false);
        controller.setCurrentFrame(15, GAnimationTrack::first_field);
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE_ANIM_KEYS);
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE_ANIM_MODES);
        Track().insert_key(at10 = new CountedKey(10, 1));
        Track().insert_key(at20 = new CountedKey(20, 2));
        gKeysDeleted = 0;
    }
    ~KeyCommands() override
    {
        undo.flush();
        UndoBuffer::Set(undoBefore);
        MovieController::Set(before);
    }
    GAnimationTrack& Track(G3D_Object* o = nullptr)
    {
        return (o ? o : object.get())->get_position_track();
    }
    /// The track's keys as frame:x.
    std::string Keys(G3D_Object* o = nullptr)
    {
        std::string line;
        GAnimationTrack& track = Track(o);
        for (long i = 0; i < track.getCount(); ++i)
        {
            auto* key = static_cast<GVector3DAnimatableParameter*>(track.key_at(i));
            line += (i ? " " : "") + std::to_string(key->frame) + ":" +
                    std::to_string(int(key->value.x));
        }
        return line;
    }
    double X() const { return object->get_shift_vector().x; }
    int Entries() const { return undo.get_current() + 1; }

    MovieController* before = MovieController::Get();
    MovieController controller;
    UndoBuffer undo;
    UndoBuffer* undoBefore = UndoBuffer::Set(&undo);
    std::unique_ptr<G3D_Object, GStreamableDestroyer> object{new G3D_Object};
    GAnimatableParameter* at10 = nullptr;
    GAnimatableParameter* at20 = nullptr;
};
} // namespace

TEST_F(KeyCommands, AKeyMovedOntoAnotherAndUndoneBringsBothBackAndDeletesNothing)
{
    controller.setCurrentFrame(20, GAnimationTrack::first_field);
    ASSERT_TRUE((new MoveKeyCommand(&Track(), 10, 20))->Do());
    EXPECT_EQ(Keys(), "20:1");
    EXPECT_EQ(X(), 1); // the scene shows the moved key at once
    EXPECT_EQ(gKeysDeleted, 0);

    undo.Undo();
    EXPECT_EQ(Keys(), "10:1 20:2");
    EXPECT_EQ(Track().get_key(10), at10);
    EXPECT_EQ(Track().get_key(20), at20);
    EXPECT_EQ(X(), 2);
    undo.Redo();
    EXPECT_EQ(Keys(), "20:1");
    undo.Undo();
    undo.flush(); // the undone command owns nothing
    EXPECT_EQ(gKeysDeleted, 0);
    EXPECT_EQ(Keys(), "10:1 20:2");

    // Done and then dropped, it deletes the displaced key, only that one.
    ASSERT_TRUE((new MoveKeyCommand(&Track(), 10, 20))->Do());
    undo.flush();
    EXPECT_EQ(gKeysDeleted, 1);
    EXPECT_EQ(Track().get_key(20), at10);
}

TEST_F(KeyCommands, SettingAKeyOnAKeyReplacesItAndUndoBringsTheOldObjectBack)
{
    controller.setCurrentFrame(20, GAnimationTrack::first_field);
    auto* fresh = new CountedKey(20, 7);
    ASSERT_TRUE((new SetKeyCommand(&Track(), fresh))->Do());
    EXPECT_EQ(Keys(), "10:1 20:7");
    EXPECT_EQ(X(), 7);
    undo.Undo();
    EXPECT_EQ(Track().get_key(20), at20);
    EXPECT_EQ(X(), 2);
    undo.Redo();
    EXPECT_EQ(Track().get_key(20), fresh);
    EXPECT_EQ(gKeysDeleted, 0);
    undo.flush(); // done: the replaced key goes
    EXPECT_EQ(gKeysDeleted, 1);
    EXPECT_EQ(Track().get_key(20), fresh);

    // Undone and dropped, it deletes its own key, unless told to keep it.
    auto* second = new CountedKey(30, 3);
    ASSERT_TRUE((new SetKeyCommand(&Track(), second))->Do());
    undo.Undo();
    undo.flush();
    EXPECT_EQ(gKeysDeleted, 2);
    EXPECT_EQ(Keys(), "10:1 20:7");

    CountedKey kept(40, 4);
    {
        SetKeyCommand command(&Track(), &kept);
        command.delete_key(false);
    }
    EXPECT_EQ(gKeysDeleted, 2);
    SetKeyCommand without(nullptr, nullptr);
    EXPECT_FALSE(without.set_key());
}

// A key that puts its object where geometry refuses it (a spot too far for
// its shadow map) is set, and the object stays where it was and is told,
// as a frame change of the controller leaves it: the key commands move
// their objects through the same guard.
TEST_F(KeyCommands, AKeyThatGeometryRefusesLeavesItsObjectWhereItWasAndIsTold)
{
    static std::vector<std::string> told;
    told.clear();
    const MovieController::FrameFaultHandler handler =
        MovieController::SetFrameFaultHandler([](const char* text) { told.push_back(text); });
    std::unique_ptr<UniformLightSource3D, GStreamableDestroyer> spot{
        new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(1, 2, 3), Vector3D(0, 0, 0),
                                 RGB_Color(10, 10, 10), 1.0)};
    spot->set_label("Far spot");
    const Vector3D at = spot->get_center();
    auto* far = new GVector3DAnimatableParameter(15, Vector3D(0, 2.2e25, 2.2e17));
    EXPECT_NO_THROW((new SetKeyCommand(&spot->get_position_track(), far))->Do());
    EXPECT_EQ(spot->get_position_track().get_key(15), far);
    EXPECT_EQ(spot->get_center(), at);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("\"Far spot\" cannot go to frame 15"), std::string::npos) << told[0];
    undo.flush();
    MovieController::SetFrameFaultHandler(handler);
}

TEST_F(KeyCommands, RemovingAKeyAndRemovingNothing)
{
    const struct
    {
        long frame;
        const char* done;
    } cases[] = {{15, "10:1 20:2"}, {10, "20:2"}, {20, "10:1"}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE((new RemoveKeyCommand(&Track(), c.frame))->Do()) << c.frame;
        EXPECT_EQ(Keys(), c.done) << c.frame;
        undo.Undo();
        EXPECT_EQ(Keys(), "10:1 20:2") << c.frame;
        EXPECT_EQ(Track().get_key(10), at10);
        EXPECT_EQ(Track().get_key(20), at20);
        undo.Redo();
        EXPECT_EQ(Keys(), c.done) << c.frame;
        undo.Undo();
    }
    undo.flush();
    EXPECT_EQ(gKeysDeleted, 0);

    // Built on a key; done and dropped it deletes it, unless told to keep it.
    auto* remove = new RemoveKeyCommand(&Track(), at10);
    EXPECT_EQ(remove->get_frame(), 10);
    ASSERT_TRUE(remove->Do());
    undo.flush();
    EXPECT_EQ(gKeysDeleted, 1);
    auto* keep = new RemoveKeyCommand(&Track(), 20L);
    keep->delete_key(false);
    ASSERT_TRUE(keep->Do());
    undo.flush();
    EXPECT_EQ(gKeysDeleted, 1);
    delete at20;
    EXPECT_FALSE((new RemoveKeyCommand(nullptr, 20L))->Do());
}

TEST_F(KeyCommands, AFrameChangeStaysInsideTheFilm)
{
    const struct
    {
        long to;
        bool done;
    } cases[] = {{-1, false}, {100, false}, {150, false}, {0, true}, {99, true}, {15, true}};
    for (const auto& c : cases)
    {
        const int entries = Entries();
        EXPECT_EQ(ChangeCurrentFrame::DoChange(15, c.to, true), c.done) << c.to;
        EXPECT_EQ(Entries(), entries + (c.done ? 1 : 0)) << c.to;
        EXPECT_EQ(controller.getCurrentFrame(), c.done ? c.to : 15) << c.to;
        if (c.done)
        {
            EXPECT_EQ(undo.get_UndoCmdName().str(), "Change Frame");
            undo.Undo();
            EXPECT_EQ(controller.getCurrentFrame(), 15);
        }
    }
    // Not undoable: the frame changes and nothing is entered.
    const int entries = Entries();
    EXPECT_TRUE(ChangeCurrentFrame::DoChange(15, 40, false));
    EXPECT_EQ(controller.getCurrentFrame(), 40);
    EXPECT_EQ(Entries(), entries);
    MovieController::Set(nullptr);
    EXPECT_FALSE(ChangeCurrentFrame().goToFrame(0));
}

TEST_F(KeyCommands, TheTwoKeyModesAreNeverOnTogether)
{
    const struct
    {
        bool automatic; // toggles the automatic mode, else the manual one
        bool animate, manual;
    } cases[] = {
        {true, false, true},   // automatic on turns manual off
        {true, true, false},   // automatic off
        {false, true, false},  // manual on turns automatic off
        {false, false, true},  // manual off
        {true, false, false},  // automatic on, neither was on
        {false, false, false}, // manual on, neither was on
    };
    for (const auto& c : cases)
    {
        controller.setAnimate(c.animate);
        controller.setManualKey(c.manual);
        AbstractCommand* command = c.automatic
                                       ? static_cast<AbstractCommand*>(new ToggleAutoKeyCommand)
                                       : new ToggleManualKeyCommand;
        ASSERT_TRUE(command->Do());
        const bool animate = c.automatic ? !c.animate : (c.manual ? c.animate : false);
        const bool manual = c.automatic ? (c.animate ? c.manual : false) : !c.manual;
        EXPECT_EQ(controller.isAnimate(), animate);
        EXPECT_EQ(controller.getManualKey(), manual);
        EXPECT_FALSE(controller.isAnimate() && controller.getManualKey());
        undo.Undo();
        EXPECT_EQ(controller.isAnimate(), c.animate);
        EXPECT_EQ(controller.getManualKey(), c.manual);
        undo.Redo();
        EXPECT_EQ(controller.isAnimate(), animate);
        EXPECT_EQ(controller.getManualKey(), manual);
    }
    EXPECT_EQ(undo.get_UndoCmdName().str(), "ToggleManualKeyCommand");
    MovieController::Set(nullptr);
    EXPECT_FALSE((new ToggleAutoKeyCommand)->Do());
    EXPECT_FALSE((new ToggleManualKeyCommand)->Do());
}

TEST_F(KeyCommands, ASnapshotOfTwoTracksSwapsOnUndoAndRedo)
{
    std::unique_ptr<G3D_Object, GStreamableDestroyer> other{new G3D_Object};
    Track(other.get()).insert_key(new CountedKey(5, 5));
    TrackServiceCollection tracks;
    tracks.append(new TrackServiceItem(&Track(), nullptr, "a", RGB_Color()));
    tracks.append(new TrackServiceItem(&Track(other.get()), nullptr, "b", RGB_Color()));

    auto* command = new ModifyTracksSetCommand;
    command->Set(&tracks);
    EXPECT_EQ(command->track_count(), 2);
    Track().delete_key(10);
    Track().insert_key(new CountedKey(30, 3));
    Track(other.get()).move_key(5, 7);
    ASSERT_TRUE(command->Do());
    EXPECT_EQ(undo.get_UndoCmdName().str(), "Modify tracks");
    for (int round = 0; round < 2; ++round)
    {
        undo.Undo();
        EXPECT_EQ(Keys(), "10:1 20:2");
        EXPECT_EQ(Keys(other.get()), "5:5");
        undo.Redo();
        EXPECT_EQ(Keys(), "20:2 30:3");
        EXPECT_EQ(Keys(other.get()), "7:5");
    }
    at10 = at20 = nullptr; // copies stand in the track now
}

TEST_F(KeyCommands, AnUndoAfterItsTrackIsGoneDoesNothing)
{
    // Each command is made on the track of an object that then goes; the
    // fixture's own track tells whether undo and redo reach a live track.
    using Make = std::function<AbstractCommand*(GAnimationTrack&)>;
    const struct
    {
        const char* name;
        Make make;
        const char* undone;
        const char* redone;
    } cases[] = {
        {"move", [](GAnimationTrack& t) { return new MoveKeyCommand(&t, 10, 20); }, "10:1 20:2",
         "10:1 20:2"},
        {"remove", [](GAnimationTrack& t) { return new RemoveKeyCommand(&t, 10L); }, "10:1 20:2",
         "10:1 20:2"},
        {"set over a key",
         [](GAnimationTrack& t) { return new SetKeyCommand(&t, new CountedKey(20, 7)); },
         "10:1 20:2", "10:1 20:2"},
        {"set on a free frame",
         [](GAnimationTrack& t) { return new SetKeyCommand(&t, new CountedKey(30, 3)); },
         "10:1 20:2", "10:1 20:2"},
        {"snapshot",
         [this](GAnimationTrack& t)
         {
             TrackServiceCollection tracks;
             tracks.append(new TrackServiceItem(&t, nullptr, "gone", RGB_Color()));
             tracks.append(new TrackServiceItem(&Track(), nullptr, "kept", RGB_Color()));
             auto* command = new ModifyTracksSetCommand;
             command->Set(&tracks);
             t.insert_key(new CountedKey(40, 4));
             Track().insert_key(new CountedKey(30, 3));
             return command;
         },
         "10:1 20:2", "10:1 20:2 30:3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<G3D_Object, GStreamableDestroyer> gone{new G3D_Object};
        Track(gone.get()).insert_key(new CountedKey(10, 1));
        Track(gone.get()).insert_key(new CountedKey(20, 2));
        ASSERT_TRUE(c.make(Track(gone.get()))->Do());
        gone.reset();
        undo.Undo();
        EXPECT_EQ(Keys(), c.undone);
        undo.Redo();
        EXPECT_EQ(Keys(), c.redone);
        undo.Undo();
        // Dropped, each command deletes only the keys it still holds.
        undo.flush();
        EXPECT_EQ(Keys(), "10:1 20:2");
    }
    at10 = at20 = nullptr; // the snapshot put copies in
}

namespace
{
/// Counts the track-changed calls of one track.
struct TrackChangedCount
{
    static void Count(GCallBackReason, void* info, void* data)
    {
        auto* self = static_cast<TrackChangedCount*>(data);
        if (static_cast<GAnimationTrack::Reason_BaseInfo*>(info)->track == self->track)
            ++self->calls;
    }
    explicit TrackChangedCount(GAnimationTrack* track) : track(track)
    {
        GAnimationTrack::RegisterCallback(GAnimationTrack::track_changed, Count, this);
    }
    ~TrackChangedCount()
    {
        GAnimationTrack::UnRegisterCallback(GAnimationTrack::track_changed, Count, this);
    }
    GAnimationTrack* track;
    int calls = 0;
};

const char* TrackInterpolatorName(GAnimationTrack& track)
{
    return track.get_interpolator()->getMetaClass()->getName();
}
} // namespace

TEST_F(KeyCommands, TrackParametersWriteValuesIntoTheSameKeysAndSwitchTheInterpolation)
{
    const std::string spline = TrackInterpolatorName(Track());
    ASSERT_EQ(GetInterpolationKind(Track()), SplineInterpolation) << spline;
    TrackChangedCount changed(&Track());

    auto* command = new ChangeTrackParameters(&Track());
    ASSERT_EQ(command->new_keys().size(), 2u);
    EXPECT_EQ(command->get_old_kind(), SplineInterpolation);
    static_cast<GVector3DAnimatableParameter&>(*command->new_keys()[1]).value.x = 5;
    command->set_new_kind(StepInterpolation);
    ASSERT_TRUE(command->Do());
    EXPECT_EQ(Keys(), "10:1 20:5");
    EXPECT_EQ(Track().get_key(20), at20); // written in place
    EXPECT_STREQ(TrackInterpolatorName(Track()), "GStepVector3DInterpolator");
    EXPECT_EQ(changed.calls, 1);

    undo.Undo();
    EXPECT_EQ(Keys(), "10:1 20:2");
    EXPECT_EQ(Track().get_key(20), at20);
    EXPECT_EQ(TrackInterpolatorName(Track()), spline);
    undo.Redo();
    EXPECT_EQ(Keys(), "10:1 20:5");
    EXPECT_EQ(GetInterpolationKind(Track()), StepInterpolation);
    EXPECT_EQ(changed.calls, 3);
    EXPECT_EQ(gKeysDeleted, 0);

    // The linear one of the family, asked by kind.
    ASSERT_TRUE(SetInterpolationKind(Track(), LinearInterpolation));
    EXPECT_STREQ(TrackInterpolatorName(Track()), "GLinearVector3DInterpolator");
    // No track, no change and no entry.
    const int entries = Entries();
    EXPECT_FALSE((new ChangeTrackParameters)->Do());
    EXPECT_EQ(Entries(), entries);
}

TEST_F(KeyCommands, TrackParametersClearingAllKeysPutsThemBackOnTheirFramesOnUndo)
{
    auto* command = new ChangeTrackParameters(&Track());
    command->set_clear_all(true);
    ASSERT_TRUE(command->Do());
    EXPECT_EQ(Track().getCount(), 0);
    at10 = at20 = nullptr; // the track deleted them
    undo.Undo();
    EXPECT_EQ(Keys(), "10:1 20:2");
    undo.Redo();
    EXPECT_EQ(Track().getCount(), 0);
    undo.Undo();
    EXPECT_EQ(Keys(), "10:1 20:2");
}

TEST(AnimationCommandMasks, EachCommandRefreshesWhatItChanges)
{
    const bool selectedBefore = MovieController::AnimPlaybackForSelected;
    const struct
    {
        const char* name;
        std::function<AbstractCommand*()> make;
        unsigned long mask;
        bool undoable;
    } cases[] = {
        // A step to another frame shows the whole scene in every view, also
        // while only the selected objects play back.
        {"frame, selected only",
         []
         {
             MovieController::AnimPlaybackForSelected = true;
             return new ChangeCurrentFrame(0, 1);
         },
         0x4403D, true},
        {"frame, whole scene",
         []
         {
             MovieController::AnimPlaybackForSelected = false;
             return new ChangeCurrentFrame(0, 1);
         },
         0x4403D, true},
        {"move", [] { return new MoveKeyCommand; }, 0x44028, true},
        {"remove", [] { return new RemoveKeyCommand; }, 0x44028, true},
        {"set", [] { return new SetKeyCommand; }, 0x44028, true},
        {"tracks", [] { return new ModifyTracksSetCommand; }, 0x44028, true},
        {"auto", [] { return new ToggleAutoKeyCommand; }, 0, true},
        {"manual", [] { return new ToggleManualKeyCommand; }, 0, true},
        {"track parameters", [] { return new ChangeTrackParameters; }, 0x4028, true},
        {"post", [] { return new PostMessageCommand; }, 0, false},
        {"action", [] { return new NextKeyCommand; }, 0, false},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<AbstractCommand> command(c.make());
        EXPECT_EQ(command->get_mask(), c.mask) << c.name;
        EXPECT_EQ(command->isEnableUndo(), c.undoable) << c.name;
    }
    MovieController::AnimPlaybackForSelected = selectedBefore;
}

namespace
{
/// A bar that notes the commands it is sent.
class NotingBar : public CAnimatorBar
{
public:
    std::vector<UINT> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Commands, not the notices of the bar's own controls.
        if (message == WM_COMMAND && lParam == 0)
            commands.push_back(UINT(LOWORD(wParam)));
        return CAnimatorBar::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST(AnimatorBarActions, EachPostsItsButtonToTheBarThatExistsAndFailsWithoutOne)
{
    NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE_ANIM_ACTIONS);
    const struct
    {
        std::function<PostMessageCommand*()> make;
        UINT command;
        const char* name;
    } cases[] = {
        {[] { return new AnimateCommand; }, 37108, "Animate"},
        {[] { return new PressKeyFrameCommand; }, 37060, "Press Key Frame"},
        {[] { return new FirstFrameCommand; }, 37109, "Go to First Frame"},
        {[] { return new PrevFrameCommand; }, 37110, "Go to Previous Frame"},
        {[] { return new NextFrameCommand; }, 37112, "Go to Next Frame"},
        {[] { return new LastFrameCommand; }, 37106, "Go to Last Frame"},
        {[] { return new PrevKeyCommand; }, 37056, "Go to Previous Key"},
        {[] { return new NextKeyCommand; }, 37063, "Go to Next Key"},
    };
    CAnimatorBar* const barBefore = CAnimatorBar::S_Animator;
    CAnimatorBar::S_Animator = nullptr;
    for (const auto& c : cases)
    {
        EXPECT_FALSE(c.make()->Do()) << c.name; // no bar: nothing to post to
        std::unique_ptr<PostMessageCommand> prototype(c.make());
        EXPECT_FALSE(prototype->execute_command());
        EXPECT_FALSE(prototype->was_posted());
        EXPECT_STREQ(prototype->ai_tooltip(nullptr, true), c.name);
        EXPECT_STREQ(prototype->ai_menuitem(nullptr, true), c.name);
        EXPECT_STREQ(prototype->ai_statusbar(nullptr, true), c.name);
        EXPECT_STREQ(prototype->ai_description(nullptr, true), c.name);
    }
    {
        NotingBar bar;
        ASSERT_TRUE(bar.Create(nullptr));
        std::vector<UINT> expected;
        for (const auto& c : cases)
        {
            PostMessageCommand* command = c.make();
            ASSERT_TRUE(command->Do()) << c.name;
            expected.push_back(c.command);
        }
        EXPECT_TRUE(
            mrvtest::PumpMessagesUntil([&] { return bar.commands.size() >= expected.size(); }));
        EXPECT_EQ(bar.commands, expected);
        // A command built for a bar that is gone posts nothing.
        auto* late = new AnimateCommand;
        bar.DestroyWindow();
        EXPECT_FALSE(late->Do());
    }
    CAnimatorBar::S_Animator = barBefore;
}
