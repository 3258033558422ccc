// A light's shadow nodes: the menus of a spot light's map and of a parallel
// light's maps with Add and Delete enabled where they apply, the limits of
// a map's page, the greyed "Choose by resolution" and "Lock shadow view",
// the point light's switch of every map, the name of a map added from a map
// node, and "Disable all " as one undo step.
#include "app/object_nodes/lights/LightHandlers.h"
#include "app/object_nodes/lights/ShadowHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "gui/GMfcHelpers.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using editorpages::EditorPages;
using editorpages::Probe;
using editorpages::Prompts;

namespace
{
struct ShadowPages : EditorPages
{
    // maps is the least number, not the exact one: the loop starts at the count the light already
    // has, so a light that begins with one map gets two more for maps = 3, and a light that brings
    // more than it was asked for keeps them.
    UniformLightSource3D* Add(UniformLightSource3D::LightType type, int maps = 1)
    {
        auto* light = new UniformLightSource3D(type, Vector3D(0, 0, 10), Vector3D(0, 0, 0),
                                               RGB_Color(255, 255, 255), 1.0);
        // The label goes into the names of maps added later; the naming test builds its expected
        // name from the same "Sun".
        light->set_label("Sun");
        light->set_targeted(false);
        for (int i = light->get_shadows().getCount(); i < maps; ++i)
            light->addShadowMap(false);
        // Comes after the loop so that the maps added there are switched on too. The tests of the
        // switches count on every map being on at the start.
        light->get_shadows().shadowOn(true);
        doc->insert(light);
        return light;
    }
    /// The map nodes under the node current in the editor's tree.
    std::vector<GEditorHandler*> MapNodes()
    {
        std::vector<GEditorHandler*> nodes;
        // The options node is looked up in the tree that the last Show left, so a test calls Show
        // first. Without such a node, or without children under it, the list comes back empty. A
        // command that adds or deletes a map outdates the list, which then has to be taken again.
        GEditorHandler* options = Node(GShadowCommonOptionsHandler::gMetaClass_);
        for (long i = 0;
             options && options->get_subnodes() && i < options->get_subnodes()->getCount(); ++i)
            if (g_cast<GShadowCommonHandler>(options->get_subnodes()->at(i)))
                nodes.push_back(options->get_subnodes()->at(i));
        return nodes;
    }
    // Tells only whether the item is in the node's menu; a greyed item counts as present. Whether
    // it can be chosen is what Probe answers, so the tests ask both.
    static bool HasItem(GEditorHandler& node, unsigned id)
    {
        CMenu menu;
        node.load_menu(menu);
        return GMfcFindSubMenu(menu.GetSafeHmenu(), id) != nullptr;
    }
    // One entry per map in index order, so a whole light can be compared with a list such as
    // {true, false, true}.
    static std::vector<bool> Used(UniformLightSource3D& light)
    {
        std::vector<bool> used;
        for (long i = 0; i < light.get_shadows().getCount(); ++i)
            used.push_back(light.shadowMap(int(i))->use_shadow());
        return used;
    }
};
} // namespace

TEST_F(ShadowPages, ASpotLightsMapOffersNoDeleteAndGreysAdd)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Spot);
    GEditorHandler* map = Show(*light, GShadowCommonHandler::gMetaClass_);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->get_menu_idr(), unsigned(IDR_PE_SHADOW_MAP_MENU));
    // Delete is missing from this menu altogether, while Add is there but greyed. A parallel light
    // has another menu, where Delete is present and greyed only at the last map.
    EXPECT_FALSE(HasItem(*map, ID_PE_DELETE));
    EXPECT_TRUE(HasItem(*map, ID_PE_ADD));
    EXPECT_FALSE(Probe(*map, ID_PE_ADD).enabled);
}

