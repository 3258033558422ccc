/*
 * Tests the axis-parallel GBasicBox and the freely turned GBox: construction, set operations,
 * transforms, containment, ray hits and stream bytes. Expected values are either small exact
 * numbers or come by a second route, such as Slabs for rays and local coordinates for containment.
 * RotatedBox supplies the tilted 2 x 1 x 3 box that most of the GBox tests share. Random points
 * come from fixed seeds, so a failure repeats.
 */
#include "math/tests/MathTestSupport.h"

#include "math/GBox.h"
#include "math/Quaternion.h"

#include <sstream>
#include <string>

using namespace mathtest;

namespace
{
/// The parameter interval of the line p + t d inside the box, by slabs in
/// the box's own axes (another route than the face tests).
bool Slabs(const GBox& box, const Vector3D& p, const Vector3D& d, double& t0, double& t1)
{
    // Starts with practically the whole line; each axis below narrows the interval.
    t0 = -1e300;
    t1 = 1e300;
    for (const Vector3D* e : {&box.getX(), &box.getY(), &box.getZ()})
    {
        double len2 = e->sqlength();
        // Dividing by the squared length measures in edge lengths: 0 on the face through the
        // origin, 1 on the opposite one.
        double pos = ((p - box.getOrigin()) & *e) / len2; // in [0, 1] inside
        double vel = (d & *e) / len2;
        // A line parallel to the two faces is between them for every t or for none, and dividing
        // by its speed would be meaningless.
        if (std::fabs(vel) < 1e-15)
        {
            if (pos < 0 || pos > 1)
                return false;
            continue;
        }
        // From x = -1 with speed 1 towards an edge from 0 to 1 this gives 1 and 2. A negative
        // speed swaps the two, hence min and max below.
        double a = -pos / vel, b = (1 - pos) / vel;
        t0 = std::max(t0, std::min(a, b));
        t1 = std::min(t1, std::max(a, b));
    }
    // Touching in a single point counts as a hit. Both parameters may be negative, so a caller
    // that wants a ray has to check t1 itself.
    return t0 <= t1;
}

// Only the edges are turned; the corner stays at (1, -2, 0.5). Lengths 2, 1 and 3 and the
// right-handed order survive the rotation.
GBox RotatedBox()
{
    Matrix3D r = Matrix3D::rot(Vector3D(1, 2, -1), 0.9);
    return GBox(Vector3D(1, -2, 0.5), r & Vector3D(2, 0, 0), r & Vector3D(0, 1, 0),
                r & Vector3D(0, 0, 3));
}
} // namespace

