// The mesh modifiers' nodes, on a test modifier of a terrain whose handler
// derives from the in-area handler as the plug-ins' do: the generic node's
// caption counts the entries and its switch rebuilds the skin; the in-area
// page offers "None" and the terrain's areas, keeps the multiplier at 1
// for an area covering the terrain, shows the step inside the area and
// refuses multipliers out of range, 0 among them.
#include "app/object_nodes/terrain/MeshModifierHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppResource.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <string>

using editorpages::Prompts;

namespace
{
// Runs the mesh modifier nodes on a modifier that always reports three entries. The registrator
// ties its handler to it, and the fixture attaches it to a terrain with two outlined areas, one a
// corner and one covering everything. Tests set the area and multiplier on the modifier, show its
// node so that the page takes them up, then type or choose and compare the page with the modifier.
// After a direct change or a refused entry the node has to be shown again.
class CountedModifier : public MeshModifierBehaviour
{
public:
    long get_entry_count() const override { return 3; }
    G_DECLARE_META()
};

// Adds only a meta class of its own, which is what ShowModifier searches for.
class CountedModifierHandler : public MeshModifierInAreaHandler
{
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(CountedModifier, MeshModifierBehaviour, nullptr)
G_IMPLEMENT_META(CountedModifierHandler, MeshModifierInAreaHandler, nullptr)

namespace
{
// Constructed before the tests run, it pairs the handler's class with the modifier's, so the
// editor can find a node for it.
const GEditorRegistrator gCountedModifierEditor(&CountedModifierHandler::gMetaClass_,
                                                &CountedModifier::gMetaClass_);

// Builds a closed area from its corner points and enters it in the collection. Both areas of the
// fixture share one boundary line object.
Area* OutlinedModifierArea(AreaCollection& areas, const char* name,
                           std::initializer_list<Vector2D> points, G3D_Object* line)
{
    auto* outline = new Polyangle(RGB_Color(255, 0, 0), 0);
    for (const Vector2D& p : points)
        outline->add_point_data(p);
    auto* area = new Area(outline);
    area->set_name(name);
    area->set_area_boundary(line);
    areas.insert_area(area);
    return area;
}

struct ModifierNodes : editorpages::EditorPages
{
    ModifierNodes()
    {
        terrain->set_option_rebuild_skin(0);
        // The area collection used below comes from the terrain's mesh shader, so one is attached
        // if the terrain has none.
        if (!MeshShader::Of(terrain))
            terrain->attach(new MeshShader);
        doc->insert(terrain);
        terrain->attach_behaviour(modifier);
        AreaCollection& areas = *MeshShader::Of(terrain)->get_area_collection();
        // The order of insertion matters: the list on the page has "None" at 0, this area at 1 and
        // the whole one at 2.
        corner = OutlinedModifierArea(areas, "Corner",
                                      {Vector2D(0, 0), Vector2D(0.5, 0), Vector2D(0, 0.5)}, &line);
        whole = OutlinedModifierArea(
            areas, "Whole", {Vector2D(0, 0), Vector2D(1, 0), Vector2D(1, 1), Vector2D(0, 1)},
            &line);
    }
    // The editor lets go of the modifier before the fixture's members are destroyed.
    ~ModifierNodes() override { editor.set_new_object(nullptr, false, true); }
    GEditorHandler* ShowModifier() { return Show(*modifier, CountedModifierHandler::gMetaClass_); }
    // Good only while the in-area page is shown, as the control is looked up on each call.
    CComboBox& Areas() { return *static_cast<CComboBox*>(Control(IDC_MM_AREAS)); }

