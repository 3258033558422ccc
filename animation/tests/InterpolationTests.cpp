// Values of double tracks between keys: step, linear with ease, spline,
// Kochanek-Bartels and looping, at whole frames and in the second field.
#include "animation/tests/AnimTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace animtest;

namespace
{
const GAnimationTrack::Field F0 = GAnimationTrack::first_field;
const GAnimationTrack::Field F1 = GAnimationTrack::second_field;

// One row of a test: the value wanted at a frame, or half a frame later when the field is the
// second one, so {5, F1} asks for time 5.5.
struct Sample
{
    long frame;
    GAnimationTrack::Field field;
    double expected;
};

// A failed EXPECT_NEAR does not end the loop, so one run reports every wrong row. All rows share
// this one check, which is why the message has to name the frame and field.
void ExpectSamples(GDoubleAnimationTrack& track, std::initializer_list<Sample> samples,
                   double tolerance = 1e-12)
{
    for (const Sample& s : samples)
        EXPECT_NEAR(ValueAt(track, s.frame, s.field), s.expected, tolerance)
            << "frame " << s.frame << " field " << s.field;
}
} // namespace

TEST(Linear, WholeFramesFieldsAndEnds)
{
    GDoubleAnimationTrack track;
    AddKeys(track, {{0, 0.0}, {10, 10.0}});
    // Between the keys the value equals the time, so 5 in the second field gives 5.5. Outside the
    // keys the nearest end value holds: −3 gives 0, and 10.5 already lies past the last key and
    // gives 10, not 10.5.
    ExpectSamples(track, {{5, F0, 5.0},
                          {5, F1, 5.5},
                          {12, F0, 10.0},
                          {-3, F0, 0.0},
                          {10, F0, 10.0},
                          {0, F1, 0.5},
                          {10, F1, 10.0}});
    // The result carries the frame that was asked for, not that of a key or a clamped one: −3
    // comes back although the value is taken from key 0. The half frame of the second field does
    // not show in it, so 7.5 reports 7.
    GDoubleAnimatableParameter out(0, 0);
    ASSERT_TRUE(track.get_parameter_for_frame(-3, out, F0));
    EXPECT_EQ(out.frame, -3);
    ASSERT_TRUE(track.get_parameter_for_frame(7, out, F1));
    EXPECT_EQ(out.frame, 7);

    // An exact key in the second field is not a copy: keys 10 and 20
    // interpolate at 10.5.
    GDoubleAnimationTrack second;
    // Half a frame into a segment of ten is 1/20 of the way, so the value is 100 · 0.05 = 5.
    // Returning the key itself would give 0, as the first field does.
    AddKeys(second, {{10, 0.0}, {20, 100.0}});
    ExpectSamples(second, {{10, F1, 5.0}, {10, F0, 0.0}});
}

TEST(Linear, EasedSegments)
{
    GDoubleAnimationTrack track;
    AddKeys(track, {{0, 0.0}, {10, 10.0}, {20, 30.0}});
    // A segment takes its acceleration from ease_from of its left key and its deceleration from
    // ease_to of its right key. With 0.5 and 0.5 no stretch of constant speed is left, and the
    // halves meet at u = 0.5 with half the way done.
    track.at(0)->ease_from = 0.5;
    track.at(1)->ease_to = 0.5;
    track.at(1)->ease_from = 0.4; // second segment: accelerate over 40 %, no deceleration
    // First segment: two parabolas, 2u² then 1 − 2(1 − u)².
    // Second: speed rises over 0.4 to 1/0.8, position 1.25·u²/0.8 there,
    // then 1.25·(2u − 0.4)/2.
    ExpectSamples(track, {{2, F0, 10 * 2 * 0.04},
                          {2, F1, 10 * 2 * 0.0625},
                          {5, F0, 5.0},
                          {8, F0, 10 * (1 - 2 * 0.04)},
                          {12, F0, 10 + 20 * (1.25 * 0.04 / 0.8)},
                          {16, F0, 10 + 20 * (1.25 * (1.2 - 0.4) / 2)},
                          {19, F1, 10 + 20 * (1.25 * (1.9 - 0.4) / 2)}});
}

