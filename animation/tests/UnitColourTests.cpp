// Unit-scaled doubles (scaled when read) and colour tracks, component by
// component, with values worked out by hand.
#include "animation/tests/FamilyTestSupport.h"

#include "animation/GFColorAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "base/GSUSInfo.h"

#include <gtest/gtest.h>

using namespace animtest;

namespace
{
/// Sets the input scale for a test and puts 1 back.
struct InputScaleGuard
{
    // The setter is given the wanted factor times Scale(), while the getter, as the test below
    // asserts, then reads back the factor alone: 100 for a guard of 100.
    explicit InputScaleGuard(double scale) { GSUSInfo::InputScale(scale * GSUSInfo::Scale()); }
    // Passing Scale() by itself means a factor of 1. The earlier factor is not remembered, so a
    // guard nested in another would leave 1 behind for the outer one.
    ~InputScaleGuard() { GSUSInfo::InputScale(GSUSInfo::Scale()); }
};

// The check inside is EXPECT_TRUE because gtest's ASSERT macros need a function returning void.
// After a failed lookup the colour in out is still returned, so later comparisons may fail as
// well.
GFColor ColorAt(GFColorAnimationTrack& track, long frame)
{
    GFColorAnimatableParameter out;
    EXPECT_TRUE(track.get_parameter_for_frame(frame, out, GAnimationTrack::first_field));
    return out.value;
}

void AddColor(GFColorAnimationTrack& track, long frame, GFColor c)
{
    track.insert_key(new GFColorAnimatableParameter(frame, c));
}

// The expected numbers are doubles but the colours are built from float literals: 0.2f is about
// 3e-9 away from 0.2, so an exact comparison would fail.
void ExpectColor(const GFColor& c, double r, double g, double b, double tolerance = 1e-6)
{
    EXPECT_NEAR(c.red, r, tolerance);
    EXPECT_NEAR(c.green, g, tolerance);
    EXPECT_NEAR(c.blue, b, tolerance);
}
} // namespace

TEST(UnitScaledDouble, ValuesAreScaledOnReadOnly)
{
    GSUSDoubleAnimatableParameter key(7, 2.5);
    key.tension = 0.25;
    // The size adds up as 1 + (1 + 4 + 5·8) + 8 = 54, so the frame takes four bytes in the stream,
    // whatever the size of long on the platform.
    std::string bytes = Written([&](opstream& os) { key.write(os); });
    // Byte, key record (byte, frame, five doubles), value.
    EXPECT_EQ(bytes.size(), 54u);

    // Created after the first key is written and alive to the end of the test, so the track below
    // is both written and read at a factor of 100.
    InputScaleGuard scale(100);
    ASSERT_DOUBLE_EQ(GSUSInfo::InputScale(), 100.0);
    GSUSDoubleAnimatableParameter back;
    impstream is(bytes.data(), long(bytes.size()));
    back.read(is);
    EXPECT_EQ(back.value, 250.0);
    EXPECT_EQ(back.frame, 7);
    EXPECT_EQ(back.tension, 0.25);

    // A whole track: every key scaled, frames untouched, written unscaled.
    GSUSDoubleAnimationTrack track;
    track.insert_key(new GSUSDoubleAnimatableParameter(0, 1.5));
    track.insert_key(new GSUSDoubleAnimatableParameter(10, -4));
    // Written with the factor at 100 on purpose. Reading 1.5 back as 150 shows that only the read
    // multiplies: scaling on both sides would give 15000, and dividing on write would give 1.5.
    std::string trackBytes = TrackBytesOf(track);
    GSUSDoubleAnimationTrack read;
    ReadTrackBytes(read, trackBytes);
    ASSERT_EQ(read.getCount(), 2);
    EXPECT_EQ(read.at(0)->value, 150.0);
    EXPECT_EQ(read.at(1)->value, -400.0);
    EXPECT_EQ(read.at(1)->frame, 10);
    EXPECT_NE(dynamic_cast<GLinearSUSDoubleInterpolator*>(read.get_interpolator()), nullptr);
    EXPECT_NE(dynamic_cast<GLinearSUSDoubleImplication*>(read.get_implication()), nullptr);
}

