/*
 * Checks the view records, from plane and window through complete views and cameras to projectors,
 * and the transformation that stores its own inverse. The first tests build objects directly and
 * compare derived values such as axes, corners and angles. The stream tests assemble the expected
 * bytes by hand, compare them with what is written, read them back and try truncated input.
 * Several records nest others, so a change to the plane or window layout also changes the view and
 * projector bytes.
 */
#include "math/tests/MathTestSupport.h"

#include "math/GeometryExceptions.h"
#include "math/ViewportRecords.h"

using namespace mathtest;

TEST(GViewportPlaneInfo, PlaneParameters)
{
    GViewportPlaneInfo p;
    // The normal (0, 0, 2) is scaled to unit length. The up vector (0, 1, 1) loses its part along
    // the normal and is made unit again, giving (0, 1, 0).
    p.setPlaneParameters(Vector3D(1, 2, 3), Vector3D(0, 0, 2), Vector3D(0, 1, 1));
    EXPECT_EQ(p.getPlaneOrigin(), Vector3D(1, 2, 3));
    EXPECT_TRUE(Near(p.getPlaneNormal(), Vector3D(0, 0, 1), 1e-15));
    EXPECT_TRUE(Near(p.getPlaneUp(), Vector3D(0, 1, 0), 1e-15));

    GViewportPlaneInfo q(Vector3D(1, 1, 1), Vector3D(0, 0, -1), Vector3D(0, 1, 0));
    // An up vector parallel to the normal leaves no direction for up. The call then changes
    // nothing, not even the origin, and a zero normal is treated the same way below.
    q.setPlaneParameters(Vector3D(5, 5, 5), Vector3D(0, 0, 1), Vector3D(0, 0, 5));
    EXPECT_EQ(q.getPlaneOrigin(), Vector3D(1, 1, 1)); // unchanged
    q.setPlaneParameters(Vector3D(5, 5, 5), Vector3D(), Vector3D(0, 1, 0));
    EXPECT_EQ(q.getPlaneOrigin(), Vector3D(1, 1, 1));
    // The x axis is normal times up, (0, 0, -1) * (0, 1, 0) = (1, 0, 0), and the z axis is the
    // reversed normal. Both still come from the constructor's values.
    EXPECT_TRUE(Near(q.getPlaneXort(), Vector3D(1, 0, 0), 1e-15));
    EXPECT_TRUE(Near(q.getPlaneZort(), Vector3D(0, 0, 1), 1e-15));

    // The same normal again keeps the up vector.
    Vector3D up = q.getPlaneUp();
    q.setPlaneOrientation(Vector3D(2, 2, 2), q.getPlaneNormal());
    EXPECT_EQ(q.getPlaneUp(), up);
    EXPECT_EQ(q.getPlaneOrigin(), Vector3D(2, 2, 2));

    // Up is the unit part of the given up perpendicular to the normal.
    std::mt19937 rng(53);
    for (int i = 0; i < 50; ++i)
    {
        Vector3D n = RandomVector(rng, 3), u = RandomVector(rng, 3);
        GViewportPlaneInfo r(Vector3D(), n, u);
        // Divides by the square root of sqlength() so the expected values do not depend on the
        // normalising code being tested.
        Vector3D nu = n / std::sqrt(n.sqlength());
        Vector3D perp = u - nu * (u & nu);
        EXPECT_TRUE(Near(r.getPlaneUp(), perp / std::sqrt(perp.sqlength()), 1e-9));
        EXPECT_TRUE(Near(r.getPlaneXort(), r.getPlaneNormal() * r.getPlaneUp(), 0));
    }
}

TEST(GViewportWindowInfo, Rectangle)
{
    // The second argument is the size, not the opposite corner: right is -2 + 4 = 2 and top is -1
    // + 2 = 1.
    GViewportWindowInfo w(Vector2D(-2, -1), Vector2D(4, 2));
    EXPECT_EQ(w.getRight(), 2.0);
    EXPECT_EQ(w.getTop(), 1.0);
    EXPECT_EQ(w.getCenter(), Vector2D(0, 0));
    EXPECT_EQ(w.getLeftTop(), Vector2D(-2, 1));
    EXPECT_EQ(w.getRightBottom(), Vector2D(2, -1));
    w.setLeftBottom(Vector2D(0, 0)); // keeps the right-top corner
    // Moving the left-bottom corner to (0, 0) while (2, 1) stays put shrinks the size from (4, 2)
    // to (2, 1).
    EXPECT_EQ(w.getSize(), Vector2D(2, 1));
    EXPECT_EQ(w.getRightTop(), Vector2D(2, 1));
    w.setRightTop(Vector2D(3, 3));
    EXPECT_EQ(w.getSize(), Vector2D(3, 3));
    // Adding a vector moves the whole window and keeps its size, so the right-top corner goes from
    // (3, 3) to (4, 4).
    w += Vector2D(1, 1);
    EXPECT_EQ(w.getRightTop(), Vector2D(4, 4));
    w.setWidth(5);
    w.setHeight(6);
    EXPECT_EQ(w.getSize(), Vector2D(5, 6));
}