TEST(GBasicBox, AccumulationUnionAndIntersection)
{
    GBasicBox b;
    EXPECT_TRUE(b.isEmpty());
    b.add_point(Vector3D(2, 2, 2));
    EXPECT_EQ(b.origin(), Vector3D(2, 2, 2));
    EXPECT_EQ(b.opposite(), Vector3D(2, 2, 2));
    // One point sets both corners, but a box without volume still counts as empty.
    EXPECT_TRUE(b.isEmpty()); // flat
    b.add_point(Vector3D(1, 3, 1));
    EXPECT_EQ(b.origin(), Vector3D(1, 2, 1));
    EXPECT_EQ(b.opposite(), Vector3D(2, 3, 2));

    GBasicBox unit(Vector3D(), Vector3D(1, 1, 1));
    // An empty box must leave a union unchanged from either side, or its unused corners would leak
    // into the result.
    GBasicBox u = unit | GBasicBox();
    EXPECT_EQ(u.origin(), unit.origin());
    EXPECT_EQ(u.opposite(), unit.opposite());
    u = GBasicBox() | unit;
    EXPECT_EQ(u.opposite(), unit.opposite());
    u = unit | GBasicBox(Vector3D(-1, 0.5, 0.5), Vector3D(0.5, 2, 0.7));
    EXPECT_EQ(u.origin(), Vector3D(-1, 0, 0));
    EXPECT_EQ(u.opposite(), Vector3D(1, 2, 1));
    // The overlap takes the larger origin and the smaller opposite corner on each axis.
    GBasicBox in = unit & GBasicBox(Vector3D(0.5, -1, 0.5), Vector3D(3, 0.5, 3));
    EXPECT_EQ(in.origin(), Vector3D(0.5, 0, 0.5));
    EXPECT_EQ(in.opposite(), Vector3D(1, 0.5, 1));
    EXPECT_TRUE((unit & GBasicBox(Vector3D(2, 2, 2), Vector3D(3, 3, 3))).isEmpty());

    // Faces belong to the box, and no tolerance is added outside them.
    EXPECT_TRUE(unit.contains(Vector3D(1, 1, 1)));
    EXPECT_FALSE(unit.contains(Vector3D(1, 1, 1.0000001)));
    GBasicBox c = unit;
    c.center(Vector3D(5, 5, 5));
    EXPECT_EQ(c.origin(), Vector3D(4.5, 4.5, 4.5));
    // Setting the size keeps the origin at 4.5, so the centre moves to 5.5; setting the centre
    // above kept the size.
    c.size(Vector3D(2, 2, 2));
    EXPECT_EQ(c.center(), Vector3D(5.5, 5.5, 5.5));
    // GBasicBox grows on both sides: 2 + 2 * 1 = 4 along x.
    c.grow(Vector3D(1, 0, 0));
    EXPECT_EQ(c.size(), Vector3D(4, 2, 2));
    EXPECT_EQ((unit * Vector3D(2, 3, 4)).opposite(), Vector3D(2, 3, 4));
    EXPECT_EQ((unit + Vector3D(1, 1, 1)).origin(), Vector3D(1, 1, 1));
    EXPECT_EQ((unit * 4 / 2 - Vector3D(1, 1, 1)).opposite(), Vector3D(1, 1, 1));
    c.Empty();
    EXPECT_TRUE(c.isEmpty());

    std::ostringstream os;
    os << unit;
    EXPECT_EQ(os.str(),
              "Min=      0.000      0.000      0.000  Max=      1.000      1.000      1.000 ");
}

TEST(GBox, ConstructionAndVertices)
{
    GBox unit;
    EXPECT_EQ(unit.getX(), Vector3D::Ex());
    EXPECT_EQ(unit.get_vertex(GBox::V6), Vector3D(1, 1, 1));
    EXPECT_EQ(unit.get_vertex(GBox::V3), Vector3D(0, 1, 0));
    EXPECT_EQ(unit.get_vertex(GBox::V5), Vector3D(1, 0, 1));

    // Left-handed edges are stored right-handed: O - Z with edge Z.
    GBox flipped(Vector3D(1, 1, 1), Vector3D::Ex(), Vector3D::Ey(), -Vector3D::Ez());
    EXPECT_EQ(flipped.getOrigin(), Vector3D(1, 1, 0));
    EXPECT_EQ(flipped.getZ(), Vector3D::Ez());

    GBox fromBasic(GBasicBox(Vector3D(1, 2, 3), Vector3D(2, 4, 6)));
    EXPECT_EQ(fromBasic.getY(), Vector3D(0, 2, 0));
    EXPECT_EQ(fromBasic.getCenter(), Vector3D(1.5, 3, 4.5));
    // A local vertex leaves out the box origin; the same corner in world coordinates is (1, 4, 6).
    EXPECT_EQ(fromBasic.get_local_vertex(GBox::V7), Vector3D(0, 2, 3));

    Vector3D a(9, 9, 9), b(8, 8, 8);
    // Edges are numbered 0 to 11. A number past that leaves both outputs as they were, which the
    // odd starting values make visible.
    unit.edge(12, a, b);
    EXPECT_EQ(a, Vector3D(9, 9, 9));
    EXPECT_EQ(b, Vector3D(8, 8, 8));
    unit.edge(10, a, b);
    EXPECT_EQ(a, Vector3D(1, 1, 0));
    EXPECT_EQ(b, Vector3D(1, 1, 1));

    GBox box = RotatedBox();
    // contains allows no tolerance, so the bounds must cover the computed vertices exactly,
    // rounding included.
    GBasicBox bounds = box.bounds();
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(bounds.contains(box.get_vertex(v)));
    // The model frame takes local vertices to world vertices.
    Matrix3D model = box.to_model_matrix();
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(Near(model * box.get_local_vertex(GBox::Vertex(v)), box.get_vertex(v), 1e-12));
    EXPECT_TRUE(
        Near(box.to_local_matrix() * box.get_vertex(2), box.get_local_vertex(GBox::V2), 1e-12));
    EXPECT_TRUE(Near(box.to_box_matrix(box), Matrix3D(), 1e-12));

    GBox moved = box;
    moved.setCenter(Vector3D(10, 10, 10));
    EXPECT_TRUE(Near(moved.getCenter(), Vector3D(10, 10, 10), 1e-12));
    // GBox adds the amount once to each edge length, 2 + 1 = 3 and 3 - 1 = 2, whereas GBasicBox
    // adds it on both sides.
    moved.grow(Vector3D(1, 0, -1));
    EXPECT_NEAR(moved.getXlen(), 3.0, 1e-12);
    EXPECT_NEAR(moved.getZlen(), 2.0, 1e-12);
    moved.setToUnit();
    EXPECT_EQ(moved.getZ(), Vector3D::Ez());
}

