// Cameras: projection through a camera's parameters, frame file names,
// output checks and their messages, and the records of every version.
#include "base/FileSystem.h"
#include "base/GDynamicLinkLibrary.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/GMenu.h"
#include "image/BMPReaderWriter.h"
#include "image/ImageReaderWriter.h"
#include "image/TGAReaderWriter.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
// Checks cameras and their projector managers against independent models and fixed tables.
// Projection is compared with a pinhole model worked out from the camera's public values, and
// parts with the whole view. The output tests go from frame names to the message boxes of the path
// and name checks, whose answers are supplied by the test. The record tests build byte streams
// field by field with Record, store them through Keep and read the same bytes with ReadWhole; for
// current versions Written must give those bytes back.
const double kPi = 3.14159265358979323846;

double CameraPointDistance(const Vector3D& a, const Vector3D& b)
{
    return (a - b).length();
}

// --- an independent pinhole model -----------------------------------------------------------

struct Pinhole
{
    // `*` between vectors is the cross product here and `&` the dot product.
    Vector3D eye, forward, right, up;
    double focus, width, height;
    // The picture's size in pixels, kept as doubles so that the projection divides without
    // truncation.
    double rx, ry;

    explicit Pinhole(Camera& c)
    {
        // With true the resolution includes supersampling, which counts in film mode.
        const GPoint R = c.get_viewport_resolution(true);
        rx = R.x;
        ry = R.y;
        height = c.get_height();
        // The aspect ratio is height over width: a height of 0.3 with a ratio of 0.75 is 0.4 wide.
        width = height / c.get_aspect_ratio();
        // The view angle spans the picture's width.
        focus = width * 0.5 / std::tan(c.get_raster_angle() * 0.5);
        forward = c.get_dir().normalized();
        up = c.get_up().normalized();
        right = (forward * up).normalized();
        // The camera's centre is the middle of the image window, not the eye; the eye lies one
        // focus distance behind it.
        eye = c.get_center() - forward * focus;
    }
    // Scales the point by focus / z onto the image window, then maps the window to pixels. Rows
    // grow downwards, hence height / 2 - y. A point on the axis lands at (rx / 2, ry / 2). The
    // point must lie in front of the eye, since z is divided by.
    Vector2D project(const Vector3D& p) const
    {
        const Vector3D v = p - eye;
        const double z = v & forward;
        const double x = (v & right) / z * focus;
        const double y = (v & up) / z * focus;
        return Vector2D((x + width / 2) / width * rx, (height / 2 - y) / height * ry);
    }
};

TEST(CameraProjection, RandomCamerasAgreeWithPinholeModel)
{
    // The fixed seed repeats the same cameras and points in each run, so a failure can be
    // reproduced.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(-1, 1);
    auto deg = [](double d) { return d * kPi / 180; };
    double worst = 0;
    int points = 0;
    for (int k = 0; k < 200; ++k)
    {
        // Maps the range -1 to 1 onto view angles between 5 and 170 degrees, short of 180, where
        // the tangent has no finite value.
        const double fov = deg(5 + (u(rng) + 1) / 2 * 165);
        // Each vector's coordinates drawn from the last to the first, one a
        // statement: arguments have no order of their own.
        const double cz = u(rng) * 100, cy = u(rng) * 100, cx = u(rng) * 100;
        const Vector3D center(cx, cy, cz);
        const double dz = u(rng), dy = u(rng), dx = u(rng);
        Vector3D dir(dx, dy, dz);
        // A very short random vector gives a poorly defined direction and is replaced by a fixed
        // one.
        if (dir.length() < 0.1)
            dir = Vector3D(0, 1, 0.2);
        // The target lies 5 to 105 units away from the centre.
        const Vector3D target = center + dir.normalized() * (5 + (u(rng) + 1) * 50);
        // Starts at 40, the smallest width a camera takes; a smaller one would be ignored and the
        // case would test another size.
        const unsigned long w = 40 + std::uniform_int_distribution<int>(0, 1900)(rng);
        const unsigned long h = 40 + std::uniform_int_distribution<int>(0, 1100)(rng);
        Camera camera(center, target, 0, float(fov), float(0.05 + (u(rng) + 1)), w, h);
        camera.SetRoll(float(u(rng) * kPi));
        // Ratios from 0.3 to 2.3, so both wide and tall pictures occur.
        camera.set_aspect_ratio(float(0.3 + (u(rng) + 1)));
        Projector projector;
        projector.setProjectorInfo(camera.GetParameters(0, 0));
        const Pinhole model(camera);
        for (int n = 0; n < 50; ++n, ++points)
        {
            // Points inside the view, at depths beyond the image window.
            const double z = model.focus * (1.5 + (u(rng) + 1) * 20) + 1;
            // Widened in proportion to the depth, so that after projection x falls between minus
            // and plus half the width, inside the picture.
            const double x = u(rng) * model.width / 2 * z / model.focus;
            const double y = u(rng) * model.height / 2 * z / model.focus;
            const Vector3D p = model.eye + model.forward * z + model.right * x + model.up * y;
            const Vector2D a = projector.getPoint(p);
            const Vector2D b = model.project(p);
            // The largest error over all points is kept and tested once, which gives one telling
            // number instead of thousands of failures.
            worst = std::max(worst, std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)));
        }
    }
    // 200 cameras with 50 points; this guards against loops that did nothing and left `worst` at
    // zero.
    EXPECT_EQ(points, 10000);
    EXPECT_LT(worst, 1e-6);
}