TEST(GViewportInfo, EyeAndAngles)
{
    // A parallel view still has an eye position, but its focus distance and raster angle are
    // reported as 0.
    GViewportInfo dflt;
    EXPECT_EQ(dflt.getEyePosition(), Vector3D(0, 0, -1));
    EXPECT_FALSE(dflt.isPerspective());
    EXPECT_EQ(dflt.focus_distance(), 0.0);
    EXPECT_EQ(dflt.getRasterAngle(), 0.0);

    GViewportInfo v(GViewportPlaneInfo(), GViewportWindowInfo(Vector2D(-1, -1), Vector2D(2, 2)), 1,
                    1.0f);
    EXPECT_EQ(v.getEyePosition(), Vector3D(0, 0, -1));
    // The window is 2 high and the eye is 1 away, so the angle is 2 * atan(1 / 1) = pi / 2.
    EXPECT_DOUBLE_EQ(v.getRasterAngle(), kPi / 2);
    EXPECT_EQ(v.focus_distance(), 1.0);
    v.setEyePosition(Vector3D(1, 0.5, -4));
    // The look direction runs from the eye to the plane's origin, so it is the eye position
    // negated, and it is not normalised.
    EXPECT_EQ(v.getLookDirection(), Vector3D(-1, -0.5, 4));
    v.perspective(false);
    EXPECT_EQ(v.getRasterAngle(), 0.0);
}

TEST(CameraParameters_Info, ConversionToAView)
{
    // Half the height over the tangent of half the angle gives the focus distance: 1 / tan(pi / 4)
    // = 1. The focus lies that far against the normal, from (1, 2, 3) to (1, 2, 4). The angle is
    // stored as a float, hence the tolerance of 1e-7.
    CameraParameters_Info c(Vector3D(1, 2, 3), Vector3D(0, 0, -1), Vector3D(0, 1, 0), 2.0f,
                            float(kPi / 2));
    EXPECT_NEAR(c.focus_distance(), 1.0, 1e-7);
    EXPECT_TRUE(Near(c.focus(), Vector3D(1, 2, 4), 1e-7));
    GViewportInfo v = c.convert_to_viewport_info(GPoint(640, 480));
    // The camera stores only a height; the width follows from the resolution, 2 * 640 / 480 = 8 /
    // 3. The window is centred, so its left edge is at -4 / 3.
    EXPECT_TRUE(Near(v.getLeftBottom(), Vector2D(-4.0 / 3, -1), 1e-12));
    EXPECT_TRUE(Near(v.getSize(), Vector2D(8.0 / 3, 2), 1e-12));
    // The eye is given in the plane's own axes, relative to its origin, and not in world
    // coordinates, where it is (1, 2, 4).
    EXPECT_TRUE(Near(v.getEyePosition(), Vector3D(0, 0, 1), 1e-7));
    EXPECT_TRUE(v.isPerspective());
    EXPECT_EQ(v.getPlaneOrigin(), Vector3D(1, 2, 3));
    EXPECT_NEAR(v.getRasterAngle(), kPi / 2, 1e-7);
    // And back.
    CameraParameters_Info back(v);
    EXPECT_EQ(back.height, 2.0f);
    EXPECT_NEAR(back.angle, kPi / 2, 1e-6);
    EXPECT_EQ(back.normal, Vector3D(0, 0, -1));

    // Angle 0 means a parallel camera. The eye is then placed one unit out, and the square
    // resolution makes the window as wide as it is high, 3 by 3.
    CameraParameters_Info parallel(Vector3D(), Vector3D(0, 0, 1), Vector3D(0, 1, 0), 3.0f, 0.0f);
    EXPECT_EQ(parallel.focus_distance(), 0.0);
    GViewportInfo p = parallel.getViewportInfo(GPoint(100, 100));
    EXPECT_FALSE(p.isPerspective());
    EXPECT_EQ(p.getEyePosition(), Vector3D(0, 0, 1));
    EXPECT_EQ(p.getSize(), Vector2D(3, 3));
}

