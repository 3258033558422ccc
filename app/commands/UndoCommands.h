// Undo and redo as actions: of the scene's undo buffer, and of the current
// view port's. Their tool tips and status-bar texts name the command that
// would be undone (redone).
//
// The catalogue of scene and view-port actions is registered here whole: each class has its frame,
// texts (the names table, strings 14315 and 14316 of `app.rc`; the category text
// `ActionCategoriesText` goes to the names mapper when the library loads), help id, mask, undo
// switch and fields. `UndoCommand` and `RedoCommand` (and those of the current view port's buffer)
// work and name the command they would undo in their tool tip and status text (the view port's
// carry the plain frame: label only); they show that text in the information line and answer true
// also with nothing to undo.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "scene3d/module/Forward.h"

class UndoCommand : public GeneralCommand
{
public:
    UndoCommand();
    ~UndoCommand() override;

    /// The buffer it works on: the scene's.
    virtual UndoBuffer* GetUndoBuffer();
    /// A buffer that can undo.
    bool isEnable() override;
    bool execute_command() override;

    APP_ACTION_FRAME_WITH_HELP()
};

class RedoCommand : public GeneralCommand
{
public:
    RedoCommand();
    ~RedoCommand() override;

    virtual UndoBuffer* GetUndoBuffer();
    bool isEnable() override;
    bool execute_command() override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// Undo in the current view port's buffer.
class UndoWVPCommand : public UndoCommand
{
public:
    UndoWVPCommand();
    ~UndoWVPCommand() override;
    /// The current view port's; null without one.
    UndoBuffer* GetUndoBuffer() override;

    APP_ACTION_FRAME()
};

class RedoWVPCommand : public RedoCommand
{
public:
    RedoWVPCommand();
    ~RedoWVPCommand() override;
    UndoBuffer* GetUndoBuffer() override;

    APP_ACTION_FRAME()
};
