// A river in a property editor, driven as a user drives it: the node tree
// under "Vevuz", the landscape list, the shores page's buttons, numbers
// typed and committed into the settings, frame-rate, flow and speed-profile
// pages, and what each commit changes in the river.
#include "plugins/Vevuz/RiverContexts.h"
#include "plugins/Vevuz/RiverPages.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "plugins/Vevuz/tests/RiverPageFixture.h"

#include "app/AppResource.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "gui/NamesMapper.h"
#include "math/SimpleSpline.h"
#include "scene3d/areas/Area.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/selection/SelectionFilters.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using editorpages::Prompts;
using rivertest::Shore;

namespace
{
struct RiverPages : rivertest::RiverPageFixture
{
    template <class Handler> GEditorHandler* Open() { return Show(*river, Handler::gMetaClass_); }
};

// The captions of the tree, depth first, with their depths.
void Captions(GEditorHandler& node, int depth, std::vector<std::pair<int, std::string>>& out)
{
    out.emplace_back(depth, static_cast<const char*>(node.get_node_text()));
    if (GEditorHandlerCollection* children = node.get_subnodes())
        for (long i = 0; i < children->getCount(); ++i)
            Captions(*children->at(i), depth + 1, out);
}
} // namespace

// "Vevuz" holds the colour, the landscape, the shores, the settings, the
// frame rate and the flow parameters with the speed profile under them;
// moving, scaling, rotating, duplicating and the trajectory are off.
TEST_F(RiverPages, TheRiversTreeListsItsPagesAndItsPlacementCommandsAreOff)
{
    GEditorHandler* root = Open<StreamcourseEditorHandler>();
    ASSERT_NE(root, nullptr);
    std::vector<std::pair<int, std::string>> captions;
    Captions(*root, 0, captions);
    ASSERT_GE(captions.size(), 8u);
    EXPECT_EQ(captions[0], std::make_pair(0, std::string("Vevuz")));
    const std::vector<std::pair<int, std::string>> pages(captions.begin() + 2,
                                                         captions.begin() + 8);
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "Height Above Surface"}, {1, "Select Shores"},   {1, "Settings"},
        {1, "Frame Rate Control"},   {1, "Flow Parameters"}, {2, "Speed Profile"},
    };
    EXPECT_EQ(pages, expected);
    for (unsigned id : {ID_MANIP_MOVE, ID_MANIP_SCALE, ID_MANIP_ROTATE, ID_OBJECT_DUPLICATE,
                        ID_OBJECT_TRAJECTORY_EDIT})
        EXPECT_FALSE(editorpages::Probe(*root, id).enabled) << id;
}

// Without a landscape the list is empty and the river keeps its own; with
// two, choosing the river's own keeps its area and another clears it.
TEST_F(RiverPages, TheLandscapeListKeepsTheAreaOfTheRiversOwnLandscape)
{
    GEditorHandler* node = Open<SelectLandscapeHandler>();
    ASSERT_NE(node, nullptr);
    auto* page = dynamic_cast<HeightAboveSurfacePage*>(Page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->lands.GetCount(), 0);
    Type(14303, "-0.");
    EXPECT_EQ(Text(10028), "0");
    EXPECT_EQ(node->get_data(*page), 1);
    EXPECT_EQ(river->get_land(), nullptr);

    auto* own = new ZMatrix(4, -50, -150, 25, 25);
    auto* other = new ZMatrix(4, -50, -150, 25, 25);
    doc->insert(own);
    doc->insert(other);
    river->set_land(own);
    Area area;
    for (ZMatrix* chosen : {own, other})
    {
        river->set_land_area(&area);
        node->set_data(*page);
        ASSERT_EQ(page->lands.GetCount(), 2);
        for (int i = 0; i < 2; ++i)
            if (page->lands.GetItemDataPtr(i) == chosen)
                page->lands.SetCurSel(i);
        EXPECT_EQ(node->get_data(*page), 1);
        EXPECT_EQ(river->get_land(), chosen);
        EXPECT_EQ(river->get_land_area(), chosen == own ? &area : nullptr);
    }
}

// A number still being typed changes nothing; a whole one goes to the
// river while it is typed; a step under the least is refused on commit.
TEST_F(RiverPages, TheMeshStepAppliesWhileTypedOnlyWhenComplete)
{
    ASSERT_NE(Open<RiverSettingsHandler>(), nullptr);
    const double step = river->get_river_mesh_step();
    for (const char* partial : {"", "-", "-0", "-0,", "-0."})
    {
        Type(1043, partial);
        EXPECT_EQ(river->get_river_mesh_step(), step) << partial;
    }
    Type(1043, "25");
    EXPECT_EQ(river->get_river_mesh_step(), 25);
    Type(1043, "0.005");
    EXPECT_EQ(river->get_river_mesh_step(), 25);
    EXPECT_FALSE(Enter(1043, "0.005"));
    EXPECT_GT(Prompts(), 0);
    EXPECT_EQ(river->get_river_mesh_step(), 25);
}

// A new time scale rescales the river by the ratio; the same one does not.
TEST_F(RiverPages, ANewTimeScaleRescalesTheRiverByTheRatio)
{
    ASSERT_NE(Open<RiverFrameRateHandler>(), nullptr);
    const double speed = river->get_max_speed(), period = river->get_ripples_period();
    ASSERT_EQ(Number(1112), 1);
    EXPECT_TRUE(Enter(1112, "1"));
    EXPECT_EQ(river->get_max_speed(), speed);
    EXPECT_TRUE(Enter(1112, "2"));
    EXPECT_DOUBLE_EQ(river->get_max_speed(), speed / 2);
    EXPECT_DOUBLE_EQ(river->get_ripples_period(), period * 2);
    EXPECT_EQ(river->get_frame_rate(), 2);
}

