/*
 * Checks the outer side of rivers: the names the module registers, the menu command that builds
 * one, its label, and its place in the scene selector. The name test reads the module's string
 * table; the others run on a command fixture with a document and an undo buffer. Creation goes
 * through RiverCreator, and the tests then walk the scene to find what it inserted, because the
 * command hands back no pointer here. Object addresses are compared before and after undo and
 * redo, so a rebuilt copy would not pass for the original.
 */
#include "plugins/Vevuz/CreateRiverCommand.h"
#include "plugins/Vevuz/RiverSelectorItem.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "app/commands/tests/CommandTestScene.h"
#include "base/GCollection.h"
#include "base/GString.h"
#include "plugins/Aqualume/WaterPhotometryShader.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/selection/SelectionFilters.h"
#include "scene3d/shaders/EnvironMapShader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
struct RiverCreation : commandtest::SceneFixture
{
    // Sets the undo capacity before a test body runs, as the creation test needs its step recorded
    // to undo and redo it.
    RiverCreation() { UndoBuffer::SetUndoBufferSize(25); }

    // Walks the scene afresh on each call, so a river taken out by undo is absent from the next
    // result.
    static std::vector<RiverSurface*> Rivers()
    {
        std::vector<RiverSurface*> out;
        for (Scene_Iterator it; it(); ++it)
            if (auto* river = g_cast<RiverSurface>(it.object()))
                out.push_back(river);
        return out;
    }
    // Keeps the child order, so comparing two results checks both the identity and the order of
    // the children.
    static std::vector<G3D_Object*> Children(G3D_Object* o)
    {
        std::vector<G3D_Object*> out;
        for (long i = 0; i < o->getCount(); ++i)
            out.push_back(o->at(i));
        return out;
    }
};

// The (class, label) pairs of a name-table string.
std::vector<std::pair<std::string, std::string>> Pairs(unsigned id)
{
    GString text;
    text.loadString(g_hVevuzModule, id);
    std::vector<std::pair<std::string, std::string>> out;
    const std::string s = text.c_str();
    size_t at = 0;
    while (at < s.size())
    {
        // For "RiverMesh=(Vevuz)" eq is 9 and close is 16: the class is the 9 characters from 0,
        // the label the 16 - 9 - 2 = 5 characters from 11. A label ends at its first closing
        // bracket.
        const size_t eq = s.find("=(", at), close = s.find(')', eq);
        // An incomplete tail ends the parse and the pairs found so far are kept; an empty string
        // gives none.
        if (eq == std::string::npos || close == std::string::npos)
            break;
        out.emplace_back(s.substr(at, eq - at), s.substr(eq + 2, close - eq - 2));
        at = close + 1;
        // Without this skip the next class name would begin with the separating space and fail the
        // comparisons.
        while (at < s.size() && s[at] == ' ')
            ++at;
    }
    return out;
}
} // namespace

TEST(VevuzModule, NameTablesHoldTheDisplayNames)
{
    const auto first = Pairs(64500), second = Pairs(64501);
    // The sizes are asserted first because the fixed indices below would otherwise read past the
    // end.
    ASSERT_EQ(first.size(), 22u);
    ASSERT_EQ(second.size(), 20u);
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(first.front(), Pair("StreamcourseHandler", "Select Shores"));
    EXPECT_EQ(first[9], Pair("RiverMesh", "Vevuz"));
    EXPECT_EQ(first.back(), Pair("RiverFrameRateHandler", "Frame Rate Control"));
    EXPECT_EQ(second.front(), Pair("SwimmingExtraAnimationsHandler", "Extra Animations"));
    EXPECT_EQ(second[11], Pair("SurfOnSeaHandler", "Surf on Sea"));
    // The same pair stands at 11 and 17; a vector keeps both, and both count towards the 20.
    EXPECT_EQ(second[17], Pair("SurfOnSeaHandler", "Surf on Sea"));
    EXPECT_EQ(second.back(), Pair("DroppletVelocityHandler", "Velocity Controls"));
    // The mapper reads on while a string holds pairs: the next one holds none.
    EXPECT_TRUE(Pairs(64502).empty());
}

