// Software renderings of rain and snow through a view port's strips: the
// render-start hook computes the rain once and the strips only draw its
// cache, kept as build/screenshots/ziva-rain.png (rain over a ground and a
// river it rings) and ziva-snow.png (snow settling on the ground). Flakes
// and the anti-aliased streaks of the drops give the same picture on any
// number of strips.
#include "plugins/Ziva/Ziva.h"

#include "plugins/Cataract/tests/ParticleRendering.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/tests/RiverTestScene.h"
#include "plugins/Ziva/tests/ZivaStage.h"

#include "animation/MovieController.h"
#include "base/GCollection.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The share of the drops that ring the river.
constexpr float kRainRings = 0.05f;

// A rain 120 above a tilted ground it falls on, lit by one light, seen
// from the front and above at frame 10; the rain (not the snow) also falls
// on a river across the ground, whose water its drops ring.
struct RainRenderingStage
{
    particletest::RenderingSettings settings;
    MovieController* before = MovieController::Get();
    MovieController movie;
    scenetest::Tree<G3D_Scene> scene;
    GOwned<ProjectableMesh> ground{new ProjectableMesh(33, 33, -160, -160, 10, 10)};
    PositionalLight sun{Vector3D(-200, -250, 300), GFColor(1, 0.95f, 0.85f), 1.0, true};
    Ziva* rain = nullptr;
    RiverSurface* river = nullptr;

    explicit RainRenderingStage(int mode)
    {
        MovieController::Set(&movie);
        G3D_Object::SetScene(&scene);
        scene.set_state(GResponder::sfExposed, true);
        for (int i = 0; i < 33; ++i)
            for (int j = 0; j < 33; ++j)
                ground->set(i, j, float(-0.2 * i));
        ground->reset_bounding_box();
        ground->attach(new ConstantColorShader(RGB_Color(90, 110, 70)));
        rain = new Ziva;
        rain->assign_loc_matr(Matrix3D::shift({0, 0, 120}) * Matrix3D::scale(300, 300, 1));
        rain->m_first_frame = -40;
        rain->m_psg_num = mode ? 60 : 120;
        rain->m_psys.mode = mode;
        rain->m_grav = mode ? 40 : 400;
        rain->m_opacity = 0.6f;
        rain->m_visual_size = mode ? 3 : 1;
        rain->m_visual_time = 2;
        GCollection in(10, 10, false);
        in.insert(ground.get());
        rain->set_BC_objects(&in);
        scene.insert(rain);
        if (mode == 0)
        {
            // Across the ground along x, a little above it.
            river = new RiverSurface;
            scene.insert(river);
            for (int side = 0; side < 2; ++side)
            {
                ProjectableBrokenLine3D* shore = rivertest::Shore(side ? -50 : 50, -150, 150, 2);
                scene.insert(shore);
                side ? river->set_right_shore(shore) : river->set_left_shore(shore);
                river->AssignSplines(side);
            }
            river->set_perturbations_type(RiverSurface::kShaderWaves);
            river->set_ripples_amp(0);
            river->PrepareRiverMesh(RendererType::SoftwarePixel);
            rivertest::WaterMaterialOf(*river)->insert(
                new ConstantColorShader(RGB_Color(40, 90, 170)));
            rain->set_river(river);
            rain->m_wave_probability = kRainRings;
            rain->m_wave_radius = 2;
            rain->m_wave_amplitude = 6;
            rain->m_wave_length = 10;
            rain->m_wave_phase_speed = 2;
            rain->m_wave_life_time = 20;
        }
        movie.setCurrentFrame(10, GAnimationTrack::Field(0));
    }
    ~RainRenderingStage()
    {
        G3D_Object::SetScene(nullptr);
        MovieController::Set(before);
    }

    // A fresh view port's picture of the rain on this many threads.
    std::unique_ptr<PixelMap> render(int threads)
    {
        std::vector<G3D_Object*> shown = {ground.get(), rain};
        if (river)
            shown.push_back(river);
        return particletest::RenderPicture(shown, Vector3D(0, -420, 160), Vector3D(0, 0, 60),
                                           Vector2D(-200, -150), Vector2D(400, 300), threads);
    }
};
} // namespace

TEST(ZivaRendering, RainAndSnowFromTheRenderStartOnOneAndFourStrips)
{
    struct Case
    {
        int mode;
        const char* screenshot;
    } cases[] = {{0, "ziva-rain"}, {1, "ziva-snow"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.screenshot);
        RainRenderingStage stage(c.mode);
        const std::unique_ptr<PixelMap> one = stage.render(1);
        ASSERT_TRUE(one);
        EXPECT_EQ(stage.rain->m_state.frame, 10) << "the rendering's start computed it";
        long shown = 0;
        for (int y = 0; y < particletest::kPictureH; ++y)
            for (int x = 0; x < particletest::kPictureW; ++x)
                shown += !(one->get_pixel(x, y) == particletest::kNight);
        EXPECT_GT(shown, 500);
        EXPECT_TRUE(mrvtest::KeepPictureScreenshot(*one, c.screenshot));
        const std::unique_ptr<PixelMap> four = stage.render(4);
        ASSERT_TRUE(four);
        EXPECT_EQ(particletest::DifferingPixels(*four, *one), 0);
    }
}

// The drops ring the river: the same rain that rings it by no drop (its
// drops fall as they fall otherwise) leaves the water smooth.
TEST(ZivaRendering, TheDropsRingTheRiver)
{
    const auto picture = [](float probability)
    {
        RainRenderingStage stage(0);
        stage.rain->m_wave_probability = probability;
        return stage.render(1);
    };
    const std::unique_ptr<PixelMap> smooth = picture(0), rung = picture(kRainRings);
    ASSERT_TRUE(smooth && rung);
    EXPECT_GT(particletest::DifferingPixels(*smooth, *rung), 300);
}
