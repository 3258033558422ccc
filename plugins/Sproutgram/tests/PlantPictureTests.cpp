// The picture of a plant grown from a source: a trunk of stumps, side
// branches bent toward the ground, leaves in a library material, a fir
// twig, a flip board and a library shrub, rendered in software and kept as
// build/screenshots/sproutgram-plant.png.
#include "plugins/Sproutgram/tests/PlantTestSupport.h"

#include "gui/objectdb/ObjectDatabase.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "platform/program/ScreenComparison.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/StumpCell.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
// Grows a complete plant from a source text and checks the rendered picture. The fixture first
// writes a library file with four materials and a shrub, and the test puts that file's path into
// the source before building. It then counts the cells, moves the plant until its foot stands at
// the bottom middle, prepares the materials and draws once in software. The closing checks rely on
// the colours chosen here: the sky for gaps in the trunk, green dominance for foliage, and the
// board colour for an unshaded picture.
constexpr int kPlantW = 320, kPlantH = 300;
const RGB_Color kSky(20, 24, 40);
const RGB_Color kBoardColour(220, 40, 200);

// Two terms, a constant colour and Phong lighting, so what appears on screen is a shaded variation
// of the given colour.
Shader* Coloured(const char* label, const RGB_Color& colour)
{
    auto* s = new Shader(Shader::MaterialShader, label);
    s->insert(new ConstantColorShader(colour));
    s->insert(new PhongPhotometricShader(0.4f, 0.8f, 0.2f, 8));
    return s;
}

// A texture alone, without a lighting term, so the board shows its picture unshaded. Since the
// picture has one colour throughout, the test can look for exactly that value.
Shader* BoardMaterial()
{
    auto* picture = new PixelMap(8, 8, AbstractImage::RGB);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            picture->set_pixel(x, y, kBoardColour);
    auto* s = new Shader(Shader::MaterialShader, "Board");
    s->insert(new AdvancedTextureShader(PixelMapLocation(new MemoryPMSequence(picture, true)),
                                        new AdvancedMappingParameters(1, 1, 0, 0, 0)));
    return s;
}

/// A shrub of one thick stump, its box a unit cube.
Plant* Shrub()
{
    auto* shrub = new Plant;
    auto* table = new MaterialsTable;
    table->insert(Coloured("Shrub", RGB_Color(60, 120, 200)));
    shrub->set_materials(table);
    CellData d;
    // Y and Z are shortened to 0.4 against an X axis of length 1, which makes the stump thick. The
    // rest axes are set to the same frame.
    d.axes.y = Vector3D(0, 0.4, 0);
    d.axes.z = Vector3D(0, 0, 0.4);
    d.rest_axes = d.axes;
    // Index 0 is the one material inserted in the shrub's own table, separate from the table of
    // the plant that uses it.
    d.material = 0;
    shrub->root = new CellSuite;
    shrub->root->insert(new StumpCell(d, 1, 1));
    return shrub;
}

class PlantPicture : public planttest::PlantScene
{
protected:
    std::string Library()
    {
        const std::string path = folder.file("plants.odb");
        // The database is local, so it is gone by the time the caller gets the path and builds
        // from the file.
        ObjectDatabase database(path.c_str(), 3);
        GResourcePath plants;
        plants.parse_readable_form("Plants");
        const struct
        {
            const char* name;
            Shader* material;
        } materials[] = {{"Bark", Coloured("Bark", RGB_Color(120, 80, 50))},
                         {"Leaf", Coloured("Leaf", RGB_Color(70, 170, 60))},
                         {"Needles", Coloured("Needles", RGB_Color(30, 110, 50))},
                         {"Board", BoardMaterial()}};
        for (const auto& m : materials)
        {
            // Appending does not take the shader over: it is released at the end of each round,
            // after it has been stored. The shrub below is treated the same way.
            GOwned<Shader> owned(m.material);
            database.append_object(owned.get(), plants, m.name, nullptr);
        }
        GOwned<Plant> shrub(Shrub());
        database.append_object(shrub.get(), plants, "Shrub", nullptr);
        return path;
    }
};

