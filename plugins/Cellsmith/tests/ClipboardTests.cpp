// Copying and pasting cells of the test plant: the routines that copy a
// selection into another plant and paste it in front of cells or as forks,
// and the clipboard commands with what their undo and redo bring back,
// the plant compared through its skeleton text.
#include "plugins/Cellsmith/tests/CellsmithFixture.h"

#include "plugins/Cellsmith/CellOperations.h"
#include "plugins/Cellsmith/CellPasting.h"
#include "plugins/Cellsmith/PlantSkeletonExporter.h"
#include "plugins/Cellsmith/TreeCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace cellsmithtest;

namespace
{
constexpr int X = 30, Y = 31;
/// A new node has no material.
constexpr int Node = -1;

struct Clipboard : PlantEditing
{
    /// The cells named selected, the context listing the plant.
    void Choose(std::initializer_list<int> names)
    {
        Edit();
        SelectCellsContext& c = Cells();
        for (CellSelectionRecord& r : c.get_records())
        {
            r.selected = false;
            for (int name : names)
                r.selected = r.selected || r.cell->data.material == name;
        }
        c.sync_indices();
    }
    /// The names of the clipboard's root cells.
    static std::vector<int> Held()
    {
        const Plant* held = Cellsmith::clipboard();
        return held ? Names(held->root) : std::vector<int>{-1};
    }
    std::string Dump() const { return Cellsmith::plant_skeleton(*plant); }
    static bool Run(AbstractCommand* command) { return command->Do(); }
};

/// A plant of two stumps X and Y.
std::unique_ptr<Plant> Source(bool cells = true)
{
    auto p = std::make_unique<Plant>();
    p->root = new CellSuite;
    if (cells)
        for (int name : {X, Y})
            p->root->insert(Stump(name, Vector3D(1, 0, 0)));
    return p;
}
} // namespace

TEST_F(Clipboard, CopiesHoldTheSelectedCellsAndPastesGoInFrontOfEachSelectedCell)
{
    // A branch without a selected cell leaves its node out; one with a
    // selected cell brings its node along.
    for (const auto& c : {std::pair{std::vector<int>{S1, S3}, std::vector<int>{S1, S3}},
                          std::pair{std::vector<int>{S1, B0}, std::vector<int>{S1, N}}})
    {
        Choose({c.first[0], c.first[1]});
        Plant target;
        EXPECT_EQ(Cellsmith::copy_selected_cells(plant->root, target), 5);
        EXPECT_EQ(Names(target.root), c.second);
        if (c.second[1] == N)
            EXPECT_EQ(Names(target.root->at(1)->branch), std::vector<int>{B0});
    }

    const std::unique_ptr<Plant> source = Source();
    Choose({S1, S3});
    Cellsmith::paste_cells(plant->root, source.get(), false);
    EXPECT_EQ(Names(plant->root), (std::vector<int>{S0, X, Y, S1, N, S2, X, Y, S3}));
    EXPECT_EQ(Names(source->root), (std::vector<int>{X, Y}));

    // As forks at a trunk cell and in the side branch: one node each, with
    // its own copy; an empty source gives a node with an empty branch.
    plant = MakePlant();
    doc->insert(plant);
    Choose({S0, B1});
    Cellsmith::paste_cells(plant->root, source.get(), true);
    ASSERT_EQ(Names(plant->root).size(), 6u);
    Cell* first = plant->root->at(0);
    Cell* second = Find(N)->branch->at(2);
    ASSERT_TRUE(Cellsmith::is_node(first) && Cellsmith::is_node(second));
    EXPECT_EQ(Names(first->branch), (std::vector<int>{X, Y}));
    EXPECT_EQ(Names(second->branch), (std::vector<int>{X, Y}));
    EXPECT_NE(first->branch->at(0), second->branch->at(0));
    EXPECT_EQ(second->branch->depth, Find(N)->branch->depth + 1);
    Choose({S3});
    Cellsmith::paste_cells(plant->root, Source(false).get(), true);
    ASSERT_TRUE(Cellsmith::is_node(plant->root->at(5)));
    EXPECT_EQ(plant->root->at(5)->branch->getCount(), 0);
}

TEST_F(Clipboard, TheCommandsUndoToTheClipboardAndTheCellsThatWereThere)
{
    // Copy A, copy B, undo: A again; redo: B.
    Choose({S1});
    ASSERT_TRUE(Run(new CopyCellsCommand));
    Choose({S2, S3});
    ASSERT_TRUE(Run(new CopyCellsCommand));
    EXPECT_EQ(Held(), (std::vector<int>{S2, S3}));
    Undo();
    EXPECT_EQ(Held(), std::vector<int>{S1});
    Redo();
    EXPECT_EQ(Held(), (std::vector<int>{S2, S3}));

    // Copy, paste, undo: the plant and the selection before the paste.
    Choose({S0});
    ASSERT_TRUE(Run(new CopyCellsCommand));
    Choose({S2, B1});
    const std::string before = Dump();
    const std::vector<int> chosen = Chosen();
    ASSERT_TRUE(Run(new PasteCellsCommand));
    EXPECT_EQ(Names(plant->root), (std::vector<int>{S0, S1, N, S0, S2, S3}));
    EXPECT_EQ(Names(Find(N)->branch), (std::vector<int>{J, B0, S0, B1}));
    EXPECT_EQ(Chosen(), (std::vector<int>{S0, S0})) << "the pasted cells come out selected";
    const std::string after = Dump();
    Undo();
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Chosen(), chosen);
    Redo();
    EXPECT_EQ(Dump(), after);
    Undo();

    // Fork paste at two cells: two nodes, the pasted cells selected.
    Choose({S1, S3});
    ASSERT_TRUE(Run(new ForkPasteCellsCommand));
    EXPECT_EQ(Names(plant->root), (std::vector<int>{S0, Node, S1, N, S2, Node, S3}));
    EXPECT_EQ(Chosen(), (std::vector<int>{Node, S0, Node, S0}));
    Undo();

    // Cut, undo: the cells are back and still held; a paste puts them in
    // again.
    Choose({S1});
    ASSERT_TRUE(Run(new CutCellsCommand));
    EXPECT_EQ(Names(plant->root), (std::vector<int>{S0, N, S2, S3}));
    EXPECT_EQ(Held(), std::vector<int>{S1});
    Undo();
    EXPECT_EQ(Names(plant->root), (std::vector<int>{S0, S1, N, S2, S3}));
    EXPECT_EQ(Held(), std::vector<int>{S1});
    Choose({S3});
    ASSERT_TRUE(Run(new PasteCellsCommand));
    EXPECT_EQ(Names(plant->root), (std::vector<int>{S0, S1, N, S2, S1, S3}));
    Undo();

    // Delete in the side branch, paste, undo both: the deleted cells come
    // back into the live branch.
    const std::string whole = Dump();
    Choose({B0, S2});
    ASSERT_TRUE((new DeleteCellsCommand)->Do());
    Choose({S3});
    ASSERT_TRUE(Run(new PasteCellsCommand));
    Undo();
    Undo();
    EXPECT_EQ(Dump(), whole);
    EXPECT_EQ(Names(Find(N)->branch), (std::vector<int>{J, B0, B1}));
}
