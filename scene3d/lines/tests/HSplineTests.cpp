// Hermite splines: derived and balanced tangents, arc length against a
// composite Simpson rule, splitting, the broken-line behaviour below two
// subdivisions, records, and lengths measured on several threads at once.
#include "scene3d/lines/HSpline.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace scenetest;

namespace
{
using Spline = Tree<HSpline>;

// The arc length of a Hermite segment by the composite Simpson rule over
// the speed, written out from the curve's derivative.
double SimpsonHermiteLength(const HVector3D& a, const HVector3D& b, int pieces)
{
    // The length of the curve's derivative at t. The weight of b.point is minus that of a.point,
    // so the two points share h00. At t = 0 only a.out_tangent remains (weights 0, 1, 0), at t = 1
    // only b.in_tangent (0, 0, 1); at t = 0.5 the weight h00 is -1.5, which gives 1.5 * (b.point -
    // a.point).
    auto speed = [&](double t)
    {
        const double h00 = 6 * t * t - 6 * t, h10 = 3 * t * t - 4 * t + 1, h11 = 3 * t * t - 2 * t;
        const Vector3D d = h00 * (a.point - b.point) + h10 * a.out_tangent + h11 * b.in_tangent;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    };
    const double h = 1.0 / pieces;
    // Both ends weigh 1, odd inner samples 4 and even ones 2. The pattern closes correctly only
    // for an even number of pieces; the callers pass 4000.
    double sum = speed(0) + speed(1);
    for (int k = 1; k < pieces; ++k)
        sum += (k % 2 ? 4 : 2) * speed(k * h);
    return sum * h / 3;
}

double SplineDistance(const Vector3D& a, const Vector3D& b)
{
    return (a - b).length();
}

// The smallest distance from p to the spline's curve, sampled finely.
double SplineDistanceToCurve(HSpline& spline, const Vector3D& p)
{
    // Sampling can only overestimate the true distance, so a bound that holds for the result holds
    // for the curve as well. Segments count from 1, and k runs to 2000 inclusive so that both ends
    // of each are sampled.
    double best = 1e300;
    for (unsigned short s = 1; s <= spline.segment_number(); ++s)
        for (int k = 0; k <= 2000; ++k)
            best = std::min(best, SplineDistance(spline.interpolation(s, k / 2000.0f), p));
    return best;
}
} // namespace

TEST(HSpline, DerivedTangentsAreBalancedAcrossEachSegment)
{
    // The expected values fit half the chord, d / 2, at the ends and half the distance between the
    // neighbours, 2d / 2 = d, in the middle, with the two tangents facing each other across a
    // segment both set to their mean, 3d / 4. The outermost tangents face no segment and stay d /
    // 2. For d = 2.5 that gives 1.25 and 1.875; the second spacing shows that the tangents scale
    // with the distance.
    for (double d : {1.0, 2.5})
    {
        Spline spline;
        for (int i = 0; i < 3; ++i)
            spline.insert_last(Vector3D(i * d, 0, 0));
        spline.create_tangent();
        const Vector3D x(1, 0, 0);
        EXPECT_LT(SplineDistance(spline.at(0)->in_tangent, x * (d / 2)), 1e-12);
        EXPECT_LT(SplineDistance(spline.at(0)->out_tangent, x * (3 * d / 4)), 1e-12);
        EXPECT_LT(SplineDistance(spline.at(1)->in_tangent, x * (3 * d / 4)), 1e-12);
        EXPECT_LT(SplineDistance(spline.at(1)->out_tangent, x * (3 * d / 4)), 1e-12);
        EXPECT_LT(SplineDistance(spline.at(2)->in_tangent, x * (3 * d / 4)), 1e-12);
        EXPECT_LT(SplineDistance(spline.at(2)->out_tangent, x * (d / 2)), 1e-12);
        EXPECT_TRUE(spline.check_continuity());
    }
    // A vertex whose neighbours coincide gets one-sided tangents.
    Spline back;
    for (const Vector3D& p : {Vector3D(0, 0, 0), Vector3D(2, 0, 0), Vector3D(0, 0, 0)})
        back.insert_last(p);
    back.create_tangent();
    // The neighbours' difference is zero here, so each side uses its own half chord: (2 - 0) / 2 =
    // 1 coming in and (0 - 2) / 2 = -1 going out. The two point in opposite directions, which is
    // the break that check_continuity reports.
    EXPECT_EQ(back.at(1)->in_tangent.x, 1.0);
    EXPECT_EQ(back.at(1)->out_tangent.x, -1.0);
    EXPECT_FALSE(back.check_continuity());
    // Two vertices have no inner vertex to break.
    Spline two;
    two.insert_last(Vector3D(0, 0, 0));
    two.insert_last(Vector3D(0, 3, 0));
    EXPECT_TRUE(two.check_continuity());
}

