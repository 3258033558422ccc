// Mesh cells: an object of a 3DS file written here (a box, a tetrahedron
// and a flat card) fitted into the cell's frame and drawn, the material
// made from the object's own and shared by the cells showing it, an object
// the file lacks, and the record.
#include "scene3d/vegetation/Cell3ds.h"

#include "base/pstream.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/3ds/tests/Chunks3DS.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

using rendertest::ConstantEvaluator;
using rendertest::RecordingSink;
using rendertest::SinkRecord;

namespace
{
// Three objects: a box from (3, 4, 5) to (5, 5, 6), a tetrahedron on the
// unit axes and a card in the plane z = 2.
const std::string& MeshCellFile()
{
    // The static is set by a lambda that runs on the first call alone, so the file is written once
    // per process and later calls just return its path, whichever test comes first.
    static const std::string path = []
    {
        using namespace chunks3ds;
        // The order of the objects is what the tests index by: 0 is the box, 1 the tetrahedron, 2
        // the card. An object put in front would shift them all; one added behind must stay below
        // index 5, which the record test uses as an index past the end.
        const std::string file = chunks3ds::File({
            chunks3ds::Material("Bark"),
            chunks3ds::Material("Leaf"),
            chunks3ds::MeshObject("Box",
                                  {{3, 4, 5},
                                   {5, 4, 5},
                                   {5, 5, 5},
                                   {3, 5, 5},
                                   {3, 4, 6},
                                   {5, 4, 6},
                                   {5, 5, 6},
                                   {3, 5, 6}},
                                  {{0, 2, 1},
                                   {0, 3, 2},
                                   {4, 5, 6},
                                   {4, 6, 7},
                                   {0, 1, 5},
                                   {0, 5, 4},
                                   {1, 2, 6},
                                   {1, 6, 5},
                                   {2, 3, 7},
                                   {2, 7, 6},
                                   {3, 0, 4},
                                   {3, 4, 7}},
                                  "Bark", std::vector<uint32_t>(12, 0)),
            chunks3ds::MeshObject("Tetra", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                  {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}}, "Leaf",
                                  {0, 0, 0, 0}),
            chunks3ds::MeshObject("Card", {{-1, -1, 2}, {1, -1, 2}, {1, 1, 2}, {-1, 1, 2}},
                                  {{0, 1, 2}, {0, 2, 3}}, "Leaf", {0, 0}),
        });
        const std::string name = ::testing::TempDir() + "mesh-cells.3ds";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a cell can open the path. Binary mode keeps bytes that look like line ends from
        // being translated.
        std::ofstream(name, std::ios::binary) << file;
        return name;
    }();
    return path;
}

constexpr double kMeshCellDepth = 10.0;

// A frame at (20, 20) whose axes span 80 x 40 pixels of a pixel-aligned
// view, 5 deep.
CellData MeshCellFrame()
{
    CellData d;
    d.origin = Vector3D(20, 20, kMeshCellDepth);
    d.axes.x = Vector3D(80, 0, 0);
    d.axes.y = Vector3D(0, 40, 0);
    d.axes.z = Vector3D(0, 0, 5);
    // Both sets of axes get the same values, so it makes no difference to these tests which of
    // them a cell reads.
    d.rest_axes = d.axes;
    return d;
}

// Draws a cell in plain white on a picture of 120 x 80. The frame covers 20 to 100 by 20 to 60
// there, which leaves 20 pixels free on every side, so a mesh that comes out too large shows as
// pixels outside the frame instead of being cut off by the picture's edge.
struct MeshCellFiller
{
    MeshCellFiller() : sink(new RecordingSink(120, 80))
    {
        renderer.setProjectorInfo(rendertest::PixelAlignedView(120, 80));
        // The flag is true for the sink, which is made with new and not deleted by this struct,
        // and false for the evaluator, which is a member and ends with the struct.
        renderer.setIO(sink, true);
        renderer.setEvaluator(&white, false);
    }
    GFilledPolygonRenderer renderer;
    RecordingSink* sink;
    ConstantEvaluator white;
};

bool MeshCellFinite(const Matrix3D& m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}
} // namespace

TEST(MeshCells, AnObjectOfTheFileFillsTheCellsFrame)
{
    struct Case
    {
        int32_t index;
        // The box and the card fill the whole 80 x 40 = 3200 pixels. The tetrahedron's outline
        // from the front is the triangle (0,0), (1,0), (0,1), half of its bounds, hence 1600.
        double area; // of the frame's 80 x 40 seen from the front
    };
    for (const Case& c : {Case{0, 3200}, Case{1, 1600}, Case{2, 3200}})
    {
        SCOPED_TRACE(c.index);
        Cell3ds cell(MeshCellFrame(), GFile(MeshCellFile().c_str()), c.index);
        ASSERT_TRUE(cell.valid);
        ASSERT_NE(cell.get_mesh(), nullptr);
        // The card is flat: its depth keeps its scale, and nothing divides
        // by its zero thickness.
        ASSERT_TRUE(MeshCellFinite(cell.get_transform_matrix()));
        const GBasicBox bounds = cell.bounding_box().bounds();
        // The fit scales each axis by itself. The box object measures 2 x 1 x 1 and becomes 80 x
        // 40 x 5, so its factors are 40, 40 and 5, and its corner (3, 4, 5) lands on the frame's
        // origin.
        EXPECT_NEAR(bounds.origin().x, 20, 1e-9);
        EXPECT_NEAR(bounds.origin().y, 20, 1e-9);
        EXPECT_NEAR(bounds.size().x, 80, 1e-9);
        EXPECT_NEAR(bounds.size().y, 40, 1e-9);
        EXPECT_NEAR(bounds.size().z, c.index == 2 ? 0 : 5, 1e-9);

        MeshCellFiller f;
        cell.draw(f.renderer, RendererType::SoftwarePixel);
        const auto covered = f.sink->pixels(SinkRecord::Point);
        // Three percent is 96 pixels for the full frame and 48 for the triangle, room for the
        // pixels cut by an outline. The loop below allows one pixel beyond the frame on each side.
        EXPECT_NEAR(double(covered.size()), c.area, 0.03 * c.area);
        for (const auto& [x, y] : covered)
            ASSERT_TRUE(x >= 19 && x <= 101 && y >= 19 && y <= 61) << x << " " << y;
        // The renderer's system is given back.
        EXPECT_TRUE(f.renderer.fromLocalToWorld().forward() == Matrix3D());
    }
}