TEST(Step, CopiesTheWholeKey)
{
    GDoubleAnimationTrack track;
    // Time 9.5 still belongs to key 0, and the value changes only on reaching key 10. Before the
    // first key its value is used, as with the other interpolators.
    track.set_interpolator(new GStepDoubleInterpolator);
    AddKeys(track, {{0, 1.0}, {10, 2.0}});
    track.at(0)->tension = 0.25;
    ExpectSamples(track, {{-5, F0, 1.0}, {3, F0, 1.0}, {9, F1, 1.0}, {10, F1, 2.0}, {50, F0, 2.0}});
    // Tension 0.25 was set on key 0 alone, so finding it at 4.5 shows that more than the value is
    // copied. The frame is the exception: it is 4, the one asked for, not the key's 0.
    GDoubleAnimatableParameter out(0, 0);
    track.get_parameter_for_frame(4, out, F1);
    EXPECT_EQ(out.tension, 0.25);
    EXPECT_EQ(out.frame, 4);
}

TEST(Spline, CatmullRomTangentsCorrectedForSpacing)
{
    // Cubic takes start value, leaving tangent, end value, arriving tangent and the fraction u.
    // Tangents are scaled to the length of their segment, so at u = 0.5 they count +1/8 and −1/8:
    // frame 5 gives 5 + 10/8 − 0 = 6.25.
    GDoubleAnimationTrack track;
    track.set_interpolator(new GSplineDoubleInterpolator);
    AddKeys(track, {{0, 0.0}, {10, 10.0}, {20, 0.0}});
    // 0 ... 10: slopes 10 (the chord) and 0; 10 ... 20: 0 and −10.
    ExpectSamples(track, {{5, F0, 6.25},
                          {3, F1, Cubic(0, 10, 10, 0, 0.35)},
                          {10, F1, 9.95125}, // just under the key
                          {15, F0, Cubic(10, 0, 0, -10, 0.5)},
                          {25, F0, 0.0}});

    // Unequal spacing: the tangent at 4 is 16·(0 − 0)/20, the one at 20 is
    // 16·(5 − 8)/26 arriving and 10·(5 − 8)/26 leaving; the first segment
    // ends with 4·(0 − 0)/20.
    GDoubleAnimationTrack uneven;
    uneven.set_interpolator(new GSplineDoubleInterpolator);
    // A key between segments of different length needs two tangents, since each is measured over
    // its own segment: at 20 the factor is 16 on arrival and 10 on leaving. With one shared
    // tangent the speed would jump at the key.
    AddKeys(uneven, {{0, 0.0}, {4, 8.0}, {20, 0.0}, {30, 5.0}});
    ExpectSamples(uneven, {{12, F0, 4 + 6.0 / 26},
                           {9, F1, Cubic(8, 0, 0, -48.0 / 26, 5.5 / 16)},
                           {2, F0, 5.0},
                           {25, F0, Cubic(0, -30.0 / 26, 5, 5, 0.5)}});
}

TEST(HermitSpline, TensionContinuityAndBias)
{
    // Keys (0, 0), (10, 10), (20, 30); settings on the middle key. The end
    // keys have none, so their tangents are the chords 10 and 20. At even
    // spacing the middle key's tangents are the textbook
    //   arriving (1−t)(1−c)(1+b)/2·10 + (1−t)(1+c)(1−b)/2·20
    //   leaving  (1−t)(1+c)(1+b)/2·10 + (1−t)(1−c)(1−b)/2·20
    struct Case
    {
        // The expected numbers follow from the tangents: at5 is 6.25 − arriving/8 and at15 is 17.5
        // + leaving/8. For the first row that is 6.25 − 1.875 = 4.375 and 17.5 + 1.875 = 19.375. A
        // new row has to keep to both.
        double t, c, b;
        double arriving, leaving;
        double at5, at15;
    } cases[] = {
        {0.0, 0.0, 0.0, 15.0, 15.0, 4.375, 19.375},   {0.5, 0.0, 0.0, 7.5, 7.5, 5.3125, 18.4375},
        {0.0, 0.5, 0.0, 17.5, 12.5, 4.0625, 19.0625}, {0.0, 0.0, 0.5, 12.5, 12.5, 4.6875, 19.0625},
        {1.0, 0.0, 0.0, 0.0, 0.0, 6.25, 17.5},
    };
    for (const Case& c : cases)
    {
        GDoubleAnimationTrack track;
        track.set_interpolator(new GHermitSplineDoubleInterpolator);
        AddKeys(track, {{0, 0.0}, {10, 10.0}, {20, 30.0}});
        track.at(1)->tension = c.t;
        track.at(1)->continuity = c.c;
        track.at(1)->bias = c.b;
        SCOPED_TRACE(testing::Message() << "t " << c.t << " c " << c.c << " b " << c.b);
        // Frame 5 is checked twice, against a plain number and against Cubic, so a mistake in the
        // helper cannot hide one in the interpolator. Frames 7.5 and 12.5 give u = 0.75 and 0.25,
        // where the two tangents no longer weigh the same.
        ExpectSamples(track, {{5, F0, c.at5},
                              {5, F0, Cubic(0, 10, 10, c.arriving, 0.5)},
                              {7, F1, Cubic(0, 10, 10, c.arriving, 0.75)},
                              {15, F0, c.at15},
                              {12, F1, Cubic(10, c.leaving, 30, 20, 0.25)},
                              {10, F0, 10.0}});
    }

    // Tension on an end key shortens its tangent: 0.5 of the chord.
    GDoubleAnimationTrack end;
    end.set_interpolator(new GHermitSplineDoubleInterpolator);
    AddKeys(end, {{0, 0.0}, {10, 10.0}, {20, 30.0}});
    // The leaving tangent falls from 10 to 5 while the middle key keeps its 15: 5 + 5/8 − 15/8 =
    // 3.75.
    end.at(0)->tension = 0.5;
    ExpectSamples(end, {{5, F0, 3.75}});
}