TEST(CameraProjection, EachPartIsTheWholeViewShiftedByItsOrigin)
{
    // Neither 641 / 3 nor 479 / 2 is whole, so the parts differ in size and errors in dividing the
    // remainder show up.
    Camera camera(Vector3D(0, -50, 10), Vector3D(5, 20, 3), 0.3f, 1.0f, 0.2f, 641, 479);
    // Parts count in film mode only; without it the camera would return the whole view for each
    // index.
    camera.set_film_mode(true);
    camera.set_viewport_parts_by_x(3);
    camera.set_viewport_parts_by_y(2);
    // Going from 3 x 2 back to one part must give the plain whole view, which `full` then records
    // as the reference.
    camera.set_viewport_parts_by_x(1);
    camera.set_viewport_parts_by_y(1);
    Projector full;
    full.setProjectorInfo(camera.GetParameters(0, 0));
    camera.set_viewport_parts_by_x(3);
    camera.set_viewport_parts_by_y(2);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    long covered = 0;
    for (unsigned long i = 0; i < 3; ++i)
        for (unsigned long j = 0; j < 2; ++j)
        {
            const GRect r = camera.get_viewport_part_rect(i, j, true);
            // Adds up the areas of the six parts. Together with the check of the shifts, the total
            // of 641 * 479 shows that they fill the picture without gaps or overlap.
            covered += long(r.width()) * r.height();
            Projector part;
            part.setProjectorInfo(camera.GetParameters(i, j));
            EXPECT_EQ(part.get_resolution().x, r.width());
            EXPECT_EQ(part.get_resolution().y, r.height());
            for (int n = 0; n < 200; ++n)
            {
                // Drawn from the last coordinate to the first.
                const double z = u(rng) * 20, y = 20 + u(rng) * 15, x = u(rng) * 40;
                const Vector3D p(x, y, z);
                const Vector2D a = part.getPoint(p);
                const Vector2D b = full.getPoint(p);
                // A part uses the projection of the whole view with its origin moved: a point at
                // 300 in the full picture lies at 300 minus the part's left edge.
                EXPECT_NEAR(a.x, b.x - r.left(), 1e-6);
                EXPECT_NEAR(a.y, b.y - r.top(), 1e-6);
            }
        }
    EXPECT_EQ(covered, 641L * 479L);
}

TEST(CameraProjection, PartRectanglesAndResolutions)
{
    Camera camera;
    camera.set_viewport_resolution(100, 240);
    camera.set_viewport_parts_by_x(3);
    // Outside film mode the picture is one part.
    EXPECT_EQ(camera.get_viewport_part_rect(1, 0, false).width(), 100);
    camera.set_film_mode(true);
    // Left edge and width of the three parts of 100 pixels: 33 + 33 + 34, with the odd pixel in
    // the last one.
    const int expected[3][2] = {{0, 33}, {33, 33}, {66, 34}};
    for (int i = 0; i < 3; ++i)
    {
        const GRect r = camera.get_viewport_part_rect(i, 0, false);
        EXPECT_EQ(r.left(), expected[i][0]);
        EXPECT_EQ(r.width(), expected[i][1]);
    }
    camera.set_viewport_resolution(320, 240);
    // A width of 39 is under the minimum of 40, and the call leaves the earlier 320 in place.
    camera.set_viewport_resolution(39, 300);
    EXPECT_EQ(camera.get_viewport_resolution(false).x, 320);
    camera.set_anti_alias(true);
    camera.set_anti_alias_resize(3);
    // Three times 320 and three times 240. The same question outside film mode gives the plain
    // size again, as the last check shows.
    EXPECT_EQ(camera.get_viewport_resolution(true).x, 960);
    EXPECT_EQ(camera.get_viewport_resolution(true).y, 720);
    camera.set_film_mode(false);
    EXPECT_EQ(camera.get_viewport_resolution(true).x, 320);
}

// --- projector manager ----------------------------------------------------------------------

TEST(ProjectorManager, ParameterLimits)
{
    Projector_Manager pm;
    // A negative angle becomes 0, which stands for a parallel view: the focus distance is 0 and
    // the eye coincides with the centre.
    pm.set_raster_angle(-0.1f);
    EXPECT_EQ(pm.get_raster_angle(), 0.0f);
    EXPECT_EQ(pm.get_focus_distance(), 0.0f);
    EXPECT_LT(CameraPointDistance(pm.get_eye(), pm.get_center()), 1e-12);
    // 3.2 lies beyond pi. The angle is held just under pi, because the tangent of half of it would
    // have no finite value at pi itself.
    pm.set_raster_angle(3.2f);
    EXPECT_EQ(pm.get_raster_angle(), float(kPi * 0.9994444105360243));
    // Zero becomes a small positive height, since the projection divides by it.
    pm.set_height(0);
    EXPECT_EQ(pm.get_height(), 0.0001f);
    pm.set_careen(4.0f);
    EXPECT_FLOAT_EQ(pm.get_careen(), float(4.0 - 2 * kPi));
    // One full turn is taken off and no more: 4 becomes about -2.28, while 10 becomes about 3.72,
    // which is still above pi.
    pm.set_careen(10.0f);
    EXPECT_FLOAT_EQ(pm.get_careen(), float(10.0 - 2 * kPi));
    // Looking straight down: the up vector comes from the y axis.
    pm.set_target(pm.get_center() - Vector3D(0, 0, 5));
    pm.set_careen(0);
    EXPECT_NEAR(std::fabs(pm.get_up() & Vector3D(0, 1, 0)), 1.0, 1e-9);
}