TEST(HSpline, ArcLengthsAgreeWithTheSimpsonRule)
{
    // With both tangents equal to the chord the derivative is (1, 0, 0) for every t, so the exact
    // length is known without integration.
    EXPECT_NEAR(HVector3D::line_length(HVector3D(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D()),
                                       HVector3D(Vector3D(1, 0, 0), Vector3D(), Vector3D(1, 0, 0)),
                                       0, 1),
                1.0, 1e-12);
    const HVector3D segments[][2] = {
        {HVector3D(Vector3D(0, 0, 0), Vector3D(3, 2, 0), Vector3D()),
         HVector3D(Vector3D(4, 1, 0), Vector3D(), Vector3D(0, -3, 1))},
        {HVector3D(Vector3D(-1, 2, 5), Vector3D(0, 0, 7), Vector3D()),
         HVector3D(Vector3D(3, 2, 0), Vector3D(), Vector3D(6, 1, -2))},
        {HVector3D(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D()),
         HVector3D(Vector3D(0, 1, 0), Vector3D(), Vector3D(-1, 0, 0))},
    };
    for (const auto& s : segments)
    {
        EXPECT_NEAR(HVector3D::line_length(s[0], s[1], 0, 1),
                    SimpsonHermiteLength(s[0], s[1], 4000), 1e-8);
        Spline spline;
        spline.insert_last(s[0].point);
        spline.insert_last(s[1].point);
        // set_tangents takes the incoming tangent first and the outgoing one second. The tangents
        // given as zero face no segment of this open two-point spline and do not affect its
        // length.
        spline.set_tangents(0, Vector3D(), s[0].out_tangent);
        spline.set_tangents(1, s[1].in_tangent, Vector3D());
        EXPECT_NEAR(spline.get_total_lenght(), SimpsonHermiteLength(s[0], s[1], 4000), 1e-5);
    }
}

TEST(HSpline, SplittingKeepsTheShape)
{
    // A straight segment at constant speed is split exactly.
    Spline straight;
    straight.insert_last(Vector3D(0, 0, 0));
    straight.insert_last(Vector3D(4, 0, 0));
    // Tangents equal to the chord give constant speed, so parameter 0.25 lies at x = 4 * 0.25 = 1.
    straight.set_tangents(0, Vector3D(4, 0, 0), Vector3D(4, 0, 0));
    straight.set_tangents(1, Vector3D(4, 0, 0), Vector3D(4, 0, 0));
    straight.insert_vertex(1, 0.25f);
    ASSERT_EQ(straight.points_number(), 3);
    EXPECT_LT(SplineDistance(straight.get_vertex(1), Vector3D(1, 0, 0)), 1e-6);
    // The first piece covers x from 0 to 1 evenly only if its tangents shrink with it, from 4 to 4
    // * 0.25 = 1. Tangents left at 4 would keep the ends and the middle but put k = 2 at about
    // 0.53 instead of 0.25.
    for (int k = 0; k <= 8; ++k)
        EXPECT_LT(SplineDistance(straight.interpolation(1, k / 8.0f), Vector3D(k / 8.0, 0, 0)),
                  1e-6);

    // A curved closed spline: every point of the new curve stays near the
    // old one, and the closing segment's split goes to the end.
    Spline loop;
    for (const Vector3D& p : {Vector3D(0, 0, 0), Vector3D(4, 0, 0), Vector3D(4, 4, 0)})
        loop.insert_last(p);
    loop.set_closed(1);
    loop.create_tangent();
    Spline original;
    original = loop;
    // The reference must be closed too, or points from the closing segment would be measured
    // against the two open segments only. Setting the flag here keeps the test independent of what
    // assignment does with it.
    original.set_closed(1);
    // Segment 0 stands for the closing segment of the moment.
    const float parameters[][2] = {{1, 0.3f}, {3, 0.5f}, {0, 0.6f}};
    for (const auto& p : parameters)
    {
        const bool closing = p[0] == 0;
        const unsigned short segment =
            closing ? loop.points_number() : static_cast<unsigned short>(p[0]);
        // Taken before the insertion, because afterwards the same segment number names only the
        // first part of the cut segment.
        const Vector3D split = loop.interpolation(segment, p[1]);
        loop.insert_vertex(segment, p[1]);
        // Read after the insertion, when the count already includes the new vertex, so the count
        // less one is its index.
        const unsigned short at = closing ? loop.points_number() - 1 : segment;
        EXPECT_LT(SplineDistance(loop.get_vertex(at), split), 1e-6) << segment;
    }
    ASSERT_EQ(loop.points_number(), 6);
    for (unsigned short s = 1; s <= loop.segment_number(); ++s)
        for (int k = 0; k <= 10; ++k)
            EXPECT_LT(SplineDistanceToCurve(original, loop.interpolation(s, k / 10.0f)), 0.05)
                << s << " " << k;
}

