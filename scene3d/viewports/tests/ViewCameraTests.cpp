/*
 * Checks how a view port places its camera: by view type, by framing objects or a pixel rectangle,
 * by resizing, by rotating and just before drawing. A fixture gives each test a fresh port with a
 * 640 by 480 raster, so no camera state passes from one test to the next. A test usually picks a
 * view type, keeps a copy of the camera, makes one change and then compares the copy with the
 * camera, the projector info or projected points. Framing reads the port's rendering list, so
 * objects have to be inserted there before the call.
 */
#include "scene3d/viewports/WorldViewPort.h"

#include "scene3d/G3D_Group.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using scenetest::Distance;

// A view type with the view direction and up vector that the port should report for it.
struct TypeCase
{
    int type;
    Vector3D dir, up;
};

class ViewCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the resolution is replaced in a copy of the port's info, so the other projector
        // settings keep their defaults. The pixel limits and margins in the tests below count on
        // 640 by 480.
        ProjectorInfo info = view.getProjectorInfo();
        info.setResolution(GPoint(640, 480));
        view.setProjectorInfo(info);
    }
    /// The pixel rectangle of every corner of every object's box.
    void ExpectInsideRaster(double margin)
    {
        for (long i = 0; i < view.rendering_list().getCount(); ++i)
        {
            G3D_Object* o = view.rendering_list().at(i);
            GBasicBox b = o->get_deep_bounds(o->make_global());
            for (int k = 0; k < 8; ++k)
            {
                // Each bit of k picks the far or near side on one axis, so 0 to 7 visit the eight
                // corners. For k = 5 the bits are 101: far x, near y, far z.
                Vector3D p(k & 1 ? b.opposite().x : b.origin().x,
                           k & 2 ? b.opposite().y : b.origin().y,
                           k & 4 ? b.opposite().z : b.origin().z);
                Vector2D px = view.getPoint(p);
                EXPECT_GE(px.x, margin) << i << " " << k;
                EXPECT_GE(px.y, margin) << i << " " << k;
                EXPECT_LE(px.x, 640 - margin) << i << " " << k;
                EXPECT_LE(px.y, 480 - margin) << i << " " << k;
                // In front of the camera.
                EXPECT_GT((p - view.focusWorldPoint()) & view.getWorldDir(), 0.0);
            }
        }
    }
    WorldViewPort view;
};

TEST_F(ViewCameraTest, TypesFollowTheTable)
{
    // Types 0 to 3 look horizontally with z up. Types 4 and 5 look along z itself, which therefore
    // cannot be the up vector, and y takes its place.
    const TypeCase cases[] = {
        {0, Vector3D(0, 1, 0), Vector3D(0, 0, 1)},  {1, Vector3D(0, -1, 0), Vector3D(0, 0, 1)},
        {2, Vector3D(1, 0, 0), Vector3D(0, 0, 1)},  {3, Vector3D(-1, 0, 0), Vector3D(0, 0, 1)},
        {4, Vector3D(0, 0, -1), Vector3D(0, 1, 0)}, {5, Vector3D(0, 0, 1), Vector3D(0, 1, 0)},
    };
    for (const TypeCase& c : cases)
    {
        view.set_type(c.type);
        CameraParameters_Info cam = view.getCameraInfo();
        EXPECT_EQ(view.get_type(), c.type);
        EXPECT_LT(Distance(cam.normal, c.dir), 1e-12) << c.type;
        EXPECT_LT(Distance(cam.up, c.up), 1e-12) << c.type;
        EXPECT_EQ(cam.angle, 0.0f);
    }
    // A parallel view along neither axis is a user view; user keeps the view.
    CameraParameters_Info cam = view.getCameraInfo();
    // The angle is still 0 from the last table row, so the view stays parallel and only its
    // diagonal direction keeps it from matching a row.
    cam.normal = Vector3D(1, 1, 0).normalized();
    cam.up = Vector3D(0, 0, 1);
    view.new_viewport_parameters(cam);
    EXPECT_EQ(view.get_type(), WorldViewPort::WVP_User);
    view.set_type(WorldViewPort::WVP_User);
    EXPECT_LT(Distance(view.getCameraInfo().normal, cam.normal), 1e-9);
    // An unknown type changes nothing.
    CameraParameters_Info before = view.getCameraInfo();
    view.set_type(9);
    EXPECT_EQ(view.getCameraInfo().position, before.position);
}