TEST_F(ShadowPages, AParallelLightDeletesMapsDownToItsLastOne)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Parallel, 2);
    Show(*light, GShadowCommonOptionsHandler::gMetaClass_);
    std::vector<GEditorHandler*> maps = MapNodes();
    ASSERT_EQ(maps.size(), 2u);
    for (GEditorHandler* map : maps)
    {
        EXPECT_EQ(map->get_menu_idr(), unsigned(IDR_PE_SHADOW_MAPS_MENU));
        EXPECT_TRUE(Probe(*map, ID_PE_DELETE).enabled);
    }
    Command(*maps[0], ID_PE_DELETE);
    ASSERT_EQ(light->get_shadows().getCount(), 1);
    maps = MapNodes();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_FALSE(Probe(*maps[0], ID_PE_DELETE).enabled);
    // The command is sent although the item is greyed: the handler itself has to refuse to delete
    // the last map, not just the menu.
    Command(*maps[0], ID_PE_DELETE);
    EXPECT_EQ(light->get_shadows().getCount(), 1);
}

TEST_F(ShadowPages, RangeSizeAndBiasKeepToTheirLimits)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Spot);
    // The reference is held through the whole loop, so the page has to edit this very map and not
    // put another in its place.
    ShadowMaskCommon& map = *light->shadowMap(0);
    const struct
    {
        unsigned id;
        const char* typed;
        bool accepted;
    } cases[] = {
        {IDC_SHADOW_RANGE, "0.4", false},
        {IDC_SHADOW_SIZE, "5000", false},
        {IDC_SHADOW_BIAS, "0.001", true},
        {IDC_SHADOW_SIZE, "4096", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // The page is shown anew for each case, so a text refused in one case is not carried into
        // the next.
        Show(*light, GShadowCommonHandler::gMetaClass_);
        const double range = map.get_range();
        const int size = map.size();
        const int steps = Steps(), prompts = Prompts();
        EXPECT_EQ(Enter(c.id, c.typed), c.accepted);
        // An accepted value makes one undo step and no prompt; a refused one makes one prompt and
        // no step, and leaves range and size as they were read above.
        EXPECT_EQ(Steps(), steps + (c.accepted ? 1 : 0));
        EXPECT_EQ(Prompts(), prompts + (c.accepted ? 0 : 1));
        if (!c.accepted)
        {
            EXPECT_DOUBLE_EQ(map.get_range(), range);
            EXPECT_EQ(map.size(), size);
        }
    }
    // Read after the last case: storing the size of 4096 must not have disturbed the bias entered
    // before it.
    EXPECT_DOUBLE_EQ(map.get_bias(), 0.001);
    EXPECT_EQ(map.size(), 4096);
}

TEST_F(ShadowPages, ChooseByResolutionAndTheLockAreGreyedWhereTheyCannotApply)
{
    UniformLightSource3D* one = Add(UniformLightSource3D::Parallel, 1);
    Show(*one, GShadowCommonOptionsHandler::gMetaClass_);
    // With a single map there is nothing to choose between; the same button is enabled below for a
    // light with two.
    EXPECT_FALSE(Enabled(IDC_SHADOW_BY_RESOLUTION));
    UniformLightSource3D* two = Add(UniformLightSource3D::Parallel, 2);
    Show(*two, GShadowCommonOptionsHandler::gMetaClass_);
    EXPECT_TRUE(Enabled(IDC_SHADOW_BY_RESOLUTION));
    // A parallel map may lock its view, a perspective one and a point
    // light's maps may not.
    Show(*two, GShadowCommonHandler::gMetaClass_);
    EXPECT_TRUE(Enabled(IDC_SHADOW_LOCK));
    Show(*Add(UniformLightSource3D::Spot), GShadowCommonHandler::gMetaClass_);
    EXPECT_FALSE(Enabled(IDC_SHADOW_LOCK));
    Show(*Add(UniformLightSource3D::Point), GOmniShadowHandler::gMetaClass_);
    EXPECT_FALSE(Enabled(IDC_SHADOW_LOCK));
}

TEST_F(ShadowPages, APointLightsSwitchTurnsEveryMap)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Point);
    // Add asked for one map only, so the others are the point light's own.
    ASSERT_GT(light->get_shadows().getCount(), 1);
    // One map is switched off first to start from a mixed state. The light still counts as on, so
    // the first turn_off(0) switches the rest off instead of switching this one on.
    light->shadowMap(3)->use_shadow(0);
    GEditorHandler* node = Show(*light, GOmniShadowHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->turn_off(0), 1);
    EXPECT_EQ(Used(*light), std::vector<bool>(size_t(light->get_shadows().getCount()), false));
    // turn_off(0) acts and returns the new state, 1 for off and 0 for on. The second call switches
    // on every map, the one that was off at the start included: the former mix is not remembered.
    EXPECT_EQ(node->turn_off(0), 0);
    EXPECT_EQ(Used(*light), std::vector<bool>(size_t(light->get_shadows().getCount()), true));
}

