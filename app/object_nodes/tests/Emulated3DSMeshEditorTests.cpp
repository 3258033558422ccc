// The draw options of a 3DS-style mesh; the opacity set from the ramp of the constant-opacity page,
// as a command built fresh and as one whose page has gone.
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppResource.h"
#include "app/object_nodes/meshes/MeshHandlers.h"
#include "app/shader_nodes/OpacityPage.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/shaders/StockShaders.h"

#include <gtest/gtest.h>

#include <memory>

using editorpages::EditorPages;

namespace
{
// Drives the pages of a 3DS-style mesh and of a constant-opacity shader, and checks the scene
// objects behind them. The first two tests bring up a page with Show and act on its controls; the
// last creates its handler by class name and its page by hand. Scene objects are locals of the
// tests while the editor belongs to the fixture and outlives them.
struct Emulated3DSMeshPages : EditorPages
{
};
} // namespace

TEST_F(Emulated3DSMeshPages, TheDrawOptionsHideTheMeshInOneStep)
{
    Emulated3DSMesh mesh;
    mesh.attach(new MeshShader);
    ASSERT_NE(Show(mesh, Emul3DSMeshSettingsEditorHandler::gMetaClass_), nullptr);
    const int steps = Steps();
    Click(IDC_M3DS_INVISIBLE);
    EXPECT_TRUE(mesh.get_invisible());
    EXPECT_EQ(Steps(), steps + 1);
    // Takes the mesh out of the editor before the local mesh is destroyed at the end of the test.
    editor.set_new_object(nullptr, false, true);
}

TEST_F(Emulated3DSMeshPages, AnOpacityCommandAppliesItsValuesOnlyWhileItsPageLives)
{
    ConstantOpacityShader shader(0.3f);
    ASSERT_NE(Show(shader, ConstantOpacityEditorHandler::gMetaClass_), nullptr);
    // The command is tied to a control of the page on show, so Show has to come first; its two
    // opacity values stay as constructed.
    auto make = [&]
    {
        auto* command = new ConstOpacityCtrlCommand;
        command->make_undo_data(Control(IDC_OPACITY_VALUE));
        command->set_control_id(IDC_OPACITY_VALUE);
        return command;
    };
    // Built fresh: 100 both ways.
    ConstOpacityCtrlCommand* fresh = make();
    ASSERT_TRUE(fresh->Do());
    EXPECT_FLOAT_EQ(shader.get_opacity(), 1.0f);
    // Moved away by hand so that Undo has a visible effect: it writes the command's own previous
    // value, 100 percent or 1.0, and not the 0.3 the shader had before Do.
    shader.set_opacity(0.3f);
    ASSERT_TRUE(fresh->Undo());
    EXPECT_FLOAT_EQ(shader.get_opacity(), 1.0f);
    ASSERT_TRUE(fresh->Redo());
    ConstOpacityCtrlCommand* picked = make();
    picked->set_prev_opacity(100.0f);
    // Ramp values are percentages: 40 becomes an opacity of 0.4.
    picked->set_curr_opacity(40.0f);
    ASSERT_TRUE(picked->Do());
    EXPECT_FLOAT_EQ(shader.get_opacity(), 0.4f);
    // The page goes with the editor window. Undo then reports failure and leaves 0.4, where a live
    // page would have brought back 1.0.
    editor.DestroyWindow();
    EXPECT_FALSE(picked->Undo());
    EXPECT_FLOAT_EQ(shader.get_opacity(), 0.4f);
}

TEST_F(Emulated3DSMeshPages, AMeshWithoutParametricCoordinatesShowsTheWarning)
{
    Emulated3DSMesh mesh;
    mesh.attach(new MeshShader);
    ASSERT_FALSE(mesh.has_parametric_coordinates());
    std::unique_ptr<GEditorHandler> table(
        GEditorHandler::CreateByClassName("Emulated3DSMaterialTable", &mesh));
    ASSERT_NE(table, nullptr);
    std::unique_ptr<PEPage> page(table->get_editor(&editor));
    ASSERT_NE(page, nullptr);
    table->set_data(*page);
    EXPECT_TRUE(page->GetDlgItem(IDC_M3DS_WARNING)->GetStyle() & WS_VISIBLE);
    GEditorHandlerCollection children(true);
    table->collect_subnodes(children);
    ASSERT_EQ(children.getCount(), 1);
    // The single child edits the mesh's root shader, not the mesh the table was made for.
    EXPECT_EQ(children.at(0)->get_object(), mesh.get_shaders());
    page->DestroyWindow();
}
