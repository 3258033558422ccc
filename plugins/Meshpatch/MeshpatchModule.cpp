// The module's start-up: the meta-class of each class and the registrators,
// in the order of the module's class table. Unloading destroys them in
// reverse.
#include "plugins/Meshpatch/MeshpatchModule.h"

#include "plugins/Meshpatch/AreaCreationContext.h"
#include "plugins/Meshpatch/AreaEditingContexts.h"
#include "plugins/Meshpatch/AreaModifiers.h"
#include "plugins/Meshpatch/AreaSelectorItems.h"
#include "plugins/Meshpatch/ClosedMeshAreas.h"
#include "plugins/Meshpatch/LineOnMesh.h"
#include "plugins/Meshpatch/LineOnMeshCommands.h"
#include "plugins/Meshpatch/LineOnMeshPage.h"

#include "app/viewports/RotateContexts.h"
#include "app/viewports/ScaleContexts.h"
#include "base/ModuleRegistry.h"
#include "scene3d/actions/AbstractAction.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/terrain/ZMatrix.h"

// The handle that the header declares extern. The meta-classes and help objects below take its
// address, which is valid before the handle has a value; load_toolbar in the page code passes the
// value itself, so it needs the handle set by then.
MRV_DEFINE_LIBRARY_MODULE(g_hMeshpatchModule)

/// A command's meta-class and its texts from its display name.
#define MESHPATCH_ACTION(Class, Base)                                                              \
    G_IMPLEMENT_META(Class, Base, &g_hMeshpatchModule)                                             \
    ACTION_IMPLEMENT_INFO(Class)

/// The same for a class with a help id of its own.
#define MESHPATCH_ACTION_WITH_HELP(Class, Base, help_id)                                           \
    MESHPATCH_ACTION(Class, Base)                                                                  \
    const GHelpObject Class::m_helpObject(&g_hMeshpatchModule, help_id);                           \
    unsigned long Class::GetHelpID() const                                                         \
    {                                                                                              \
        return m_helpObject.GetHelpID();                                                           \
    }

MESHPATCH_ACTION_WITH_HELP(AreaCreationContext, SelectionContext, 50)
MESHPATCH_ACTION_WITH_HELP(AddNodeToAreaContext, AddNodeSkeletonEditorContext, 51)
MESHPATCH_ACTION_WITH_HELP(DeleteAreaNodesContext, DeleteNodeSkeletonEditorContext, 52)
MESHPATCH_ACTION_WITH_HELP(MoveAreaNodesContext, MoveSelectedSkeletonNodesContext, 53)
G_IMPLEMENT_META(MoveAreaNodesSelectorItem, MoveSkeletonNodesSelectorItem, &g_hMeshpatchModule)
MESHPATCH_ACTION(MoveAreaContext, MoveAreaNodesContext)
MESHPATCH_ACTION(RotateAreaContext, MoveAreaContext)
MESHPATCH_ACTION(ScaleAreaContext, RotateAreaContext)
G_IMPLEMENT_META(AbstractLineOnMeshSelectorItem, ProjectableBrokenLine3DSelectorItem,
                 &g_hMeshpatchModule)
G_IMPLEMENT_META(LineOnMeshSelectorItem, AbstractLineOnMeshSelectorItem, &g_hMeshpatchModule)
MESHPATCH_ACTION(CreateAbstractLineOnMeshCommand, CreateObjectCommand)
MESHPATCH_ACTION(CreateLineOnMeshCommand, CreateObjectCommand)
MESHPATCH_ACTION(LineOnMeshAddPointCommand, GeneralCommand)
MESHPATCH_ACTION(LineOnMeshDeletePointCommand, LineOnMeshAddPointCommand)
MESHPATCH_ACTION_WITH_HELP(LineOnMeshFractalLineCommand, FractalSkeletonCommand, 55)
MESHPATCH_ACTION_WITH_HELP(LineOnMeshUnfractalLineCommand, UnFractalSkeletonCommand, 54)
MESHPATCH_ACTION(MoveAreaNodesCommand, GeneralCommand)
MESHPATCH_ACTION(SnapLineToMeshCommand, GeneralCommand)
MESHPATCH_ACTION(CorrectPointsCommand, GeneralCommand)
G_IMPLEMENT_META(LineOnMeshEditorHandler, GEditorHandler, &g_hMeshpatchModule)
G_IMPLEMENT_META(BrokenLineOnMeshHandler, SkeletonLineHandler, &g_hMeshpatchModule)
G_IMPLEMENT_META(PointOnMesh, BrokenLineVertex, &g_hMeshpatchModule)
G_IMPLEMENT_META(LinePointOnMeshCreator, LinePointCreator, &g_hMeshpatchModule)
G_IMPLEMENT_META(BrokenLineOnMesh, AbstractLineOnMesh, &g_hMeshpatchModule)
G_IMPLEMENT_META(AreaOnMeshModifier, ExternalObjectModifier, &g_hMeshpatchModule)
G_IMPLEMENT_META(AreasConvertor, AbstractAreasConvertor, &g_hMeshpatchModule)
G_IMPLEMENT_META(AreaOnClosedMesh, Area, &g_hMeshpatchModule)
G_IMPLEMENT_META(PolyangleOnClosedMesh, Polyangle, &g_hMeshpatchModule)

