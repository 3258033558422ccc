// Needle cells: how many needles a cell hands the renderer (a short pine
// tuft's count from its pixel length, the densities, kinds that draw
// nothing), when needles are flat, the export as a cross of quads under a
// material of its own, the records of older versions, and the picture of a
// small conifer drawn alike on any number of threads. The picture is kept as
// build/screenshots/vegetation-needles.png.
#include "scene3d/vegetation/FuzzyCell.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "platform/program/ScreenComparison.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/tests/PolygonRecorder.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/tests/PlantFork.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace
{
constexpr double kNeedleDepth = 10.0;

// Sets the class-wide needle setting while it lives.
struct FastNeedlesAs
{
    // The old value is taken in the initializer list, before the body overwrites the static. The
    // destructor puts it back even when a failed ASSERT leaves the test early, so later tests find
    // the setting as it was.
    explicit FastNeedlesAs(FuzzyCell::NeedlesType t) : kept(FuzzyCell::FastNeedles)
    {
        FuzzyCell::FastNeedles = t;
    }
    ~FastNeedlesAs() { FuzzyCell::FastNeedles = kept; }
    FuzzyCell::NeedlesType kept;
};

// A needle cell that counts what it hands the renderer instead of drawing.
class CountedNeedles : public FuzzyCell
{
public:
    using FuzzyCell::FuzzyCell;
    // The type is the one the cell settled on, which may differ from the one passed to draw().
    // lastType starts as BoundingBoxes, which no case expects, so a cell that draws nothing cannot
    // pass for one that drew.
    void drawWithLocalMaterials(RenderableObject*, GRenderer&, RendererType type) override
    {
        ++drawn;
        lastType = type;
    }
    // Adds to the same counter as the software path and leaves lastType alone, so a test that uses
    // both paths must zero drawn in between.
    void gl_drawWithLocalMaterials(RenderableObject*, GRenderer&) override { ++drawn; }
    long drawn = 0;
    RendererType lastType = RendererType::BoundingBoxes;
};

// The label may be null, as in the conifer. The export test relies on it: the material made there
// is named after it, "Spruce" becoming "Spruce_3ds".
Shader* NeedleMaterial(const char* label, const RGB_Color& colour)
{
    auto* s = new Shader(Shader::MaterialShader, label);
    s->insert(new ConstantColorShader(colour));
    s->insert(new PhongPhotometricShader(0.4f, 0.8f, 0.2f, 8));
    return s;
}

// A plant of one needle cell of the kind along world x, `pixels` long, on a
// pixel-aligned view.
struct OneNeedleCell
{
    OneNeedleCell(unsigned char kind, double pixels, float count)
    {
        auto* table = new MaterialsTable;
        table->insert(NeedleMaterial("Spruce", RGB_Color(40, 120, 50)));
        plant.set_materials(table);
        CellData d;
        d.origin = Vector3D(10.3, 10.3, kNeedleDepth);
        d.axes.x = Vector3D(pixels, 0, 0);
        d.axes.y = Vector3D(0, 2, 0);
        d.axes.z = Vector3D(0, 0, 2);
        // Equal rest axes describe a cell that nothing has bent.
        d.rest_axes = d.axes;
        d.material = 0;
        d.tree = &plant;
        // The suite below holds the cell; this pointer is only a short way to it and is good as
        // long as the plant is.
        cell = new CountedNeedles(d);
        cell->needleKind = kind;
        cell->needleCount = count;
        cell->seed = 7;
        plant.root = new CellSuite;
        plant.root->insert(cell);
        cell->bounding_box();
    }
    Plant plant;
    CountedNeedles* cell;
};
} // namespace

TEST(NeedleCells, TheCountFollowsTheTuftsPixelLengthTheDensityAndTheKind)
{
    // Pins the class-wide setting, so the counts do not depend on its value before the test.
    FastNeedlesAs slow(FuzzyCell::AllSlow);
    struct Case
    {
        unsigned char kind;
        double density;
        long software, opengl;
    };
    // A tuft 4 pixels long on an output without coverage buffer measures
    // 9 pixels: ceil(9 * 100 * 0.04) = 36 needles; OpenGL always adds 5.
    for (const Case& c :
         {Case{3, 1.0, 36, 36}, Case{3, 0.5, 18, 18}, Case{0, 1.0, 0, 0}, Case{4, 1.0, 0, 0}})
    {
        SCOPED_TRACE(int(c.kind));
        SCOPED_TRACE(c.density);
        // A new cell for every case, so its counter starts from zero and its density is the case's
        // own.
        OneNeedleCell one(c.kind, 4, 100);
        one.plant.foliage_density = c.density;
        scenetest::PolygonRecorder r(64, 64, true);
        rendertest::ConstantEvaluator shading;
        r.setEvaluator(&shading, false);
        one.cell->draw(r, RendererType::SoftwarePixel);
        EXPECT_EQ(one.cell->drawn, c.software);
        one.cell->drawn = 0;
        one.cell->gl_draw(r);
        EXPECT_EQ(one.cell->drawn, c.opengl);
    }
}

