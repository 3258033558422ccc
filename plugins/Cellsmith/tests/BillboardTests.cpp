// Billboards and airbrush tufts hung on the test plant by scripted clicks,
// with the plant L-system module loaded for the billboard cell, and once
// without it: the default pictures in turn, a picked series loaded whole or
// as the one picture, and a tuft on its stalk.
#include "plugins/Cellsmith/tests/CellsmithFixture.h"

#include "plugins/Cellsmith/AddCellContexts.h"

#include "gui/pickers/GStandardDialog.h"
#include "platform/module.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/vegetation/FuzzyCell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace cellsmithtest;

namespace
{
/// The picture the chooser answers with; empty: Cancel.
std::string gChosen;
bool ChooseScripted(const char*, const char*, bool, GFile& file)
{
    if (gChosen.empty())
        return false;
    file = GFile(gChosen.c_str());
    return true;
}

struct Hanging : PlantEditing
{
    Hanging()
    {
        saved = GStandardDialog::ChooseFile;
        GStandardDialog::ChooseFile = &ChooseScripted;
        gChosen.clear();
        Select({plant});
    }
    ~Hanging() override { GStandardDialog::ChooseFile = saved; }
    /// A stalk and its cell from the start of the trunk's cell at x.
    Cell* Hang(const char* tool, int at_cell, double x)
    {
        UseTool(tool);
        Select({plant});
        contexts.onMouseMove(0, At(x + 0.2, -3), port);
        Click(At(x + 0.2, -3));
        Click(At(x, -2));
        Click(At(x, -3));
        long i = 1;
        // The node copies the cell's data, its name among them.
        while (i < plant->root->getCount() &&
               (plant->root->at(i)->data.material != at_cell || plant->root->at(i)->branch))
            ++i;
        if (i >= plant->root->getCount())
            return nullptr;
        Cell* node = plant->root->at(i - 1);
        if (!node->branch || node->branch->getCount() != 2)
            return nullptr;
        return node->branch->at(1);
    }
    MaterialsTable& Materials() { return *plant->get_materials(); }
    std::string Label(long i) { return Materials().at(i)->get_label().c_str(); }

    bool (*saved)(const char*, const char*, bool, GFile&) = nullptr;
};

/// The plant L-system module loaded while it lives.
struct SproutgramLoaded
{
    SproutgramLoaded() : module(LoadLibraryA(mrvtest::InProgramFolder("Sproutgram.mxm").c_str())) {}
    ~SproutgramLoaded()
    {
        if (module)
            FreeLibrary(module);
    }
    SproutgramLoaded(const SproutgramLoaded&) = delete;
    SproutgramLoaded& operator=(const SproutgramLoaded&) = delete;
    HMODULE module;
};

/// The module is loaded before the scene is made and freed after it is
/// gone: the cells of its classes die while their code is still there.
struct WithSproutgram : SproutgramLoaded, Hanging
{
};
} // namespace

// Runs before the module is first loaded in this program.
TEST_F(Hanging, WithoutTheLSystemModuleNoBillboardIsMade)
{
    const long materials = plant->get_materials() ? Materials().getCount() : 0;
    EXPECT_EQ(Hang("AddBillboardContext", S1, 2), nullptr);
    EXPECT_EQ(plant->get_materials() ? Materials().getCount() : 0, materials);
}

TEST_F(WithSproutgram, BillboardsTakeTheDefaultPicturesInTurnOrAPickedSeries)
{
    ASSERT_NE(module, nullptr);
    plant->set_materials(new MaterialsTable);
    Cell* first = Hang("AddBillboardContext", S1, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getMetaClass()->getName(), "FlipBoardCell");
    ASSERT_EQ(Materials().getCount(), 4);
    for (long i = 0; i < 4; ++i)
        EXPECT_EQ(Label(i), GString::Format("a%04ld.tif", i).c_str());
    const int a = first->data.material;
    Cell* second = Hang("AddBillboardContext", S3, 6);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->data.material, (a + 1) % 4);
    EXPECT_EQ(Materials().getCount(), 4);

    // A picked picture of a series: Yes loads every picture, No the one.
    const mrvtest::ScratchFolder folder;
    for (const char* name : {"leaf0000.tif", "leaf0001.tif", "leaf0002.tif"})
        std::fclose(std::fopen(folder.file(name).c_str(), "w"));
    gChosen = folder.file("leaf0001.tif");
    for (int answer : {IDYES, IDNO})
    {
        SCOPED_TRACE(answer);
        plant->set_materials(new MaterialsTable);
        mrvtest::MessageBoxAnswer asked(answer);
        ASSERT_NE(Cellsmith::next_billboard_material(*plant), -1);
        ASSERT_EQ(asked.texts().size(), 1u);
        EXPECT_EQ(asked.texts()[0], "There are 3 images numbered as a series.\nLoad all?");
        EXPECT_EQ(Materials().getCount(), answer == IDYES ? 3 : 1);
        EXPECT_EQ(Label(0), answer == IDYES ? "leaf0000.tif" : "leaf0001.tif");
    }
}

TEST_F(WithSproutgram, ATuftHangsOnItsStalkAsFuzzyFoliage)
{
    Cell* tuft = Hang("AddAirbrushContext", S1, 2);
    ASSERT_NE(tuft, nullptr);
    auto* fuzzy = g_cast<FuzzyCell>(tuft);
    ASSERT_NE(fuzzy, nullptr);
    EXPECT_EQ(fuzzy->needleCount, 10.0f);
    EXPECT_EQ(Label(tuft->data.material), "Airbrush");
    // The seed counts with the module, never from an address.
    const int32_t seed = fuzzy->seed;
    Cell* next = Hang("AddAirbrushContext", S3, 6);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(g_cast<FuzzyCell>(next)->seed, seed + 1);
}