TEST(UnitScaledDouble, FollowsTheDoubleFamily)
{
    // Same keys, spacing and settings on both kinds of track: every
    // interpolator gives the double family's values.
    struct KeyData
    {
        long frame;
        double value, tension, continuity, bias, ease_to, ease_from;
    };
    // The gaps of 4, 9 and 7 frames differ, and the settings are mostly non-zero, so a formula
    // that ignored spacing or mixed up two settings would show.
    const KeyData keys[] = {{0, 1, 0.2, -0.3, 0.1, 0, 0.3},
                            {4, 5, 0, 0, 0, 0.2, 0},
                            {13, -2, -0.4, 0.5, -0.2, 0, 0},
                            {20, 3, 0, 0, 0.6, 0.5, 0}};
    // Generic over track and key type, so both tracks get identical settings from one table. The
    // settings are filled in before the key is inserted.
    auto fill = [&](auto& track, auto make)
    {
        for (const KeyData& k : keys)
        {
            auto* key = make(k.frame, k.value);
            key->tension = k.tension;
            key->continuity = k.continuity;
            key->bias = k.bias;
            key->ease_to = k.ease_to;
            key->ease_from = k.ease_from;
            track.insert_key(key);
        }
    };
    GDoubleAnimationTrack reference;
    fill(reference, [](long f, double v) { return new GDoubleAnimatableParameter(f, v); });
    GSUSDoubleAnimationTrack track;
    fill(track, [](long f, double v) { return new GSUSDoubleAnimatableParameter(f, v); });

    struct Pair
    {
        GDoubleInterpolator* reference;
        GSUSDoubleInterpolator* unit;
    };
    const Pair pairs[] = {
        {new GStepDoubleInterpolator, new GStepSUSDoubleInterpolator},
        {new GLinearDoubleInterpolator, new GLinearSUSDoubleInterpolator},
        {new GSplineDoubleInterpolator, new GSplineSUSDoubleInterpolator},
        {new GHermitSplineDoubleInterpolator, new GHermitSplineSUSDoubleInterpolator}};
    for (const Pair& p : pairs)
    {
        reference.set_interpolator(p.reference);
        track.set_interpolator(p.unit);
        // The range runs two frames past the keys at 0 and 20, so times outside the track are
        // compared too. Truncation matters there: frame -2 in the second field is time -1.5 and
        // gives -1, where rounding down would give -2.
        for (long frame = -2; frame <= 22; ++frame)
            for (auto field : {GAnimationTrack::first_field, GAnimationTrack::second_field})
            {
                GSUSDoubleAnimatableParameter out;
                ASSERT_TRUE(track.get_parameter_for_frame(frame, out, field));
                // Compared exactly, without a tolerance, so both families have to give the same
                // double, not merely a close one.
                EXPECT_EQ(out.value, ValueAt(reference, frame, field))
                    << p.unit->getMetaClass()->getName() << " frame " << frame;
                // The time truncated toward zero.
                EXPECT_EQ(out.frame, long(double(frame) +
                                          (field == GAnimationTrack::second_field ? 0.5 : 0.0)));
            }
    }

    // The implication shifts every key by current − interpolated.
    GSUSDoubleAnimatableParameter interpolated(4, 5), current(4, 7.5);
    // The shift is 7.5 − 5 = 2.5, which takes the first key from 1 to 3.5 and the last from 3 to
    // 5.5.
    track.typed_implication()->implicate(track, interpolated, current);
    EXPECT_EQ(track.at(0)->value, 3.5);
    EXPECT_EQ(track.at(3)->value, 5.5);
}

TEST(ColourTrack, LinearPerComponent)
{
    GFColorAnimationTrack track;
    EXPECT_STREQ(track.getTrackNameForTypeInfo_(), "GFColorAnimationTrack");
    EXPECT_NE(dynamic_cast<GLinearFColorInterpolator*>(track.get_interpolator()), nullptr);
    AddColor(track, 0, GFColor(0, 0, 0));
    AddColor(track, 10, GFColor(1, 0.5f, 0));
    ExpectColor(ColorAt(track, 5), 0.5, 0.25, 0);
    ExpectColor(ColorAt(track, 2), 0.2, 0.1, 0);
    // Outside the keys the end colours hold; the line through them is not extended.
    ExpectColor(ColorAt(track, -4), 0, 0, 0);
    ExpectColor(ColorAt(track, 30), 1, 0.5, 0);

    // New keys start black.
    GFColorAnimatableParameter fresh;
    ExpectColor(fresh.value, 0, 0, 0, 0);
}

