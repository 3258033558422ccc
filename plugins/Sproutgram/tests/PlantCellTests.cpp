// The flip-board and primitive cells: the board's picture or shading by
// its material, their boxes, a primitive's fit and record, and many boards
// drawn by the strips of one picture at once.
#include "plugins/Sproutgram/PlantCells.h"

#include "base/pstream.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/ScreenComparison.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Checks how a flip board chooses between showing a picture and being shaded, what boxes come out
// of degenerate cells, and how a primitive without its object draws and survives being written and
// read. The closing test builds one plant of boards, draws it in a single pass as the reference,
// then has eight threads draw vertical strips of that same plant. Each thread has its own renderer
// and buffer while the plant and its materials are shared, so a pixel that differs from the
// reference would point to drawing that depends on shared, changing state.
constexpr int kBoardsW = 320, kBoardsH = 240;
const RGB_Color kBoardsBackground(10, 10, 30);

/// A picture of two colours, left and right.
PixelMap* BoardPicture()
{
    auto* picture = new PixelMap(4, 4, AbstractImage::RGB);
    // Columns 0 and 1 become red and columns 2 and 3 green. The thread test later counts the red
    // half to prove that boards were drawn.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            picture->set_pixel(x, y, x < 2 ? RGB_Color(230, 40, 40) : RGB_Color(40, 230, 40));
    return picture;
}

// Makes a material whose single term is the texture, which is the case a board shows as a plain
// picture. The caller takes the returned shader, either in a GOwned or by inserting it in a table.
Shader* TextureMaterial()
{
    auto* material = new Shader(Shader::MaterialShader, "Board");
    material->insert(
        new AdvancedTextureShader(PixelMapLocation(new MemoryPMSequence(BoardPicture(), true)),
                                  new AdvancedMappingParameters(1, 1, 0, 0, 0)));
    return material;
}

TEST(PlantCells, AFlipBoardShowsALoneTextureUnshadedAndIsShadedByAnyOtherMaterial)
{
    GOwned<Shader> texture(TextureMaterial());
    CellFlipBoard board;
    // False means that no shading is needed: the board is left without shaders and carries the
    // texture's picture instead, here the one 4 pixels wide.
    EXPECT_FALSE(FlipBoardCell::dress_board(board, texture.get()));
    EXPECT_EQ(board.get_shaders(), nullptr);
    ASSERT_NE(board.get_picture().get_map(), nullptr);
    EXPECT_EQ(board.get_picture().get_map()->get_width(), 4);

    // The same texture with a second term no longer counts as a lone texture, and a single term
    // that is not a texture does not either. Both must take the shaded path.
    GOwned<Shader> twoTerms(TextureMaterial());
    twoTerms->insert(new PhongPhotometricShader(0.4f, 0.8f, 0.2f, 8));
    GOwned<Shader> phong(new Shader(Shader::MaterialShader, "Phong"));
    phong->insert(new PhongPhotometricShader(0.4f, 0.8f, 0.2f, 8));
    for (Shader* material : {twoTerms.get(), phong.get()})
    {
        CellFlipBoard shaded;
        EXPECT_TRUE(FlipBoardCell::dress_board(shaded, material));
        EXPECT_EQ(shaded.get_shaders(), material);
        // The material belongs to its GOwned, not to the board, so the board lets go of the
        // pointer before it is destroyed.
        shaded.borrow_shaders(nullptr);
    }
}

