// The module's start-up: the meta-class of each class in the order of the
// module's class table (the commands, then the contexts). Unloading
// destroys them in reverse.
#include "CellsmithModule.h"

#include "CellCommands.h"
#include "CellsmithResource.h"
#include "PlantEditorContext.h"
#include "SelectCellsContext.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hCellsmithModule)

const GHelpObject Cellsmith::gPlantEditorHelp(&g_hCellsmithModule, Cellsmith::kPlantEditorHelpId);

CELLSMITH_ACTION_IMPLEMENT(ToggleCellSelectionFilterCommand, GeneralCommand)
CELLSMITH_ACTION_IMPLEMENT_ICON(GetPlantInfoCommand, GeneralCommand, IDB_INFO)
CELLSMITH_ACTION_IMPLEMENT_ICON(DeleteCellsCommand, GeneralCommand, IDB_DELETE)
CELLSMITH_ACTION_IMPLEMENT_ICON(SelectCellsCommand, GeneralCommand, IDB_SELECT)
CELLSMITH_ACTION_IMPLEMENT(PlantEditorContext, SelectionContext)
CELLSMITH_ACTION_IMPLEMENT_ICON(SelectCellsContext, SelectionContext, IDB_SELECT)
