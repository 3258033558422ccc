// Keys, ease, tension/continuity/bias weights and the editing of tracks.
#include "animation/tests/AnimTestSupport.h"

#include "animation/AnimModule.h"
#include "base/ModuleRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace animtest;

namespace
{
// Position along a segment whose speed rises evenly over the fraction a,
// stays constant, and falls evenly over the last fraction e (eases summing
// to more than 1 are scaled to sum 1), integrated numerically.
double TrapezoidPosition(double u, double a, double e)
{
    if (a + e > 1)
    {
        double s = a + e;
        a /= s;
        e /= s;
    }
    double top = 2 / (2 - a - e); // the area under the speed is 1
    auto speed = [&](double s)
    {
        if (s < a)
            return top * s / a;
        if (s > 1 - e)
            return top * (1 - s) / e;
        return top;
    };
    const int steps = 200000;
    double h = u / steps, sum = 0;
    for (int i = 0; i < steps; ++i)
        sum += speed((i + 0.5) * h);
    return sum * h;
}

double Ease(double u, double from, double to)
{
    GDoubleAnimationTrack track;
    GDoubleAnimatableParameter k1(100, 0), k2(200, 0);
    k1.ease_from = from;
    k2.ease_to = to;
    return track.get_ease(100 + 100 * u, k1, k2);
}
} // namespace

TEST(Ease, FollowsEvenAccelerationAndDeceleration)
{
    struct Case
    {
        double from, to;
    } cases[] = {{0.5, 0.5}, {0.2, 0.3}, {0.6, 0.6}, {0.0, 0.4},
                 {0.4, 0.0}, {1.0, 0.0}, {0.1, 0.9}};
    for (const Case& c : cases)
        for (double u : {0.0, 0.05, 0.2, 0.37, 0.5, 0.61, 0.8, 0.95, 1.0})
            EXPECT_NEAR(Ease(u, c.from, c.to), TrapezoidPosition(u, c.from, c.to), 1e-6)
                << "eases " << c.from << "/" << c.to << " at " << u;
}