TEST(PlantCells, BoxesOfABoardWithoutLengthAndOfAFlatObjectStayFinite)
{
    CellData data;
    data.origin = Vector3D(1, 2, 3);
    // With a zero X axis the board's box must shrink to its origin, without spreading along the Y
    // or Z axis.
    data.axes.x = Vector3D();
    GOwned<FlipBoardCell> board(new FlipBoardCell(data));
    const GBasicBox point = board->bounding_box().bounds();
    EXPECT_EQ(point.origin(), Vector3D(1, 2, 3));
    EXPECT_EQ(point.opposite(), Vector3D(1, 2, 3));

    // A flat object: its zero extent scales by 1/1e-12, nothing infinite.
    CellData frame;
    frame.axes.x = Vector3D(2, 0, 0);
    GOwned<GeomPrimCell> primitive(new GeomPrimCell(frame));
    primitive->offset = Vector3D(0.5, 0, 0);
    CellFlipBoard flat;
    // The fit divides by the object's extent, and an empty board has none. All 16 entries are
    // checked because one infinite factor would spread into whatever is transformed later.
    const Matrix3D fit = primitive->object_transform(flat);
    for (int k = 0; k < 16; ++k)
        EXPECT_TRUE(std::isfinite(fit[k])) << k;
    // The offset counts in units of the frame's axes: 0.5 along an X axis of length 2 moves the
    // corner by 1. The box then reaches one full axis further, from x = 1 to x = 3.
    EXPECT_EQ(primitive->corner(), Vector3D(1, 0, 0));
    const GBasicBox box = primitive->bounding_box().bounds();
    EXPECT_EQ(box.origin(), Vector3D(1, 0, 0));
    EXPECT_EQ(box.opposite(), Vector3D(3, 1, 1));
}

TEST(PlantCells, APrimitiveWithoutItsObjectDrawsOnlyItsBoxAndItsRecordKeepsPlaceAndOffset)
{
    // Stands ready to answer No to a message box, so the failing load cannot stop the run waiting
    // for a user.
    mrvtest::MessageBoxAnswer boxes(IDNO);
    CellData data;
    GOwned<GeomPrimCell> primitive(new GeomPrimCell(data));
    EXPECT_FALSE(primitive->set_place(GObjectPlace("/nowhere/tree.mrp", 1)));
    primitive->offset = Vector3D(0.25, -1, 3);
    EXPECT_EQ(primitive->object(), nullptr);
    rendertest::TestRenderer renderer(32, 32);
    // These three calls have no expectation of their own: they have to get through with a null
    // object in the software, GL and wireframe paths.
    primitive->draw(renderer, RendererType::SoftwarePixel);
    primitive->gl_draw(renderer);
    primitive->draw(renderer, RendererType::Wireframe);

    ompstream os;
    os.writeStreamablePointer(primitive.get(), true);
    // The input stream reads straight from the output stream's buffer, so os has to outlive it.
    impstream is(os.buffer(), os.length());
    GOwned<GeomPrimCell> read(g_cast<GeomPrimCell>(is.readOwnedPointer()));
    ASSERT_NE(read, nullptr);
    // Exact comparison works for the offset because 0.25, -1 and 3 have exact binary forms.
    EXPECT_EQ(read->offset, primitive->offset);
    EXPECT_EQ(read->place, primitive->place);
}

/// A plant of a thousand boards wearing the texture material, in rows.
GOwned<Plant> BoardsPlant()
{
    GOwned<Plant> plant(new Plant);
    auto* table = new MaterialsTable;
    table->insert(TextureMaterial());
    plant->set_materials(table);
    auto* suite = new CellSuite;
    constexpr int kColumns = 40, kRows = 25;
    constexpr double kSide = 7, kRowStep = 9;
    for (int row = 0; row < kRows; ++row)
    {
        CellData jump;
        // The first jump leads to the top left board. Later ones go back over a whole row, 40 * 7
        // = 280, and on by 9, so the rows run from x = 20 to x = 300 before the root offset is
        // added.
        jump.axes.x = row == 0 ? Vector3D(20, 10, 0) : Vector3D(-kColumns * kSide, kRowStep, 0);
        jump.rest_axes = jump.axes;
        suite->insert(new JumpCell(jump, 1));
        for (int column = 0; column < kColumns; ++column)
        {
            CellData board;
            board.axes.x = Vector3D(kSide, 0, 0);
            board.rest_axes = board.axes;
            board.material = 0;
            suite->insert(new FlipBoardCell(board));
        }
    }
    plant->root = suite;
    // The box is given by hand and the rebuild flag cleared, so the plant is drawn with this box,
    // which spans the whole picture.
    plant->box = GBox(GBasicBox(Vector3D(0, 0, 0), Vector3D(kBoardsW, kBoardsH, 200)));
    // The fractions keep the board edges off whole pixel coordinates: the rows start at x = 20.37,
    // and steps of 7 keep that fraction.
    plant->root_offset = Vector3D(0.37, 0.21, 100);
    plant->need_rebuild_box(false);
    // Done once here, before the plant is handed to several threads.
    plant->prepare_cell_materials();
    return plant;
}

