/*
 * Turns a list of scene objects into one VRML file. The listed trees are flattened, then each
 * object goes to the conversion for its type or, when none fits, to a mesh renderer whose meshes
 * are converted after the loop. All conversions share one export record: they build on its root
 * and it gathers the names of unwritten files. The node library is set up before the first node is
 * made and shut down after the root is released.
 */
#include "plugins/Vrmlwriter/Vrmlwriter.h"

#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "plugins/Vrmlwriter/VrmlConversion.h"
#include "plugins/Vrmlwriter/VrmlwriterModule.h"
#include "plugins/Vrmlwriter/VrmlwriterResource.h"
#include "plugins/Vrmlwriter/vrml/QvLibrary.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/GCreating3DSMeshRenderer.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/terrain/ZMatrix.h"

#include <string>

G_IMPLEMENT_META(Vrmlwriter, G3D_Exporter, &g_hVrmlwriterModule)

namespace
{
/// A message box telling of a failure.
constexpr unsigned long kErrorBox = 1025;
} // namespace

void Vrmlwriter::file_filter(GString& filter) const
{
    load_string(filter, IDS_VRML_FILTER);
}

void Vrmlwriter::export_objects_list(const char* file, const G3D_Object_List& listed)
{
    // The objects below the listed ones go too, each at its world place.
    const G3D_Object_List objects = G3DTools::CollectTrees(listed);
    GWaitCursor wait;
    QvLibrary::init();
    vrmlexport::Export out;
    out.path = file;
    out.root = vrmlexport::BuildSkeleton();
    {
        GCreating3DSMeshRenderer drawn(true);
        drawn.setEvaluator(nullptr, true);
        for (long i = 0; i < objects.getCount(); ++i)
        {
            G3D_Object* object = objects.at(i);
            if (!object)
                continue;
            // The results of the conversions are not looked at, so one object that fails does not
            // stop those after it.
            if (auto* land = g_cast<ZMatrix>(object))
                vrmlexport::ExportLand(out, land);
            else if (g_cast<ParametricMesh>(object))
                vrmlexport::ExportParametricMesh(out, object);
            else if (auto* mesh = g_cast<Emulated3DSMesh>(object))
                vrmlexport::Export3DSMesh(out, mesh);
            else if (auto* board = g_cast<FlipBoard>(object))
                vrmlexport::ExportDecal(out, board);
            else
                drawn.put_object(*object);
        }
        // These meshes belong to the block of their renderer, so they are converted before it goes
        // out of scope.
        for (int i = 0; i < drawn.meshes_count(); ++i)
            vrmlexport::Export3DSMesh(out, drawn.mesh_at(i));
        out.root->ref();
        // The VRML file goes to the front of the list, ahead of pictures that failed earlier.
        if (!writeVrmlFile(out.root, file))
            out.failed.insert(out.failed.begin(), file);
        out.root->unref();
    }
    QvLibrary::finish();
    if (!out.failed.empty())
    {
        std::string list;
        for (const std::string& f : out.failed)
            list += f + "\n";
        GMessageBox(kErrorBox, g_hVrmlwriterModule, IDS_VRML_NOT_WRITTEN, list.c_str());
    }
}