TEST(HermitSpline, WithoutSettingsItIsTheSpline)
{
    // The fixed seed repeats the same keys on each run. Both tracks receive the same value and
    // frame, so whatever differs comes from the interpolators.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-50, 50);
    GDoubleAnimationTrack hermite, spline;
    hermite.set_interpolator(new GHermitSplineDoubleInterpolator);
    spline.set_interpolator(new GSplineDoubleInterpolator);
    long frame = -7;
    for (int i = 0; i < 12; ++i)
    {
        double v = value(random);
        AddKeys(hermite, {{frame, v}});
        AddKeys(spline, {{frame, v}});
        // Steps of 1 to 9 frames make the spacing uneven, where the correction of the tangents
        // matters. A step is at least 1, so no two keys share a frame.
        frame += 1 + long(random() % 9);
    }
    // The range starts three frames before the first key at −7 and runs past the last one, so both
    // ends are compared as well.
    for (long f = -10; f < frame + 3; ++f)
        for (auto field : {F0, F1})
            EXPECT_NEAR(ValueAt(hermite, f, field), ValueAt(spline, f, field), 1e-9) << f;
}

TEST(Interpolators, OneKeyGivesItsValueEverywhere)
{
    std::vector<std::unique_ptr<GDoubleInterpolator>> kinds;
    kinds.emplace_back(new GStepDoubleInterpolator);
    kinds.emplace_back(new GLinearDoubleInterpolator);
    kinds.emplace_back(new GSplineDoubleInterpolator);
    kinds.emplace_back(new GHermitSplineDoubleInterpolator);
    // The loop is tried with an inner interpolator and without one, since these are separate
    // cases: with none it steps.
    kinds.emplace_back(new GDoubleLoopInterpolator(new GLinearDoubleInterpolator));
    kinds.emplace_back(new GDoubleLoopInterpolator);
    for (auto& kind : kinds)
    {
        GDoubleAnimationTrack track;
        AddKeys(track, {{4, 2.5}});
        for (double time : {-100.0, 3.5, 4.5, 9.0, 1e9})
        {
            GDoubleAnimatableParameter out(0, 0);
            // Called directly, an interpolator needs the index of the last key at or before the
            // time, which the track would otherwise supply. It is −1 before the first key, here
            // for −100 and 3.5.
            int index = time < 4 ? -1 : 0;
            ASSERT_TRUE(kind->interpolate(time, track, index, out)) << kind->getClassName();
            EXPECT_EQ(out.value, 2.5) << kind->getClassName() << " at " << time;
        }
        // With no key there is no value to give, so the answer is false rather than a default
        // value.
        GDoubleAnimationTrack empty;
        GDoubleAnimatableParameter out(0, 0);
        EXPECT_FALSE(kind->interpolate(3, empty, -1, out)) << kind->getClassName();
    }
}

