// The mesh and projector handlers: the lines detail stored as a mesh step
// and read back, refused details, a projector manager's regimes and greyed
// commands and the path its Trajectory Edit takes, and the poly-mesh pages
// (culling and terrain method, the sequence's file and number of files).
#include "app/commands/tests/CommandTestScene.h"
#include "app/controls/TablePages.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/meshes/MeshHandlers.h"

#include "app/AppResource.h"
#include "base/GFile.h"
#include "gui/GMfcHelpers.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/editing/VectorTrackEditor.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/poly/ImportedPolyMeshAnimationManager.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/terrain/PolyMeshFootprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// An update request that notes the check mark.
struct MeshCheckProbe : CCmdUI
{
    bool enabled = false;
    int checked = -1;
    void Enable(BOOL on) override
    {
        enabled = on != FALSE;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override { checked = check; }
};

MeshCheckProbe Probe(CCmdTarget& target, unsigned id)
{
    MeshCheckProbe probe;
    probe.m_nID = id;
    probe.m_nIndexMax = 1;
    probe.DoUpdate(&target, TRUE);
    return probe;
}

/// The command-test scene, a property editor of its own, prompts counted.
struct MeshPages : SceneFixture
{
    mrvtest::MessageBoxAnswer boxes;

    MeshPages()
    {
        EXPECT_TRUE(editor.CreateEditorWindow(main));
        editor.ShowWindow(SW_SHOW);
        lodBefore = GRenderer::GetAdaptiveLOD();
    }
    ~MeshPages() override
    {
        GRenderer::SetAdaptiveLOD(lodBefore);
        editor.DestroyWindow();
    }
    /// The object shown and its first node of `cls` made current.
    GEditorHandler* ShowNode(GObject& object, const GMetaClass& cls)
    {
        editor.set_new_object(&object, false, true);
        const GMetaClass* wanted = &cls;
        GEditorHandler* found = editor.traverse_handlers_tree(
            [](GEditorHandler& h, void* data)
            { return h.getMetaClass() != static_cast<const GMetaClass*>(data); },
            const_cast<GMetaClass*>(wanted));
        if (found)
            editor.make_current(found);
        return found;
    }
    TablePEPage* Page() { return dynamic_cast<TablePEPage*>(editor.get_current_page()); }
    /// Types into a numeric edit and commits it; false when refused.
    bool Enter(unsigned id, const char* text)
    {
        CWnd* edit = editor.get_current_page()->GetDlgItem(int(id));
        auto* control = dynamic_cast<GNumEditCtrl*>(CWnd::FromHandlePermanent(edit->m_hWnd));
        EXPECT_NE(control, nullptr);
        if (!control)
            return false;
        ::SetFocus(edit->m_hWnd);
        edit->SetWindowText(text);
        return control->execute_command(false);
    }
    int Steps() const { return undo.get_current() + 1; }

    PropertiesEditor editor;
    int lodBefore = 0;
};
} // namespace

TEST_F(MeshPages, TheLinesDetailIsStoredAsAStepAndReadBackFromIt)
{
    // The conditions under which the mesh answers its stored step.
    GRenderer::SetAdaptiveLOD(100);
    BilinearMesh mesh(4, 4);
    mesh.setAutoDetails(false);
    mesh.change_mesh_step(7);
    struct Case
    {
        const char* typed;
        short step;
    } cases[] = {{"30", 3}, {"100", 1}, {"1", 100}, {"50", 2}};
    for (const Case& c : cases)
    {
        ASSERT_NE(ShowNode(mesh, ParametricMeshSettingsEditorHandler::gMetaClass_), nullptr);
        const int steps = Steps();
        EXPECT_TRUE(Enter(IDC_MESH_LINES_DETAIL, c.typed)) << c.typed;
        EXPECT_EQ(mesh.get_mesh_step(), c.step) << c.typed;
        EXPECT_EQ(Steps(), steps + 1) << c.typed;
        editor.get_current_handler()->set_data(*editor.get_current_page());
        ASSERT_NE(Page(), nullptr);
        EXPECT_DOUBLE_EQ(Page()->value_of(IDC_MESH_LINES_DETAIL)->number, 100.0 / c.step)
            << c.typed;
    }
    // Outside 1 to 100: the prompt, the step kept, no step of undo.
    const short kept = mesh.get_mesh_step();
    for (const char* typed : {"0", "101"})
    {
        ShowNode(mesh, ParametricMeshSettingsEditorHandler::gMetaClass_);
        const int prompts = int(boxes.count()), steps = Steps();
        EXPECT_FALSE(Enter(IDC_MESH_LINES_DETAIL, typed)) << typed;
        EXPECT_EQ(int(boxes.count()), prompts + 1) << typed;
        EXPECT_EQ(mesh.get_mesh_step(), kept) << typed;
        EXPECT_EQ(Steps(), steps) << typed;
    }
}

