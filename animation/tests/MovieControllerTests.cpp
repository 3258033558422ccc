// The movie controller: frame and range, call-backs, re-timing of keys,
// procedural time, registration of objects and its stream.
#include "animation/tests/AnimTestSupport.h"

#include "base/GException.h"
#include "math/GeometryExceptions.h"
#include "math/Matrix3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace animtest;

namespace
{
const GAnimationTrack::Field kMovieF0 = GAnimationTrack::first_field;
const GAnimationTrack::Field kMovieF1 = GAnimationTrack::second_field;

// Where OrderedObject and TestAuxiliary note their calls, in one common order. Null switches this
// off. A test sets it just around the frame change it watches, because registering an object moves
// it too, and sets it back before its local vector goes away.
std::vector<std::string>* g_order = nullptr;

class OrderedObject : public ValueObject
{
public:
    explicit OrderedObject(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }
    // The name is noted before the base class moves the value, so the list shows the order in
    // which the calls begin.
    void go_to_frame(long frame, GAnimationTrack::Field field) override
    {
        if (g_order)
            g_order->push_back(m_name);
        ValueObject::go_to_frame(frame, field);
    }

private:
    std::string m_name;
};
} // namespace

/// An auxiliary animation that records the frames it is asked for.
class TestAuxiliary : public GAuxiliaryAnimation
{
public:
    void apply_frame(long frame, GAnimationTrack::Field field) override
    {
        // Frame and field are packed into one number of half frames: frame 4 in the second field
        // is 4 · 2 + 1 = 9, and even numbers are whole frames.
        frames.push_back(frame * 2 + field);
        if (g_order)
            g_order->push_back("auxiliary");
    }
    void bake_keys() override {}
    GString get_name() const override { return GString("test"); }
    // The base part goes first and the tag after it. read must take them in the same order, or the
    // tag and whatever follows it in the stream are misread.
    void write(opstream& os) override
    {
        GStreamable::write(os);
        os.writeDWord(tag);
    }
    void read(ipstream& is) override
    {
        GStreamable::read(is);
        tag = is.readDWord();
    }
    std::vector<long> frames;
    // Tells a faithful copy from a fresh object: tests set a value other than 0 and look for it
    // after copying or reading.
    uint32_t tag = 0;
    G_DECLARE_META()
};
G_IMPLEMENT_META(TestAuxiliary, GAuxiliaryAnimation, nullptr)

namespace
{
std::vector<int> Frames(const GAnimationTrack& track)
{
    std::vector<int> frames;
    for (long i = 0; i < track.getCount(); ++i)
        frames.push_back(track.key_at(i)->frame);
    return frames;
}

// Gives each key its own frame as value, so after re-timing the value still tells which key it
// was, and between keys the linear value equals the time. Keys are added to those the track has;
// none are removed.
void SetKeys(GDoubleAnimationTrack& track, std::vector<int> frames)
{
    for (int f : frames)
        track.insert_key(new GDoubleAnimatableParameter(f, f));
}
} // namespace

class Controller : public ::testing::Test
{
protected:
    // The controller must be global before the test body runs, since the objects made there join
    // the global one on construction. It is taken down after the body's objects are gone and
    // before the member is destroyed.
    void SetUp() override { MovieController::Set(&controller); }
    void TearDown() override { MovieController::Set(nullptr); }
    // Declared before the controller, so it also hears the event of the controller's creation.
    // Tests that compare events call take() first to drop it.
    ControllerEvents events;
    MovieController controller;
};