TEST(ProjectorManager, FollowingAParallelViewLeavesFiniteValues)
{
    Projector_Manager pm;
    Projector view;
    view.setCameraInfo(
        CameraParameters_Info(Vector3D(1, 2, 3), Vector3D(0, 1, 0), Vector3D(0, 0, 1), 2.0f, 0.0f));
    pm.fresh(&view);
    const Vector3D t = pm.get_target();
    EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z));
    EXPECT_EQ(pm.get_raster_angle(), 0.0f);
    EXPECT_LT(CameraPointDistance(pm.get_center(), Vector3D(1, 2, 3)), 1e-9);
}

// A drag starts from the state at its start, whether the manager or its
// target is dragged: ten pixels of roll turn the careen by ten degrees from
// where it was.
TEST(ProjectorManager, DragsStartFromTheStateAtTheirStart)
{
    Projector view;
    view.setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 50), Vector3D(0, 0, -1),
                                             Vector3D(0, 1, 0), 20.0f, 0.0f));
    // The pointed view port is global; it is kept here and put back at the end, because `view` is
    // a local object.
    Projector* pointed = G3D_Object::PointedViewport();
    G3D_Object::PointedViewport(&view);
    Projector_Manager pm;
    pm.set_regime(Projector_Manager::RegimeRoll);
    const double tenDegrees = 10 * kPi / 180;
    // In the second round the drag begins on the target but still has to record and turn the
    // manager's own careen.
    for (G3D_Object* dragged :
         {static_cast<G3D_Object*>(&pm), static_cast<G3D_Object*>(pm.target())})
    {
        ASSERT_NE(dragged, nullptr);
        const float before = pm.get_careen();
        GEvent press;
        press.what = GEvent::evMouseDown;
        press.mouse.buttons = 1;
        press.mouse.x = 140;
        press.mouse.y = 30;
        // The returned object is not used. What matters is that the start of the drag stored the
        // state in the manager, on which the next call builds.
        delete dragged->start_drag3D(press);
        // The press was at x = 140 and the mouse is now at 150, so ten pixels make ten degrees.
        pm.when_3D_dragged(view, GPoint(150, 30), GPoint(140, 30));
        // `before` is read anew in each round. Were the second drag to start from the state of the
        // first, the careen would stay where the first round left it.
        EXPECT_NEAR(pm.get_careen(), before + tenDegrees, 1e-5);
    }
    G3D_Object::PointedViewport(pointed);
}

// A manager whose handles a subclass has marked.
class FocusedManager : public Projector_Manager
{
public:
    // Sets the focus directly, so that no handle has to be hit with the mouse.
    void focus(int part, bool targetFocused)
    {
        m_focus_part = part;
        m_target_focused = targetFocused;
    }
};

// Gives the cursor handle as a plain pointer, the form in which an event's cursor is compared
// below.
void* Shape(int type)
{
    return HICON(*G3D_Object::GetGCursor(type));
}

// The cursor tells what a press would do: selected, the regime's drag;
// with the target focused, the handle under the mouse.
TEST(ProjectorManager, MouseShapesByRegimeAndFocusPart)
{
    struct Case
    {
        const char* name;
        bool selected;
        unsigned long regime;
        int part;
        int hover, press; // -1: no shape
    };
    // In the selected rows the regime decides and the part is 0. In the others the part decides:
    // rows with parts 2 and 3 expect the same shape under different regimes.
    const Case cases[] = {
        {"move", true, Projector_Manager::RegimeMove, 0, 3, 4},
        {"roll", true, Projector_Manager::RegimeRoll, 0, 5, 2},
        {"field of view", true, Projector_Manager::RegimeFOV, 0, 5, 2},
        {"dolly", true, Projector_Manager::RegimeDolly, 0, 5, 2},
        {"perspective", true, Projector_Manager::RegimePersp, 0, 5, 2},
        {"target", true, 17007, 0, 5, 2},
        {"eye", false, Projector_Manager::RegimeMove, 1, 3, -1},
        {"part 2", false, Projector_Manager::RegimeMove, 2, 2, -1},
        {"part 3", false, Projector_Manager::RegimeRoll, 3, 2, -1},
        {"part 4", false, Projector_Manager::RegimeMove, 4, 1, -1},
        {"part 5", false, Projector_Manager::RegimeMove, 5, 1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FocusedManager pm;
        pm.set_state(0x40, c.selected);
        // The two conditions exclude each other: a manager that is not selected gets its target
        // focused instead.
        pm.focus(c.part, !c.selected);
        pm.set_regime(c.regime);
        GEvent hover;
        hover.what = GEvent::evMouseMove;
        pm.mouse_ran_round(hover);
        EXPECT_EQ(hover.cursor, Shape(c.hover));
        GEvent press;
        press.what = GEvent::evMouseDown;
        press.mouse.buttons = 1;
        pm.handle_event(press);
        // A press on a manager that is not selected must leave the cursor unset, which is what -1
        // in the table stands for.
        EXPECT_EQ(press.cursor, c.press < 0 ? nullptr : Shape(c.press));
        // Only the first button starts a drag.
        GEvent other;
        other.what = GEvent::evMouseDown;
        other.mouse.buttons = 2;
        pm.handle_event(other);
        EXPECT_EQ(other.cursor, nullptr);
    }
}
} // namespace

