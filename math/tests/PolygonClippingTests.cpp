/*
 * Tests cutting polygons and point clouds by half-spaces and volumes, and the vertex arithmetic,
 * ordering and centres that go with it. Clipping changes the collection in place and returns the
 * new vertex count, so a test builds a fresh shape unless it means to cut one twice. A polygon
 * keeps its vertices in order round the outline, which lets the tests check a cut by its area; a
 * cloud (mode 0) has no outline, and a cut joins kept points with dropped ones in pairs. The
 * half-space keeps the side its normal points to, boundary included.
 */
#include "math/tests/MathTestSupport.h"

#include "math/GClippingVolume.h"
#include "math/PolygonClipping.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace mathtest;

namespace
{
/// The unit square of the z = 0 plane, corners in order.
struct UnitSquare : GPolygonFor3DClipping
{
    UnitSquare()
    {
        // The collection stores pointers, and the listed values are gone after the loop, so it is
        // given a heap copy of each corner.
        for (const Vector3D& v :
             {Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(1, 1, 0), Vector3D(0, 1, 0)})
            insert(new Vector3D(v));
    }
};

/// Twice the signed area of a polygon in the z = 0 plane.
double Area2(const GPolygonFor3DClipping& p)
{
    // The shoelace sum: next_vertex_index wraps from the last vertex to the first and closes the
    // outline. The unit square gives 2, a polygon turning the other way gives a negative value, an
    // empty one 0.
    double a = 0;
    for (long i = 0; i < p.getCount(); ++i)
    {
        Vector3D u = p.position(i), v = p.position(p.next_vertex_index(i));
        a += u.x * v.y - v.x * u.y;
    }
    return a;
}
} // namespace

TEST(Vertex8D, Arithmetic)
{
    Vertex8D d;
    EXPECT_EQ(d.normal, Vector3D(1, 0, 0));
    Vertex8D a(Vector3D(1, 2, 3), Vector3D(0, 1, 0), Vector2D(0.5, 1));
    // This is 1.5 a. Adding a makes 2.5 a, and dividing by 2.5 gives a back, so the second vector
    // returns to (0, 1, 0) without being normalised on the way.
    Vertex8D b = a * 2.0 - a / 2.0;
    EXPECT_EQ(b.position, Vector3D(1.5, 3, 4.5));
    EXPECT_EQ(b.uv, Vector2D(0.75, 1.5));
    b += a;
    b /= 2.5f;
    EXPECT_EQ(b.normal, Vector3D(0, 1, 0));
    EXPECT_EQ((2.0 * a).uv, Vector2D(1, 2));
    EXPECT_EQ(Vertex8D(GBox(), GBox::V6).position, Vector3D(1, 1, 1));
}