TEST(NeedleCells, NeedlesAreFlatAsTheSettingSaysAndAnUnsetSettingCountsAsAllFast)
{
    struct Case
    {
        FuzzyCell::NeedlesType setting;
        bool owned;
        RendererType drawnAs;
    };
    // draw() is asked for SoftwarePixel in every case, so OpenGL in lastType means the cell itself
    // went over to flat needles. FastInAreas is the setting whose answer depends on the owner:
    // flat for a plant standing alone, full needles for one inside a group.
    for (const Case& c : {Case{FuzzyCell::Undefined, true, RendererType::OpenGL},
                          Case{FuzzyCell::AllFast, true, RendererType::OpenGL},
                          Case{FuzzyCell::AllSlow, false, RendererType::SoftwarePixel},
                          Case{FuzzyCell::FastInAreas, false, RendererType::OpenGL},
                          Case{FuzzyCell::FastInAreas, true, RendererType::SoftwarePixel}})
    {
        SCOPED_TRACE(int(c.setting));
        SCOPED_TRACE(c.owned);
        FastNeedlesAs setting(c.setting);
        OneNeedleCell one(3, 20, 10);
        G3D_Group scene;
        if (c.owned)
            scene.insert(&one.plant);
        scenetest::PolygonRecorder r(64, 64, true);
        rendertest::ConstantEvaluator shading;
        r.setEvaluator(&shading, false);
        EXPECT_NO_THROW(one.cell->draw(r, RendererType::SoftwarePixel));
        // Without this a cell that handed over nothing would only show up as a wrong type.
        EXPECT_GT(one.cell->drawn, 0);
        EXPECT_EQ(one.cell->lastType, c.drawnAs);
        // The plant is a member of `one`, not an object of its own on the heap, so it has to leave
        // the group before the group goes out of scope.
        if (c.owned)
            scene.remove(&one.plant);
    }
}

TEST(NeedleCells, AnExportIsACrossOfFourQuadsUnderOneMaterialOfItsOwn)
{
    for (unsigned char kind : {2, 3})
    {
        SCOPED_TRACE(int(kind));
        OneNeedleCell one(kind, 6, 50);
        scenetest::PolygonRecorder exporter(64, 64, false);
        one.cell->FuzzyCell::draw(exporter, RendererType::SoftwarePixel);
        // Four quads arrive as eight triangles, hence eight records of three corners.
        ASSERT_EQ(exporter.counts(), std::vector<long>(8, 3));
        MaterialsTable& table = *one.plant.get_materials();
        // The table started with Spruce alone at index 0, so the exported material must be the one
        // appended at 1. The check is an ASSERT because at(1) relies on it.
        ASSERT_EQ(table.getCount(), 2);
        Shader* made = table.at(1);
        EXPECT_EQ(std::string(made->get_label().c_str()), "Spruce_3ds");
        EXPECT_EQ(one.cell->backMaterial, 1);
        // The needle picture of the kind shows through the copy's opacity.
        const PictureOpacityShader* opacity = nullptr;
        // g_cast gives null for a shader of another class, so the loop runs on until the first
        // picture opacity or the end of the list.
        for (long i = 0; i < made->getCount() && !opacity; ++i)
            opacity = g_cast<PictureOpacityShader>(made->at(i));
        EXPECT_NE(opacity, nullptr);
        // Every triangle has one corner at the origin or the apex and all
        // lie within the needle angle's reach of the cell.
        const double reach = std::cos(double(one.cell->needleAngle)) * 6;
        for (const auto& corners : exporter.corners)
            for (const Vector3D& p : corners)
            {
                const Vector3D q = p - one.cell->data.origin;
                EXPECT_NEAR(std::hypot(q.y, q.z), q.y == 0 && q.z == 0 ? 0 : reach, 1e-9);
            }
        // A second export finds the material again.
        exporter.forget();
        // With the index forgotten the cell has to look the material up in the table. The count
        // staying at 2 shows that it found the old one and did not append another.
        one.cell->backMaterial = -1;
        one.cell->FuzzyCell::draw(exporter, RendererType::SoftwarePixel);
        EXPECT_EQ(exporter.corners.size(), 8u);
        EXPECT_EQ(table.getCount(), 2);
        EXPECT_EQ(one.cell->backMaterial, 1);
    }
}

