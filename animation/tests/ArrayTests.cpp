// Point-list tracks: the array value, its interpolation point by point,
// keys of different lengths, the implication and the stream.
#include "animation/tests/FamilyTestSupport.h"

#include "animation/GVec2DArrayAnimation.h"
#include "base/GException.h"

#include <gtest/gtest.h>

#include <vector>

using namespace animtest;

namespace
{
GVec2DArray Points(std::initializer_list<Vector2D> points)
{
    GVec2DArray a(int(points.size()));
    int i = 0;
    for (const Vector2D& p : points)
        a.set(i++, p);
    return a;
}

// Copies the points into a vector so that whole arrays can be compared with ==.
std::vector<Vector2D> Values(const GVec2DArray& a)
{
    return std::vector<Vector2D>(a.array(), a.array() + a.size());
}

GVec2DArray At(GVec2DArrayAnimationTrack& track, long frame,
               GAnimationTrack::Field field = GAnimationTrack::first_field)
{
    GVec2DArrayAnimPar out;
    // A failed evaluation is recorded but does not stop the test; the caller then gets whatever
    // value out holds.
    EXPECT_TRUE(track.get_parameter_for_frame(frame, out, field));
    return out.value;
}

void ExpectPoints(const GVec2DArray& a, std::initializer_list<Vector2D> expected,
                  double tolerance = 1e-12)
{
    // Stops this helper on a length mismatch, so the loop does not compare points that are not
    // there. The calling test still goes on.
    ASSERT_EQ(a.size(), int(expected.size()));
    int i = 0;
    for (const Vector2D& p : expected)
    {
        EXPECT_NEAR(a.get(i).x, p.x, tolerance) << "point " << i;
        EXPECT_NEAR(a.get(i).y, p.y, tolerance) << "point " << i;
        ++i;
    }
}
} // namespace

TEST(PointArray, ValueClass)
{
    // An array has at least one point: a requested size of 0 or -4 yields a single zero vector.
    GVec2DArray none(0);
    ExpectPoints(none, {{0, 0}});
    EXPECT_EQ(GVec2DArray(-4).size(), 1);
    GVec2DArray three = Points({{1, 1}, {2, 2}, {3, 3}});
    GVec2DArray five = Points({{1, 0}, {1, 0}, {1, 0}, {9, 9}, {9, 9}});
    // The result has the length of the shorter operand, whichever side it is on: 3 points from 3
    // and 5.
    ExpectPoints(three + five, {{2, 1}, {3, 2}, {4, 3}});
    ExpectPoints(five - three, {{0, -1}, {-1, -2}, {-2, -3}});
    // Indexes outside the array read zero and write nothing.
    EXPECT_EQ(three.get(3), Vector2D());
    EXPECT_EQ(three.get(-1), Vector2D());
    three.set(3, {7, 7});
    three.set(-1, {7, 7});
    ExpectPoints(three, {{1, 1}, {2, 2}, {3, 3}});
    // Assignment takes the source's count.
    three = five;
    EXPECT_EQ(three.size(), 5);
}

TEST(PointArray, LinearAndSplineTracks)
{
    GVec2DArrayAnimationTrack track;
    EXPECT_STREQ(track.getTrackNameForTypeInfo_(), "GVec2DArrayAnimationTrack");
    EXPECT_NE(dynamic_cast<GLinearDoubleArrayInterpolator*>(track.get_interpolator()), nullptr);
    track.insert_key(new GVec2DArrayAnimPar(0, Points({{0, 0}, {10, 0}})));
    track.insert_key(new GVec2DArrayAnimPar(10, Points({{10, 10}, {20, 10}})));
    // Frame 5 is halfway, so each point is the mean of its two keys. Outside the keys the nearest
    // one holds.
    ExpectPoints(At(track, 5), {{5, 5}, {15, 5}});
    ExpectPoints(At(track, -2), {{0, 0}, {10, 0}});
    ExpectPoints(At(track, 12), {{10, 10}, {20, 10}});

    // Two keys: the spline kinds give the linear values, eases included.
    track.at(0)->ease_from = 0.5;
    // Recorded after the ease is set, so the reference values include it. Entry f - 1 belongs to
    // frame f, taken at f + 0.5.
    std::vector<GVec2DArray> linear;
    for (long f = 1; f < 10; ++f)
        linear.push_back(At(track, f, GAnimationTrack::second_field));
    // The casts give both list elements one pointer type; without them the braced list has no
    // deducible element type.
    for (GVec2DArrayInterpolator* i :
         {static_cast<GVec2DArrayInterpolator*>(new GSplineDoubleArrayInterpolator),
          static_cast<GVec2DArrayInterpolator*>(new GHermitSplineDoubleArrayInterpolator)})
    {
        track.set_interpolator(i);
        for (long f = 1; f < 10; ++f)
        {
            GVec2DArray s = At(track, f, GAnimationTrack::second_field);
            for (int j = 0; j < 2; ++j)
            {
                EXPECT_NEAR(s.get(j).x, linear[f - 1].get(j).x, 1e-12);
                EXPECT_NEAR(s.get(j).y, linear[f - 1].get(j).y, 1e-12);
            }
        }
    }

    // The step interpolator copies the whole key.
    track.set_interpolator(new GStepDoubleArrayInterpolator);
    GVec2DArrayAnimPar out;
    ASSERT_TRUE(track.get_parameter_for_frame(7, out, GAnimationTrack::first_field));
    // The ease shows that more than the value is copied from the key at frame 0, while the frame
    // becomes the requested 7.
    EXPECT_EQ(out.ease_from, 0.5);
    EXPECT_EQ(out.frame, 7);
    ExpectPoints(out.value, {{0, 0}, {10, 0}});
}