namespace
{
// --- frame file names -----------------------------------------------------------------------

TEST(CameraOutput, FrameFileNames)
{
    struct Case
    {
        const char* path;
        long frame;
        bool as_extension;
        bool dos;
        const char* expected;
    };
    // The number takes four characters and replaces one already at the end of the name: 0007 goes,
    // and so does -001, the form of frame -1. The three digits of x123 are too short and stay. DOS
    // names keep four letters, so landscape becomes land0012. LONG_MIN asks for the path without a
    // frame number and leaves the name as it is.
    const Case cases[] = {
        {"C:\\out\\shot.tif", 12, false, false, "C:/out/shot0012.tif"},
        {"C:/out/landscape.tif", 12, false, true, "C:/out/land0012.tif"},
        {"C:/out/shot.tif", 12, true, false, "C:/out/shot.tif.0012"},
        {"C:/out/shot0007.tif", 12, false, false, "C:/out/shot0012.tif"},
        {"x123.tif", 12, false, false, "x1230012.tif"},
        {"render-001.tif", 5, false, false, "render0005.tif"},
        {"out/shot.tif", -1, false, false, "out/shot-001.tif"},
        {"out/shot.tif", LONG_MIN, false, false, "out/shot.tif"},
        {"out/shot0003.tif", LONG_MIN, true, false, "out/shot0003.tif"},
        {"out/frame", 7, false, false, "out/frame0007"},
        {"out/shot0003.bmp", 42, true, false, "out/shot.bmp.0042"},
    };
    Camera camera;
    for (const Case& c : cases)
    {
        // A static switch shared by all cameras, so it is set for each case and taken back after
        // the loop.
        Camera::UseDOSFileFormat = c.dos;
        EXPECT_STREQ(camera.MakeFramePath(GFile(c.path), c.frame, c.as_extension).c_str(),
                     c.expected)
            << c.path << " " << c.frame;
    }
    Camera::UseDOSFileFormat = false;
}

TEST(CameraOutput, OutputPathsOfFormats)
{
    Camera camera;
    // Without a writer there is no format to write, and even a valid name gives an empty path.
    CameraOutputFormat none(nullptr);
    none.set_filename(GFile("out/a.bmp"), false);
    EXPECT_TRUE(Camera::MakeOutputPath(camera, none, 3, false).isEmpty());
    CameraOutputFormat empty(new BMPReaderWriter);
    EXPECT_TRUE(Camera::MakeOutputPath(camera, empty, 3, false).isEmpty());
    // Without a frame number a format that has no name gets a default one; with a number, as
    // above, its path stays empty.
    EXPECT_STREQ(Camera::MakeOutputPath(camera, empty, LONG_MIN, false).c_str(), "camera.bmp");
    CameraOutputFormat bare(new BMPReaderWriter);
    // A name without an extension gets the writer's behind the frame number.
    bare.set_filename(GFile("out/pic"), false);
    EXPECT_STREQ(Camera::MakeOutputPath(camera, bare, 3, false).c_str(), "out/pic0003.bmp");
    // With true the writer's extension replaces the one in the name at once, before a path is
    // asked for.
    bare.set_filename(GFile("out/pic.tif"), true);
    EXPECT_STREQ(bare.get_filename().c_str(), "out/pic.bmp");
}

// --- checks and their messages --------------------------------------------------------------

using Boxes = mrvtest::MessageBoxAnswer;

/// Outputs at `paths`, each written by a new writer of `Writer`.
template <typename Writer = BMPReaderWriter>
CameraOutputFormatList FormatsAt(std::initializer_list<std::string> paths)
{
    // The list keeps the pointers made below, one format for each path and in the given order.
    CameraOutputFormatList list;
    for (const std::string& p : paths)
    {
        auto* f = new CameraOutputFormat(new Writer);
        f->set_filename(GFile(p.c_str()), false);
        list.insert(f);
    }
    return list;
}

/// A camera placed in a scene root so that it is registered and active.
struct ActiveCamera
{
    ActiveCamera(const char* label)
    {
        // The label opens the texts of the message boxes, which the tests compare word for word.
        camera.set_label(label);
        camera.set_state(0x800 | 0x1000, true);
    }
    // Takes the camera out of the registry before the member is destroyed. Otherwise checks over
    // all cameras, such as CheckAllFilePaths, could still reach it.
    ~ActiveCamera() { camera.set_state(0x800, false); }
    Camera camera;
};

TEST(CameraOutput, MessagesOfTheChecks)
{
    mrvtest::ScratchFolder dir("mrv_cam");
    {
        // No active camera at all.
        Boxes boxes(IDOK);
        EXPECT_FALSE(Camera::CheckAllFilePaths());
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.texts()[0], "No Camera for Rendering!");
    }
    // Made after the first block, which needs a time without an active camera.
    ActiveCamera cam("Cam1");
    Camera& c = cam.camera;
    {
        // A bad folder is reported; the usable format stays in the list.
        c.set_output_formats(FormatsAt({dir.file("good.bmp"), "/no/such/folder/bad.bmp"}));
        Boxes boxes(IDOK);
        EXPECT_FALSE(c.CheckFilePaths());
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.texts()[0], "Cam1 : Windows bitmap (*.bmp;*.dib)\nThe Path "
                                    "\"/no/such/folder/bad.bmp\" is invalid.\nEnter a new Path.");
        // Both formats remain: the check reports the bad path but does not remove its output.
        EXPECT_EQ(c.output_formats().getCount(), 2);
    }
    {
        // Parts with a writer that cannot write parts: asked once in the path check,
        // refused in the name check.
        c.set_output_formats(FormatsAt<TGAReaderWriter>({dir.file("p.tga")}));
        c.set_viewport_parts_by_x(2);
        c.set_viewport_parts_by_y(2);
        Boxes boxes(IDYES);
        bool ask = true;
        // Yes is given to each question. The first two boxes come from the path check and would
        // let the recording go on; the third, from the name check, refuses all the same.
        EXPECT_FALSE(c.CheckFileNames(1, ask));
        ASSERT_EQ(boxes.count(), 3u);
        EXPECT_EQ(boxes.texts()[0], "Cam1:\n'" + dir.file("p.tga") +
                                        "' will not be saved.\nThis format does not supported "
                                        "writing of image by parts.\nContinue Record?");
        EXPECT_EQ(boxes.texts()[1], "No Output for Camera 'Cam1'. Continue Record?");
        EXPECT_EQ(boxes.texts()[2], "Cam1:\nFormat Truevision Targa (*.tga) does not support "
                                    "writing of image by parts.\nCheck camera output formats.");
        EXPECT_EQ(c.output_formats().getCount(), 1);
        // The same camera serves the next blocks, where leftover parts would bring their own
        // messages.
        c.set_viewport_parts_by_x(1);
        c.set_viewport_parts_by_y(1);
    }
    {
        // Every output of the frame exists and is not replaced: asked once.
        c.set_output_formats(FormatsAt({dir.file("f.bmp")}));
        // An empty file is enough, since it is its existence that blocks frame 1.
        std::FILE* f = std::fopen(dir.file("f0001.bmp").c_str(), "w");
        std::fclose(f);
        Boxes boxes(IDNO);
        bool ask = true;
        EXPECT_FALSE(c.CheckFileNames(1, ask));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_NE(boxes.texts()[0].find("already exists and will not be replaced"),
                  std::string::npos);
        CameraOutputFormatList frame;
        // The output of frame 1 is left out because its file exists. Frame 2 has a free name, and
        // its format comes back with the number already in the file name.
        c.collect_output_formats_for_frame(frame, 1);
        EXPECT_EQ(frame.getCount(), 0);
        c.collect_output_formats_for_frame(frame, 2);
        ASSERT_EQ(frame.getCount(), 1);
        EXPECT_EQ(std::string(frame.item(0)->get_filename().c_str()), dir.file("f0002.bmp"));
    }
    {
        // No format will write: question 12049; Yes goes on and stops asking.
        CameraOutputFormatList list;
        // A writer without a file name: its path for a numbered frame is empty, which the check
        // reports as a missing output path.
        list.insert(new CameraOutputFormat(new BMPReaderWriter));
        c.set_output_formats(FormatsAt({dir.file("g.bmp")}));
        c.set_output_formats(list);
        Boxes boxes(IDYES);
        bool ask = true;
        // The answer Yes does not help here: an output without a path makes the check fail.
        EXPECT_FALSE(c.CheckFileNames(1, ask));
        ASSERT_GE(boxes.count(), 1u);
        EXPECT_EQ(boxes.texts()[0], "Cam1:\nNo Output Path for Windows bitmap (*.bmp;*.dib). Check "
                                    "camera options.");
        c.set_output_formats(CameraOutputFormatList());
        // Forgets the earlier boxes, so the count of two below belongs to the camera without a
        // writer.
        boxes.clear();
        ask = true;
        c.set_output_formats(FormatsAt({dir.file("h.bmp")}));
        CameraOutputFormatList unnamed;
        unnamed.insert(new CameraOutputFormat(new BMPReaderWriter));
        unnamed.item(0)->set_filename(GFile(dir.file("h.bmp").c_str()), false);
        c.set_output_formats(unnamed);
        // Frame names the writer cannot reach: a format without writer.
        CameraOutputFormatList nowriter;
        auto* f = new CameraOutputFormat(nullptr);
        f->set_filename(GFile(dir.file("n.bmp").c_str()), false);
        nowriter.insert(f);
        c.set_output_formats(nowriter);
        // A format with a name but no writer saves nothing, yet the user may agree to that: Yes
        // makes the check succeed.
        EXPECT_TRUE(c.CheckFileNames(1, ask));
        ASSERT_EQ(boxes.count(), 2u);
        EXPECT_EQ(boxes.texts()[1], "Cam1:\nNo output frames will be saved.\nIf you want to save "
                                    "frames, press 'No' and check options in the camera output\nIf "
                                    "you don't want to save any information, press 'Yes'.");
        // Cleared by the answer, so that the question does not return for each further frame.
        EXPECT_FALSE(ask);
    }
}

