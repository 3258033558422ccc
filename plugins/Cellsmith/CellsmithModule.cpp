// The module's start-up: the meta-class of each class in the order of the
// module's class table (the deformer with its node and the node's
// registration, the commands, the contexts, then the exporter).
// Unloading destroys them in reverse.
#include "plugins/Cellsmith/CellsmithModule.h"

#include "plugins/Cellsmith/AddCellContexts.h"
#include "plugins/Cellsmith/CellCommands.h"
#include "plugins/Cellsmith/CellManipulationContexts.h"
#include "plugins/Cellsmith/CellScaleDeformer.h"
#include "plugins/Cellsmith/CellScaleHandler.h"
#include "plugins/Cellsmith/CellTransformCommands.h"
#include "plugins/Cellsmith/CellsmithResource.h"
#include "plugins/Cellsmith/PlantCreator.h"
#include "plugins/Cellsmith/PlantEditorContext.h"
#include "plugins/Cellsmith/PlantEditorToolPalette.h"
#include "plugins/Cellsmith/PlantSkeletonExporter.h"
#include "plugins/Cellsmith/SelectCellsContext.h"
#include "plugins/Cellsmith/TreeCommands.h"

#include "base/ModuleRegistry.h"

// Defines the handle declared in the module header. The help objects and meta-classes below
// receive its address rather than a copy, so a value stored in it later is visible through them.
MRV_DEFINE_LIBRARY_MODULE(g_hCellsmithModule)

const GHelpObject Cellsmith::gPlantEditorHelp(&g_hCellsmithModule, Cellsmith::kPlantEditorHelpId);
// Uses the same module handle as the editing contexts' help but a help id of its own, which
// GetHelpID hands out.
const GHelpObject PlantCreatorContext::m_helpObject(&g_hCellsmithModule,
                                                    Cellsmith::kPlantCreatorHelpId);

unsigned long PlantCreatorContext::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

// The registrator below takes the addresses of both meta-classes, the node's first and the
// deformer's second. Nothing refers to it by name; it exists for what its construction does.
G_IMPLEMENT_META(CellScaleDeformer, CellOscillations, &g_hCellsmithModule)
G_IMPLEMENT_META(CellScaleHandler, CellOscillationsHandler, &g_hCellsmithModule)
static const GEditorRegistrator gCellScaleEditor(&CellScaleHandler::gMetaClass_,
                                                 &CellScaleDeformer::gMetaClass_);
// The second argument names the base meta-class and has to agree with the C++ base:
// ShiftCellsCommand stands on DeleteCellsCommand, BendCellsCommand on ShiftCellsCommand, and
// scaling and rotating on BendCellsCommand. A base that belongs to this module comes before the
// classes derived from it, so a new entry goes below its base. The plain form is for actions
// without a bitmap. Commands and contexts may share one, as the two paste commands do, or the
// shift command and its context. Classes that are not actions, such as PlantCreator and the
// exporter, take the bare G_IMPLEMENT_META without action texts.
CELLSMITH_ACTION_IMPLEMENT(ToggleCellSelectionFilterCommand, GeneralCommand)
CELLSMITH_ACTION_IMPLEMENT_ICON(GetPlantInfoCommand, GeneralCommand, IDB_INFO)
CELLSMITH_ACTION_IMPLEMENT(InsertBranchesCommand, GeneralCommand)
CELLSMITH_ACTION_IMPLEMENT_ICON(InsertFirNeedlesCommand, InsertBranchesCommand, IDB_FIR_NEEDLES)
CELLSMITH_ACTION_IMPLEMENT_ICON(InsertPineNeedlesCommand, InsertFirNeedlesCommand, IDB_PINE_NEEDLES)
CELLSMITH_ACTION_IMPLEMENT_ICON(InsertLeavesCommand, InsertFirNeedlesCommand, IDB_ADD_LEAF)
CELLSMITH_ACTION_IMPLEMENT_ICON(DeleteCellsCommand, GeneralCommand, IDB_DELETE)
CELLSMITH_ACTION_IMPLEMENT_ICON(SelectCellsCommand, GeneralCommand, IDB_SELECT)
CELLSMITH_ACTION_IMPLEMENT_ICON(ShiftCellsCommand, DeleteCellsCommand, IDB_SHIFT)
CELLSMITH_ACTION_IMPLEMENT_ICON(BendCellsCommand, ShiftCellsCommand, IDB_BEND)
CELLSMITH_ACTION_IMPLEMENT_ICON(ScaleCellsCommand, BendCellsCommand, IDB_SCALE)
CELLSMITH_ACTION_IMPLEMENT_ICON(RotateCellsCommand, BendCellsCommand, IDB_ROTATE)
CELLSMITH_ACTION_IMPLEMENT_ICON(CopyCellsCommand, GeneralCommand, IDB_COPY)
CELLSMITH_ACTION_IMPLEMENT_ICON(CutCellsCommand, DeleteCellsCommand, IDB_CUT)
CELLSMITH_ACTION_IMPLEMENT_ICON(PasteCellsCommand, SelectCellsCommand, IDB_PASTE)
CELLSMITH_ACTION_IMPLEMENT_ICON(ForkPasteCellsCommand, PasteCellsCommand, IDB_PASTE)
CELLSMITH_ACTION_IMPLEMENT_ICON(ChangeCellMaterialCommand, GeneralCommand, IDB_MATERIAL)
CELLSMITH_ACTION_IMPLEMENT_RESOURCE(PlantCreatorContext, SelectionContext, IDS_PLANT,
                                    IDB_PLANT_CREATOR)
G_IMPLEMENT_META(PlantCreator, G3D_Creator, &g_hCellsmithModule)
CELLSMITH_ACTION_IMPLEMENT(PlantEditorContext, SelectionContext)
CELLSMITH_ACTION_IMPLEMENT_ICON(AddBranchContext, PlantEditorContext, IDB_ADD_BRANCH)
CELLSMITH_ACTION_IMPLEMENT_ICON(AddBillboardContext, AddBranchContext, IDB_ADD_FBOARD)
CELLSMITH_ACTION_IMPLEMENT_ICON(AddAirbrushContext, AddBillboardContext, IDB_AIR_BRUSH)
CELLSMITH_ACTION_IMPLEMENT_ICON(SelectCellsContext, SelectionContext, IDB_SELECT)
CELLSMITH_ACTION_IMPLEMENT_ICON(ShiftCellsContext, G3DObjectMoveContext, IDB_SHIFT)
CELLSMITH_ACTION_IMPLEMENT_ICON(BendCellsContext, G3DObjectMoveContext, IDB_BEND)
CELLSMITH_ACTION_IMPLEMENT_ICON(ScaleCellsContext, G3DObjectScaleContext, IDB_SCALE)
CELLSMITH_ACTION_IMPLEMENT_ICON(RotateCellsContext, G3DObjectRotateContext, IDB_ROTATE)
G_IMPLEMENT_META(PlantEditorToolPalette, GObject, &g_hCellsmithModule)
G_IMPLEMENT_META(PSXPlantsExporter, G3D_Exporter, &g_hCellsmithModule)
