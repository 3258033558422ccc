// A software rendering of a waterfall through a view port's strips: the
// render-start hook computes and prepares it once and the strips only
// draw, so any number of threads gives the same picture, kept as
// build/screenshots/cataract-waterfall.png.
#include "plugins/Cataract/WaterFall2.h"

#include "animation/MovieController.h"
#include "base/GCollection.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewports/GForkRendering.h"
#include "scene3d/viewports/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr int kFallPictureW = 640, kFallPictureH = 480;
const RGB_Color kFallNight(20, 24, 40);

// Class-wide rendering settings for one test, restored afterwards.
struct FallRenderingSettings
{
    int cpu = GForkRendering::m_CPUNumber;
    RendererType automatic = G3D_Object::WhatAutomaticRedraw();
    FallRenderingSettings()
    {
        // Software types are rendered on threads only above this type.
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
    }
    ~FallRenderingSettings()
    {
        GForkRendering::m_CPUNumber = cpu;
        G3D_Object::WhatAutomaticRedraw(automatic);
        ViewPortSettings::NeedSaveLastRenderedPicture(true);
        GTools::ResetInterrupt();
    }
};

// A waterfall 60 above a tilted ground it lands on, lit by one parallel
// light, seen from the front and above at frame 25.
struct FallRenderingStage
{
    FallRenderingSettings settings;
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
        WorldViewPort port;
        const Vector3D target(40, 0, 20), eye(40, -420, 160);
        const Vector3D forward = (target - eye).normalized();
        const Vector3D up = (Vector3D(0, 0, 1) - forward * forward.z).normalized();
        GViewportInfo v(GViewportPlaneInfo(eye, forward, up),
                        GViewportWindowInfo(Vector2D(-160, -120), Vector2D(320, 240)), 0, 0.0f);
        v.setEyePosition(Vector3D(0, 0, 1));
        port.setProjectorInfo(ProjectorInfo(v, GPoint(kFallPictureW, kFallPictureH)));
        port.set_renderer_type(RendererType::SoftwarePixel);
        port.set_background_color(kFallNight);
        port.draw_background_color(true);
        port.rendering_list().insert(fall);
        GForkRendering::m_CPUNumber = threads;
        port.background_rendering(true);
        port.draw_list(port.rendering_list(), true);
        port.wait_rendering();
        port.rendering_list().remove_all();
        const PixelMap* picture = port.get_picture();
        if (!picture)
            return nullptr;
        // An RGB copy, which the screenshot keeper reads.
        auto copy = std::make_unique<PixelMap>(kFallPictureW, kFallPictureH, AbstractImage::RGB);
        for (int y = 0; y < kFallPictureH; ++y)
            for (int x = 0; x < kFallPictureW; ++x)
                copy->set_pixel(x, y, picture->get_pixel(x, y));
        return copy;
    }
};

long FallDifferingPixels(const PixelMap& a, const PixelMap& b)
{
    long n = 0;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
            n += !(a.get_pixel(x, y) == b.get_pixel(x, y));
    return n;
}
} // namespace

TEST(WaterfallRendering, TheSamePictureOnOneAndFourStripsAndOnASecondRun)
{
    FallRenderingStage stage;
    const std::unique_ptr<PixelMap> one = stage.render(1);
    ASSERT_TRUE(one);
    ASSERT_NE(stage.fall->prepared_drawing(), nullptr) << "the rendering's start prepared it";
    long shown = 0;
    for (int y = 0; y < kFallPictureH; ++y)
        for (int x = 0; x < kFallPictureW; ++x)
            shown += !(one->get_pixel(x, y) == kFallNight);
    EXPECT_GT(shown, 1000);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(*one, "cataract-waterfall"));

    const std::unique_ptr<PixelMap> four = stage.render(4);
    const std::unique_ptr<PixelMap> again = stage.render(4);
    ASSERT_TRUE(four && again);
    EXPECT_EQ(FallDifferingPixels(*four, *one), 0);
    EXPECT_EQ(FallDifferingPixels(*again, *one), 0);
}
