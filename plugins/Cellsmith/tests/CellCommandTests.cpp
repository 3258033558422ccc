// The selection, deletion, filter-switch and information commands on the
// test plant: what one undo step brings back, which removed cells the
// deletion releases, the filter's page following the switch, and what
// becomes of commands whose context or plant is gone.
#include "plugins/Cellsmith/tests/CellsmithFixture.h"

#include "plugins/Cellsmith/CellCommands.h"
#include "plugins/Cellsmith/CellOperations.h"

#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/program/MessageBoxAnswer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace cellsmithtest;

namespace
{
struct CellCommands : PlantEditing
{
    /// S1 and S3 of the trunk selected.
    void ChooseTwo()
    {
        Edit();
        Click(Middle(S1));
        Held ctrl({VK_CONTROL});
        Click(Middle(S3));
    }
    static bool Delete() { return (new DeleteCellsCommand)->Do(); }
};
} // namespace

TEST_F(CellCommands, DeletingTwoCellsOfASuiteAndUndoingPutsBothBackSelected)
{
    ChooseTwo();
    ASSERT_EQ(Chosen(), (std::vector<int>{S1, S3}));
    ASSERT_TRUE(Delete());
    EXPECT_EQ(Names(plant->root), (std::vector<int>{S0, N, S2}));
    EXPECT_TRUE(Chosen().empty());
    EXPECT_EQ(Cells().get_records().size(), 6u);
    EXPECT_STREQ(Current(), "SelectCellsContext");
    Undo();
    EXPECT_EQ(Names(plant->root), (std::vector<int>{S0, S1, N, S2, S3}));
    EXPECT_EQ(Chosen(), (std::vector<int>{S1, S3}));
    EXPECT_TRUE(Find(S3)->editor_record->selected);
    Redo();
    EXPECT_EQ(Names(plant->root), (std::vector<int>{S0, N, S2}));
    Undo();
    // Deleting a node takes its branch with it, and brings it back.
    Cells().clear_selection();
    Click(Middle(B0));
    Cells().get_records()[2].selected = true; // N
    Cells().sync_indices();
    ASSERT_TRUE(Delete());
    EXPECT_EQ(Names(plant->root), (std::vector<int>{S0, S1, S2, S3}));
    Undo();
    EXPECT_EQ(Names(Find(N)->branch), (std::vector<int>{J, B0, B1}));
}

TEST_F(CellCommands, ADeletionReleasesOnlyTheCellsThatNoSuiteHolds)
{
    struct Case
    {
        const char* what;
        bool undone;
        bool inserted; // a cell put in front of the trunk after the undo
    };
    for (const Case& c : {Case{"released while the deletion holds", false, false},
                          Case{"released after an undo", true, false},
                          Case{"released after an undo and an insertion", true, true}})
    {
        SCOPED_TRACE(c.what);
        plant = MakePlant();
        doc->insert(plant);
        ChooseTwo();
        TGPointer<Cell> s1(Find(S1)), s3(Find(S3));
        ASSERT_TRUE(Delete());
        if (c.undone)
            Undo();
        if (c.inserted)
            plant->root->at_insert(0, Stump(30, Vector3D(1, 0, 0)));
        // A new selection drops the redo list; else the buffer is emptied.
        if (c.undone)
            Cells().clear_selection();
        else
            undo.flush();
        EXPECT_EQ(s1.get() == nullptr, !c.undone);
        EXPECT_EQ(s3.get() == nullptr, !c.undone);
        if (c.inserted)
            EXPECT_EQ(Names(plant->root), (std::vector<int>{30, S0, S1, N, S2, S3}));
        // The tree is whole: every cell is walked and picked again.
        Walk(*plant);
        Click(Middle(S2));
        EXPECT_EQ(Chosen(), std::vector<int>{S2});
    }
}

TEST_F(CellCommands, ThePlantInformationCountsEveryCellOfASelectedPlantOnly)
{
    mrvtest::MessageBoxAnswer answer;
    Select({plant});
    const int steps = undo.get_current();
    EXPECT_TRUE((new GetPlantInfoCommand)->Do());
    ASSERT_EQ(answer.texts(), std::vector<std::string>{"Number of cells: 8"});
    EXPECT_EQ(answer.boxes()[0].type, MsgBox::Style(1024));
    EXPECT_EQ(undo.get_current(), steps);
    Select({Add(Vector3D(0, 0, 0))});
    EXPECT_FALSE((new GetPlantInfoCommand)->Do());
    EXPECT_EQ(answer.texts().size(), 1u);
}

