// A garden of tree seedlings and one of renderable-object seedlings on a flat
// height grid, drawn as flip boards by the software renderer and then by
// the OpenGL preview from the same view: the same trees stand at the same
// places in both pictures, which are kept as build/screenshots/
// gardens-software.png and gardens-opengl.png.
#include "scene3d/vegetation/TreeContents.h"

#include "scene3d/terrain/RenderableObjectContents.h"

#include "base/GObjectPlace.h"
#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"
#include "scene3d/vegetation/tests/GardenTree.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using gardentest::GardenTree;

namespace
{
constexpr int kGardenW = 256, kGardenH = 192;
const RGB_Color kGardenSky(20, 24, 40);

Area* GardenRegion(std::initializer_list<Vector2D> corners)
{
    auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (Vector2D p : corners)
        region->add_point_data(p);
    return new Area(region);
}

/// A set over one stored sample, seeded over its region of the mesh.
void Grow(ObjectSetContents& set, Plant& sample, const std::string& path, Area* area,
          ProjectableMesh& mesh)
{
    ASSERT_TRUE(GObjectPlace(path.c_str(), 1).put(&sample));
    if (!set.check_object(GObjectPlace(path.c_str(), 1), &sample))
        FAIL() << "the sample is refused";
    set.get_locations()->insert(new GObjectPlace(path.c_str(), 1));
    set.get_boxes()->insert(new GBox(sample.bounding_box()));
    set.register_samples(true);
    set.create_common_items();
    Objcnt_data& p = set.parameters();
    p.m_min_h = 10, p.m_max_h = 16;
    set.set_distance(14);
    set.set_use_flipboards(1);
    set.set_area(area);
    ASSERT_TRUE(set.build_garden(&mesh));
}

/// Looking at the middle of the 100 x 100 grid from the south and above.
ProjectorInfo GardenView()
{
    const Vector3D target(50, 50, 4), eye(50, -110, 70);
    const Vector3D forward = (target - eye).normalized();
    const Vector3D up = (Vector3D(0, 0, 1) - forward * forward.z).normalized();
    GViewportInfo v(GViewportPlaneInfo(eye, forward, up),
                    GViewportWindowInfo(Vector2D(-64, -48), Vector2D(128, 96)), 0, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    return ProjectorInfo(v, GPoint(kGardenW, kGardenH));
}

/// Counts the pixels where the pictures differ from the sky: in the
/// first, in the second and in both.
struct Covered
{
    int first = 0, second = 0, both = 0;
};
Covered Compare(const PixelMap& a, const PixelMap& b)
{
    Covered c;
    const RGB_Color skyA = a.get_pixel(0, 0), skyB = b.get_pixel(0, 0);
    for (int y = 0; y < kGardenH; ++y)
        for (int x = 0; x < kGardenW; ++x)
        {
            const bool inA = !(a.get_pixel(x, y) == skyA);
            const bool inB = !(b.get_pixel(x, y) == skyB);
            c.first += inA, c.second += inB, c.both += inA && inB;
        }
    return c;
}
} // namespace

TEST(GardenPictures, TreesStandAtTheSamePlacesInSoftwareAndInThePreview)
{
    LightSource::Ambient(GFColor(0.6f, 0.6f, 0.6f));
    PositionalLight sun(Vector3D(-200, -250, 300), GFColor(1, 0.95f, 0.85f), 1.0, true);
    mrvtest::ScratchFolder folder;
    ProjectableMesh mesh(2, 2, 0.0f, 0.0f, 100.0f, 100.0f);
    std::unique_ptr<Area> west(GardenRegion(
        {Vector2D(0.05, 0.3), Vector2D(0.5, 0.3), Vector2D(0.5, 0.8), Vector2D(0.05, 0.8)}));
    std::unique_ptr<Area> east(GardenRegion(
        {Vector2D(0.55, 0.3), Vector2D(0.95, 0.3), Vector2D(0.95, 0.8), Vector2D(0.55, 0.8)}));
    TreeContents trees;
    RenderableObjectContents objects;
    auto green = GardenTree(RGB_Color(60, 170, 70));
    auto red = GardenTree(RGB_Color(190, 70, 50));
    Grow(trees, *green, folder.file("green.obj"), west.get(), mesh);
    Grow(objects, *red, folder.file("red.obj"), east.get(), mesh);
    ASSERT_GT(trees.get_seedlings_count(), 3);
    ASSERT_GT(objects.get_seedlings_count(), 3);

    // The software rendering lends the materials and makes the boards,
    // which the preview then draws.
    PixelMap software(kGardenW, kGardenH, AbstractImage::RGB);
    {
        for (int y = 0; y < kGardenH; ++y)
            for (int x = 0; x < kGardenW; ++x)
                software.set_pixel(x, y, kGardenSky);
        GFilledPolygonRenderer r;
        r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
        r.setProjectorInfo(GardenView());
        r.setIO(new GRendererPixelMapInputOutput(software, true), true);
        r.setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
        trees.set_common_materials(r, RendererType::SoftwarePixel);
        objects.set_common_materials(r, RendererType::SoftwarePixel);
        trees.draw_garden(r, RendererType::SoftwarePixel, &mesh, west.get());
        objects.draw_garden(r, RendererType::SoftwarePixel, &mesh, east.get());
        trees.set_old_materials();
        objects.set_old_materials();
    }
    ASSERT_GT(trees.flip_board_count(), 0);
    ASSERT_GT(objects.flip_board_count(), 0);
    trees.clear_flip_boards();
    objects.clear_flip_boards();

    PixelMap preview(kGardenW, kGardenH, AbstractImage::RGB);
    {
        const SOpenGLProperties kept = OpenGLRenderer::gl_prop;
        OpenGLRenderer::gl_prop.lighting = false;
        OpenGLRenderer gl(1000.0, kGardenSky);
        gl.setProjectorInfo(GardenView());
        gl.SetWindow(nullptr);
        gl.pre_render(0);
        gl.setColor(RGB_Color(255, 255, 255));
        // As the preview's hook does: boards and their lists are made.
        trees.set_common_materials(gl, RendererType::OpenGL);
        objects.set_common_materials(gl, RendererType::OpenGL);
        trees.gl_draw_garden(gl, &mesh, west.get());
        objects.gl_draw_garden(gl, &mesh, east.get());
        trees.set_old_materials();
        objects.set_old_materials();
        OpenGLRenderer::gl_prop = kept;
        for (int y = 0; y < kGardenH; ++y)
            for (int x = 0; x < kGardenW; ++x)
                preview.set_pixel(x, y, gl.getOldColor(x, y));
        trees.clear_flip_boards();
        objects.clear_flip_boards();
        gl.post_render();
        gl.FinishDrawing(nullptr);
    }
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(software, "gardens-software"));
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(preview, "gardens-opengl"));

    const Covered c = Compare(software, preview);
    ASSERT_GT(c.first, 500);
    ASSERT_GT(c.second, 500);
    // Most of what either picture shows, the other shows at that pixel.
    EXPECT_GT(c.both, 0.7 * std::max(c.first, c.second));
}
