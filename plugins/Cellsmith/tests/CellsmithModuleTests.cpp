// The module: the classes it registers, in the order of its class table
// and under their bases, the help of its contexts, its display names and
// the icons of its actions.
#include "plugins/Cellsmith/AddCellContexts.h"
#include "plugins/Cellsmith/CellCommands.h"
#include "plugins/Cellsmith/CellManipulationContexts.h"
#include "plugins/Cellsmith/CellsmithModule.h"
#include "plugins/Cellsmith/CellsmithResource.h"
#include "plugins/Cellsmith/PlantCreator.h"
#include "plugins/Cellsmith/PlantEditorContext.h"
#include "plugins/Cellsmith/SelectCellsContext.h"
#include "plugins/Cellsmith/TreeCommands.h"

#include "base/GRTTIObject.h"
#include "gui/NamesMapper.h"
#include "platform/module.h"
#include "scene3d/actions/ActionIconList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Callback for GMetaClass::ForEach, which also visits classes of other modules; the module handle
// picks out this one's. The untyped data must be a vector of strings, since it is cast without a
// check, and names are added in the order of the visit.
void NoteCellsmithClass(const GMetaClass& meta, void* data)
{
    if (meta.getModule() == g_hCellsmithModule)
        static_cast<std::vector<std::string>*>(data)->push_back(meta.getName());
}
} // namespace

TEST(CellsmithModule, RegistersItsClassesInOrderUnderTheirBases)
{
    // The order of the rows is part of the test, because the names are later compared as a
    // sequence. A class added to the module needs a row at its place in the class table, with its
    // direct base beside it.
    const struct
    {
        const char* name;
        const char* base;
    } rows[] = {
        {"CellScaleDeformer", "CellOscillations"},
        {"CellScaleHandler", "CellOscillationsHandler"},
        {"ToggleCellSelectionFilterCommand", "GeneralCommand"},
        {"GetPlantInfoCommand", "GeneralCommand"},
        {"InsertBranchesCommand", "GeneralCommand"},
        {"InsertFirNeedlesCommand", "InsertBranchesCommand"},
        {"InsertPineNeedlesCommand", "InsertFirNeedlesCommand"},
        {"InsertLeavesCommand", "InsertFirNeedlesCommand"},
        {"DeleteCellsCommand", "GeneralCommand"},
        {"SelectCellsCommand", "GeneralCommand"},
        {"ShiftCellsCommand", "DeleteCellsCommand"},
        {"BendCellsCommand", "ShiftCellsCommand"},
        {"ScaleCellsCommand", "BendCellsCommand"},
        {"RotateCellsCommand", "BendCellsCommand"},
        {"CopyCellsCommand", "GeneralCommand"},
        {"CutCellsCommand", "DeleteCellsCommand"},
        {"PasteCellsCommand", "SelectCellsCommand"},
        {"ForkPasteCellsCommand", "PasteCellsCommand"},
        {"ChangeCellMaterialCommand", "GeneralCommand"},
        {"PlantCreatorContext", "SelectionContext"},
        {"PlantCreator", "G3D_Creator"},
        {"PlantEditorContext", "SelectionContext"},
        {"AddBranchContext", "PlantEditorContext"},
        {"AddBillboardContext", "AddBranchContext"},
        {"AddAirbrushContext", "AddBillboardContext"},
        {"SelectCellsContext", "SelectionContext"},
        {"ShiftCellsContext", "G3DObjectMoveContext"},
        {"BendCellsContext", "G3DObjectMoveContext"},
        {"ScaleCellsContext", "G3DObjectScaleContext"},
        {"RotateCellsContext", "G3DObjectRotateContext"},
        {"PlantEditorToolPalette", "GObject"},
        {"PSXPlantsExporter", "G3D_Exporter"},
    };
    std::vector<std::string> names;
    GMetaClass::ForEach(&NoteCellsmithClass, &names);
    std::vector<std::string> expected;
    for (const auto& row : rows)
    {
        expected.push_back(row.name);
        const GMetaClass* meta = GMetaClass::FindByName(row.name);
        // These assertions are fatal because the lines after them follow the pointers; a missing
        // class ends the test here with its name instead of crashing.
        ASSERT_NE(meta, nullptr) << row.name;
        ASSERT_NE(meta->getBase(), nullptr) << row.name;
        EXPECT_STREQ(meta->getBase()->getName(), row.base);
        // Built by name, as menus and the palette build them.
        std::unique_ptr<GRTTIObject> built(GMetaClass::BuildByName(row.name));
        ASSERT_NE(built, nullptr) << row.name;
        // Compares the pointers, not the names: the built object must report the very meta class
        // found by name. A class that lacks its own meta class and answers with its base's would
        // fail here.
        EXPECT_EQ(built->getMetaClass(), meta);
    }
    // The loop above proves that each listed class exists; this comparison also catches a
    // registered class that has no row, a class registered twice and a changed order.
    EXPECT_EQ(names, expected);

    char table[256] = {0};
    // LoadStringA returns the number of characters copied and 0 when there is no such string, so a
    // positive result means that the table was found.
    ASSERT_GT(LoadStringA(g_hCellsmithModule, IDS_CELLSMITH_NAMES, table, sizeof table), 0);
    EXPECT_STREQ(table, "CellScaleDeformer=(Cell Scale ) CellScaleHandler=(Cell Scale:) ");
    // The name table is a single string; the next identifier must stay empty.
    EXPECT_EQ(LoadStringA(g_hCellsmithModule, IDS_CELLSMITH_NAMES + 1, table, sizeof table), 0);
}