// --- records --------------------------------------------------------------------------------

/// Writes a record field by field, in one stream so that object identities
/// of the embedded parts agree with a reader of the same bytes.
struct Record
{
    // Binds `os` to the record's own stream. `own` is declared before `os` and is therefore
    // already constructed.
    Record() : os(own) {}
    /// Writes into another stream (a record being kept).
    explicit Record(opstream& out) : os(out) {}
    ompstream own;
    opstream& os;
    Record& byte(unsigned v)
    {
        os.writeByte(uint8_t(v));
        return *this;
    }
    Record& word(unsigned v)
    {
        os.writeWord(uint16_t(v));
        return *this;
    }
    Record& dword(unsigned long v)
    {
        // Written as 32 bits whatever the size of unsigned long on the platform.
        os.writeDWord(uint32_t(v));
        return *this;
    }
    Record& flt(float v)
    {
        os << v;
        return *this;
    }
    Record& dbl(double v)
    {
        os << v;
        return *this;
    }
    /// Through the math library's vector stream operator.
    Record& vec(double x, double y, double z)
    {
        os << Vector3D(x, y, z);
        return *this;
    }
    Record& str(const char* s)
    {
        os.writeString(s);
        return *this;
    }
    Record& file(const char* s)
    {
        os << GFile(s);
        return *this;
    }
    Record& null()
    {
        // A null pointer has a record of its own, which a reader takes for an absent object, here
        // a missing target.
        os.writeStreamablePointer(nullptr, false);
        return *this;
    }
    /// The scene-object part of an object labelled `label`.
    Record& scene_object(const char* label)
    {
        G3D_Object o;
        o.set_label(label);
        // The qualified call writes the part of the base class alone, as a derived object does at
        // the start of its own record.
        o.G3D_Object::write(os);
        return *this;
    }
    Record& vector_track()
    {
        // A new track without keys; the records need its bytes in their place, not its contents.
        GVector3DAnimationTrack t;
        os << t;
        return *this;
    }
    Record& double_track()
    {
        GDoubleAnimationTrack t;
        os << t;
        return *this;
    }
    Record& formats(std::initializer_list<const char*> paths)
    {
        CameraOutputFormatList list;
        for (const char* p : paths)
        {
            auto* f = new CameraOutputFormat(new BMPReaderWriter);
            f->set_filename(GFile(p), false);
            list.insert(f);
        }
        os.writeStreamable(&list);
        return *this;
    }
    /// Projector manager version 6 with no target.
    Record& manager6(const char* label, float angle, float height, float aspect, float careen)
    {
        // Version byte, scene object, centre and the absent target come first. Then follow angle,
        // height, aspect ratio, careen, the up vector and the byte for showing the cone, then the
        // four tracks. The order has to match the reader exactly, since the fields carry no names.
        byte(6).scene_object(label).vec(0, 0, 0).null();
        flt(angle).flt(height).flt(aspect).flt(careen).vec(0, 0, 1).byte(1);
        vector_track().double_track().double_track().double_track();
        return dword(1);
    }
    // Gives the contents of the record's own stream, so it is of use only for a Record made
    // without an outside stream.
    std::string bytes() const { return std::string(own.buffer(), size_t(own.length())); }
};