// A tension marks the shores changed, a segment count alone does not; a
// tension out of range is refused. The buttons follow the shores.
TEST_F(RiverPages, TheShoresPageMarksOnlyTensionsAndItsButtonsFollowTheShores)
{
    ASSERT_NE(Open<StreamcourseHandler>(), nullptr);
    EXPECT_EQ(Text(1079), left->get_label());
    EXPECT_TRUE(Enabled(1170));
    EXPECT_TRUE(Enabled(1171));
    int nx = 0, ny = 0;
    river->getNxNyNumber(nx, ny);
    ASSERT_FALSE(river->get_shore_changed());
    EXPECT_TRUE(Enter(1086, "40"));
    EXPECT_EQ(river->get_spline_segments(), 40);
    EXPECT_FALSE(river->get_shore_changed());
    EXPECT_TRUE(Enter(1084, "3"));
    EXPECT_EQ(river->get_left_spline().get_tension(), 3);
    EXPECT_TRUE(river->get_shore_changed());
    EXPECT_FALSE(Enter(1085, "20"));
    EXPECT_NE(river->get_right_spline().get_tension(), 20);

    Click(1171);
    EXPECT_EQ(river->get_left_shore(), right);
    EXPECT_EQ(Text(1079), right->get_label());
    Click(1170);
    EXPECT_EQ(river->get_left_shore(), nullptr);
    EXPECT_EQ(Text(1079), "");
    EXPECT_EQ(Text(1080), "");
    EXPECT_FALSE(Enabled(1170));
    EXPECT_FALSE(Enabled(1171));
}

// "Left Shore" makes the shore context current with only the skeletons
// selectable; the line picked there becomes the shore, its label shows on
// the page, and the filter and "SelectionContext" come back.
TEST_F(RiverPages, LeftShoreHandsThePickToTheShoreContextAndShowsTheNewShore)
{
    contexts.Init();
    ObjectSelector::collect_selectable_groups();
    GSelectionFilterList& filters = *ObjectSelector::m_FilterList;
    filters.SetActiveFilter(&SelectableAll::gMetaClass_);
    const long all = filters.GetActiveFilter();
    ASSERT_NE(Open<StreamcourseHandler>(), nullptr);
    Click(1077);
    auto* c = dynamic_cast<AssignRiverShoreContext*>(ContextManager::GetCurrentContext());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(filters.at(filters.GetActiveFilter())->getMetaClass() ==
                &SelectableSkeletons::gMetaClass_);
    ProjectableBrokenLine3D* fresh = Shore(50, 0, 300);
    doc->insert(fresh);
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(fresh);
    c->proceed_selection(item);
    EXPECT_EQ(river->get_left_shore(), fresh);
    EXPECT_EQ(Text(1079), fresh->get_label());
    EXPECT_STREQ(ContextManager::GetCurrentContext()->getMetaClass()->getName(),
                 "SelectionContext");
    EXPECT_EQ(filters.GetActiveFilter(), all);
    delete ObjectSelector::m_FilterList;
    ObjectSelector::m_FilterList = nullptr;
}

// The period is editable with mesh waves only, the spacings with shader
// waves only; committed values reach the river.
TEST_F(RiverPages, TheFlowPageEnablesByPerturbationType)
{
    river->set_perturbations_type(RiverSurface::kMeshWaves);
    ASSERT_NE(Open<FlowParametersHandler>(), nullptr);
    EXPECT_TRUE(Enabled(1483));
    EXPECT_FALSE(Enabled(1310));
    EXPECT_FALSE(Enabled(1311));
    Click(1213);
    EXPECT_FALSE(Enabled(1483));
    EXPECT_TRUE(Enabled(1310));
    EXPECT_TRUE(Enabled(1311));
    EXPECT_TRUE(Enter(1481, "3"));
    EXPECT_EQ(river->get_max_speed(), 3);
    EXPECT_EQ(river->get_perturbations_type(), RiverSurface::kShaderWaves);
}

// The speed profile's tension is refused outside 0.1 ... 10; a handler
// given anything but a spline shows no spline; a page of another kind or
// an object that is no river is neither filled nor read.
TEST_F(RiverPages, TheSpeedProfilesTensionIsCheckedAndForeignPagesAreIgnored)
{
    ASSERT_NE(Open<SpeedProfileHandler>(), nullptr);
    SimpleSpline* profile = river->get_speed_profile();
    auto* page = dynamic_cast<SpeedProfilePage*>(Page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->graph.m_spline, profile);
    EXPECT_TRUE(Enter(1047, "4"));
    EXPECT_EQ(profile->get_tension(), 4);
    EXPECT_FALSE(Enter(1047, "11"));
    EXPECT_EQ(profile->get_tension(), 4);

    SpeedProfileHandler lost;
    lost.set_object(river);
    EXPECT_EQ(lost.get_object(), nullptr);
    PEPage* other = lost.get_editor(&editor);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(dynamic_cast<SpeedProfilePage*>(other)->graph.m_spline, nullptr);
    EXPECT_EQ(lost.get_data(*other), 0);

    RiverSettingsHandler settings;
    settings.set_object(river);
    const double step = river->get_river_mesh_step();
    EXPECT_EQ(settings.get_data(*other), 0);
    EXPECT_EQ(river->get_river_mesh_step(), step);
    G3D_Object plain;
    FlowParametersHandler flow;
    flow.set_object(&plain);
    EXPECT_EQ(flow.get_object(), nullptr);
    other->DestroyWindow();
    delete other;
}
