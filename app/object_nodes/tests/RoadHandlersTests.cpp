// The road template line's nodes in the property editor: the path page
// shows the line's nodes and trade-off, refines and optimises the line in
// one undo step within a line's node count, and "Build NEW road!" starts a
// road along the line; the road page converts the speed limit and marks
// the road for rebuilding only for what changes its shape; the lands to
// align with are read back in reverse list order, never a deleted one.
#include "app/object_nodes/terrain/RoadHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/terrain/LandSelector.h"
#include "image/GTools.h"
#include "math/Matrix3D.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "scene3d/lines/RoadOnMeshShader.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/vegetation/Road.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct RoadPathPage : editorpages::EditorPages
{
    // The nodes lie on a straight line at y = 0 and z = 1, three of them unless a derived fixture
    // gives others. The line goes into the document once it is complete.
    explicit RoadPathPage(std::vector<double> xs = {0.0, 10.0, 20.0})
    {
        for (double x : xs)
            line->insert_last(Vector3D(x, 0, 1));
        line->set_lambda(0.25);
        doc->insert(line);
    }
    // The editor is emptied first, while the line it shows still exists.
    ~RoadPathPage() override { editor.set_new_object(nullptr, false, true); }
    int Roads()
    {
        // The line's children, not its vertices.
        G3D_Object& object = *line;
        // The call names G3D_Object::at outright, which bypasses any version of the line's own.
        // g_cast gives null for a child that is no Road, so each road adds one and other children
        // nothing.
        int roads = 0;
        for (long i = 0; i < object.getCount(); ++i)
            roads += g_cast<Road>(object.G3D_Object::at(i)) != nullptr;
        return roads;
    }
    // Copied by value, so a list taken before a build can still be compared after the line has
    // been changed.
    std::vector<Vector3D> Nodes()
    {
        std::vector<Vector3D> nodes;
        for (unsigned short i = 0; i < line->points_number(); ++i)
            nodes.push_back(line->get_vertex(i));
        return nodes;
    }
    /// Text put into a control as typing does, not committed.
    void Type(unsigned id, const char* text)
    {
        CWnd* control = Control(id);
        ASSERT_NE(control, nullptr) << id;
        control->SetWindowText(text);
    }
    // The checks are EXPECT and not ASSERT, because an ASSERT returns without a value and this
    // method has to return the page.
    PEPage& ShowPath()
    {
        EXPECT_NE(Show(*line, PedestrianGeodesicCurveHandler::gMetaClass_), nullptr);
        EXPECT_NE(dynamic_cast<PedestrianGeodesicCurvePage*>(Page()), nullptr);
        return *Page();
    }
    RoadTemplateLine* line = new RoadTemplateLine;
};

// Five nodes make four segments, and each refining pass halves the segments: 5, then 9, then 17
// nodes.
struct FivePointPath : RoadPathPage
{
    FivePointPath() : RoadPathPage({0.0, 10.0, 20.0, 30.0, 40.0}) {}
};

// Compares the coordinates exactly, without a tolerance: an undone or refused build has to leave
// the very same numbers.
bool Same(const std::vector<Vector3D>& a, const std::vector<Vector3D>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
            return false;
    return true;
}
} // namespace

TEST_F(RoadPathPage, BuildNewRoadStartsARoadAlongThePathOneStepAPress)
{
    ShowPath();
    EXPECT_EQ(Number(IDC_PATH_CURRENT), 3);
    EXPECT_DOUBLE_EQ(Number(IDC_PATH_LAMBDA), 0.25);
    const int steps = Steps();
    // Each press must add one road and one step of its own, so that the single undo below takes
    // back the second road and keeps the first.
    for (int pressed = 1; pressed <= 2; ++pressed)
    {
        SCOPED_TRACE(pressed);
        Click(IDC_PATH_NEW_ROAD);
        EXPECT_EQ(Roads(), pressed);
        EXPECT_EQ(Steps(), steps + pressed);
    }
    undo.Undo();
    EXPECT_EQ(Roads(), 1);
}