TEST(Interpolators, WithoutInterpolatorOnlyKeysAnswer)
{
    GDoubleAnimationTrack track;
    // A whole frame that hits a key is answered by the track itself. The second field never counts
    // as such a hit, so even 10.5, past the last key, fails without an interpolator.
    track.set_interpolator(nullptr);
    AddKeys(track, {{0, 1.0}, {10, 2.0}});
    GDoubleAnimatableParameter out(0, 0);
    EXPECT_TRUE(track.get_parameter_for_frame(10, out, F0));
    EXPECT_FALSE(track.get_parameter_for_frame(5, out, F0));
    EXPECT_FALSE(track.get_parameter_for_frame(10, out, F1));
}

TEST(Loop, RepeatsTheKeyedRange)
{
    // Keys at 10 and 14: five frames, 10 ... 14, repeat.
    GDoubleAnimationTrack track;
    // The period is last − first + 1 = 5, not 4, because both end frames are shown. Frame 15 is
    // therefore frame 10 again, and 14.5 falls in the gap before the restart, where the last value
    // holds.
    track.set_interpolator(new GDoubleLoopInterpolator(new GLinearDoubleInterpolator));
    AddKeys(track, {{10, 0.0}, {14, 40.0}});
    ExpectSamples(track, {{15, F0, 0.0},  // frame 10
                          {9, F0, 40.0},  // frame 14
                          {27, F0, 20.0}, // 27 = 12 + 3·5
                          {-3, F0, 20.0}, // −3 = 12 − 3·5
                          {3, F1, 35.0},  // 3.5 = 13.5 − 2·5
                          {16, F1, 15.0}, // frame 11.5
                          {14, F1, 40.0}, // after the last key: its value
                          {12, F0, 20.0}});

    GDoubleLoopInterpolator& loop =
        *static_cast<GDoubleLoopInterpolator*>(track.get_interpolator());
    GDoubleAnimatableParameter out(0, 0);
    // Any fraction counts as the second field; the frame is the caller's.
    ASSERT_TRUE(loop.interpolate(15.3, track, 1, out));
    EXPECT_DOUBLE_EQ(out.value, 5.0);
    EXPECT_EQ(out.frame, 15);
    // An exact hit copies the key with its settings.
    track.at(0)->bias = 0.75;
    ASSERT_TRUE(loop.interpolate(20.0, track, 1, out));
    EXPECT_EQ(out.bias, 0.75);
    EXPECT_EQ(out.frame, 20);

    // Without an inner interpolator the loop steps.
    loop.set_interpolator(nullptr);
    // 13.5 still holds key 10, 19 wraps to 14 and hits the last key, and 21 wraps to 11, which is
    // back on the first.
    ExpectSamples(track, {{13, F1, 0.0}, {19, F0, 40.0}, {21, F0, 0.0}});

    // A loop of a spline: the wrapped frame in the second field.
    loop.set_interpolator(new GSplineDoubleInterpolator);
    GDoubleAnimationTrack spline;
    spline.set_interpolator(new GSplineDoubleInterpolator);
    AddKeys(spline, {{10, 0.0}, {14, 40.0}});
    // 111.5 is 11.5 + 20 · 5, so many periods away the loop must agree with the plain spline, half
    // frame included.
    EXPECT_DOUBLE_EQ(ValueAt(track, 111, F1), ValueAt(spline, 11, F1));
}

TEST(Loop, CopiesOwnTheirInnerInterpolator)
{
    // Two nested loops show that copying goes all the way down: the copy needs its own inner loop,
    // and that one a spline of its own. A shared pointer would tie the copy to the lifetime of the
    // source.
    GDoubleLoopInterpolator loop(new GDoubleLoopInterpolator(new GSplineDoubleInterpolator));
    GDoubleLoopInterpolator copy(loop);
    ASSERT_NE(copy.get_interpolator(), nullptr);
    EXPECT_NE(copy.get_interpolator(), loop.get_interpolator());
    auto* inner = dynamic_cast<GDoubleLoopInterpolator*>(copy.get_interpolator());
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(dynamic_cast<GSplineDoubleInterpolator*>(inner->get_interpolator()), nullptr);

    // The clone is released through GStreamable::destroy, so the unique_ptr is given that function
    // in place of plain delete.
    std::unique_ptr<GStreamable, void (*)(GStreamable*)> clone(loop.clone(true),
                                                               &GStreamable::destroy);
    auto* cloned = g_cast<GDoubleLoopInterpolator>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(g_cast<GDoubleLoopInterpolator>(cloned->get_interpolator()), nullptr);
}
