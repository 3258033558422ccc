// The curve editor's tool-bar commands: key labels on or off, the key
// parameters dialog, and the zooms to the film's frames and to the listed
// channels' values. The curve editor's manager collects every action
// derived from GeneralCurveEditorCommand.
#pragma once

#include "app/commands/GeneralCommand.h"

class GeneralCurveEditorCommand : public GeneralCommand
{
public:
    APP_ACTION_FRAME()
};

/// Labels the keys with frame and value, or stops; never undone.
class ShowStatisticCommand : public GeneralCurveEditorCommand
{
public:
    ShowStatisticCommand();
    bool getCheck() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// Opens the key parameters dialog; never undone.
class ShowCrispDialogCommand : public GeneralCurveEditorCommand
{
public:
    ShowCrispDialogCommand();
    bool getCheck() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// Shows the film's frames; answers false, so it leaves no entry.
class ZoomTimeExtentsCommand : public GeneralCurveEditorCommand
{
public:
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// Shows the listed channels' values; its entry's undo changes nothing.
class ZoomValueExtentsCommand : public GeneralCurveEditorCommand
{
public:
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};
