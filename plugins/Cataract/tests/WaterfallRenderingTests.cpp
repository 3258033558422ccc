// A software rendering of a waterfall through a view port's strips: the
// render-start hook computes and prepares it once and the strips only
// draw, so any number of threads gives the same picture, kept as
// build/screenshots/cataract-waterfall.png.
#include "plugins/Cataract/WaterFall2.h"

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
// A waterfall 60 above a tilted ground it lands on, lit by one parallel
// light, seen from the front and above at frame 25.
struct FallRenderingStage
{
    particletest::RenderingSettings settings;
    MovieController* before = MovieController::Get();
    MovieController movie;
    scenetest::Tree<G3D_Scene> scene;
    GOwned<ProjectableMesh> ground{new ProjectableMesh(33, 33, -40, -160, 10, 10)};
    PositionalLight sun{Vector3D(-200, -250, 300), GFColor(1, 0.95f, 0.85f), 1.0, true};
    WaterFall2* fall = nullptr;

    FallRenderingStage()
    {
        MovieController::Set(&movie);
        G3D_Object::SetScene(&scene);
        scene.set_state(GResponder::sfExposed, true);
        for (int i = 0; i < 33; ++i)
            for (int j = 0; j < 33; ++j)
                ground->set(i, j, float(-0.3 * i));
        ground->reset_bounding_box();
        fall = new WaterFall2;
        // Fewer births than the defaults keep the sanitized rendering short.
        fall->m_psg.m_first_frame = -50;
        fall->m_psg.m_psg_num = 10;
        fall->set_loc_matr(Matrix3D::shift({0, 0, 60}) * fall->get_loc_matr());
        GCollection in(10, 10, false);
        in.insert(ground.get());
        fall->set_BC_objects(&in);
        scene.insert(fall);
        movie.setCurrentFrame(25, GAnimationTrack::Field(0));
    }
    ~FallRenderingStage()
    {
        G3D_Object::SetScene(nullptr);
        MovieController::Set(before);
    }

    // A fresh view port's picture of the waterfall on this many threads.
    std::unique_ptr<PixelMap> render(int threads)
    {
        return particletest::RenderPicture({fall}, Vector3D(40, -420, 160), Vector3D(40, 0, 20),
                                           Vector2D(-160, -120), Vector2D(320, 240), threads);
    }
};
} // namespace

TEST(WaterfallRendering, TheSamePictureOnOneAndFourStripsAndOnASecondRun)
{
    FallRenderingStage stage;
    const std::unique_ptr<PixelMap> one = stage.render(1);
    ASSERT_TRUE(one);
    ASSERT_NE(stage.fall->prepared_drawing(), nullptr) << "the rendering's start prepared it";
    long shown = 0;
    for (int y = 0; y < particletest::kPictureH; ++y)
        for (int x = 0; x < particletest::kPictureW; ++x)
            shown += !(one->get_pixel(x, y) == particletest::kNight);
    EXPECT_GT(shown, 1000);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(*one, "cataract-waterfall"));

    const std::unique_ptr<PixelMap> four = stage.render(4);
    const std::unique_ptr<PixelMap> again = stage.render(4);
    ASSERT_TRUE(four && again);
    EXPECT_EQ(particletest::DifferingPixels(*four, *one), 0);
    EXPECT_EQ(particletest::DifferingPixels(*again, *one), 0);
}
