// The nodes of a plant's oscillation deformers: values stored in the
// deformers' units and shown in the pages' (also by the curves), a time
// coherence of 0 refused, the cell kinds and the materials of the plant
// above offered, "Disable", and the edited plant rebuilt only on a change.
#include "app/object_nodes/nature/OscillationHandlers.h"

#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/PlantHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "gui/NamesMapper.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/vegetation/OscillationsDeformer.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/SamplePlants.h"
#include "scene3d/vegetation/StumpCell.h"

#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using editorpages::EditorPages;
using editorpages::Prompts;

namespace
{
// Adds to the editor fixture what these pages need besides number fields: combo boxes, the items
// of the curve editor, and a selection for the plant being edited.
struct OscillationNodes : EditorPages
{
    /// The curve items of the current node.
    std::vector<TrackServiceItem*> Curves(TrackServiceCollection& items)
    {
        // The items are put into the caller's collection and the returned list only points at
        // them, so the collection has to live as long as the list is used.
        editor.get_current_handler()->map_tracks_to_dividers(&items);
        std::vector<TrackServiceItem*> list;
        for (long i = 0; i < items.getCount(); ++i)
            list.push_back(items.at(i));
        return list;
    }
    /// What the curve editor shows of the object's value.
    static double Shown(TrackServiceItem& item)
    {
        // The track first takes the object's present value as its key at time 0; the divider then
        // turns the track's value into the unit of the page. Without the first step the result
        // could be a key from before the last edit.
        item.get_track()->set_key_from_object(0);
        return item.get_divider()->get_value(item.get_track(), 0);
    }
    std::string ComboText(unsigned id, int index)
    {
        CWnd* box = Control(id);
        if (!box)
            return {};
        // Zeroed, so an index the box does not have leaves an empty string instead of whatever was
        // in the buffer.
        char text[256] = {};
        box->SendMessage(CB_GETLBTEXT, WPARAM(index), LPARAM(text));
        return text;
    }
    int ComboCount(unsigned id)
    {
        CWnd* box = Control(id);
        // A missing box gives -1, which cannot be mistaken for a box with 0 entries.
        return box ? int(box->SendMessage(CB_GETCOUNT, 0, 0)) : -1;
    }
    /// The entry chosen and the page applied.
    int Choose(unsigned id, int index)
    {
        // Setting the selection by message sends the dialog no notice of a change, so the page is
        // applied by hand right after it.
        Control(id)->SendMessage(CB_SETCURSEL, WPARAM(index), 0);
        return editor.get_current_handler()->get_data(*Page());
    }
    void Select(G3D_Object& object)
    {
        G3D_Object_List objects;
        objects.insert(&object);
        SelectorItemList chosen;
        chosen = objects;
        selector.new_selection(chosen);
    }
};

/// A sample plant with three named materials.
std::unique_ptr<Plant, GStreamableDestroyer> MaterialPlant()
{
    std::unique_ptr<Plant, GStreamableDestroyer> plant(SamplePlants::Build(0));
    auto* table = new MaterialsTable;
    // The order fixes the indices the tests rely on: Bark is 0, Leaf 1 and Moss 2.
    for (const char* label : {"Bark", "Leaf", "Moss"})
        table->insert(new Shader(Shader::MaterialShader, label));
    plant->set_materials(table);
    return plant;
}
} // namespace

