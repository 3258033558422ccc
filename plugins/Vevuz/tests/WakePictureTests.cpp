// A boat's wake in a software rendering: the rings lift and tilt the water
// behind the boat, and water the rings cannot have reached yet is drawn
// exactly as without a wake. Kept as a screenshot.
#include "RiverTestScene.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/WakeTraceOnRiver.h"

#include "animation/GMatrix3DAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/RenderableObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int kWakePictureW = 320, kWakePictureH = 160;
const Vector3D kWakePictureShift(10, 130, 50);
// The boat goes from x = 20 at 2 a frame; rings spread at 4 a frame, so at
// frame 40 none reaches beyond x = 20 + 4 x 40 = 180.
constexpr double kWakeFrame = 40, kRingsReach = 180;

class PictureBoat : public RenderableObject
{
public:
    PictureBoat()
    {
        set_center(Vector3D(0, 0, 0));
        for (long f : {0L, 100L})
        {
            get_rot_scale_track().insert_key(new GMatrix3DAnimatableParameter(f, Matrix3D()));
            get_position_track().insert_key(
                new GVector3DAnimatableParameter(f, Vector3D(20 + 2.0 * f, -50, 0)));
        }
    }
    GBox bounding_box() override
    {
        return GBox(Vector3D(-4, -2, 0), Vector3D(8, 0, 0), Vector3D(0, 4, 0), Vector3D(0, 0, 2));
    }
};

// The river at frame 40, with or without the boat's wake, rendered lit.
std::vector<RGB_Color> RenderedRiver(bool withWake, PixelMap& picture, double& meshStep)
{
    rivertest::RiverScene s;
    meshStep = s.river->get_river_mesh_step();
    s.river->set_use_movie_ctrl(false);
    *s.river->get_time_ptr() = kWakeFrame;
    if (withWake)
    {
        auto* boat = new PictureBoat;
        s.scene.insert(boat);
        auto* wake = new WakeTraceOnRiver;
        wake->set_boat(boat);
        wake->set_ignore_flow(1);
        wake->set_wave_speed(4);
        wake->set_wave_length(12);
        wake->set_amplitude(10);
        wake->set_every_nth(2);
        s.river->attach_modifier(wake);
    }
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    GFilledPolygonRenderer r;
    r.setProjectorInfo(rendertest::PixelAlignedView(kWakePictureW, kWakePictureH));
    auto* sink = new rendertest::RecordingSink(kWakePictureW, kWakePictureH, true);
    r.setIO(sink, true);
    r.clearColor(RGB_Color(72, 72, 72));
    rendertest::LambertEvaluator water(GFColor(0.2f, 0.4f, 0.9f), Vector3D(1, -0.3, 0.4), 0.05f);
    r.setEvaluator(&water, false);
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setLocalCSMatrix(Matrix3D::shift(kWakePictureShift));
    s.river->draw(r, RendererType::SoftwarePixel);
    std::vector<RGB_Color> pixels;
    for (int y = 0; y < kWakePictureH; ++y)
        for (int x = 0; x < kWakePictureW; ++x)
        {
            pixels.push_back(sink->get_color(x, y));
            picture.set_pixel(x, y, sink->get_color(x, y));
        }
    return pixels;
}
} // namespace

TEST(WakePictures, RingsSpreadBehindTheBoatOnly)
{
    PixelMap calm(kWakePictureW, kWakePictureH, AbstractImage::RGB);
    PixelMap waked(kWakePictureW, kWakePictureH, AbstractImage::RGB);
    double step = 0;
    const std::vector<RGB_Color> before = RenderedRiver(false, calm, step);
    const std::vector<RGB_Color> after = RenderedRiver(true, waked, step);
    int behind = 0, ahead = 0;
    // Slack of two mesh steps: the triangles that straddle the reach and
    // the vertex normals that average over them.
    const int reachColumn = int(kRingsReach + kWakePictureShift.x + 2 * step) + 2;
    for (int y = 0; y < kWakePictureH; ++y)
        for (int x = 0; x < kWakePictureW; ++x)
        {
            const size_t i = size_t(y) * kWakePictureW + size_t(x);
            if (before[i] == after[i])
                continue;
            if (x < reachColumn)
                ++behind;
            else
                ++ahead;
        }
    EXPECT_GT(behind, 500);
    EXPECT_EQ(ahead, 0);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(waked, "vevuz-wake-rings"));
}
