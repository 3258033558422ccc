/*
 * Forwards the curve editor's tool-bar actions to the one GCurveEditor and keeps no state of its
 * own, so check marks are read from the editor each time. The two toggles switch undo off in their
 * constructors, while the two zooms leave that setting alone and differ in what they answer.
 */
#include "app/animation/CurveEditorCommands.h"

#include "app/animation/GCurveEditor.h"

APP_ACTION_IMPLEMENT_ABSTRACT(GeneralCurveEditorCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(ShowStatisticCommand, GeneralCurveEditorCommand)
APP_ACTION_IMPLEMENT_HELP(ShowStatisticCommand, 40057)
APP_ACTION_IMPLEMENT(ShowCrispDialogCommand, GeneralCurveEditorCommand)
APP_ACTION_IMPLEMENT_HELP(ShowCrispDialogCommand, 40058)
APP_ACTION_IMPLEMENT(ZoomTimeExtentsCommand, GeneralCurveEditorCommand)
APP_ACTION_IMPLEMENT_HELP(ZoomTimeExtentsCommand, 40059)
APP_ACTION_IMPLEMENT(ZoomValueExtentsCommand, GeneralCurveEditorCommand)
APP_ACTION_IMPLEMENT_HELP(ZoomValueExtentsCommand, 40060)

ShowStatisticCommand::ShowStatisticCommand()
{
    SetEnableUndo(false);
}

bool ShowStatisticCommand::getCheck()
{
    // Asks the editor, so the button stays right when the setting changes by another route.
    return GCurveEditor::getEditor().getShowStatistic();
}

bool ShowStatisticCommand::execute_command()
{
    GCurveEditor::getEditor().toggleShowStatistic();
    return true;
}

ShowCrispDialogCommand::ShowCrispDialogCommand()
{
    SetEnableUndo(false);
}

bool ShowCrispDialogCommand::getCheck()
{
    // Follows the dialog's visibility, not the last click on the button.
    return GCurveEditor::getEditor().isVisibleCrispDialog();
}

bool ShowCrispDialogCommand::execute_command()
{
    GCurveEditor::getEditor().showCrispDialog();
    return true;
}

bool ZoomTimeExtentsCommand::execute_command()
{
    GCurveEditor::getEditor().zoomTimeExtents();
    return false;
}

bool ZoomValueExtentsCommand::execute_command()
{
    GCurveEditor::getEditor().zoomValueExtents();
    return true;
}