/// Keeps the record `build` makes as the stored file `<stem>.rec`.
void Keep(const char* stem, const char* className, const std::function<void(Record&)>& build)
{
    // The test's own builder writes the stored file too, so the file and the bytes read in the
    // test come from one description.
    storedfiles::KeepRecord(stem, className,
                            [&](opstream& os)
                            {
                                Record r(os);
                                build(r);
                            });
}

void LoadJpegCodec()
{
    scenetest::JpegCodec();
}

// Reading has to use up the record exactly. A reader that skips a field or takes one too many
// leaves bytes over or runs short, even where the values checked later happen to be right.
template <class T> void ReadWhole(T& object, const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    object.read(is);
    EXPECT_TRUE(is.good());
    EXPECT_EQ(is.bytesLeft(), 0);
}

// Writes in the current version, so comparing with the source bytes makes sense only for records
// of that version.
std::string Written(GStreamable& object)
{
    ompstream os;
    object.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}

TEST(CameraRecords, ProjectorManagerVersions)
{
    {
        // Version 0: centre, old target point, focus, height, aspect, careen; no up vector.
        const auto v0 = [](Record& r)
        {
            r.byte(0).scene_object("PM").vec(1, 2, 3).vec(10, 2, 3);
            r.flt(2.0f).flt(1.0f).flt(0.5f).flt(0.25f);
        };
        Keep("Projector_Manager-v0", "Projector_Manager", v0);
        Record r;
        v0(r);
        Projector_Manager pm(GStreamable::streamableInit);
        ReadWhole(pm, r.bytes());
        EXPECT_TRUE(pm.get_show_cone());
        // The old record holds a focus distance instead of an angle: height / 2 / focus = 0.5 / 2
        // = 0.25 is the tangent of half the angle. The aspect ratio does not enter.
        EXPECT_FLOAT_EQ(pm.get_raster_angle(), float(2 * std::atan(0.25)));
        EXPECT_FLOAT_EQ(pm.get_careen(), 0.25f);
        // The stored point becomes a target object of its own, since later versions keep a target
        // and not a bare point.
        ASSERT_NE(pm.target(), nullptr);
        EXPECT_LT(CameraPointDistance(pm.get_target(), Vector3D(10, 2, 3)), 1e-9);
    }
    {
        // Version 3: the angle field holds a focus distance.
        const auto v3 = [](Record& r)
        {
            r.byte(3).scene_object("PM").vec(0, 0, 0).null();
            r.flt(4.0f).flt(2.0f).flt(1.0f).flt(0.0f).vec(0, 0, 1).byte(0);
        };
        Keep("Projector_Manager-v3", "Projector_Manager", v3);
        Record r;
        v3(r);
        Projector_Manager pm(GStreamable::streamableInit);
        ReadWhole(pm, r.bytes());
        EXPECT_FALSE(pm.get_show_cone());
        // Again half the height over the focus: 2 / 2 / 4 = 0.25.
        EXPECT_FLOAT_EQ(pm.get_raster_angle(), float(2 * std::atan(0.25)));
    }
    {
        const auto v6 = [](Record& r) { r.manager6("PM", 0.5f, 0.2f, 0.75f, -0.5f); };
        Keep("Projector_Manager-v6", "Projector_Manager", v6);
        Record r;
        v6(r);
        Projector_Manager pm(GStreamable::streamableInit);
        ReadWhole(pm, r.bytes());
        EXPECT_FLOAT_EQ(pm.get_raster_angle(), 0.5f);
        EXPECT_FLOAT_EQ(pm.get_aspect_ratio(), 0.75f);
        EXPECT_TRUE(pm.get_targeted());
        // The current version must come back byte for byte, so that reading and saving a file
        // changes nothing.
        EXPECT_EQ(Written(pm), r.bytes());
    }
}