TEST_F(ViewCameraTest, PerspectiveLooksAtTheOriginWithZUp)
{
    view.set_type(WorldViewPort::WVP_Perspective);
    EXPECT_EQ(view.get_type(), WorldViewPort::WVP_Perspective);
    CameraParameters_Info cam = view.getCameraInfo();
    EXPECT_NEAR(cam.angle, 48.0 * M_PI / 180.0, 1e-6);
    Vector3D dir = cam.normal.normalized();
    // The camera looks at the origin along the line from (900, -1500, 450).
    Vector3D from(900, -1500, 450);
    // The line is about 1806 long, which makes the direction roughly (-0.50, 0.83, -0.25).
    EXPECT_LT(Distance(dir, -from.normalized()), 1e-9);
    // Framing the default scene box moved it along the view and onto the
    // line through the box's centre.
    Vector3D centre(0, 0, 0.5);
    // Here * is the cross product. With a unit direction its length is the distance of the centre
    // from the camera's line of sight, wherever along that line the camera stands.
    EXPECT_LT(((cam.position - centre) * dir).length(), 1e-6);
    EXPECT_LT(((from - Vector3D()) * dir).length(), 1e-9);
    // Z up: the up vector lies in the vertical plane through the view
    // direction and points upwards.
    EXPECT_NEAR(cam.up & dir, 0.0, 1e-9);
    // The product of the direction and z is the horizontal sideways axis; an up vector
    // perpendicular to it has no roll.
    EXPECT_NEAR(cam.up & (dir * Vector3D(0, 0, 1)), 0.0, 1e-9);
    // The direction drops by about 0.25, so an upright unit up vector has z near 0.97. The sign
    // rules out an upside-down camera, which the two checks above would accept.
    EXPECT_GT(cam.up.z, 0.9);
}

TEST_F(ViewCameraTest, FramingPutsEveryObjectInsideTheRasterWithTheMargin)
{
    scenetest::Tree<G3D_Group> root;
    auto* a = new Box3D(Vector3D(-300, 20, 0), Vector3D(100, 0, 0), Vector3D(0, 50, 0),
                        Vector3D(0, 0, 40), RGB_Color(255, 0, 0));
    auto* b = new Box3D(Vector3D(400, 600, 100), Vector3D(80, 0, 0), Vector3D(0, 80, 0),
                        Vector3D(0, 0, 300), RGB_Color(0, 255, 0));
    root.insert(a);
    root.insert(b);
    view.rendering_list().insert(a);
    view.rendering_list().insert(b);
    for (int type : {0, 4, 2, 7})
        for (bool wide : {false, true})
        {
            view.set_type(type);
            view.look_at_scene(wide, true);
            SCOPED_TRACE(testing::Message() << "type " << type << " wide " << wide);
            // A parallel height grows by the margin, half of it on each side.
            const double m = wide ? 15 : 3;
            // The scene fills 480 / (1 + m / 480) pixels of the enlarged height and half of the
            // rest lies on each side. For m = 3 that is 1.5 / 1.00625, about 1.49 pixels, and for
            // m = 15 about 7.27. The 1e-6 allows for rounding. In perspective the full m is
            // expected.
            ExpectInsideRaster(type == 7 ? m : m / 2 / (1 + m / 480) - 1e-6);
        }
}

TEST_F(ViewCameraTest, ObjectWithoutBoundsFramesTheDefaultBox)
{
    // A flat square has no valid bounds.
    Box3D flat(Vector3D(2000, 2000, 5), Vector3D(10, 0, 0), Vector3D(0, 10, 0), Vector3D(0, 0, 0),
               RGB_Color(1, 2, 3));
    view.set_type(WorldViewPort::WVP_Top);
    // A height far from the expected one, so that the check below cannot pass on a value left over
    // from set_type.
    view.new_height(7);
    view.look_at_object(&flat, false, true);
    // The default box takes 1000 units and the margin 3 of 480 pixels, which gives 1006.25.
    EXPECT_NEAR(view.getProjectorInfo().getHeight(), 1000 * (1 + 3 / 480.0), 1e-3);
    EXPECT_LT(Distance(view.getCameraInfo().position, Vector3D(0, 0, 1)), 1e-9);
}

