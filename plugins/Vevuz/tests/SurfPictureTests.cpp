// Pictures of surf rendered through a view port: a sea on its carved bed
// whose waves break towards the beach and throw spray, and a river whose
// surf left wet sand on both beaches. Kept as build/screenshots/
// vevuz-sea-surf.png and vevuz-wet-sand.png.
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Cataract/tests/ParticleRendering.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/SeaBedModifier.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/SurfOnSea.h"
#include "plugins/Vevuz/WetSandBesideRiver.h"

#include "animation/MovieController.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/tests/PortRendering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using rivertest::RiverScene;

namespace
{
// Sand lit by a low sun, a river between shores along x at y = 0 and
// y = -100 in a scene that owns them, the movie at frame 0.
struct SurfStage
{
    particletest::RenderingSettings settings;
    MovieController* before = MovieController::Get();
    MovieController movie;
    RiverScene s;
    ZMatrix* land = new ZMatrix(6, -50, -150, 6.25f, 6.25f);
    PositionalLight sun{Vector3D(150, 400, 300), GFColor(1, 0.95f, 0.85f), 1.0, true};
    SurfStage()
    {
        MovieController::Set(&movie);
        land->attach(new ConstantColorShader(RGB_Color(205, 180, 130)));
        land->attach(new PhongPhotometricShader(0.35f, 0.75f, 0.02f, 4.0f));
        s.scene.insert(land);
        s.river->set_land(land);
        s.river->attach(new ConstantColorShader(RGB_Color(40, 90, 150)));
        s.river->attach(new PhongPhotometricShader(0.4f, 0.6f, 0.5f, 30.0f));
    }
    ~SurfStage() { MovieController::Set(before); }
    void go(long frame)
    {
        movie.setCurrentFrame(frame, GAnimationTrack::Field(0));
        *s.river->get_time_ptr() = double(frame);
        s.river->set_mesh_changed();
    }
    // Seen through a camera above the first beach, looking across the
    // water (spray is thrown only near a camera's eye).
    std::unique_ptr<PixelMap> render(const std::vector<G3D_Object*>& objects)
    {
        const int w = particletest::kPictureW, h = particletest::kPictureH;
        const Vector3D eye(150, 70, 30), target(150, -40, 0);
        const Vector3D forward = (target - eye).normalized();
        const Vector3D up = (Vector3D(0, 0, 1) - forward * forward.z).normalized();
        const double focus = 1.0;
        GViewportInfo v(GViewportPlaneInfo(eye + forward * focus, forward, up),
                        GViewportWindowInfo(Vector2D(-0.8, -0.6), Vector2D(1.6, 1.2)), 1,
                        float(focus));
        v.setEyePosition(Vector3D(0, 0, focus));
        WorldViewPort port;
        port.setProjectorInfo(ProjectorInfo(v, GPoint(w, h)));
        port.set_renderer_type(RendererType::SoftwarePixel);
        port.set_background_color(particletest::kNight);
        port.draw_background_color(true);
        const PixelMap* picture = porttest::RenderObjects(port, objects, 1);
        if (!picture)
            return nullptr;
        auto copy = std::make_unique<PixelMap>(w, h, AbstractImage::RGB);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                copy->set_pixel(x, y, picture->get_pixel(x, y));
        return copy;
    }
};

// Pixels whose colour is close to white: spray.
long WhitePixels(const PixelMap& p)
{
    long n = 0;
    for (int y = 0; y < p.get_height(); ++y)
        for (int x = 0; x < p.get_width(); ++x)
        {
            const RGB_Color c = p.get_pixel(x, y);
            n += c.red > 200 && c.green > 200 && c.blue > 200;
        }
    return n;
}
} // namespace

