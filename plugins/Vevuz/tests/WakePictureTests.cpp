// A boat's wake in a software rendering: the rings lift and tilt the water
// behind the boat, and water the rings cannot have reached yet is drawn
// exactly as without a wake. Kept as a screenshot.
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/SwimmingObject.h"
#include "plugins/Vevuz/WakeTraceOnRiver.h"

#include "animation/GMatrix3DAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
constexpr int kWakePictureW = 320, kWakePictureH = 160;
const Vector3D kWakePictureShift(10, 130, 50);
// The boat goes from x = 20 at 2 a frame; rings spread at 4 a frame, so at
// frame 40 none reaches beyond x = 20 + 4 x 40 = 180.
constexpr double kWakeFrame = 40, kRingsReach = 180;

// Keys the object to go downstream along y = -50 from x = 20 at 2 a frame.
void KeyDownstream(G3D_Object& boat)
{
    boat.set_center(Vector3D(0, 0, 0));
    for (long f : {0L, 100L})
    {
        boat.get_rot_scale_track().insert_key(new GMatrix3DAnimatableParameter(f, Matrix3D()));
        boat.get_position_track().insert_key(
            new GVector3DAnimatableParameter(f, Vector3D(20 + 2.0 * f, -50, 0)));
    }
}

class PictureBoat : public RenderableObject
{
public:
    PictureBoat() { KeyDownstream(*this); }
    GBox bounding_box() override
    {
        return GBox(Vector3D(-4, -2, 0), Vector3D(8, 0, 0), Vector3D(0, 4, 0), Vector3D(0, 0, 2));
    }
};

// The wake of the pictures, on the river: rings at 4 a frame, 12 apart.
void AddPictureWake(RiverSurface& river, G3D_Object* boat)
{
    auto* wake = new WakeTraceOnRiver;
    wake->set_boat(boat);
    wake->set_ignore_flow(1);
    wake->set_wave_speed(4);
    wake->set_wave_length(12);
    wake->set_amplitude(10);
    wake->set_every_nth(2);
    river.attach_modifier(wake);
}

// The pictures' renderer: lit blue water over grey, the river shifted
// into the picture.
struct PictureRenderer
{
    GFilledPolygonRenderer r;
    rendertest::RecordingSink* sink =
        new rendertest::RecordingSink(kWakePictureW, kWakePictureH, true);
    rendertest::LambertEvaluator water{GFColor(0.2f, 0.4f, 0.9f), Vector3D(1, -0.3, 0.4), 0.05f};
    explicit PictureRenderer(RiverSurface& river)
    {
        r.setProjectorInfo(rendertest::PixelAlignedView(kWakePictureW, kWakePictureH));
        r.setIO(sink, true);
        r.clearColor(RGB_Color(72, 72, 72));
        r.setEvaluator(&water, false);
        r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
        r.setLocalCSMatrix(Matrix3D::shift(kWakePictureShift));
        river.draw(r, RendererType::SoftwarePixel);
    }
    // The picture as drawn, into picture and as a list.
    std::vector<RGB_Color> pixels(PixelMap& picture) const
    {
        std::vector<RGB_Color> out;
        for (int y = 0; y < kWakePictureH; ++y)
            for (int x = 0; x < kWakePictureW; ++x)
            {
                out.push_back(sink->get_color(x, y));
                picture.set_pixel(x, y, sink->get_color(x, y));
            }
        return out;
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
        AddPictureWake(*s.river, boat);
    }
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    return PictureRenderer(*s.river).pixels(picture);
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

namespace
{
// A 12 x 6 x 3 hull keyed downstream along y = -50 at 2 a frame.
class Hull : public Emulated3DSMesh
{
public:
    Hull()
    {
        const double x = 6, y = 3, z = 3;
        const Vector3D corners[] = {{-x, -y, -1}, {x, -y, -1}, {x, y, -1}, {-x, y, -1},
                                    {-x, -y, z},  {x, -y, z},  {x, y, z},  {-x, y, z}};
        const std::array<long, 3> faces[] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7},
                                             {0, 1, 5}, {0, 5, 4}, {2, 3, 7}, {2, 7, 6},
                                             {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}};
        set_vertex_count(8);
        for (long i = 0; i < 8; ++i)
            ivector(i) = corners[i];
        set_face_count(12);
        for (long f = 0; f < 12; ++f)
            for (short k = 0; k < 3; ++k)
                ivertex(f, k, faces[f][size_t(k)]);
        KeyDownstream(*this);
        set_loc_matr(get_loc_matr_for_frame(0));
    }
};
} // namespace

// A boat floating down the river at frame 40, leaving its wake: its hull is
// drawn where the floating object carried it along the channel, and the
// rings stir the water behind it.
TEST(WakePictures, ABoatFloatsDownTheRiverLeavingItsWake)
{
    rivertest::RiverScene s;
    s.river->set_use_movie_ctrl(false);
    *s.river->get_time_ptr() = kWakeFrame;
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    auto* boat = new Hull;
    s.scene.insert(boat);
    auto* swimming = new SwimmingObject;
    swimming->initial_frame = 0;
    swimming->final_frame = 100;
    swimming->speed_coefficient = 2.0 / s.river->get_max_speed();
    boat->attach_modifier(swimming);
    ASSERT_EQ(swimming->get_river(), s.river);
    AddPictureWake(*s.river, boat);
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    boat->go_to_frame(long(kWakeFrame), GAnimationTrack::first_field);
    const Vector3D at = boat->get_shift_vector();
    EXPECT_GT(at.x, 60);

    PictureRenderer drawn(*s.river);
    rendertest::ConstantEvaluator hull(GFColor(0.9f, 0.3f, 0.1f));
    drawn.r.setEvaluator(&hull, false);
    drawn.r.setLocalCSMatrix(Matrix3D::shift(kWakePictureShift) * boat->make_global());
    boat->draw(drawn.r, RendererType::SoftwarePixel);
    PixelMap picture(kWakePictureW, kWakePictureH, AbstractImage::RGB);
    drawn.pixels(picture);
    const RGB_Color middle =
        drawn.sink->get_color(int(at.x + kWakePictureShift.x), int(at.y + kWakePictureShift.y));
    EXPECT_GT(int(middle.red), 150);
    EXPECT_LT(int(middle.blue), 80);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(picture, "vevuz-floating-boat"));
}