TEST_F(ShadowPages, AMapAddedFromAMapNodeIsNamedFromTheLightAndTheCount)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Parallel, 2);
    Show(*light, GShadowCommonOptionsHandler::gMetaClass_);
    std::vector<GEditorHandler*> maps = MapNodes();
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_TRUE(Probe(*maps[1], ID_PE_ADD).enabled);
    Command(*maps[1], ID_PE_ADD);
    ASSERT_EQ(light->get_shadows().getCount(), 3);
    ShadowMaskCommon reference;
    // The number in the name is the count after the addition, 3, and not the new map's index, 2.
    reference.build_map_name("Sun", 3);
    EXPECT_STREQ(light->shadowMap(2)->get_map_name().c_str(), reference.get_map_name().c_str());
    // Two empty names would compare equal above, so the expected name must have some text.
    EXPECT_FALSE(reference.get_map_name().isEmpty());
}

TEST_F(ShadowPages, DisableAllSwitchesEveryMapOffAsOneStepAndUndoGivesEachItsState)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Parallel, 3);
    GEditorHandler* options = Show(*light, GShadowCommonOptionsHandler::gMetaClass_);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(Probe(*options, ID_PE_DISABLE_ALL_SHADOWS).checked, 0);
    const int steps = Steps();
    Command(*options, ID_PE_DISABLE_ALL_SHADOWS);
    EXPECT_EQ(Used(*light), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Probe(*options, ID_PE_DISABLE_ALL_SHADOWS).checked, 1);
    // Three maps change but only one step is added, so the single Undo below has to bring back all
    // three.
    EXPECT_EQ(Steps(), steps + 1);
    undo.Undo();
    EXPECT_EQ(Used(*light), (std::vector<bool>{true, true, true}));
    // A map that was off stays off when the others go off, and comes back
    // off with the undo.
    light->shadowMap(1)->use_shadow(0);
    // The node is fetched again after the undo and the direct change to the map, so the command
    // works from the present state and not from the earlier node.
    options = Show(*light, GShadowCommonOptionsHandler::gMetaClass_);
    Command(*options, ID_PE_DISABLE_ALL_SHADOWS);
    EXPECT_EQ(Used(*light), (std::vector<bool>{false, false, false}));
    undo.Undo();
    EXPECT_EQ(Used(*light), (std::vector<bool>{true, false, true}));
    // With every map off it switches every one on.
    light->get_shadows().shadowOn(false);
    options = Show(*light, GShadowCommonOptionsHandler::gMetaClass_);
    Command(*options, ID_PE_DISABLE_ALL_SHADOWS);
    EXPECT_EQ(Used(*light), (std::vector<bool>{true, true, true}));
}

TEST_F(ShadowPages, TheShadowViewNeedsAMapAndAViewPortOfTheMainWindowsPanes)
{
    // A view port in a frame of its own is no pane of the main window: the
    // button leaves no step, neither on a spot light's map nor on a point
    // light's page, which has no map.
    ASSERT_NE(Open(1), nullptr);
    // Counted once, before either light exists: Add puts lights straight into the document and
    // showing a page stores nothing, so the same number holds after both clicks.
    const int steps = Steps();
    UniformLightSource3D* spot = Add(UniformLightSource3D::Spot);
    Show(*spot, GShadowCommonHandler::gMetaClass_);
    Click(IDC_SHADOW_VIEW);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(g_cast<ShadowMap>(spot->shadowMap(0))->GetWVP(), nullptr);
    Show(*Add(UniformLightSource3D::Point), GOmniShadowHandler::gMetaClass_);
    Click(IDC_SHADOW_VIEW);
    EXPECT_EQ(Steps(), steps);
}
