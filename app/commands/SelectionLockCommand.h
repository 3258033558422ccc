// "Lock Selection": switches the object selector between its "Locked"
// filter, under which no object can be picked, and its "All" filter. It
// leaves no undo step.
//
// `ToggleSelectionLockCommand` (`SelectionLockCommand.h`) switches the selector between its
// "Locked" and "All" filters and `HWRebuildGlobalTextureCommand` (`TerrainCommands.h`) renders the
// selected terrains' textures again; neither leaves an undo step.
#pragma once

#include "app/commands/GeneralCommand.h"

class ToggleSelectionLockCommand : public GeneralCommand
{
public:
    ToggleSelectionLockCommand();
    ~ToggleSelectionLockCommand() override;

    /// From the lock to "All", from any other filter (or none) to the
    /// lock; then the selection-filter control shows it. False while the
    /// selector has no filters.
    bool execute_command() override;

    APP_ACTION_FRAME_WITH_HELP()
};
