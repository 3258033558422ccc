/*
 * These actions drive an undo buffer and build their tool tip and status text from the command
 * that buffer would handle next. They reach it through the virtual GetUndoBuffer, so the view-port
 * versions replace that one method and inherit isEnable and execute_command. The buffer is looked
 * up at each use and not kept. A null buffer means a disabled action, a text without a command
 * name, and nothing done on execution.
 */
#include "app/commands/UndoCommands.h"

#include "gui/dialogs/MsgBox.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <string>

// Undo and redo take their tool tips and status-bar texts from their own
// members; the other texts follow the names map.
#define UNDO_TEXTS_(Class)                                                                         \
    G_IMPLEMENT_META(Class, GeneralCommand, &::g_hAppModule)                                       \
    ::ActionIconList* Class::ai_icon_list()                                                        \
    {                                                                                              \
        static ::ActionIconList* icon_list = nullptr;                                              \
        return ::ActionIconListStore(*this, Class::gMetaClass_, icon_list);                        \
    }                                                                                              \
    ACTION_IMPLEMENT_TEXT_(Class, ai_menuitem, menuitem)                                           \
    ACTION_IMPLEMENT_TEXT_(Class, ai_description, description)                                     \
    ACTION_IMPLEMENT_TEXT_(Class, ai_category, category)

// The tool tip and the status bar are left out of this macro, because the UNDO_TEXT_ lines further
// down define those two members for the same classes.
UNDO_TEXTS_(UndoCommand)
UNDO_TEXTS_(RedoCommand)
APP_ACTION_IMPLEMENT_HELP(UndoCommand, 40106)
APP_ACTION_IMPLEMENT_HELP(RedoCommand, 40107)
APP_ACTION_IMPLEMENT(UndoWVPCommand, UndoCommand)
APP_ACTION_IMPLEMENT(RedoWVPCommand, RedoCommand)

namespace
{
/// The pattern's text, then " : " and the name of the command the buffer
/// would undo (redo), when the class answers and there is one.
const char* WithCommandName(AbstractAction& action, const GMetaClass& owner, ActionTextKind kind,
                            GString& stored, bool& init, const char* text, bool reload,
                            GString& shown, UndoBuffer* buffer, bool undo)
{
    // The shown text is rebuilt from the plain one on each call, so command names do not pile up.
    // With the text Undo and a command named Move the result is "Undo : Move".
    shown = ActionTextStore(action, owner, kind, stored, init, text, reload);
    if (!action.ai_check(owner) || !buffer)
        return shown;
    const GString name = undo ? buffer->get_UndoCmdName() : buffer->get_RedoCmdName();
    if (!name.str().empty())
        shown = GString(shown.str() + " : " + name.str());
    // The result points into the caller's static string, so it holds only until the same member is
    // called again.
    return shown;
}

UndoBuffer* CurrentViewportBuffer()
{
    // Asked anew at each call, so the action follows the current view port, even when that changes
    // between isEnable and execute_command.
    WorldViewPort* view = WorldViewPort::GetFirst();
    return view ? &view->undo_buffer() : nullptr;
}
} // namespace

#define UNDO_TEXT_(Class, Member, Kind, undo)                                                      \
    const char* Class::Member(const char* text, bool reload)                                       \
    {                                                                                              \
        static GString stored, shown;                                                              \
        static bool bInit = true;                                                                  \
        return WithCommandName(*this, gMetaClass_, ActionTextKind::Kind, stored, bInit, text,      \
                               reload, shown, GetUndoBuffer(), undo);                              \
    }

UNDO_TEXT_(UndoCommand, ai_tooltip, tooltip, true)
UNDO_TEXT_(UndoCommand, ai_statusbar, statusbar, true)
UNDO_TEXT_(RedoCommand, ai_tooltip, tooltip, false)
UNDO_TEXT_(RedoCommand, ai_statusbar, statusbar, false)

UndoCommand::UndoCommand()
{
    // An undo must not become a step that can itself be undone, and the zero mask asks for no
    // refresh of its own.
    SetEnableUndo(false);
    set_mask(0);
}

UndoCommand::~UndoCommand() = default;

UndoBuffer* UndoCommand::GetUndoBuffer()
{
    return UndoBuffer::Get();
}

bool UndoCommand::isEnable()
{
    UndoBuffer* buffer = GetUndoBuffer();
    return buffer && buffer->canUndo();
}

bool UndoCommand::execute_command()
{
    // The text goes out before the undo, because afterwards the buffer would name the next
    // command. It is passed as an argument of the format, so a percent sign in a command name is
    // printed as it stands.
    MsgBox::PutInfo("%s", ai_statusbar(nullptr, false));
    if (UndoBuffer* buffer = GetUndoBuffer())
        buffer->Undo();
    return true;
}

RedoCommand::RedoCommand()
{
    SetEnableUndo(false);
    set_mask(0);
}

RedoCommand::~RedoCommand() = default;

UndoBuffer* RedoCommand::GetUndoBuffer()
{
    return UndoBuffer::Get();
}

bool RedoCommand::isEnable()
{
    UndoBuffer* buffer = GetUndoBuffer();
    return buffer && buffer->canRedo();
}

bool RedoCommand::execute_command()
{
    // As with undo, the text is taken while the buffer still names the command about to be redone.
    MsgBox::PutInfo("%s", ai_statusbar(nullptr, false));
    if (UndoBuffer* buffer = GetUndoBuffer())
        buffer->Redo();
    return true;
}

UndoWVPCommand::UndoWVPCommand() = default;
UndoWVPCommand::~UndoWVPCommand() = default;

UndoBuffer* UndoWVPCommand::GetUndoBuffer()
{
    // The inherited isEnable and execute_command call this override, so they work on the view
    // port's own steps, such as the camera changes of ViewportCommand, and leave the scene's
    // buffer alone.
    return CurrentViewportBuffer();
}

RedoWVPCommand::RedoWVPCommand() = default;
RedoWVPCommand::~RedoWVPCommand() = default;

UndoBuffer* RedoWVPCommand::GetUndoBuffer()
{
    return CurrentViewportBuffer();
}