TEST(GPolygonFor3DClipping, PolygonClip)
{
    UnitSquare square;
    EXPECT_EQ(
        square.clipByHalfSpaceAsPolygon(GClippingHalfSpace(Vector3D(0.5, 0, 0), Vector3D::Ex())),
        4);
    for (long i = 0; i < 4; ++i)
    {
        double x = square.position(i).x;
        EXPECT_TRUE(x == 0.5 || x == 1.0) << x;
    }
    // The half x >= 0.5 has area 0.5, so twice its area is 1. A count of 4 alone would also fit
    // corners in a crossed order.
    EXPECT_DOUBLE_EQ(Area2(square), 1.0);

    // A diagonal cut leaves a triangle and makes a pentagon the other way.
    UnitSquare tri;
    // All four corners lie on the plane z = 0 itself, so this cut also checks that the boundary
    // counts as inside.
    EXPECT_EQ(tri.clipByHalfSpaceAsPolygon(GClippingHalfSpace() /* z >= 0: all in */), 4);
    EXPECT_EQ(tri.clipByHalfSpaceAsPolygon(
                  GClippingHalfSpace(Vector3D(0.4, 0.4, 0), Vector3D(-1, -1, 0))),
              3);
    // The kept side is x + y <= 0.8, a right triangle at the origin with legs 0.8, so twice its
    // area is 0.8 * 0.8 = 0.64.
    EXPECT_NEAR(Area2(tri), 0.64, 1e-15);
    UnitSquare penta;
    EXPECT_EQ(penta.clipByHalfSpaceAsPolygon(
                  GClippingHalfSpace(Vector3D(0.75, 0.75, 0), Vector3D(-1, -1, 0))),
              5);
    // The line x + y = 1.5 takes off the corner (1, 1) with legs of 0.5, an area of 0.125. One
    // vertex goes and two crossing points come, hence 5.
    EXPECT_DOUBLE_EQ(Area2(penta), 2 * (1 - 0.125));

    UnitSquare gone;
    GClippingVolume v;
    v.add_halfspace(Vector3D(0, 0, 1), Vector3D::Ez());
    v.add_halfspace(Vector3D(5, 0, 0), Vector3D::Ex());
    // The square lies below z = 1, so nothing is left. The further cut of the emptied polygon must
    // return 0 as well.
    EXPECT_EQ(gone.clipByVolume(v), 0);
    EXPECT_EQ(gone.getCount(), 0);
    EXPECT_EQ(gone.clipByHalfSpaceAsPolygon(GClippingHalfSpace()), 0);

    // A volume that keeps the middle of the square.
    UnitSquare mid;
    GClippingVolume box;
    box &= GBasicBox(Vector3D(0.25, 0.25, -1), Vector3D(0.75, 0.5, 1));
    EXPECT_EQ(mid.clipByVolumeAsPolygon(box), 4);
    EXPECT_DOUBLE_EQ(std::fabs(Area2(mid)), 2 * 0.5 * 0.25);
}

TEST(GPolygonFor3DClipping, APolygonInsideAVolumeKeepsItsVertices)
{
    // Polygons of 3, 8 and 12 vertices round (0.5, 0.5) in a box: inside
    // (a vertex on a face counts as inside), they keep their very vertices;
    // one vertex out, they are cut.
    GClippingVolume box;
    box &= GBasicBox(Vector3D(0, 0, -1), Vector3D(1, 1, 1));
    struct Ring : GPolygonFor3DClipping
    {
        Ring(int n, double radius)
        {
            for (int i = 0; i < n; ++i)
            {
                const double a = 6.283185307179586 * i / n;
                insert(new Vector3D(0.5 + radius * std::cos(a), 0.5 + radius * std::sin(a), 0));
            }
        }
    };
    for (int n : {3, 8, 12})
    {
        Ring ring(n, 0.5);
        // The pointers are copied out before the clip, since the collection's own array may change
        // under it. Equal pointers afterwards show that the vertices were neither replaced nor
        // moved.
        std::vector<void*> before(ring.items(), ring.items() + n);
        EXPECT_EQ(ring.clipByVolumeAsPolygon(box), n) << n;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), ring.items())) << n;

        Ring wider(n, 0.5);
        // Vertex 0 sits at (1, 0.5), on the face x = 1; at 1.25 it is the one vertex outside. The
        // cut drops it and adds a crossing point on both of its edges, so n becomes n + 1.
        static_cast<Vector3D*>(wider.items()[0])->x = 1.25;
        EXPECT_EQ(wider.clipByVolumeAsPolygon(box), n + 1) << n;
        for (long i = 0; i < wider.getCount(); ++i)
            EXPECT_LE(wider.position(i).x, 1.0) << n;
    }
}

