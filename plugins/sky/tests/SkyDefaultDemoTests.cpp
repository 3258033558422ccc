// The default compound sky (a ramp, a sun with its halo and spikes, the
// altostratus place) over the demo ground, recorded through the demo's
// camera into a depth buffer and into the A-buffer: the per-pixel drawing
// and the sky geometries give the same sky: wherever the two differ by more
// than 2/255, the demo's ground (or its outline) differs as much between
// the two kinds of rendering under a plain background. The pictures are kept as
// build/screenshots/sky-default.png and sky-default-abuffer.png.
#include "plugins/sky/AltostratusClouds.h"
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/RampLayer.h"
#include "plugins/sky/SunDiskWithHalo.h"

#include "app/demo/tests/fixtures/DemoFixtures.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CScene.h"
#include "scene3d/sky/NewSkyWithClouds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
/// The camera's rendering types: into a depth buffer, into the A-buffer.
constexpr int kDepthBufferRendering = 3;
constexpr int kABufferRendering = 5;

/// The demo's frame with its sky with clouds replaced by a default compound
/// sky whose sun stands low in front of the camera, or by nothing.
PixelMap DefaultSkyFrame(int type, bool withSky = true)
{
    demotest::DemoProject demo;
    EXPECT_EQ(demo.failure(), "");
    if (!demo.failure().empty())
        return PixelMap();
    CScene& scene = demo.document();
    for (G3D_Object_Traverser it(&scene, true); it(); ++it)
        if (auto* old = g_cast<NewSkyWithClouds>(it.object()))
        {
            scene.remove(old);
            GStreamable::destroy(old);
            break;
        }
    demo.camera()->set_viewport_rendering_type(type);
    if (!withSky)
        return demo.record();
    auto* sky = new CompoundSky;
    sky->insert(new RampLayer);
    auto* sun = new SunDiskWithHalo;
    sun->m_light_dir = Vector3D(0.76, 0.65, 0.14).normalized();
    sun->prepare_geometry();
    sky->insert(sun);
    sky->insert(new AltostratusClouds);
    EXPECT_TRUE(scene.insert(sky));
    return demo.record();
}

int Difference(const RGB_Color& a, const RGB_Color& b)
{
    return std::max(
        {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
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
