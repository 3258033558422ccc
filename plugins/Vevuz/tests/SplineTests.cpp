/*
 * Checks linear and cubic splines that are evaluated at an x from 0 to 1, the fraction of the arc
 * length. The helpers at the top build a solved spline from a point list and compare vectors, so a
 * test mostly states points and expected values. The first groups cover the ends of the range,
 * segment lookup and the cubic's shape, and later ones cover editing. The last group writes
 * records byte by byte with its own writer and holds the spline's stream code against them.
 * Throughout, points, tension and boundary data go in before coefficients(), which derives what
 * evaluation uses.
 */
#include "plugins/Vevuz/Splines.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Appends by setting at the current count, then solves once at the end. An empty list skips the
// loop, so coefficients() also has to cope with a spline of no points.
template <class Spline> std::unique_ptr<Spline> MakeSpline(const std::vector<Vector3D>& points)
{
    auto spline = std::make_unique<Spline>();
    for (const Vector3D& p : points)
        spline->set_point(spline->get_number_points(), p);
    spline->coefficients();
    return spline;
}

// Starts from hint 0 at each call, so no result depends on an earlier lookup. A CubicSpline binds
// to the base reference too, which lets one helper serve both kinds.
Vector3D At(LinearSpline& spline, double x)
{
    int hint = 0;
    return spline.interpolate(x, hint);
}

void ExpectNear(const Vector3D& a, const Vector3D& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Rejects NaN and infinities only. The no-point value is a large but finite number, so it passes
// here and needs its own comparison.
bool Finite(const Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The chords are about 41.3, 50.0 and 51.1 long, 142.4 in all, so on the polyline the inner points
// sit near x = 0.290 and 0.641.
const std::vector<Vector3D> kBend = {{0, 0, 0}, {40, 10, 2}, {70, 50, 0}, {80, 100, -3}};
} // namespace

// Where x falls in no segment every evaluation answers the one no-point
// value; x = 1 itself is the last point.
TEST(SplineEnds, NoPointOutsideEverySegment)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3D> points;
        double x;
        // True when x selects a segment. A single point makes no segment, so it is false there
        // even at x = 0.
        bool inside;
    };
    const std::vector<Case> cases = {
        {"end of a bend", kBend, 1.0, true},
        {"just past the end", kBend, 1.0 + 1e-9, false},
        {"before the start", kBend, -1e-9, false},
        {"empty at 0", {}, 0.0, false},
        {"empty at 1", {}, 1.0, false},
        {"one point at 0", {{5, 5, 5}}, 0.0, false},
        {"one point at 1", {{5, 5, 5}}, 1.0, false},
        {"one point midway", {{5, 5, 5}}, 0.5, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto linear = MakeSpline<LinearSpline>(c.points);
        auto cubic = MakeSpline<CubicSpline>(c.points);
        int hint = 0;
        if (c.inside)
        {
            ExpectNear(At(*linear, c.x), c.points.back(), 1e-9);
            ExpectNear(At(*cubic, c.x), c.points.back(), 1e-9);
            EXPECT_TRUE(Finite(cubic->tangent(c.x, hint)));
            EXPECT_TRUE(Finite(cubic->normal(c.x)));
            EXPECT_TRUE(Finite(cubic->binormal(c.x)));
            continue;
        }
        // Compared exactly, without a tolerance: callers can recognise the value only if it comes
        // back unchanged.
        EXPECT_EQ(At(*linear, c.x), gNoPoint);
        EXPECT_EQ(At(*cubic, c.x), gNoPoint);
        EXPECT_EQ(cubic->tangent(c.x, hint), gNoPoint);
        EXPECT_EQ(cubic->normal(c.x), gNoPoint);
        EXPECT_EQ(cubic->binormal(c.x), gNoPoint);
        // Runs after the evaluations because it may edit the spline. A refused x must also leave
        // the point count alone, which the next check confirms.
        EXPECT_EQ(linear->assign_point(c.x), gNoPoint);
        EXPECT_EQ(linear->get_number_points(), int(c.points.size()));
    }
    // Each float is exactly representable as a double, so this equality involves no rounding.
    EXPECT_EQ(gNoPoint.x, double(std::numeric_limits<float>::max()));
}

