// Software renderings of rain and snow through a view port's strips: the
// render-start hook computes the rain once and the strips only draw its
// cache, kept as build/screenshots/ziva-rain.png and ziva-snow.png. Flakes
// and the anti-aliased streaks of the drops give the same picture on any
// number of strips.
#include "plugins/Ziva/Ziva.h"

#include "plugins/Cataract/tests/ParticleRendering.h"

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
// A rain 120 above a tilted ground it falls on, lit by one light, seen
// from the front and above at frame 10.
struct RainRenderingStage
{
    particletest::RenderingSettings settings;
    MovieController* before = MovieController::Get();
    MovieController movie;
    scenetest::Tree<G3D_Scene> scene;
    GOwned<ProjectableMesh> ground{new ProjectableMesh(33, 33, -160, -160, 10, 10)};
    PositionalLight sun{Vector3D(-200, -250, 300), GFColor(1, 0.95f, 0.85f), 1.0, true};
    Ziva* rain = nullptr;

    explicit RainRenderingStage(int mode)
    {
        MovieController::Set(&movie);
        G3D_Object::SetScene(&scene);
        scene.set_state(GResponder::sfExposed, true);
        for (int i = 0; i < 33; ++i)
            for (int j = 0; j < 33; ++j)
                ground->set(i, j, float(-0.2 * i));
        ground->reset_bounding_box();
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
        return particletest::RenderPicture({rain}, Vector3D(0, -420, 160), Vector3D(0, 0, 60),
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
