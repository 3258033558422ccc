/*
 * Leads a command back to an editing context and hands it the live selection context; without a
 * context manager the two returns do nothing.
 */
#include "plugins/Cellsmith/CellCommandFrame.h"

#include "plugins/Cellsmith/SelectCellsContext.h"

#include "scene3d/actions/ContextManager.h"

namespace Cellsmith
{
void return_to_cell_selection(bool redraw_first)
{
    ContextManager* manager = ContextManager::Get();
    if (!manager)
        return;
    // The flag changes only the order: one redraw is requested either way, before the activation
    // or after it.
    if (redraw_first)
        manager->ContextRedrawAll(true);
    manager->activate_context(GString(kSelectCellsContext), true);
    if (!redraw_first)
        manager->ContextRedrawAll(true);
}

void return_to_plant_editor()
{
    ContextManager* manager = ContextManager::Get();
    if (!manager)
        return;
    manager->activate_context(GString(kPlantEditorContext), true);
    manager->ContextRedrawAll(false);
}
} // namespace Cellsmith

CellCommand::~CellCommand() = default;

SelectCellsContext* CellCommand::context()
{
    return Cellsmith::selection_context();
}
