// The UV modifier shader: each projection against the values written out,
// the cubic mapping's faces, tangents checked by moving along them, the
// captured view's extents, the mapping view and the record.
#include "plugins/mappers/UVModifierShader.h"

#include "plugins/mappers/tests/MapperShaderSupport.h"

#include "base/GException.h"
#include "math/ViewportRecords.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mapperstest;

namespace
{
constexpr double kDeg = 3.141592653589793 / 180;

// Besides the coordinates this keeps doit's own answer, since false is a proper result for this
// shader and not a failure.
struct UVShaded
{
    bool done;
    float u, v;
    Vector3D du, dv;
};

// Sets u and v to −7 before shading, a value none of the expected results has. A test that still
// finds −7 knows that the shader wrote nothing, which an answer of true or false alone does not
// tell.
UVShaded ShadeUV(UVModifierShader& shader, G3D_Object& object, const Vector3D& p,
                 const Vector3D& n = {0, 0, 1})
{
    StorageRenderer r;
    shader.prepare_to_draw(&object, r);
    SurfaceLocalParameters s = SampleAt(p, n);
    s.u = -7;
    s.v = -7;
    const bool done = shader.doit(s, r);
    return {done, s.u, s.v, s.dPdu, s.dPdv};
}

// The two switches are turned off because either would take the place of what is tested: the
// mesh's own coordinates would be kept, or the captured view's size used where the box's extents
// are wanted.
UVModifierShader Projecting(int type, const Vector3D& zdir = {0, 0, 1},
                            const Vector3D& center = {0, 0, 0})
{
    UVModifierShader m;
    m.set_use_st_coord(false);
    m.set_use_curr_viewport(false);
    m.set_mapping_type(type);
    m.set_z_dir(zdir);
    m.set_center(center);
    return m;
}

// A unit vector from two angles in degrees: the azimuth runs round z from +x, the polar angle down
// from +z. Polar(10, 90) is about (0.985, 0.174, 0), close to the x axis.
Vector3D Polar(double azimuth, double polar)
{
    return Vector3D(std::sin(polar * kDeg) * std::cos(azimuth * kDeg),
                    std::sin(polar * kDeg) * std::sin(azimuth * kDeg), std::cos(polar * kDeg));
}
} // namespace

TEST(UVModifierShader, ProjectionsWriteWhatTheirTypeSays)
{
    Boxed box;
    // The box is centred on the origin with extents 2, 4 and 8, so a coordinate is position over
    // extent plus one half. For p this gives 0.65 from x, 0.55 from y and 0.5125 from z, three
    // values that cannot be mistaken for one another.
    box.box = GBasicBox(Vector3D(-1, -2, -4), Vector3D(1, 2, 4));
    const Vector3D p(0.3, 0.2, 0.1);

    // The default keeps the mesh's own coordinates and answers false.
    UVModifierShader plain;
    const UVShaded kept = ShadeUV(plain, box, p);
    EXPECT_FALSE(kept.done);
    EXPECT_EQ(kept.u, -7.0f);

    // The cubic mapping's faces by the normal: planar (x, y), ±x (y, z)
    // and ±y (x, z) over extents 2, 4 and 8.
    const double planar[] = {0.3 / 2 + 0.5, 0.2 / 4 + 0.5};
    const double xface[] = {0.2 / 4 + 0.5, 0.1 / 8 + 0.5};
    const double yface[] = {0.3 / 2 + 0.5, 0.1 / 8 + 0.5};
    struct Face
    {
        double azimuth, polar;
        const double* st;
    };
    // Directions on both sides of each axis show that the sign of the normal does not matter. The
    // azimuths 45 and 135 lie on the borders between faces: the first belongs to x and the second
    // to y. Normals within 30 degrees of the z axis, up or down, take the planar face.
    const Face faces[] = {{10, 90, xface},  {170, 90, xface},  {190, 90, xface}, {350, 90, xface},
                          {100, 90, yface}, {260, 90, yface},  {45, 90, xface},  {135, 90, yface},
                          {40, 30, planar}, {200, 150, planar}};
    UVModifierShader cubic = Projecting(UVModifierShader::Cubic);
    for (const Face& f : faces)
    {
        const UVShaded s = ShadeUV(cubic, box, p, Polar(f.azimuth, f.polar));
        EXPECT_TRUE(s.done);
        EXPECT_NEAR(s.u, f.st[0], 1e-6) << f.azimuth << " " << f.polar;
        EXPECT_NEAR(s.v, f.st[1], 1e-6) << f.azimuth << " " << f.polar;
    }

    // The sphere: t 1 and s 0 at the +z pole; the cylinder round its axis.
    UVModifierShader sphere = Projecting(UVModifierShader::Spherical);
    // At the pole the angle round z is undefined, and s is 0 by rule. Here t counts upward, with 1
    // at +z.
    const UVShaded pole = ShadeUV(sphere, box, {0, 0, 3});
    EXPECT_EQ(pole.v, 1.0f);
    EXPECT_EQ(pole.u, 0.0f);
    EXPECT_NEAR(ShadeUV(sphere, box, {0, 2, 0}).u, 0.25, 1e-7);
    UVModifierShader cylinder = Projecting(UVModifierShader::Cylinder);
    // Seen from the axis, (0, −1) is three quarters of a turn from +x, hence u = 0.75. The height
    // 2 over the extent 8 plus one half also gives 0.75.
    const UVShaded c = ShadeUV(cylinder, box, {0, -1, 2});
    EXPECT_NEAR(c.u, 0.75, 1e-7);
    EXPECT_NEAR(c.v, 2.0 / 8 + 0.5, 1e-7);
    // At the frame's origin, and for types beyond the four, nothing is
    // written.
    EXPECT_EQ(ShadeUV(cylinder, box, {0, 0, 0}).u, -7.0f);
    UVModifierShader unknown = Projecting(9);
    // An unknown type still answers true although both coordinates stay as they were, so the
    // answer alone does not prove that something was written.
    EXPECT_TRUE(ShadeUV(unknown, box, p).done);
    EXPECT_EQ(ShadeUV(unknown, box, p).u, -7.0f);

    // Flat extents write nothing.
    Boxed flat;
    // Projected along z the plane needs the extents of x and y. y has none here, and that is
    // enough to leave u unwritten too, though x is 2 long.
    flat.box = GBasicBox(Vector3D(-1, 0, 0), Vector3D(1, 0, 1));
    UVModifierShader flat_planar = Projecting(UVModifierShader::Planar);
    EXPECT_EQ(ShadeUV(flat_planar, flat, {0.5, 0, 0.5}).u, -7.0f);
}