// The waves run to the shore and break into spray; the sea lies on its
// bed, carved 10 deep under the middle of the channel.
TEST(SurfPictures, SurfRunsToTheShoreWithSpray)
{
    SurfStage stage;
    for (int i = 0; i < stage.land->get_nu(); ++i)
        for (int j = 0; j < stage.land->get_nv(); ++j)
        {
            const double y = stage.land->get_y((unsigned short)j);
            stage.land->set(i, j, float(y > 0 ? 0.12 * y : y < -100 ? 0.12 * (-100 - y) : 0.0));
        }
    stage.s.river->set_river_mesh_step(2);
    auto* bed = new SeaBedModifier;
    stage.land->attach_behaviour(bed);
    bed->set_sea(stage.s.river);
    bed->set_depth(10);
    stage.s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    bed->apply();
    // The water a little below the shores, so the beach rises out of it.
    stage.s.river->set_loc_matr(Matrix3D::shift(Vector3D(0, 0, -1)));
    stage.s.river->set_use_movie_ctrl(false);
    auto* surf = new SurfOnSea;
    stage.s.river->attach_modifier(surf);
    surf->set_amplitude(1.2);
    surf->wave_length = 25;
    surf->manager().droplet_size = 2.5;
    surf->manager().droplets_per_emission = 6;
    stage.go(20);
    const std::unique_ptr<PixelMap> picture = stage.render({stage.land, stage.s.river});
    ASSERT_TRUE(picture);
    EXPECT_GT(surf->manager().droplets().size(), 50u);
    EXPECT_GT(WhitePixels(*picture), 200);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(*picture, "vevuz-sea-surf"));
    for (int i = 0; i < stage.land->get_nu(); ++i)
        for (int j = 0; j < stage.land->get_nv(); ++j)
            ASSERT_GE(stage.land->get_z((unsigned short)i, (unsigned short)j), -10.0f - 1e-4f);
}

// A river's surf leaves a darker band of wet sand above the waterline on
// the beach.
TEST(SurfPictures, TheSurfLeavesWetSand)
{
    SurfStage stage;
    for (int i = 0; i < stage.land->get_nu(); ++i)
        for (int j = 0; j < stage.land->get_nv(); ++j)
            stage.land->set(
                i, j, float(0.12 * std::fabs(stage.land->get_y((unsigned short)j) + 50) - 3.6));
    stage.s.river->set_river_mesh_step(3);
    auto* surf = new SurfOnRiverSurface;
    stage.s.river->attach_modifier(surf);
    surf->set_overturn_dist(0.3);
    surf->set_breakers_appear(0.4);
    surf->set_garm_number(0);
    surf->set_wave_length(20);
    surf->set_average_amp(1.2);
    surf->get_wet_sand()->set_speed(0.3);
    for (long f = 0; f <= 12; ++f)
    {
        stage.go(f);
        stage.s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    }
    WetSandBesideRiver* sand = surf->get_wet_sand();
    ASSERT_GT(sand->get_faces_count(), 0);
    const std::unique_ptr<PixelMap> picture = stage.render({stage.land, sand, stage.s.river});
    const std::unique_ptr<PixelMap> dry = stage.render({stage.land, stage.s.river});
    ASSERT_TRUE(picture && dry);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(*picture, "vevuz-wet-sand"));
    // Where the sand is wet the beach is darker than the dry beach at the
    // picture's foot.
    auto light = [](const RGB_Color& c) { return int(c.red) + c.green + c.blue; };
    const int drySand =
        light(dry->get_pixel(particletest::kPictureW / 2, particletest::kPictureH - 5));
    long wet = 0, lighter = 0;
    for (int y = 0; y < particletest::kPictureH; ++y)
        for (int x = 0; x < particletest::kPictureW; ++x)
            if (!(picture->get_pixel(x, y) == dry->get_pixel(x, y)))
            {
                ++wet;
                lighter += light(picture->get_pixel(x, y)) >= drySand;
            }
    EXPECT_GT(wet, 1000);
    EXPECT_LT(lighter, wet / 20);
}
