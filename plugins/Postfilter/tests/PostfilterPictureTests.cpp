// A ground seen from two metres up, fading into the haze toward the
// horizon, and the same picture with gamma 1.8. The pictures are kept as
// build/screenshots/postfilter-haze.png and postfilter-gamma.png.
#include "plugins/Postfilter/ColorFilters.h"
#include "plugins/Postfilter/HazeFilters.h"

#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "render/Z_Buffer.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace
{
constexpr int W = 320, H = 200;
constexpr double EyeHeight = 2.0, Focal = 160.0;
constexpr float NoSurface = 1e20f;

/// Looking along +y from EyeHeight, one unit of the plane per pixel.
ProjectorInfo GroundView()
{
    GViewportInfo v(
        GViewportPlaneInfo(Vector3D(0, 0, EyeHeight), Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
        GViewportWindowInfo(Vector2D(-W / 2.0, -H / 2.0), Vector2D(W, H)), 1, float(Focal));
    return ProjectorInfo(v, GPoint(W, H));
}

/// A checkered meadow on z = 0 and a blue sky, as a depth rendering gives
/// them.
void RenderGround(rendertest::TestRenderer& r)
{
    const Vector3D eye = r.focusWorldPoint();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const Vector3D q = r.pixelToWorld(x, y);
            const Vector3D d = (q - eye).normalized();
            if (d.z >= -1e-6)
            {
                r.sink().set_color(x, y, RGB_Color(70, 110, 200));
                r.sink().set_depth(x, y, NoSurface);
                continue;
            }
            const double s = -q.z / d.z;
            const Vector3D p = q + d * s;
            const bool dark = (int(std::floor(p.x / 4)) + int(std::floor(p.y / 4))) % 2 != 0;
            r.sink().set_color(x, y, dark ? RGB_Color(40, 90, 30) : RGB_Color(90, 140, 50));
            r.sink().set_depth(x, y, float(s * (d & r.getWorldNormal())));
        }
}

Z_Buffer Picture(rendertest::TestRenderer& r)
{
    Z_Buffer z(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            z.set_pixel(x, y, r.sink().get_color(x, y));
    return z;
}

void Keep(const Z_Buffer& z, const std::string& name)
{
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(z, name));
}

/// How far a pixel moved from its colour toward the haze colour: 0 not at
/// all, 1 all the way.
double HazeShare(const RGB_Color& before, const RGB_Color& after, const GFColor& k)
{
    const GFColor b(before), a(after);
    const double dr = k.red - b.red, dg = k.green - b.green, db = k.blue - b.blue;
    return ((a.red - b.red) * dr + (a.green - b.green) * dg + (a.blue - b.blue) * db) /
           (dr * dr + dg * dg + db * db);
}
} // namespace

TEST(PostfilterPictures, FarGroundFadesIntoTheHaze)
{
    rendertest::TestRenderer r(W, H, true);
    r.setProjectorInfo(GroundView());
    RenderGround(r);
    const Z_Buffer plain = Picture(r);
    HazeFilter haze;
    haze.postprocess(r, true);
    const Z_Buffer hazed = Picture(r);
    Keep(hazed, "postfilter-haze");

    // Down the middle column, from the nearest ground to the horizon, the
    // ground takes ever more of the haze colour, more than half of it far
    // off (320 m, at the default half distances).
    const GFColor k = haze.haze().haze_color();
    const int horizon = H / 2;
    auto share = [&](int y)
    { return HazeShare(plain.get_pixel(W / 2, y), hazed.get_pixel(W / 2, y), k); };
    EXPECT_LT(share(H - 1), 0.3);
    EXPECT_GT(share(horizon + 1), 0.5);
    EXPECT_GT(share(horizon + 1), 4 * share(H - 1));
    double last = share(H - 1);
    for (int y = H - 2; y > horizon; --y)
    {
        EXPECT_GE(share(y), last - 0.02) << "row " << y;
        last = share(y);
    }

    GammaCorrectionFilter gamma;
    gamma.set_gamma(1.8);
    Z_Buffer graded(hazed);
    gamma.postprocess(graded, RFilterInfo{});
    Keep(graded, "postfilter-gamma");
    const RGB_Color before = hazed.get_pixel(W / 2, H - 1), after = graded.get_pixel(W / 2, H - 1);
    EXPECT_EQ(after.green,
              (unsigned char)std::floor(255 * std::pow(before.green / 255.0, 1 / 1.8) + 0.5));
}