TEST_F(FivePointPath, BuildPathRefinesWithinTheLinesNodeCountInOneStepThatUndoRestores)
{
    ShowPath();
    const std::vector<Vector3D> before = Nodes();
    const int steps = Steps();
    // Five nodes take 13 passes (32769 nodes); a 14th would pass 65535.
    EXPECT_EQ(PedestrianGeodesicCurvePage::MaxRefinements(5), 13u);
    // The count is segments times a power of two, plus one: 4 x 8192 + 1 = 32769 after 13 passes.
    // A 14th would give 4 x 16384 + 1 = 65537, more than an unsigned short holds.
    EXPECT_EQ(PedestrianGeodesicCurvePage::FinalCount(5, 13), 32769u);
    Type(IDC_PATH_REFINE, "14");
    Click(IDC_PATH_BUILD);
    EXPECT_EQ(editorpages::Prompts(), 1);
    EXPECT_TRUE(Same(Nodes(), before));
    EXPECT_EQ(Steps(), steps);

    // The refusal left the focus in the edit; the click commits it first.
    Type(IDC_PATH_REFINE, "0");
    Click(IDC_PATH_BUILD);
    EXPECT_TRUE(Same(Nodes(), before)) << "N = 0 builds nothing";

    Type(IDC_PATH_REFINE, "2");
    // Two passes give 4 x 4 + 1 = 17. The page shows this as soon as the number is typed, before
    // anything is built.
    EXPECT_EQ(Number(IDC_PATH_FINAL), 17);
    // Read again right before the click, so the difference counts the build alone.
    const int building = Steps();
    Click(IDC_PATH_BUILD);
    EXPECT_EQ(line->points_number(), 17);
    EXPECT_EQ(Steps(), building + 1);
    EXPECT_EQ(Number(IDC_PATH_CURRENT), 17);
    // The number of passes returns to 0 after a build, and 0 builds nothing, so another press does
    // not refine the line again by accident.
    EXPECT_EQ(Number(IDC_PATH_REFINE), 0);
    undo.Undo();
    EXPECT_TRUE(Same(Nodes(), before));
    // Redo is checked as well as undo, so the step must hold the line's state on both sides of the
    // build.
    undo.Redo();
    EXPECT_EQ(line->points_number(), 17);
}

TEST_F(FivePointPath, EscapeStopsTheBuildBeforeItsNextPass)
{
    ShowPath();
    const std::vector<Vector3D> before = Nodes();
    // The test's own thread takes the place of the main window's thread, so that the build looks
    // for the key where this test posts it. The former function is put back right after the click.
    auto previous = GTools::SetMainWindowThreadFunction([] { return GetCurrentThreadId(); });
    MSG escape{};
    // The key is posted before the build starts. It is already waiting when the build first looks,
    // so the test needs no timing.
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    MrvPostInputMessage(GetCurrentThreadId(), &escape);
    Type(IDC_PATH_REFINE, "2");
    Click(IDC_PATH_BUILD);
    GTools::SetMainWindowThreadFunction(previous);
    // The interrupt flag stays raised after the build has stopped. It is lowered here, since it
    // would otherwise still stand for whatever asks next.
    EXPECT_TRUE(GTools::GetFlag());
    GTools::ResetInterrupt();
    // Two passes were asked for and not even the first ran: the line has 5 nodes, not 9.
    EXPECT_TRUE(Same(Nodes(), before));
    EXPECT_EQ(Number(IDC_PATH_CURRENT), 5);
}

