// The "Contents Viewer" driven by its commands: new areas take the first
// free "Area n" name and stay in the collection; hiding and locking toggle
// the current area and the "all" commands go from the last area to the
// first; cut, delete and copy are refused as the area's state says; the
// last area removed leaves everything empty; areas of other collections
// never become current; a loaded list drops outlines too small; deleting
// the terrain closes the window, and a rendering greys it.
#include "app/object_nodes/terrain/AreaEditorWindow.h"

#include "app/AppResource.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/GEditorHandler.h"
#include "app/nature/ContentsList.h"
#include "app/object_nodes/terrain/AreaListFile.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "base/GFile.h"
#include "gui/pickers/GStandardDialog.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/areas/ObjectClipboard.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
std::string gWindowListPath;
bool ChooseWindowList(const char*, const char*, bool, GFile& file)
{
    if (gWindowListPath.empty())
        return false;
    file = GFile(gWindowListPath.c_str());
    return true;
}

Area* WindowArea(const char* name, int points)
{
    const Vector2D corners[] = {Vector2D(0.1, 0.1), Vector2D(0.8, 0.1), Vector2D(0.8, 0.8),
                                Vector2D(0.1, 0.8)};
    auto* outline = new Polyangle(RGB_Color(255, 0, 0), 0);
    for (int i = 0; i < points; ++i)
        outline->add_point_data(corners[i % 4]);
    auto* area = new Area(outline);
    area->set_name(name);
    return area;
}

std::vector<Area*> gOrder;
void NoteArea(GCallBackReason, void* info, void*)
{
    gOrder.push_back(static_cast<Area*>(info));
}

struct ContentsViewer : SceneFixture
{
    editorpages::CountedPrompts prompted;

    ContentsViewer()
    {
        terrain->set_option_rebuild_skin(0);
        doc->insert(terrain);
        terrain->attach_behaviour(behaviour);
        areas = behaviour->get_areas();
        chooseBefore = GStandardDialog::ChooseFile;
        GStandardDialog::ChooseFile = &ChooseWindowList;
        gWindowListPath.clear();
    }
    ~ContentsViewer() override
    {
        if (CAreaEditorWindow* open = CAreaEditorWindow::Get())
            open->DestroyWindow();
        GStandardDialog::ChooseFile = chooseBefore;
        ViewPortSettings::SequentialRendering(false);
    }
    CAreaEditorWindow* Open()
    {
        auto* window = new CAreaEditorWindow(behaviour);
        EXPECT_TRUE(window->Create("Contents Viewer", main, CRect(0, 0, 260, 308)));
        return window;
    }
    void Command(unsigned id) { CAreaEditorWindow::Get()->SendMessage(WM_COMMAND, id, 0); }
    bool Enabled(unsigned id) { return editorpages::Probe(*CAreaEditorWindow::Get(), id).enabled; }
    int Checked(unsigned id) { return editorpages::Probe(*CAreaEditorWindow::Get(), id).checked; }
    std::vector<std::string> Names()
    {
        CComboBox& box = CAreaEditorWindow::Get()->get_area_list().combo();
        std::vector<std::string> names;
        for (int i = 0; i < box.GetCount(); ++i)
        {
            CString text;
            box.GetLBText(i, text);
            names.emplace_back(text);
        }
        return names;
    }
    Area* Current() { return CAreaEditorWindow::Get()->get_current_area(); }

    ZMatrix* terrain = new ZMatrix(2, 0, 0, 1, 1);
    AreaEditBehaviour* behaviour = new AreaEditBehaviour;
    AreaCollection* areas = nullptr;
    mrvtest::ScratchFolder folder;
    bool (*chooseBefore)(const char*, const char*, bool, GFile&) = nullptr;
};
} // namespace

