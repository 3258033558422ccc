// The demo scene recorded through its camera as a render job records it,
// with and without two default clouds under its sky beyond the blocks; the
// picture with the clouds is kept as build/screenshots/clouds-3d.png. In
// both recordings the lights' shadow maps view the scene with the clouds'
// box, so that the shadows of the blocks and trees are drawn alike and only
// the clouds tell the pictures apart.
#include "plugins/Cloudform/G3DCloud.h"

#include "app/demo/tests/fixtures/DemoFixtures.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/document/CScene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/ShadowMaskCommon.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/// Every shadow map of the document's lights fitted over `box`.
void CloudDemoFitShadows(CScene& document, const GBasicBox& box)
{
    for (long i = 0; i < document.getCount(); ++i)
        if (auto* light = dynamic_cast<LightSource*>(document.at(i)))
            for (long m = 0; m < light->get_shadows().getCount(); ++m)
                light->shadowMap(int(m))->look_overall(box);
}

/// The demo's frame, with two default clouds when asked; the shadow maps
/// view the scene with the clouds' box either way.
std::unique_ptr<PixelMap> CloudDemoFrame(bool clouds)
{
    demotest::DemoProject demo;
    EXPECT_EQ(demo.failure(), "");
    if (!demo.failure().empty())
        return nullptr;
    CScene& document = demo.document();
    GBasicBox box = document.get_deep_bounds(document.make_global());
    for (const Vector3D& at : {Vector3D(-60, 150, 15), Vector3D(70, 200, 30)})
    {
        auto* c = new G3DCloud;
        c->set_shift_vector(at);
        box |= c->get_bounds(c->make_global());
        if (clouds)
            document.insert(c);
        else
            GStreamable::destroy(c);
    }
    CloudDemoFitShadows(document, box);
    return std::make_unique<PixelMap>(demo.record());
}

int CloudDemoSum(const RGB_Color& c)
{
    return c.red + c.green + c.blue;
}
} // namespace

TEST(CloudDemoPictures, TwoCloudsBrightenTheSkyBeyondTheBlocks)
{
    const std::unique_ptr<PixelMap> bare = CloudDemoFrame(false);
    const std::unique_ptr<PixelMap> clouded = CloudDemoFrame(true);
    ASSERT_TRUE(bare && clouded);
    ASSERT_GT(bare->get_width(), 0);
    ASSERT_EQ(clouded->get_width(), bare->get_width());
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(*clouded, "clouds-3d"));
    long sky = 0, whiter = 0, darker = 0;
    for (int y = 0; y < bare->get_height(); ++y)
        for (int x = 0; x < bare->get_width(); ++x)
        {
            const RGB_Color a = bare->get_pixel(x, y), b = clouded->get_pixel(x, y);
            if (a.blue > a.red && a.blue > a.green)
                ++sky;
            whiter += CloudDemoSum(b) > CloudDemoSum(a) + 30;
            darker += CloudDemoSum(b) < CloudDemoSum(a) - 30;
        }
    // White puffs over the blue sky: much grows brighter, little darker.
    EXPECT_GT(whiter, sky / 50);
    EXPECT_LT(darker, whiter / 10);
}
