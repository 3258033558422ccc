// The OpenGL preview of imported plants: one texture a material, the
// opacity picture's black texels kept and the others cut by the alpha
// test, and the example tree previewed as
// build/screenshots/greenfetch-plant-gl.png.
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"
#include "plugins/Greenfetch/PlantObject.h"

#include "gui/application/ScriptConsent.h"
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "platform/program/ScreenComparison.h"
#include "render/OpenGLRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/StockShaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
constexpr int kPreviewSide = 64;

// The OpenGL preview of a pixel-aligned view with its context current.
struct PlantPreview
{
    // Declared first, so the shared settings are copied before the constructor body overwrites
    // them.
    SOpenGLProperties kept = OpenGLRenderer::gl_prop;
    OpenGLRenderer gl{100.0, RGB_Color(0, 0, 0)};
    PlantPreview()
    {
        // The settings are static and may hold what earlier code chose; starting from the defaults
        // makes the pixels independent of that.
        OpenGLRenderer::gl_prop = SOpenGLProperties();
        // Without lighting a pixel shows the texture's own colour, which lets the test compare
        // exact values.
        OpenGLRenderer::gl_prop.lighting = false;
        gl.setProjectorInfo(rendertest::PixelAlignedView(kPreviewSide, kPreviewSide));
        gl.SetWindow(nullptr);
        gl.pre_render(0);
    }
    ~PlantPreview()
    {
        // The destructor body runs before the members are destroyed, so gl is still usable here.
        // The shared settings go back last, once drawing has ended.
        gl.post_render();
        gl.FinishDrawing(nullptr);
        OpenGLRenderer::gl_prop = kept;
    }
};

PlantVertex PreviewCorner(float x, float z, float u, float v)
{
    PlantVertex p;
    p.x = x, p.z = z;
    p.ny = 1;
    p.u = u, p.v = v;
    return p;
}
} // namespace

TEST(PlantPreview, TheOpacityPictureCutsTheTexture)
{
    // A square over most of the view: engine z -8 to -56 is scene y 8 to
    // 56; u runs along x.
    auto* g = new PlantGeom();
    g->vertices = {PreviewCorner(8, -8, 0, 0), PreviewCorner(56, -8, 1, 0),
                   PreviewCorner(56, -56, 1, 1), PreviewCorner(8, -56, 0, 1)};
    PlantObj obj;
    // Two triangles share the diagonal from corner 0 to corner 2 and together fill the square.
    obj.indices = {0, 1, 2, 0, 2, 3};
    obj.twoSided = 1;
    g->objs.push_back(obj);
    g->materials.emplace_back();
    PyPlantObject plant;
    plant.set_geometry(g);
    // Green, opaque where the opacity picture is black: its left half.
    auto* opacity = new PixelMap(2, 1, AbstractImage::RGB);
    opacity->set_pixel(0, 0, RGB_Color(0, 0, 0));
    opacity->set_pixel(1, 0, RGB_Color(255, 255, 255));
    auto* material = new Shader(Shader::MaterialShader, "Leaf");
    material->insert(new ConstantColorShader(RGB_Color(0, 200, 0)));
    material->insert(new PictureOpacityShader(PixelMapLocation(new MemoryPMSequence(opacity, true)),
                                              new AdvancedMappingParameters(1, 1, 0, 0, 0)));
    auto* table = new MaterialsTable();
    table->insert(material);
    // The swap returns the table the plant had before, which is the caller's to delete.
    delete plant.swap_materials(table);

    PlantPreview p;
    // The square is flat, so one shift is enough to place it at depth 50.
    p.gl.setLocalCSMatrix(Matrix3D::shift(Vector3D(0, 0, 50)));
    // The materials are prepared before the drawing that uses them.
    plant.gl_init_material(p.gl);
    plant.gl_draw(p.gl);
    // The square spans columns 8 to 56, so column 16 lies near u = 8 / 48, about 0.17, in the
    // black half that is kept. Column 48 lies near u = 0.83, in the white half, and shows the
    // background. Both are well away from the edge at u = 0.5.
    EXPECT_EQ(p.gl.getOldColor(16, 32), RGB_Color(0, 200, 0));
    EXPECT_EQ(p.gl.getOldColor(48, 32), RGB_Color(0, 0, 0));
    // Column 2 lies left of the square and gives the plain background for comparison.
    EXPECT_EQ(p.gl.getOldColor(2, 32), RGB_Color(0, 0, 0));
}