// "&Water Objects" -> "Vevuz/Ocean" makes a river with its area, water
// shader, forest and area line in one step that undo and redo take back and
// bring again.
TEST_F(RiverCreation, TheMenuEntryMakesARiverInOneStep)
{
    RiverCreator creator;
    GString name;
    creator.menu_name(name);
    EXPECT_STREQ(name.c_str(), "Vevuz/Ocean");
    EXPECT_STREQ(creator.popup_name, "&Water Objects");
    // The help id carries the module's build number 5 in bits 20 and up.
    EXPECT_EQ(creator.GetHelpID(), 40003ul | (5ul << 20));

    creator.create_it();
    ASSERT_EQ(Rivers().size(), 1u);
    RiverSurface* river = Rivers()[0];
    EXPECT_STREQ(river->get_label(), "River_0");
    AreaCollection* areas = river->get_areas_list();
    ASSERT_NE(areas, nullptr);
    ASSERT_EQ(areas->getCount(), 1);
    Area* area = areas->area_at(0);
    EXPECT_STREQ(area->get_own_name().c_str(), "Area1");
    const Polyangle* region = area->get_region();
    ASSERT_EQ(region->count(), 4);
    // The unit square in channel coordinates; corners are compared by index, so their order
    // matters as well as their values.
    const Vector2D corners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(region->get_point_data(i).x, corners[i].x) << i;
        EXPECT_EQ(region->get_point_data(i).y, corners[i].y) << i;
    }
    ASSERT_EQ(area->get_contents_count(), 1);
    auto* contents = g_cast<FloraContents>(area->get_contents(0));
    ASSERT_NE(contents, nullptr);
    EXPECT_STREQ(contents->get_name().c_str(), "Material");
    Shader* material = contents->get_material();
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->getCount(), 1);
    auto* water = g_cast<WaterPhotometryShader>(static_cast<Shader*>(material->at(0)));
    ASSERT_NE(water, nullptr);
    GCollection excluded(10, 10, false);
    water->get_excluded_objects(&excluded);
    // The water shader must exclude just the river that carries it.
    ASSERT_EQ(excluded.getCount(), 1);
    EXPECT_EQ(excluded.at(0), static_cast<GObject*>(river));

    const std::vector<G3D_Object*> children = Children(river);
    ASSERT_EQ(children.size(), 2u);
    AbstractLineOnMesh* line = nullptr;
    int foresters = 0;
    for (G3D_Object* child : children)
    {
        foresters += g_cast<Forester>(child) != nullptr;
        if (auto* l = g_cast<AbstractLineOnMesh>(child))
            line = l;
    }
    EXPECT_EQ(foresters, 1);
    ASSERT_NE(line, nullptr);
    // The area and its line must point at each other, so both directions are checked.
    EXPECT_EQ(line->get_area(), area);
    EXPECT_EQ(area->get_area_boundary(), line);

    undo.Undo();
    EXPECT_TRUE(Rivers().empty());
    // Undo detaches the river without destroying it: the pointer is still read here, and redo must
    // bring back that same object with the same children.
    EXPECT_EQ(river->get_owner(), nullptr);
    undo.Redo();
    ASSERT_EQ(Rivers(), std::vector<RiverSurface*>{river});
    EXPECT_EQ(Children(river), children);
}

// The number in a label is the count of rivers already present: with River_0 and River_1 in the
// scene, the command's river becomes River_2.
TEST_F(RiverCreation, ANewRiverIsLabelledByTheCountOfRivers)
{
    std::vector<RiverSurface*> before;
    for (int i = 0; i < 2; ++i)
    {
        before.push_back(new RiverSurface);
        doc->insert(before.back());
    }
    EXPECT_STREQ(before[0]->get_label(), "River_0");
    EXPECT_STREQ(before[1]->get_label(), "River_1");
    RiverCreator().create_it();
    const std::vector<RiverSurface*> rivers = Rivers();
    ASSERT_EQ(rivers.size(), 3u);
    // The new river is found by excluding the two known ones, so the test does not depend on the
    // scene's iteration order.
    for (RiverSurface* river : rivers)
        if (river != before[0] && river != before[1])
            EXPECT_STREQ(river->get_label(), "River_2");
}

// Rivers are water objects in the scene tree, and nothing else.
TEST_F(RiverCreation, TheWaterFilterShowsRivers)
{
    auto* river = new RiverSurface;
    doc->insert(river);
    auto* item =
        g_cast<RiverSelectorItem>(CreateObjectSelectorItemFor(static_cast<GObject*>(river)));
    ASSERT_NE(item, nullptr);
    // Each selectable group is paired with whether it should show the river; a failure prints the
    // group's class name.
    const std::vector<std::pair<const GMetaClass*, bool>> groups = {
        {&SelectableWaterObjects::gMetaClass_, true}, {&SelectableGeometry::gMetaClass_, false},
        {&SelectableCameras::gMetaClass_, false},     {&SelectableLights::gMetaClass_, false},
        {&SelectableSkeletons::gMetaClass_, false},   {&SelectableAreas::gMetaClass_, false},
    };
    for (const auto& [group, shown] : groups)
        EXPECT_EQ(item->accept_selectable_group(group), shown) << group->getName();
    const RGB_Color colour = item->get_default_color();
    EXPECT_EQ(colour, RGB_Color(100, 100, 255));
}
