/*
 * Checks a single half-space, stored as a unit normal and the value that normal times point
 * reaches on its plane; points at or above that value are inside. Construction fixes the sign and
 * scaling rules on which the distance, sphere, segment and box tests then rely. Segment clipping
 * is driven by a table of expected ends, codes and parameters, with parallel segments handled
 * separately. Transforms are checked by asking whether moved points keep their side, and the
 * stream form against bytes put together by hand.
 */
#include "math/tests/MathTestSupport.h"

#include "math/GBox.h"
#include "math/GClippingHalfSpace.h"
#include "math/GeometryExceptions.h"

#include <sstream>

using namespace mathtest;

TEST(GClippingHalfSpace, Construction)
{
    // The normal is scaled to length 1, and minus_d becomes (0, 0, 1) * (0, 0, 5) = 5.
    GClippingHalfSpace h(Vector3D(0, 0, 5), Vector3D(0, 0, 2));
    EXPECT_EQ(h.get_normal(), Vector3D(0, 0, 1));
    EXPECT_EQ(h.get_minus_d(), 5.0);
    // The four-number form takes the plane equation, whose last term has the opposite sign: -5
    // means z >= 5.
    GClippingHalfSpace e(0, 0, 1, -5);
    EXPECT_EQ(e.get_normal(), h.get_normal());
    EXPECT_EQ(e.get_minus_d(), h.get_minus_d());
    GClippingHalfSpace dflt;
    EXPECT_TRUE(dflt.contains(Vector3D(0, 0, 0)));
    // The plane itself is inside, but there is no tolerance below it.
    EXPECT_FALSE(dflt.contains(Vector3D(0, 0, -1e-9)));

    EXPECT_THROW(GClippingHalfSpace(Vector3D(1, 2, 3), Vector3D()),
                 NormalToPlaneHasZeroLength_Exception);
    EXPECT_THROW(GClippingHalfSpace(0, 0, 0, 1), NormalToPlaneHasZeroLength_Exception);
    // Not exactly zero, but no usable direction either.
    EXPECT_THROW(GClippingHalfSpace(Vector3D(), Vector3D(1e-13, 0, 0)),
                 NormalToPlaneHasZeroLength_Exception);

    GClippingHalfSpace s(Vector3D(1, 2, 3), Vector3D(2, -1, 2));
    // (2, -1, 2) has length 3, so dividing by 3 and multiplying by 4 moves exactly 4 units off the
    // plane.
    EXPECT_NEAR(s.distance(Vector3D(1, 2, 3) + Vector3D(2, -1, 2) / 3 * 4), 4.0, 1e-14);
    // Each normal is longest along a different axis, one of them in the negative direction.
    // get_point only has to lie on the plane; it need not return (1, 2, 3).
    for (const Vector3D& n : {Vector3D(3, 1, 1), Vector3D(1, -3, 1), Vector3D(1, 1, 3)})
    {
        GClippingHalfSpace t(Vector3D(1, 2, 3), n);
        EXPECT_NEAR(t.distance(t.get_point()), 0.0, 1e-14);
    }
    // The centres are at signed distances 2, 0.5, -0.5 and -2 against a radius of 1, so crossing
    // is expected on both sides of the plane.
    EXPECT_EQ(s.check_sphere(Vector3D(1, 2, 3) + s.get_normal() * 2, 1), GClippedSphereInside);
    EXPECT_EQ(s.check_sphere(Vector3D(1, 2, 3) + s.get_normal() * 0.5, 1), GClippedSphereCrossing);
    EXPECT_EQ(s.check_sphere(Vector3D(1, 2, 3) - s.get_normal() * 0.5, 1), GClippedSphereCrossing);
    EXPECT_EQ(s.check_sphere(Vector3D(1, 2, 3) - s.get_normal() * 2, 1), GClippedSphereOutside);

    std::ostringstream os;
    os << h;
    EXPECT_EQ(os.str(), "normal=      0.000      0.000      1.000  d=-5.000");
}