TEST(PlantPreview, TheExampleTreeWithCutLeaves)
{
    std::ifstream in(GREENFETCH_ENGINE_FOLDER "/Tree.py");
    std::stringstream text;
    text << in.rdbuf();
    const std::string script = text.str();
    ScriptConsent::TrustShipped(GString(script));
    IPlantEngine* engine = thePlantEngine();
    engine->clear();
    engine->setScript(script.data(), unsigned(script.size()));
    char* block = nullptr;
    unsigned length = 0;
    ASSERT_TRUE(engine->saveToMemory(block, length, -1));
    PyPlantObject tree;
    tree.set_plant_data(block, int32_t(length));
    // The build has to come before the loop below, which reads the objects and materials of the
    // finished geometry.
    tree.build_plant();
    ASSERT_TRUE(tree.is_valid());
    PlantGeom& g = *tree.geometry();
    // Each material as an import makes it; the leaves get a round opacity
    // picture, black inside the circle.
    constexpr int kLeafSide = 16;
    // Shaders enter the table in object order, one for every object, even where two objects name
    // the same material.
    for (int i = 0; i < g.getObjCount(); ++i)
    {
        const PlantMaterial& m = *g.getMaterial(g.getObj(i)->getMaterial());
        auto* shader = new Shader(Shader::MaterialShader);
        PyPlantObject::make_plant_material(m, *shader);
        if (m.name == "Leaf")
        {
            auto* round = new PixelMap(kLeafSide, kLeafSide, AbstractImage::RGB);
            for (int y = 0; y < kLeafSide; ++y)
                for (int x = 0; x < kLeafSide; ++x)
                {
                    // The centre of a 16 texel side is 7.5, between texels 7 and 8. On row 7,
                    // column 2 gives 30.25 + 0.25 = 30.5 and is black, while column 1 gives 42.5
                    // and is white, so the disc is 12 texels wide there.
                    const double dx = x - 7.5, dy = y - 7.5;
                    round->set_pixel(x, y,
                                     dx * dx + dy * dy < 40 ? RGB_Color(0, 0, 0)
                                                            : RGB_Color(255, 255, 255));
                }
            shader->insert(
                new PictureOpacityShader(PixelMapLocation(new MemoryPMSequence(round, true)),
                                         new AdvancedMappingParameters(1, 1, 0, 0, 0)));
        }
        tree.materials()->insert(shader);
    }
    constexpr int kW = 320, kH = 360;
    // The settings are saved and put back by hand in this test. Nothing between here and the
    // restore may leave the function early, so an ASSERT does not belong there.
    SOpenGLProperties kept = OpenGLRenderer::gl_prop;
    OpenGLRenderer gl{100.0, RGB_Color(20, 24, 40)};
    OpenGLRenderer::gl_prop = SOpenGLProperties();
    OpenGLRenderer::gl_prop.lighting = false;
    gl.setProjectorInfo(rendertest::PixelAlignedView(kW, kH));
    gl.SetWindow(nullptr);
    gl.pre_render(0);
    const GBasicBox b = tree.bounding_box().bounds();
    const double s =
        0.9 * std::min(kW / (b.opposite().x - b.origin().x), kH / (b.opposite().z - b.origin().z));
    const double cx = kW / 2.0 - s * (b.origin().x + b.opposite().x) / 2;
    const double cy = kH - 10 + s * b.origin().z;
    // Depth within the view's range: the tree's depth squeezed about 50.
    const double k = 40 / std::max(b.opposite().y - b.origin().y, 1e-9);
    const double mid = (b.origin().y + b.opposite().y) / 2;
    // Depth has its own scale k, while x and z share s, so the squeeze leaves the outline's
    // proportions alone.
    gl.setLocalCSMatrix(Matrix3D(s, 0, 0, cx, 0, 0, -s, cy, 0, k, 0, 50 - k * mid, 0, 0, 0, 1));
    tree.gl_init_material(gl);
    tree.gl_draw(gl);
    PixelMap shot(kW, kH, AbstractImage::RGB);
    long green = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            // Pixels are read before post_render and FinishDrawing end the drawing.
            const RGB_Color c = gl.getOldColor(x, y);
            shot.set_pixel(x, y, c);
            // The background (20, 24, 40) does not count, because its green is below its blue.
            green += c.green > c.red + 20 && c.green > c.blue + 20;
        }
    gl.post_render();
    gl.FinishDrawing(nullptr);
    OpenGLRenderer::gl_prop = kept;
    // The checks come after the restore, so the settings are back whatever the result.
    EXPECT_GT(green, 100);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(shot, "greenfetch-plant-gl"));
}
