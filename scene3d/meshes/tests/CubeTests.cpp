// The preview cube: drawing nothing outside the view, clipping only when
// it crosses the boundary, the faces turned towards the eye, finer cells
// for displacing shaders, and the best-lit face for the preview camera.
#include "scene3d/meshes/Cube.h"

#include "math/ViewportRecords.h"
#include "scene3d/tests/PolygonRecorder.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace
{
constexpr int W = 64, H = 64;

Cube At(double x, double y, double side)
{
    return Cube(
        GBox(Vector3D(x, y, 20), Vector3D(side, 0, 0), Vector3D(0, side, 0), Vector3D(0, 0, side)));
}
} // namespace

TEST(Cube, DrawsTheFacesInView)
{
    struct Case
    {
        const char* what;
        double x, y;
        int visibility;
        bool clipped;
    } const cases[] = {
        {"inside", 20, 20, 2, false},
        {"crossing the left edge", -5, 20, 1, true},
        {"outside", -400, -400, 0, false},
    };
    for (const Case& c : cases)
    {
        Cube cube = At(c.x, c.y, 10);
        PolygonRecorder r(W, H, true);
        cube.draw(r, RendererType::SoftwarePixel);
        EXPECT_EQ(cube.get_visibility(), c.visibility) << c.what;
        if (c.visibility == 0)
        {
            EXPECT_TRUE(r.corners.empty()) << c.what;
            continue;
        }
        ASSERT_FALSE(r.corners.empty()) << c.what;
        for (bool clip : r.clipped)
            EXPECT_EQ(clip, c.clipped) << c.what;
        // Every triangle put faces the eye: its normal points against the
        // viewing direction (+z here).
        for (const auto& t : r.corners)
        {
            const Vector3D n = (t[1] - t[0]) * (t[2] - t[0]);
            const Vector3D eye = r.fromLocalPointToEye(t[0]);
            EXPECT_GE(n & eye, -1e-9) << c.what;
        }
        // Seen straight on: the front face's two triangles, the four sides
        // edge-on (at exactly a right angle), never the face at the back.
        int front = 0, back = 0;
        for (const auto& t : r.corners)
        {
            front += t[0].z == 20 && t[1].z == 20 && t[2].z == 20;
            back += t[0].z == 30 && t[1].z == 30 && t[2].z == 30;
        }
        EXPECT_EQ(front, 2) << c.what;
        EXPECT_EQ(back, 0) << c.what;
        EXPECT_EQ(r.corners.size(), 10u) << c.what;
    }
}

TEST(Cube, PreviewLooksAtTheFirstFaceWithoutLights)
{
    // No light: every face scores 1 and the first, face 0 (spanned by e3
    // and e1), keeps the camera. Its points A = 0.67 e3 + 0.33 e1 and
    // B = 0.67 e3 + 0.67 e1, seen from the centre (5, 5, 5).
    Cube cube = At(0, 0, 10);
    PolygonRecorder r(W, H, false);
    cube.BestCubePreview(r);
    const CameraParameters_Info info = r.getCameraInfo();
    const Vector3D a = (Vector3D(3.3, 0, 6.7) - Vector3D(5, 5, 5)).normalized();
    const Vector3D b = (Vector3D(6.7, 0, 6.7) - Vector3D(5, 5, 5)).normalized();
    EXPECT_LT((info.position - a).length(), 1e-9);
    EXPECT_LT((info.normal.normalized() + a).length(), 1e-9);
    EXPECT_LT(((info.up.normalized() - (a * (-b)).normalized())).length(), 1e-6);
}
