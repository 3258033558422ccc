// The design-history steps as actions, for the tool bar and the keys: the
// application object takes the design a step forward or back. Neither
// leaves an undo step; the property editor is refreshed afterwards.
#pragma once

#include "app/commands/GeneralCommand.h"

class StepForwardCommand : public GeneralCommand
{
public:
    StepForwardCommand();
    ~StepForwardCommand() override;
    bool execute_command() override;

    APP_ACTION_FRAME_WITH_HELP()
};

class StepBackwardCommand : public GeneralCommand
{
public:
    StepBackwardCommand();
    ~StepBackwardCommand() override;
    bool execute_command() override;

    APP_ACTION_FRAME_WITH_HELP()
};
