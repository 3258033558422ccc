// The example tree imported from a plant file and rendered in software,
// kept as build/screenshots/greenfetch-plant.png; drawn again after a save
// and a load of its record, it gives the same raster.
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantImporters.h"
#include "plugins/Greenfetch/PlantObject.h"

#include "base/pstream.h"
#include "gui/application/ScriptConsent.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/Shader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
constexpr int kTreeW = 320, kTreeH = 360;
const RGB_Color kTreeSky(20, 24, 40);

// The tree's scene points onto the picture: x across, z (up) upward, y
// into the depth, scaled so that the tree fills the picture.
Matrix3D TreeView(const GBox& box)
{
    const GBasicBox b = box.bounds();
    const Vector3D lo = b.origin(), hi = b.opposite();
    // The smaller of the two ratios wins, so neither side overflows, and 0.9 leaves a margin: the
    // tree takes at most 288 of the 320 columns and 324 of the 360 rows.
    const double s = 0.9 * std::min(kTreeW / (hi.x - lo.x), kTreeH / (hi.z - lo.z));
    // The middle of the box lands on column 160. The lowest point lands on row 350, because -s *
    // lo.z from the matrix cancels the s * lo.z here; the crown then reaches no higher than row
    // 26.
    const double cx = kTreeW / 2.0 - s * (lo.x + hi.x) / 2, cy = kTreeH - 10 + s * lo.z;
    // The second row negates z because picture rows count downward. The third keeps the scale s
    // for depth and puts the nearest point of the box at 1000.
    return Matrix3D(s, 0, 0, cx, 0, 0, -s, cy, 0, s, 0, 1000 - s * lo.y, 0, 0, 0, 1);
}

// Both drawings of the test go through here, and the view is taken from the box of the tree passed
// in. A reloaded tree whose box differed would therefore shift the whole raster.
void RenderTree(PyPlantObject& tree, A_Buffer& picture)
{
    picture.ClearBuffer(kTreeSky);
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    const ProjectorInfo whole = rendertest::PixelAlignedView(kTreeW, kTreeH);
    r.setProjectorInfo(whole);
    r.set_full_projector_info(whole, GRenderer::PictureViewport);
    r.set_full_projector_info(whole, GRenderer::FullViewport);
    r.setIO(new GRendererABufferInputOutput(picture), true);
    r.setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
    r.setLocalCSMatrix(TreeView(tree.bounding_box()));
    tree.draw(r, RendererType::SoftwarePixel);
}
} // namespace

TEST(ImportedPlantPicture, TheExampleTreeRendersAndReadsBackToTheSameRaster)
{
    std::ifstream in(GREENFETCH_ENGINE_FOLDER "/Tree.py");
    std::stringstream text;
    text << in.rdbuf();
    const std::string script = text.str();
    // A file that cannot be opened also ends up as an empty string, so a wrong folder stops the
    // test here.
    ASSERT_FALSE(script.empty());
    ScriptConsent::TrustShipped(GString(script));
    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("tree.msh");
    {
        IPlantEngine* engine = thePlantEngine();
        engine->clear();
        engine->setScript(script.data(), unsigned(script.size()));
        engine->setName("Example Tree");
        // The stream lives in this inner block so that it is gone before the importer opens the
        // same path.
        ofpstream out(path.c_str(), IO_Write | IO_Create);
        ASSERT_TRUE(engine->save(out, -1));
    }
    PyGreenfetcher importer;
    G3D_Object_List list;
    importer.import_objects(path.c_str(), list);
    ASSERT_EQ(list.getCount(), 1);
    std::unique_ptr<PyPlantObject, GStreamableDestroyer> tree(g_cast<PyPlantObject>(list.at(0)));
    ASSERT_TRUE(tree && tree->is_valid());
    EXPECT_GT(tree->triangle_count(), 1000);

    LightSource::Ambient(GFColor(0.3f, 0.3f, 0.35f));
    // This light stays in scope to the end of the test, so both drawings are lit alike.
    PositionalLight sun(Vector3D(-2000, -2500, -3000), GFColor(1, 0.95f, 0.85f), 1.0, true);
    A_Buffer picture(kTreeW, kTreeH);
    RenderTree(*tree, picture);
    long bark = 0, leaf = 0;
    for (int x = 0; x < kTreeW; ++x)
        for (int y = 0; y < kTreeH; ++y)
        {
            const RGB_Color c = picture.GetPixel(x, y);
            // A comparison adds 0 or 1. A pixel (60, 90, 40) counts as leaf, since 90 exceeds 80
            // and 60. The sky (20, 24, 40) counts as neither leaf nor bark, and no pixel can be
            // both.
            leaf += c.green > c.red + 20 && c.green > c.blue + 20;
            bark += c.red > c.green && c.green > c.blue && c.red > 40;
        }
    EXPECT_GT(leaf, 500);
    EXPECT_GT(bark, 100);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(picture, "greenfetch-plant"));

    // Saved and loaded, the plant builds again from its block.
    ompstream out;
    out.writeStreamablePointer(tree.get(), false);
    impstream back(out.buffer(), out.length());
    std::unique_ptr<PyPlantObject, GStreamableDestroyer> read(back.readPointer<PyPlantObject>());
    ASSERT_NE(read, nullptr);
    A_Buffer again(kTreeW, kTreeH);
    RenderTree(*read, again);
    long differing = 0;
    for (int x = 0; x < kTreeW; ++x)
        for (int y = 0; y < kTreeH; ++y)
            differing += !(picture.GetPixel(x, y) == again.GetPixel(x, y));
    // The colours must match exactly, with no tolerance for rounding.
    EXPECT_EQ(differing, 0);
}