TEST(MeshCells, CellsOfOneObjectShareTheMaterialMadeFromItsOwn)
{
    Plant plant;
    plant.root = new CellSuite;
    auto* first = new Cell3ds(MeshCellFrame(), GFile(MeshCellFile().c_str()), 0);
    auto* second = new Cell3ds(MeshCellFrame(), GFile(MeshCellFile().c_str()), 0);
    auto* other = new Cell3ds(MeshCellFrame(), GFile(MeshCellFile().c_str()), 2);
    plant.root->insert(first);
    plant.root->insert(second);
    plant.root->insert(other);
    plant.prepare_cell_materials();
    const MaterialsTable* table = plant.get_materials();
    ASSERT_NE(table, nullptr);
    // Three cells give two materials, because the first two name the same file and the same
    // object. The label joins both, the path followed by "_0" or "_2", and so tells the objects of
    // one file apart.
    ASSERT_EQ(table->getCount(), 2);
    EXPECT_EQ(first->data.material, 0);
    EXPECT_EQ(second->data.material, 0);
    EXPECT_EQ(other->data.material, 1);
    EXPECT_EQ(first->getMaterial()->get_label(), GString((MeshCellFile() + "_0").c_str()));
    EXPECT_EQ(other->getMaterial()->get_label(), GString((MeshCellFile() + "_2").c_str()));
    // The material holds a copy of the object's 3DS material.
    const Shader* material = table->at(0);
    ASSERT_EQ(material->getCount(), 1);
    const auto* entries = g_cast<EmulatedMaterial3DS>(material->at(0));
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->entryCount(), 1);
    EXPECT_STREQ(entries->get_mat_entry(0)->get_name().c_str(), "Bark");
    // Drawing and preparing again change nothing.
    MeshCellFiller f;
    first->draw(f.renderer, RendererType::SoftwarePixel);
    plant.prepare_cell_materials();
    EXPECT_EQ(table->getCount(), 2);
    // Shows that the draw above really put out pixels, so the unchanged count is not the result of
    // a cell that drew nothing.
    EXPECT_FALSE(f.sink->pixels(SinkRecord::Point).empty());
}

TEST(MeshCells, RecordsReadTheObjectAndRefuseOneTheFileLacks)
{
    struct Case
    {
        int32_t index;
        bool valid;
    };
    // The file's last index is 2, so 5 lies past the end, while -1 names no object at all. The two
    // are told apart below.
    for (const Case& c : {Case{2, true}, Case{5, false}, Case{-1, false}})
    {
        SCOPED_TRACE(c.index);
        Cell3ds written;
        written.data = MeshCellFrame();
        written.fileName = GFile(MeshCellFile().c_str());
        written.objectIndex = c.index;
        written.backMaterial = 3;
        // This box agrees with neither the frame at (20, 20, 10) nor the mesh, so finding its
        // origin again at the end proves that it came from the record and was not worked out anew.
        written.box =
            GBox(Vector3D(1, 2, 3), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1));
        ompstream os;
        written.write(os);
        impstream is(os.buffer(), os.length());
        Plant plant;
        plant.root = new CellSuite;
        auto* cell = new Cell3ds;
        plant.root->insert(cell);
        cell->read(is);
        // Index, back material and file name come back even where no object can be shown; a
        // refused index is not replaced in the cell.
        EXPECT_EQ(cell->objectIndex, c.index);
        EXPECT_EQ(cell->backMaterial, 3);
        EXPECT_EQ(cell->fileName, written.fileName);
        EXPECT_EQ(cell->get_mesh() != nullptr, c.valid);
        plant.prepare_cell_materials();
        // Only a cell that shows an object enters a material.
        const MaterialsTable* table = plant.get_materials();
        // A plant without a single material may have no table, which counts as zero here.
        ASSERT_EQ(table ? table->getCount() : 0, c.valid ? 1 : 0);
        if (c.valid)
        {
            EXPECT_EQ(table->at(0)->get_label(), GString((MeshCellFile() + "_2").c_str()));
            continue;
        }
        // Index 5 was looked for and not found, so the cell is invalid. Index -1 asks for nothing
        // and leaves the cell valid, though it has no mesh either.
        EXPECT_EQ(cell->valid, c.index == 5 ? 0 : 1);
        MeshCellFiller f;
        cell->draw(f.renderer, RendererType::SoftwarePixel);
        EXPECT_TRUE(f.sink->pixels(SinkRecord::Point).empty());
        EXPECT_EQ(cell->bounding_box().getOrigin(), Vector3D(1, 2, 3));
    }
}
