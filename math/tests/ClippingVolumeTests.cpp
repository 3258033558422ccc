/*
 * Checks a convex volume kept as a list of half-spaces, where a point belongs if no plane rejects
 * it. The tests build volumes from single planes, boxes and other volumes, then query points,
 * spheres and segments. Segment tests run the same planes in both orders, since the planes cut one
 * after another while the parameters must refer to the segment as passed. The rest covers
 * ownership of the planes by copies, calls that must leave the plane count alone, and the byte and
 * text forms.
 */
#include "math/tests/MathTestSupport.h"

#include "math/GBox.h"
#include "math/GClippingVolume.h"
#include "math/GeometryExceptions.h"

#include "base/GRTTIObject.h"

#include <sstream>

using namespace mathtest;

namespace
{
// Keeps low <= z <= high. Both normals point into the slab, and the lower plane is added first, so
// at(0) is the floor and at(1) the ceiling; the stream and text checks depend on that order.
GClippingVolume Slab(double low, double high)
{
    GClippingVolume v;
    v.add_halfspace(Vector3D(0, 0, low), Vector3D(0, 0, 1));
    v.add_halfspace(Vector3D(0, 0, high), Vector3D(0, 0, -1));
    return v;
}
} // namespace

TEST(GClippingVolume, MembershipAndDistance)
{
    GClippingVolume everything;
    EXPECT_TRUE(everything.contains(Vector3D(1e30, -5, 3)));
    // With no planes there is no nearest one, so the result is a huge positive value, which still
    // reads as inside.
    EXPECT_EQ(everything.distance(Vector3D(1, 2, 3)), 3.4028234663852886e38);

    GClippingVolume box;
    box &= GBasicBox(Vector3D(0, 0, 0), Vector3D(2, 4, 6));
    EXPECT_EQ(box.getCount(), 6);
    // The corner lies on three faces at distance 0, so the boundary counts as inside.
    EXPECT_TRUE(box.contains(Vector3D(2, 4, 6)));
    EXPECT_FALSE(box.contains(Vector3D(2, 4, 6.01)));
    EXPECT_DOUBLE_EQ(box.distance(Vector3D(1, 1, 1)), 1.0);   // nearest face inside
    // x misses by 3 and y by 1, and the answer is -1 rather than the minimum, -3. Outside, the
    // sign can be relied on, but the size is not the distance to the box.
    EXPECT_DOUBLE_EQ(box.distance(Vector3D(-3, 5, 1)), -1.0); // the violation nearest 0
    EXPECT_DOUBLE_EQ(box.distance(Vector3D(-3, 2, 1)), -3.0);
    // The nearest faces are 1 away in x, so radius 0.5 fits and 1.5 crosses. The third centre is 3
    // beyond the x = 0 face, more than its radius of 2.5.
    EXPECT_EQ(box.check_sphere(Vector3D(1, 2, 3), 0.5), GClippedSphereInside);
    EXPECT_EQ(box.check_sphere(Vector3D(1, 2, 3), 1.5), GClippedSphereCrossing);
    EXPECT_EQ(box.check_sphere(Vector3D(-3, 2, 3), 2.5), GClippedSphereOutside);

    GClippingVolume rotated;
    GBox b(Vector3D(1, 1, 1), Vector3D(1, 1, 0), Vector3D(-2, 2, 0), Vector3D(0, 0, 3));
    rotated &= b;
    std::mt19937 rng(61);
    for (int i = 0; i < 300; ++i)
    {
        // Two separate membership tests, by planes and by the box itself, have to agree on points
        // scattered around the centre.
        Vector3D p = b.getCenter() + RandomVector(rng, 3);
        EXPECT_EQ(rotated.contains(p), b.contains(p));
    }
    // One edge has zero length, so a face normal cannot be formed. The throw must leave the volume
    // as it was, not with part of the six faces added.
    EXPECT_THROW(rotated &= GBox(Vector3D(), Vector3D(), Vector3D::Ey(), Vector3D::Ez()),
                 NormalToPlaneHasZeroLength_Exception);
    EXPECT_EQ(rotated.getCount(), 6); // nothing added

    EXPECT_THROW(rotated.add_halfspace(Vector3D(), Vector3D()),
                 NormalToPlaneHasZeroLength_Exception);
    EXPECT_EQ(rotated.getCount(), 6);
    rotated.add(nullptr);
    EXPECT_EQ(rotated.getCount(), 6);
    // Valid indices are 0 to 5 here; those outside are ignored, not reported.
    rotated.remove(17);
    rotated.remove(-1);
    EXPECT_EQ(rotated.getCount(), 6);
    rotated.remove(0);
    EXPECT_EQ(rotated.getCount(), 5);
    // Dropping the planes turns the volume back into the whole space.
    rotated.occupy_all();
    EXPECT_EQ(rotated.getCount(), 0);
}

