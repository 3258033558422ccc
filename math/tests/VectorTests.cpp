/*
 * Pins down the arithmetic, frame building, polar conversion and stream forms of Vector3D and
 * Vector2D, along with the messages of the geometry exceptions. Fixed cases cover zero vectors,
 * axis directions and other edge values, while seeded random vectors are compared with results
 * computed independently inside the tests. The binary stream tests go from the exact bytes
 * written, through the older float layout, to records that are cut short.
 */
#include "math/tests/MathTestSupport.h"

#include "math/GeometryExceptions.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"

#include <sstream>

using namespace mathtest;

// length() reports 0 for a vector as short as 1e-13, while sqlength() keeps the true 1e-26.
// normalized() then returns the zero vector instead of dividing by a tiny number.
TEST(Vector3D, LengthsAtTheZeroThreshold)
{
    Vector3D tiny(1e-13, 0, 0);
    EXPECT_EQ(tiny.length(), 0.0);
    EXPECT_DOUBLE_EQ(tiny.sqlength(), 1e-26);
    EXPECT_EQ(tiny.normalized(), Vector3D());
    Vector3D v(3, 4, 12);
    EXPECT_DOUBLE_EQ(v.length(), 13.0);
    EXPECT_TRUE(Near(v.normalized(), Vector3D(3 / 13.0, 4 / 13.0, 12 / 13.0), 1e-15));
    // grow() adds to the length and keeps the direction: 13 + 13 = 26, twice the original.
    v.grow(13); // doubles the length
    EXPECT_TRUE(Near(v, Vector3D(6, 8, 24), 1e-12));
    Vector3D zero;
    // A zero vector has no direction to grow in, so it stays zero.
    zero.grow(5);
    EXPECT_EQ(zero, Vector3D());
    // Exact comparison, no tolerance.
    EXPECT_NE(Vector3D(0.1 + 0.2, 0, 0), Vector3D(0.3, 0, 0));
}

TEST(Vector3D, ProductsAndAngles)
{
    EXPECT_EQ(Vector3D::Ex() * Vector3D::Ey(), Vector3D::Ez());
    EXPECT_EQ(Vector3D(1, 2, 3) & Vector3D(4, -5, 6), 12.0);
    // The overloaded comma is the dot product: 4 - 10 + 18 = 12. The extra parentheses are needed,
    // or the macro would take the two vectors as separate arguments.
    EXPECT_EQ((Vector3D(1, 2, 3), Vector3D(4, -5, 6)), 12.0);
    EXPECT_DOUBLE_EQ(Vector3D::Ex() ^ Vector3D::Ey(), kPi / 2);
    EXPECT_DOUBLE_EQ(Vector3D::Ex() ^ -Vector3D::Ex(), kPi);
    // An angle with a zero vector is defined as 0.
    EXPECT_EQ(Vector3D::Ex() ^ Vector3D(), 0.0);
    EXPECT_DOUBLE_EQ(Vector2D(1, 0) ^ Vector2D(-1, 1), 3 * kPi / 4);

    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 100; ++i)
    {
        Vector3D a = RandomVector(rng, 10), b = RandomVector(rng, 10);
        Vector3D c = a * b;
        // The reference angle uses atan2 of the cross and dot products, which stays accurate near
        // 0 and pi. The square root of sqlength() keeps the threshold in length() out of the
        // reference.
        double expected = std::atan2(std::sqrt(c.sqlength()), a & b);
        EXPECT_NEAR(a ^ b, expected, 1e-7);
    }
}