TEST(Ease, KnownValuesAndEdges)
{
    // 0.6 and 0.6 are scaled to 0.5 each.
    EXPECT_DOUBLE_EQ(Ease(0.25, 0.6, 0.6), 0.125);
    EXPECT_DOUBLE_EQ(Ease(0.5, 0.6, 0.6), 0.5);
    // Without ease the parameter passes through, outside 0 ... 1 too.
    EXPECT_DOUBLE_EQ(Ease(1.5, 0, 0), 1.5);
    EXPECT_DOUBLE_EQ(Ease(-0.5, 0, 0), -0.5);
    // One end without ease: finite at and beyond both ends, and continuous
    // through the end that has none.
    EXPECT_DOUBLE_EQ(Ease(1.0, 0.0, 0.4), 1.0);
    EXPECT_DOUBLE_EQ(Ease(0.0, 0.4, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(Ease(-0.1, 0.0, 0.4), -0.2 / 1.6);
    EXPECT_DOUBLE_EQ(Ease(1.2, 0.4, 0.0), (2.4 - 0.4) / 1.6);
    // Keys at one frame give 0.
    GDoubleAnimationTrack track;
    GDoubleAnimatableParameter k(7, 0);
    EXPECT_EQ(track.get_ease(9, k, k), 0.0);
}

TEST(Coefficients, KochanekBartelsWeights)
{
    TCB_Coefficients c;
    GDoubleAnimatableParameter key(10, 0);
    key.get_coefficients(4, 4, c);
    EXPECT_EQ(c.incoming_prev, 0);
    EXPECT_EQ(c.incoming_next, 0);
    EXPECT_EQ(c.outgoing_prev, 0);
    EXPECT_EQ(c.outgoing_next, 0);

    // Even spacing, no settings: halves of both chords.
    key.get_coefficients(0, 20, c);
    EXPECT_DOUBLE_EQ(c.incoming_prev, 0.5);
    EXPECT_DOUBLE_EQ(c.incoming_next, 0.5);
    EXPECT_DOUBLE_EQ(c.outgoing_prev, 0.5);
    EXPECT_DOUBLE_EQ(c.outgoing_next, 0.5);

    // The textbook weights (1-t)(1±c)(1±b)/2 at even spacing.
    key.tension = 0.3;
    key.continuity = -0.4;
    key.bias = 0.2;
    key.get_coefficients(0, 20, c);
    EXPECT_DOUBLE_EQ(c.incoming_prev, 0.7 * 1.4 * 1.2 / 2);
    EXPECT_DOUBLE_EQ(c.incoming_next, 0.7 * 0.6 * 0.8 / 2);
    EXPECT_DOUBLE_EQ(c.outgoing_prev, 0.7 * 0.6 * 1.2 / 2);
    EXPECT_DOUBLE_EQ(c.outgoing_next, 0.7 * 1.4 * 0.8 / 2);

    // Uneven spacing: the arriving tangent scales by 2·before/(before+after),
    // the leaving one by 2·after/(before+after), pulled towards 1 by |C|.
    GDoubleAnimatableParameter uneven(4, 0);
    uneven.get_coefficients(0, 20, c); // before 4, after 16
    EXPECT_DOUBLE_EQ(c.incoming_prev, 0.4 * 0.5);
    EXPECT_DOUBLE_EQ(c.outgoing_next, 1.6 * 0.5);
    uneven.continuity = 0.5;
    uneven.get_coefficients(0, 20, c);
    EXPECT_DOUBLE_EQ(c.incoming_prev, (0.5 + 0.4 - 0.2) * 0.5 / 2);
    EXPECT_DOUBLE_EQ(c.outgoing_next, (0.5 + 1.6 - 0.8) * 0.5 / 2);
}

TEST(KeyStream, DoubleKeyIsFiftyFourBytes)
{
    GDoubleAnimatableParameter key(-3, 2.5);
    key.ease_to = 0.25;
    key.bias = -1;
    std::string bytes = Written([&](opstream& os) { key.write(os); });
    ASSERT_EQ(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes.substr(2, 4), std::string("\xFD\xFF\xFF\xFF", 4));

    impstream is(bytes.data(), long(bytes.size()));
    GDoubleAnimatableParameter back(0, 0);
    back.read(is);
    EXPECT_TRUE(is.good());
    EXPECT_EQ(back.frame, -3);
    EXPECT_EQ(back.value, 2.5);
    EXPECT_EQ(back.ease_to, 0.25);
    EXPECT_EQ(back.bias, -1);
}

TEST(TrackEditing, CallBackSequences)
{
    CountedKey::alive = 0;
    TrackEvents events;
    auto track = std::make_unique<GDoubleAnimationTrack>();
    GAnimationTrack* t = track.get();
    auto* k5 = new CountedKey(5, 1);
    auto* k5b = new CountedKey(5, 2);
    auto* k9 = new CountedKey(9, 3);
    auto* k7 = new CountedKey(7, 4);
    GAnimatableParameter* removed = nullptr;

    struct Step
    {
        const char* what;
        std::function<void()> action;
        std::vector<TrackEvent> expected;
        int keysAlive;
        std::vector<int> frames; // of the track afterwards
    };
    std::vector<Step> steps = {
        {"insert 5", [&] { t->insert_key(k5); }, {{0, t, k5}, {3, t, k5}}, 4, {5}},
        {"replace 5", [&] { t->insert_key(k5b); }, {{0, t, k5b}, {3, t, k5b}}, 3, {5}},
        {"insert 9, 7",
         [&]
         {
             t->insert_key(k9);
             t->insert_key(k7);
         },
         {{0, t, k9}, {3, t, k9}, {0, t, k7}, {3, t, k7}},
         3,
         {5, 7, 9}},
        {"move 5 onto 9", [&] { t->move_key(5, 9); }, {{2, t, k5b}, {3, t, k5b}}, 2, {7, 9}},
        {"move from an empty frame", [&] { t->move_key(100, 3); }, {}, 2, {7, 9}},
        {"remove 9", [&] { removed = t->remove_key(9); }, {{1, t, k5b}, {3, t, k5b}}, 2, {7}},
        {"remove an empty frame", [&] { EXPECT_EQ(t->remove_key(42), nullptr); }, {}, 2, {7}},
        {"delete 7", [&] { EXPECT_TRUE(t->delete_key(7)); }, {{1, t, k7}, {3, t, k7}}, 1, {}},
        {"delete an empty frame", [&] { EXPECT_FALSE(t->delete_key(7)); }, {}, 1, {}},
        {"insert null", [&] { t->insert_key(nullptr); }, {}, 1, {}},
        {"insert again and clear",
         [&]
         {
             t->insert_key(removed);
             track->remove_all_keys();
         },
         {{0, t, k5b}, {3, t, k5b}, {3, t, nullptr}},
         0,
         {}},
        {"destroy", [&] { track.reset(); }, {{4, t, nullptr}}, 0, {}},
    };
    for (const Step& s : steps)
    {
        s.action();
        EXPECT_EQ(events.take(), s.expected) << s.what;
        EXPECT_EQ(CountedKey::alive, s.keysAlive) << s.what;
        if (track)
        {
            std::vector<int> frames;
            for (long i = 0; i < track->getCount(); ++i)
                frames.push_back(track->at(i)->frame);
            EXPECT_EQ(frames, s.frames) << s.what;
        }
        if (s.what == std::string("remove 9"))
        {
            EXPECT_EQ(removed, k5b);
            EXPECT_EQ(removed->frame, 9);
        }
    }
}

TEST(TrackEditing, LookupsAndInsertingTheSameKeyTwice)
{
    GDoubleAnimationTrack track;
    AddKeys(track, {{30, 3}, {-10, 1}, {20, 2}});
    EXPECT_EQ(track.find_frame(20), 1);
    EXPECT_EQ(track.find_frame(21), -1);
    EXPECT_EQ(track.get_key(-10)->frame, -10);
    EXPECT_EQ(track.get_key(0), nullptr);
    bool exact = true;
    EXPECT_EQ(track.index_at_or_before(-11, &exact), -1);
    EXPECT_FALSE(exact);
    EXPECT_EQ(track.index_at_or_before(25, &exact), 1);
    EXPECT_FALSE(exact);
    EXPECT_EQ(track.index_at_or_before(30, &exact), 2);
    EXPECT_TRUE(exact);
    EXPECT_EQ(track.index_at_or_before(long(1) << 40, &exact), 2);

    // A key already in its place is kept, not destroyed.
    GAnimatableParameter* k = track.get_key(20);
    track.insert_key(k);
    EXPECT_EQ(track.getCount(), 3);
    EXPECT_EQ(track.get_key(20), k);
}

TEST(TrackEditing, RemoveEqualKeys)
{
    struct Case
    {
        std::vector<std::pair<int, double>> keys; // frames set in place
        std::vector<std::pair<int, double>> expected;
    } cases[] = {
        {{{5, 1}, {5, 2}, {5, 3}, {7, 4}}, {{5, 1}, {7, 4}}},
        {{{3, 1}, {8, 2}, {8, 3}}, {{3, 1}, {8, 3}}},
        {{{9, 1}, {2, 2}, {9, 3}, {5, 4}}, {{2, 2}, {5, 4}, {9, 3}}},
        {{{4, 1}, {4, 2}}, {{4, 2}}},
        {{{1, 1}, {2, 2}, {3, 3}}, {{1, 1}, {2, 2}, {3, 3}}},
    };
    for (const Case& c : cases)
    {
        GDoubleAnimationTrack track;
        for (size_t i = 0; i < c.keys.size(); ++i)
            track.insert_key(new GDoubleAnimatableParameter(long(i), c.keys[i].second));
        for (size_t i = 0; i < c.keys.size(); ++i)
            track.at(long(i))->frame = c.keys[i].first;
        track.remove_equal_keys();
        std::vector<std::pair<int, double>> got;
        for (long i = 0; i < track.getCount(); ++i)
            got.push_back({track.at(i)->frame, track.at(i)->value});
        EXPECT_EQ(got, c.expected);
    }
}

TEST(TrackEditing, StrategiesAreOwnedAndReplaced)
{
    GDoubleAnimationTrack track;
    EXPECT_NE(dynamic_cast<GLinearDoubleInterpolator*>(track.get_interpolator()), nullptr);
    EXPECT_NE(dynamic_cast<GLinearDoubleImplication*>(track.get_implication()), nullptr);
    EXPECT_TRUE(track.get_interpolator()->is_owned());
    auto* spline = new GSplineDoubleInterpolator;
    track.set_interpolator(spline);
    EXPECT_EQ(track.get_interpolator(), spline);
    track.set_interpolator(spline); // the same one stays
    EXPECT_EQ(track.get_interpolator(), spline);
    track.set_implication(nullptr);
    EXPECT_EQ(track.get_implication(), nullptr);
    AddKeys(track, {{0, 1}, {10, 2}});
    track.implicate_at_frame(5); // nothing without implication
    EXPECT_EQ(track.at(0)->value, 1);
}

TEST(AnimatableObject, TracksJoinAndLeave)
{
    ValueObject a, b;
    EXPECT_EQ(a.track_list().getCount(), 1);
    EXPECT_EQ(a.track.get_object(), &a);

    a.track.set_object(&b);
    EXPECT_EQ(a.track_list().getCount(), 0);
    EXPECT_EQ(b.track_list().getCount(), 1) << "b holds only its own track until insert_track";
    b.insert_track(a.track);
    EXPECT_EQ(b.track_list().getCount(), 2);
    a.track.set_object(&a);
    a.insert_track(a.track);

    EXPECT_FALSE(a.is_animated());
    AddKeys(a.track, {{0, 1}});
    EXPECT_FALSE(a.is_animated()) << "one key is not an animation";
    AddKeys(b.track, {{3, 1}, {8, 2}});
    EXPECT_TRUE(b.is_animated());

    // Objects move their enabled tracks.
    b.go_to_frame(8, GAnimationTrack::first_field);
    EXPECT_EQ(b.value, 2);

    // A track that outlives its object leaves nothing dangling.
    auto* owner = new ValueObject;
    auto* orphan = new GDoubleAnimationTrack(*owner);
    delete owner;
    EXPECT_EQ(orphan->get_object(), nullptr);
    delete orphan;

    // Copies start without tracks.
    GAnimatableObject copy(static_cast<const GAnimatableObject&>(a));
    EXPECT_EQ(copy.track_list().getCount(), 0);
}

TEST(TypeRecords, TracksAnswerTheirNames)
{
    ValueObject o;
    const type_info& own = type_info::GetDynamicTypeInfo("ValueObject_m_value_track");
    EXPECT_EQ(&o.track.getTypeInfo_(), &own);
    EXPECT_EQ(g_cast<GDoubleAnimationTrack>(&o.track), &o.track);
    EXPECT_EQ(g_cast<GAnimationTrack>(&o.track), &o.track);
    GDoubleAnimationTrack plain;
    EXPECT_EQ(&plain.getTypeInfo_(), &GDoubleAnimationTrack::gTypeInfo_);
    EXPECT_STREQ(plain.getTypeInfo_().name(), "GDoubleAnimationTrack");
    EXPECT_EQ(static_cast<GAnimatableObject*>(o.cast_to_(GAnimatableObject::gTypeInfo_)), &o);
}

TEST(Module, ClassesAreRegisteredUnderTheLibrary)
{
    ASSERT_NE(g_hAnimModule, nullptr);
    EXPECT_TRUE(GModuleRegistry::IsAttached(g_hAnimModule));
    for (const char* name :
         {"GStepDoubleInterpolator", "GLinearDoubleInterpolator", "GSplineDoubleInterpolator",
          "GHermitSplineDoubleInterpolator", "GDoubleLoopInterpolator", "GLinearDoubleImplication",
          "GFrameInterpolator", "GFrameShiftInterpolator"})
    {
        const GMetaClass* meta = GMetaClass::FindByName(name);
        ASSERT_NE(meta, nullptr) << name;
        EXPECT_EQ(meta->getModule(), g_hAnimModule) << name;
        GRTTIObject* object = meta->buildObject();
        ASSERT_NE(object, nullptr) << name;
        meta->destroyObject(object);
    }
    for (const char* name : {"GAnimationInterpolator", "GAnimationImplication",
                             "GDoubleInterpolator", "GDoubleImplication", "GAuxiliaryAnimation"})
    {
        const GMetaClass* meta = GMetaClass::FindByName(name);
        ASSERT_NE(meta, nullptr) << name;
        EXPECT_EQ(meta->getBuilder(), nullptr) << name;
    }
    EXPECT_TRUE(GMetaClass::FindByName("GDoubleLoopInterpolator")
                    ->isKindOf(GMetaClass::FindByName("GAnimationInterpolator")));
}