TEST(CameraRecords, CameraVersions)
{
    {
        // Version 3: the scene object and the old view fields.
        const auto v3 = [](Record& r)
        {
            r.byte(3).scene_object("Old").vec(0, 0, 0).vec(0, 1, 0).vec(0, 0, 0);
            r.flt(1.0f).flt(0).flt(0).flt(0.1f).flt(1.0f); // focus, two, careen, height
            r.word(2).byte(0).byte(0);                     // redraw, no old rectangles
            r.word(0).byte(1).file("old.cfg");             // skip, locked, skip
            r.dword(640).dword(480).byte(0).word(2);       // resolution, skip, mask bit 2: bmp
            r.word(3).word(0).word(0).word(0);             // rendering type, skip, two skips
            r.str("out/old.tif").dword(0).word(1).word(2); // path, skip, supersampling
        };
        Keep("Camera-v3", "Camera", v3);
        Record r;
        v3(r);
        Camera c(GStreamable::streamableInit);
        ReadWhole(c, r.bytes());
        EXPECT_EQ(c.get_redraw_mode(), 2);
        EXPECT_TRUE(c.is_locked());
        EXPECT_EQ(c.get_viewport_resolution(false).x, 640);
        EXPECT_EQ(c.get_viewport_rendering_type(), 3);
        EXPECT_TRUE(c.get_anti_alias());
        EXPECT_EQ(c.get_anti_alias_resize(), 2);
        ASSERT_EQ(c.output_formats().getCount(), 1);
        // The stored path ends in .tif, but the writer chosen by the mask brings its own
        // extension.
        EXPECT_STREQ(c.output_formats().item(0)->get_filename().c_str(), "out/old.bmp");
        // Focus and height are both 1, so the tangent of half the angle is 0.5.
        EXPECT_FLOAT_EQ(c.get_raster_angle(), float(2 * std::atan(0.5)));
        EXPECT_FLOAT_EQ(c.get_careen(), 0.1f);
        // The record has no target object; reading makes one, placed so that the old direction is
        // kept.
        ASSERT_NE(c.target(), nullptr);
        EXPECT_LT(CameraPointDistance(c.get_dir().normalized(), Vector3D(0, 1, 0)), 1e-9);
    }
    {
        // Version 7: mask as a word, ranges, the second path pair and overwrite off.
        const auto v7 = [](Record& r)
        {
            r.byte(7).manager6("C7", 0.6f, 0.1f, 0.75f, 0);
            r.word(1).word(0).byte(0).dword(400).dword(300).byte(0).word(4);
            r.word(5).dword(0).word(0).word(0).str("out/seven").dword(0);
            r.word(0).word(1).byte(0).flt(1.5f).flt(900.0f);
            r.word(1).str("in/bg.bmp").word(0).str("");
        };
        Keep("Camera-v7", "Camera", v7);
        Record r;
        v7(r);
        Camera c(GStreamable::streamableInit);
        ReadWhole(c, r.bytes());
        ASSERT_EQ(c.output_formats().getCount(), 1);
        EXPECT_STREQ(c.output_formats().item(0)->get_filename().c_str(), "out/seven.bmp");
        EXPECT_FLOAT_EQ(c.get_range_far(), 900.0f);
        EXPECT_STREQ(c.get_input_bitmap_path().c_str(), "in/bg.bmp");
        EXPECT_FALSE(c.get_output_overwrite());
    }
    {
        // Version 11: mask 6 names JPEG and BMP; both get the stored path.
        LoadJpegCodec();
        const auto v11 = [](Record& r)
        {
            r.byte(11).manager6("C11", 0.6f, 0.1f, 0.75f, 0);
            // 6 is 4, which alone gave BMP in the version 7 record, plus 2 for JPEG.
            r.word(1).byte(0).dword(400).dword(300).word(6);
            r.word(5).dword(0).str("out/eleven.tif");
            r.word(1).word(2).flt(0).flt(0);
            r.word(0).str("").word(0).str("").word(1).word(0);
            r.byte(1).byte(1);
        };
        Keep("Camera-v11", "Camera", v11);
        Record r;
        v11(r);
        Camera c(GStreamable::streamableInit);
        ReadWhole(c, r.bytes());
        EXPECT_TRUE(c.get_output_overwrite());
        EXPECT_TRUE(c.get_field_rendering());
        EXPECT_TRUE(c.get_alpha_channel());
        const long n = c.output_formats().getCount();
        ASSERT_GE(n, 1);
        for (long i = 0; i < n; ++i)
            EXPECT_EQ(std::string(c.output_formats().item(i)->get_filename().c_str()).substr(0, 11),
                      "out/eleven.");
        // Where no JPEG writer can be had, one format is enough; where there is one, both must be
        // present. The writer asked for here belongs to the test and is destroyed again.
        if (AbstractImageReaderWriter* w = AbstractImageReaderWriter::GetWriter(GFile("x.jpg")))
        {
            GStreamable::destroy(w);
            EXPECT_EQ(n, 2);
        }
    }
    // One layout for versions 12 to 15, each extended at its end: from 13 a byte for the frame
    // number as extension, from 15 the scale of the input picture.
    const auto v15 = [](Record& r, unsigned version)
    {
        r.byte(version).manager6("C15", 0.6f, 0.1f, 0.75f, 0.1f);
        r.word(0).byte(0).dword(1920).dword(1080);
        r.word(4).word(1).word(2).flt(0.5f).flt(5000.0f);
        r.byte(1).byte(0).file("in/bg.bmp").byte(2).byte(1);
        r.formats({"out/a.bmp", "out/b.bmp"});
        r.dword(3).dword(2);
        if (version >= 13)
            r.byte(1);
        if (version >= 15)
            r.dbl(0.5);
    };
    for (unsigned version : {12u, 13u, 14u, 15u})
        Keep(("Camera-v" + std::to_string(version)).c_str(), "Camera",
             [&](Record& r) { v15(r, version); });
    {
        Record r;
        v15(r, 12);
        Camera c(GStreamable::streamableInit);
        ReadWhole(c, r.bytes());
        EXPECT_EQ(c.get_viewport_parts_by_x(), 3u);
        // A version 12 record ends before these two values, so they take their defaults, false and
        // 1.0.
        EXPECT_FALSE(c.get_use_framenumber_as_extension());
        EXPECT_EQ(c.get_input_bitmap_scale(), 1.0);
    }
    {
        Record r;
        v15(r, 15);
        Camera c(GStreamable::streamableInit);
        ReadWhole(c, r.bytes());
        EXPECT_EQ(c.get_viewport_resolution(false).x, 1920);
        EXPECT_EQ(c.get_input_bitmap_type(), Camera::SeriesInputBitmap);
        EXPECT_TRUE(c.get_use_framenumber_as_extension());
        EXPECT_EQ(c.get_input_bitmap_scale(), 0.5);
        ASSERT_EQ(c.output_formats().getCount(), 2);
        // Version 15 is the one written today, so the bytes must come back unchanged.
        EXPECT_EQ(Written(c), r.bytes());
    }
}