TEST(ControllerBasics, NewControllerAndTime)
{
    ControllerEvents events;
    MovieController c;
    EXPECT_EQ(events.take(), (std::vector<ControllerEvent>{{0, 0, 0, 0, 0}}));
    EXPECT_EQ(c.getFirstFrame(), 0);
    EXPECT_EQ(c.getFrameCount(), 100);
    EXPECT_EQ(c.getLastFrame(), 99);
    EXPECT_EQ(c.getCurrentFrame(), 0);
    EXPECT_EQ(c.getCurrentTime(), 0);
    EXPECT_EQ(c.getCurrentProcTime(), 0);
    EXPECT_FALSE(c.isAnimate());
    EXPECT_NE(c.getFrameInterpolator(), nullptr);
    EXPECT_TRUE(MovieController::AnimPlayWhenDragging);

    EXPECT_TRUE(c.setCurrentFrame(10, kMovieF1, true));
    // The fields of an event are a mark for a range change, then old frame, old field, new frame
    // and new field. Here the controller goes from 0 in the first field to 10 in the second. A
    // range change is written {1}, with the rest zero.
    EXPECT_EQ(events.take(), (std::vector<ControllerEvent>{{0, 0, 0, 10, 1}}));
    EXPECT_EQ(c.getCurrentTime(), 10.5);
    c.setProcTimeScale(2);
    c.setProcFrameShift(3);
    // Procedural time is time · scale + shift: 10.5 · 2 + 3 = 24. The shift is added after
    // scaling; the other way round would give 27.
    EXPECT_EQ(c.getCurrentProcTime(), 24);
    // Procedural range 10 ... 60 over 100 frames: r = 2, time r·24 + 10.
    c.setProcFrameRange(10, 60, true);
    EXPECT_DOUBLE_EQ(c.getCurrentProcTime(), 58);
    // A range that ends before it starts is ignored, and with false as the last argument the time
    // mapping stays as it was. Applying 0 ... 50 would have doubled 58 to 116.
    c.setProcFrameRange(60, 10, true);
    c.setProcFrameRange(0, 50, false);
    EXPECT_DOUBLE_EQ(c.getCurrentProcTime(), 58);
    // An empty procedural range counts as one frame.
    c.setProcTimeScale(1);
    c.setProcFrameShift(0);
    // One frame stretched over 100 gives the factor 100, so the scale becomes 1 · 100 and the
    // shift 0 · 100 + 10. Counting the range as zero frames would divide by zero.
    c.setProcFrameRange(10, 10, true);
    EXPECT_DOUBLE_EQ(c.getProcTimeScale(), 100);
    EXPECT_DOUBLE_EQ(c.getProcFrameShift(), 10);

    // Any frame is accepted.
    c.setCurrentFrame(-500, kMovieF0, true);
    EXPECT_EQ(c.getCurrentFrame(), -500);
    // Null does not leave the controller without an interpolator: a default one takes its place,
    // so re-timing can rely on having one.
    c.setFrameInterpolator(nullptr);
    EXPECT_NE(c.getFrameInterpolator(), nullptr);
}

TEST_F(Controller, RangeChanges)
{
    events.take();
    // Four calls that must change nothing and send no event: the range already set, an end before
    // the start, a count of zero and a last frame far beyond 32 bits.
    controller.setFrameRange(0, 99, true);
    controller.setFrameRange(10, 5, true);
    controller.setFrameCount(0, true);
    controller.setFrameRange(0, long(1) << 33, true);
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(controller.getLastFrame(), 99);

    // The last frame stays at 99, so the count drops to 80. Current frame 0 is now outside and
    // moves to the new start. The range event comes before the frame event, so a listener knows
    // the new range when the frame changes.
    controller.setFirstFrame(20, false);
    EXPECT_EQ(controller.getFirstFrame(), 20);
    EXPECT_EQ(controller.getFrameCount(), 80);
    EXPECT_EQ(controller.getCurrentFrame(), 20);
    EXPECT_EQ(events.take(), (std::vector<ControllerEvent>{{1}, {0, 0, 0, 20, 0}}));

    // Changing the count keeps the first frame: 20 + 100 − 1 = 119.
    controller.setFrameCount(100, false);
    EXPECT_EQ(controller.getLastFrame(), 119);
    controller.setCurrentFrame(80, kMovieF1, true);
    events.take();
    // 80.5 lies past the new end and is brought to 49 in the first field; keeping the second would
    // mean 49.5, beyond the last frame. The following range 0 ... 60 contains 49, so only the
    // range event is sent.
    controller.setFrameRange(0, 49, false);
    EXPECT_EQ(controller.getCurrentFrame(), 49);
    EXPECT_EQ(controller.getCurrentField(), kMovieF0);
    EXPECT_EQ(events.take(), (std::vector<ControllerEvent>{{1}, {0, 80, 1, 49, 0}}));
    controller.setFrameRange(0, 60, false);
    EXPECT_EQ(events.take(), (std::vector<ControllerEvent>{{1}}));
}

