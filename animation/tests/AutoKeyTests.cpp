// Keys made from the animated object: pending keys, auto-keys, implication
// and animate-mode recording through the movie controller.
#include "animation/tests/AnimTestSupport.h"

#include <gtest/gtest.h>

using namespace animtest;

namespace
{
// Reads the track by index, so a comparison with its result checks the count, order, frames and
// values of the keys together.
std::vector<std::pair<int, double>> Keys(const GDoubleAnimationTrack& track)
{
    std::vector<std::pair<int, double>> keys;
    for (long i = 0; i < track.getCount(); ++i)
        keys.push_back({track.at(i)->frame, track.at(i)->value});
    return keys;
}

// Names the pair list so that expected keys can be written as braced temporaries. Each use in an
// assertion macro needs its own parentheses, or the preprocessor splits it at the commas.
typedef std::vector<std::pair<int, double>> KeyList;
} // namespace

TEST(AutoKey, PendingKeyBecomesTheKeyAtFrameZero)
{
    ValueObject o;
    o.value = 3;
    o.track.keep_object_value();
    ASSERT_NE(o.track.get_pending_key(), nullptr);
    EXPECT_EQ(o.track.get_pending_key()->value, 3);
    // The address is saved now because set_key_from_object empties the pending slot, and the
    // events below are compared by pointer.
    GDoubleAnimatableParameter* pending = o.track.get_pending_key();

    // Created after keep_object_value, so the list compared below starts with what
    // set_key_from_object raises.
    TrackEvents events;
    o.value = 7;
    GAnimatableParameter* key = o.track.set_key_from_object(20);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->frame, 20);
    EXPECT_EQ(Keys(o.track), (KeyList{{0, 3}, {20, 7}}));
    EXPECT_EQ(o.track.get_pending_key(), nullptr);
    GAnimationTrack* t = &o.track;
    // The pending key's two events come before the new key's, so frame 0 is filled first, and by
    // the same object that was pending, not by a copy.
    EXPECT_EQ(events.take(), (std::vector<TrackEvent>{
                                 {0, t, pending}, {3, t, pending}, {0, t, key}, {3, t, key}}));

    // A key already at the frame takes the value; nothing is raised.
    o.value = 9;
    // The same pointer comes back, so the key at 20 is changed in place from 7 to 9, and the key
    // at 0 keeps its 3.
    EXPECT_EQ(o.track.set_key_from_object(20), key);
    EXPECT_EQ(Keys(o.track), (KeyList{{0, 3}, {20, 9}}));
    EXPECT_TRUE(events.take().empty());
}

TEST(AutoKey, AtFrameZeroThePendingKeyStaysPending)
{
    ValueObject o;
    o.value = 3;
    o.track.keep_object_value();
    o.value = 4;
    // The object's current 4 takes frame 0 itself, so the pending 3 is not inserted there and
    // stays in its slot.
    o.track.set_key_from_object(0);
    EXPECT_EQ(Keys(o.track), (KeyList{{0, 4}}));
    ASSERT_NE(o.track.get_pending_key(), nullptr);
    EXPECT_EQ(o.track.get_pending_key()->value, 3);
    // With keys, keep_object_value changes nothing; clearing drops it.
    o.value = 5;
    o.track.keep_object_value();
    EXPECT_EQ(o.track.get_pending_key()->value, 3);
    o.track.remove_all_keys();
    EXPECT_EQ(o.track.get_pending_key(), nullptr);
    EXPECT_EQ(o.track.getCount(), 0);
}