TEST_F(OscillationNodes, PageValuesAreStoredInTheDeformersUnitsAndAZeroCoherenceIsRefused)
{
    // Both kinds of deformer go through the same steps. They differ in the unit of the amplitude,
    // where a typed 250 is stored as 0.25 for the trunk and as 250 for the cells, and in the
    // curves they list.
    TrunkOscillations trunk;
    CellOscillations cells;
    struct Row
    {
        OscillationsDeformer* deformer;
        const GMetaClass* handler;
        unsigned amplitude, spatial, time;
        double storedAmplitude;
        std::vector<std::string> curves;
    } rows[] = {{&trunk,
                 &TrunkOscillationsHandler::gMetaClass_,
                 IDC_TRUNK_AMPLITUDE,
                 IDC_TRUNK_SPATIAL_COHERENCE,
                 IDC_TRUNK_TIME_COHERENCE,
                 0.25,
                 {"Amplitude", "Spectrum Decal", "Time Scale ", "Spatial Coherence"}},
                {&cells,
                 &CellOscillationsHandler::gMetaClass_,
                 IDC_CO_AMPLITUDE,
                 IDC_CO_SPATIAL_COHERENCE,
                 IDC_CO_TIME_COHERENCE,
                 250.0,
                 {"Amplitude", "Time Scale ", "Spatial Coherence", "Bias", "Azimuth "}}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.handler->getName());
        ASSERT_NE(Show(*row.deformer, *row.handler), nullptr);
        ASSERT_TRUE(Enter(row.amplitude, "250"));
        ASSERT_TRUE(Enter(row.time, "30"));
        ASSERT_TRUE(Enter(row.spatial, "200"));
        // Read only after all three entries, so this also shows that a later field does not
        // disturb what an earlier one stored: 30 is kept as a velocity of 0.5 and 200 as a length
        // of 0.2.
        EXPECT_DOUBLE_EQ(row.deformer->amplitude, row.storedAmplitude);
        EXPECT_DOUBLE_EQ(row.deformer->velocity, 0.5);
        EXPECT_DOUBLE_EQ(row.deformer->length, 0.2);

        ASSERT_NE(Show(*row.deformer, *row.handler), nullptr);
        EXPECT_NEAR(Number(row.amplitude), 250.0, 1e-9);
        EXPECT_NEAR(Number(row.time), 30.0, 1e-9);
        EXPECT_NEAR(Number(row.spatial), 200.0, 1e-9);
        TrackServiceCollection items;
        const std::vector<TrackServiceItem*> curves = Curves(items);
        ASSERT_EQ(curves.size(), row.curves.size());
        for (size_t i = 0; i < curves.size(); ++i)
            EXPECT_STREQ(curves[i]->get_name().c_str(), row.curves[i].c_str()) << i;
        EXPECT_NEAR(Shown(*curves[0]), 250.0, 1e-9);
        // The spatial coherence is the fourth of the trunk's four curves but the third of the
        // cells' five, so the length of the list tells which index to use.
        EXPECT_NEAR(Shown(*curves[curves.size() == 4 ? 3 : 2]), 200.0, 1e-9);

        // No wave speed comes of a time coherence of 0.
        const int steps = Steps();
        // Counted just before the entry, since earlier rows may have prompted already; only the
        // difference matters.
        const int prompts = Prompts();
        Enter(row.time, "0");
        EXPECT_EQ(Prompts(), prompts + 1);
        EXPECT_DOUBLE_EQ(row.deformer->velocity, 0.5);
        // A refused entry must not add a step either, as nothing was changed that could be taken
        // back.
        EXPECT_EQ(Steps(), steps);
    }
}

TEST_F(OscillationNodes, ACellAzimuthIsStoredAQuarterTurnAheadAndShownBack)
{
    CellOscillations cells;
    const struct
    {
        const char* typed;
        // The stored angle is the typed one plus 90, less 360 only when the sum goes beyond a full
        // turn: 300 gives 390 and so 30, while 270 gives 360 and stays 360. On the way back 30 -
        // 90 = -60 has to show as 300.
        double stored;
    } turns[] = {{"300", 30.0}, {"0", 90.0}, {"270", 360.0}, {"180", 270.0}};
    for (const auto& turn : turns)
    {
        SCOPED_TRACE(turn.typed);
        ASSERT_NE(Show(cells, CellOscillationsHandler::gMetaClass_), nullptr);
        ASSERT_TRUE(Enter(IDC_CO_AZIMUTH, turn.typed));
        EXPECT_DOUBLE_EQ(cells.azimuth, turn.stored);
        ASSERT_NE(Show(cells, CellOscillationsHandler::gMetaClass_), nullptr);
        EXPECT_NEAR(Number(IDC_CO_AZIMUTH), std::stod(turn.typed), 1e-9);
    }
}