TEST_F(ContentsViewer, NewAreasTakeTheFirstFreeNameAndStayInTheCollection)
{
    areas->insert_area(WindowArea("Area 2", 3));
    CAreaEditorWindow* window = Open();
    EXPECT_EQ(window->get_current_area(), areas->area_at(0)) << "the first area at the start";

    Command(ID_AREA_NEW);
    ASSERT_EQ(areas->getCount(), 2);
    Area* made = areas->area_at(1);
    EXPECT_STREQ(made->get_own_name().c_str(), "Area 3") << "2 is in use";
    EXPECT_EQ(made->get_region()->count(), 0);
    EXPECT_EQ(Current(), made);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Area 2", "Area 3"}));

    Command(ID_AREA_FULL);
    ASSERT_EQ(areas->getCount(), 3);
    EXPECT_STREQ(areas->area_at(2)->get_own_name().c_str(), "Area 4");
    EXPECT_TRUE(areas->area_at(2)->get_region()->is_full());
    EXPECT_EQ(Current(), areas->area_at(2));

    // A pasted area goes into the collection too.
    Clipboard::put(areas->area_at(0));
    Command(ID_AREA_PASTE);
    ASSERT_EQ(areas->getCount(), 4);
    EXPECT_EQ(Current(), areas->area_at(3));
}

TEST_F(ContentsViewer, HideAndLockToggleTheCurrentAreaAndTheAllCommandsRunBackwards)
{
    for (const char* name : {"a", "b", "c"})
        areas->insert_area(WindowArea(name, 4));
    Open();
    Area* first = areas->area_at(0);
    ASSERT_EQ(Current(), first);
    EXPECT_EQ(Checked(ID_AREA_HIDE), 0);
    Command(ID_AREA_HIDE);
    EXPECT_TRUE(first->get_hidden_state());
    EXPECT_EQ(Checked(ID_AREA_HIDE), 1);
    Command(ID_AREA_HIDE);
    EXPECT_FALSE(first->get_hidden_state());
    Command(ID_AREA_LOCK);
    EXPECT_TRUE(first->get_locked_state());
    EXPECT_EQ(Checked(ID_AREA_LOCK), 1);
    Command(ID_AREA_LOCK);
    EXPECT_FALSE(first->get_locked_state());

    const std::vector<Area*> backwards{areas->area_at(2), areas->area_at(1), areas->area_at(0)};
    for (const auto& [id, reason] : {std::pair{ID_AREA_HIDE_ALL, int(Area::ReasonHidden)},
                                     std::pair{ID_AREA_LOCK_ALL, int(Area::ReasonLocked)}})
    {
        gOrder.clear();
        Area::RegisterCallback(reason, &NoteArea, nullptr);
        Command(id);
        Area::UnRegisterCallback(reason, &NoteArea, nullptr);
        EXPECT_EQ(gOrder, backwards) << id;
    }
    for (long i = 0; i < areas->getCount(); ++i)
        EXPECT_TRUE(areas->area_at(int(i))->get_hidden_state() &&
                    areas->area_at(int(i))->get_locked_state());
    Command(ID_AREA_SHOW_ALL);
    Command(ID_AREA_UNLOCK_ALL);
    for (long i = 0; i < areas->getCount(); ++i)
        EXPECT_FALSE(areas->area_at(int(i))->get_hidden_state() ||
                     areas->area_at(int(i))->get_locked_state());
}

TEST_F(ContentsViewer, CutAndDeleteWaitForAnUnlockedAreaAndCopyForAnOutline)
{
    areas->insert_area(WindowArea("line", 2));
    areas->insert_area(WindowArea("square", 4));
    CAreaEditorWindow* window = Open();
    ASSERT_EQ(Current(), areas->area_at(0));
    EXPECT_FALSE(Enabled(ID_AREA_COPY)) << "2 points";
    EXPECT_FALSE(Enabled(ID_AREA_CUT));
    Command(ID_AREA_CUT);
    EXPECT_EQ(areas->getCount(), 2);

    Area* square = areas->area_at(1);
    window->select_area(square);
    EXPECT_TRUE(Enabled(ID_AREA_COPY));
    EXPECT_TRUE(Enabled(ID_AREA_CUT));
    EXPECT_TRUE(Enabled(ID_AREA_DELETE));
    square->set_locked(true);
    EXPECT_TRUE(Enabled(ID_AREA_COPY));
    EXPECT_FALSE(Enabled(ID_AREA_CUT));
    EXPECT_FALSE(Enabled(ID_AREA_DELETE));
    Command(ID_AREA_CUT);
    window->remove_area(square);
    EXPECT_EQ(areas->getCount(), 2) << "a locked area stays";
    square->set_locked(false);
    Command(ID_AREA_CUT);
    ASSERT_EQ(areas->getCount(), 1);
    EXPECT_EQ(Current(), areas->area_at(0)) << "the area before the cut one";
}