TEST(ColourTrack, SplineOvershootsWithoutClamping)
{
    GFColorAnimationTrack track;
    track.set_interpolator(new GSplineFColorInterpolator);
    AddColor(track, 0, GFColor(0, 0, 0));
    AddColor(track, 10, GFColor(1, 1, 1));
    // Repeating the colour of frame 10 makes the second segment's chord zero, so any rise above 1
    // there comes from the tangent at frame 10 alone.
    AddColor(track, 20, GFColor(1, 1, 1));
    // Second segment: tangent 10·(1 − 0)/20 = 0.5 leaving frame 10, the
    // chord 0 at the end; at u = 0.3 the value is 1 + 0.5·u(1 − u)² = 1.0735.
    ExpectColor(ColorAt(track, 13), 1.0735, 1.0735, 1.0735);
    // First segment: chord 1 leaving frame 0, 0.5 arriving at frame 10;
    // at u = 0.5: 0.5 + 0.125·1 − 0.125·0.5 = 0.5625.
    ExpectColor(ColorAt(track, 5), 0.5625, 0.5625, 0.5625);

    // Kochanek-Bartels with every setting 0 is the same curve.
    track.set_interpolator(new GHermitSplineFColorInterpolator);
    ExpectColor(ColorAt(track, 13), 1.0735, 1.0735, 1.0735);
    ExpectColor(ColorAt(track, 5), 0.5625, 0.5625, 0.5625);
}

TEST(ColourTrack, ComponentsAreIndependentAndStreamed)
{
    GFColorAnimationTrack track;
    track.set_interpolator(new GSplineFColorInterpolator);
    AddColor(track, 0, GFColor(0.2f, 1, 0));
    AddColor(track, 10, GFColor(0.2f, 0, 0));
    AddColor(track, 20, GFColor(0.2f, 1, 1));
    // At frame 15 (u = 0.5; weights h00 = h01 = 0.5, h10 = 0.125,
    // h11 = −0.125): red is constant; green (1, 0, 1) has m0 = 0, m1 = 1:
    // 0.5 − 0.125 = 0.375; blue (0, 0, 1) has m0 = 0.5, m1 = 1:
    // 0.5 + 0.0625 − 0.125 = 0.4375.
    GFColor c = ColorAt(track, 15);
    EXPECT_NEAR(c.red, 0.2, 1e-6);
    EXPECT_NEAR(c.green, 0.375, 1e-6);
    EXPECT_NEAR(c.blue, 0.4375, 1e-6);

    GFColorAnimatableParameter interpolated(5, GFColor(0.5f, 0.5f, 0.5f));
    GFColorAnimatableParameter current(5, GFColor(0.75f, 0.5f, 0.25f));
    // The shift is (0.25, 0, −0.25) per component: red goes from 0.2 to 0.45, and the first key's
    // blue from 0 to −0.25, which is kept unclamped. This changes the keys, so the curve has to be
    // sampled before it.
    GLinearFColorImplication().implicate(track, interpolated, current);
    ExpectColor(track.at(0)->value, 0.45, 1, -0.25);
    ExpectColor(track.at(2)->value, 0.45, 1, 0.75);

    std::string bytes = TrackBytesOf(track);
    GFColorAnimationTrack read;
    ReadTrackBytes(read, bytes);
    ASSERT_EQ(read.getCount(), 3);
    for (long i = 0; i < 3; ++i)
        EXPECT_EQ(read.at(i)->value, track.at(i)->value);
    // A fresh colour track starts with the linear interpolator, so finding the spline here shows
    // that the interpolator's type travelled in the stream.
    EXPECT_NE(dynamic_cast<GSplineFColorInterpolator*>(read.get_interpolator()), nullptr);
}