// The tangents are checked by walking along them: a step of 0.0625 times one tangent must raise
// its own coordinate by 0.0625 and leave the other where it was. The tilted directions and the
// shifted centre make sure that the tangents come from the frame and not from the world's axes.
TEST(UVModifierShader, MovingAlongTheTangentsChangesTheirCoordinateByOnePerUnit)
{
    Boxed box;
    box.box = GBasicBox(Vector3D(-1, -2, -4), Vector3D(1, 2, 4));
    const Vector3D dirs[] = {{0, 0, 1}, {0.3, -0.4, 0.8}, {1, 0, 0}};
    const Vector3D p(0.3, 0.2, 0.1);
    const double step = 0.0625;
    for (const Vector3D& dir : dirs)
    {
        UVModifierShader m = Projecting(UVModifierShader::Planar, dir, {0.1, 0, 0});
        // A normal along the frame's axis, so that the surface is the plane.
        StorageRenderer r;
        // One preparation serves the three samples that follow, so they are measured in the same
        // frame.
        m.prepare_to_draw(&box, r);
        SurfaceLocalParameters at = SampleAt(p, m.get_z_dir());
        m.doit(at, r);
        SurfaceLocalParameters s = SampleAt(p + at.dPdu * step, m.get_z_dir());
        m.doit(s, r);
        // The plain difference is enough here, with no remainder taken, because the small step
        // from a point near the middle stays inside one repeat.
        EXPECT_NEAR(s.u - at.u, step, 1e-6) << dir;
        EXPECT_NEAR(s.v, at.v, 1e-6) << dir;
        SurfaceLocalParameters t = SampleAt(p + at.dPdv * step, m.get_z_dir());
        m.doit(t, r);
        EXPECT_NEAR(t.v - at.v, step, 1e-6) << dir;
        EXPECT_NEAR(t.u, at.u, 1e-6) << dir;
    }
}

TEST(UVModifierShader, ACapturedViewSpansOneRepeatCentredOnTheCentre)
{
    Boxed box;
    box.box = GBasicBox(Vector3D(-10, -10, -10), Vector3D(10, 10, 10));
    UVModifierShader m = Projecting(UVModifierShader::Planar, {0, 0, 1}, {1, 1, 0});
    // With the captured view on, its width 4 and height 2 replace the box's extents of 20. Two
    // units right of the centre gives 2/4 + 0.5 = 1, where the box would give 2/20 + 0.5 = 0.6.
    // The edge value 1 is kept and not wrapped to 0.
    m.set_use_curr_viewport(true);
    m.set_vp_width(4);
    m.set_vp_height(2);
    const UVShaded mid = ShadeUV(m, box, {1, 1, 0});
    EXPECT_NEAR(mid.u, 0.5, 1e-7);
    EXPECT_NEAR(mid.v, 0.5, 1e-7);
    EXPECT_NEAR(ShadeUV(m, box, {3, 1, 0}).u, 1.0, 1e-7);
    EXPECT_NEAR(ShadeUV(m, box, {-1, 1, 0}).u, 0.0, 1e-7);
    EXPECT_NEAR(ShadeUV(m, box, {1, 2, 0}).v, 1.0, 1e-7);
}