TEST(HSpline, BelowTwoSubdivisionsItIsABrokenLine)
{
    Spline spline;
    for (const Vector3D& p : {Vector3D(0, 0, 0), Vector3D(3, 0, 0), Vector3D(3, 4, 0)})
        spline.insert_last(p);
    // These tangents point across the segments, so the curve and the broken line differ clearly
    // once tangents count.
    spline.set_tangents(1, Vector3D(0, 9, 0), Vector3D(9, 0, 0));
    spline.set_subdivisions(1);
    EXPECT_FLOAT_EQ(spline.get_total_lenght(), 7);
    EXPECT_LT(SplineDistance(spline.interpolation(2, 0.5f), Vector3D(3, 2, 0)), 1e-9);
    spline.set_subdivisions(10);
    // The stored tangents take effect again: at t = 0.5 an outgoing tangent weighs 0.125, so the
    // one at vertex 1 shifts the middle of segment 2 by 9 * 0.125 = 1.125 in x. The total must
    // exceed 7, as no curve through the same vertices is shorter than its chords, 3 + 4.
    EXPECT_GT(SplineDistance(spline.interpolation(2, 0.5f), Vector3D(3, 2, 0)), 0.1);
    EXPECT_GT(spline.get_total_lenght(), 7);
}

TEST(HSpline, EdgesGiveDefinedAnswers)
{
    Spline empty;
    EXPECT_EQ(empty.get_total_lenght(), 0);
    EXPECT_EQ(empty.interpolation(1, 0.5f), Vector3D());
    HVector3D record;
    EXPECT_FALSE(empty.find_vertex(1, 0.5f, record));
    // Nothing is compared here; the call only has to return on a spline without vertices.
    empty.create_tangent();

    // A segment of no length: splitting it stores finite tangents.
    Spline point;
    point.insert_last(Vector3D(1, 1, 1));
    point.insert_last(Vector3D(1, 1, 1));
    EXPECT_EQ(point.get_total_lenght(), 0);
    point.insert_vertex(1, 0.5f);
    ASSERT_EQ(point.points_number(), 3);
    for (unsigned short i = 0; i < 3; ++i)
    {
        Vector3D in, out;
        point.get_tangents(i, in, out);
        // One sum covers six components: a NaN or an infinity in any of them leaves the sum not
        // finite, even when infinities of opposite sign meet.
        EXPECT_TRUE(std::isfinite(in.x + in.y + in.z + out.x + out.y + out.z)) << i;
    }
    // Three vertices of an open spline make segments 1 and 2, so 3 is past the end; the next call
    // has a valid segment but a parameter outside [0, 1].
    EXPECT_FALSE(point.find_vertex(3, 0.5f, record));
    EXPECT_FALSE(point.find_vertex(1, 1.5f, record));
}