TEST(GTransformation, KeepsTheInverse)
{
    Matrix3D a = Matrix3D::shift(Vector3D(1, 2, 3)) * Matrix3D::scale(2, 2, 2);
    Matrix3D b = Matrix3D::rot(Vector3D(1, 1, 0), 0.4);
    GTransformation t(a);
    // Multiplying must update both matrices: forward becomes a * b, and the inverse must match
    // that product. The plain matrix overload used for u has to give the same inverse.
    t *= GTransformation(b);
    EXPECT_TRUE(Near(t.forward(), a * b, 1e-15));
    EXPECT_TRUE(Near(t.forward() * t.inverse(), Matrix3D(), 1e-14));
    GTransformation u(a);
    u *= b;
    EXPECT_TRUE(Near(u.inverse(), t.inverse(), 1e-15));
    Vector3D p(1, -1, 2), n(0, 0, 1);
    EXPECT_TRUE(Near(t.pointToOriginalCS(t.pointToTransformedCS(p)), p, 1e-14));
    // Directions must ignore the shift (1, 2, 3); points, checked just before, include it.
    EXPECT_TRUE(Near(t.dirToOriginalCS(t.dirToTransformedCS(n)), n, 1e-14));
    // A transformed normal stays perpendicular to transformed directions.
    Vector3D tangent(1, 1, 0);
    // n and tangent start out perpendicular, and transforming them must keep their product at 0.
    EXPECT_NEAR(t.normalToTransformedCS(n) & t.dirToTransformedCS(tangent), 0.0, 1e-14);
    EXPECT_TRUE(Near(t.normalToOriginalCS(t.normalToTransformedCS(n)), n, 1e-14));

    // A scale of 0 on one axis flattens space and has no inverse, so no object can be built from
    // it.
    EXPECT_THROW(GTransformation(Matrix3D::scale(1, 0, 1)), SingularMatrix3D_Exception);
    GTransformation kept(a);
    // A failed assignment must leave the old pair intact, so the inverse has to be found before
    // the stored matrices are replaced.
    EXPECT_THROW(kept = Matrix3D::scale(0, 1, 1), SingularMatrix3D_Exception);
    EXPECT_EQ(kept.forward(), a);
}

TEST(ViewportRecordStreams, ByteExactFixtures)
{
    GViewportPlaneInfo plane(Vector3D(1, 2, 3), Vector3D(0, 0, -1), Vector3D(0, 1, 0));
    GViewportWindowInfo window(Vector2D(-2, -1), Vector2D(4, 2));
    GViewportInfo view(plane, window, 1, 1.5f);
    CameraParameters_Info camera(Vector3D(1, 2, 3), Vector3D(0, 0, -1), Vector3D(0, 1, 0), 2.0f,
                                 0.5f);
    GTransformation transform(Matrix3D::shift(Vector3D(1, 0, 0)));

    ompstream os;
    // The three records follow one another with no separators. The sizes noted while building the
    // expected bytes are used later to cut them apart.
    os << view << camera << transform;

    Bytes expected;
    PutU8(expected, 0); // view
    PutU8(expected, 0); // plane (values as stored: the frame code may leave signed zeros)
    for (const Vector3D& v : {plane.getPlaneOrigin(), plane.getPlaneNormal(), plane.getPlaneUp()})
        PutVec(expected, v.x, v.y, v.z);
    PutU8(expected, 0); // window
    PutVec2(expected, -2, -1);
    PutVec2(expected, 4, 2);
    PutU8(expected, 1); // perspective
    // The eye lies 1.5 out on the plane's z axis, taken from the last constructor argument.
    PutVec(expected, 0, 0, -1.5);
    size_t viewSize = expected.size();
    PutVec(expected, 1, 2, 3); // camera, no version byte
    PutVec(expected, 0, 0, -1);
    PutVec(expected, 0, 1, 0);
    PutF32(expected, 2.0f);
    PutF32(expected, 0.5f);
    size_t cameraEnd = expected.size();
    PutU8(expected, 0); // transformation
    PutU8(expected, 0);
    // Written row by row, so the shift of 1 along x is the fourth number.
    for (double x : {1., 0., 0., 1., 0., 1., 0., 0., 0., 0., 1., 0., 0., 0., 0., 1.})
        PutF64(expected, x);
    PutU8(expected, 0);
    // The inverse is taken from the object so that the comparison uses its stored bits; 0.0 and
    // -0.0 are equal as numbers but differ as bytes.
    for (int i = 0; i < 16; ++i)
        PutF64(expected, transform.inverse()[i]);
    EXPECT_TRUE(SameBytes(BytesOf(os), expected));

    impstream is(expected.data(), long(expected.size()));
    GViewportInfo v2;
    CameraParameters_Info c2;
    GTransformation t2;
    is >> v2 >> c2 >> t2;
    EXPECT_EQ(v2.getPlaneOrigin(), plane.getPlaneOrigin());
    EXPECT_EQ(v2.getPlaneUp(), plane.getPlaneUp());
    EXPECT_EQ(v2.getSize(), window.getSize());
    EXPECT_EQ(v2.getEyePosition(), Vector3D(0, 0, -1.5));
    EXPECT_TRUE(v2.isPerspective());
    EXPECT_EQ(c2.angle, 0.5f);
    EXPECT_EQ(c2.up, Vector3D(0, 1, 0));
    // The inverse that was read must undo the shift, taking the origin to (-1, 0, 0).
    EXPECT_EQ(t2.inverse() * Vector3D(), Vector3D(-1, 0, 0));

    // Each record is truncated on its own, so a refusal comes from the reader of that record and
    // not from a later one in the stream.
    ExpectEveryTruncationRefused(Bytes(expected.begin(), expected.begin() + long(viewSize)),
                                 [](ipstream& in)
                                 {
                                     GViewportInfo t;
                                     in >> t;
                                 });
    ExpectEveryTruncationRefused(
        Bytes(expected.begin() + long(viewSize), expected.begin() + long(cameraEnd)),
        [](ipstream& in)
        {
            CameraParameters_Info t;
            in >> t;
        });
    ExpectEveryTruncationRefused(Bytes(expected.begin() + long(cameraEnd), expected.end()),
                                 [](ipstream& in)
                                 {
                                     GTransformation t;
                                     in >> t;
                                 });
}