TEST(PointArray, EachPointFollowsTheDoubleFamily)
{
    // One point per key: x and y animate as two double tracks would.
    const long frames[] = {0, 3, 11, 20, 24};
    const Vector2D points[] = {{0, 5}, {2, -1}, {7, 4}, {1, 1}, {-3, 0}};
    GVec2DArrayAnimationTrack track;
    GDoubleAnimationTrack xs, ys;
    for (int k = 0; k < 5; ++k)
    {
        auto* key = new GVec2DArrayAnimPar(frames[k], Points({points[k]}));
        // Runs from -0.2 at the first key to 0.2 at the last. Continuity and bias also differ
        // between keys, so a parameter taken from the wrong key would show up in the comparison.
        key->tension = 0.1 * k - 0.2;
        key->continuity = k == 2 ? 0.4 : 0;
        key->bias = k == 3 ? -0.5 : 0.1;
        track.insert_key(key);
        for (GDoubleAnimationTrack* t : {&xs, &ys})
        {
            // The double keys get the same frame and shape parameters, which leaves the handling
            // of the array as the only possible source of a difference.
            auto* d =
                new GDoubleAnimatableParameter(frames[k], t == &xs ? points[k].x : points[k].y);
            d->tension = key->tension;
            d->continuity = key->continuity;
            d->bias = key->bias;
            t->insert_key(d);
        }
    }
    track.set_interpolator(new GHermitSplineDoubleArrayInterpolator);
    xs.set_interpolator(new GHermitSplineDoubleInterpolator);
    ys.set_interpolator(new GHermitSplineDoubleInterpolator);
    // The second field makes these times run from -0.5 to 25.5, covering the stretch before the
    // first key and the one after the last, as well as the key frames themselves.
    for (long f = -1; f <= 25; ++f)
    {
        GVec2DArray a = At(track, f, GAnimationTrack::second_field);
        ASSERT_EQ(a.size(), 1);
        EXPECT_NEAR(a.get(0).x, ValueAt(xs, f, GAnimationTrack::second_field), 1e-12);
        EXPECT_NEAR(a.get(0).y, ValueAt(ys, f, GAnimationTrack::second_field), 1e-12);
    }
}

TEST(PointArray, KeysOfDifferentLengths)
{
    GVec2DArrayAnimationTrack track;
    track.insert_key(new GVec2DArrayAnimPar(0, Points({{0, 0}, {10, 0}, {20, 0}})));
    track.insert_key(new GVec2DArrayAnimPar(10, Points({{10, 10}})));
    track.insert_key(new GVec2DArrayAnimPar(20, Points({{0, 0}, {4, 4}, {8, 8}, {9, 9}})));
    // Between keys of 3 and 1 points: the common point only.
    ExpectPoints(At(track, 5), {{5, 5}});
    // The shorter key may be on either side: here {10, 10} comes first and the four-point key
    // second, and halfway gives {5, 5}.
    ExpectPoints(At(track, 15), {{5, 5}});
    for (GVec2DArrayInterpolator* i :
         {static_cast<GVec2DArrayInterpolator*>(new GSplineDoubleArrayInterpolator),
          static_cast<GVec2DArrayInterpolator*>(new GHermitSplineDoubleArrayInterpolator)})
    {
        track.set_interpolator(i);
        // The spline kinds are held to the same common length, although they may also look at
        // neighbouring keys that have more points.
        EXPECT_EQ(At(track, 5).size(), 1);
        EXPECT_EQ(At(track, 15).size(), 1);
    }
    // The keys themselves keep their points.
    EXPECT_EQ(track.at(0)->value.size(), 3);
    EXPECT_EQ(track.at(2)->value.size(), 4);

    // The implication adds (1, 2) to the first point of every key; the
    // other points of longer keys stay.
    GLinearDoubleArrayImplication().implicate(track, GVec2DArrayAnimPar(5, Points({{1, 1}})),
                                              GVec2DArrayAnimPar(5, Points({{2, 3}, {8, 8}})));
    // The change is {2, 3} less {1, 1}. The interpolated value has only one point, so the present
    // value's second point {8, 8} has no partner and plays no part.
    ExpectPoints(track.at(0)->value, {{1, 2}, {10, 0}, {20, 0}});
    ExpectPoints(track.at(1)->value, {{11, 12}});
    ExpectPoints(track.at(2)->value, {{1, 2}, {4, 4}, {8, 8}, {9, 9}});
}