TEST_F(Controller, ObjectsMoveFromLastToFirstThenTheAuxiliaryAnimation)
{
    std::vector<std::string> order;
    // Nothing adds these three by hand: they join the global controller when they are constructed,
    // which the count of 3 confirms.
    OrderedObject a("a"), b("b"), c("c");
    SetKeys(a.track, {0, 10});
    auto* auxiliary = new TestAuxiliary;
    controller.set_AuxiliaryAnimation(auxiliary);
    g_order = &order;
    controller.setCurrentFrame(4, kMovieF1, true);
    g_order = nullptr;
    const auto& list = controller.getObjectsList();
    ASSERT_EQ(list.getCount(), 3);
    std::vector<std::string> expected;
    // The expected order is taken from the list itself, walked backwards, so the test fixes the
    // direction of the walk and not the order in which objects are stored.
    for (long i = list.getCount() - 1; i >= 0; --i)
        expected.push_back(list.at(i) == &a ? "a" : list.at(i) == &b ? "b" : "c");
    expected.push_back("auxiliary");
    EXPECT_EQ(order, expected);
    EXPECT_EQ(a.value, 4.5);
    // A single entry also shows that handing over the auxiliary animation did not apply a frame at
    // once.
    EXPECT_EQ(auxiliary->frames, (std::vector<long>{9}));

    controller.movieRecording(true);
    EXPECT_EQ(b.recording, (std::vector<bool>{true}));
    // Once removed, b no longer hears that recording stops and keeps its single true, while c
    // receives both calls.
    controller.removeAnimatableObject(b);
    controller.movieRecording(false);
    EXPECT_EQ(b.recording, (std::vector<bool>{true}));
    EXPECT_EQ(c.recording, (std::vector<bool>{true, false}));
    // Adding moves the object to the current frame.
    controller.addAnimatableObject(a);
    EXPECT_EQ(list.getCount(), 2) << "an object is listed once";
}

namespace
{
/// An object that geometry refuses beyond frame 4: its track moves it
/// first, then the placement it would take has no normal.
class RefusedObject : public ValueObject
{
public:
    // The exception comes after the base class has changed the value, so the object is already in
    // the wrong place when it is refused. Putting it back is left to the controller, through
    // keep_place and restore_place.
    void go_to_frame(long frame, GAnimationTrack::Field field) override
    {
        ValueObject::go_to_frame(frame, field);
        if (frame > 4)
            throw NormalToPlaneHasZeroLength_Exception();
    }
    // The value travels as the x part of a shift, and restore_place reads it from there, so the
    // pair gives back exactly what was kept.
    bool keep_place(Matrix3D& place) const override
    {
        place = Matrix3D::shift(Vector3D(value, 0, 0));
        return true;
    }
    void restore_place(const Matrix3D& place) override { value = place.get_shift().x; }
    const char* fault_name() const override { return "Lamp"; }
};

// A function with a static list, because the handler is a lambda without captures and cannot reach
// a local of the test.
std::vector<std::string>& Told()
{
    static std::vector<std::string> told;
    return told;
}
} // namespace

TEST_F(Controller, AFrameChangeThatGeometryRefusesLeavesItsObjectWhereItWasAndIsToldOnce)
{
    // The handler is shared by all controllers, so the previous one is kept and put back at the
    // end of the test.
    const MovieController::FrameFaultHandler before =
        MovieController::SetFrameFaultHandler([](const char* text) { Told().push_back(text); });
    RefusedObject lamp;
    ValueObject box;
    SetKeys(lamp.track, {0, 10});
    SetKeys(box.track, {0, 10});
    auto* auxiliary = new TestAuxiliary;
    controller.set_AuxiliaryAnimation(auxiliary);
    controller.setCurrentFrame(3, kMovieF0, true);
    EXPECT_EQ(lamp.value, 3);
    // Both frames are past 4 and both are refused. The second refusal checks that the lamp goes
    // back to 3 again and that no second message is sent.
    for (long frame : {7L, 8L})
    {
        EXPECT_NO_THROW(controller.setCurrentFrame(frame, kMovieF0, true));
        EXPECT_EQ(lamp.value, 3) << "it stays at its last good place";
        EXPECT_EQ(box.value, double(frame)) << "the others move on";
        EXPECT_EQ(controller.getCurrentFrame(), frame);
    }
    // These are frames 3, 7 and 8 doubled: the auxiliary animation still gets its turn after an
    // object has refused.
    EXPECT_EQ(auxiliary->frames, (std::vector<long>{6, 14, 16}));
    ASSERT_EQ(Told().size(), 1u) << "told once";
    // The message names the object and the first refused frame, 7, not 8.
    EXPECT_NE(Told()[0].find("\"Lamp\" cannot go to frame 7"), std::string::npos) << Told()[0];
    MovieController::SetFrameFaultHandler(before);
}

