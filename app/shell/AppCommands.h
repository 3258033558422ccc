// The application's own operations as actions, for tool bars and keys: new,
// open and save a project, context help and property-page help, and
// showing or hiding the main frame's tool windows. None leaves an undo
// step. A tool window is reached through its entry of the main frame and
// counts as absent until its code registers it.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "app/frame/MainFrame.h"

/// The base of the project and help commands: undo off.
class AppCommand : public GeneralCommand
{
public:
    AppCommand();
    ~AppCommand() override;

    APP_ACTION_FRAME()
};

/// The application object's new project; false without it.
class NewSceneCommand : public AppCommand
{
public:
    NewSceneCommand();
    ~NewSceneCommand() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// The application object's open project; false without it.
class LoadSceneCommand : public AppCommand
{
public:
    LoadSceneCommand();
    ~LoadSceneCommand() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// Posts the framework's save command to the main window.
class SaveSceneCommand : public AppCommand
{
public:
    SaveSceneCommand();
    ~SaveSceneCommand() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// Posts the framework's context-help command to the main window.
class ContextHelpCommand : public AppCommand
{
public:
    ContextHelpCommand();
    ~ContextHelpCommand() override;
    bool execute_command() override;
    APP_ACTION_FRAME()
};

/// The help of the page the properties editor shows; enabled only then.
class PEPageHelpCommand : public AppCommand
{
public:
    PEPageHelpCommand();
    ~PEPageHelpCommand() override;
    bool isEnable() override;
    bool execute_command() override;
    APP_ACTION_FRAME()
};

/// Shows a hidden tool window, hides a shown one; checked while it is
/// shown. Enabled always, or only while the window exists.
class ToolWindowCommand : public AppCommand
{
public:
    ToolWindowCommand(CMainFrame::ToolWindow window, bool alwaysEnabled);
    ~ToolWindowCommand() override;
    bool isEnable() override;
    bool getCheck() override;
    bool execute_command() override;
    APP_ACTION_FRAME()

private:
    CMainFrame::ToolWindow window;
    bool always;
};

#define APP_TOOL_WINDOW_COMMAND(Class)                                                             \
    class Class : public ToolWindowCommand                                                         \
    {                                                                                              \
    public:                                                                                        \
        Class();                                                                                   \
        ~Class() override;                                                                         \
        APP_ACTION_FRAME_WITH_HELP()                                                               \
    };

APP_TOOL_WINDOW_COMMAND(ActivateODBCommand)
APP_TOOL_WINDOW_COMMAND(ShowAnimBarCommand)
APP_TOOL_WINDOW_COMMAND(ShowTrackEditorCommand)
APP_TOOL_WINDOW_COMMAND(ShowPropertyEditorCommand)
APP_TOOL_WINDOW_COMMAND(ShowCreationBarCommand)
APP_TOOL_WINDOW_COMMAND(ActivateLandscapePainterCommand)
APP_TOOL_WINDOW_COMMAND(ActivateMaterialEditorCommand)
APP_TOOL_WINDOW_COMMAND(ActivateCurveEditorCommand)

#undef APP_TOOL_WINDOW_COMMAND