TEST(HSpline, RecordsKeepTangentsAndRefuseBadOnes)
{
    Spline spline;
    for (const Vector3D& p : {Vector3D(0, 0, 0), Vector3D(3, 1, 0), Vector3D(5, 5, 2)})
        spline.insert_last(p);
    spline.create_tangent();
    spline.set_subdivisions(7);
    const std::string record = WriteRecord(spline);
    GOwned<HSpline> back(ReadRecord<HSpline>(record));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get_subdivisions(), 7);
    ASSERT_EQ(back->points_number(), 3);
    for (unsigned short i = 0; i < 3; ++i)
    {
        EXPECT_EQ(back->at(i)->point, spline.at(i)->point);
        EXPECT_EQ(back->at(i)->in_tangent, spline.at(i)->in_tangent);
        EXPECT_EQ(back->at(i)->out_tangent, spline.at(i)->out_tangent);
    }

    // Marked values found in the record and replaced: subdivisions out of
    // range and a tangent that is not a number are refused.
    Spline marked;
    marked.insert_last(Vector3D(0, 0, 0));
    marked.insert_last(Vector3D(1, 0, 0));
    marked.set_tangents(1, Vector3D(12345.678, 0, 0), Vector3D());
    marked.set_subdivisions(7777);
    const std::string good = WriteRecord(marked);
    // Works on a copy of the good record and overwrites the last place where the mark's bytes
    // occur. The value must have the mark's type, since its own size decides how many bytes are
    // written. The marks are unusual numbers so that the search does not stop at some other field.
    auto replaced = [&](const auto& mark, const auto& value)
    {
        std::string bytes = good;
        const std::string m(reinterpret_cast<const char*>(&mark), sizeof mark);
        const size_t at = bytes.rfind(m);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos)
            std::memcpy(&bytes[at], &value, sizeof value);
        return bytes;
    };
    const double mark = 12345.678;
    const uint32_t subdivisions = 7777;
    for (const std::string& bad :
         {replaced(subdivisions, uint32_t(-1)), replaced(subdivisions, uint32_t(1) << 30),
          replaced(mark, std::nan("")), replaced(mark, HUGE_VAL)})
    {
        impstream is(bad.data(), long(bad.size()));
        EXPECT_THROW(GOwned<GStreamable>(is.readPointer()), InvalidPStream_Exception);
    }
    GOwned<HSpline> kept(ReadRecord<HSpline>(good));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->at(1)->in_tangent.x, mark);
}

TEST(SplineLengthThreads, LengthsOnEightThreadsAgreeWithOne)
{
    std::vector<std::array<HVector3D, 2>> segments;
    // Every segment differs in its points and tangents, so a result mixed up between threads would
    // not match the expected one.
    for (int i = 0; i < 16; ++i)
        segments.push_back({HVector3D(Vector3D(i, 0, 0), Vector3D(1 + i, 2, -i), Vector3D()),
                            HVector3D(Vector3D(0, i, 1), Vector3D(), Vector3D(3, -i, 2))});
    std::vector<double> alone;
    for (const auto& s : segments)
        alone.push_back(HVector3D::line_length(s[0], s[1], 0, 1));
    // One result list per thread, all created before the threads start. Each thread appends only
    // to its own list and the outer vector never changes size, so no lock is needed.
    std::vector<std::vector<double>> results(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 20; ++round)
                    for (size_t k = 0; k < segments.size(); ++k)
                    {
                        // Each thread starts at a different segment, so at any moment they tend to
                        // measure different ones: thread 3 at k = 15 takes (15 + 3) % 16 = 2.
                        const size_t i = (k + size_t(t)) % segments.size();
                        const double l =
                            HVector3D::line_length(segments[i][0], segments[i][1], 0, 1);
                        // The first round stores the lengths in the order of k; later rounds must
                        // repeat them to the last bit. A difference is kept as -1, which no length
                        // can equal, so the check after the join fails.
                        if (round == 0)
                            results[size_t(t)].push_back(l);
                        else if (l != results[size_t(t)][k])
                            results[size_t(t)][k] = -1;
                    }
            });
    for (std::thread& thread : threads)
        thread.join();
    // Applies the same rotation to find the segment behind entry k. The comparison is exact
    // because the same computation on the same input must not depend on the thread.
    for (int t = 0; t < 8; ++t)
        for (size_t k = 0; k < segments.size(); ++k)
            EXPECT_EQ(results[size_t(t)][k], alone[(k + size_t(t)) % segments.size()]) << t;
}