TEST(GClippingHalfSpace, SegmentClippingInBothOrders)
{
    struct Case
    {
        double plane;  // the half-space z >= plane
        Vector3D a, b; // the segment as passed
        // As the rows show, 0 is outside, 1 a moved end, 2 a moved start and 4 an untouched
        // segment.
        int result;
        Vector3D a2, b2; // the segment afterwards
        // Measured on the endless line through a and b, so it may leave 0..1 when nothing is cut:
        // plane 20 gives 20 / 10 = 2 and plane -1 gives -0.1.
        double t;        // crossing parameter (when set)
    } cases[] = {
        {5, Vector3D(0, 0, 0), Vector3D(0, 0, 10), 2, Vector3D(0, 0, 5), Vector3D(0, 0, 10), 0.5},
        {5, Vector3D(0, 0, 10), Vector3D(0, 0, 0), 1, Vector3D(0, 0, 10), Vector3D(0, 0, 5), 0.5},
        {2, Vector3D(0, 0, 0), Vector3D(0, 0, 10), 2, Vector3D(0, 0, 2), Vector3D(0, 0, 10), 0.2},
        {2, Vector3D(0, 0, 10), Vector3D(0, 0, 0), 1, Vector3D(0, 0, 10), Vector3D(0, 0, 2), 0.8},
        {20, Vector3D(0, 0, 0), Vector3D(0, 0, 10), 0, Vector3D(0, 0, 0), Vector3D(0, 0, 10), 2},
        {-1, Vector3D(0, 0, 0), Vector3D(0, 0, 10), 4, Vector3D(0, 0, 0), Vector3D(0, 0, 10), -0.1},
        // Touching the plane at one end.
        {0, Vector3D(0, 0, 0), Vector3D(0, 0, 10), 4, Vector3D(0, 0, 0), Vector3D(0, 0, 10), 0},
        {0, Vector3D(0, 0, 0), Vector3D(0, 0, -10), 1, Vector3D(0, 0, 0), Vector3D(0, 0, 0), 0},
        {10, Vector3D(0, 0, 0), Vector3D(0, 0, 10), 2, Vector3D(0, 0, 10), Vector3D(0, 0, 10), 1},
        {10, Vector3D(0, 0, 20), Vector3D(0, 0, 10), 4, Vector3D(0, 0, 20), Vector3D(0, 0, 10), 1},
    };
    // In the touching rows, a segment that meets the half-space in one point is cut to zero length
    // there and not reported as outside. One that touches with an end and is otherwise inside
    // stays whole.
    for (const Case& c : cases)
    {
        GClippingHalfSpace h(Vector3D(0, 0, c.plane), Vector3D::Ez());
        Vector3D a = c.a, b = c.b;
        double t = 99;
        EXPECT_EQ(int(h.clip_segment(a, b, t)), c.result) << c.plane << " " << c.a.z;
        EXPECT_TRUE(Near(a, c.a2, 1e-14));
        EXPECT_TRUE(Near(b, c.b2, 1e-14));
        EXPECT_NEAR(t, c.t, 1e-14);
        // Fresh copies are needed, since the first call may have moved a and b.
        Vector3D a3 = c.a, b3 = c.b;
        EXPECT_EQ(h.clip_segment(a3, b3), c.result != 0);
    }
    // Parallel: inside or outside as a whole, t untouched.
    GClippingHalfSpace h(Vector3D(0, 0, 5), Vector3D::Ez());
    Vector3D a(0, 0, 6), b(3, 0, 6);
    double t = 99;
    EXPECT_EQ(h.clip_segment(a, b, t), GClippedSegmentInside);
    a = Vector3D(0, 0, 4), b = Vector3D(3, 0, 4);
    EXPECT_EQ(h.clip_segment(a, b, t), GClippedSegmentOutside);
    // The segment never meets the plane, so no crossing parameter exists and the caller's value
    // must survive both calls.
    EXPECT_EQ(t, 99);
}

TEST(GClippingHalfSpace, MovesWithTransforms)
{
    std::mt19937 rng(47);
    GClippingHalfSpace h(Vector3D(1, -1, 2), Vector3D(0.3, 1, -0.5));
    // The uneven scale matters: under it a normal does not turn like an ordinary direction, so
    // treating it as one would tilt the plane wrongly. The product applies the scale first and the
    // shift last.
    Matrix3D m = Matrix3D::shift(Vector3D(3, 1, -2)) * Matrix3D::rot(Vector3D(1, 1, 0), 0.8) *
                 Matrix3D::scale(2, 1, 0.5);
    GClippingHalfSpace moved = h;
    moved.modify(m);
    EXPECT_NEAR(moved.get_normal().length(), 1.0, 1e-14);
    GClippingHalfSpace inv = h;
    // Takes the inverse matrix ready-made, so passing m.inversed() must have the same effect as
    // modify(m).
    inv.inv_modify(m.inversed());
    for (int i = 0; i < 200; ++i)
    {
        Vector3D p = RandomVector(rng, 5);
        // So close to the plane, rounding in m * p could flip the answer, so these points say
        // nothing.
        if (std::fabs(h.distance(p)) < 1e-9)
            continue;
        EXPECT_EQ(moved.contains(m * p), h.contains(p));
        EXPECT_EQ(inv.contains(m * p), h.contains(p));
    }
}

TEST(GClippingHalfSpace, BoxIntersection)
{
    GBox unit;
    EXPECT_TRUE(GClippingHalfSpace(Vector3D(0, 0, 0.5), Vector3D::Ez()).intersects(unit));
    EXPECT_TRUE(GClippingHalfSpace(Vector3D(0, 0, 1), Vector3D::Ez()).intersects(unit)); // touching
    // The default box reaches up to z = 1, so a plane at 1 still touches it and one at 1.5 misses
    // it.
    EXPECT_FALSE(GClippingHalfSpace(Vector3D(0, 0, 1.5), Vector3D::Ez()).intersects(unit));
    EXPECT_TRUE(GClippingHalfSpace(Vector3D(0, 0, -5), Vector3D::Ez()).intersects(unit));
    // This half-space is x + y + z <= 6, while the box corner nearest to it, (3, 3, 3), already
    // sums to 9.
    EXPECT_FALSE(
        GClippingHalfSpace(Vector3D(2, 2, 2), Vector3D(-1, -1, -1))
            .intersects(GBox(Vector3D(3, 3, 3), Vector3D::Ex(), Vector3D::Ey(), Vector3D::Ez())));
}

TEST(GClippingHalfSpaceStreams, ByteExactAndRefused)
{
    GClippingHalfSpace h(Vector3D(0, 0, 5), Vector3D(0, 0, 1));
    ompstream os;
    os << h;
    Bytes expected;
    // The layout is a zero byte, the unit normal, then minus_d, not the negated d that the text
    // form prints.
    PutU8(expected, 0);
    PutVec(expected, 0, 0, 1);
    PutF64(expected, 5);
    EXPECT_TRUE(SameBytes(BytesOf(os), expected));
    // Reads the hand-made bytes instead of the stream's own output, so a matching mistake in
    // writer and reader cannot go unnoticed.
    impstream is(expected.data(), long(expected.size()));
    GClippingHalfSpace back;
    is >> back;
    EXPECT_EQ(back.get_normal(), h.get_normal());
    EXPECT_EQ(back.get_minus_d(), 5.0);
    ExpectEveryTruncationRefused(expected,
                                 [](ipstream& in)
                                 {
                                     GClippingHalfSpace t;
                                     in >> t;
                                 });
}
