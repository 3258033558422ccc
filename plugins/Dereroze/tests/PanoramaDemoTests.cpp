// A panorama at the demo scene's camera: its six faces rendered on the
// panorama's worker and assembled into the longitude-latitude picture,
// kept as build/screenshots/panorama-latlong.png. The sky fills the top
// row and the ground the bottom row, so the two differ.
#include "plugins/Dereroze/Dereroze.h"

#include "app/demo/tests/fixtures/DemoFixtures.h"
#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace
{
/// The mean colour of a row.
RGBA_Color MeanOfPanoramaRow(const PixelMap& p, int y)
{
    long r = 0, g = 0, b = 0;
    for (int x = 0; x < p.get_width(); ++x)
    {
        const RGBA_Color c = p.get_rgba(x, y);
        r += c.red, g += c.green, b += c.blue;
    }
    const long n = p.get_width();
    return RGBA_Color(uint8_t(r / n), uint8_t(g / n), uint8_t(b / n), 255);
}
} // namespace

TEST(PanoramaDemoPictures, TheDemoSceneSurroundsThePanorama)
{
    demotest::DemoProject demo;
    ASSERT_EQ(demo.failure(), "");
    ASSERT_NE(demo.camera(), nullptr);
    auto* panorama = new Dereroze;
    panorama->set_type(Dereroze::Spherical);
    panorama->set_shift_vector(demo.camera()->get_eye());
    panorama->camera(0)->set_viewport_resolution(96, 96);
    for (int face = 0; face < Dereroze::kFaces; ++face)
        panorama->camera(face)->set_viewport_rendering_type(
            demo.camera()->get_viewport_rendering_type());
    demo.document().insert(panorama);
    ASSERT_NE(panorama->render_faces(), nullptr);
    ASSERT_TRUE(
        mrvtest::WaitUntil([&] { return !panorama->rendering(); }, std::chrono::seconds(240)));
    panorama->finish_rendering();
    const PixelMap sphere = panorama->spherical_picture();
    ASSERT_EQ(sphere.get_width(), 4 * 96);
    ASSERT_EQ(sphere.get_height(), 2 * 96);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(sphere, "panorama-latlong"));
    const RGBA_Color up = MeanOfPanoramaRow(sphere, 0),
                     down = MeanOfPanoramaRow(sphere, sphere.get_height() - 1);
    EXPECT_GT(std::abs(up.red - down.red) + std::abs(up.green - down.green) +
                  std::abs(up.blue - down.blue),
              30);
}