TEST(GBox, AFailedComparisonShowsTheOriginAndTheEdges)
{
    const GBox box(Vector3D(1, 2, 3), Vector3D(4, 0, 0), Vector3D(0, 5, 0), Vector3D(0, 0, 6));
    const std::string shown = testing::PrintToString(box);
    for (const char* value : {"1.000", "2.000", "3.000", "4.000", "5.000", "6.000"})
        EXPECT_NE(shown.find(value), std::string::npos) << shown;
    const std::string rotation = testing::PrintToString(Quaternion(0.5, 7, 8, 9));
    // rfind with position 0 can match only at the very start, so this checks that the text begins
    // with 0.5.
    EXPECT_EQ(rotation.rfind("0.5 ", 0), 0u) << rotation;
    EXPECT_NE(rotation.find("9.000"), std::string::npos) << rotation;
}

TEST(GBox, TransformsMoveTheSolid)
{
    GBox box = RotatedBox();
    Vector3D axis(0.3, -1, 2), point(4, 1, -1);
    GBox turned = box;
    turned.rotate(point, axis, 1.3);
    Matrix3D r = Matrix3D::rot(point, axis, 1.3);
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(Near(turned.get_vertex(v), r * box.get_vertex(v), 1e-12));

    // Rotation about the box's own z edge through its origin keeps the
    // origin and the z edge.
    GBox local = box;
    // Point and axis are given in the box's own frame, where (0, 0, 1) is the direction of its z
    // edge.
    local.rotate_in_localCS(Vector3D(), Vector3D(0, 0, 1), 0.5);
    EXPECT_TRUE(Near(local.getOrigin(), box.getOrigin(), 1e-12));
    EXPECT_TRUE(Near(local.getZ(), box.getZ(), 1e-12));
    // Between two vectors ^ gives the angle, here the 0.5 of the rotation.
    EXPECT_NEAR(local.getX() ^ box.getX(), 0.5, 1e-12);

    GBox scaled;
    scaled.modify(Matrix3D::scale(2, 3, 4));
    EXPECT_EQ(scaled.get_vertex(GBox::V6), Vector3D(2, 3, 4));
}

TEST(GBox, Containment)
{
    GBox box = RotatedBox();
    Matrix3D toLocal = box.to_local_matrix();
    std::mt19937 rng(41);
    int inside = 0;
    for (int i = 0; i < 500; ++i)
    {
        Vector3D p = box.getCenter() + RandomVector(rng, 2);
        Vector3D l = toLocal * p;
        // The local frame turns and shifts but does not scale, so the limits are the edge lengths
        // 2, 1 and 3.
        bool expected = l.x >= 0 && l.x <= 2 && l.y >= 0 && l.y <= 1 && l.z >= 0 && l.z <= 3;
        EXPECT_EQ(box.contains(p), expected);
        inside += expected;
    }
    // Makes sure the sample really had points inside; otherwise a contains that always says no
    // could pass.
    EXPECT_GT(inside, 20);
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(GBox().contains(GBox().get_vertex(v))); // faces included
}

