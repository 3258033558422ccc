/*
 * Both commands pass straight to the application object's design history, with true for forward
 * and false for backward. They report success whatever the call does, and stay out of the undo
 * buffer because undo is disabled at construction.
 */
#include "app/shell/StepCommands.h"

#include "app/shell/CMrv20App.h"

APP_ACTION_IMPLEMENT(StepForwardCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(StepForwardCommand, 37038)
APP_ACTION_IMPLEMENT(StepBackwardCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(StepBackwardCommand, 37039)

StepForwardCommand::StepForwardCommand()
{
    SetEnableUndo(false);
    set_mask(PropertiesPage);
}

StepForwardCommand::~StepForwardCommand() = default;

bool StepForwardCommand::execute_command()
{
    CMrv20App::IncrementalDesign(true);
    return true;
}

StepBackwardCommand::StepBackwardCommand()
{
    SetEnableUndo(false);
    set_mask(PropertiesPage);
}

StepBackwardCommand::~StepBackwardCommand() = default;

bool StepBackwardCommand::execute_command()
{
    CMrv20App::IncrementalDesign(false);
    return true;
}
