/*
 * Flips the selector's active filter between two fixed list positions, then has the filter control
 * updated by name.
 */
#include "app/commands/SelectionLockCommand.h"

#include "scene3d/actions/AbstractCtrlOwner.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/selection/SelectionFilters.h"

APP_ACTION_IMPLEMENT(ToggleSelectionLockCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(ToggleSelectionLockCommand, 40081)

namespace
{
// Places of the two filters in the selector's list.
constexpr long kAllFilter = 0;
// Must match the order of the selector's filter list, since the filter is chosen by index.
constexpr long kLockFilter = 1;
} // namespace

ToggleSelectionLockCommand::ToggleSelectionLockCommand()
{
    SetEnableUndo(false);
}

ToggleSelectionLockCommand::~ToggleSelectionLockCommand() = default;

bool ToggleSelectionLockCommand::execute_command()
{
    GSelectionFilterList* filters = ObjectSelector::m_FilterList;
    if (!filters)
        return false;
    // Only position 1 leads back to 0; 0, 2 or any other value goes to 1.
    filters->SetActiveFilter(filters->GetActiveFilter() == kLockFilter ? kAllFilter : kLockFilter);
    AbstractCtrlOwner::UpdateByName("SelectionFilterCtrlOwner", false);
    return true;
}
