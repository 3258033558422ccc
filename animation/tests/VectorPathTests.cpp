// Vector tracks as paths: segment and track lengths against the lengths of
// fine polylines through the interpolated positions, and constant-velocity
// re-timing.
#include "animation/tests/FamilyTestSupport.h"

#include "animation/GVector3DAnimation.h"

#include <gtest/gtest.h>

#include <vector>

using namespace animtest;

namespace
{
struct VKey
{
    long frame;
    Vector3D p;
    double tension = 0, continuity = 0, bias = 0;
};

void Fill(GVector3DAnimationTrack& track, std::initializer_list<VKey> keys)
{
    for (const VKey& k : keys)
    {
        auto* key = new GVector3DAnimatableParameter(k.frame, k.p);
        key->tension = k.tension;
        key->continuity = k.continuity;
        key->bias = k.bias;
        track.insert_key(key);
    }
}

Vector3D PositionAt(GVector3DAnimationTrack& track, int index, double time)
{
    GVector3DAnimatableParameter out;
    EXPECT_TRUE(track.typed_interpolator()->interpolate(time, track, index, out));
    return out.value;
}

double Polyline(GVector3DAnimationTrack& track, int index, int pieces)
{
    double f0 = track.at(index)->frame, f1 = track.at(index + 1)->frame;
    double length = 0;
    Vector3D last = track.at(index)->value;
    for (int s = 1; s <= pieces; ++s)
    {
        // The end point itself is the key; the interpolator is asked only
        // inside the segment.
        Vector3D p = s == pieces ? track.at(index + 1)->value
                                 : PositionAt(track, index, f0 + (f1 - f0) * s / pieces);
        length += std::sqrt((p - last).sqlength());
        last = p;
    }
    return length;
}

/// The segment's length from polylines of n and 2n pieces, extrapolated
/// (the polyline's error falls with the square of the piece length).
double IndependentLength(GVector3DAnimationTrack& track, int index)
{
    double coarse = Polyline(track, index, 4000);
    double fine = Polyline(track, index, 8000);
    return (4 * fine - coarse) / 3;
}

std::vector<long> Frames(const GVector3DAnimationTrack& track)
{
    std::vector<long> f;
    for (long i = 0; i < track.getCount(); ++i)
        f.push_back(track.at(i)->frame);
    return f;
}
} // namespace

TEST(VectorPath, LinearLengthsAndEnds)
{
    GVector3DAnimationTrack track;
    EXPECT_NE(dynamic_cast<GHermitSplineVector3DInterpolator*>(track.get_interpolator()), nullptr);
    track.set_interpolator(new GLinearVector3DInterpolator);
    Fill(track, {{0, {0, 0, 0}}});
    EXPECT_EQ(track.get_track_length(), 0.0);
    Fill(track, {{10, {3, 4, 0}}, {20, {3, 4, 12}}});
    EXPECT_DOUBLE_EQ(track.get_track_length(), 17.0);
    EXPECT_DOUBLE_EQ(track.get_segment_length(0), 5.0);
    EXPECT_EQ(track.get_segment_length(2), 0.0);
    EXPECT_EQ(track.get_segment_length(-1), 0.0);

    // The step interpolator jumps but measures the same chords.
    track.set_interpolator(new GStepVector3DInterpolator);
    EXPECT_DOUBLE_EQ(track.get_track_length(), 17.0);
    track.set_interpolator(nullptr);
    EXPECT_EQ(track.get_track_length(), 0.0);

    // Two keys: both spline kinds use the chord as both tangents.
    GVector3DAnimationTrack two;
    Fill(two, {{0, {1, 1, 1}}, {7, {4, 5, 13}}});
    EXPECT_NEAR(two.get_track_length(), 13.0, 1e-9);
    two.set_interpolator(new GSplineVector3DInterpolator);
    EXPECT_NEAR(two.get_track_length(), 13.0, 1e-9);
}

TEST(VectorPath, CurveLengthsMatchPolylines)
{
    GVector3DAnimationTrack track;
    Fill(track, {{0, {0, 0, 0}},
                 {8, {5, 3, 1}, 0.3, -0.2, 0.4},
                 {20, {9, -2, 4}, -0.5, 0.1, -0.3},
                 {26, {12, 6, -3}}});
    for (GVector3DInterpolator* interpolator :
         {static_cast<GVector3DInterpolator*>(new GHermitSplineVector3DInterpolator),
          static_cast<GVector3DInterpolator*>(new GSplineVector3DInterpolator)})
    {
        track.set_interpolator(interpolator);
        double total = 0;
        for (int i = 0; i < 3; ++i)
        {
            double expected = IndependentLength(track, i);
            double chord = std::sqrt((track.at(i + 1)->value - track.at(i)->value).sqlength());
            EXPECT_GT(expected, chord);
            EXPECT_NEAR(track.get_segment_length(i), expected, 1e-8 * expected)
                << interpolator->getMetaClass()->getName() << " segment " << i;
            total += expected;
        }
        EXPECT_NEAR(track.get_track_length(), total, 1e-8 * total);
    }

    // The core: a curve from a to b with the chord as both tangents is the
    // straight segment.
    Vector3D a(1, 2, 3), b(4, 6, 3);
    EXPECT_NEAR(LengthOfSplineInterpolateSegment(a, b, b - a, b - a), 5.0, 1e-9);
    EXPECT_EQ(LengthOfSplineInterpolateSegment(a, a, Vector3D(), Vector3D()), 0.0);
}

