// Sky geometries resolved by an A-buffer: a star field gives the same
// picture on any number of threads, and a sky of a ramp, a sun with halo and
// spikes and stars shows each where it belongs.
#include "plugins/Skysample/tests/SkyTestSupport.h"

#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"

#include <gtest/gtest.h>

#include <numbers>
#include <thread>

using namespace skytest;

namespace
{
constexpr int W = 640, H = 360;
const RGB_Color kFill(255, 0, 255);

/// A buffer of the view with the backgrounds put, resolved by `threads`
/// threads, each taking its own columns as rendering strips do.
std::vector<RGBA_Color> Resolve(const Projector& view, std::vector<ABG_SkyLayer*> backgrounds,
                                int threads, int w, int h)
{
    A_Buffer a(w, h);
    a.set_fill(GFColor(kFill), 1.0f, 3.4028235e38f);
    a.initCaches();
    a.set_projector_info(view.getProjectorInfo(), nullptr);
    std::vector<int> owners(backgrounds.size());
    for (size_t i = 0; i < backgrounds.size(); ++i)
        EXPECT_TRUE(a.putABG(&owners[i], backgrounds[i]));
    std::vector<std::thread> strips;
    for (int t = 0; t < threads; ++t)
        strips.emplace_back(
            [&a, t, threads, w]
            {
                const long first = long(w) * t / threads, last = long(w) * (t + 1) / threads - 1;
                if (first <= last)
                    a.flushCaches(first, last);
            });
    for (std::thread& s : strips)
        s.join();
    std::vector<RGBA_Color> picture;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.push_back(a.get_rgba(x, y));
    return picture;
}

RGB_Color At(const std::vector<RGBA_Color>& p, int x, int y)
{
    const RGBA_Color c = p[size_t(y) * W + size_t(x)];
    return RGB_Color(c.red, c.green, c.blue);
}

ABG_RandomStars* Stars(int mix)
{
    return new ABG_RandomStars(1e8 - 50, mix, 2024, 14, 12.0, 4.0, 0.01, 0.4, 1.0, 0.2, 0.5, 0.4,
                               true, GFColor(0.75f, 0.75f, 0.8f), GFColor(0.25f, 0.2f, 0.1f));
}
} // namespace

TEST(SkyPictures, StarsAreTheSameOnAnyNumberOfThreads)
{
    const Projector view = View(160, 90, Vector3D(0.2, 1, 0.6), 90);
    const std::vector<RGBA_Color> one = Resolve(view, {Stars(0)}, 1, 160, 90);
    long stars = 0;
    for (const RGBA_Color& c : one)
        stars += !(c.red == 255 && c.green == 0 && c.blue == 255);
    EXPECT_GT(stars, 20);
    for (int threads : {4, 7})
        EXPECT_EQ(Resolve(view, {Stars(0)}, threads, 160, 90), one) << threads << " threads";
}

TEST(SkyPictures, RampSunHaloAndStars)
{
    const Vector3D look = Vector3D(0, 1, 0.25).normalized();
    const Projector view = View(W, H, look, 420);
    const Vector3D sunDir = Vector3D(0.35, 1, 0.3).normalized();
    ABG_RampLayer defaults;
    auto* ramp = new ABG_RampLayer(1e8, 0, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, false, defaults.ramp());
    auto* sun =
        new ABG_Sun(1e8 - 200, 0, sunDir, GFColor(1, 0.97f, 0.85f), GFColor(1, 0.75f, 0.45f), 0.012,
                    0.012, 0.06, 0.05, 0.7, 0.2, 3.0, 0.12, 0.8);
    for (int i = 0; i < 24; ++i)
        sun->set_spike(2 * std::numbers::pi * (i + 0.5) / 24, 0.45 + 0.25 * ((i * 7) % 5) / 4.0);
    auto* halo = new ABG_Halo(1e8 - 100, 0, sunDir, GFColor(0.35f, 0.3f, 0.2f), 0.012, 0.012, 0.12,
                              0.12, 0.6, 0.0);
    const std::vector<RGBA_Color> sky = Resolve(view, {ramp, halo, sun, Stars(0)}, 3, W, H);

    // No pixel is left to the fill: the ramp is opaque.
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 7)
            ASSERT_NE(At(sky, x, y), kFill) << x << "," << y;
    // The pixel looking most nearly at the sun shows the disk.
    GPoint s;
    double best = 10;
    const Vector3D eye = view.focusLocalPoint();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const double a = (view.pixelToLocal(x, y) - eye) ^ sunDir;
            if (a < best)
            {
                best = a;
                s = GPoint(x, y);
            }
        }
    EXPECT_GT(s.x, W / 2) << "the sun lies right of the view's centre";
    EXPECT_LT(s.y, H / 2) << "and above it";
    const RGB_Color centre = At(sky, s.x, s.y);
    EXPECT_GE(centre.red, 250);
    EXPECT_GE(centre.green, 240);
    // Bottom rows (below the horizon) hold the ramp's first colour, away
    // from the sun.
    EXPECT_EQ(At(sky, 5, H - 1), RGB_Color(100, 160, 220));
    // The upper sky, away from the sun, shows stars: some pixels are
    // brighter than the ramp around them.
    int brighter = 0;
    for (int y = 1; y < H / 3; ++y)
        for (int x = 1; x < W / 3; ++x)
        {
            const RGB_Color c = At(sky, x, y), left = At(sky, x - 1, y - 1);
            brighter += c.red > left.red + 30;
        }
    EXPECT_GT(brighter, 3);
}
