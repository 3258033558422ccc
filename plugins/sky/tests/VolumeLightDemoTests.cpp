// The demo scene recorded through its camera as a render job records it,
// drawn into a depth buffer, with a volume light added to the project's
// filters: a layer of haze over the ground lit by the low sun, which the
// blocks' shadows cut dark shafts into. The frame comes out the same on one
// thread as on eight. The picture is kept as
// build/screenshots/volume-light.png.
#include "plugins/sky/VolumetricHazeFilter.h"

#include "app/demo/tests/fixtures/DemoFixtures.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CScene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <gtest/gtest.h>

namespace
{
/// The camera's rendering type that draws into a depth buffer.
constexpr int kVolumeDepthRendering = 3;

int Sum(const RGB_Color& c)
{
    return c.red + c.green + c.blue;
}

/// The demo's frame in a depth buffer on `threads` threads, with the volume
/// light when asked, the sun's shadows on or off.
PixelMap DemoFrame(int threads, bool haze, bool shadows)
{
    demotest::DemoProject demo;
    EXPECT_EQ(demo.failure(), "");
    if (!demo.failure().empty())
        return PixelMap();
    demo.camera()->set_viewport_rendering_type(kVolumeDepthRendering);
    for (int i = 0; i < LightSource::getCount(); ++i)
        LightSource::at(i)->shadowOn(shadows);
    if (haze)
    {
        // Haze up to the blocks' height, dense enough to be full some 150
        // units away, lit by the sun alone.
        auto* f = new VolumetricHazeFilter;
        f->m_max_depth = 150.0f;
        f->m_min_h = -14.0f;
        f->m_max_h = 14.0f;
        f->m_amplitude = 4.0f;
        f->m_ambient = 0.0f;
        f->m_mask_size = 0;
        demo.document().get_filters().insert(f);
    }
    const int saved = GForkRendering::m_CPUNumber;
    GForkRendering::m_CPUNumber = threads;
    PixelMap frame = demo.record();
    GForkRendering::m_CPUNumber = saved;
    return frame;
}
} // namespace

TEST(VolumeLightDemoPictures, TheBlocksShadowsCutShaftsIntoTheHazeOnAnyNumberOfThreads)
{
    const PixelMap lit = DemoFrame(8, true, true);
    ASSERT_GT(lit.get_width(), 0);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(lit, "volume-light"));
    const PixelMap one = DemoFrame(1, true, true);
    ASSERT_EQ(one.get_width(), lit.get_width());
    ASSERT_EQ(one.get_height(), lit.get_height());
    long differing = 0;
    for (int y = 0; y < lit.get_height(); ++y)
        for (int x = 0; x < lit.get_width(); ++x)
            differing += !(one.get_pixel(x, y) == lit.get_pixel(x, y));
    EXPECT_EQ(differing, 0) << "one thread's frame is eight threads' frame";

    // Where the frames without haze show no shadow on the scene, what the
    // sun's shadows change in the hazy frames is the haze in the blocks'
    // shadows: darker there, in a good many pixels, brighter nowhere.
    const PixelMap plain = DemoFrame(8, false, true), plainUnshadowed = DemoFrame(8, false, false);
    const PixelMap litUnshadowed = DemoFrame(8, true, false);
    ASSERT_EQ(plain.get_width(), lit.get_width());
    long pixels = 0, unshadowed = 0, shafts = 0, brighter = 0;
    double gained = 0;
    for (int y = 0; y < lit.get_height(); ++y)
        for (int x = 0; x < lit.get_width(); ++x)
        {
            ++pixels;
            gained += Sum(lit.get_pixel(x, y)) - Sum(plain.get_pixel(x, y));
            if (!(plain.get_pixel(x, y) == plainUnshadowed.get_pixel(x, y)))
                continue;
            ++unshadowed;
            const int change = Sum(lit.get_pixel(x, y)) - Sum(litUnshadowed.get_pixel(x, y));
            shafts += change < -9;
            brighter += change > 0;
        }
    EXPECT_GT(gained / double(pixels), 20.0) << "the haze brightens the frame";
    ASSERT_GT(unshadowed, pixels / 2);
    EXPECT_GT(shafts, unshadowed / 30);
    EXPECT_EQ(brighter, 0);
}