TEST(PointArray, Streams)
{
    GVec2DArrayAnimationTrack track;
    auto* key = new GVec2DArrayAnimPar(3, Points({{1.5, -2}, {3, 4}, {0.25, 8}}));
    key->continuity = -0.5;
    track.insert_key(key);
    track.insert_key(new GVec2DArrayAnimPar(8, Points({{9, 9}})));
    track.set_interpolator(new GSplineDoubleArrayInterpolator);
    GVec2DArrayAnimationTrack read;
    ReadTrackBytes(read, TrackBytesOf(track));
    ASSERT_EQ(read.getCount(), 2);
    // Compared without a tolerance, since a round trip through the stream must give back the same
    // numbers.
    EXPECT_EQ(Values(read.at(0)->value), Values(track.at(0)->value));
    EXPECT_EQ(Values(read.at(1)->value), Values(track.at(1)->value));
    EXPECT_EQ(read.at(0)->continuity, -0.5);
    // A new track starts with the linear interpolator, so finding the spline one proves that its
    // kind was read from the stream.
    EXPECT_NE(dynamic_cast<GSplineDoubleArrayInterpolator*>(read.get_interpolator()), nullptr);

    // The array's own form: a 32-bit count, then the vectors.
    auto arrayBytes = [](int32_t count, int vectors)
    {
        // Count and number of vectors are separate arguments, so that a stored count can disagree
        // with the data that follows it.
        return Written(
            [&](opstream& os)
            {
                os.writeDWord(uint32_t(count));
                for (int i = 0; i < vectors; ++i)
                    os << Vector2D(i, -i);
            });
    };
    auto readArray = [](const std::string& bytes, GVec2DArray& a)
    {
        impstream is(bytes.data(), long(bytes.size()));
        is >> a;
    };
    GVec2DArray a = Points({{5, 5}, {6, 6}});
    readArray(arrayBytes(3, 3), a);
    // The two old points are replaced and the array grows to the stored count of three.
    ExpectPoints(a, {{0, 0}, {1, -1}, {2, -2}});
    // No vectors stored: one zero vector.
    for (int32_t count : {0, -7})
    {
        // The array starts with two points, so the check also shows that the old contents are
        // dropped. A negative count is treated like 0 and does not throw.
        GVec2DArray b = Points({{5, 5}, {6, 6}});
        readArray(arrayBytes(count, 0), b);
        ExpectPoints(b, {{0, 0}});
    }
    // Counts the data cannot hold are refused, and the array stays.
    for (int32_t count : {4, 1 << 30, INT32_MAX})
    {
        // Three vectors follow each count. 4 asks for just one too many, while the large counts
        // would overflow a 32-bit byte size even at 4 bytes per vector. The array is rebuilt on
        // each pass, so one failure cannot affect the next check.
        GVec2DArray c = Points({{5, 5}, {6, 6}});
        EXPECT_THROW(readArray(arrayBytes(count, 3), c), InvalidPStream_Exception) << count;
        ExpectPoints(c, {{5, 5}, {6, 6}});
    }
    // A truncated key in a track: the track is refused.
    std::string bytes = TrackBytesOf(track);
    GVec2DArrayAnimationTrack broken;
    EXPECT_THROW(ReadTrackBytes(broken, bytes.substr(0, 60)), InvalidPStream_Exception);
    // The failed read must leave no keys behind, neither whole nor half-read ones.
    EXPECT_EQ(broken.getCount(), 0);
}