TEST(ConstantVelocity, ConsecutiveFramesAndBadIndexesStay)
{
    GVector3DAnimationTrack track;
    track.set_interpolator(new GLinearVector3DInterpolator);
    Fill(track, {{0, {0, 0, 0}}, {1, {50, 0, 0}}, {2, {51, 0, 0}}});
    track.at(1)->ease_to = 0.5;
    AnimationFunctions::MakeConstantVelosity(track, 0, 2);
    EXPECT_EQ(Frames(track), (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(track.at(1)->ease_to, 0.5);
    AnimationFunctions::MakeConstantVelosity(track, -1, 2);
    AnimationFunctions::MakeConstantVelosity(track, 0, 3);
    EXPECT_EQ(Frames(track), (std::vector<long>{0, 1, 2}));

    // A stretch that does not move has no speed to even out.
    GVector3DAnimationTrack still;
    Fill(still, {{0, {1, 1, 1}}, {3, {1, 1, 1}}, {30, {1, 1, 1}}});
    still.at(1)->ease_from = 0.4;
    AnimationFunctions::MakeConstantVelosity(still, 0, 2);
    EXPECT_EQ(Frames(still), (std::vector<long>{0, 3, 30}));
    EXPECT_EQ(still.at(1)->ease_from, 0.4);
}

TEST(ConstantVelocity, LinearRetimingAndBlockedKeys)
{
    // Lengths 90 and 10 over 100 frames: the middle key moves to 90, and
    // the eases of the stretch are cleared (the indexes in either order).
    GVector3DAnimationTrack track;
    track.set_interpolator(new GLinearVector3DInterpolator);
    Fill(track, {{0, {0, 0, 0}}, {10, {90, 0, 0}}, {100, {100, 0, 0}}});
    track.at(0)->ease_from = 0.3;
    track.at(1)->ease_to = 0.2;
    track.at(1)->ease_from = 0.6;
    track.at(2)->ease_to = 0.1;
    track.at(0)->ease_to = 0.7; // outside the stretch's segments
    AnimationFunctions::MakeConstantVelosity(track, 2, 0);
    EXPECT_EQ(Frames(track), (std::vector<long>{0, 90, 100}));
    EXPECT_EQ(track.at(0)->ease_from, 0);
    EXPECT_EQ(track.at(1)->ease_to, 0);
    EXPECT_EQ(track.at(1)->ease_from, 0);
    EXPECT_EQ(track.at(2)->ease_to, 0);
    EXPECT_EQ(track.at(0)->ease_to, 0.7);

    // Targets 0, 8, 9, 10 for keys at 0, 1, 2, 10: the second key is held
    // by the third in the first pass and follows it in the next.
    GVector3DAnimationTrack held;
    held.set_interpolator(new GLinearVector3DInterpolator);
    Fill(held, {{0, {0, 0, 0}}, {1, {8, 0, 0}}, {2, {9, 0, 0}}, {10, {10, 0, 0}}});
    AnimationFunctions::MakeConstantVelosity(held, 0, 3);
    EXPECT_EQ(Frames(held), (std::vector<long>{0, 8, 9, 10}));

    // Targets 0, 0, 0, 10: the inner keys stop one frame short of their
    // neighbours.
    GVector3DAnimationTrack crowded;
    crowded.set_interpolator(new GLinearVector3DInterpolator);
    Fill(crowded, {{0, {0, 0, 0}}, {3, {0.1, 0, 0}}, {6, {0.2, 0, 0}}, {10, {10, 0, 0}}});
    AnimationFunctions::MakeConstantVelosity(crowded, 0, 3);
    EXPECT_EQ(Frames(crowded), (std::vector<long>{0, 1, 2, 10}));
}

TEST(ConstantVelocity, HermitePathTargets)
{
    // A stretch inside a longer track: keys 1 ... 4 of six.
    GVector3DAnimationTrack track;
    Fill(track, {{-10, {-5, 0, 0}},
                 {0, {0, 0, 0}},
                 {10, {2, 7, 0}, 0.2, 0, 0.3},
                 {40, {3, 8, 1}},
                 {50, {20, 0, 2}, -0.3, 0.2, 0},
                 {70, {25, 1, 2}}});
    // Independent lengths of the stretch's segments, before re-timing.
    std::vector<double> along{0};
    for (int i = 1; i < 4; ++i)
        along.push_back(along.back() + IndependentLength(track, i));
    double total = along.back();
    std::vector<long> expected{-10, 0};
    for (int j = 1; j < 4; ++j)
    {
        double t = 50 * along[j] / total;
        ASSERT_GT(std::fabs(t - std::floor(t) - 0.5), 1e-6) << "a target on a rounding edge";
        expected.push_back(long(std::floor(t + 0.5)));
    }
    expected.push_back(70);
    // Strictly increasing targets: no key is held by a neighbour.
    ASSERT_LT(expected[2], expected[3]);
    ASSERT_LT(expected[3], expected[4]);

    ASSERT_NE(Frames(track), expected);
    AnimationFunctions::MakeConstantVelosity(track, 1, 4);
    EXPECT_EQ(Frames(track), expected);
}