TEST(AutoKey, WithoutObjectNothingIsKept)
{
    GDoubleAnimationTrack free;
    free.keep_object_value();
    EXPECT_EQ(free.get_pending_key(), nullptr);
    // With no object there is no value to read, so both key makers return null and add nothing.
    EXPECT_EQ(free.set_key_from_object(5), nullptr);
    EXPECT_EQ(free.make_key_from_object(5), nullptr);
    EXPECT_EQ(free.getCount(), 0);

    ValueObject o;
    o.value = 2;
    o.track.keep_object_value();
    GDoubleAnimatableParameter* pending = o.track.get_pending_key();
    // Detaching the object leaves the pending key alone. The next keep_object_value has nothing to
    // read, so the slot keeps the same key with 2 although the object now holds 6.
    o.track.set_object(nullptr);
    o.value = 6;
    o.track.keep_object_value();
    EXPECT_EQ(o.track.get_pending_key(), pending);
    EXPECT_EQ(pending->value, 2);
    o.track.set_object(&o);
    o.insert_track(o.track);

    // make_key_from_object does not use the pending key.
    o.track.make_key_from_object(8);
    // Only the key at 8 appears, with the object's present 6. set_key_from_object would also have
    // placed the pending 2 at frame 0.
    EXPECT_EQ(Keys(o.track), (KeyList{{8, 6}}));
    EXPECT_EQ(o.track.get_pending_key(), pending);
}

TEST(AutoKey, EmptyTrackAnswersWithTheObjectsValue)
{
    ValueObject o;
    o.value = 1.5;
    // Starts at frame 0 with value 0, so the 33 and 1.5 checked below can only have been written
    // by the call.
    GDoubleAnimatableParameter out(0, 0);
    ASSERT_TRUE(o.track.get_parameter_for_frame(33, out, GAnimationTrack::second_field));
    EXPECT_EQ(out.value, 1.5);
    EXPECT_EQ(out.frame, 33);
    // And going to a frame leaves the object alone.
    o.track.go_to_frame(33, GAnimationTrack::first_field);
    EXPECT_EQ(o.applied, 0);
}

TEST(AutoKey, NewKeyAtFrameLeavesTheTrack)
{
    GDoubleAnimationTrack track;
    AddKeys(track, {{0, 0.0}, {10, 10.0}});
    // The caller owns the returned key, hence the unique_ptr. Its value is interpolated: 0 + (10 -
    // 0) * 4/10 = 4.
    std::unique_ptr<GAnimatableParameter> key(track.new_key_at_frame(4));
    EXPECT_EQ(key->frame, 4);
    EXPECT_EQ(static_cast<GDoubleAnimatableParameter*>(key.get())->value, 4.0);
    EXPECT_EQ(track.getCount(), 2);
}

TEST(Implication, ShiftsEveryKeyByTheChange)
{
    ValueObject o;
    AddKeys(o.track, {{0, 0.0}, {10, 10.0}, {30, -4.0}});
    o.value = 7; // the track gives 5 at frame 5
    // The change is 7 - 5 = 2, and it is added to each key whatever its distance from frame 5: 0,
    // 10, -4 become 2, 12, -2. The track then gives (2 + 12) / 2 = 7 at frame 5, the object's
    // value.
    o.track.implicate_at_frame(5);
    EXPECT_EQ(Keys(o.track), (KeyList{{0, 2}, {10, 12}, {30, -2}}));

    GLinearDoubleImplication linear;
    GDoubleAnimationTrack track;
    AddKeys(track, {{1, 1.0}, {2, -1.0}});
    // The shift is the second value minus the first, 7 - 5 = 2. Frame 5 has no key and gets none.
    linear.implicate(track, GDoubleAnimatableParameter(5, 5.0), GDoubleAnimatableParameter(5, 7.0));
    EXPECT_EQ(Keys(track), (KeyList{{1, 3}, {2, 1}}));
}

namespace
{
// Counts calls instead of writing to the object, so a test can see whether a move got as far as
// applying a value.
class DisabledTrack : public GDoubleAnimationTrack
{
public:
    explicit DisabledTrack(GAnimatableObject& o) : GDoubleAnimationTrack(o) {}
    bool is_enabled() const override { return false; }
    void apply_to_object(const GDoubleAnimatableParameter&) override { ++applied; }
    int applied = 0;
};
} // namespace