TEST_F(PlantPicture, APlantGrownFromASource)
{
    const char* data = std::getenv("MRV_TEST_DATA");
    // Without the variable there is no source to read, so the test stops here with a message
    // before the null pointer is used.
    ASSERT_NE(data, nullptr) << "MRV_TEST_DATA names the fixtures' folder";
    std::ifstream in(std::string(data) + "/plant.l");
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    const std::string library = Library();
    // The marker is five characters long, and the search restarts from the beginning after each
    // replacement. It ends when no marker is left, so the path itself must not contain one.
    for (size_t at; (at = source.find("@LIB@")) != std::string::npos;)
        source.replace(at, 5, library);
    const planttest::PlantBuild run = BuildText(source);
    ASSERT_TRUE(run.built) << run.error_message;
    // The front element is read when the check fails, and then the list is not empty.
    EXPECT_TRUE(run.boxes.empty()) << run.boxes.front();
    Plant& plant = *run.plant;
    const auto cells = planttest::Cells(plant);
    int boards = 0, primitives = 0, leaves = 0;
    for (const auto& c : cells)
    {
        const std::string kind = c.cell->getClassName();
        // Each comparison adds 0 or 1. The flip board and the library shrub must appear once each,
        // which also shows that the shrub was found in the file.
        boards += kind == "FlipBoardCell";
        primitives += kind == "GeomPrimCell";
        leaves += kind == "HermitLeaf";
    }
    EXPECT_EQ(boards, 1);
    EXPECT_EQ(primitives, 1);
    EXPECT_EQ(leaves, 10);

    LightSource::Ambient(GFColor(0.25f, 0.25f, 0.3f));
    // The light is not passed to the renderer; as a named object it stays alive until the drawing
    // is done.
    PositionalLight sun(Vector3D(-200, -250, -300), GFColor(1, 0.95f, 0.85f), 1.0, true);
    // The foot at the bottom middle; the branches' reach measured again.
    const Vector3D foot(kPlantW / 2.0 + 0.37, kPlantH - 10.0 + 0.21, 100);
    // A pass shifts the plant by whatever still separates its root point from the foot at (160.37,
    // 290.21), then measures the box again. It is repeated because the new box may change the root
    // point that the next pass reads.
    for (int pass = 0; pass < 3; ++pass)
    {
        plant.root_offset += foot - plant.get_root_point();
        plant.make_undisturbed_box();
    }
    // Comes after the plant is placed and before begin_render, as the cells need their materials
    // ready when drawing starts.
    plant.prepare_cell_materials();
    A_Buffer picture(kPlantW, kPlantH);
    picture.ClearBuffer(kSky);
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    const ProjectorInfo whole = rendertest::PixelAlignedView(kPlantW, kPlantH);
    r.setProjectorInfo(whole);
    // The picture is drawn in one piece, so the renderer's own view and both full viewports are
    // the same.
    r.set_full_projector_info(whole, GRenderer::PictureViewport);
    r.set_full_projector_info(whole, GRenderer::FullViewport);
    r.setIO(new GRendererABufferInputOutput(picture), true);
    r.setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
    plant.begin_render(r, 0);
    plant.draw(r, RendererType::SoftwarePixel);
    plant.end_render(r);

    // The trunk stands in the middle from the foot up.
    for (int y = kPlantH - 40; y > kPlantH - 80; y -= 5)
        EXPECT_FALSE(picture.GetPixel(kPlantW / 2, y) == kSky) << "row " << y;
    long leaf = 0, board = 0;
    for (int x = 0; x < kPlantW; ++x)
        for (int y = 0; y < kPlantH; ++y)
        {
            const RGB_Color c = picture.GetPixel(x, y);
            // A leaf at (70, 170, 60) leads by 100 and 110 and so passes; bark, shrub, board and
            // sky colours do not. Needles at (30, 110, 50) can pass as well, so the count is of
            // foliage in general.
            leaf += c.green > c.red + 40 && c.green > c.blue + 40;
            // Exact equality works because the board is not shaded; a lit board would miss the
            // colour and fail the count below.
            board += c == kBoardColour;
        }
    EXPECT_GT(leaf, 200);
    EXPECT_GT(board, 100);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(picture, "sproutgram-plant"));
}
} // namespace