TEST_F(Controller, ReTimesKeysOntoTheNewRange)
{
    ValueObject o, p;
    SetKeys(o.track, {-5, 0, 1, 50, 99, 120});
    // A second track that belongs to p, next to p.track. Both must be re-timed, so the walk cannot
    // stop at one track per object.
    GDoubleAnimationTrack extra(p);
    SetKeys(extra, {1, 2});
    SetKeys(p.track, {33});
    // Frames 0 and 1 both land on 0, since 1 · 49/99 is below 1. The value 100 marks the key from
    // frame 0, so the check below can tell which of the two was kept.
    o.track.at(1)->value = 100; // frame 0
    controller.setFrameRange(0, 49, true);
    // Inside: (f · 49) / 99 truncated; beyond: the distance to the end kept.
    EXPECT_EQ(Frames(o.track), (std::vector<int>{-5, 0, 24, 49, 70}));
    EXPECT_EQ(o.track.get_typed_key(0)->value, 100) << "of two keys on one frame the first stays";
    // Keys 1 and 2 both map to 0 as well. The track keeps one key, and its value 2 shows that it
    // is the one from frame 2.
    EXPECT_EQ(Frames(extra), (std::vector<int>{0})) << "the last key of a track survives";
    EXPECT_EQ(extra.at(0)->value, 2);
    EXPECT_EQ(Frames(p.track), (std::vector<int>{16}));
}

TEST_F(Controller, ReTimesARangeOfAHundredThousandFrames)
{
    controller.setFrameRange(0, 99999, false);
    ValueObject o;
    SetKeys(o.track, {1, 50000, 77777, 99998, 99999, 100005});
    // The current frame is deliberately outside the range. The longer range then contains it, so
    // it stays and only the range event is expected.
    controller.setCurrentFrame(150000, kMovieF0, true);
    events.take();
    // 199999/99999 = 2 + 1/99999: f ↦ 2f + f/99999, truncated.
    controller.setFrameRange(0, 199999, true);
    EXPECT_EQ(Frames(o.track), (std::vector<int>{2, 100000, 155554, 199996, 199999, 200005}));
    EXPECT_EQ(controller.getCurrentFrame(), 150000);
    EXPECT_EQ(events.take(), (std::vector<ControllerEvent>{{1}}));

    // Down to 0 ... 9: f · 9 / 199999.
    controller.setFrameRange(0, 9, true);
    EXPECT_EQ(Frames(o.track), (std::vector<int>{0, 4, 6, 8, 9, 15}));
    EXPECT_EQ(controller.getCurrentFrame(), 9);
    EXPECT_EQ(events.take(), (std::vector<ControllerEvent>{{1}, {0, 150000, 0, 9, 0}}));

    // Up again, about 10^7 times longer, and moved.
    controller.setFrameRange(-1000000, 99999999, true);
    EXPECT_EQ(Frames(o.track),
              (std::vector<int>{-1000000, 43888888, 66333332, 88777776, 99999999, 100000005}));
}

