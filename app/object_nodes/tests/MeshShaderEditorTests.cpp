// The mesh shader's node: the map controls need a terrain, the resolution
// keeps its range, "Hide all areas" hides while any area is shown and shows
// when all are hidden, the viewer opened again for its behaviour is only
// shown and for another one replaced in its place, and the areas of a
// terrain in the scene are no child nodes.
#include "app/object_nodes/terrain/MeshShaderHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppResource.h"
#include "app/object_nodes/terrain/AreaEditorWindow.h"
#include "app/object_nodes/terrain/AreaHandlers.h"
#include "app/object_nodes/terrain/AreaListFile.h"
#include "base/GFile.h"
#include "gui/pickers/GStandardDialog.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

using editorpages::Prompts;

namespace
{
// While this path is empty, ChooseShaderList returns false and leaves the caller's GFile as it
// was; otherwise it hands the path out without showing a dialog.
std::string gShaderListPath;
bool ChooseShaderList(const char*, const char*, bool, GFile& file)
{
    if (gShaderListPath.empty())
        return false;
    file = GFile(gShaderListPath.c_str());
    return true;
}

// A shader is attached only if the terrain has none yet, so the tests can dereference
// MeshShader::Of(terrain) unchecked. The caller holds the terrain until it goes into the document;
// a test that never inserts it has to destroy it.
ZMatrix* ShadedTerrain(const char* label)
{
    auto* terrain = new ZMatrix(2, 0, 0, 1, 1);
    terrain->set_option_rebuild_skin(0);
    terrain->set_label(label);
    if (!MeshShader::Of(terrain))
        terrain->attach(new MeshShader);
    return terrain;
}

// Gives each area its own three-point outline, (0,0), (1,0) and (0,1). The raw pointers pass on to
// the Area and the collection, and nothing here deletes them.
void AddShaderAreas(MeshShader& shader, int count)
{
    for (int i = 0; i < count; ++i)
    {
        auto* outline = new Polyangle(RGB_Color(255, 0, 0), 0);
        for (const Vector2D& p : {Vector2D(0, 0), Vector2D(1, 0), Vector2D(0, 1)})
            outline->add_point_data(p);
        shader.get_area_collection()->insert_area(new Area(outline));
    }
}

struct MeshShaderNodes : editorpages::EditorPages
{
    // The viewer found through Get() and the colour scheme belong to no single test, so one left
    // behind would be seen by the next test. Both are put back here, before the base fixture is
    // torn down.
    ~MeshShaderNodes() override
    {
        if (CAreaEditorWindow* open = CAreaEditorWindow::Get())
            open->DestroyWindow();
        ProjectableMesh::setColorScheme(schemeBefore);
    }
    GEditorHandler* ShowShader(MeshShader& shader)
    {
        return Show(shader, MeshShaderEditorHandler::gMetaClass_);
    }
    // Read while the fixture is constructed, before the test body clicks a colour scheme, so the
    // destructor has the earlier scheme to restore.
    int schemeBefore = ProjectableMesh::getColorScheme();
};
} // namespace

