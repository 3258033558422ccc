// The demo scene recorded through its camera as a render job records it,
// with and without a default cumulonimbus beyond the blocks: the library's
// hook puts the cloud filter into the A-buffer rendering, and the sun's
// shadow map takes the cloud's occluders. The picture with the cloud is
// kept as build/screenshots/cumulonimbus.png.
#include "plugins/Stormcell/Cumulonimbus.h"

#include "app/demo/tests/fixtures/DemoFixtures.h"
#include "math/Projector.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CScene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{
/// The corner of the cloud's box: beyond the blocks and right of the line
/// of sight, so that the low sun behind it throws its shadow over the
/// left of the ground in view and leaves the right lit.
const Vector3D kCloudCorner(60, 35, 30);

/// A recorded frame of the demo.
struct Frame
{
    std::unique_ptr<PixelMap> picture;
    /// Toward the sun on the picture: right and up.
    double right = 0, up = 0;
};
/// The demo's frame, with a default cloud when asked. Either way the sun's
/// shadow map keeps translucent occluders (an A-buffer map) and looks over
/// the whole scene, the cloud with it, before its first frame: the map is
/// made once and kept for the frames after.
Frame DemoFrame(bool cloud, std::string* light = nullptr)
{
    Frame f;
    demotest::DemoProject demo;
    EXPECT_EQ(demo.failure(), "");
    if (!demo.failure().empty())
        return f;
    if (cloud)
    {
        auto* c = new Cumulonimbus;
        c->set_shift_vector(kCloudCorner);
        demo.document().insert(c);
        if (light && c->get_cloud_shader().get_light(0))
            *light = c->get_cloud_shader().get_light(0)->get_label();
    }
    for (int i = 0; i < LightSource::getCount(); ++i)
        if (auto* map = dynamic_cast<ShadowMap*>(LightSource::at(i)->shadowMap(0)))
        {
            map->a_buff_flag(true);
            map->initial_view(map->getProjector().getCameraInfo());
            const Vector3D toSun = -map->getProjector().getCameraInfo().normal;
            Projector view;
            view.setProjectorInfo(demo.camera()->GetParameters(0, 0));
            f.right = toSun & view.getWorldXort();
            f.up = toSun & view.getWorldYort();
        }
    f.picture = std::make_unique<PixelMap>(demo.record());
    return f;
}

/// A change of the three channels' sum anyone sees.
constexpr int kClearly = 30;

int Sum(const RGB_Color& c)
{
    return c.red + c.green + c.blue;
}
} // namespace

TEST(CloudDemoPictures, TheCloudIsLitOnTheSunsSideAndShadowsTheGround)
{
    const Frame first = DemoFrame(false);
    std::string light;
    const Frame second = DemoFrame(true, &light);
    const std::unique_ptr<PixelMap>& bare = first.picture;
    const std::unique_ptr<PixelMap>& clouded = second.picture;
    ASSERT_TRUE(bare && clouded);
    ASSERT_GT(bare->get_width(), 0);
    ASSERT_EQ(clouded->get_width(), bare->get_width());
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(*clouded, "cumulonimbus"));
    // The default cloud takes the scene's light.
    EXPECT_EQ(light, "Sun");

    // The sky (and the fog over the far hills) is bluer than it is red or
    // green, the ground greener; the cloud is what grows brighter over the
    // sky, its shadow what grows darker over the ground.
    const int w = bare->get_width(), h = bare->get_height();
    auto sky = [](const RGB_Color& c) { return c.blue > c.red && c.blue > c.green; };
    auto cloudy = [&](int x, int y)
    {
        const RGB_Color a = bare->get_pixel(x, y);
        return sky(a) && Sum(clouded->get_pixel(x, y)) > Sum(a) + kClearly;
    };
    long skyPixels = 0, cloud = 0, ground = 0, shadowed = 0, brighter = 0;
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const RGB_Color a = bare->get_pixel(x, y), b = clouded->get_pixel(x, y);
            if (sky(a))
            {
                ++skyPixels;
                if (cloudy(x, y))
                {
                    ++cloud;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            else if (a.green > a.red && a.green > a.blue)
            {
                ++ground;
                shadowed += Sum(b) < Sum(a) - kClearly;
                brighter += Sum(b) > Sum(a) + kClearly;
            }
        }
    // A good part of the sky is cloud.
    EXPECT_GT(cloud, skyPixels / 10);
    // The cloud is brighter on the side toward the sun as the picture shows
    // it (the sun is behind it, up and to the right).
    ASSERT_GT(right, left);
    ASSERT_GT(bottom, top);
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    double sums[2] = {0, 0};
    long counts[2] = {0, 0};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (cloudy(x, y))
            {
                const bool lit = (x - cx) * second.right - (y - cy) * second.up > 0;
                sums[lit] += Sum(clouded->get_pixel(x, y)) / 3.0;
                ++counts[lit];
            }
    ASSERT_GT(counts[0], 0);
    ASSERT_GT(counts[1], 0);
    EXPECT_GT(sums[1] / counts[1], sums[0] / counts[0] + 8);
    // The shadow darkens much of the ground, not all of it, and nothing of
    // the ground grows brighter.
    EXPECT_GT(shadowed, ground / 5);
    EXPECT_LT(shadowed, ground * 4 / 5);
    EXPECT_EQ(brighter, 0);
}