TEST_F(OscillationNodes, ACellNodeOffersTheCellKindsAndThePlantsMaterials)
{
    auto plant = MaterialPlant();
    CellOscillations cells;
    GEditorHandler* node = Show(cells, CellOscillationsHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    auto& handler = static_cast<CellOscillationsHandler&>(*node);

    // The kinds a deformer can name, the bases left out.
    const GClassDictionary& kinds = CellOscillationsHandler::CellKinds();
    // The box and the dictionary must agree in count and order, because an index into one is used
    // as an index into the other below.
    ASSERT_EQ(ComboCount(IDC_CO_ELEMENT_TYPE), kinds.getCount());
    for (const char* base : {"Cell", "ShadedCell", "RoadCell", "Cell3ds"})
        EXPECT_FALSE(kinds.contains(GMetaClass::FindByName(base))) << base;
    const int stump = kinds.indexOf(&StumpCell::gMetaClass_);
    ASSERT_GE(stump, 0);
    // Each kind reads as words, never as its class name.
    EXPECT_EQ(ComboText(IDC_CO_ELEMENT_TYPE, stump), "Stump Cell");
    // Any kind but the stump will do; index 0 is taken unless the stump itself stands there.
    const int other = stump == 0 ? 1 : 0;
    ASSERT_EQ(Choose(IDC_CO_ELEMENT_TYPE, other), 1);
    // The words are for the box alone; the deformer stores the class name, which is how the kind
    // is found again.
    EXPECT_STREQ(cells.cell_class.c_str(), kinds.at(other)->getName());
    // A name that no kind has must still give the page something to show.
    cells.cell_class = "NoSuchCell";
    EXPECT_EQ(std::string(handler.get_cell_user_name()), "?");

    // Without a plant above only "any material" is offered.
    EXPECT_EQ(ComboCount(IDC_CO_MATERIAL), 1);
    EXPECT_EQ(ComboText(IDC_CO_MATERIAL, 0), "any material");

    PlantHandler above;
    above.set_object(plant.get());
    // The materials are found through the parent node, so the plant's handler is put above this
    // one and the page filled again.
    node->set_parent(&above);
    // Entry 0 of the box means any material and is stored as -1, so each material stands one entry
    // after its index: the stored 1, Leaf, is shown as entry 2, and entry 2 is stored as 1.
    cells.cell_material = 1;
    node->set_data(*Page());
    ASSERT_EQ(ComboCount(IDC_CO_MATERIAL), 4);
    EXPECT_EQ(ComboText(IDC_CO_MATERIAL, 1), "Bark");
    EXPECT_EQ(ComboText(IDC_CO_MATERIAL, 3), "Moss");
    EXPECT_EQ(int(Control(IDC_CO_MATERIAL)->SendMessage(CB_GETCURSEL, 0, 0)), 2);
    for (const auto& [entry, stored] : {std::pair{0, -1}, std::pair{2, 1}})
    {
        ASSERT_EQ(Choose(IDC_CO_MATERIAL, entry), 1);
        EXPECT_EQ(cells.cell_material, stored) << entry;
    }
    // The parent is a local of this test while the node stays with the editor, so the link is cut
    // before the parent is destroyed.
    node->set_parent(nullptr);
}

TEST_F(OscillationNodes, DisableSwitchesADeformerAndTheQueryChangesNothing)
{
    TrunkOscillations trunk;
    CellOscillations cells;
    const struct
    {
        OscillationsDeformer* deformer;
        const GMetaClass* handler;
    } rows[] = {{&trunk, &TrunkOscillationsHandler::gMetaClass_},
                {&cells, &CellOscillationsHandler::gMetaClass_}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.handler->getName());
        GEditorHandler* node = Show(*row.deformer, *row.handler);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->get_menu_idr(), unsigned(IDR_PE_FOG_MENU));
        // With 1 the call only asks and returns whether the deformer is off; with 0 it switches
        // and returns the new state in the same sense. The calls go from on to off and back, with
        // a query in each state.
        EXPECT_EQ(node->turn_off(1), 0);
        EXPECT_TRUE(row.deformer->is_on());
        EXPECT_EQ(node->turn_off(0), 1);
        EXPECT_FALSE(row.deformer->is_on());
        EXPECT_EQ(node->turn_off(1), 1);
        EXPECT_FALSE(row.deformer->is_on());
        EXPECT_EQ(node->turn_off(0), 0);
        EXPECT_TRUE(row.deformer->is_on());
    }
}

TEST_F(OscillationNodes, OnlyAChangedValueMakesTheEditedPlantRebuild)
{
    auto plant = MaterialPlant();
    // The deformers below are locals that are not put into the plant. The plant learns of an edit
    // because it is the selected object.
    Select(*plant);
    TrunkOscillations trunk;
    CellOscillations cells;
    const struct
    {
        OscillationsDeformer* deformer;
        const GMetaClass* handler;
        unsigned chaos;
        bool whole; // the trunk's chaos is a whole number, the cells' is not
    } rows[] = {{&trunk, &TrunkOscillationsHandler::gMetaClass_, IDC_TRUNK_CHAOS, true},
                {&cells, &CellOscillationsHandler::gMetaClass_, IDC_CO_CHAOS, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.handler->getName());
        GEditorHandler* node = Show(*row.deformer, *row.handler);
        ASSERT_NE(node, nullptr);
        // With an argument the function sets the flag, without one it reads it. It is lowered
        // first, as it may still be up from building the plant or from the row before.
        plant->need_rebuild_box(false);
        ASSERT_EQ(node->get_data(*Page()), 1);
        EXPECT_FALSE(plant->need_rebuild_box()) << "the same values";
        // One more than the present count is certain to be a change, whatever the deformer starts
        // with.
        const std::string more = std::to_string(row.deformer->n_sources + 1);
        ASSERT_TRUE(Enter(row.chaos, more.c_str()));
        EXPECT_EQ(row.deformer->n_sources, std::stoi(more));
        EXPECT_TRUE(plant->need_rebuild_box());
        // A count of wave sources the field could not be made with is
        // refused.
        const int prompts = Prompts();
        // The number is larger than a 32-bit integer can hold, whose limit is 2147483647, so it
        // must be turned down before it is converted to the count.
        Enter(row.chaos, "99999999999");
        EXPECT_EQ(Prompts(), prompts + 1);
        EXPECT_EQ(row.deformer->n_sources, std::stoi(more));
        // A fraction is refused where the count is a whole number.
        Enter(row.chaos, "2.5");
        // The cells' field takes 2.5 and the fraction is dropped on storing, which leaves 2. The
        // trunk's field keeps the count entered before.
        EXPECT_EQ(row.deformer->n_sources, row.whole ? std::stoi(more) : 2);
    }
    // The plant is destroyed at the end of this test, so the selection, which belongs to the
    // fixture, is emptied while the plant still exists.
    selector.new_selection(SelectorItemList());
}