TEST_F(Controller, FrameInterpolators)
{
    GFrameShiftInterpolator shift;
    // The arguments are old first, old last, new first, new last. The start moves by 10, so 40,
    // before the fixed frame 50, becomes 50, while 60 lies after it and stays.
    shift.set_range(0, 99, 10, 99);
    shift.set_fix_frame(50);
    EXPECT_EQ(shift.calculate_new_frame(40), 50);
    EXPECT_EQ(shift.calculate_new_frame(60), 60);

    GFrameInterpolator stretch;
    stretch.set_range(0, 0, 5, 5); // a one-frame range divides by nothing
    EXPECT_EQ(stretch.calculate_new_frame(0), 5);
    EXPECT_EQ(stretch.calculate_new_frame(3), 8);
    EXPECT_EQ(stretch.calculate_new_frame(-3), 2);
    // Mapping the full 32-bit range onto itself must return each frame unchanged. Near the upper
    // end, offset times length comes close to 2^64, more than a signed 64-bit product can hold.
    stretch.set_range(INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX);
    EXPECT_EQ(stretch.calculate_new_frame(1), 1);
    EXPECT_EQ(stretch.calculate_new_frame(INT32_MAX - 1), INT32_MAX - 1);

    // Through the controller: keys before the fixed frame follow the start.
    ValueObject o;
    SetKeys(o.track, {-3, 10, 60});
    auto* map = new GFrameShiftInterpolator;
    map->set_fix_frame(50);
    controller.setFrameInterpolator(map);
    // The fixed frame is set beforehand, while the ranges come from the controller during the
    // change. The start moves by −20 and takes −3 and 10 with it; 60 is past frame 50 and stays.
    controller.setFirstFrame(-20, true);
    EXPECT_EQ(Frames(o.track), (std::vector<int>{-23, -10, 60}));
}

TEST_F(Controller, AssignsInfoFromAnother)
{
    MovieController other;
    other.setFrameRange(5, 30, false);
    other.setCurrentFrame(12, kMovieF1, true);
    auto* auxiliary = new TestAuxiliary;
    auxiliary->tag = 77;
    other.set_AuxiliaryAnimation(auxiliary);

    ValueObject o;
    controller.setAnimate(true);
    // The value changes while animation is on, so the object has something pending when the info
    // is assigned.
    o.value = 2;
    controller.assignInfoFromController(other);
    EXPECT_EQ(controller.getFirstFrame(), 5);
    EXPECT_EQ(controller.getLastFrame(), 30);
    EXPECT_EQ(controller.getCurrentFrame(), 12);
    // The other controller stood at 12.5, but only the frame is taken over, not the field.
    EXPECT_EQ(controller.getCurrentField(), kMovieF0);
    EXPECT_TRUE(controller.isAnimate());
    auto* copy = g_cast<TestAuxiliary>(controller.get_AuxiliaryAnimation());
    ASSERT_NE(copy, nullptr);
    // The auxiliary animation is copied, not shared, and tag 77 shows that its data came along.
    EXPECT_NE(copy, auxiliary);
    EXPECT_EQ(copy->tag, 77u);
    // The new range moved the current frame to its start first.
    EXPECT_EQ(copy->frames, (std::vector<long>{10, 24}));
    // Animate was switched off and on: the pending key holds the new value.
    EXPECT_EQ(o.track.get_pending_key()->value, 2);
}