// Coincident points make a zero-length segment that no x selects; the
// polyline goes on unbroken and a doubled last point still ends it.
TEST(SplineEnds, CoincidentPointsAreSkipped)
{
    struct Case
    {
        double x;
        Vector3D expected;
    };
    // Segment k joins points k - 1 and k, so here segment 2 is the empty one. The length is 20,
    // hence x = 0.25 gives 5.
    auto inner = MakeSpline<LinearSpline>({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    auto last = MakeSpline<LinearSpline>({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 0, 0}});
    for (const Case& c : std::vector<Case>{
             {0.25, {5, 0, 0}}, {0.5, {10, 0, 0}}, {0.75, {15, 0, 0}}, {1.0, {20, 0, 0}}})
    {
        SCOPED_TRACE(c.x);
        ExpectNear(At(*inner, c.x), c.expected, 1e-12);
        ExpectNear(At(*last, c.x), c.expected, 1e-12);
        EXPECT_NE(inner->interval(c.x, 0), 2);
        // The hint names the empty segment itself. At x = 0.5 both its ends match x, so a lookup
        // that trusted the hint would stay there.
        EXPECT_NE(inner->interval(c.x, 2), 2);
    }
    auto cubic = MakeSpline<CubicSpline>({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 0, 0}});
    // 1/64 is exact in binary, so the sum reaches 1.0 exactly and the end is sampled too. Dividing
    // by the zero length would show up as a value that is not finite.
    for (double x = 0.0; x <= 1.0; x += 1.0 / 64)
        EXPECT_TRUE(Finite(At(*cubic, x))) << x;
    ExpectNear(At(*cubic, 1.0), {20, 0, 0}, 1e-12);
}

// Any hint gives the segment a fresh search gives.
TEST(SplineEnds, HintNeverChangesTheSegment)
{
    auto spline = MakeSpline<CubicSpline>(kBend);
    // 1/50 is not exact in binary, so the last x may miss 1 slightly. That does no harm, as both
    // sides are given the same x.
    for (double x = 0.0; x <= 1.0; x += 1.0 / 50)
        for (int hint = -1; hint <= 5; ++hint)
            EXPECT_EQ(spline->interval(x, hint), spline->interval(x, 0)) << x << " " << hint;
}

// A two-point cubic without boundary tangents is its chord, walked at
// uniform speed in x.
TEST(CubicShape, TwoPointsLieOnTheChord)
{
    // The chord is (30, -40, 0), 50 long, so the position tolerance below is 0.05. At x = 0.5 the
    // expected point is (16, -18, 3).
    const Vector3D a(1, 2, 3), b(31, -38, 3);
    auto spline = MakeSpline<CubicSpline>({a, b});
    EXPECT_NEAR(spline->get_length(1.0), (b - a).length(), 1e-9);
    for (double x = 0.0; x <= 1.0; x += 0.125)
        ExpectNear(At(*spline, x), a + x * (b - a), 1e-3 * (b - a).length());
}

// The node tangents are the solved Hermite tangents divided by the tension:
// 1 gives the classic spline, 2 halves them.
TEST(CubicShape, TensionDividesTheNodeTangents)
{
    const Vector3D P0(0, 0, 0), P1(10, 20, 0), P2(40, 20, 5);
    const Vector3D D0 = P1 - P0, D2 = P2 - P1;
    // Solves D0 + 4 D1 + D2 = 3 (P2 - P0), the end tangents being the chords. With D0 = (10, 20,
    // 0) and D2 = (30, 0, 5) this gives D1 = (20, 10, 2.5), and tension 2 makes it (10, 5, 1.25).
    const Vector3D D1 = (3.0 * (P2 - P0) - D0 - D2) / 4.0; // the one inner equation
    for (double tension : {1.0, 2.0})
    {
        SCOPED_TRACE(tension);
        CubicSpline spline;
        for (const Vector3D& p : {P0, P1, P2})
            spline.set_point(spline.get_number_points(), p);
        spline.set_tension(tension);
        spline.coefficients();
        // The x of P1 is the arc length up to it over the whole length. Tension bends the curve
        // and so moves this x, which is why it is computed anew for each tension.
        const double middle = spline.get_length_at(1) / spline.get_length(1.0);
        int hint = 0;
        ExpectNear(spline.tangent(0.0, hint), D0 / tension, 1e-9);
        ExpectNear(spline.tangent(middle, hint), D1 / tension, 1e-9);
        ExpectNear(spline.tangent(1.0, hint), D2 / tension, 1e-9);
        // Tension changes the tangents only; the curve still passes through its points.
        ExpectNear(At(spline, middle), P1, 1e-9);
    }
    CubicSpline spline;
    EXPECT_THROW(spline.set_tension(0.0), GLibraryException);
    // NaN compares false with everything, so a test for zero or for a negative value would let it
    // through.
    EXPECT_THROW(spline.set_tension(std::nan("")), GLibraryException);
}