TEST(GPolygonFor3DClipping, AnEdgeTwoTrianglesShareIsCutAtOnePoint)
{
    // The two halves of a quad run along their diagonal in opposite
    // directions; cut by planes crossing it at awkward points, both must
    // end it at the same point, or a crack opens between them.
    struct Triangle : GPolygonFor3DClipping
    {
        Triangle(const Vector3D& a, const Vector3D& b, const Vector3D& c)
        {
            for (const Vector3D& v : {a, b, c})
                insert(new Vector3D(v));
        }
    };
    const Vector3D p00(-3.7, -2.9, 0.3), p10(4.1, -3.3, 1.7), p11(3.9, 4.3, 2.9),
        p01(-4.3, 3.1, 0.9);
    const Vector3D normals[] = {{1, 0.1, 0}, {-1, 0.3, 0.2}, {0.2, 1, -0.1}, {0.7, -0.7, 0.1}};
    for (const Vector3D& n : normals)
        for (double offset : {-0.73, 0.11, 1.37})
        {
            const GClippingHalfSpace h(Vector3D(offset, offset / 3, 0), n);
            // The first triangle closes along the diagonal from p11 to p00, the second starts
            // along it from p00 to p11. Interpolating from whichever end comes first could round
            // differently in the two.
            Triangle first(p00, p10, p11), second(p00, p11, p01);
            first.clipByHalfSpaceAsPolygon(h);
            second.clipByHalfSpaceAsPolygon(h);
            // The points of each on the diagonal (the line p00 p11).
            const auto onDiagonal = [&](const GPolygonFor3DClipping& p)
            {
                std::vector<Vector3D> on;
                const Vector3D d = (p11 - p00).normalized();
                for (long i = 0; i < p.getCount(); ++i)
                {
                    const Vector3D r = p.position(i) - p00;
                    // The operator & is the dot product, so this is the distance from the
                    // diagonal's line. The 1e-9 only picks the points out; the two lists are then
                    // compared with no such margin.
                    if ((r - d * (r & d)).length() < 1e-9)
                        on.push_back(p.position(i));
                }
                // The triangles list the diagonal's points in opposite order, so both lists are
                // sorted along it before they are compared.
                std::sort(on.begin(), on.end(),
                          [&](const Vector3D& a, const Vector3D& b) { return (a & d) < (b & d); });
                return on;
            };
            EXPECT_EQ(onDiagonal(first), onDiagonal(second)) << n.x << " " << offset;
        }
}

TEST(GPolygonFor3DClipping, PointCloudClip)
{
    // The extra parentheses keep this from being parsed as a function declaration.
    Vertex8DCollection cube((GBox()));
    EXPECT_EQ(cube.mode(), 0);
    EXPECT_EQ(cube.getCount(), 8);
    // Four corners are kept and four dropped. In a cloud each kept corner is joined to each
    // dropped one, which adds 4 * 4 = 16 points to the 4 kept.
    EXPECT_EQ(cube.clipByHalfSpace(GClippingHalfSpace(Vector3D(0, 0, 0.5), Vector3D::Ez())), 20);
    for (long i = 0; i < cube.getCount(); ++i)
        EXPECT_GE(cube.position(i).z, 0.5);
    // The new points carry interpolated second vectors and coordinates.
    Vector3D pos[2] = {Vector3D(0, 0, 0), Vector3D(0, 0, 2)};
    Vector3D nor[2] = {Vector3D(1, 0, 0), Vector3D(0, 1, 0)};
    Vector2D uv[2] = {Vector2D(0, 0), Vector2D(1, 2)};
    Vertex8DCollection seg(pos, nor, uv, 2, 0);
    EXPECT_EQ(seg.clipByHalfSpace(GClippingHalfSpace(Vector3D(0, 0, 0.5), Vector3D(0, 0, -1))), 2);
    EXPECT_EQ(seg.at(1)->position, Vector3D(0, 0, 0.5));
    // The plane z = 0.5 meets the segment a quarter of the way from z = 0 to z = 2. The second
    // vector is blended 0.75 to 0.25 and left at that length, and the coordinates become (0.25,
    // 0.5).
    EXPECT_EQ(seg.at(1)->normal, Vector3D(0.75, 0.25, 0));
    EXPECT_EQ(seg.at(1)->uv, Vector2D(0.25, 0.5));
}