// Objects of two controllers leave in a shuffled order, some through the
// controller, most by being destroyed: each controller then holds every
// object left once, and a frame change moves each of them once.
TEST(ControllerLifetime, ObjectsLeaveInAnyOrder)
{
    MovieController first, second;
    MovieController::Set(&first);
    std::vector<std::unique_ptr<OrderedObject>> objects;
    for (int i = 0; i < 400; ++i)
    {
        objects.push_back(std::make_unique<OrderedObject>(std::to_string(i)));
        // Every third object belongs to both controllers, so its destruction has to take it out of
        // two lists.
        if (i % 3 == 0)
            second.addAnimatableObject(*objects.back());
        // A second registration changes nothing.
        first.addAnimatableObject(*objects.back());
    }
    std::vector<size_t> order(objects.size());
    // 157 and 400 have no common factor, so this visits each index once in a scattered order: 0,
    // 157, 314, 71 and so on.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = (i * 157) % order.size();
    for (size_t k = 0; k < 300; ++k)
    {
        std::unique_ptr<OrderedObject>& leaving = objects[order[k]];
        // Thirty of the 300 leave by this call and stay alive. They are gone from the first list,
        // but those that also joined the second remain there.
        if (k % 10 == 0)
            first.removeAnimatableObject(*leaving);
        else
            leaving.reset();
    }
    for (MovieController* controller : {&first, &second})
    {
        // Multisets keep duplicates, so an object listed or moved twice makes the comparison fail,
        // where a plain set would hide it.
        std::multiset<std::string> held, moved, expected;
        const auto& list = controller->getObjectsList();
        for (long i = 0; i < list.getCount(); ++i)
            held.insert(static_cast<OrderedObject*>(list.at(i))->name());
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const bool left =
                std::find(order.begin(), order.begin() + 300, i) != order.begin() + 300;
            // For the first controller it is enough that the object left in either way. The second
            // loses an object only by its destruction, so there the pointer must still be set.
            const bool stays = controller == &first ? !left : i % 3 == 0 && objects[i];
            if (stays)
                expected.insert(std::to_string(i));
        }
        std::vector<std::string> visits;
        g_order = &visits;
        controller->setCurrentFrame(5, kMovieF0, true);
        g_order = nullptr;
        moved.insert(visits.begin(), visits.end());
        EXPECT_EQ(held, expected);
        EXPECT_EQ(moved, expected);
    }
    // Destroying the rest while both controllers are alive must empty both lists, including the
    // objects that were only removed from the first.
    objects.clear();
    EXPECT_EQ(first.getObjectsList().getCount(), 0);
    EXPECT_EQ(second.getObjectsList().getCount(), 0);
    MovieController::Set(nullptr);
}

// Objects registered and let go on one thread while another moves the
// controller through its frames: every walk goes over a whole list, under
// the lock that registering and letting go take.
TEST(MovieControllerThreads, FramesSetWhileObjectsComeAndGoWalkAWholeList)
{
    // This controller is not made global, so each object has to be added by hand.
    MovieController controller;
    std::vector<std::unique_ptr<ValueObject>> kept;
    for (int i = 0; i < 16; ++i)
    {
        kept.push_back(std::make_unique<ValueObject>());
        // Keys 0 and 100 with equal values make the object's value follow the frame, which the
        // last check uses.
        kept.back()->track.insert_key(new GDoubleAnimatableParameter(0, 0));
        kept.back()->track.insert_key(new GDoubleAnimatableParameter(100, 100));
        controller.addAnimatableObject(*kept.back());
    }
    constexpr int kRounds = 100, kPassing = 64;
    std::atomic<bool> done{false};
    std::thread comings(
        [&]
        {
            for (int round = 0; round < kRounds; ++round)
            {
                std::vector<std::unique_ptr<ValueObject>> passing;
                for (int i = 0; i < kPassing; ++i)
                {
                    passing.push_back(std::make_unique<ValueObject>());
                    controller.addAnimatableObject(*passing.back());
                }
                // Objects are taken out before the vector destroys them at the end of the round,
                // so the other thread's walk has no reason to reach one that is being destroyed.
                for (auto& object : passing)
                    controller.removeAnimatableObject(*object);
            }
            done = true;
        });
    constexpr long kFrames = 2000;
    // The loop ends after 2000 frames or when the other thread is done, whichever is first, so
    // frames are set mainly while objects come and go.
    for (long frame = 0; frame < kFrames && !done; ++frame)
        controller.setCurrentFrame(frame % 100, kMovieF0, true);
    // The thread uses the controller and done by reference, so it must end before they go out of
    // scope and before the list is counted.
    comings.join();
    controller.setCurrentFrame(7, kMovieF0, true);
    EXPECT_EQ(controller.getObjectsList().getCount(), long(kept.size()));
    for (const auto& object : kept)
        EXPECT_NEAR(object->value, 7, 1e-9);
}