TEST(CameraRecords, CutRecordsAreRefusedCleanly)
{
    Record r;
    r.byte(15).manager6("Cut", 0.6f, 0.1f, 0.75f, 0);
    r.word(0).byte(0).dword(640).dword(480).word(5).word(1).word(2).flt(0).flt(0);
    r.byte(0).byte(0).file("in.bmp").byte(1).byte(0).formats({"out/a.bmp"});
    r.dword(2).dword(2).byte(0).dbl(1.0);
    const std::string bytes = r.bytes();
    // Lengths grow in steps of three from the empty record and stop before the full one, so each
    // piece is really incomplete. The cuts fall inside numbers, strings and embedded objects.
    for (size_t n = 0; n < bytes.size(); n += 3)
    {
        const std::string cut = bytes.substr(0, n);
        impstream is(cut.data(), long(cut.size()));
        // A new camera for each cut, so that values read by an earlier attempt cannot hide a
        // missing field.
        Camera c(GStreamable::streamableInit);
        bool refused = false;
        try
        {
            c.read(is);
        }
        catch (const InvalidPStream_Exception&)
        {
            refused = true;
        }
        EXPECT_TRUE(refused) << n;
    }
}

TEST(CameraRecords, NumbersFromFilesAreBounded)
{
    struct Case
    {
        unsigned long rx, ry, parts_x, parts_y;
        unsigned short factor;
    };
    // Zeros lie below the limits and full words above them. The middle row mixes both: a width of
    // 39 is one under the minimum, while 100000 parts and a factor of 60000 are far too many.
    const Case cases[] = {{0, 0, 0, 0, 0},
                          {39, 100000, 100000, 1, 60000},
                          {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF}};
    for (const Case& k : cases)
    {
        Record r;
        r.byte(15).manager6("B", 0.6f, 0.1f, 0.75f, 0);
        r.word(0).byte(0).dword(k.rx).dword(k.ry).word(5).word(1).word(k.factor).flt(0).flt(0);
        r.byte(0).byte(0).file("").byte(0).byte(0).formats({});
        r.dword(k.parts_x).dword(k.parts_y).byte(0).dbl(1.0);
        Camera c(GStreamable::streamableInit);
        // Values out of range do not stop the reading; the record is used up to its last byte and
        // the numbers are brought within bounds.
        ReadWhole(c, r.bytes());
        // The accepted ranges are 40 to 65536 pixels, 1 to 64 parts and a supersampling factor of
        // 1 to 16. The lower bounds matter as much as the upper ones, since a part count of zero
        // would later be divided by.
        EXPECT_GE(c.get_viewport_resolution(false).x, 40);
        EXPECT_LE(c.get_viewport_resolution(false).x, 65536);
        EXPECT_GE(c.get_viewport_parts_by_x(), 1u);
        EXPECT_LE(c.get_viewport_parts_by_x(), 64u);
        EXPECT_GE(c.get_anti_alias_resize(), 1);
        EXPECT_LE(c.get_anti_alias_resize(), 16);
    }
}
} // namespace