TEST(GPolygonFor3DClipping, AngularOrder)
{
    // The square's corners given crosswise come out in order round it.
    GPolygonFor3DClipping p;
    for (const Vector3D& v : {Vector3D(0, 0, 0), Vector3D(1, 1, 0), Vector3D(1, 0, 0),
                              Vector3D(0, 1, 0), Vector3D(0.5, -0.2, 0)})
        p.insert(new Vector3D(v));
    p.sort();
    // No call to massCenter comes before this, so sort itself has to fill the cached centre: x =
    // 2.5 / 5, y = 1.8 / 5.
    EXPECT_TRUE(Near(p.cachedMassCenter(), Vector3D(0.5, 0.36, 0), 1e-15));
    ASSERT_EQ(p.getCount(), 5);
    EXPECT_EQ(p.position(0), Vector3D(0, 0, 0)); // the reference stays first
    double area = Area2(p);
    // The square has area 1 and the point at y = -0.2 adds a triangle of 0.1. A crossed order
    // would miss this sum; the sign is left open because the turn may go either way.
    EXPECT_NEAR(std::fabs(area), 2 * (1 + 0.1), 1e-12);
    for (long i = 1; i + 1 < p.getCount(); ++i)
        EXPECT_LE(p.angleAt(int(i)), p.angleAt(int(i + 1)));

    // Three vertices, or mode 0, keep their order.
    GPolygonFor3DClipping three;
    for (const Vector3D& v : {Vector3D(0, 0, 0), Vector3D(1, 1, 0), Vector3D(1, 0, 0)})
        three.insert(new Vector3D(v));
    // Three vertices go round their triangle in any order, so there is nothing to sort.
    three.sort();
    EXPECT_EQ(three.position(1), Vector3D(1, 1, 0));
    GPolygonFor3DClipping cloud(10, 10, 1, 0);
    for (const Vector3D& v :
         {Vector3D(0, 0, 0), Vector3D(1, 1, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0)})
        cloud.insert(new Vector3D(v));
    cloud.sort();
    EXPECT_EQ(cloud.position(1), Vector3D(1, 1, 0));
    EXPECT_EQ(GPolygonFor3DClipping().massCenter(), Vector3D());
}

TEST(Vertex8DCollection, BoxFacesAndCentre)
{
    GBox box(Vector3D(1, 2, 3), Vector3D(2, 0, 0), Vector3D(0, 3, 0), Vector3D(0, 0, 4));
    // Box vertex numbers of the faces 0 to 5, in the order the collection must give them.
    const int expected[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {4, 5, 1, 0},
                                {6, 7, 3, 2}, {5, 6, 2, 1}, {4, 7, 3, 0}};
    for (int f = 0; f < 6; ++f)
    {
        Vertex8DCollection face(box, f);
        EXPECT_EQ(face.mode(), 1);
        ASSERT_EQ(face.getCount(), 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(face.at(k)->position, box.get_vertex(expected[f][k]));
        // A quadrilateral in order: consecutive corners share an edge.
        for (int k = 0; k < 4; ++k)
        {
            Vector3D d = face.at((k + 1) % 4)->position - face.at(k)->position;
            int axes = (d.x != 0) + (d.y != 0) + (d.z != 0);
            // Neighbouring corners differ along one axis, corners across the face along two, so a
            // crossed order would show up as 2.
            EXPECT_EQ(axes, 1);
        }
    }
    Vertex8DCollection other(box, 9);
    // A face number past 5 is accepted and still yields box vertex 2 in third place, as face 0
    // does.
    EXPECT_EQ(other.at(2)->position, box.get_vertex(2));

    Vertex8DCollection all(box);
    Vertex8D c = all.massCenter();
    EXPECT_EQ(c.position, box.getCenter());
    EXPECT_EQ(c.normal, Vector3D(1, 0, 0));
    // massCenter also stores its position, so the cached value is read after that call. For this
    // box it is (2, 3.5, 5).
    EXPECT_EQ(all.cachedMassCenter(), box.getCenter());
    Vertex8DCollection none;
    // With no vertices there is nothing to average, and the result has the second vector of a
    // default Vertex8D.
    EXPECT_EQ(none.massCenter().normal, Vector3D(1, 0, 0));
}