TEST(ViewportRecordStreams, PlaneReadingRepairsItsFrame)
{
    Bytes data;
    PutU8(data, 0);
    PutVec(data, 0, 0, 0);
    PutVec(data, 0, 0, 2); // not unit
    PutVec(data, 0, 1, 1); // not perpendicular
    impstream is(data.data(), long(data.size()));
    GViewportPlaneInfo p;
    is >> p;
    EXPECT_EQ(p.getPlaneNormal(), Vector3D(0, 0, 1));
    // Up normalised, then its part along the normal removed (not renormalised).
    EXPECT_TRUE(Near(p.getPlaneUp(), Vector3D(0, std::sqrt(0.5), 0), 1e-15));
}

namespace
{
/// The bytes of a GViewportInfo as the view record writes it.
void PutView(Bytes& b, const GViewportInfo& v)
{
    // The view starts with its own version byte, followed by that of the nested plane; the window
    // brings a third one. The order here must match the writer exactly, because the projector
    // fixtures are built on these bytes.
    PutU8(b, 0);
    PutU8(b, 0);
    for (const Vector3D& x : {v.getPlaneOrigin(), v.getPlaneNormal(), v.getPlaneUp()})
        PutVec(b, x.x, x.y, x.z);
    PutU8(b, 0);
    PutVec2(b, v.getLeft(), v.getBottom());
    PutVec2(b, v.getWidth(), v.getHeight());
    PutU8(b, v.isPerspective() ? 1 : 0);
    PutVec(b, v.getEyePosition().x, v.getEyePosition().y, v.getEyePosition().z);
}
} // namespace

TEST(ProjectorInfo, ResolutionAndPixels)
{
    ProjectorInfo dflt;
    EXPECT_EQ(dflt.getResolution(), GPoint(256, 256));
    EXPECT_EQ(dflt.getResolutionOrigin(), GPoint(0, 0));
    // 256 pixels across the default window give 1 / 256 each, so that window is one unit wide.
    EXPECT_DOUBLE_EQ(dflt.getPixelWidth(), 1.0 / 256);
    GViewportInfo v(GViewportPlaneInfo(), GViewportWindowInfo(Vector2D(0, 0), Vector2D(4, 3)), 0,
                    1.0f);
    ProjectorInfo p(v, GRect(10, 20, 400, 300));
    EXPECT_EQ(p.getResolutionOrigin(), GPoint(10, 20));
    EXPECT_EQ(p.getXResolution(), 400);
    EXPECT_EQ(p.getYResolution(), 300);
    // A window height of 3 over 300 pixels gives 0.01.
    EXPECT_DOUBLE_EQ(p.getPixelHeight(), 0.01);
    EXPECT_EQ(p.getResolutionRect(), GRect(10, 20, 400, 300));
    ProjectorInfo q(v, GPoint(8, 6));
    EXPECT_EQ(q.getResolutionOrigin(), GPoint(0, 0));
    EXPECT_EQ(q.getResolution(), GPoint(8, 6));
    // Pins the object size, so a new data member that enlarges the class fails here.
    EXPECT_EQ(sizeof(ProjectorInfo), 152u);
}