TEST(ControllerLifetime, DestroyedGlobalControllerAndLateObjects)
{
    auto* controller = new MovieController;
    MovieController::Set(controller);
    auto a = std::make_unique<ValueObject>();
    auto b = std::make_unique<ValueObject>();
    EXPECT_EQ(controller->getObjectsList().getCount(), 2);
    // Both objects outlive their controller. Destroying it clears the global pointer, and the
    // objects must forget it, so that their own destruction does not reach into freed memory.
    delete controller;
    EXPECT_EQ(MovieController::Get(), nullptr);
    a.reset();
    b.reset();

    // An object leaves the controller it joined, whichever is global now.
    MovieController first, second;
    MovieController::Set(&first);
    auto c = std::make_unique<ValueObject>();
    MovieController::Set(&second);
    auto d = std::make_unique<ValueObject>();
    // d joined the second controller when it was made and now joins the first as well, so its
    // destruction has to clear both lists.
    first.addAnimatableObject(*d);
    c.reset();
    d.reset();
    EXPECT_EQ(first.getObjectsList().getCount(), 0);
    EXPECT_EQ(second.getObjectsList().getCount(), 0);
    // A frame change visits what is listed, so a pointer left behind by c or d would be used here.
    first.setCurrentFrame(3, kMovieF0, true);
    second.setCurrentFrame(3, kMovieF0, true);
    MovieController::Set(nullptr);

    // A controller that is not global leaves the global pointer alone.
    MovieController global;
    MovieController::Set(&global);
    {
        MovieController local;
    }
    EXPECT_EQ(MovieController::Get(), &global);
    MovieController::Set(nullptr);
}

// --- streams ------------------------------------------------------------------------------

namespace
{
// Builds a record by hand in the layout of each version: version 1 adds the auxiliary animation
// and version 2 the procedural shift and scale. Arguments that a version does not have are
// ignored.
std::string ControllerRecord(int version, long first, long count, long current,
                             GFrameInterpolator* frames, GAuxiliaryAnimation* auxiliary,
                             double shift, double scale)
{
    return Written(
        [&](opstream& os)
        {
            os.writeByte(uint8_t(version));
            // A negative first frame wraps to its 32-bit pattern, so −10 is read back as −10.
            os.writeDWord(uint32_t(first));
            os.writeDWord(uint32_t(count));
            os.writeDWord(uint32_t(current));
            os.writeStreamablePointer(frames, false);
            if (version >= 1)
                os.writeStreamablePointer(auxiliary, false);
            if (version >= 2)
                os << shift << scale;
        });
}

void Read(MovieController& c, const std::string& bytes)
{
    // The length is passed along because the record contains zero bytes and cannot be treated as a
    // C string.
    impstream is(bytes.data(), long(bytes.size()));
    is >> c;
}
} // namespace

TEST_F(Controller, StreamRoundTrip)
{
    controller.setFrameRange(5, 24, false);
    controller.setCurrentFrame(7, kMovieF1, true);
    controller.setProcFrameShift(1.5);
    controller.setProcTimeScale(0.5);
    controller.setFrameInterpolator(new GFrameShiftInterpolator);
    auto* auxiliary = new TestAuxiliary;
    auxiliary->tag = 5;
    controller.set_AuxiliaryAnimation(auxiliary);
    std::string bytes = Written([&](opstream& os) { os << controller; });
    // Version 2, then first frame 5, count 20 (0x14) and current frame 7, low byte first. The
    // explicit 13 is needed, as the string would otherwise end at its first zero.
    EXPECT_EQ(bytes.substr(0, 13), std::string("\x02\x05\0\0\0\x14\0\0\0\x07\0\0\0", 13));

    MovieController back;
    // Created after the controller, so the creation event is not among those compared below.
    ControllerEvents readEvents;
    Read(back, bytes);
    EXPECT_EQ(back.getFirstFrame(), 5);
    EXPECT_EQ(back.getFrameCount(), 20);
    EXPECT_EQ(back.getCurrentFrame(), 7);
    // The field is not part of the record: the controller was written at 7.5 and comes back at 7.
    EXPECT_EQ(back.getCurrentField(), kMovieF0);
    EXPECT_EQ(back.getProcFrameShift(), 1.5);
    EXPECT_EQ(back.getProcTimeScale(), 0.5);
    EXPECT_NE(g_cast<GFrameShiftInterpolator>(back.getFrameInterpolator()), nullptr);
    auto* aux = g_cast<TestAuxiliary>(back.get_AuxiliaryAnimation());
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(aux->tag, 5u);
    // The range moved the current frame to its start, then to the stored one.
    EXPECT_EQ(aux->frames, (std::vector<long>{10, 14}));
    EXPECT_EQ(readEvents.take(),
              (std::vector<ControllerEvent>{{1}, {0, 0, 0, 5, 0}, {0, 5, 0, 7, 0}}));
}