TEST_F(MeshShaderNodes, TheMapControlsNeedATerrainAndTheResolutionKeepsItsRange)
{
    {
        // This shader hangs on no terrain. It lives on the stack, so the editor must let go of it
        // before the block ends.
        MeshShader loose;
        ASSERT_NE(ShowShader(loose), nullptr);
        for (unsigned id :
             {IDC_MS_MAP_GROUP, IDC_MS_NONE, IDC_MS_HEIGHT, IDC_MS_GREY, IDC_MS_PHONG,
              IDC_MS_RESOLUTION, IDC_MS_RESOLUTION_LABEL, IDC_MS_SAVE_MAP, IDC_MS_LOAD_MAP})
            EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_TRUE(Enabled(IDC_MS_CONTENTS_VIEWER));
        editor.set_new_object(nullptr, false, true);
    }
    EXPECT_DOUBLE_EQ(MeshShaderDialog(nullptr, nullptr).resolution.get(), 256.0);

    ZMatrix* terrain = ShadedTerrain("Hills");
    // 512 differs from the dialog's 256 without a terrain, so the number on the page must come
    // from the terrain.
    terrain->set_map_resolution(512);
    MeshShader& shader = *MeshShader::Of(terrain);
    ASSERT_NE(ShowShader(shader), nullptr);
    EXPECT_TRUE(Enabled(IDC_MS_RESOLUTION));
    EXPECT_DOUBLE_EQ(Number(IDC_MS_RESOLUTION), 512.0) << "the terrain's own";
    EXPECT_TRUE(Enter(IDC_MS_RESOLUTION, "2048"));
    EXPECT_EQ(terrain->get_map_resolution(), 2048);
    // 2048 was just accepted, so 2049 is refused by one; 63 is refused at the low end. Each
    // refusal must prompt and leave both the terrain and the undo buffer alone.
    for (const char* refused : {"63", "2049"})
    {
        const int steps = Steps();
        Prompts() = 0;
        EXPECT_FALSE(Enter(IDC_MS_RESOLUTION, refused)) << refused;
        EXPECT_GE(Prompts(), 1) << refused;
        EXPECT_EQ(terrain->get_map_resolution(), 2048) << refused;
        EXPECT_EQ(Steps(), steps) << refused;
        // Shown again so that the next entry starts from a freshly filled page and not from
        // refused text.
        ShowShader(shader);
    }
    Click(IDC_MS_PHONG);
    EXPECT_EQ(ProjectableMesh::getColorScheme(), 2);
    Click(IDC_MS_NONE);
    EXPECT_EQ(ProjectableMesh::getColorScheme(), -1);
    // This terrain never entered the document, so the test destroys it itself, after the editor
    // has dropped the shader that hangs on it.
    editor.set_new_object(nullptr, false, true);
    GStreamable::destroy(terrain);
}

TEST_F(MeshShaderNodes, HideAllHidesWhileAnyAreaIsShownAndTerrainsInTheSceneListNoAreas)
{
    ZMatrix* terrain = ShadedTerrain("Loose");
    MeshShader& shader = *MeshShader::Of(terrain);
    AreaCollection& areas = *shader.get_area_collection();
    AddShaderAreas(shader, 3);
    GEditorHandler* node = ShowShader(shader);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->get_subnodes(), nullptr);
    EXPECT_EQ(node->get_subnodes()->getCount(), 3) << "outside the scene";
    EXPECT_NE(dynamic_cast<AreaEditorHandler*>(node->get_subnodes()->at(0)), nullptr);

    // With one area of three hidden, turn_off(1) answers -1 and the command must hide the other
    // two. Toggling each area by itself would show area 1 again, which the loop would catch.
    areas.area_at(1)->set_hidden(true);
    EXPECT_EQ(node->turn_off(1), -1);
    Command(*node, ID_PE_HIDE_ALL_AREAS);
    // The node is looked up afresh after the command instead of trusting the earlier pointer.
    node = Node(MeshShaderEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    for (long i = 0; i < areas.getCount(); ++i)
        EXPECT_TRUE(areas.area_at(int(i))->get_hidden_state()) << i;
    // With every area hidden the answer becomes 2, and the same command now shows them.
    EXPECT_EQ(node->turn_off(1), 2);
    Command(*node, ID_PE_HIDE_ALL_AREAS);
    for (long i = 0; i < areas.getCount(); ++i)
        EXPECT_FALSE(areas.area_at(int(i))->get_hidden_state()) << i;
    // The editor is emptied before the terrain joins the scene, so the next ShowShader works out
    // the child nodes anew: three before, none after.
    editor.set_new_object(nullptr, false, true);

    doc->insert(terrain);
    node = ShowShader(shader);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(!node->get_subnodes() || node->get_subnodes()->getCount() == 0) << "in the scene";
    MeshShader empty;
    ASSERT_NE(ShowShader(empty), nullptr);
    EXPECT_EQ(Node(MeshShaderEditorHandler::gMetaClass_)->turn_off(1), -2);
}

