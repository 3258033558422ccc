// The demo scene recorded through its camera as a render job records it,
// with and without a default rainbow standing in the middle of the view:
// the bow's colours go over the upper half of the picture only, in a band,
// and leave its inner disc and the lower half as they were. The picture
// with the rainbow is kept as build/screenshots/rainbow.png.
#include "plugins/rainbow/ZivaBow.h"

#include "app/demo/tests/fixtures/DemoFixtures.h"
#include "math/Projector.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
/// How far in front of the camera the bow's centre stands.
constexpr double kBowDistance = 30;
/// The bow's radius as a share of the half height the view shows there.
constexpr double kBowShare = 0.8;

/// Where the bow's centre and outer edge land on the picture.
struct BowOnPicture
{
    Vector2D centre;
    double outer = 0;
};

std::unique_ptr<PixelMap> DemoPicture(bool rainbow, BowOnPicture* seen = nullptr)
{
    demotest::DemoProject demo;
    EXPECT_EQ(demo.failure(), "");
    if (!demo.failure().empty() || !demo.camera())
        return nullptr;
    if (rainbow)
    {
        Projector view;
        view.setProjectorInfo(demo.camera()->GetParameters(0, 0));
        const CameraParameters_Info eye = view.getCameraInfo();
        auto* bow = new ZivaBow;
        bow->set_radius(kBowDistance * std::tan(eye.angle / 2) * kBowShare);
        bow->set_width(bow->get_radius() * 0.2);
        bow->set_shift_vector(eye.position + eye.normal.normalized() * kBowDistance);
        demo.document().insert(bow);
        // The bow's centre is the middle of its board's lower edge.
        const Vector3D centre =
            bow->make_global() * ((bow->GetFBVertices(0) + bow->GetFBVertices(1)) * 0.5);
        if (seen)
        {
            seen->centre = view.getPoint(centre);
            const Vector2D top = view.getPoint(centre + eye.up.normalized() * bow->get_radius());
            seen->outer = std::hypot(top.x - seen->centre.x, top.y - seen->centre.y);
        }
    }
    return std::make_unique<PixelMap>(demo.record());
}

bool Changed(const RGB_Color& a, const RGB_Color& b)
{
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 30;
}
} // namespace

TEST(RainbowDemoPictures, TheBowColoursABandOfTheUpperHalf)
{
    const std::unique_ptr<PixelMap> bare = DemoPicture(false);
    BowOnPicture seen;
    const std::unique_ptr<PixelMap> bowed = DemoPicture(true, &seen);
    ASSERT_TRUE(bare && bowed);
    ASSERT_GT(bare->get_width(), 0);
    ASSERT_EQ(bowed->get_width(), bare->get_width());
    ASSERT_EQ(bowed->get_height(), bare->get_height());
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(*bowed, "rainbow"));

    const int w = bare->get_width(), h = bare->get_height();
    // The bow turns to the camera about its board's middle, so its centre
    // is found on the picture: the middle of the changed pixels' feet.
    int left = w, right = -1, foot = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Changed(bare->get_pixel(x, y), bowed->get_pixel(x, y)))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                foot = std::max(foot, y);
            }
    const double outer = (right + 1 - left) / 2.0, inner = outer * 0.8;
    const double cx = (left + right + 1) / 2.0, cy = foot + 1;
    // As wide as the view shows the bow, about the middle column.
    EXPECT_NEAR(outer, seen.outer, seen.outer * 0.05);
    EXPECT_NEAR(cx, seen.centre.x, 2);
    long band = 0, changedInBand = 0, changedElsewhere = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const bool changed = Changed(bare->get_pixel(x, y), bowed->get_pixel(x, y));
            // Two pixels of slack round the band's edges and its foot.
            const bool inBand = d < outer - 2 && d > inner + 2 && y < cy - 2;
            const bool outside = d > outer + 2 || d < inner - 2 || y > cy + 2;
            band += inBand;
            changedInBand += inBand && changed;
            changedElsewhere += outside && changed;
        }
    ASSERT_GT(band, 0);
    EXPECT_GT(changedInBand, band / 2);
    EXPECT_EQ(changedElsewhere, 0);
}