TEST(CellsmithModule, ContextsAnswerTheirHelpAndActionsTheirTextsAndIcons)
{
    PlantEditorContext editor;
    SelectionContext plain;
    // The one live selection context is the fixture-free one made here.
    SelectCellsContext cells;
    EXPECT_EQ(editor.GetHelpID(), 40002u);
    // Compared with a plain SelectionContext and not with a number, so the check holds whatever
    // the base answers: the cell selection brings no help topic of its own.
    EXPECT_EQ(cells.GetHelpID(), plain.GetHelpID());
    // Constructing the context is enough to make it the one that selection_context() returns; no
    // tool has been activated here.
    EXPECT_EQ(Cellsmith::selection_context(), &cells);

    PlantCreatorContext creator;
    EXPECT_EQ(creator.GetHelpID(), 40001u);
    AddBranchContext branch;
    AddBillboardContext billboard;
    AddAirbrushContext airbrush;
    // The casts give the list one element type, pointer to AddBranchContext, which the compiler
    // could not deduce from three different classes.
    for (const AddBranchContext* adding : {&branch, static_cast<AddBranchContext*>(&billboard),
                                           static_cast<AddBranchContext*>(&airbrush)})
        EXPECT_EQ(adding->GetHelpID(), 40002u);
    ShiftCellsContext shift;
    BendCellsContext bend;
    ScaleCellsContext scale;
    RotateCellsContext rotate;
    EXPECT_EQ(rotate.GetHelpID(), plain.GetHelpID());

    // The texts checked below are expected to be bare class names, so the mapper is reset before
    // the first of them is asked for.
    NamesMapper::Reset();
    GetPlantInfoCommand info;
    DeleteCellsCommand remove;
    ToggleCellSelectionFilterCommand toggle;
    SelectCellsCommand select;
    InsertBranchesCommand branches;
    InsertFirNeedlesCommand fir;
    InsertPineNeedlesCommand pine;
    InsertLeavesCommand leaves;
    CopyCellsCommand copy;
    CutCellsCommand cut;
    PasteCellsCommand paste;
    ForkPasteCellsCommand fork;
    ChangeCellMaterialCommand material;
    // Rows with two values leave text null, which stands for the class name. The creator alone has
    // a text of its own, "Plant". Some actions share a bitmap, such as paste and fork paste.
    const struct
    {
        AbstractAction* action;
        unsigned bitmap;  // 0: none
        const char* text; // null: the class name
    } cases[] = {{&info, IDB_INFO},
                 {&remove, IDB_DELETE},
                 {&toggle, 0},
                 {&select, IDB_SELECT},
                 {&editor, 0},
                 {&cells, IDB_SELECT},
                 {&branches, 0},
                 {&fir, IDB_FIR_NEEDLES},
                 {&pine, IDB_PINE_NEEDLES},
                 {&leaves, IDB_ADD_LEAF},
                 {&copy, IDB_COPY},
                 {&cut, IDB_CUT},
                 {&paste, IDB_PASTE},
                 {&fork, IDB_PASTE},
                 {&material, IDB_MATERIAL},
                 {&branch, IDB_ADD_BRANCH},
                 {&billboard, IDB_ADD_FBOARD},
                 {&airbrush, IDB_AIR_BRUSH},
                 {&shift, IDB_SHIFT},
                 {&bend, IDB_BEND},
                 {&scale, IDB_SCALE},
                 {&rotate, IDB_ROTATE},
                 {&creator, IDB_PLANT_CREATOR, "Plant"}};
    for (const auto& c : cases)
    {
        const char* name = c.text ? c.text : c.action->getMetaClass()->getName();
        // No entry in the name table: each text is the class name.
        EXPECT_STREQ(c.action->ai_tooltip(nullptr, true), name);
        EXPECT_STREQ(c.action->ai_menuitem(nullptr, true), name);
        EXPECT_STREQ(c.action->ai_statusbar(nullptr, true), name);
        EXPECT_STREQ(c.action->ai_description(nullptr, true), name);
        ActionIconList* icons = c.action->ai_icon_list();
        ASSERT_NE(icons, nullptr) << name;
        EXPECT_EQ(icons->hinstance, g_hCellsmithModule) << name;
        // An action without a bitmap still returns a list, with the module set but no icons in it.
        // The pass ends here because the checks below need a first icon.
        if (c.bitmap == 0)
        {
            EXPECT_EQ(icons->getCount(), 0) << name;
            continue;
        }
        ASSERT_GE(icons->getCount(), 1) << name;
        // The action manager puts the icons of its folder's files first.
        long own = 0;
        // Stops at the first icon that does not come from a file. With two file icons before the
        // module's own, own goes 0, 1, 2. Testing own + 1 against the count keeps the index valid
        // even if the whole list is file based; the identifier check then decides.
        while (own + 1 < icons->getCount() && icons->at(own)->isFileBased())
            ++own;
        EXPECT_EQ(icons->at(own)->getId(0), c.bitmap) << name;
        const bool creator = c.bitmap == IDB_PLANT_CREATOR;
        // The creator's icon is square and has its own size constant, while the other actions
        // share one width and height. Asking for the size that belongs to the action matters,
        // since the icon must come back non-null.
        const int width = creator ? Cellsmith::kCreatorIconSize : Cellsmith::kIconWidth;
        const int height = creator ? Cellsmith::kCreatorIconSize : Cellsmith::kIconHeight;
        EXPECT_NE(c.action->ai_icon(width, height, 0, true), nullptr) << name;
    }
    // A command's mask: the cell edits refresh the views of their children
    // and the view ports' layers; the others keep the default.
    const std::vector<AbstractCommand*> edits = {&remove, &branches, &fir,  &pine,    &leaves,
                                                 &cut,    &paste,    &fork, &material};
    // Cut is derived from delete, and the needle and leaf commands from the branch insertion, so
    // an override in one base can change several of these masks at once.
    for (AbstractCommand* edit : edits)
        EXPECT_EQ(edit->get_mask(), 0x1000003Du) << edit->getMetaClass()->getName();
    // The default is read from a fresh GeneralCommand, so these two checks follow the base if its
    // mask changes. Plant info and copy leave the plant's cells as they are.
    EXPECT_EQ(info.get_mask(), GeneralCommand().get_mask());
    EXPECT_EQ(copy.get_mask(), GeneralCommand().get_mask());
    // The paste command settles whether it can be undone when it is built, from what the selection
    // context holds at that moment. The context made above has no plant, so undo is off.
    EXPECT_FALSE(paste.isEnableUndo()) << "built while the context lists no plant";
    EXPECT_TRUE(fir.keep_scale);
    // The pine command derives from the fir command but does not keep its keep_scale setting, so a
    // change to the fir defaults has to be checked against the derived commands too.
    EXPECT_FALSE(pine.keep_scale);
    EXPECT_FLOAT_EQ(fir.size, 10.0f);
    // Cut holds its copy as a child command, so the count is 1 before anything has run.
    EXPECT_EQ(cut.getCount(), 1) << "the copy that runs first";
    EXPECT_FALSE(info.isEnableUndo());
}