namespace
{
// Nothing refers to these objects by name: constructing them is what registers the pair. They pass
// only addresses of meta-classes, so it does not matter that some, such as that of
// AbstractLineOnMesh, are not implemented in the list above.
const ObjectSelectorItemRegistrator gAbstractLineItem(&AbstractLineOnMeshSelectorItem::gMetaClass_,
                                                      &AbstractLineOnMesh::gMetaClass_);
// First link of a chain: BrokenLineOnMesh leads to LineOnMeshSelectorItem, and the move, rotate
// and scale entries below are keyed on that item, not on the line. Pairing the line with another
// item would cut it off from those contexts.
const ObjectSelectorItemRegistrator gLineItem(&LineOnMeshSelectorItem::gMetaClass_,
                                              &BrokenLineOnMesh::gMetaClass_);
// Here the second class is an editing context, not a scene object: the item belongs to
// MoveAreaNodesContext, which the next entry ties to the line's item.
const ObjectSelectorItemRegistrator gAreaNodeGizmo(&MoveAreaNodesSelectorItem::gMetaClass_,
                                                   &MoveAreaNodesContext::gMetaClass_);
const MoveNodesSkeletonEditorContextRegistrator
    gAreaNodeMoves(&MoveAreaNodesContext::gMetaClass_, &LineOnMeshSelectorItem::gMetaClass_);
// MoveAreaContext derives from MoveAreaNodesContext but goes to a different registrator, so moving
// the area and moving its nodes are separate entries on the same item.
const MoveContextRegistrator gAreaMoves(&MoveAreaContext::gMetaClass_,
                                        &LineOnMeshSelectorItem::gMetaClass_);
// RotateAreaContext derives from MoveAreaContext, and ScaleAreaContext below from
// RotateAreaContext. A change to the move context can therefore reach all three, although each is
// registered on its own.
const RotateContextRegistrator gAreaTurns(&RotateAreaContext::gMetaClass_,
                                          &LineOnMeshSelectorItem::gMetaClass_);
const ScaleContextRegistrator gAreaScales(&ScaleAreaContext::gMetaClass_,
                                          &LineOnMeshSelectorItem::gMetaClass_);
// Registered for the abstract class, so the pages must cope with lines that are not a
// BrokenLineOnMesh. LineOnMeshEditorHandler has a meta-class but no entry here, because
// BrokenLineOnMeshHandler creates it in collect_subnodes.
const GEditorRegistrator gLineOnMeshEditor(&BrokenLineOnMeshHandler::gMetaClass_,
                                           &AbstractLineOnMesh::gMetaClass_);
// The target is the mesh, not the line drawn on it.
const GModifierRegistrator gAreaOnMeshModifier(&AreaOnMeshModifier::gMetaClass_,
                                               &RenderableMesh::gMetaClass_, false);
// This one is bound to ZMatrix, a terrain class, so the two modifiers serve different kinds of
// object.
const GModifierRegistrator gAreasConvertor(&AreasConvertor::gMetaClass_, &ZMatrix::gMetaClass_,
                                           false);
// For the abstract class, the command's duplicate_object reports success without doing anything,
// and its undo is off.
const CreateCommandRegistrator gCreateAbstractLine(&CreateAbstractLineOnMeshCommand::gMetaClass_,
                                                   &AbstractLineOnMesh::gMetaClass_);
// The concrete line gets its own command with a real duplicate_object. Both commands derive
// directly from CreateObjectCommand, so a change to one does not reach the other. The remaining
// commands have no registrator here; the fractal, unfractal and snap ones, for example, are
// created directly by the page's buttons.
const CreateCommandRegistrator gCreateLine(&CreateLineOnMeshCommand::gMetaClass_,
                                           &BrokenLineOnMesh::gMetaClass_);
} // namespace