TEST(Vector3D, OrthogonalFrames)
{
    Vector3D b(0, 0, 5);
    // b is parallel to the axis and has no perpendicular part to keep, so a unit x vector replaces
    // it and the call still succeeds.
    EXPECT_TRUE(Vector3D::Ez().orthogonalize_z(b));
    EXPECT_EQ(b, Vector3D(1, 0, 0));
    Vector3D c(1, 2, 3);
    EXPECT_FALSE(Vector3D().orthogonalize_z(c));
    // Ort and OrtZ report failure, not success.
    Vector3D a(1, 0, 0), bb(0, 1, 0);
    EXPECT_FALSE(Vector3D::Ort(Vector3D::Ez(), &a, &bb));
    Vector3D za;
    // A zero first vector cannot span a frame, so the result is true, meaning failure.
    EXPECT_TRUE(Vector3D::Ort(Vector3D::Ez(), &za, &bb));

    std::mt19937 rng(11);
    for (int i = 0; i < 50; ++i)
    {
        Vector3D n = RandomUnit(rng);
        Vector3D fa = RandomVector(rng, 3), fb = RandomVector(rng, 3);
        double la = fa.length(), lb = fb.length();
        // Builds the expected b by hand: remove the part along n, then stretch what is left back
        // to the original length lb.
        Vector3D bPerp = fb - n * (fb & n);
        bPerp = bPerp / std::sqrt(bPerp.sqlength()) * lb;
        ASSERT_TRUE(n.orthogonalize(fa, fb));
        EXPECT_NEAR(fa.length(), la, 1e-12);
        EXPECT_TRUE(Near(fb, bPerp, 1e-9)); // b turned perpendicular to n, same length
        EXPECT_NEAR(fa & fb, 0.0, 1e-9);
        EXPECT_NEAR(fa & n, 0.0, 1e-9);
        EXPECT_GT((fa * fb) & n, 0.0); // right-handed
    }
}

