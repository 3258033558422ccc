// The routines that lay down and shape cells, on suites and plants made
// here: the frames of appended cells, the ends that make no cell, the taper
// of trunks and side branches, and materials found by their labels.
#include "plugins/Cellsmith/CellBuilding.h"
#include "plugins/Cellsmith/PlantCreator.h"

#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
void ExpectVector(const Vector3D& got, const Vector3D& want, double eps = 1e-9)
{
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

/// A trunk of stumps from the origin through the points, in a new plant.
std::unique_ptr<Plant> Trunk(std::initializer_list<Vector3D> points)
{
    std::unique_ptr<Plant> plant(Cellsmith::new_plant());
    CellData templ;
    templ.tree = plant.get();
    for (const Vector3D& p : points)
        EXPECT_NE(Cellsmith::append_cell(p, templ, *plant->root, "StumpCell"), nullptr);
    return plant;
}
} // namespace

TEST(CellBuilding, AppendedCellsContinueTheSuiteInTheFrameTheyTurnFrom)
{
    const std::unique_ptr<Plant> plant = Trunk({{4, 0, 0}, {4, 3, 0}});
    ASSERT_EQ(plant->root->getCount(), 2);
    const Cell& first = *plant->root->at(0);
    const Cell& second = *plant->root->at(1);
    EXPECT_EQ(first.getMetaClass(), &StumpCell::gMetaClass_);
    // The first cell: along its segment, cross axes half its length.
    ExpectVector(first.data.origin, {0, 0, 0});
    ExpectVector(first.data.apex, {4, 0, 0});
    ExpectVector(first.data.axes.x, {4, 0, 0});
    ExpectVector(first.data.axes.y, {0, 2, 0});
    ExpectVector(first.data.axes.z, {0, 0, 2});
    EXPECT_EQ(first.data.tree, plant.get());
    // The second: from the first one's end, its frame turned a quarter
    // about z, the cross axes kept as long as they were.
    ExpectVector(second.data.origin, {4, 0, 0});
    ExpectVector(second.data.apex, {4, 3, 0});
    ExpectVector(second.data.axes.x, {0, 3, 0});
    ExpectVector(second.data.axes.y, {-2, 0, 0});
    ExpectVector(second.data.axes.z, {0, 0, 2});
    EXPECT_EQ(second.data.previous, &first.data);
    EXPECT_EQ(first.data.cell, &first);
    ExpectVector(second.data.rest_axes.y, second.data.axes.y);

    // An end that does not move, or a class nobody registered, makes none.
    CellData templ;
    EXPECT_EQ(Cellsmith::append_cell({4, 3, 1e-13}, templ, *plant->root, "StumpCell"), nullptr);
    EXPECT_EQ(Cellsmith::append_cell({9, 9, 9}, templ, *plant->root, "NoSuchCell"), nullptr);
    EXPECT_EQ(plant->root->getCount(), 2);
}

TEST(CellBuilding, TaperingShrinksTheSectionsAlongTheBranchAndSideBranchesStartThinner)
{
    // Four cells of length 1: the branch is 4 long, the first cross axis
    // 0.5, so the base factor is 0.02 * 4 / 0.5.
    const std::unique_ptr<Plant> plant = Trunk({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    auto* side = new CellSuite;
    CellData templ;
    templ.tree = plant.get();
    for (double y : {1.0, 2.0, 3.0, 4.0})
        Cellsmith::append_cell({0, y, 0}, templ, *side, "StumpCell");
    auto* node = new Cell;
    node->branch = side;
    plant->root->at_insert(2, node);
    const double base = 0.02 * 4 / 0.5;
    Cellsmith::taper_radii(*plant->root);
    Cellsmith::taper_radii(*side);
    const int n = 4;
    for (int k = 1; k <= n; ++k)
    {
        SCOPED_TRACE(k);
        const double share = double(k) / n;
        const double f = (1 - share) * (1 + share) * base + 1e-11;
        const Cell& trunk = *plant->root->at(k <= 2 ? k - 1 : k);
        EXPECT_NEAR(trunk.data.rest_axes.y.length(), 0.5 * f, 1e-6);
        EXPECT_NEAR(trunk.data.axes.z.length(), 0.5 * f, 1e-6);
        EXPECT_NEAR(side->at(k - 1)->data.axes.y.length(), 0.5 * f * 0.7, 1e-6);
    }
    // The node keeps the factor of the cell before it.
    EXPECT_NEAR(node->data.axes.y.length(), 0.75 * base, 1e-6);

    // A suite of nodes only is left alone.
    CellSuite nodes;
    nodes.insert(new Cell);
    nodes.at(0)->data.axes.y = Vector3D(0, 3, 0);
    Cellsmith::taper_radii(nodes);
    ExpectVector(nodes.at(0)->data.axes.y, {0, 3, 0});
}

TEST(CellBuilding, AMaterialIsFoundByItsLabelOrMadeOnce)
{
    const std::unique_ptr<Plant> plant = Trunk({{1, 0, 0}, {2, 0, 0}});
    Cell& a = *plant->root->at(0);
    Cell& b = *plant->root->at(1);
    Cellsmith::ensure_default_material(*plant->root);
    ASSERT_EQ(plant->get_materials()->getCount(), 1);
    EXPECT_STREQ(plant->get_materials()->at(0)->get_label().c_str(), "Trunk: default");
    // A plant with materials gets no default, but its cells take index 0.
    a.data.material = b.data.material = 5;
    Cellsmith::ensure_default_material(*plant->root);
    EXPECT_EQ(plant->get_materials()->getCount(), 1);
    EXPECT_EQ(b.data.material, 0);

    Cellsmith::material_by_name(a, "Bark");
    Cellsmith::material_by_name(b, "Bark");
    EXPECT_EQ(plant->get_materials()->getCount(), 2);
    EXPECT_EQ(a.data.material, 1);
    EXPECT_EQ(b.data.material, 1);
    const Shader* bark = plant->get_materials()->at(1);
    EXPECT_STREQ(bark->get_label().c_str(), "Bark");
    EXPECT_EQ(bark->getCount(), 2) << "a Phong shader and a constant colour";
    // A cell without a plant keeps its material.
    StumpCell alone;
    Cellsmith::material_by_name(alone, "Bark");
    EXPECT_EQ(alone.data.material, -1);
}

TEST(CellBuilding, AnInsertionRecordMovesItsNodeEmptyBranchOrNotAndSkipsWhatIsGone)
{
    auto* holder = new CellSuite;
    holder->insert(new Cell);
    auto record = std::make_unique<BranchInsertion>();
    auto* node = new Cell;
    node->branch = new CellSuite; // an empty branch is undone and redone too
    record->node = node;
    record->branch = node->branch;
    record->holder = holder;
    record->index = 0;
    record->redo();
    ASSERT_EQ(holder->getCount(), 2);
    EXPECT_EQ(holder->at(0), node);
    record->undo();
    EXPECT_EQ(holder->indexOf(node), -1);
    record->redo();
    EXPECT_EQ(holder->indexOf(node), 0);
    // The holder goes, and the node with it: the record does nothing and
    // releases nothing.
    GStreamable::destroy(holder);
    EXPECT_EQ(record->node.get(), nullptr);
    EXPECT_EQ(record->holder.get(), nullptr);
    record->undo();
    record->redo();
    record.reset();
}
