/*
 * Turns tool-bar and key actions into calls on the application object, messages to windows, or the
 * showing and hiding of a tool window. New and open call the application object at once; save and
 * context help only post a command to the main window, so that work starts after execute_command
 * has returned. Page help and the tool-window actions look their target up through
 * CMainFrame::ToolWindows at every call and keep no pointer to it, so a window that comes or goes
 * between two calls is noticed.
 */
#include "app/shell/AppCommands.h"

#include "app/shell/CMrv20App.h"

// Classes whose header declaration uses APP_ACTION_FRAME_WITH_HELP have a matching _HELP line with
// their help number here; those with the plain frame, such as ContextHelpCommand, have none.
APP_ACTION_IMPLEMENT_ABSTRACT(AppCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(NewSceneCommand, AppCommand)
APP_ACTION_IMPLEMENT_HELP(NewSceneCommand, 40082)
APP_ACTION_IMPLEMENT(LoadSceneCommand, AppCommand)
APP_ACTION_IMPLEMENT_HELP(LoadSceneCommand, 40083)
APP_ACTION_IMPLEMENT(SaveSceneCommand, AppCommand)
APP_ACTION_IMPLEMENT_HELP(SaveSceneCommand, 40084)
APP_ACTION_IMPLEMENT(ContextHelpCommand, AppCommand)
APP_ACTION_IMPLEMENT(PEPageHelpCommand, AppCommand)
APP_ACTION_IMPLEMENT_ABSTRACT(ToolWindowCommand, AppCommand)

namespace
{
// The framework's commands and message the project and help commands send.
constexpr UINT kFileSave = 57603;
constexpr UINT kContextHelp = 57669;
constexpr UINT kCommandHelp = 0x365;

// True means only that the message was queued, not that the command has run.
bool PostToMain(UINT command)
{
    CWnd* main = AfxGetMainWnd();
    return main && main->GetSafeHwnd() && main->PostMessage(WM_COMMAND, command, 0);
}
} // namespace

AppCommand::AppCommand()
{
    SetEnableUndo(false);
}

AppCommand::~AppCommand() = default;

NewSceneCommand::NewSceneCommand()
{
    set_mask(CurveEditorTree);
}

NewSceneCommand::~NewSceneCommand() = default;

bool NewSceneCommand::execute_command()
{
    // The cast gives null without an application object and also with one of another class, so
    // both cases answer false.
    auto* app = dynamic_cast<CMrv20App*>(AfxGetApp());
    if (!app)
        return false;
    app->onFileNew();
    return true;
}

LoadSceneCommand::LoadSceneCommand()
{
    set_mask(CurveEditorTree);
}

LoadSceneCommand::~LoadSceneCommand() = default;

bool LoadSceneCommand::execute_command()
{
    auto* app = dynamic_cast<CMrv20App*>(AfxGetApp());
    if (!app)
        return false;
    app->onFileOpen();
    return true;
}

SaveSceneCommand::SaveSceneCommand() = default;
SaveSceneCommand::~SaveSceneCommand() = default;

bool SaveSceneCommand::execute_command()
{
    PostToMain(kFileSave);
    return true;
}

ContextHelpCommand::ContextHelpCommand() = default;
ContextHelpCommand::~ContextHelpCommand() = default;

bool ContextHelpCommand::execute_command()
{
    PostToMain(kContextHelp);
    return true;
}

PEPageHelpCommand::PEPageHelpCommand() = default;
PEPageHelpCommand::~PEPageHelpCommand() = default;

namespace
{
CWnd* ShownPage()
{
    // Null at any missing step: no registered entry, an entry without a page, or a page whose
    // window doesn't exist. isEnable and execute_command share this test and so agree on what can
    // take the message.
    ToolWindowEntry* editor = CMainFrame::ToolWindows::Get(CMainFrame::PropertiesEditor);
    CWnd* page = editor ? editor->page() : nullptr;
    return page && page->GetSafeHwnd() ? page : nullptr;
}
} // namespace

bool PEPageHelpCommand::isEnable()
{
    return ShownPage() != nullptr;
}

bool PEPageHelpCommand::execute_command()
{
    // Looked up again, as the page may have changed since isEnable. SendMessage returns only after
    // the page has handled the request, unlike the posted commands.
    if (CWnd* page = ShownPage())
        page->SendMessage(kCommandHelp, 0, 0);
    return true;
}

ToolWindowCommand::ToolWindowCommand(CMainFrame::ToolWindow window, bool alwaysEnabled)
    : window(window), always(alwaysEnabled)
{
}

ToolWindowCommand::~ToolWindowCommand() = default;

bool ToolWindowCommand::isEnable()
{
    // An always-enabled command can run before its window is registered; it then shows as
    // unchecked and execute_command changes nothing.
    return always || CMainFrame::ToolWindows::Get(window) != nullptr;
}

bool ToolWindowCommand::getCheck()
{
    ToolWindowEntry* entry = CMainFrame::ToolWindows::Get(window);
    return entry && entry->is_visible();
}

bool ToolWindowCommand::execute_command()
{
    if (ToolWindowEntry* entry = CMainFrame::ToolWindows::Get(window))
    {
        if (entry->is_visible())
            entry->hide();
        else
            entry->show();
    }
    return true;
}

// The window argument is a bare enumerator name that the macro puts behind CMainFrame::, so
// LibraryWindow becomes CMainFrame::LibraryWindow.
#define APP_TOOL_WINDOW_COMMAND_IMPLEMENT(Class, window, always, help)                             \
    APP_ACTION_IMPLEMENT(Class, ToolWindowCommand)                                                 \
    APP_ACTION_IMPLEMENT_HELP(Class, help)                                                         \
    Class::Class() : ToolWindowCommand(CMainFrame::window, always) {}                              \
    Class::~Class() = default;

APP_TOOL_WINDOW_COMMAND_IMPLEMENT(ActivateODBCommand, LibraryWindow, false, 40085)
APP_TOOL_WINDOW_COMMAND_IMPLEMENT(ShowAnimBarCommand, AnimationBar, true, 40086)
APP_TOOL_WINDOW_COMMAND_IMPLEMENT(ShowTrackEditorCommand, TrackEditor, true, 40087)
APP_TOOL_WINDOW_COMMAND_IMPLEMENT(ShowPropertyEditorCommand, PropertiesEditor, true, 40088)
APP_TOOL_WINDOW_COMMAND_IMPLEMENT(ShowCreationBarCommand, CreationBar, true, 40089)
APP_TOOL_WINDOW_COMMAND_IMPLEMENT(ActivateLandscapePainterCommand, LandscapePainter, false, 40090)
APP_TOOL_WINDOW_COMMAND_IMPLEMENT(ActivateMaterialEditorCommand, MaterialEditor, false, 40091)
APP_TOOL_WINDOW_COMMAND_IMPLEMENT(ActivateCurveEditorCommand, CurveEditor, false, 40092)
