// A-buffer renderings of a scene with a default cumulonimbus in front of a
// wall, lit by a parallel light from the upper left: the library's hook
// puts a cloud filter into the rendering, and the light's shadow map takes
// the cloud's occluders. (The kept picture of a cloud is the demo scene's,
// CloudDemoPictureTests.cpp.)
#include "plugins/Stormcell/Cumulonimbus.h"

#include "image/PixelMap.h"
#include "math/ViewportRecords.h"
#include "render/ABE_Stock.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/tests/PortRendering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The view angle in Render is worked out from this height, and the tests' pixel limits are
// fractions of the area of 320 * 180 = 57600 pixels, so another size moves both the framing and
// the limits.
constexpr int kPictureW = 320, kPictureH = 180;
const RGB_Color kWall(40, 60, 110);

/// A flat quadrilateral of one colour.
class Wall : public RenderableObject
{
public:
    // The wall spans the parallelogram from corner o along the edges a and b. With only the
    // constant shader a pixel of it is exactly kWall, which a test compares for equality; lit adds
    // shading that depends on the light, and a shadow needs that to show at all.
    Wall(const Vector3D& o, const Vector3D& a, const Vector3D& b, bool lit = false)
        : m_o(o), m_a(a), m_b(b)
    {
        auto* m = new Shader(Shader::MaterialShader);
        m->insert(new ConstantColorShader(kWall));
        if (lit)
            m->insert(new PhongPhotometricShader(0.3f, 0.7f, 0.0f, 10.0f));
        attach(m);
    }
    void draw(GRenderer& r, RendererType) override
    {
        begin_render(r, 0);
        // Two triangles share the diagonal from m_o to m_o + m_a + m_b, so together they cover the
        // parallelogram without a gap.
        const Vector3D corners[2][3] = {{m_o, m_o + m_a, m_o + m_a + m_b},
                                        {m_o, m_o + m_a + m_b, m_o + m_b}};
        // The product of two vectors is the cross product here, so the order of a and b decides
        // which way the wall faces. Edges (1400, 0, 0) and (0, 0, 1000) give (0, -1, 0), towards
        // the camera at y = -40.
        const Vector3D n = (m_a * m_b).normalized();
        GRenderablePolygon poly(3);
        for (const auto& t : corners)
        {
            poly.setCount(3);
            for (int k = 0; k < 3; ++k)
            {
                SurfaceLocalParameters* v = poly.at(k);
                v->position = t[k];
                v->normal = n;
                // The eye direction is taken straight into the wall instead of from the camera, so
                // it is the same at each corner.
                v->eye_direction = -n;
            }
            r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
        }
        end_render(r);
    }

private:
    Vector3D m_o, m_a, m_b;
};

// Holds process-wide rendering settings for one test. It must be declared before the renderings,
// so that its destructor runs after them even when an ASSERT leaves the test early.
struct RenderingScope
{
    // These initialisers run before the constructor's body, so redraw holds the mode from before
    // the change to OpenGL. The thread count is kept as well, because the tests render with 1, 4
    // and 8 threads.
    int cpus = GForkRendering::m_CPUNumber;
    RendererType redraw = G3D_Object::WhatAutomaticRedraw();
    RenderingScope()
    {
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
        ViewPortSettings::UsePyramidalDepthBuffer(false);
    }
    ~RenderingScope()
    {
        GForkRendering::m_CPUNumber = cpus;
        G3D_Object::WhatAutomaticRedraw(redraw);
        ViewPortSettings::NeedSaveLastRenderedPicture(true);
    }
};

// Renders the objects through a fresh port with a fixed camera, so two pictures differ only by the
// objects, the thread count and the state of the lights.
PixelMap Render(const std::vector<G3D_Object*>& objects, int cpus)
{
    // The angle 2 * atan(180 / 400), about 48.5 degrees, puts the picture plane 200 pixels from
    // the eye. At the wall, 440 units away, a pixel covers 2.2 units, so the view is about 704
    // units wide and the wall of 1400 fills it.
    const CameraParameters_Info camera(Vector3D(73, -40, 45), Vector3D(0, 1, 0.05),
                                       Vector3D(0, 0, 1), float(kPictureH),
                                       float(2 * std::atan(kPictureH / (2 * 200.0))));
    WorldViewPort port;
    port.setProjectorInfo(
        ProjectorInfo(camera.convert_to_viewport_info(GPoint(kPictureW, kPictureH)),
                      GPoint(kPictureW, kPictureH)));
    port.UseABuffer(true);
    port.set_renderer_type(RendererType::SoftwarePixel);
    return PixelMap(*porttest::RenderObjects(port, objects, cpus));
}

// Mean channel value over the rectangle, with x1 and y1 left out. The rectangle must not be empty,
// since its area is the divisor. A patch of plain kWall gives (40 + 60 + 110) / 3 = 70.
double Brightness(const PixelMap& p, int x0, int y0, int x1, int y1)
{
    double sum = 0.0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const RGB_Color c = p.get_pixel(x, y);
            sum += c.red + c.green + c.blue;
        }
    return sum / ((x1 - x0) * (y1 - y0) * 3.0);
}

