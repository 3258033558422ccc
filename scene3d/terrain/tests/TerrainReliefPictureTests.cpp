// The picture of a terrain raised by a painted layer loaded from a picture
// ImageMagick draws, with a soft sphere and the preview cube standing on
// it, rendered by a view port. Kept as build/screenshots/terrain-relief.png.
#include "scene3d/terrain/LandscapePictureProfileNew.h"

#include "base/GFile.h"
#include "image/PixelMap.h"
#include "math/ViewportRecords.h"
#include "platform/program/TestSupport.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/meshes/Cube.h"
#include "scene3d/meshes/SoftSphere.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/tests/ShadedSheets.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

namespace
{
constexpr int W = 320, H = 200;

Shader* Material(const RGB_Color& colour)
{
    auto* s = new Shader(Shader::MaterialShader, nullptr);
    s->insert(new ConstantColorShader(colour));
    s->insert(new PhongPhotometricShader(0.3f, 0.8f, 0.3f, 10));
    return s;
}

/// The soft sphere as a scene object: its owner draws it.
class SphereHolder : public RenderableObject
{
public:
    explicit SphereHolder(SoftSphere* s) : m_sphere(s) {}
    void draw(GRenderer& r, RendererType type) override { m_sphere->draw(r, type); }
    GBox bounding_box() override { return m_sphere->bounding_box(); }

private:
    // Not owned: the holder never deletes the sphere, which must outlive it. The test declares the
    // sphere first, so it is destroyed after the holder.
    SoftSphere* m_sphere;
};

int Brightness(const RGB_Color& c)
{
    // Widening red to int makes the whole sum an int; the threshold of 500 used below means an
    // average of about 167 a channel.
    return int(c.red) + c.green + c.blue;
}
} // namespace

TEST(TerrainReliefPicture, ARaisedTerrainWithASphereAndTheCube)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    mrvtest::ScratchFolder dir("mrv_relief");
    const std::string relief = dir.file("relief.bmp");
    ASSERT_TRUE(mrvtest::RunCommand("convert -size 128x128 radial-gradient:white-black " +
                                    mrvtest::QuoteArgument(relief)));

    LightSource::Ambient(GFColor(0.2f, 0.2f, 0.25f));
    PositionalLight sun(Vector3D(-100, -150, 200), GFColor(1, 0.95f, 0.85f), 1.0, true);

    auto* terrain = new ZMatrix(6, 0, 0, 1, 1); // 65 × 65 nodes over 64 × 64
    auto* layer = new LandscapePictureProfileNew;
    terrain->attach_behaviour(layer);
    layer->setHeightsRange(0, 16, false);
    ASSERT_TRUE(layer->loadImage(GFile(relief.c_str()), false));
    // The heights read from here on, for the checks and for placing the cube and the sphere, rely
    // on the layer having been worked into the terrain by this call.
    terrain->rebuild_skin();
    EXPECT_GT((*terrain)[32][32], 15.0f) << "the middle of the picture is white";
    EXPECT_LT((*terrain)[0][0], 1.0f);
    terrain->new_shaders(Material(RGB_Color(90, 150, 70)), true);

    // Node (44, 20) is the middle of the cube's footprint, which spans 40 to 48 in x and 16 to 24
    // in y, so the base meets the ground at its centre.
    const float foot = (*terrain)[44][20];
    Cube cube(
        GBox(Vector3D(40, 16, foot), Vector3D(8, 0, 0), Vector3D(0, 8, 0), Vector3D(0, 0, 8)));
    cube.new_shaders(Material(RGB_Color(220, 140, 50)), true);
    // The centre is one radius, 6, above the ground at (20, 40), so the sphere's lowest point
    // touches the terrain there.
    SoftSphere sphere(Vector3D(20, 40, (*terrain)[20][40] + 6), 6, 3000, Axis(), 7);
    sphere.new_shaders(Material(RGB_Color(235, 235, 245)), true);
    SphereHolder holder(&sphere);

    // The redraw type is shared by all scene objects, so it is kept here and put back once the
    // port is gone.
    const RendererType savedAuto = G3D_Object::WhatAutomaticRedraw();
    G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
    ViewPortSettings::NeedSaveLastRenderedPicture(false);
    PixelMap picture;
    {
        WorldViewPort port;
        port.setProjectorInfo(rendertest::PixelAlignedView(W, H));
        // From (32, -30, 60) the line of sight reaches height 16 at (32, 34), close to the summit
        // in the middle. The up vector is perpendicular to it: 80 * 55 - 55 * 80 = 0.
        const Vector3D look = Vector3D(0, 80, -55).normalized();
        port.setCameraInfo(CameraParameters_Info(Vector3D(32, -30, 60), look,
                                                 Vector3D(0, 55, 80).normalized(), 40, 0.9f));
        port.UseABuffer(false);
        port.set_renderer_type(RendererType::SoftwarePixel);
        port.rendering_list().insert(terrain);
        port.rendering_list().insert(&cube);
        port.rendering_list().insert(&holder);
        port.background_rendering(true);
        port.draw_list(port.rendering_list(), true);
        // With background rendering on, drawing may still be going on when draw_list returns; wait
        // before emptying the list or reading pixels.
        port.wait_rendering();
        // The terrain, cube and holder belong to the test, so the list lets go of them before the
        // port is destroyed.
        port.rendering_list().remove_all();
        picture.resize_and_reformat(W, H, AbstractImage::RGB);
        // The pixels are copied out while the port, whose picture they come from, still exists.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                picture.set_pixel(x, y, port.get_picture()->get_pixel(x, y));
    }
    G3D_Object::WhatAutomaticRedraw(savedAuto);
    ViewPortSettings::NeedSaveLastRenderedPicture(true);

    // Something of each object reached the picture: the sphere's white,
    // the cube's orange and the terrain's green.
    int white = 0, orange = 0, green = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const RGB_Color c = picture.get_pixel(x, y);
            white += c.red > 150 && c.blue > 150 && Brightness(c) > 500;
            // The tests compare channels so that shading does not hide a colour: the cube's 220,
            // 140, 50 dimmed to 60% is 132, 84, 30 and still counts as orange.
            orange += c.red > 120 && c.blue < 60 && c.red > c.green + 30;
            green += c.green > c.red + 20 && c.green > c.blue + 20;
        }
    EXPECT_GT(white, 20);
    EXPECT_GT(orange, 20);
    EXPECT_GT(green, 1000);
    // Failed EXPECT checks do not end the test, so the picture is kept for inspection even when a
    // count is too low.
    EXPECT_TRUE(sheets::KeepForTheEye(picture, "terrain-relief"));
    terrain->shut_down();
    delete terrain;
}
