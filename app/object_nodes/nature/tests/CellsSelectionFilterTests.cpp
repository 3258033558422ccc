// The filter of cell picks: every cell passes while its switches are off,
// both depth limits are included, a class filter with nothing chosen takes
// nothing; its node under a plant reads the lists' choices back, and
// "Disable" runs the plant editor's toggle command only when that class is
// a command.
#include "app/object_nodes/nature/CellsSelectionFilter.h"

#include "app/AppResource.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "app/shader_nodes/CellsSelectionFilterPage.h"
#include "scene3d/actions/AbstractCommand.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/vegetation/Cell.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/SamplePlants.h"
#include "scene3d/vegetation/StumpCell.h"

#include <gtest/gtest.h>

#include <memory>

using editorpages::EditorPages;

namespace
{
/// The plant editor's toggle as a test brings it.
class FilterToggleProbe : public AbstractCommand
{
public:
    // Flips the shared filter's switch, so that a test can tell from `enabled` whether the command
    // ran.
    bool execute_command() override
    {
        CellsSelectionFilter::Get()->enabled = !CellsSelectionFilter::Get()->enabled;
        return true;
    }
    bool update_ui() override { return true; }
    G_DECLARE_META()
};
/// A class of that name that is no command.
class FilterToggleImpostor : public GObject
{
public:
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(FilterToggleProbe, AbstractCommand, nullptr)
G_IMPLEMENT_META(FilterToggleImpostor, GObject, nullptr)

namespace
{
/// The filter as the program starts, put back after each test.
struct CellFilter : EditorPages
{
    CellFilter() { Reset(); }
    ~CellFilter() override { Reset(); }
    // The filter is one object shared by the whole program, so a setting left by one test would
    // reach the next. The class list is kept, because a test may reset after a node has filled it
    // and still look classes up in it.
    static void Reset()
    {
        CellsSelectionFilter& filter = *CellsSelectionFilter::Get();
        const GClassDictionary classes = filter.classes;
        // Assigned in place rather than replaced, so the reference held by the fixture stays
        // valid.
        filter = CellsSelectionFilter();
        filter.classes = classes;
    }
    CellsSelectionFilter& filter = *CellsSelectionFilter::Get();
};

// A sample plant with three materials. Their order matters: Bark is 0, Leaf 1 and Moss 2, and the
// tests choose materials by these numbers.
std::unique_ptr<Plant, GStreamableDestroyer> FilterPlant()
{
    std::unique_ptr<Plant, GStreamableDestroyer> plant(SamplePlants::Build(0));
    auto* table = new MaterialsTable;
    for (const char* label : {"Bark", "Leaf", "Moss"})
        table->insert(new Shader(Shader::MaterialShader, label));
    plant->set_materials(table);
    return plant;
}
} // namespace

TEST_F(CellFilter, OffSwitchesPassEveryCellAndOnesWithNothingChosenTakeNone)
{
    CellsSelectionFilterHandler node; // fills the classes
    ASSERT_FALSE(filter.classes.isEmpty());
    StumpCell cell;
    // The cell has material 2 while 0 is the one chosen below, and depth 1000 lies outside 5 to 6,
    // so a check that ignored its switch would refuse the cell.
    cell.data.material = 2;
    // Whatever the lists hold.
    filter.selected_types.append(99);
    filter.selected_materials.append(0);
    filter.min_depth = 5;
    filter.max_depth = 6;
    EXPECT_TRUE(filter.filter_by_type(&cell));
    EXPECT_TRUE(filter.filter_by_material(&cell));
    EXPECT_TRUE(filter.filter_by_depth(&cell, 1000));

    Reset();
    // After the reset the choices are empty and the depth limits are back at 0 and 1000, so 0 and
    // 1000 pass while -1 and 1001 fail.
    filter.type_filter_on = filter.material_filter_on = filter.depth_filter_on = true;
    for (int depth : {0, 1000})
        EXPECT_TRUE(filter.filter_by_depth(&cell, depth)) << depth;
    EXPECT_FALSE(filter.filter_by_depth(&cell, 1001));
    EXPECT_FALSE(filter.filter_by_depth(&cell, -1));
    EXPECT_FALSE(filter.filter_by_type(&cell));
    EXPECT_FALSE(filter.filter_by_material(&cell));

    // The choices are stored as numbers: a type is its index in the class list, a material is
    // compared with the cell's own material number.
    filter.selected_types.append(filter.classes.indexOf(&StumpCell::gMetaClass_));
    filter.selected_materials.append(2);
    EXPECT_TRUE(filter.filter_by_type(&cell));
    EXPECT_TRUE(filter.filter_by_material(&cell));
    cell.data.material = 1;
    EXPECT_FALSE(filter.filter_by_material(&cell));
}

TEST_F(CellFilter, ThePlantsNodeShowsTheFilterAndReadsTheChoicesBack)
{
    auto plant = FilterPlant();
    GEditorHandler* node = Show(*plant, CellsSelectionFilterHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->get_object(), plant.get());
    EXPECT_EQ(node->get_menu_idr(), unsigned(IDR_PE_CELLS_FILTER_MENU));
    auto* page = dynamic_cast<CellsSelectionFilterPage*>(Page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->classes().GetCount(), filter.classes.getCount());
    ASSERT_EQ(page->materials().GetCount(), 3);
    CString text;
    page->materials().GetText(2, text);
    EXPECT_STREQ(text, "Moss");
    EXPECT_EQ(page->expansion().GetCurSel(), 0);
    EXPECT_EQ(Checked(IDC_CSF_MULTIPLE), 1);
    EXPECT_NEAR(Number(IDC_CSF_MAX_DEPTH), 1000, 0);
    // The three switches start off, so the lists and depth limits they govern start grey.
    for (unsigned id : {unsigned(IDC_CSF_CLASSES), unsigned(IDC_CSF_MATERIALS),
                        unsigned(IDC_CSF_MIN_DEPTH), unsigned(IDC_CSF_MAX_DEPTH)})
        EXPECT_FALSE(Enabled(id)) << id;

    // A switch clicked enables what it governs at once.
    Click(IDC_CSF_BY_MATERIAL);
    EXPECT_TRUE(Enabled(IDC_CSF_MATERIALS));
    // The click alone has changed the filter; get_data has not run yet.
    EXPECT_TRUE(filter.material_filter_on);

    page->classes().SetSel(1, TRUE);
    page->classes().SetSel(3, TRUE);
    page->materials().SetSel(2, TRUE);
    page->expansion().SetCurSel(CellsSelectionFilter::ExpandToSubTree);
    ASSERT_EQ(node->get_data(*page), 1);
    // Rows 1 and 3 come back as types 1 and 3 although the class switch is still off: get_data
    // reads the choice whether or not it is in force.
    ASSERT_EQ(filter.selected_types.getCount(), 2);
    EXPECT_EQ(filter.selected_types.at(0), 1);
    EXPECT_EQ(filter.selected_types.at(1), 3);
    ASSERT_EQ(filter.selected_materials.getCount(), 1);
    EXPECT_EQ(filter.selected_materials.at(0), 2);
    EXPECT_EQ(filter.expand_mode, CellsSelectionFilter::ExpandToSubTree);

    // Shown again as chosen.
    node->set_data(*page);
    EXPECT_EQ(page->classes().GetSelCount(), 2);
    // GetSel answers a positive number for a selected row, 0 for an unselected one and -1 on
    // failure.
    EXPECT_GT(page->materials().GetSel(2), 0);
    EXPECT_EQ(page->expansion().GetCurSel(), CellsSelectionFilter::ExpandToSubTree);

    // Only plants.
    CellsSelectionFilterHandler other;
    other.set_object(plant.get());
    EXPECT_EQ(other.get_object(), plant.get());
    // With a null object get_data answers 0 for the same page that the plant's node accepted.
    other.set_object(nullptr);
    EXPECT_EQ(other.get_data(*page), 0);
}

TEST_F(CellFilter, DisableRunsThePlantEditorsToggleOnlyWhenItIsACommand)
{
    CellsSelectionFilterHandler node;
    // Without the plug-in nothing changes, twice.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(node.turn_off(0), 0);
    EXPECT_TRUE(filter.enabled);
    {
        // Lives just for this block, so the impostor is gone before the real toggle takes the same
        // name.
        GMetaClass impostor(FilterToggleImpostor::gMetaClass_, "ToggleCellSelectionFilterCommand");
        EXPECT_EQ(node.turn_off(0), 0);
        EXPECT_TRUE(filter.enabled);
    }
    GMetaClass toggle(FilterToggleProbe::gMetaClass_, "ToggleCellSelectionFilterCommand");
    // An argument of 1 asks and 0 switches; the answer is 1 while the filter is off. The filter
    // starts enabled, so the four calls answer 0, 1, 1, 0 and leave it enabled again.
    EXPECT_EQ(node.turn_off(1), 0);
    EXPECT_EQ(node.turn_off(0), 1);
    EXPECT_FALSE(filter.enabled);
    EXPECT_EQ(node.turn_off(1), 1);
    EXPECT_EQ(node.turn_off(0), 0);
    EXPECT_TRUE(filter.enabled);
}
