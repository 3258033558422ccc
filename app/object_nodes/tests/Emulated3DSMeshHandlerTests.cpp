// The node of a 3DS-style mesh: the registry's handler for the class, its
// material in reach through the root shader's node, and one mesh-shader
// node, for the first of two mesh shaders under its root; the material node
// shows the imported 3DS material.
#include "app/editor/GEditorHandler.h"
#include "app/object_nodes/meshes/MeshHandlers.h"
#include "app/object_nodes/terrain/MeshShaderHandlers.h"
#include "app/shader_nodes/MaterialHandlers.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/shaders/Shader.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Emulated3DSMeshNodes, TheFirstOfTwoMeshShadersGetsTheOnlyMeshShaderNode)
{
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(&Emulated3DSMesh::gMetaClass_),
              &Emulated3DSMeshHandler::gMetaClass_);
    Emulated3DSMesh mesh;
    auto* rock = new MeshShader("Rock");
    mesh.attach_shader(rock);
    mesh.get_shaders()->setDuplicates(true);
    mesh.attach_shader(new MeshShader("Grass"));
    ASSERT_EQ(mesh.get_shaders()->getCount(), 2);

    std::unique_ptr<GEditorHandler> node(GEditorHandler::CreateEditorHandlerFor(&mesh));
    ASSERT_NE(g_cast<Emulated3DSMeshHandler>(node.get()), nullptr);
    GEditorHandlerCollection children(true);
    node->collect_subnodes(children);
    int shaderNodes = 0, rootNodes = 0;
    for (long i = 0; i < children.getCount(); ++i)
        if (children.at(i)->get_object() == mesh.get_shaders())
            ++rootNodes;
        else if (g_cast<MeshShaderEditorHandler>(children.at(i)))
        {
            ++shaderNodes;
            EXPECT_EQ(children.at(i)->get_object(), rock);
        }
    EXPECT_EQ(shaderNodes, 1);
    EXPECT_EQ(rootNodes, 1);
}

// The material node of an imported mesh shows the 3DS material the file
// named: its name while the mesh's material has none, and its picture.
TEST(Emulated3DSMeshNodes, TheMaterialNodeShowsTheImportedMaterialsNameAndLook)
{
    Emulated3DSMesh mesh;
    auto* native = new EmulatedMaterial3DS;
    auto* entry = new MatEntry;
    entry->set_name("2 - Default");
    native->add_mat_entry(entry);
    mesh.attach_shader(native);
    std::unique_ptr<GEditorHandler> node(GEditorHandler::CreateEditorHandlerFor(&mesh));
    ASSERT_NE(node, nullptr);
    MaterialEditorHandler material;
    material.set_parent(node.get());
    material.set_object(mesh.get_shaders());
    Shader* shown = material.represented_material();
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->get_label().c_str(), "2 - Default");
    // A material of its own is shown as it is.
    auto* plain = new Shader(Shader::MaterialShader, "Bark");
    MaterialEditorHandler own;
    own.set_object(plain);
    EXPECT_EQ(own.represented_material(), nullptr);
    GStreamable::destroy(plain);
}
