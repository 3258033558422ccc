// Cameras: projection through a camera's parameters, frame file names,
// output checks and their messages, and the records of every version.
#include "base/FileSystem.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "image/BMPReaderWriter.h"
#include "image/ImageReaderWriter.h"
#include "platform/windows.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/ViewTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
const double kPi = 3.14159265358979323846;

double Distance(const Vector3D& a, const Vector3D& b)
{
    return (a - b).length();
}

// --- an independent pinhole model -----------------------------------------------------------

struct Pinhole
{
    Vector3D eye, forward, right, up;
    double focus, width, height;
    double rx, ry;

    explicit Pinhole(Camera& c)
    {
        const GPoint R = c.get_viewport_resolution(true);
        rx = R.x;
        ry = R.y;
        height = c.get_height();
        width = height / c.get_aspect_ratio();
        // The view angle spans the picture's width.
        focus = width * 0.5 / std::tan(c.get_raster_angle() * 0.5);
        forward = c.get_dir().normalized();
        up = c.get_up().normalized();
        right = (forward * up).normalized();
        eye = c.get_center() - forward * focus;
    }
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
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(-1, 1);
    auto deg = [](double d) { return d * kPi / 180; };
    double worst = 0;
    int points = 0;
    for (int k = 0; k < 200; ++k)
    {
        const double fov = deg(5 + (u(rng) + 1) / 2 * 165);
        const Vector3D center(u(rng) * 100, u(rng) * 100, u(rng) * 100);
        Vector3D dir(u(rng), u(rng), u(rng));
        if (dir.length() < 0.1)
            dir = Vector3D(0, 1, 0.2);
        const Vector3D target = center + dir.normalized() * (5 + (u(rng) + 1) * 50);
        const unsigned long w = 40 + std::uniform_int_distribution<int>(0, 1900)(rng);
        const unsigned long h = 40 + std::uniform_int_distribution<int>(0, 1100)(rng);
        Camera camera(center, target, 0, float(fov), float(0.05 + (u(rng) + 1)), w, h);
        camera.SetRoll(float(u(rng) * kPi));
        camera.set_aspect_ratio(float(0.3 + (u(rng) + 1)));
        Projector projector;
        projector.setProjectorInfo(camera.GetParameters(0, 0));
        const Pinhole model(camera);
        for (int n = 0; n < 50; ++n, ++points)
        {
            // Points inside the view, at depths beyond the image window.
            const double z = model.focus * (1.5 + (u(rng) + 1) * 20) + 1;
            const double x = u(rng) * model.width / 2 * z / model.focus;
            const double y = u(rng) * model.height / 2 * z / model.focus;
            const Vector3D p = model.eye + model.forward * z + model.right * x + model.up * y;
            const Vector2D a = projector.getPoint(p);
            const Vector2D b = model.project(p);
            worst = std::max(worst, std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)));
        }
    }
    EXPECT_EQ(points, 10000);
    EXPECT_LT(worst, 1e-6);
}

TEST(CameraProjection, EachPartIsTheWholeViewShiftedByItsOrigin)
{
    Camera camera(Vector3D(0, -50, 10), Vector3D(5, 20, 3), 0.3f, 1.0f, 0.2f, 641, 479);
    camera.set_film_mode(true);
    camera.set_viewport_parts_by_x(3);
    camera.set_viewport_parts_by_y(2);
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
            covered += long(r.width()) * r.height();
            Projector part;
            part.setProjectorInfo(camera.GetParameters(i, j));
            EXPECT_EQ(part.get_resolution().x, r.width());
            EXPECT_EQ(part.get_resolution().y, r.height());
            for (int n = 0; n < 200; ++n)
            {
                const Vector3D p(u(rng) * 40, 20 + u(rng) * 15, u(rng) * 20);
                const Vector2D a = part.getPoint(p);
                const Vector2D b = full.getPoint(p);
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
    const int expected[3][2] = {{0, 33}, {33, 33}, {66, 34}};
    for (int i = 0; i < 3; ++i)
    {
        const GRect r = camera.get_viewport_part_rect(i, 0, false);
        EXPECT_EQ(r.left(), expected[i][0]);
        EXPECT_EQ(r.width(), expected[i][1]);
    }
    camera.set_viewport_resolution(320, 240);
    camera.set_viewport_resolution(39, 300);
    EXPECT_EQ(camera.get_viewport_resolution(false).x, 320);
    camera.set_anti_alias(true);
    camera.set_anti_alias_resize(3);
    EXPECT_EQ(camera.get_viewport_resolution(true).x, 960);
    EXPECT_EQ(camera.get_viewport_resolution(true).y, 720);
    camera.set_film_mode(false);
    EXPECT_EQ(camera.get_viewport_resolution(true).x, 320);
}

// --- projector manager ----------------------------------------------------------------------

TEST(ProjectorManager, ParameterLimits)
{
    Projector_Manager pm;
    pm.set_raster_angle(-0.1f);
    EXPECT_EQ(pm.get_raster_angle(), 0.0f);
    EXPECT_EQ(pm.get_focus_distance(), 0.0f);
    EXPECT_LT(Distance(pm.get_eye(), pm.get_center()), 1e-12);
    pm.set_raster_angle(3.2f);
    EXPECT_EQ(pm.get_raster_angle(), float(kPi * 0.9994444105360243));
    pm.set_height(0);
    EXPECT_EQ(pm.get_height(), 0.0001f);
    pm.set_careen(4.0f);
    EXPECT_FLOAT_EQ(pm.get_careen(), float(4.0 - 2 * kPi));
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
    view.setCameraInfo(CameraParameters_Info(Vector3D(1, 2, 3), Vector3D(0, 1, 0),
                                             Vector3D(0, 0, 1), 2.0f, 0.0f));
    pm.fresh(&view);
    const Vector3D t = pm.get_target();
    EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z));
    EXPECT_EQ(pm.get_raster_angle(), 0.0f);
    EXPECT_LT(Distance(pm.get_center(), Vector3D(1, 2, 3)), 1e-9);
}
} // namespace
