// A checkered meadow seen from two metres up, focused on the ground ten
// metres ahead: the far ground loses its checks, the ground in focus keeps
// them. The picture is kept as build/screenshots/depth-of-field-meadow.png.
#include "plugins/Focusblur/DOF2Filter.h"

#include "platform/program/ScreenComparison.h"
#include "render/Z_Buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
constexpr int W = 320, H = 200;
constexpr double EyeHeight = 2.0, Focal = 1.6, Pixel = 0.01;

/// Looking along +y from EyeHeight, Pixel units of the view plane a pixel.
ProjectorInfo GroundView()
{
    GViewportInfo v(
        GViewportPlaneInfo(Vector3D(0, 0, EyeHeight), Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
        GViewportWindowInfo(Vector2D(-W * Pixel / 2, -H * Pixel / 2),
                            Vector2D(W * Pixel, H * Pixel)),
        1, float(Focal));
    return ProjectorInfo(v, GPoint(W, H));
}

/// The meadow on z = 0 under a blue sky, as a depth rendering gives it.
Z_Buffer MeadowDepths()
{
    Projector view;
    view.setProjectorInfo(GroundView());
    const Vector3D eye = view.focusWorldPoint();
    Z_Buffer z(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const Vector3D q = view.pixelToWorld(x, y);
            const Vector3D d = (q - eye).normalized();
            if (d.z >= -1e-6)
            {
                z.set_pixel(x, y, RGB_Color(70, 110, 200));
                z.SetDepth(x, y, 1e20f);
                continue;
            }
            const double s = -q.z / d.z;
            const Vector3D p = q + d * s;
            const bool dark = (int(std::floor(p.x / 0.5)) + int(std::floor(p.y / 0.5))) % 2 != 0;
            z.set_pixel(x, y, dark ? RGB_Color(40, 90, 30) : RGB_Color(150, 200, 90));
            z.SetDepth(x, y, float(s * std::fabs(d & view.getWorldNormal())));
        }
    return z;
}

/// The mean difference of horizontally neighbouring greens in the rows
/// whose depth lies in [lo, hi].
double Contrast(const Z_Buffer& z, float lo, float hi)
{
    double sum = 0;
    long n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 1; x < W; ++x)
            if (z.GetDepth(x, y) >= lo && z.GetDepth(x, y) <= hi)
            {
                sum += std::abs(int(z.get_pixel(x, y).green) - int(z.get_pixel(x - 1, y).green));
                ++n;
            }
    return n ? sum / double(n) : 0.0;
}
} // namespace

TEST(FocusblurPictures, FarGroundIsBlurredAndTheGroundInFocusStaysSharp)
{
    const Z_Buffer before = MeadowDepths();
    Z_Buffer after = MeadowDepths();
    DOF2Filter filter;
    filter.set_FocusDistance(10.0);
    filter.set_FocusRange(2.0);
    filter.set_ApertureSize(8.0);
    filter.set_Accuracy(4);
    filter.postprocess(after, RFilterInfo{GroundView(), {}});
    const double farBefore = Contrast(before, 40, 200), farAfter = Contrast(after, 40, 200);
    const double nearBefore = Contrast(before, 9, 11), nearAfter = Contrast(after, 9, 11);
    ASSERT_GT(farBefore, 5.0);
    ASSERT_GT(nearBefore, 1.0);
    EXPECT_LT(farAfter, 0.6 * farBefore) << "the far checks are blurred";
    EXPECT_GT(nearAfter, 0.8 * nearBefore) << "the checks in focus stay";
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(after, "depth-of-field-meadow"));
}