void DrawBoardsStrip(Plant& plant, A_Buffer& picture, int start, int width)
{
    const ProjectorInfo whole = rendertest::PixelAlignedView(kBoardsW, kBoardsH);
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    // The strip limits what this renderer draws, while both full viewports below keep the whole
    // picture's projection. A strip therefore lands at the same coordinates as in the undivided
    // picture.
    r.setProjectorInfo(GForkRendering::StripInfo(whole, start, width));
    r.set_full_projector_info(whole, GRenderer::PictureViewport);
    r.set_full_projector_info(whole, GRenderer::FullViewport);
    r.setIO(new GRendererABufferInputOutput(picture), true);
    r.setEvaluator(new ShaderRendererEvaluator(nullptr, true), true);
    plant.begin_render(r, 0);
    plant.draw(r, RendererType::SoftwarePixel);
    plant.end_render(r);
}

TEST(FlipBoardCellThreads, EightStripsDrawingAThousandBoardsAtOnceGiveThePictureOfOne)
{
    GOwned<Plant> plant = BoardsPlant();
    A_Buffer whole(kBoardsW, kBoardsH);
    whole.ClearBuffer(kBoardsBackground);
    DrawBoardsStrip(*plant, whole, 0, kBoardsW);

    constexpr int kStrips = 8;
    std::vector<std::unique_ptr<A_Buffer>> strips;
    std::vector<std::thread> threads;
    for (int i = 0; i < kStrips; ++i)
    {
        // Each buffer has the full picture size, so pixels compare at equal x without shifting.
        // The vector is filled before a thread starts and does not grow while threads use it.
        strips.push_back(std::make_unique<A_Buffer>(kBoardsW, kBoardsH));
        strips.back()->ClearBuffer(kBoardsBackground);
    }
    // The index is captured by value because the loop changes it while threads run; the rest is
    // captured by reference and outlives them through the joins below.
    for (int i = 0; i < kStrips; ++i)
        threads.emplace_back(
            [&, i]
            {
                int start = 0, width = 0;
                GForkRendering::StripOf(kBoardsW, kStrips, i, start, width);
                DrawBoardsStrip(*plant, *strips[size_t(i)], start, width);
            });
    for (std::thread& t : threads)
        t.join();

    long red = 0, differing = 0;
    for (int i = 0; i < kStrips; ++i)
    {
        int start = 0, width = 0;
        GForkRendering::StripOf(kBoardsW, kStrips, i, start, width);
        for (int x = start; x < start + width; ++x)
            for (int y = 0; y < kBoardsH; ++y)
            {
                const RGB_Color expected = whole.GetPixel(x, y);
                const RGB_Color drawn = strips[size_t(i)]->GetPixel(x, y);
                differing += !(expected == drawn);
                // Red at 230 with green at 40 passes, while the green half and the background (10,
                // 10, 30) do not. Without this count, two empty pictures would also agree.
                red += expected.red > 200 && expected.green < 100;
            }
    }
    EXPECT_EQ(differing, 0);
    // The boards show their picture's left half unshaded.
    EXPECT_GT(red, 1000);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(whole, "sproutgram-boards"));
}
} // namespace