TEST_F(RoadPathPage, OnlyOptimizeNowWritesThePagesTradeOffFirst)
{
    ShowPath();
    // Building leaves the typed 0.4 out of the line, which keeps 0.25, but does refine: three
    // nodes become (3 - 1) x 2 + 1 = 5.
    Type(IDC_PATH_LAMBDA, "0.4");
    Type(IDC_PATH_REFINE, "1");
    Click(IDC_PATH_BUILD);
    EXPECT_DOUBLE_EQ(line->get_lambda(), 0.25);
    EXPECT_EQ(line->points_number(), 5);
    // Typed anew, so the second half does not rest on what the page shows after the build.
    Type(IDC_PATH_LAMBDA, "0.4");
    const int steps = Steps();
    // This button does write the 0.4 into the line. It keeps the 5 nodes, and the trade-off and
    // the optimising together make one step.
    Click(IDC_PATH_OPTIMIZE);
    EXPECT_DOUBLE_EQ(line->get_lambda(), 0.4);
    EXPECT_EQ(line->points_number(), 5);
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(RoadPathPage, ATradeOffShowsInHundredthsAndIsAppliedSo)
{
    PEPage& page = ShowPath();
    GEditorHandler& handler = *editor.get_current_handler();
    // 0.257 appears as 0.25, so the digits are cut off, as rounding would give 0.26. Reading the
    // page back then writes 0.25 to the line: applying an untouched page can lose the finer
    // digits.
    line->set_lambda(0.257);
    handler.set_data(page);
    EXPECT_DOUBLE_EQ(Number(IDC_PATH_LAMBDA), 0.25);
    ASSERT_EQ(handler.get_data(page), 1);
    EXPECT_DOUBLE_EQ(line->get_lambda(), 0.25);
    // The slider moves the shown trade-off only.
    auto* slider = static_cast<CSliderCtrl*>(Control(IDC_PATH_LAMBDA_SLIDER));
    // The slider counts hundredths, so position 60 means 0.6. Setting the position from code sends
    // no notice to the parent, so the scroll message a drag would cause is sent by hand.
    slider->SetPos(60);
    page.SendMessage(WM_HSCROLL, 0, LPARAM(slider->m_hWnd));
    EXPECT_DOUBLE_EQ(Number(IDC_PATH_LAMBDA), 0.6);
    EXPECT_DOUBLE_EQ(line->get_lambda(), 0.25);
}

// The hidden "optimize for each frame" box shows the line's second option
// and sets it in one undoable step.
TEST_F(RoadPathPage, TheEachFrameBoxIsTheLinesSecondOption)
{
    line->set_second_option(false);
    ShowPath();
    EXPECT_FALSE(Visible(IDC_PATH_EACH_FRAME));
    EXPECT_EQ(Checked(IDC_PATH_EACH_FRAME), 0);
    const int steps = Steps();
    // The box is hidden but still takes the click, which reaches the line at once.
    Click(IDC_PATH_EACH_FRAME);
    EXPECT_TRUE(line->get_second_option());
    EXPECT_EQ(Steps(), steps + 1);
    // Undo must refresh the page too: the box is unticked again without the line being shown anew.
    undo.Undo();
    EXPECT_FALSE(line->get_second_option());
    EXPECT_EQ(Checked(IDC_PATH_EACH_FRAME), 0);
    // Set directly on the line, the option reaches the box only when set_data fills the page
    // again.
    line->set_second_option(true);
    editor.get_current_handler()->set_data(*Page());
    EXPECT_EQ(Checked(IDC_PATH_EACH_FRAME), 1);
}

TEST_F(RoadPathPage, WithoutATemplateTheButtonsDoNothing)
{
    ShowPath();
    auto& handler = *editor.get_current_handler();
    // Calls the base version by name, going past any override, so the page stays open while its
    // handler has no line.
    handler.GEditorHandler::set_object(nullptr);
    const int steps = Steps();
    // One pass would turn the three nodes into five, so the count of 3 at the end proves that the
    // build did not run.
    Type(IDC_PATH_REFINE, "1");
    Click(IDC_PATH_BUILD);
    Click(IDC_PATH_OPTIMIZE);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(line->points_number(), 3);
}

// ---------------------------------------------------------------- the road page

namespace
{
struct RoadPage : RoadPathPage
{
    RoadPage()
    {
        // The road is built along the line and also inserted as its child.
        road = new Road(line);
        line->insert(road);
        // The road keeps its limit in metres per second: 5 x 3.6 = 18, the number the page shows.
        road->set_speed_limit(5);
        // Clears the mark that the set-up may have left, so that is_dirty() later speaks of the
        // edits alone.
        road->rebuild_before_drawing(false);
    }
    Road* road = nullptr;
};
} // namespace

TEST_F(RoadPage, TheSpeedLimitIsInKmhAndOnlyShapeChangesMarkTheRoad)
{
    ASSERT_NE(Show(*road, RoadBasicParametersHandler::gMetaClass_), nullptr);
    EXPECT_DOUBLE_EQ(Number(IDC_ROAD_SPEED), 18);
    EXPECT_FALSE(road->is_dirty());
    // The sidewalk and the height come before the speed, because the mark stays once it is set.
    // After the speed these two could no longer show that they leave the road unmarked.
    EXPECT_TRUE(Enter(IDC_ROAD_SIDEWALK, "0.3"));
    EXPECT_TRUE(Enter(IDC_ROAD_HEIGHT, "2"));
    EXPECT_DOUBLE_EQ(road->get_sidewalk_width(), 0.3);
    EXPECT_DOUBLE_EQ(road->get_height_above_surface(), 2);
    EXPECT_FALSE(road->is_dirty());
    // 36 km/h is stored as 36 / 3.6 = 10. Filling the page again must give 36, which shows that
    // the conversion works both ways.
    EXPECT_TRUE(Enter(IDC_ROAD_SPEED, "36"));
    EXPECT_DOUBLE_EQ(road->get_speed_limit(), 10);
    EXPECT_TRUE(road->is_dirty());
    editor.get_current_handler()->set_data(*Page());
    EXPECT_DOUBLE_EQ(Number(IDC_ROAD_SPEED), 36);

    const int steps = Steps();
    // 2 is refused for the sidewalk though 2 was fine for the height above; the 0.3 typed earlier
    // has to remain.
    EXPECT_FALSE(Enter(IDC_ROAD_SIDEWALK, "2"));
    EXPECT_EQ(editorpages::Prompts(), 1);
    EXPECT_DOUBLE_EQ(road->get_sidewalk_width(), 0.3);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(RoadPage, TheRoadAndItsLinesTracksAreNamedInTheCurveEditor)
{
    // The names are compared as a list, so their number and order count too. The handlers need
    // just an object for this and no open page.
    struct Case
    {
        GEditorHandler* handler;
        std::vector<std::string> names;
    };
    RoadBasicParametersHandler road_node;
    road_node.set_object(road);
    PedestrianGeodesicCurveHandler path_node;
    path_node.set_object(line);
    for (const Case& c :
         {Case{&road_node, {"Road Width", "Mound Width", "Height above surface", "Max Opacity"}},
          Case{&path_node, {"Time / Energy"}}})
    {
        TrackServiceCollection tracks;
        c.handler->map_tracks_to_dividers(&tracks);
        std::vector<std::string> names;
        for (long i = 0; i < tracks.getCount(); ++i)
            names.push_back(tracks.at(i)->get_name().c_str());
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(RoadPage, TheRoadOnMeshShaderShowsItsOneText)
{
    RoadOnMeshShader shader;
    ASSERT_NE(Show(shader, RoadOnMeshShaderHandler::gMetaClass_), nullptr);
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Page()->GetTemplateName(), MAKEINTRESOURCE(IDD_ROAD_ON_MESH));
    // The node has no menu of its own: its id equals that of a plain shader handler.
    EXPECT_EQ(editor.get_current_handler()->get_menu_idr(), ShaderEditorHandler().get_menu_idr());
    // The shader is a local of the test and is gone before the fixture's destructor empties the
    // editor, so that has to be done here.
    editor.set_new_object(nullptr, false, true);
}

// ---------------------------------------------------------------- the lands to align with

namespace
{
// A small terrain with only its label set apart. Whoever calls this has to place it in the
// document or free it.
ZMatrix* Land(const char* label)
{
    auto* land = new ZMatrix(2, 0, 0, 1, 1);
    land->set_option_rebuild_skin(0);
    land->set_label(label);
    return land;
}

struct AlignedLands : RoadPathPage
{
    // Each call shows the node again and so fills the list anew from the scene and the line. Use
    // the reference from the latest call, as an earlier one may belong to a page that is gone.
    CListBox& List()
    {
        EXPECT_NE(Show(*line, LandSelectorHandler::gMetaClass_), nullptr);
        auto* list = static_cast<CListBox*>(Control(IDC_ALIGN_LANDS));
        EXPECT_NE(list, nullptr);
        return *list;
    }
    // Reads the chosen rows back into the line, the way the editor applies a page; 1 means that it
    // succeeded.
    int Apply() { return editor.get_current_handler()->get_data(*Page()); }
    std::vector<ProjectableMesh*> Lands()
    {
        std::vector<ProjectableMesh*> out;
        for (const auto& land : line->get_lands_to_align_with())
            out.push_back(land.get());
        return out;
    }
};
} // namespace

TEST_F(AlignedLands, WithNoLandTheListIsEmptyAndApplyingEmptiesTheRoadsLands)
{
    // This land is not in the document, so the list cannot offer it although the line refers to
    // it. Applying the empty list then takes it off the line.
    ZMatrix outside(2, 0, 0, 1, 1);
    line->set_lands_to_align_with({TGPointer<ProjectableMesh>(&outside)});
    EXPECT_EQ(List().GetCount(), 0);
    EXPECT_EQ(Apply(), 1);
    EXPECT_TRUE(Lands().empty());
}

TEST_F(AlignedLands, TheChosenLandsAreKeptInReverseOrderAndADeletedOneIsNotTaken)
{
    ZMatrix* lands[3] = {Land("one"), Land("two"), Land("three")};
    for (ZMatrix* land : lands)
        doc->insert(land);
    CListBox& list = List();
    ASSERT_EQ(list.GetCount(), 3);
    // Each row carries its land as item data, so the test need not know the order in which the
    // list shows them. The parameter is a row number and hides the fixture's own line.
    const auto landOf = [&](int line)
    { return static_cast<ProjectableMesh*>(list.GetItemDataPtr(line)); };
    // Rows 0 and 2 get chosen, and the expected result names row 2 first, because the lands are
    // read back from the end of the list.
    const std::vector<ProjectableMesh*> thirdFirst{landOf(2), landOf(0)};
    ZMatrix* second = static_cast<ZMatrix*>(landOf(1));
    list.SetSel(0, TRUE);
    list.SetSel(2, TRUE);
    EXPECT_EQ(Apply(), 1);
    EXPECT_EQ(Lands(), thirdFirst);
    // Reopened, the same lands are chosen.
    CListBox& again = List();
    EXPECT_GT(again.GetSel(0), 0);
    EXPECT_EQ(again.GetSel(1), 0);
    EXPECT_GT(again.GetSel(2), 0);

    // The second land is chosen while it still exists, then removed and deleted with the page
    // open. Its row keeps the old pointer, so applying must find out that the land is gone without
    // reading through that pointer.
    again.SetSel(1, TRUE);
    doc->remove(second);
    // Once removed from the document the land is the test's to delete.
    delete second;
    EXPECT_EQ(Apply(), 1);
    EXPECT_EQ(Lands(), thirdFirst);
}