TEST(GBox, RayHits)
{
    GBox unit;
    double t1, t2;
    // The results are the ray parameters of entry and exit: from x = -1 the faces x = 0 and x = 1
    // are reached at 1 and 2.
    ASSERT_TRUE(unit.intersect(Vector3D(-1, 0.5, 0.5), Vector3D(1, 0, 0), t1, t2));
    EXPECT_EQ(t1, 1.0);
    EXPECT_EQ(t2, 2.0);
    Vector3D a, b;
    // The return value counts the hits ahead of the start. From inside there is one, the exit, and
    // it goes into a.
    EXPECT_EQ(unit.intersect(Vector3D(0.5, 0.5, 0.5), Vector3D(1, 0, 0), a, b), 1);
    EXPECT_EQ(a, Vector3D(1, 0.5, 0.5));
    EXPECT_EQ(unit.intersect(Vector3D(3, 0.5, 0.5), Vector3D(1, 0, 0), a, b), 0); // behind
    EXPECT_EQ(unit.intersect(Vector3D(3, 0.5, 0.5), Vector3D(-1, 0, 0), a, b), 2);
    EXPECT_FALSE(unit.intersect(Vector3D(0, 2, 0), Vector3D(1, 0, 0), t1, t2)); // parallel, outside

    // Both orders of the two points: the ray from each through the other.
    Vector3D p(-1, 0.25, 0.5), q(2, 0.75, 0.5);
    Vector3D hits[2];
    // The direction is (3, 0.5, 0), so x = 0 is reached at t = 1/3 and x = 1 at t = 2/3; y follows
    // from 0.25 + 0.5 t.
    ASSERT_TRUE(unit.intersect_through(p, q, hits));
    EXPECT_TRUE(Near(hits[0], Vector3D(0, 0.25 + 0.5 / 3, 0.5), 1e-15));
    EXPECT_TRUE(Near(hits[1], Vector3D(1, 0.25 + 1.0 / 3, 0.5), 1e-15));
    Vector3D hit;
    // Seen from q, the first hit is the one that was second from p.
    ASSERT_TRUE(unit.intersect(q, p, &hit));
    EXPECT_TRUE(Near(hit, hits[1], 1e-15));
    // The ray goes on past its second point.
    EXPECT_TRUE(unit.intersect(Vector3D(-2, 0.5, 0.5), Vector3D(-1, 0.5, 0.5), &hit));
    EXPECT_FALSE(unit.intersect(Vector3D(-1, 0.5, 0.5), Vector3D(-2, 0.5, 0.5), &hit));
    // A miss sets the output to the zero vector and does not keep the previous hit.
    EXPECT_EQ(hit, Vector3D());
    // Grazing an edge: one point, reported for both.
    ASSERT_TRUE(unit.intersect(Vector3D(-1, 1, 0.5), Vector3D(1, -1, 0), t1, t2));
    // At t = 1 the ray is at (0, 0, 0.5), on the edge along z.
    EXPECT_EQ(t1, 1.0);
    EXPECT_EQ(t2, 1.0);

    GBox box = RotatedBox();
    std::mt19937 rng(43);
    int hitsFound = 0;
    for (int i = 0; i < 1000; ++i)
    {
        Vector3D from = box.getCenter() + RandomVector(rng, 5);
        // Aiming near the centre from farther away gives plenty of both hits and misses.
        Vector3D to = box.getCenter() + RandomVector(rng, 2);
        Vector3D d = to - from;
        double s0, s1;
        // Slabs treats the whole line; the ray starts at t = 0, so the box must not lie entirely
        // behind it.
        bool expected = Slabs(box, from, d, s0, s1) && s1 >= 0;
        Vector3D pa, pb;
        int r = box.intersect(from, d, pa, pb);
        ASSERT_EQ(r != 0, expected) << i;
        if (!expected)
            continue;
        ++hitsFound;
        // A non-negative entry means the ray starts outside and crosses two faces. Otherwise it
        // starts inside and just the exit is reported.
        if (s0 >= 0)
        {
            EXPECT_EQ(r, 2);
            EXPECT_TRUE(Near(pa, from + d * s0, 1e-9));
            EXPECT_TRUE(Near(pb, from + d * s1, 1e-9));
        }
        else
        {
            EXPECT_EQ(r, 1);
            EXPECT_TRUE(Near(pa, from + d * s1, 1e-9));
        }
    }
    EXPECT_GT(hitsFound, 200);
}