TEST(GClippingVolume, CopiesOwnTheirHalfSpaces)
{
    GClippingVolume a = Slab(2, 8);
    GClippingVolume b(a);
    GClippingVolume c;
    c = a;
    // Different pointers show that the half-spaces themselves were copied, not just the list.
    EXPECT_NE(b.at(0), a.at(0));
    EXPECT_NE(c.at(1), a.at(1));
    // Moves a to z from 102 to 108. Had b or c shared its planes, they would no longer contain z =
    // 5.
    a.modify(Matrix3D::shift(Vector3D(0, 0, 100)));
    EXPECT_TRUE(b.contains(Vector3D(0, 0, 5)));
    EXPECT_TRUE(c.contains(Vector3D(0, 0, 5)));
    EXPECT_FALSE(a.contains(Vector3D(0, 0, 5)));
    EXPECT_TRUE(a.contains(Vector3D(0, 0, 105)));
    // Self-assignment must not empty the target before copying from it.
    c = c;
    EXPECT_EQ(c.getCount(), 2);
    // Intersecting a volume with itself adds no planes: the count stays 2 instead of becoming 4.
    c &= c;
    EXPECT_EQ(c.getCount(), 2);
    c &= GClippingHalfSpace(Vector3D(), Vector3D::Ex());
    EXPECT_EQ(c.getCount(), 3);
}

TEST(GClippingVolume, SegmentsWithParametersInBothOrders)
{
    for (bool reversedPlanes : {false, true})
    {
        GClippingVolume v;
        if (reversedPlanes)
        {
            v.add_halfspace(Vector3D(0, 0, 8), Vector3D(0, 0, -1));
            v.add_halfspace(Vector3D(0, 0, 2), Vector3D(0, 0, 1));
        }
        else
            v = Slab(2, 8);

        Vector3D a(0, 0, 0), b(0, 0, 10);
        double t0, t1;
        // With the floor first, the segment shrinks to z 2..10, and the ceiling then cuts that
        // remainder at 6/8 = 0.75. Mapped back to the whole segment this is 0.2 + 0.75 * 0.8 =
        // 0.8, the value expected in t1.
        EXPECT_EQ(v.clip_segment(a, b, t0, t1), GClippedSegmentBothMoved);
        EXPECT_TRUE(Near(a, Vector3D(0, 0, 2), 1e-14));
        EXPECT_TRUE(Near(b, Vector3D(0, 0, 8), 1e-14));
        EXPECT_NEAR(t0, 0.2, 1e-14);
        EXPECT_NEAR(t1, 0.8, 1e-14);

        // The segment the other way round: the parameters still count from
        // the end passed first.
        a = Vector3D(0, 0, 10), b = Vector3D(0, 0, 0);
        EXPECT_EQ(v.clip_segment(a, b, t0, t1), GClippedSegmentBothMoved);
        EXPECT_NEAR(t0, 0.2, 1e-14);
        EXPECT_NEAR(t1, 0.8, 1e-14);
        EXPECT_TRUE(Near(a, Vector3D(0, 0, 8), 1e-14));

        a = Vector3D(0, 0, 5), b = Vector3D(0, 0, 10);
        EXPECT_EQ(v.clip_segment(a, b, t0, t1), GClippedSegmentEndMoved);
        // From z = 5 to 10 the ceiling at 8 is reached after 3 of 5 units, hence 0.6.
        EXPECT_NEAR(t1, 0.6, 1e-14);
        a = Vector3D(0, 0, 0), b = Vector3D(0, 0, 5);
        EXPECT_EQ(v.clip_segment(a, b, t0, t1), GClippedSegmentStartMoved);
        EXPECT_NEAR(t0, 0.4, 1e-14);
        a = Vector3D(0, 0, 3), b = Vector3D(1, 1, 7);
        EXPECT_EQ(v.clip_segment(a, b, t0, t1), GClippedSegmentInside);
        EXPECT_EQ(t0, 0.0);
        EXPECT_EQ(t1, 1.0);
        a = Vector3D(0, 0, 9), b = Vector3D(0, 0, 12);
        EXPECT_EQ(v.clip_segment(a, b, t0, t1), GClippedSegmentOutside);
        EXPECT_FALSE(v.clip_segment(a, b));

        Vector3D c(0, 0, -5), d(0, 0, 5);
        EXPECT_EQ(v.calculate_intersection(c, d, t0, t1), GClippedSegmentStartMoved);
        EXPECT_EQ(c, Vector3D(0, 0, -5)); // copies were clipped
        // From z = -5 the floor at 2 is 7 of 10 units away.
        EXPECT_NEAR(t0, 0.7, 1e-14);
        EXPECT_TRUE(v.clip_segment(c, d));
        EXPECT_TRUE(Near(c, Vector3D(0, 0, 2), 1e-14));
    }
    GClippingVolume empty;
    Vector3D a(1, 2, 3), b(4, 5, 6);
    // Starting from 5 shows that both parameters are written even when there is no plane to cut
    // with.
    double t0 = 5, t1 = 5;
    EXPECT_EQ(empty.clip_segment(a, b, t0, t1), GClippedSegmentInside);
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 1.0);

    // Random segments: the clipped parameters reproduce the clipped ends.
    GClippingVolume box;
    box &= GBox(Vector3D(-1, -1, -1), Vector3D(1, 1, 0), Vector3D(-1, 1, 0), Vector3D(0, 0, 2));
    std::mt19937 rng(67);
    for (int i = 0; i < 300; ++i)
    {
        Vector3D p = RandomVector(rng, 3), q = RandomVector(rng, 3);
        Vector3D cp(p), cq(q);
        double s0, s1;
        if (box.clip_segment(cp, cq, s0, s1) == GClippedSegmentOutside)
            continue;
        EXPECT_TRUE(Near(cp, p + (q - p) * s0, 1e-9));
        EXPECT_TRUE(Near(cq, p + (q - p) * s1, 1e-9));
        // The midpoint is tested rather than the ends, because a clipped end lies on a face, where
        // rounding may put it just outside.
        EXPECT_TRUE(box.contains((cp + cq) / 2));
    }
}