TEST_F(MeshShaderNodes, TheViewerIsShownForItsBehaviourAndReplacedInPlaceForAnother)
{
    ZMatrix* first = ShadedTerrain("First");
    ZMatrix* second = ShadedTerrain("Second");
    doc->insert(first);
    doc->insert(second);
    MeshShader* one = MeshShader::Of(first);
    MeshShader* two = MeshShader::Of(second);
    // With false no viewer is opened when there is none. The same false further down still
    // replaces a viewer that is already open.
    MeshShaderEditorHandler::load_area_editor(one, false);
    EXPECT_EQ(CAreaEditorWindow::Get(), nullptr) << "not opened without asking";
    MeshShaderEditorHandler::load_area_editor(one, true);
    CAreaEditorWindow* window = CAreaEditorWindow::Get();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->get_behavior(), one->get_area_edit_behaviour());
    CString title;
    window->GetWindowText(title);
    EXPECT_STREQ(static_cast<const char*>(title), "Contents Viewer : First");
    // A chosen rectangle makes the later comparison telling: a replacement opened at a default
    // place would fail it. Hiding the window lets the next call prove that it shows the same
    // window again.
    window->MoveWindow(30, 40, 280, 320);
    window->ShowWindow(SW_HIDE);

    MeshShaderEditorHandler::load_area_editor(one, true);
    EXPECT_EQ(CAreaEditorWindow::Get(), window) << "the same window";
    EXPECT_TRUE(window->IsWindowVisible());

    CRect before;
    window->GetWindowRect(&before);
    // The behaviour tells the two viewers apart. The window pointers are not compared, as a new
    // window could be allocated at the old one's address.
    MeshShaderEditorHandler::load_area_editor(two, false);
    CAreaEditorWindow* replaced = CAreaEditorWindow::Get();
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->get_behavior(), two->get_area_edit_behaviour());
    CRect after;
    replaced->GetWindowRect(&after);
    EXPECT_EQ(after, before) << "in the same place";
}

TEST_F(MeshShaderNodes, LoadAreasTakesTheListsOutlinesWithoutTheMappingPlugIn)
{
    mrvtest::ScratchFolder folder;
    AreaCollection saved;
    // Two outlines are saved, of one and of three points. The factor i % 2 gives 0, 1, 0, so the
    // three points are (0,0), (0.2,0.3) and (0.4,0), a real triangle and not a line.
    for (int points : {1, 3})
    {
        auto* outline = new Polyangle(RGB_Color(255, 0, 0), 0);
        for (int i = 0; i < points; ++i)
            outline->add_point_data(Vector2D(0.2 * i, 0.3 * (i % 2)));
        saved.insert_area(new Area(outline));
    }
    gShaderListPath = folder.file("terrain.arl");
    ASSERT_TRUE(arealist::Write(gShaderListPath.c_str(), saved));
    auto* chooseBefore = GStandardDialog::ChooseFile;
    GStandardDialog::ChooseFile = &ChooseShaderList;

    ZMatrix* terrain = ShadedTerrain("Plain");
    doc->insert(terrain);
    MeshShader& shader = *MeshShader::Of(terrain);
    ASSERT_NE(ShowShader(shader), nullptr);
    // A precondition of the test: the class must not be registered, so that the click takes the
    // outlines without it.
    ASSERT_EQ(GMetaClass::FindByName("AreasConvertor"), nullptr) << "no mapping plug-in here";
    Click(IDC_MS_LOAD_AREAS);
    // Two outlines went into the file and one comes back; its three points tell which one was
    // kept.
    ASSERT_EQ(shader.get_area_collection()->getCount(), 1) << "the one-point outline dropped";
    EXPECT_EQ(shader.get_area_collection()->area_at(0)->get_region()->count(), 3);
    GStandardDialog::ChooseFile = chooseBefore;
}