TEST(GBox, RayHitsInTheBoxFrame)
{
    GBox box = RotatedBox();
    // In the box's own frame the box spans [0, 2] x [0, 1] x [0, 3].
    Vector3D hits[2];
    ASSERT_TRUE(box.intersect_in_localCS_through(Vector3D(-1, 0.5, 1), Vector3D(0, 0.5, 1), hits));
    EXPECT_TRUE(Near(hits[0], Vector3D(0, 0.5, 1), 1e-12));
    EXPECT_TRUE(Near(hits[1], Vector3D(2, 0.5, 1), 1e-12));
    Vector3D hit;
    // The ray runs down from z = 5 and meets the top face at z = 3; the hit is given in the box's
    // frame as well.
    ASSERT_TRUE(box.intersect_in_localCS(Vector3D(1, 0.5, 5), Vector3D(1, 0.5, 4), &hit));
    EXPECT_TRUE(Near(hit, Vector3D(1, 0.5, 3), 1e-12));
    EXPECT_FALSE(box.intersect_in_localCS(Vector3D(1, 2, 5), Vector3D(1, 2, 4), &hit));
}

TEST(BoxStreams, ByteExactAndOlderVersions)
{
    GBasicBox basic(Vector3D(-1, -2, -3), Vector3D(1, 2, 3));
    GBox box(Vector3D(1, 2, 3), Vector3D(1, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 3));
    ompstream os;
    os << basic << box;
    Bytes expected;
    // Each record begins with a version byte, 0 for GBasicBox and 2 for GBox. Two corners follow
    // for the first, the origin and three edges for the second.
    PutU8(expected, 0);
    PutVec(expected, -1, -2, -3);
    PutVec(expected, 1, 2, 3);
    size_t basicSize = expected.size();
    PutU8(expected, 2);
    PutVec(expected, 1, 2, 3);
    PutVec(expected, 1, 0, 0);
    PutVec(expected, 0, 2, 0);
    PutVec(expected, 0, 0, 3);
    EXPECT_TRUE(SameBytes(BytesOf(os), expected));

    impstream is(expected.data(), long(expected.size()));
    GBasicBox b2;
    GBox x2;
    is >> b2 >> x2;
    EXPECT_EQ(b2.opposite(), Vector3D(1, 2, 3));
    EXPECT_EQ(x2.getOrigin(), Vector3D(1, 2, 3));
    EXPECT_EQ(x2.getZ(), Vector3D(0, 0, 3));

    // Version 1 carries one more byte; version 0 does not.
    Bytes v1(expected.begin() + long(basicSize), expected.end());
    v1[0] = 1;
    // The value of the extra byte does not matter to the reader. The marker after it proves that
    // exactly one byte was skipped.
    v1.push_back(0xAB);
    PutU8(v1, 0x5A); // the next record's first byte
    impstream is1(v1.data(), long(v1.size()));
    GBox x1;
    is1 >> x1;
    EXPECT_EQ(x1.getY(), Vector3D(0, 2, 0));
    EXPECT_EQ(is1.readByte(), 0x5A);
    Bytes v0(expected.begin() + long(basicSize), expected.end());
    // Version 0 has the same fields as version 2, so changing the version byte is enough.
    v0[0] = 0;
    impstream is0(v0.data(), long(v0.size()));
    GBox x0;
    is0 >> x0;
    EXPECT_EQ(x0.getX(), Vector3D(1, 0, 0));

    ExpectEveryTruncationRefused(Bytes(expected.begin(), expected.begin() + long(basicSize)),
                                 [](ipstream& in)
                                 {
                                     GBasicBox t;
                                     in >> t;
                                 });
    // The marker is left off because a cut that removed just the marker would leave a complete
    // record, which the reader rightly accepts.
    ExpectEveryTruncationRefused(Bytes(v1.begin(), v1.end() - 1),
                                 [](ipstream& in)
                                 {
                                     GBox t;
                                     in >> t;
                                 });
}
