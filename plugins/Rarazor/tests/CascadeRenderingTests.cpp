// A software rendering of a river that ends in a waterfall set there by
// its cascade, the river's last rows bent down into the falling water;
// kept as build/screenshots/rarazor-cascade.png.
#include "plugins/Rarazor/SimpleCascade.h"

#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Cataract/tests/ParticleRendering.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "animation/MovieController.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/StockShaders.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Called once before and once after the tail is attached, with the same camera both times, so the
// two pictures can be compared pixel by pixel.
std::unique_ptr<PixelMap> Render(RiverSurface* river, WaterFall2* fall)
{
    // The grid has to be built again for each picture, since a tail attached in between changes
    // only what a new build yields.
    river->set_mesh_changed();
    river->PrepareRiverMesh(RendererType::SoftwarePixel);
    return particletest::RenderPicture({river, fall}, Vector3D(470, -330, 140),
                                       Vector3D(290, -50, -30), Vector2D(-160, -120),
                                       Vector2D(320, 240), 2);
}
} // namespace

TEST(CascadeRendering, TheRiversTongueBendsIntoTheWaterfall)
{
    particletest::RenderingSettings settings;
    MovieController* before = MovieController::Get();
    MovieController movie;
    MovieController::Set(&movie);
    {
        // The scene lives in an inner block, so its objects go while the local movie is still the
        // current one.
        rivertest::RiverScene s;
        PositionalLight sun{Vector3D(600, -400, 500), GFColor(1, 0.95f, 0.85f), 1.0, true};
        s.river->attach(new ConstantColorShader(RGB_Color(50, 90, 150)));
        s.river->attach(new PhongPhotometricShader(0.4f, 0.6f, 0.6f, 30.0f));
        auto* fall = new WaterFall2;
        // Few births keep the sanitized rendering short.
        fall->m_psg.m_first_frame = -30;
        fall->m_psg.m_psg_num = 10;
        s.scene.insert(fall);
        auto* cascade = new SimpleCascade;
        fall->attach_modifier(cascade);
        cascade->river = s.river;
        // Needs the river linked first: without one it returns false and the waterfall stays where
        // it was.
        ASSERT_TRUE(cascade->locate_waterfall());
        // Frame 20 comes 50 frames after the first frame of -30, and both pictures are taken at
        // it.
        movie.setCurrentFrame(20, GAnimationTrack::Field(0));

        const std::unique_ptr<PixelMap> flat = Render(s.river, fall);
        auto* tail = new RiverTail;
        // A tail needs a falling object linked to be valid; the spray generator stays unset, so
        // the drop is the waterfall's, with drag.
        tail->waterfall = fall;
        // 1 is the upper bound of the length, which gives the longest tongue and the clearest
        // difference.
        tail->tongue_length = 1;
        s.river->attach_modifier(tail);
        const std::unique_ptr<PixelMap> bent = Render(s.river, fall);
        ASSERT_TRUE(flat && bent);
        EXPECT_GT(particletest::DifferingPixels(*flat, *bent), 500) << "the tongue is seen";
        EXPECT_TRUE(mrvtest::KeepPictureScreenshot(*bent, "rarazor-cascade"));
    }
    MovieController::Set(before);
}