TEST(ProjectorInfoStreams, EveryVersion)
{
    GViewportInfo view(GViewportPlaneInfo(Vector3D(1, 2, 3), Vector3D(0, 0, -1), Vector3D(0, 1, 0)),
                       GViewportWindowInfo(Vector2D(-2, -1), Vector2D(4, 2)), 1, 1.0f);
    // Moves the eye from the -1 set by the constructor to +1, the side where a converted camera
    // has it, so the versions below can expect the same eye.
    view.setEyePosition(Vector3D(0, 0, 1));
    ProjectorInfo info(view, GRect(5, 6, 640, 320));

    ompstream os;
    os << info;
    Bytes v3;
    // Version 3 holds the view and then four 32-bit numbers: origin x and y, width, height.
    PutU8(v3, 3);
    PutView(v3, view);
    for (int32_t x : {5, 6, 640, 320})
        PutI32(v3, x);
    EXPECT_TRUE(SameBytes(BytesOf(os), v3));

    // Version 2 has the resolution but no origin.
    Bytes v2;
    PutU8(v2, 2);
    PutView(v2, view);
    PutI32(v2, 640);
    PutI32(v2, 320);
    Bytes v1;
    PutU8(v1, 1);
    PutView(v1, view);
    // The words are stored low byte first: 0x80, 0x02 is 0x0280 = 640, and 0x40, 0x01 is 0x0140 =
    // 320.
    v1.insert(v1.end(), {0x80, 0x02, 0x40, 0x01}); // 640 and 320 as 16-bit words

    for (const Bytes* data : {&v3, &v2, &v1})
    {
        impstream is(data->data(), long(data->size()));
        ProjectorInfo back;
        // Presets an origin that none of the records contain. Versions 1 and 2 must reset it to
        // (0, 0); a reader that merely skipped the field would leave (9, 9).
        back.setResolutionOrigin(GPoint(9, 9));
        is >> back;
        EXPECT_EQ(back.getResolution(), GPoint(640, 320));
        EXPECT_EQ(back.getResolutionOrigin(), data == &v3 ? GPoint(5, 6) : GPoint(0, 0));
        EXPECT_EQ(back.getEyePosition(), Vector3D(0, 0, 1));
        EXPECT_EQ(back.getPlaneOrigin(), Vector3D(1, 2, 3));
        EXPECT_TRUE(back.isPerspective());
        ExpectEveryTruncationRefused(*data,
                                     [](ipstream& in)
                                     {
                                         ProjectorInfo t;
                                         in >> t;
                                     });
    }

    // Version 0: a camera record, converted for the resolution read.
    Bytes v0;
    // The camera has a height of 2 and no width, and the resolution comes after it in the record,
    // so the view can be built only once both are read. 640 / 320 = 2 makes the window 4 wide,
    // from (-2, -1), and the 90 degree angle puts the eye 1 away.
    PutU8(v0, 0);
    PutVec(v0, 1, 2, 3);
    PutVec(v0, 0, 0, -1);
    PutVec(v0, 0, 1, 0);
    PutF32(v0, 2.0f);
    PutF32(v0, float(3.14159265358979323846 / 2));
    v0.insert(v0.end(), {0x80, 0x02, 0x40, 0x01});
    impstream is0(v0.data(), long(v0.size()));
    ProjectorInfo back0;
    is0 >> back0;
    EXPECT_EQ(back0.getResolution(), GPoint(640, 320));
    EXPECT_TRUE(Near(back0.getLeftBottom(), Vector2D(-2, -1), 1e-12));
    EXPECT_TRUE(Near(back0.getSize(), Vector2D(4, 2), 1e-12));
    EXPECT_TRUE(Near(back0.getEyePosition(), Vector3D(0, 0, 1), 1e-6));
    EXPECT_TRUE(back0.isPerspective());
    ExpectEveryTruncationRefused(v0,
                                 [](ipstream& in)
                                 {
                                     ProjectorInfo t;
                                     in >> t;
                                 });

    // Later versions read as version 3.
    v3[0] = 9;
    // Only the version byte changed, from 3 to 9, so the origin and resolution must come out as
    // before.
    impstream is9(v3.data(), long(v3.size()));
    ProjectorInfo back9;
    is9 >> back9;
    EXPECT_EQ(back9.getResolutionRect(), GRect(5, 6, 640, 320));
}
