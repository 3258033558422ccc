// Needles, leaves and materials on the test plant: the patterns grown at
// the selected stumps with their materials and sizes, what undo, redo and
// the release of the command do with the nodes, the leaves' turns, and the
// material command with its dialog answered by script.
#include "plugins/Cellsmith/tests/CellsmithFixture.h"

#include "plugins/Cellsmith/CellOperations.h"
#include "plugins/Cellsmith/TreeCommands.h"

#include "platform/program/DialogUser.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/HermitLeaf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace cellsmithtest;

namespace
{
struct Growth : PlantEditing
{
    void Choose(std::initializer_list<int> names)
    {
        Edit();
        for (CellSelectionRecord& r : Cells().get_records())
        {
            r.selected = false;
            for (int name : names)
                r.selected = r.selected || r.cell->data.material == name;
        }
        Cells().sync_indices();
    }
    /// The node in front of the named stump, or null.
    Cell* NodeBefore(int name, CellSuite* in = nullptr)
    {
        in = in ? in : plant->root;
        for (long i = 0; i < in->getCount(); ++i)
        {
            Cell* c = in->at(i);
            if (!Cellsmith::is_node(c) && c->data.material == name)
                return i > 0 && Cellsmith::is_node(in->at(i - 1)) ? in->at(i - 1) : nullptr;
            if (Cellsmith::is_node(c) && c->branch)
                if (Cell* below = NodeBefore(name, c->branch))
                    return below;
        }
        return nullptr;
    }
    long Materials() const
    {
        return plant->get_materials() ? plant->get_materials()->getCount() : 0;
    }
};

/// Every cell twice as large.
void Twice(CellSuite* suite)
{
    for (long k = 0; suite && k < suite->getCount(); ++k)
    {
        CellData& d = suite->at(k)->data;
        for (Axis* a : {&d.axes, &d.rest_axes})
        {
            a->x = a->x * 2.0;
            a->y = a->y * 2.0;
            a->z = a->z * 2.0;
        }
        Twice(suite->at(k)->branch);
    }
}

std::string Frame(const Axis& a)
{
    return std::to_string(a.x.x) + " " + std::to_string(a.x.y) + " " + std::to_string(a.y.z) + " " +
           std::to_string(a.z.x);
}
} // namespace

TEST_F(Growth, NeedlesGrowAtSelectedStumpsAndTheirNodesComeAndGoWithUndo)
{
    // The jump, the node and the last trunk cell are not grown on; the
    // stump in the side branch is.
    Choose({S1, J, N, B0});
    auto* fir = new InsertFirNeedlesCommand;
    ASSERT_TRUE(fir->Do());
    EXPECT_STREQ(Current(), "PlantEditorContext");
    // Each node takes the data of its stump.
    EXPECT_EQ(Names(plant->root), (std::vector<int>{S0, S1, S1, N, S2, S3}));
    EXPECT_EQ(Names(Find(N)->branch), (std::vector<int>{J, B0, B0, B1}));
    ASSERT_EQ(Materials(), 1);
    EXPECT_STREQ(plant->get_materials()->at(0)->get_label().c_str(), "Fir Needles");
    const TGPointer<Cell> trunkNode = NodeBefore(S1), sideNode = NodeBefore(B0);
    ASSERT_TRUE(trunkNode.get() && sideNode.get());
    for (Cell* node : {trunkNode.get(), sideNode.get()})
    {
        ASSERT_EQ(node->branch->getCount(), 2);
        EXPECT_STREQ(node->branch->at(0)->getMetaClass()->getName(), "JumpCell");
        auto* needles = g_cast<FuzzyCell>(node->branch->at(1));
        ASSERT_NE(needles, nullptr);
        EXPECT_EQ(needles->needleKind, FuzzyCell::AlongCell);
        EXPECT_EQ(needles->data.material, 0);
    }
    // A second time: the material is found again.
    Choose({S3});
    ASSERT_TRUE((new InsertFirNeedlesCommand)->Do());
    EXPECT_EQ(Materials(), 1);
    EXPECT_EQ(g_cast<FuzzyCell>(NodeBefore(S3)->branch->at(1))->data.material, 0);
    undo.Undo();

    // Undo takes every node out and keeps the stumps; redo puts the same
    // nodes back where they were.
    undo.Undo();
    EXPECT_EQ(Names(plant->root), (std::vector<int>{S0, S1, N, S2, S3}));
    EXPECT_EQ(Names(Find(N)->branch), (std::vector<int>{J, B0, B1}));
    EXPECT_NE(trunkNode.get(), nullptr) << "kept while undone";
    undo.Redo();
    Edit();
    EXPECT_EQ(NodeBefore(S1), trunkNode.get());
    EXPECT_EQ(NodeBefore(B0), sideNode.get());

    // Released while in force, nothing goes; released while undone, the
    // nodes go with their branches.
    undo.flush();
    EXPECT_EQ(NodeBefore(S1), trunkNode.get());
    Choose({S3});
    ASSERT_TRUE((new InsertFirNeedlesCommand)->Do());
    Edit();
    const TGPointer<Cell> third = NodeBefore(S3);
    const TGPointer<CellSuite> branch = third->branch;
    undo.Undo();
    undo.flush();
    EXPECT_EQ(third.get(), nullptr);
    EXPECT_EQ(branch.get(), nullptr);
}

