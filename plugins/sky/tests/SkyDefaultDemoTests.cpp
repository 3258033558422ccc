// The default compound sky (a ramp, a sun with its halo and spikes, the
// altostratus place) over the demo ground, recorded through the demo's
// camera into a depth buffer and into the A-buffer: the per-pixel drawing
// and the sky geometries give the same sky: wherever the two differ by more
// than 2/255, the demo's ground (or its outline) differs as much between
// the two kinds of rendering under a plain background. The pictures are kept as
// build/screenshots/sky-default.png and sky-default-abuffer.png. The clouds
// cover much of the open sky and none of the ground (sky-clouds.png); a
// night sky shows one moon with its halo among stars spread over the view
// (sky-night.png).
#include "plugins/sky/AltostratusClouds.h"
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/Moon.h"
#include "plugins/sky/RampLayer.h"
#include "plugins/sky/RandomStars.h"
#include "plugins/sky/SunDiskWithHalo.h"

#include "app/demo/tests/fixtures/DemoFixtures.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CScene.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/sky/NewSkyWithClouds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <vector>

namespace
{
/// The camera's rendering types: into a depth buffer, into the A-buffer.
constexpr int kDepthBufferRendering = 3;
constexpr int kABufferRendering = 5;

/// The demo's frame with its sky with clouds replaced by a compound sky that
/// `fill` gives its layers, or by nothing without one.
PixelMap SkyFrame(int type, const std::function<void(CompoundSky&)>& fill)
{
    demotest::DemoProject demo;
    EXPECT_EQ(demo.failure(), "");
    if (!demo.failure().empty())
        return PixelMap();
    CScene& scene = demo.document();
    // The sky goes, and so does the lake: its mirrored sky is not what these
    // frames compare.
    std::vector<G3D_Object*> gone;
    for (G3D_Object_Traverser it(&scene, true); it(); ++it)
        if (g_cast<NewSkyWithClouds>(it.object()) || g_cast<WaterSurface>(it.object()))
            gone.push_back(it.object());
    for (G3D_Object* old : gone)
    {
        scene.remove(old);
        GStreamable::destroy(old);
    }
    demo.camera()->set_viewport_rendering_type(type);
    if (!fill)
        return demo.record();
    auto* sky = new CompoundSky;
    fill(*sky);
    EXPECT_TRUE(scene.insert(sky));
    return demo.record();
}

/// The default compound sky, its sun low in front of the camera, with its
/// clouds or without them; or no sky at all.
PixelMap DefaultSkyFrame(int type, bool withSky = true, bool withClouds = true)
{
    if (!withSky)
        return SkyFrame(type, nullptr);
    return SkyFrame(type,
                    [withClouds](CompoundSky& sky)
                    {
                        sky.insert(new RampLayer);
                        auto* sun = new SunDiskWithHalo;
                        sun->m_light_dir = Vector3D(0.76, 0.65, 0.14).normalized();
                        sun->prepare_geometry();
                        sky.insert(sun);
                        if (withClouds)
                            sky.insert(new AltostratusClouds);
                    });
}

/// A night sky in front of the camera: a large moon with its halo and the
/// stars, either of them left out on request.
PixelMap NightFrame(bool withMoon, bool withStars)
{
    return SkyFrame(kDepthBufferRendering,
                    [=](CompoundSky& sky)
                    {
                        sky.m_background = GFColor(0.02f, 0.03f, 0.08f);
                        if (withStars)
                        {
                            auto* stars = new RandomStars;
                            stars->m_stars_per_cell = 3.0;
                            stars->m_size = 0.01;
                            sky.insert(stars);
                        }
                        if (withMoon)
                        {
                            auto* moon = new Moon;
                            moon->m_light_dir = Vector3D(0.72, 0.68, 0.13).normalized();
                            moon->m_disk_r = 0.03;
                            moon->m_halo_r = 0.06;
                            moon->m_moon_phase = 0.8 * std::numbers::pi;
                            moon->m_image_enabled = false;
                            moon->set_blend_mode(SkyLayer::MixUsingOpacity);
                            moon->prepare_geometry();
                            sky.insert(moon);
                        }
                    });
}

/// The pixels where two frames differ by more than 2/255, and their box.
struct Changed
{
    long count = 0;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
};
int Difference(const RGB_Color& a, const RGB_Color& b)
{
    return std::max(
        {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

Changed ChangedPixels(const PixelMap& a, const PixelMap& b)
{
    Changed c;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
            if (Difference(a.get_pixel(x, y), b.get_pixel(x, y)) > 2)
            {
                ++c.count;
                c.x0 = std::min(c.x0, x);
                c.y0 = std::min(c.y0, y);
                c.x1 = std::max(c.x1, x);
                c.y1 = std::max(c.y1, y);
            }
    return c;
}
} // namespace

TEST(SkyDefaultDemoPictures, DepthBufferAndABufferShowTheSameSky)
{
    const PixelMap depth = DefaultSkyFrame(kDepthBufferRendering);
    const PixelMap abuffer = DefaultSkyFrame(kABufferRendering);
    ASSERT_GT(depth.get_width(), 0);
    ASSERT_EQ(abuffer.get_width(), depth.get_width());
    ASSERT_EQ(abuffer.get_height(), depth.get_height());
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(depth, "sky-default"));
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(abuffer, "sky-default-abuffer"));
    const PixelMap plainDepth = DefaultSkyFrame(kDepthBufferRendering, false);
    const PixelMap plainABuffer = DefaultSkyFrame(kABufferRendering, false);
    ASSERT_EQ(plainDepth.get_width(), depth.get_width());
    ASSERT_EQ(plainABuffer.get_width(), depth.get_width());
    // The ground's outline blends with what lies behind it: a pixel next to
    // one where the ground differs may differ too.
    auto GroundNear = [&](int x, int y)
    {
        for (int j = std::max(0, y - 1); j <= std::min(depth.get_height() - 1, y + 1); ++j)
            for (int i = std::max(0, x - 1); i <= std::min(depth.get_width() - 1, x + 1); ++i)
                if (Difference(plainDepth.get_pixel(i, j), plainABuffer.get_pixel(i, j)) > 2)
                    return true;
        return false;
    };
    long off = 0, groundOff = 0, sky = 0;
    for (int y = 0; y < depth.get_height(); ++y)
        for (int x = 0; x < depth.get_width(); ++x)
        {
            const bool ground =
                Difference(plainDepth.get_pixel(x, y), plainABuffer.get_pixel(x, y)) > 2;
            groundOff += ground;
            // Where the sky shows, the frames with and without it differ.
            sky += Difference(depth.get_pixel(x, y), plainDepth.get_pixel(x, y)) > 2;
            if (Difference(depth.get_pixel(x, y), abuffer.get_pixel(x, y)) > 2 && !GroundNear(x, y))
                ++off;
        }
    EXPECT_GT(sky, depth.get_width() * depth.get_height() / 4);
    EXPECT_EQ(off, 0) << "pixels off beyond the ground's own " << groundOff;
}

TEST(SkyDefaultDemoPictures, CloudsCoverTheSkyAndStayBehindTheGround)
{
    const PixelMap clouds = DefaultSkyFrame(kDepthBufferRendering);
    const PixelMap clear = DefaultSkyFrame(kDepthBufferRendering, true, false);
    const PixelMap bare = DefaultSkyFrame(kDepthBufferRendering, false);
    ASSERT_GT(clouds.get_width(), 0);
    ASSERT_EQ(clear.get_width(), clouds.get_width());
    ASSERT_EQ(bare.get_width(), clouds.get_width());
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(clouds, "sky-clouds"));
    // Where the sky does not show, the ground does, and the clouds behind
    // it leave it as it is; a good part of the open sky is clouded.
    long sky = 0, clouded = 0, groundChanged = 0;
    for (int y = 0; y < clouds.get_height(); ++y)
        for (int x = 0; x < clouds.get_width(); ++x)
        {
            const bool open = Difference(clear.get_pixel(x, y), bare.get_pixel(x, y)) > 2;
            const bool changed = Difference(clouds.get_pixel(x, y), clear.get_pixel(x, y)) > 2;
            sky += open;
            clouded += open && changed;
            groundChanged += !open && changed;
        }
    EXPECT_GT(sky, clouds.get_width() * clouds.get_height() / 4);
    EXPECT_GT(clouded, sky / 3);
    EXPECT_EQ(groundChanged, 0);
}

TEST(SkyDefaultDemoPictures, NightSkyShowsOneMoonWithItsHaloAmongSpreadStars)
{
    const PixelMap night = NightFrame(true, true);
    const PixelMap moonless = NightFrame(false, true);
    const PixelMap starless = NightFrame(true, false);
    ASSERT_GT(night.get_width(), 0);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(night, "sky-night"));
    const int w = night.get_width();
    // The moon and its halo: one patch about twice the halo's radius wide
    // (0.06 of a half-turn each way, in a view some 60 degrees wide).
    const Changed moon = ChangedPixels(night, moonless);
    EXPECT_GT(moon.count, 200);
    EXPECT_LT(moon.x1 - moon.x0, w / 2);
    // The stars: small points over much of the picture's width.
    const Changed stars = ChangedPixels(night, starless);
    EXPECT_GT(stars.count, 20);
    EXPECT_LT(stars.count, long(w) * night.get_height() / 10);
    EXPECT_GT(stars.x1 - stars.x0, w / 2);
}