TEST(CellCommandsAlone, ChangeNothingOnceTheirContextIsGone)
{
    std::unique_ptr<Plant, GStreamableDestroyer> plant(MakePlant());
    std::unique_ptr<SelectCellsCommand> select;
    {
        SelectCellsContext context;
        {
            // One built for a moment hands the editor back when it goes.
            SelectCellsContext passing;
            EXPECT_EQ(Cellsmith::selection_context(), &passing);
        }
        ASSERT_EQ(Cellsmith::selection_context(), &context);
        context.set_plant(plant.get(), false);
        context.get_selected() = {1};
        select = std::make_unique<SelectCellsCommand>(context);
        EXPECT_TRUE(select->execute_command());
        EXPECT_TRUE(context.get_records()[1].selected);
    }
    ASSERT_EQ(Cellsmith::selection_context(), nullptr);
    EXPECT_FALSE(select->execute_command());
    EXPECT_TRUE(select->Undo());
    EXPECT_TRUE(select->Redo());
    DeleteCellsCommand remove;
    EXPECT_FALSE(remove.execute_command());
    EXPECT_EQ(PlantEditing::Names(plant->root), (std::vector<int>{S0, S1, N, S2, S3}));
    // The context unlinked the cells when it went.
    EXPECT_EQ(plant->root->at(1)->editor_record, nullptr);
}

// Another editor takes a cell out of the listed plant and, later, puts it
// back: listed anew meanwhile, the cell keeps no link into the new records,
// and back in the plant it is a new cell.
TEST(CellCommandsAlone, ACellAnotherEditorTookOutKeepsNoLinkIntoTheNewRecords)
{
    std::unique_ptr<Plant, GStreamableDestroyer> plant(MakePlant());
    SelectCellsContext context;
    context.set_plant(plant.get(), false);
    Cell* taken = plant->root->at(1);
    ASSERT_NE(taken->editor_record, nullptr);
    plant->root->remove(taken);
    context.set_plant(plant.get(), false);
    EXPECT_EQ(taken->editor_record, nullptr);
    EXPECT_FALSE(Cellsmith::is_selected(taken));
    for (const CellSelectionRecord& r : context.get_records())
        EXPECT_NE(r.cell.get(), taken);
    plant->root->at_insert(1, taken);
    context.set_plant(plant.get(), true);
    ASSERT_NE(taken->editor_record, nullptr);
    EXPECT_EQ(taken->editor_record->cell.get(), taken);
    EXPECT_TRUE(Cellsmith::is_selected(taken));
    EXPECT_EQ(context.get_selected().size(), 1u);
}

TEST_F(CellCommands, APlantDeletedWhileListedIsNeverReadAgain)
{
    ChooseTwo();
    ASSERT_TRUE(Delete());
    selector.new_selection(SelectorItemList());
    G3D_Object::Scene()->remove(plant);
    GStreamable::destroy(plant);
    plant = nullptr;
    EXPECT_EQ(Cells().get_plant(), nullptr);
    for (const CellSelectionRecord& r : Cells().get_records())
    {
        EXPECT_EQ(r.cell.get(), nullptr);
        EXPECT_EQ(r.suite.get(), nullptr);
    }
    // Undoing the deletion and the selections, then redoing them, touches
    // nothing; the removed cells go with the buffer.
    for (int i = 0; i < 3; ++i)
        Undo();
    for (int i = 0; i < 3; ++i)
        Redo();
    SelectCellsCommand select(Cells());
    EXPECT_FALSE(select.isEnableUndo());
    EXPECT_FALSE(select.execute_command());
    undo.flush();
}

namespace
{
struct FilterPage : editorpages::EditorPages
{
    FilterAtStart filter;
};
} // namespace

TEST_F(FilterPage, TogglingTwiceLeavesTheSwitchAndThePageShowsIt)
{
    std::unique_ptr<Plant, GStreamableDestroyer> plant(MakePlant());
    GEditorHandler* node = Show(*plant, CellsSelectionFilterHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(PropertiesEditor::get_editor(), &editor);
    auto caption = [&]
    { return std::string(editor.handler_tree().GetItemText(node->get_tree_item())); };
    const std::string shown = caption();
    ASSERT_NE(shown.find(":ON"), std::string::npos) << shown;
    const bool* on = &CellsSelectionFilter::Get()->enabled;
    struct Step
    {
        const char* what;
        std::function<void()> run;
        bool on;
    };
    for (const Step& s :
         {
             Step{"toggled", [] { (new ToggleCellSelectionFilterCommand)->Do(); }, false},
             Step{"toggled again", [] { (new ToggleCellSelectionFilterCommand)->Do(); }, true},
             Step{"undone", [&] { undo.Undo(); }, false},
             Step{"redone", [&] { undo.Redo(); }, true},
         })
    {
        SCOPED_TRACE(s.what);
        s.run();
        EXPECT_EQ(*on, s.on);
        EXPECT_NE(caption().find(s.on ? ":ON" : ":OFF"), std::string::npos) << caption();
    }
    EXPECT_EQ(Steps(), 2);
}