// Boundary tangents replace the chords at both ends.
TEST(CubicShape, BoundaryTangentsSetTheEnds)
{
    CubicSpline spline;
    spline.set_point(0, {0, 0, 0});
    spline.set_point(1, {10, 0, 0});
    spline.set_bound_cond({0, 8, 0}, {0, -8, 0}, true);
    spline.coefficients();
    int hint = 0;
    // The default tension is 2, so a boundary tangent of 8 comes out as 4.
    ExpectNear(spline.tangent(0.0, hint), {0, 4, 0}, 1e-12);
    ExpectNear(spline.tangent(1.0, hint), {0, -4, 0}, 1e-12);
    // The arch rises above the chord and bends down at its top: the normal
    // is the negated second derivative, away from the centre of the bend,
    // and the binormal is tangent x normal.
    ExpectNear(spline.normal(0.5), {0, 1, 0}, 1e-9);
    // With these tangents y = 4t - 4t², which peaks at 1 for t = 0.5 with second derivative -8.
    // Negated and normalized that is (0, 1, 0), and (1, 0, 0) x (0, 1, 0) gives (0, 0, 1).
    ExpectNear(spline.binormal(0.5), {0, 0, 1}, 1e-9);
}

// x is the fraction of the arc length: the middle of a point-symmetric S is
// at 0.5, and equal steps of x cut equal lengths of the curve.
TEST(CubicShape, ParameterIsTheArcFraction)
{
    // The points mirror each other through (15, 0, 0): the first with the last, the second with
    // the third.
    auto spline = MakeSpline<CubicSpline>({{0, 0, 0}, {10, 10, 0}, {20, -10, 0}, {30, 0, 0}});
    const double length = spline->get_length(1.0);
    EXPECT_LT((At(*spline, 0.5) - Vector3D(15, 0, 0)).length(), 1e-3 * length);

    // An independent length: a fine polyline of the curve's own points.
    constexpr int kSteps = 40, kFine = 50;
    std::vector<double> pieces;
    int hint = 0;
    Vector3D previous = spline->interpolate(0.0, hint);
    double piece = 0.0, total = 0.0;
    // Dividing i afresh avoids accumulated rounding: the last step is 2000 / 2000, exactly 1.0,
    // still inside the curve. A sum that crept past 1 would bring the no-point value into the
    // length.
    for (int i = 1; i <= kSteps * kFine; ++i)
    {
        const Vector3D p = spline->interpolate(double(i) / (kSteps * kFine), hint);
        piece += (p - previous).length();
        previous = p;
        // Closes a piece every 50 steps, the first at x = 0.025. The previous point is kept, so
        // the next piece starts where this one ended.
        if (i % kFine == 0)
        {
            pieces.push_back(piece);
            total += piece;
            piece = 0.0;
        }
    }
    // The segment lengths are integrated to 1 %, so a piece may be off by
    // twice that.
    EXPECT_NEAR(total, length, 0.01 * length);
    // Measured against the polyline's own mean, so an error in the spline's total length does not
    // count a second time here.
    for (double p : pieces)
        EXPECT_NEAR(p, total / kSteps, 0.025 * total / kSteps);
}