    // The terrain goes to the document and the modifier to the terrain; the fixture deletes
    // neither.
    ZMatrix* terrain = new ZMatrix(2, 0, 0, 1, 1);
    CountedModifier* modifier = new CountedModifier;
    G3D_Object line;
    Area* corner = nullptr;
    Area* whole = nullptr;
};
} // namespace

TEST_F(ModifierNodes, TheGenericNodeCountsEntriesAndItsSwitchTogglesOnlyWhenAsked)
{
    MeshModifierHandler node;
    node.set_object(modifier);
    CString caption("Ridge");
    node.modify_caption(caption);
    // rfind from position 0 tests the beginning only, so the caption may go on after the count.
    EXPECT_EQ(std::string(caption).rfind("Ridge (3)", 0), 0u) << static_cast<const char*>(caption);
    EXPECT_EQ(node.turn_off(1), 0);
    EXPECT_TRUE(modifier->get_enabled()) << "asking changes nothing";
    // With 0 the switch acts and answers whether the modifier is now off: 1 here, then 0 on the
    // next call. A node without an object answers 0.
    EXPECT_EQ(node.turn_off(0), 1);
    EXPECT_FALSE(modifier->get_enabled());
    EXPECT_TRUE(modifier->get_changed());
    EXPECT_EQ(node.turn_off(0), 0);
    MeshModifierHandler none;
    EXPECT_EQ(none.turn_off(0), 0);
}

TEST_F(ModifierNodes, NoneWorksOnTheWholeTerrainAndACoveringAreaKeepsTheMultiplierAtOne)
{
    modifier->set_area(corner);
    modifier->set_mesh_factor(3);
    ASSERT_NE(ShowModifier(), nullptr);
    ASSERT_NE(dynamic_cast<MeshModifierInAreaDialog*>(Page()), nullptr);
    ASSERT_EQ(Areas().GetCount(), 3);
    CString first;
    Areas().GetLBText(0, first);
    EXPECT_STREQ(static_cast<const char*>(first), "None");
    EXPECT_EQ(Areas().GetCurSel(), 1) << "the corner";
    EXPECT_TRUE(Enabled(IDC_MM_MULTIPLIER));
    EXPECT_EQ(Text(IDC_MM_STEP), "0.33") << "a step of 1 over 3";

    // "None": the whole terrain.
    Areas().SetCurSel(0);
    ASSERT_TRUE(Enter(IDC_MM_MULTIPLIER, "2"));
    EXPECT_EQ(modifier->get_area(), nullptr);
    ShowModifier();
    EXPECT_FALSE(Enabled(IDC_MM_MULTIPLIER)) << "no area covers all";

    modifier->set_area(whole);
    modifier->set_mesh_factor(4);
    // Showing the page is enough to bring the stored multiplier from 4 down to 1; nothing is
    // typed.
    ShowModifier();
    EXPECT_EQ(Areas().GetCurSel(), 2);
    EXPECT_FALSE(Enabled(IDC_MM_MULTIPLIER));
    EXPECT_EQ(modifier->get_mesh_factor(), 1);
    EXPECT_DOUBLE_EQ(Number(IDC_MM_MULTIPLIER), 1.0);
}

TEST_F(ModifierNodes, UnfinishedAndOutOfRangeMultipliersChangeNothing)
{
    modifier->set_area(corner);
    modifier->set_mesh_factor(2);
    ASSERT_NE(ShowModifier(), nullptr);
    EXPECT_EQ(Text(IDC_MM_STEP), "0.5");
    // A lone minus sign or "-0" gives no usable divisor, so the last step stays in view.
    for (const char* unfinished : {"-", "-0"})
    {
        Control(IDC_MM_MULTIPLIER)->SetWindowText(unfinished);
        EXPECT_EQ(Text(IDC_MM_STEP), "0.5") << unfinished;
    }
    // 1 over 4 is 0.25. Typing refreshes the step only; the modifier still holds 2, as the
    // refusals below confirm.
    Control(IDC_MM_MULTIPLIER)->SetWindowText("4");
    EXPECT_EQ(Text(IDC_MM_STEP), "0.25");
    ShowModifier();
    // 0.5 lies below the lowest multiplier, 1, and 21 just above the highest, 20, which is
    // accepted at the end.
    for (const char* refused : {"0", "0.", "-0", "21", "0.5"})
    {
        const int steps = Steps();
        Prompts() = 0;
        EXPECT_FALSE(Enter(IDC_MM_MULTIPLIER, refused)) << refused;
        // An entry may prompt more than once, so the count is reset before it and only a minimum
        // is required.
        EXPECT_GE(Prompts(), 1) << refused;
        EXPECT_EQ(modifier->get_mesh_factor(), 2) << refused;
        EXPECT_EQ(Steps(), steps) << refused;
        ShowModifier();
    }
    EXPECT_TRUE(Enter(IDC_MM_MULTIPLIER, "20"));
    EXPECT_EQ(modifier->get_mesh_factor(), 20);
}