namespace
{
// Version 2 is what write() produces now. The older record is put together by hand in its field
// order and has no needle angle, which is why the reader has to supply one. The string is built
// from pointer and length, since the bytes may contain zeros.
std::string NeedleBytes(FuzzyCell& cell, uint8_t version)
{
    ompstream os;
    if (version == 2)
        cell.write(os);
    else
    {
        os.writeByte(version);
        cell.StumpCell::write(os);
        os.writeByte(cell.needleKind);
        os << cell.needleCount << int(cell.seed);
    }
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

TEST(NeedleCells, RecordsOfEveryVersionComeBackAndStrangeCountsAreRefused)
{
    FuzzyCell cell;
    cell.needleKind = 3;
    cell.needleCount = 42;
    cell.seed = 99;
    cell.needleAngle = 0.25f;
    cell.length = 3;
    struct Case
    {
        uint8_t version;
        float angle;
    };
    // The cell's angle of 0.25 differs from pi/3, so the two rows can be told apart: version 2
    // brings back 0.25, version 1 falls back to about 1.047.
    for (const Case& c : {Case{2, 0.25f}, Case{1, float(std::numbers::pi / 3)}})
    {
        SCOPED_TRACE(int(c.version));
        const std::string bytes = NeedleBytes(cell, c.version);
        impstream is(bytes.data(), long(bytes.size()));
        CellTree::saved_version = 7;
        FuzzyCell read;
        read.read(is);
        EXPECT_EQ(read.needleKind, 3);
        EXPECT_EQ(read.needleCount, 42.0f);
        EXPECT_EQ(read.seed, 99);
        EXPECT_EQ(read.length, 3.0f);
        EXPECT_FLOAT_EQ(read.needleAngle, c.angle);
    }
    // A negative count, one that is no number and one far too large. NaN needs its own row because
    // it compares false with every bound, so a plain test for too small or too large lets it
    // through.
    for (float bad : {-1.0f, std::nanf(""), 1e30f})
    {
        cell.needleCount = bad;
        const std::string bytes = NeedleBytes(cell, 2);
        impstream is(bytes.data(), long(bytes.size()));
        FuzzyCell read;
        EXPECT_THROW(read.read(is), InvalidPStream_Exception) << bad;
    }
}

namespace
{
constexpr int kConiferW = 200, kConiferH = 220;
const RGB_Color kConiferSky(200, 215, 235);

// The sine is negated in axes.x because y grows downwards in the picture: an angle of pi/2 gives
// (0, -size, 0), which points up. axes.y stays square to it for every angle.
CellData ConiferFrame(double angle, double size, double across, int material)
{
    CellData d;
    d.axes.x = Vector3D(std::cos(angle), -std::sin(angle), 0) * size;
    d.axes.y = Vector3D(std::sin(angle), std::cos(angle), 0) * across;
    d.axes.z = Vector3D(0, 0, across);
    d.rest_axes = d.axes;
    d.material = material;
    return d;
}

FuzzyCell* Needles(unsigned char kind, double angle, double size, double across, float count,
                   int32_t seed)
{
    auto* cell = new FuzzyCell(ConiferFrame(angle, size, across, 1));
    // These are set after construction because the frame carries only axes and material; the 1
    // passed to it is the green entry of Conifer's table.
    cell->needleKind = kind;
    cell->needleCount = count;
    cell->seed = seed;
    cell->needleAngle = kind == FuzzyCell::PineTuft ? 0.7f : 1.0f;
    return cell;
}

// A trunk of stumps, each from the second on carrying a spruce branch with
// a pine tuft at its end, and a tuft at the top.
std::unique_ptr<Plant, GStreamableDestroyer> Conifer(int32_t seed)
{
    std::unique_ptr<Plant, GStreamableDestroyer> plant(new Plant);
    auto* table = new MaterialsTable;
    // The order fixes the indices the cells use: 0 is the brown of the stumps, 1 the green of the
    // needles.
    table->insert(NeedleMaterial(nullptr, RGB_Color(110, 75, 45)));
    table->insert(NeedleMaterial(nullptr, RGB_Color(45, 130, 60)));
    plant->set_materials(table);
    const double up = std::numbers::pi / 2;
    auto* trunk = new CellSuite;
    for (int i = 0; i < 6; ++i)
    {
        // Six stumps of 28 make a trunk of 168 that narrows from 7 to 2. From a foot at y = 208.21
        // it ends near 40, and the top tuft of 22 still fits below the upper edge.
        auto* stump = new StumpCell(ConiferFrame(up, 1, 7 - i, 0), 28, 1);
        trunk->insert(stump);
        if (i == 0)
            continue;
        // Odd stumps get a negative side and lean right, even ones lean left. Higher branches are
        // steeper and shorter: i = 1 gives -0.85 and a reach of 61, i = 5 gives -0.65 and 25.
        const double side = (i % 2 ? -1 : 1) * (0.9 - 0.05 * i);
        const double reach = 70 - 9 * i;
        stump->branch = new CellSuite;
        // No two needle cells of one tree share a seed: from 5 come 15 and 16 at the first branch,
        // 55 and 56 at the last and 105 at the top.
        stump->branch->insert(
            Needles(FuzzyCell::AlongCell, up + side, reach, 10, 140, seed + 10 * i));
        stump->branch->insert(
            Needles(FuzzyCell::PineTuft, up + side * 0.8, 16, 3, 50, seed + 10 * i + 1));
    }
    trunk->insert(Needles(FuzzyCell::PineTuft, up, 22, 3, 60, seed + 100));
    plant->root = trunk;
    // The box and the root offset are given by hand, and the rebuild is turned off below so that
    // they stand. The fractions in the offset keep the foot off whole pixels.
    plant->box = GBox(GBasicBox(Vector3D(0, 0, 0), Vector3D(kConiferW, kConiferH, 100)));
    plant->root_offset = Vector3D(kConiferW / 2.0 + 0.37, kConiferH - 12.0 + 0.21, 50);
    plant->need_rebuild_box(false);
    // Done here, once the table and all cells are in place and before PlantFork hands the plant to
    // its threads.
    plant->prepare_cell_materials();
    return plant;
}

std::unique_ptr<A_Buffer> ConiferPicture(int32_t seed, int threads)
{
    // Every picture grows its own plant, so nothing left in the cells by one drawing can reach the
    // next.
    auto plant = Conifer(seed);
    auto buffer = std::make_unique<A_Buffer>(kConiferW, kConiferH);
    buffer->ClearBuffer(kConiferSky);
    vegetationtest::PlantFork fork(*buffer, *plant, threads, kConiferW, kConiferH);
    fork.separate_main_thread(false);
    fork.run();
    return buffer;
}

// Counts pixels that differ at all, not by how much. Both pictures must be kConiferW by kConiferH.
long ConiferDifference(const A_Buffer& a, const A_Buffer& b)
{
    long differing = 0;
    for (int x = 0; x < kConiferW; ++x)
        for (int y = 0; y < kConiferH; ++y)
            differing += !(a.GetPixel(x, y) == b.GetPixel(x, y));
    return differing;
}
} // namespace

TEST(NeedlePicture, ASmallConiferLooksTheSameOnAnyNumberOfThreadsAndOtherSeedsMoveItsNeedles)
{
    FastNeedlesAs slow(FuzzyCell::AllSlow);
    LightSource::Ambient(GFColor(0.3f, 0.3f, 0.35f));
    PositionalLight sun(Vector3D(-200, -250, -300), GFColor(1, 0.95f, 0.85f), 1.0, true);
    const auto one = ConiferPicture(5, 1);
    // Needles cover a good share of the crown: green pixels left and right
    // of the trunk.
    long green[2] = {};
    for (int x = 0; x < kConiferW; ++x)
        for (int y = 0; y < kConiferH; ++y)
        {
            const RGB_Color c = one->GetPixel(x, y);
            // The sky fails this test, its green of 215 being less than 30 above its red of 200,
            // and so does the bark colour, whose red is above its green. The index is a bool:
            // green[1] counts the left half, green[0] the right.
            if (int(c.green) > int(c.red) + 30 && int(c.green) > int(c.blue) + 10)
                ++green[x < kConiferW / 2];
        }
    EXPECT_GT(green[0], 400);
    EXPECT_GT(green[1], 400);
    EXPECT_EQ(ConiferDifference(*one, *ConiferPicture(5, 7)), 0);
    // Both pictures come from one thread, so only the seed differs. Without this check needles
    // that ignored their seed would pass the comparison above.
    EXPECT_GT(ConiferDifference(*one, *ConiferPicture(6, 1)), 200);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(*one, "vegetation-needles"));
}