TEST(Vector3D, PolarForm)
{
    // The polar form holds the radius in x, the angle around z in y, from 0 up to 2 pi, and the
    // angle from the +z axis in z. On the z axis the middle angle is arbitrary; for (0, 0, -2) the
    // result is fixed at 3 pi / 2.
    struct Case
    {
        Vector3D v, polar;
    } cases[] = {
        {Vector3D(0, -1, 0), Vector3D(1, 3 * kPi / 2, kPi / 2)},
        {Vector3D(-1, 0, 0), Vector3D(1, kPi, kPi / 2)},
        {Vector3D(0, 0, -2), Vector3D(2, 3 * kPi / 2, kPi)},
        {Vector3D(1, 1, 0), Vector3D(std::sqrt(2.0), kPi / 4, kPi / 2)},
        {Vector3D(1, -1, 0), Vector3D(std::sqrt(2.0), 7 * kPi / 4, kPi / 2)},
        {Vector3D(), Vector3D()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(c.v.polar(), c.polar, 1e-12)) << c.v.x << " " << c.v.y << " " << c.v.z;

    std::mt19937 rng(3);
    for (int i = 0; i < 50; ++i)
    {
        Vector3D v = RandomVector(rng, 5);
        Vector3D p = Vector3D::rphitheta(v);
        // Converts back with the spherical formulas, so a swapped angle or wrong quadrant shows up
        // as a different vector.
        Vector3D back(p.x * std::sin(p.z) * std::cos(p.y), p.x * std::sin(p.z) * std::sin(p.y),
                      p.x * std::cos(p.z));
        EXPECT_TRUE(Near(back, v, 1e-9));
    }
}

TEST(Vector2D, PlaneOperations)
{
    EXPECT_EQ(Vector2D::norm(Vector2D(1e-13, 0)), 1e-13); // no threshold
    EXPECT_EQ(Vector2D::uni(Vector2D(1e-13, 0)), Vector2D());
    EXPECT_TRUE(Near(Vector2D::uni(Vector2D(3, 4)), Vector2D(0.6, 0.8)));
    Vector2D out;
    // The result is the input turned a quarter turn counterclockwise, (2, 3) to (-3, 2), with its
    // length kept. The return value 0 again means success.
    EXPECT_EQ(Vector2D::Ort(Vector2D(2, 3), &out), 0);
    EXPECT_EQ(out, Vector2D(-3, 2));
    EXPECT_TRUE(Near(Vector2D::rphi(Vector2D(-1, -1)), Vector2D(std::sqrt(2.0), 5 * kPi / 4)));
    EXPECT_TRUE(Near(Vector2D::rphi(Vector2D(0, 2)), Vector2D(2, kPi / 2)));
    Vector2D g(3, 4);
    g.grow(5);
    EXPECT_TRUE(Near(g, Vector2D(6, 8)));
    // operator+= must return s itself. (1, 2) becomes (2, 3) and then (4, 6); if it returned a
    // copy, s would stay at (2, 3).
    Vector2D s(1, 2);
    (s += Vector2D(1, 1)) *= 2;
    EXPECT_EQ(s, Vector2D(4, 6));
}

TEST(Vector3D, TextForms)
{
    std::ostringstream os;
    os << Vector3D(1, -2.5, 3.14159);
    // Each number fills 11 characters and one space follows, 34 in all, which is where the 0.5
    // written next begins.
    EXPECT_EQ(os.str(), "      1.000     -2.500      3.142 ");
    os << 0.5; // fixed notation stays on the stream
    EXPECT_EQ(os.str().substr(34), "0.500");

    std::istringstream is("1 2.5 -3");
    Vector3D v;
    is >> v;
    EXPECT_EQ(v, Vector3D(1, 2.5, -3));

    std::ostringstream os2;
    os2 << Vector2D(1.5, -2);
    EXPECT_EQ(os2.str(), "1.5 -2 ");
}

TEST(VectorStreams, CurrentLayoutIsByteExact)
{
    ompstream os;
    os << Vector3D(1, -2, 0.5) << Vector2D(3, 4);
    Bytes expected;
    PutVec(expected, 1, -2, 0.5);
    PutVec2(expected, 3, 4);
    EXPECT_TRUE(SameBytes(BytesOf(os), expected));

    impstream is(os.buffer(), os.length());
    Vector3D v;
    Vector2D w;
    is >> v >> w;
    EXPECT_EQ(v, Vector3D(1, -2, 0.5));
    EXPECT_EQ(w, Vector2D(3, 4));
}

TEST(VectorStreams, OlderFloatLayoutIsRead)
{
    // Five bare floats in a row. The same operators read this and the current layout, so they must
    // tell them apart from the bytes. If the first read took more or less than 12 bytes, w would
    // come out wrong.
    Bytes data;
    PutU32(data, 0x3F800000u); // 1.0f
    PutF32(data, 2.0f);
    PutF32(data, 3.0f);
    PutF32(data, -0.25f);
    PutF32(data, 8.0f);
    impstream is(data.data(), long(data.size()));
    Vector3D v;
    Vector2D w;
    is >> v >> w;
    EXPECT_EQ(v, Vector3D(1, 2, 3));
    EXPECT_EQ(w, Vector2D(-0.25, 8));
}

TEST(VectorStreams, TruncatedRecordsAreRefused)
{
    Bytes v3;
    PutVec(v3, 1, 2, 3);
    ExpectEveryTruncationRefused(v3,
                                 [](ipstream& is)
                                 {
                                     Vector3D v;
                                     is >> v;
                                 });
    // The older layout needs its own check, since it is shorter than the current record and must
    // not be accepted with a float missing.
    Bytes old;
    PutF32(old, 1.0f);
    PutF32(old, 2.0f);
    PutF32(old, 3.0f);
    ExpectEveryTruncationRefused(old,
                                 [](ipstream& is)
                                 {
                                     Vector3D v;
                                     is >> v;
                                 });
    Bytes v2;
    PutVec2(v2, 1, 2);
    ExpectEveryTruncationRefused(v2,
                                 [](ipstream& is)
                                 {
                                     Vector2D v;
                                     is >> v;
                                 });
}

TEST(GeometryExceptions, CarryTheBaseMessages)
{
    NormalToPlaneHasZeroLength_Exception zero;
    EXPECT_EQ(zero.getNumber(), 19u);
    EXPECT_FALSE(zero.getMessage().isEmpty());
    SingularMatrix3D_Exception singular;
    EXPECT_EQ(singular.getNumber(), 28u);
    // Text passed to the constructor is what what() returns, and a copy must carry it too.
    VectorInFocus3D_Exception focus("text");
    EXPECT_STREQ(focus.what(), "text");
    VectorInFocus3D_Exception copy(focus);
    EXPECT_STREQ(copy.what(), "text");
}