// assign_point adds the curve's own point: a polyline keeps its shape.
TEST(SplineEditing, AssignPointKeepsTheLine)
{
    auto spline = MakeSpline<LinearSpline>(kBend);
    std::vector<Vector3D> before;
    // Sampled before the edit, at exact multiples of 1/32 including both ends.
    for (int i = 0; i <= 32; ++i)
        before.push_back(At(*spline, i / 32.0));
    const double x = 0.3;
    const Vector3D expected = At(*spline, x);
    // No coefficients() call follows, so assign_point itself has to leave the spline ready for
    // evaluation.
    const Vector3D added = spline->assign_point(x);
    ASSERT_EQ(spline->get_number_points(), int(kBend.size()) + 1);
    EXPECT_EQ(added, expected);
    // An x on a point belongs to the segment that starts there, so the added point is at index at
    // - 1. Here x = 0.3 lies just past the second point, so the new one gets index 2.
    const int at = spline->interval(x, 0);
    EXPECT_EQ(spline->get_point(at - 1), added);
    // Splitting a straight segment leaves the total length as it was, so each x still maps to the
    // same place up to rounding.
    for (int i = 0; i <= 32; ++i)
        ExpectNear(At(*spline, i / 32.0), before[size_t(i)], 1e-9);
}

// Setting at an occupied index inserts and shifts the rest up; an index past the end grows the
// list to reach it; a negative one throws and leaves the count at 5.
TEST(SplineEditing, InsertionFollowsTheVector)
{
    LinearSpline spline;
    spline.set_point(0, {1, 0, 0});
    spline.set_point(0, {0, 0, 0}); // before the first
    spline.set_point(4, {4, 0, 0}); // past the end: lands at 4
    ASSERT_EQ(spline.get_number_points(), 5);
    EXPECT_EQ(spline.get_point(0), Vector3D(0, 0, 0));
    EXPECT_EQ(spline.get_point(1), Vector3D(1, 0, 0));
    EXPECT_EQ(spline.get_point(4), Vector3D(4, 0, 0));
    EXPECT_THROW(spline.set_point(-1, {9, 9, 9}), TGVector_IndexOutOfRange_Exception);
    EXPECT_EQ(spline.get_number_points(), 5);
    spline.remove_point(1);
    // Indices 2 and 3 were filled with default points to reach index 4. Removing index 1 moves the
    // first filler down to it.
    EXPECT_EQ(spline.get_point(1), Vector3D());
    spline.empty();
    EXPECT_EQ(spline.get_number_points(), 0);
}

namespace
{
// The stored layout, written out here independently of the writers.
struct RecordWriter
{
    // The methods append here and return the writer, so the order of a chain is the order of the
    // bytes.
    ompstream os;
    RecordWriter& byte(uint8_t b)
    {
        os.writeByte(b);
        return *this;
    }
    RecordWriter& dword(uint32_t d)
    {
        os.writeDWord(d);
        return *this;
    }
    RecordWriter& number(double v)
    {
        os << v;
        return *this;
    }
    RecordWriter& vector(const Vector3D& v) { return number(v.x).number(v.y).number(v.z); }
    // The count comes first, then x, y and z of each point: for kBend a 4 followed by twelve
    // numbers.
    RecordWriter& points(const std::vector<Vector3D>& p)
    {
        dword(uint32_t(p.size()));
        for (const Vector3D& v : p)
            vector(v);
        return *this;
    }
};

// Copies the bytes out, because the stream and its buffer end with the local writer.
std::vector<uint8_t> Bytes(const std::function<void(RecordWriter&)>& fill)
{
    RecordWriter w;
    fill(w);
    return std::vector<uint8_t>(w.os.buffer(), w.os.buffer() + w.os.length());
}
} // namespace