TEST_F(MeshPages, AProjectorManagerMovesAndDolliesInItsRegimesAndEditsTheTargetsPath)
{
    auto* camera = new Camera(Vector3D(0, -10, 2), Vector3D(0, 0, 0), 0.0f, 0.8f, 1.0f, 320, 240);
    G3D_Object::Scene()->insert(camera);
    if (!camera->target())
        camera->set_ViewTargetObject(camera->create_ViewTarget(Vector3D(0, 0, 0)));
    ASSERT_NE(camera->target(), nullptr);
    ProjectorManagerEditorHandler handler;
    handler.set_object(camera);
    for (unsigned id : {ID_MANIP_SCALE, ID_MANIP_ROTATE, ID_OBJECT_DUPLICATE})
        EXPECT_FALSE(GMfcCommandEnabled(handler, id)) << id;
    EXPECT_TRUE(GMfcCommandEnabled(handler, ID_OBJECT_DELETE));

    handler.OnMove();
    EXPECT_EQ(camera->get_regime(), unsigned(Projector_Manager::RegimeMove));
    EXPECT_EQ(Probe(handler, ID_MANIP_MOVE).checked, 1);
    EXPECT_EQ(Probe(handler, ID_PROJECTOR_DOLLY).checked, 0);
    handler.OnDolly();
    EXPECT_EQ(camera->get_regime(), unsigned(Projector_Manager::RegimeDolly));
    EXPECT_EQ(Probe(handler, ID_MANIP_MOVE).checked, 0);
    EXPECT_EQ(Probe(handler, ID_PROJECTOR_DOLLY).checked, 1);

    // The path edited follows the editor's object: the target's, else the
    // camera's own.
    PropertiesEditor* mainBefore = PropertiesEditor::set_editor(&editor);
    auto editedBy = [&](GObject* shown) -> VectorTrackEditor*
    {
        editor.set_new_object(shown, false, true);
        handler.OnManagerTrackEdit();
        return dynamic_cast<VectorTrackEditor*>(G3D_Object::Scene()->first());
    };
    VectorTrackEditor* onTarget = editedBy(camera->target());
    ASSERT_NE(onTarget, nullptr);
    EXPECT_EQ(onTarget->get_object(), camera->target());
    EXPECT_EQ(onTarget->get_object_track(), &camera->target()->get_position_track());
    VectorTrackEditor* onCamera = editedBy(camera);
    ASSERT_NE(onCamera, nullptr);
    EXPECT_NE(onCamera, onTarget);
    EXPECT_EQ(onCamera->get_object(), camera);
    EXPECT_EQ(onCamera->get_object_track(), &camera->center_track());
    PropertiesEditor::set_editor(mainBefore);
}

TEST_F(MeshPages, ThePolyMeshTerrainMethodTurnsItsFootprintOnAndOff)
{
    PolyMesh mesh;
    GEditorHandler* node = ShowNode(mesh, PolyMeshSettingsEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    for (unsigned button : {IDC_POLY_FOOTPRINT, IDC_POLY_NO_TERRAIN, IDC_POLY_EDGES})
    {
        CWnd* page = editor.get_current_page();
        for (unsigned id : {IDC_POLY_NO_TERRAIN, IDC_POLY_EDGES, IDC_POLY_FOOTPRINT})
            page->CheckDlgButton(int(id), id == button ? BST_CHECKED : BST_UNCHECKED);
        page->CheckDlgButton(IDC_POLY_CULLING, BST_UNCHECKED);
        ASSERT_EQ(node->get_data(*editor.get_current_page()), 1) << button;
        EXPECT_EQ(mesh.get_terrain_modification(), int(button - IDC_POLY_NO_TERRAIN)) << button;
        EXPECT_FALSE(mesh.get_back_face_culling());
        // The footprint follows: it shapes the terrain unless "do not
        // affect terrain" is chosen.
        EXPECT_EQ(PolyMeshFootprint::find_or_attach(mesh)->influenceOnLandscape(),
                  button == IDC_POLY_NO_TERRAIN ? 0 : 1)
            << button;
    }
}

TEST_F(MeshPages, TheSequencePageTakesOnlyANewNumberedFileAndNeverRaisesTheFileCount)
{
    ImportedPolyMeshAnimationManager manager;
    manager.set_file(GFile("walk.0005.mrvmesh"));
    manager.set_files_count(4);
    GEditorHandler* node = ShowNode(manager, PolyMeshAnimationSettingsEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    CWnd* page = editor.get_current_page();
    auto apply = [&](const char* file, const char* count)
    {
        page->SetDlgItemText(IDC_POLY_FILE_NAME, file);
        page->SetDlgItemText(IDC_POLY_FILE_COUNT, count);
        EXPECT_EQ(node->get_data(*editor.get_current_page()), 1) << file << " " << count;
        CString shown;
        page->GetDlgItemText(IDC_POLY_FILE_COUNT, shown);
        return std::string((const char*)shown);
    };
    // The same file again: no new reading, whose first number would be 5.
    EXPECT_EQ(apply("walk.0005.mrvmesh", "9"), "4");
    EXPECT_EQ(manager.get_first_file_number(), 0);
    EXPECT_EQ(manager.get_files_count(), 4);
    // Lowered, the count is taken; at 0 nothing larger comes back.
    EXPECT_EQ(apply("walk.0005.mrvmesh", "2"), "2");
    EXPECT_EQ(manager.get_files_count(), 2);
    apply("walk.0005.mrvmesh", "0");
    EXPECT_EQ(apply("walk.0005.mrvmesh", "3"), "0");
    EXPECT_EQ(manager.get_files_count(), 0);
    // A file without a four-digit frame number is not taken.
    for (const char* name : {"walk.12.mrvmesh", "walk.mrvmesh", "walk.10000.mrvmesh"})
    {
        apply(name, "0");
        CString shown;
        page->GetDlgItemText(IDC_POLY_FILE_NAME, shown);
        EXPECT_STREQ((const char*)shown, "walk.0005.mrvmesh") << name;
        EXPECT_STREQ(manager.get_file().c_str(), "walk.0005.mrvmesh") << name;
    }
    // A count outside 0 to 10000 is refused with the prompt.
    const int prompts = int(boxes.count());
    page->SetDlgItemText(IDC_POLY_FILE_COUNT, "10001");
    EXPECT_EQ(node->get_data(*editor.get_current_page()), 0);
    EXPECT_EQ(int(boxes.count()), prompts + 1);
}
