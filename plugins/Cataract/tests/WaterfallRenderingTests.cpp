// A software rendering of a waterfall through a view port's strips: the
// render-start hook computes and prepares it once and the strips only
// draw, so any number of threads gives the same picture, kept as
// build/screenshots/cataract-waterfall.png.
#include "plugins/Cataract/WaterFall2.h"

#include "plugins/Cataract/tests/ParticleRendering.h"

#include "animation/MovieController.h"
#include "base/GCollection.h"
#include "platform/program/ScreenComparison.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// A waterfall 60 above a rock, a tilted ground beside a river and the
// river across the foot of the fall, lit by one parallel light, seen from
// the front and above at frame 25. The water falls on the rock and the
// ground and into the river, where it makes waves and splashes.
struct FallRenderingStage
{
    particletest::RenderingSettings settings;
    MovieController* before = MovieController::Get();
    MovieController movie;
    scenetest::Tree<G3D_Scene> scene;
    ProjectableMesh* ground = new ProjectableMesh(33, 33, -40, -160, 10, 10);
    BilinearMesh* rock = new BilinearMesh(3, 2);
    RiverSurface* river = new RiverSurface;
    PositionalLight sun{Vector3D(-200, -250, 300), GFColor(1, 0.95f, 0.85f), 1.0, true};
    WaterFall2* fall = nullptr;

    FallRenderingStage()
    {
        MovieController::Set(&movie);
        G3D_Object::SetScene(&scene);
        scene.set_state(GResponder::sfExposed, true);
        // A valley across x, its floor under the river at x = 44.
        for (int i = 0; i < 33; ++i)
            for (int j = 0; j < 33; ++j)
                ground->set(i, j, float(0.15 * std::fabs(-40 + 10 * i - 44) - 2));
        ground->reset_bounding_box();
        ground->attach(new ConstantColorShader(RGB_Color(120, 150, 80)));
        ground->attach(new PhongPhotometricShader(0.5f, 0.7f, 0.05f, 8.0f));
        scene.insert(ground);
        // A wedge of rock under the stream, its slope facing the fall.
        const Vector3D corners[3][2] = {
            {{-6, -20, 4}, {-6, 20, 4}}, {{6, -20, 25}, {6, 20, 25}}, {{16, -20, 2}, {16, 20, 2}}};
        for (unsigned short u = 0; u < 3; ++u)
            for (unsigned short v = 0; v < 2; ++v)
                rock->set_vertex(u, v, corners[u][v]);
        rock->reset_bounding_box();
        rock->attach(new ConstantColorShader(RGB_Color(150, 140, 130)));
        rock->attach(new PhongPhotometricShader(0.5f, 0.7f, 0.1f, 8.0f));
        scene.insert(rock);
        // The river along y between the banks at x = 14 and 74, its water
        // at z = 2.
        for (const bool left : {true, false})
        {
            auto* shore = new ProjectableBrokenLine3D;
            for (int i = 0; i <= 6; ++i)
                shore->insert_last({left ? 14.0 : 74.0, -150 + 50.0 * i, 0});
            scene.insert(shore);
            if (left)
                river->set_left_shore(shore);
            else
                river->set_right_shore(shore);
        }
        scene.insert(river);
        river->AssignSplines(0);
        river->AssignSplines(1);
        river->PrepareRiverMesh(RendererType::SoftwarePixel);
        river->set_loc_matr(Matrix3D::shift({0, 0, 2}));
        river->attach(new ConstantColorShader(RGB_Color(50, 90, 150)));
        river->attach(new PhongPhotometricShader(0.4f, 0.6f, 0.6f, 30.0f));

        fall = new WaterFall2;
        // Fewer births than the defaults keep the sanitized rendering short.
        fall->m_psg.m_first_frame = -50;
        fall->m_psg.m_psg_num = 10;
        fall->m_wave_probability = 1;
        fall->m_splash_probability = 1;
        fall->set_loc_matr(Matrix3D::shift({0, 0, 60}) * fall->get_loc_matr());
        GCollection in(10, 10, false);
        in.insert(ground);
        in.insert(rock);
        fall->set_BC_objects(&in);
        fall->set_river(river);
        scene.insert(fall);
        movie.setCurrentFrame(25, GAnimationTrack::Field(0));
    }
    ~FallRenderingStage()
    {
        G3D_Object::SetScene(nullptr);
        MovieController::Set(before);
    }

    // A fresh view port's picture of the scene on this many threads.
    std::unique_ptr<PixelMap> render(int threads)
    {
        return particletest::RenderPicture({ground, rock, river, fall}, Vector3D(40, -420, 160),
                                           Vector3D(40, 0, 20), Vector2D(-160, -120),
                                           Vector2D(320, 240), threads);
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