TEST(SplineRecords, WriteMatchesTheLayoutAndReadsBack)
{
    auto spline = MakeSpline<CubicSpline>(kBend);
    spline->set_tension(1.5);
    spline->set_bound_cond({1, 2, 3}, {4, 5, 6}, true);
    // MakeSpline solved with the default tension and no boundary data, so both changes need a
    // second solve before the curves are compared.
    spline->coefficients();
    ompstream os;
    spline->write(os);
    const std::vector<uint8_t> expected = Bytes(
        [](RecordWriter& w)
        {
            w.byte(1).byte(0).byte(0).points(kBend).number(1.5).dword(1).vector({1, 2, 3}).vector(
                {4, 5, 6});
        });
    ASSERT_EQ(std::vector<uint8_t>(os.buffer(), os.buffer() + os.length()), expected);

    CubicSpline back;
    impstream is(os.buffer(), os.length());
    // read must solve as well as load: the copy is evaluated below without a coefficients() call
    // and has to match bit for bit.
    back.read(is);
    ASSERT_EQ(back.get_number_points(), int(kBend.size()));
    EXPECT_EQ(back.get_tension(), 1.5);
    int h1 = 0, h2 = 0;
    for (double x = 0.0; x <= 1.0; x += 0.1)
    {
        EXPECT_EQ(At(back, x), At(*spline, x));
        EXPECT_EQ(back.tangent(x, h1), spline->tangent(x, h2));
    }
}

// Version 0 carries only the tension: the boundary data keep their values.
TEST(SplineRecords, VersionZeroKeepsTheBoundary)
{
    const std::vector<uint8_t> record = Bytes(
        [](RecordWriter& w) {
            w.byte(0).byte(0).byte(0).points({{0, 0, 0}, {10, 0, 0}}).number(1.0);
        });
    CubicSpline spline;
    spline.set_bound_cond({0, 10, 0}, {0, 10, 0}, true);
    impstream is(record.data(), long(record.size()));
    spline.read(is);
    EXPECT_EQ(spline.get_tension(), 1.0);
    int hint = 0;
    // Without the kept boundary this would be the chord, (10, 0, 0). Tension 1 leaves the tangent
    // undivided.
    ExpectNear(spline.tangent(0.0, hint), {0, 10, 0}, 1e-12);
}

// read has to check a whole record before it stores anything. The target has four points and the
// intact point lists have two, so a partial load would show in the count.
TEST(SplineRecords, HostileRecordsAreRefusedAndChangeNothing)
{
    const std::vector<Vector3D> two = {{0, 0, 0}, {10, 0, 0}};
    struct Case
    {
        const char* name;
        std::vector<uint8_t> record;
    };
    // The first count is the largest positive signed 32-bit value, so a sign check does not stop
    // it; it has to be held against the bytes that remain.
    const std::vector<Case> cases = {
        {"count past the data",
         Bytes([](RecordWriter& w) { w.byte(1).byte(0).byte(0).dword(0x7FFFFFFF); })},
        {"cut in the points", Bytes(
                                  [](RecordWriter& w) {
                                      w.byte(1).byte(0).byte(0).dword(2).vector({1, 1, 1});
                                  })},
        {"cut before the tension",
         Bytes([&](RecordWriter& w) { w.byte(1).byte(0).byte(0).points(two); })},
        {"zero tension",
         Bytes([&](RecordWriter& w) { w.byte(0).byte(0).byte(0).points(two).number(0.0); })},
        {"tension not a number",
         Bytes([&](RecordWriter& w)
               { w.byte(0).byte(0).byte(0).points(two).number(std::nan("")); })},
        {"boundary flag 7",
         Bytes(
             [&](RecordWriter& w) {
                 // Every field is present here, so only the flag's value can cause the refusal.
                 w.byte(1).byte(0).byte(0).points(two).number(2.0).dword(7).vector({}).vector({});
             })},
        {"cut in the tangents",
         Bytes([&](RecordWriter& w)
               { w.byte(1).byte(0).byte(0).points(two).number(2.0).dword(0).vector({}); })},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto spline = MakeSpline<CubicSpline>(kBend);
        const Vector3D middle = At(*spline, 0.5);
        impstream is(c.record.data(), long(c.record.size()));
        EXPECT_THROW(spline->read(is), InvalidPStream_Exception);
        ASSERT_EQ(spline->get_number_points(), int(kBend.size()));
        EXPECT_EQ(At(*spline, 0.5), middle);
        EXPECT_EQ(spline->get_tension(), CubicSpline::kDefaultTension);
    }
}