TEST(AutoKey, DisabledTracksStayWhereTheyAre)
{
    ValueObject o;
    // Declared after o and so destroyed before it, while the object it refers to still exists.
    DisabledTrack disabled(o);
    AddKeys(disabled, {{0, 1.0}, {5, 2.0}});
    AddKeys(o.track, {{0, 1.0}, {5, 2.0}});
    o.go_to_frame(3, GAnimationTrack::first_field);
    // Moved directly as well, so the zero below does not depend on how the object treats its
    // tracks.
    disabled.go_to_frame(3, GAnimationTrack::first_field);
    EXPECT_EQ(disabled.applied, 0);
    EXPECT_EQ(o.applied, 1);
}

// Installs a fresh controller for each test. Objects local to a test body are destroyed before
// TearDown runs, while the controller is still set, and the pointer is cleared before the
// controller itself goes away.
class AnimateMode : public ::testing::Test
{
protected:
    void SetUp() override { MovieController::Set(&controller); }
    void TearDown() override { MovieController::Set(nullptr); }
    MovieController controller;
};

TEST_F(AnimateMode, RecordsKeysAtTheCurrentFrame)
{
    ValueObject o;
    // The object was only constructed, so joining the controller's list is part of its
    // construction.
    ASSERT_EQ(controller.getObjectsList().getCount(), 1);
    o.value = 3;

    // Off: nothing is recorded.
    EXPECT_EQ(controller.applyTrackModification(o.track), nullptr);
    EXPECT_EQ(o.track.getCount(), 0);

    // Switching on stores the present 3 as the pending key, which later becomes the key at frame
    // 0.
    controller.setAnimate(true);
    ASSERT_NE(o.track.get_pending_key(), nullptr);
    controller.setCurrentFrame(20, GAnimationTrack::first_field, true);
    EXPECT_EQ(o.applied, 0) << "no keys yet: the object keeps its value";
    o.value = 7; // the user edits the property at frame 20
    GAnimatableParameter* key = controller.applyTrackModification(o.track);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->frame, 20);
    EXPECT_EQ(Keys(o.track), (KeyList{{0, 3}, {20, 7}}));

    controller.setCurrentFrame(10, GAnimationTrack::first_field, true);
    // Halfway between the keys: 3 + (7 - 3) * 10/20 = 5.
    EXPECT_EQ(o.value, 5);
    controller.setCurrentFrame(10, GAnimationTrack::second_field, true);
    // The second field counts as half a frame later: 3 + 4 * 10.5/20 = 5.1.
    EXPECT_DOUBLE_EQ(o.value, 5.1);
    o.value = 8;
    // The controller is still on the second field, yet the key lands on whole frame 10.
    controller.applyTrackModification(o.track);
    EXPECT_EQ(Keys(o.track), (KeyList{{0, 3}, {10, 8}, {20, 7}}));
    o.value = 9;
    controller.applyTrackModification(o.track);
    EXPECT_EQ(Keys(o.track), (KeyList{{0, 3}, {10, 9}, {20, 7}}));

    // Objects built later join at the current frame.
    ValueObject late;
    EXPECT_EQ(controller.getObjectsList().getCount(), 2);

    controller.setAnimate(false);
    o.value = 1;
    EXPECT_EQ(controller.applyTrackModification(o.track), nullptr);
    EXPECT_EQ(Keys(o.track), (KeyList{{0, 3}, {10, 9}, {20, 7}}));
}

TEST_F(AnimateMode, SwitchingOnTwiceKeepsTheFirstValues)
{
    ValueObject o;
    o.value = 3;
    controller.setAnimate(true);
    o.value = 4;
    // Already on, so the call does not take a new value: the pending key stays 3 although the
    // object holds 4.
    controller.setAnimate(true);
    EXPECT_EQ(o.track.get_pending_key()->value, 3);
    controller.setAnimate(false);
    // A full switch off and on does take the value afresh, as the track still has no keys.
    controller.setAnimate(true);
    EXPECT_EQ(o.track.get_pending_key()->value, 4);
}