TEST_F(ContentsViewer, TheLastAreaRemovedLeavesNoNameNoCurrentAreaAndNoContents)
{
    Area* only = WindowArea("only", 4);
    only->add_contents(new FloraContents("Grass"));
    only->add_contents(new FloraContents("Moss"));
    areas->insert_area(only);
    CAreaEditorWindow* window = Open();
    ASSERT_EQ(Current(), only);
    EXPECT_EQ(window->get_contents_list().GetItemCount(), 2);
    window->remove_area(only);
    EXPECT_EQ(areas->getCount(), 0);
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(window->get_contents_list().GetItemCount(), 0);
    EXPECT_EQ(window->get_contents_list().get_current_area(), nullptr);
}

TEST_F(ContentsViewer, AreasOfOtherCollectionsNeverBecomeCurrentAndListsDropSmallOutlines)
{
    areas->insert_area(WindowArea("own", 4));
    Open();
    Area* own = Current();
    {
        AreaCollection other;
        other.insert_area(WindowArea("elsewhere", 4));
    }
    EXPECT_EQ(Current(), own);

    AreaCollection saved;
    saved.insert_area(WindowArea("dot", 1));
    saved.insert_area(WindowArea("strip", 2));
    saved.insert_area(WindowArea("field", 4));
    gWindowListPath = folder.file("areas.arl");
    ASSERT_TRUE(arealist::Write(gWindowListPath.c_str(), saved));
    Command(ID_AREA_LOAD);
    ASSERT_EQ(areas->getCount(), 3);
    EXPECT_STREQ(areas->area_at(1)->get_own_name().c_str(), "strip");
    EXPECT_STREQ(areas->area_at(2)->get_own_name().c_str(), "field");
    EXPECT_EQ(Names().size(), 3u);
    EXPECT_EQ(Current(), nullptr) << "the file's first area was dropped";

    // A damaged file is told and changes nothing.
    EXPECT_EQ(editorpages::Prompts(), 0);
    mrvtest::WriteText(gWindowListPath, "MRV");
    Command(ID_AREA_LOAD);
    EXPECT_EQ(areas->getCount(), 3);
    EXPECT_EQ(editorpages::Prompts(), 1);
}

TEST_F(ContentsViewer, TheRememberedAreaIsTheTopEntryOfTheList)
{
    for (int i = 0; i < 20; ++i)
        areas->insert_area(WindowArea(("Area " + std::to_string(i)).c_str(), 4));
    CAreaEditorWindow* window = Open();
    CAreaList& bar = window->get_area_list();
    bar.select_area(areas->area_at(5));
    bar.OnNeedUpdateSelection();
    CComboBox& box = bar.combo();
    CString text;
    box.GetWindowText(text);
    EXPECT_STREQ(LPCSTR(text), "Area 5");
    EXPECT_EQ(box.GetTopIndex(), 5);
}

TEST_F(ContentsViewer, DeletingTheTerrainClosesTheWindow)
{
    Open();
    ASSERT_NE(CAreaEditorWindow::Get(), nullptr);
    G3D_Object::Scene()->remove(terrain);
    EXPECT_EQ(CAreaEditorWindow::Get(), nullptr);
    GStreamable::destroy(terrain);
}

TEST_F(ContentsViewer, ARenderingGreysTheWindow)
{
    areas->insert_area(WindowArea("a", 4));
    CAreaEditorWindow* window = Open();
    window->idle();
    EXPECT_TRUE(window->get_area_list().IsWindowEnabled());
    EXPECT_TRUE(Enabled(ID_AREA_REDRAW));
    ViewPortSettings::SequentialRendering(true);
    window->idle();
    EXPECT_FALSE(window->get_area_list().IsWindowEnabled());
    EXPECT_FALSE(window->get_contents_list().IsWindowEnabled());
    for (unsigned id : {ID_AREA_REDRAW, ID_AREA_HIDE, ID_AREA_COPY, ID_AREA_SAVE, ID_AREA_FULL})
        EXPECT_FALSE(Enabled(id)) << id;
    ViewPortSettings::SequentialRendering(false);
    window->idle();
    EXPECT_TRUE(window->get_area_list().IsWindowEnabled());
}