TEST_F(ViewCameraTest, LookingGlassCentresTheRectangleAndIgnoresSmallOnes)
{
    view.set_type(WorldViewPort::WVP_Top);
    CameraParameters_Info before = view.getCameraInfo();
    // The rectangle is 5 wide and 40 high: one short side is enough for it to be ignored.
    view.looking_glass(GRect(100, 100, 5, 40));
    EXPECT_EQ(view.getCameraInfo().position, before.position);
    EXPECT_EQ(view.getCameraInfo().height, before.height);

    // Pixel (420, 140) is the middle of the rectangle used next. Its world point must be taken
    // before the zoom, since the same pixel shows another point afterwards.
    Vector3D under = view.pixelToWorld(GPoint(420, 140));
    view.looking_glass(GRect(400, 120, 40, 40));
    // The 40 pixel side counts as 48 of the 480 rows, so the view shrinks to a tenth of its
    // height.
    EXPECT_NEAR(view.getCameraInfo().height, before.height * 48.0 / 480, 1e-3);
    Vector2D centre = view.getPoint(under);
    EXPECT_NEAR(centre.x, 320, 0.5);
    EXPECT_NEAR(centre.y, 240, 0.5);
    EXPECT_EQ(view.getOldCPInfo().position, before.position);
}

TEST_F(ViewCameraTest, ResizeKeepsTheCentreAndThePixelSize)
{
    view.set_type(WorldViewPort::WVP_Front);
    Vector3D centre = view.getWorldCenter();
    double w = view.getProjectorInfo().getWidth(), h = view.getProjectorInfo().getHeight();
    view.resize_viewport(GPoint(320, 240), false);
    EXPECT_EQ(view.get_resolution(), GPoint(320, 240));
    EXPECT_LT(Distance(view.getWorldCenter(), centre), 1e-9);
    // Half the pixels over half the world size keep the units per pixel unchanged.
    EXPECT_NEAR(view.getProjectorInfo().getWidth(), w / 2, 1e-9);
    EXPECT_NEAR(view.getProjectorInfo().getHeight(), h / 2, 1e-9);
    EXPECT_EQ(view.getInitialProjectorInfo().getResolution(), GPoint(320, 240));

    // Sizes below 1 become 1; a software rendering falls back to skeleton.
    view.set_renderer_type(RendererType::SoftwarePixel);
    view.resize_viewport(GPoint(0, -4), false);
    EXPECT_EQ(view.get_resolution(), GPoint(1, 1));
    EXPECT_EQ(view.get_renderer_type(), RendererType::Skeleton);
}

TEST_F(ViewCameraTest, RotationTurnsAboutAPivotInFront)
{
    view.set_type(WorldViewPort::WVP_Front);
    CameraParameters_Info before = view.getCameraInfo();
    // The pivot lies ahead of the camera at the larger of the view's width and height.
    double r = std::max(view.getProjectorInfo().getWidth(), view.getProjectorInfo().getHeight());
    Vector3D pivot = before.position + before.normal.normalized() * r;
    view.rotate_around_y(M_PI / 2);
    CameraParameters_Info after = view.getCameraInfo();
    EXPECT_NEAR(Distance(after.position, pivot), r, 1e-6);
    EXPECT_NEAR(after.normal & before.normal, 0.0, 1e-9);
    // The distance alone would also fit a camera turned away; stepping r along the new direction
    // has to end on the pivot again.
    EXPECT_LT(Distance(after.position + after.normal.normalized() * r, pivot), 1e-6);
    EXPECT_EQ(after.height, before.height);
}

TEST_F(ViewCameraTest, ParallelCameraMovesBackBehindTheSceneOnce)
{
    scenetest::Tree<G3D_Group> root;
    auto* a = new Box3D(Vector3D(-50, -50, 0), Vector3D(100, 0, 0), Vector3D(0, 100, 0),
                        Vector3D(0, 0, 100), RGB_Color(0, 0, 255));
    root.insert(a);
    view.rendering_list().insert(a);
    view.set_type(WorldViewPort::WVP_Top);
    CameraParameters_Info cam = view.getCameraInfo();
    cam.position = Vector3D(0, 0, 20); // inside the box
    view.new_viewport_parameters(cam);
    // Cleared after the camera is set and just before the update, so that the flag read below
    // shows what the update itself did.
    view.need_redraw_scene(false);
    view.update_viewport_parameters(RendererType::Skeleton);
    const CameraParameters_Info stood = view.getCameraInfo();
    // The box reaches up to z = 100 and the camera looks down, so it has to stand above that to
    // have the whole box in front.
    EXPECT_GT(stood.position.z, 100.0);
    EXPECT_FALSE(view.need_redraw_scene());
    // Moving a parallel camera along its view direction does not change the scale, so the height
    // stays.
    EXPECT_EQ(stood.height, cam.height);
    // Drawn again, it stays where it stands.
    for (int again = 0; again < 3; ++again)
        view.update_viewport_parameters(RendererType::Skeleton);
    // Compared exactly, since even a small step back on each draw would let the camera drift away.
    EXPECT_EQ(view.getCameraInfo().position.z, stood.position.z);
}
} // namespace