TEST(GClippingVolume, StreamsAndMetaClass)
{
    GClippingVolume v = Slab(2, 8);
    ompstream os;
    os.writeStreamable(&v);
    impstream is(os.buffer(), os.length());
    GClippingVolume back;
    back.add_halfspace(Vector3D(), Vector3D::Ex()); // replaced by what is read
    is.readStreamable(&back);
    ASSERT_EQ(back.getCount(), 2);
    EXPECT_EQ(back.at(1)->get_normal(), Vector3D(0, 0, -1));
    // The stored value is normal times point: -1 * 8 = -8. The text form below prints d with the
    // opposite sign, 8.
    EXPECT_EQ(back.at(1)->get_minus_d(), -8.0);

    // The volume's own record: a version byte, then the collection's
    // record whose items are half-space records.
    ompstream raw;
    v.write(raw);
    Bytes bytes = BytesOf(raw);
    ASSERT_GE(bytes.size(), 1u);
    EXPECT_EQ(bytes[0], 0);
    // The first half-space as it should appear: a zero byte, the normal, then 2. It is searched
    // for, so the collection's own bytes around it are not fixed here.
    Bytes item;
    PutU8(item, 0);
    PutVec(item, 0, 0, 1);
    PutF64(item, 2);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), item.begin(), item.end()), bytes.end());
    ExpectEveryTruncationRefused(bytes,
                                 [](ipstream& in)
                                 {
                                     // A fresh volume for each read keeps a partly read one from
                                     // affecting the next.
                                     GClippingVolume t;
                                     t.read(in);
                                 });

    const GMetaClass* meta = GMetaClass::FindByName("GClippingVolume");
    ASSERT_NE(meta, nullptr);
    EXPECT_TRUE(meta->isKindOf(GCollection::gMetaClass_));
    GRTTIObject* built = meta->buildObject();
    ASSERT_NE(built, nullptr);
    EXPECT_NE(g_cast<GClippingVolume>(built), nullptr);
    EXPECT_NE(g_cast<GCollection>(built), nullptr);
    // The object came from the meta class as a base pointer, so it goes back the same way instead
    // of through delete.
    meta->destroyObject(built);

    std::ostringstream text;
    text << Slab(2, 8);
    EXPECT_EQ(text.str(), "Planes=2\n"
                          "plane[0] : normal=      0.000      0.000      1.000  d=-2.000\n"
                          "plane[1] : normal=      0.000      0.000     -1.000  d=8.000\n");
}