TEST(CloudPictures, AnABufferRenderingShowsTheCloudAlikeOnOneAndEightThreads)
{
    RenderingScope scope;
    Wall wall(Vector3D(-600, 400, -400), Vector3D(1400, 0, 0), Vector3D(0, 0, 1000));
    // The light shines from its position towards the origin, so it comes from the left, the front
    // and above; the comparison of the cloud's two sides at the end rests on the negative x.
    UniformLightSource3D sun(UniformLightSource3D::Parallel, Vector3D(-600, -300, 700),
                             Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
    Cumulonimbus cloud;
    // This test sets no current scene, so the light is handed to the cloud's shader directly and
    // takes the place of any record the shader started with.
    cloud.get_cloud_shader().remove_all_lights();
    cloud.get_cloud_shader().add_light(&sun);

    // The atmosphere is shared by all renderings, so the count is taken before the first one and
    // must be the same after the last.
    const long filters = ABS_F::the_atmosfere->second_filters.getCount();
    const PixelMap bare = Render({&wall}, 1);
    const PixelMap one = Render({&wall, &cloud}, 1);
    const PixelMap eight = Render({&wall, &cloud}, 8);
    // The filter leaves the atmosphere with its rendering.
    EXPECT_EQ(ABS_F::the_atmosfere->second_filters.getCount(), filters);

    long changed = 0, unequal = 0;
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x)
        {
            const RGB_Color a = bare.get_pixel(x, y), b = one.get_pixel(x, y),
                            c = eight.get_pixel(x, y);
            // The comparison adds 0 or 1, so a pixel counts once however many of its channels
            // differ. More than 57600 / 20 = 2880 pixels have to change.
            changed += a.red != b.red || a.green != b.green || a.blue != b.blue;
            unequal += b.red != c.red || b.green != c.green || b.blue != c.blue;
        }
    // The cloud covers a good part of the view, the same on any thread.
    EXPECT_GT(changed, kPictureW * kPictureH / 20);
    EXPECT_EQ(unequal, 0);
    // A corner pixel of the bare picture shows the wall's exact colour, which proves that the wall
    // reaches the edge of the view and is drawn unlit.
    EXPECT_EQ(bare.get_pixel(2, 2), kWall);
    // The side towards the light (the left) is brighter than the other.
    EXPECT_GT(
        Brightness(one, kPictureW / 2 - 60, kPictureH / 2 - 30, kPictureW / 2 - 20, kPictureH / 2),
        Brightness(one, kPictureW / 2 + 20, kPictureH / 2 - 30, kPictureW / 2 + 60, kPictureH / 2));
}
TEST(CloudPictures, TheCloudCastsItsShadowThroughTheLightsMap)
{
    RenderingScope scope;
    scenetest::Tree<G3D_Scene> scene;
    // The scene has to be current before the cloud is made, and the sun has to be in it by then,
    // because a new cloud's shader looks for its light in the current scene.
    G3D_Object::SetScene(&scene);
    auto* wall =
        new Wall(Vector3D(-600, 400, -400), Vector3D(1400, 0, 0), Vector3D(0, 0, 1000), true);
    scene.insert(wall);
    auto* sun = new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(-300, -900, 250),
                                         Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
    scene.insert(sun);
    auto* cloud = new Cumulonimbus;
    scene.insert(cloud);
    ASSERT_EQ(cloud->get_cloud_shader().get_light(0), sun);

    // Rendered before the light gets its map, as the reference for the second picture, which uses
    // the same objects and thread count.
    const PixelMap unshadowed = Render({wall, cloud}, 4);
    // With the default shadows cleared, index 0 below means the map that is added here.
    sun->clear_default_shadows();
    sun->addShadowMap(false);
    ShadowMaskCommon* map = sun->shadowMap(0);
    map->size(512);
    map->use_shadow(1);
    map->a_buff_flag(true);
    // In x and z the box equals the wall's extent, and y from -50 to 450 takes in both the cloud
    // and the wall at 400.
    map->look_overall(GBasicBox(Vector3D(-600, -50, -400), Vector3D(800, 450, 600)));
    Projector view;
    // Comes after the size, the flags and the box are set, and before the map is asked about any
    // point.
    sun->initShadowMap(view);
    // The wall point behind the cloud's middle, seen from the light, is in
    // the cloud's shadow.
    const Vector3D behind(184, 400, -42);
    // Along the light's direction (300, 900, -250), a cloud middle near (73, 73, 51) reaches y =
    // 400 after 327 / 900 = 0.363 of that vector, at about (182, 400, -40), close to this point.
    ASSERT_TRUE(map->sees(behind));
    // The normal (0, -1, 0) is the wall's own, facing the light.
    EXPECT_LT(sun->get_shadows().get_intensity(behind, Vector3D(0, -1, 0)), 0.5);
    const PixelMap shadowed = Render({wall, cloud}, 4);
    // The scene is a local, so the global pointer to it is cleared before it goes out of scope.
    G3D_Object::SetScene(nullptr);

    // The map darkens part of the wall the cloud leaves uncovered (an
    // A-buffer map: it keeps the cloud's translucent occluders).
    long darker = 0;
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x)
        {
            const RGB_Color a = unshadowed.get_pixel(x, y), b = shadowed.get_pixel(x, y);
            // The three channels together must fall by more than 30, about 10 each, so slight
            // differences in shading do not count as shadow. More than 576 such pixels are needed.
            darker += b.red + b.green + b.blue + 30 < a.red + a.green + a.blue;
        }
    EXPECT_GT(darker, kPictureW * kPictureH / 100);
}
} // namespace