TEST(UVModifierShader, TheMappingViewLooksAlongTheProjection)
{
    Boxed box;
    box.box = GBasicBox(Vector3D(0, 0, 0), Vector3D(2, 3, 6));
    const Vector3D dirs[] = {{0, 0, 1}, {0.3, -0.4, 0.8}, {0, 0, -1}, {1, 2, 0}};
    for (const Vector3D& dir : dirs)
    {
        UVModifierShader m = Projecting(UVModifierShader::Planar, dir, {1, 1, 1});
        // The call also leaves the view in the shader, which is why get_projector_info is not null
        // afterwards, while it is null on a new shader.
        const ProjectorInfo& view = m.mapping_view_for(box);
        // The & of two vectors is their dot product, so this brings the direction to unit length.
        // The view's plane normal must be its opposite: for (0, 0, −1) the normal is (0, 0, 1).
        const Vector3D d = dir / std::sqrt(dir & dir);
        const Vector3D normal = view.getPlaneNormal();
        EXPECT_NEAR(normal.x, -d.x, 1e-9) << dir;
        EXPECT_NEAR(normal.y, -d.y, 1e-9) << dir;
        EXPECT_NEAR(normal.z, -d.z, 1e-9) << dir;
        // The up vector must lie in the view's plane for every direction, including those along z,
        // where the z axis itself could not serve as up.
        EXPECT_NEAR(std::fabs(view.getPlaneUp() & normal), 0, 1e-9) << dir;
        EXPECT_EQ(view.getXResolution(), 200);
        EXPECT_EQ(view.getYResolution(), 200);
        // The box measures 2 by 3 by 6, so its diagonal is √(4 + 9 + 36) = 7, and the view is 0.7
        // of that wide.
        EXPECT_NEAR(view.getWidth(), 0.7 * 7, 1e-9);
        EXPECT_EQ(view.getPlaneOrigin(), Vector3D(1, 1, 1));
        ASSERT_NE(m.get_projector_info(), nullptr);
    }
    // Without an application there is no frame to open.
    UVModifierShader m;
    EXPECT_EQ(m.restore_mapping_viewport(nullptr), nullptr);
    EXPECT_EQ(m.get_projector_info(), nullptr);
}

TEST(UVModifierShader, RecordScalesLengthsButNotDirectionsAndDropsAnUncapturedView)
{
    UVModifierShader m = Projecting(UVModifierShader::Cylinder, {0, 0.6, 0.8}, {1, 2, 3});
    m.set_vp_width(3);
    m.set_vp_height(5);
    m.set_vp_x_ort(Vector3D(0, 1, 0));
    m.set_vp_y_ort(Vector3D(0, 0, 1));
    m.set_use_curr_viewport(true);
    // Writing changes the shader itself: a flag that asks for a captured view when there is none
    // is cleared in m as well as in the record.
    const auto bytes = RecordBytes(m);
    // No captured view: the flag is stored as 0 and cleared.
    EXPECT_FALSE(m.get_use_curr_viewport());
    UVModifierShader back;
    ASSERT_TRUE(ReadRecordBytes(back, bytes));
    EXPECT_EQ(RecordBytes(back), bytes);
    EXPECT_FALSE(back.get_use_curr_viewport());
    EXPECT_EQ(back.get_projector_info(), nullptr);
    {
        // Width, height and centre are lengths and double with the factor. The direction and the
        // view's two axes are unit vectors and must come back unchanged.
        InputScaleKeeper factor(2);
        UVModifierShader scaled;
        ASSERT_TRUE(ReadRecordBytes(scaled, bytes));
        EXPECT_EQ(scaled.get_vp_width(), 6);
        EXPECT_EQ(scaled.get_vp_height(), 10);
        EXPECT_EQ(scaled.get_center(), Vector3D(2, 4, 6));
        EXPECT_EQ(scaled.get_z_dir(), Vector3D(0, 0.6, 0.8));
        EXPECT_EQ(scaled.get_vp_x_ort(), Vector3D(0, 1, 0));
        EXPECT_EQ(scaled.get_vp_y_ort(), Vector3D(0, 0, 1));
    }
    // A captured view travels with the flag.
    Boxed box;
    // The flag has to be set again because the write above cleared it. mapping_view_for then makes
    // the view that lets the flag survive the next write.
    m.set_use_curr_viewport(true);
    m.mapping_view_for(box);
    UVModifierShader captured;
    ASSERT_TRUE(ReadRecordBytes(captured, RecordBytes(m)));
    EXPECT_TRUE(captured.get_use_curr_viewport());
    ASSERT_NE(captured.get_projector_info(), nullptr);
    EXPECT_EQ(captured.get_projector_info()->getXResolution(), 200);
    UVModifierShader copy(captured);
    ASSERT_NE(copy.get_projector_info(), nullptr);
    // A copied shader gets a view object of its own, equal in content but at another address, so
    // changing or destroying one shader leaves the other's view alone.
    EXPECT_NE(copy.get_projector_info(), captured.get_projector_info());

    auto newer = bytes;
    // The first byte is the version; one that is not known must be refused before the rest is
    // taken for fields.
    newer[0] = 1;
    UVModifierShader refused;
    EXPECT_THROW(ReadRecordBytes(refused, newer), InvalidPStream_Exception);
    auto cut = bytes;
    // The missing tail must end in an exception, not in a shader that is partly read.
    cut.resize(cut.size() - 12);
    EXPECT_THROW(ReadRecordBytes(refused, cut), InvalidPStream_Exception);
}