TEST_F(Growth, PineClustersFollowThePlantsHeightAndLeavesRepeatTheirTurns)
{
    // A plant twice as large, twice as high, gets clusters twice as large.
    float sizes[2] = {};
    double widths[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        if (i == 1)
        {
            plant = MakePlant();
            Twice(plant->root);
            Walk(*plant);
            doc->insert(plant);
        }
        Choose({S1});
        auto* pine = new InsertPineNeedlesCommand;
        ASSERT_TRUE(pine->Do());
        sizes[i] = pine->size;
        EXPECT_FLOAT_EQ(pine->size, float(0.04 * plant->bounding_box().getZlen()));
        Edit();
        auto* cluster = g_cast<FuzzyCell>(NodeBefore(S1)->branch->at(1));
        ASSERT_NE(cluster, nullptr);
        EXPECT_EQ(cluster->needleKind, FuzzyCell::PineTuft);
        EXPECT_FLOAT_EQ(cluster->length, 1.0f);
        widths[i] = cluster->data.axes.y.length();
    }
    EXPECT_NEAR(sizes[1] / sizes[0], 2.0, 1e-4);
    EXPECT_NEAR(widths[1] / widths[0], 2.0, 1e-4);

    // Two insertions from the same start turn their leaves alike; another
    // start turns them otherwise.
    std::vector<std::string> frames;
    for (int32_t seed : {7, 7, 8})
    {
        Choose({S2});
        auto* leaves = new InsertLeavesCommand;
        leaves->seed = seed;
        ASSERT_TRUE(leaves->Do());
        Edit();
        auto* leaf = g_cast<HermitLeaf>(NodeBefore(S2)->branch->at(1));
        ASSERT_NE(leaf, nullptr);
        frames.push_back(Frame(leaf->data.rest_axes) + " " + std::to_string(leaf->Tx));
        undo.Undo();
    }
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_NE(frames[0], frames[2]);
    EXPECT_EQ(plant->get_materials()->find_by_label(GString("Leaves")), 1);
}

TEST_F(Growth, TheMaterialCommandGivesEachCellItsOwnMaterialBackOnUndo)
{
    plant->set_materials(new MaterialsTable);
    for (const char* label : {"Bark", "Moss"})
        plant->get_materials()->insert(new Shader(Shader::MaterialShader, label));
    Choose({S0, S1, S2});
    const std::vector<int> chosen = Chosen();
    auto* change = new ChangeCellMaterialCommand;
    change->new_material = 1;
    ASSERT_TRUE(change->Do());
    EXPECT_EQ(Names(plant->root), (std::vector<int>{1, 1, N, 1, S3}));
    undo.Undo();
    EXPECT_EQ(Names(plant->root), (std::vector<int>{S0, S1, N, S2, S3}));
    EXPECT_EQ(Chosen(), chosen);
    EXPECT_STREQ(Current(), "SelectCellsContext");

    // Through the dialog: it lists the plant's materials; Cancel stores
    // nothing, a line chosen with OK is given.
    const int steps = undo.get_current();
    std::vector<std::string> listed;
    const auto note = [&](HWND dialog)
    {
        HWND list = GetDlgItem(dialog, 1031);
        for (int i = 0; i < int(SendMessageA(list, LB_GETCOUNT, 0, 0)); ++i)
        {
            char text[64] = {};
            SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
            listed.push_back(text);
        }
    };
    const mrvtest::DialogRun cancelled = mrvtest::ActInDialog(
        [&](HWND dialog)
        {
            note(dialog);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        },
        [] { return Cellsmith::change_material(); });
    EXPECT_TRUE(cancelled.opened);
    EXPECT_FALSE(cancelled.result);
    EXPECT_EQ(listed, (std::vector<std::string>{"Bark", "Moss"}));
    EXPECT_EQ(undo.get_current(), steps);
    const mrvtest::DialogRun chosenLine = mrvtest::ActInDialog(
        [](HWND dialog)
        {
            SendMessageA(GetDlgItem(dialog, 1031), LB_SETCURSEL, 0, 0);
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        },
        [] { return Cellsmith::change_material(); });
    EXPECT_TRUE(chosenLine.result);
    EXPECT_EQ(Names(plant->root), (std::vector<int>{0, 0, N, 0, S3}));
    EXPECT_EQ(undo.get_current(), steps + 1);
}