TEST(ControllerStream, OlderVersions)
{
    GFrameShiftInterpolator frames;
    TestAuxiliary auxiliary;
    auxiliary.tag = 9;

    // An old record treats the missing parts differently. The auxiliary animation set here is
    // dropped, while shift 9 and scale 4 stay as they were.
    MovieController v0;
    v0.setProcFrameShift(9);
    v0.setProcTimeScale(4);
    v0.set_AuxiliaryAnimation(new TestAuxiliary);
    Read(v0, ControllerRecord(0, -10, 50, 3, &frames, nullptr, 0, 0));
    EXPECT_EQ(v0.getFirstFrame(), -10);
    EXPECT_EQ(v0.getLastFrame(), 39);
    EXPECT_EQ(v0.getCurrentFrame(), 3);
    EXPECT_EQ(v0.get_AuxiliaryAnimation(), nullptr);
    EXPECT_EQ(v0.getProcFrameShift(), 9);
    EXPECT_EQ(v0.getProcTimeScale(), 4);
    EXPECT_NE(g_cast<GFrameShiftInterpolator>(v0.getFrameInterpolator()), nullptr);

    MovieController v1;
    v1.setProcTimeScale(4);
    Read(v1, ControllerRecord(1, 0, 10, 30, &frames, &auxiliary, 0, 0));
    ASSERT_NE(g_cast<TestAuxiliary>(v1.get_AuxiliaryAnimation()), nullptr);
    EXPECT_EQ(g_cast<TestAuxiliary>(v1.get_AuxiliaryAnimation())->tag, 9u);
    EXPECT_EQ(v1.getProcTimeScale(), 4);
    EXPECT_EQ(v1.getCurrentFrame(), 30) << "the stored frame, even outside the range";

    // A null frame interpolator gives a default one; a count below 1 leaves
    // the range.
    MovieController v2;
    // Count 0 makes the range invalid, so first frame 40 is ignored along with it, yet the current
    // frame and the procedural values of the same record are still applied.
    Read(v2, ControllerRecord(2, 40, 0, 2, nullptr, nullptr, 1, 2));
    EXPECT_EQ(v2.getFirstFrame(), 0);
    EXPECT_EQ(v2.getFrameCount(), 100);
    EXPECT_EQ(v2.getCurrentFrame(), 2);
    EXPECT_NE(v2.getFrameInterpolator(), nullptr);
    EXPECT_EQ(v2.getProcTimeScale(), 2);
}

TEST(ControllerStream, BadRecordsChangeNothing)
{
    GFrameShiftInterpolator frames;
    TestAuxiliary auxiliary;
    std::string good = ControllerRecord(2, 3, 7, 4, &frames, &auxiliary, 1, 2);
    std::string newer = good;
    newer[0] = 3;
    std::vector<std::string> bad = {newer};
    // Cuts the record at each possible length, from empty to one byte short. In the longest ones
    // nearly all has been read before the failure, so anything applied along the way would show.
    for (size_t n = 0; n < good.size(); ++n)
        bad.push_back(good.substr(0, n));
    for (const std::string& bytes : bad)
    {
        MovieController c;
        c.setFrameRange(10, 19, false);
        c.setCurrentFrame(12, kMovieF0, true);
        // The pointer is compared, not only the type: a failed read must not even swap the
        // interpolator for an equal one.
        GFrameInterpolator* before = c.getFrameInterpolator();
        EXPECT_THROW(Read(c, bytes), InvalidPStream_Exception) << bytes.size();
        EXPECT_EQ(c.getFirstFrame(), 10);
        EXPECT_EQ(c.getFrameCount(), 10);
        EXPECT_EQ(c.getCurrentFrame(), 12);
        EXPECT_EQ(c.getFrameInterpolator(), before);
        EXPECT_EQ(c.get_AuxiliaryAnimation(), nullptr);
    }
}
