// The editors that commands refresh by their update masks besides the view
// ports: the scene tree, the property editor, the landscape painter, the
// curve editor's tree and canvas and the material editor. Each is reached
// through one entry that its own part of the application registers; an
// entry nobody registered refreshes nothing.
#pragma once

#include "scene3d/module/Forward.h"

/// What a command's refresh asks of one editor.
class CommandRefreshTarget
{
public:
    virtual ~CommandRefreshTarget() = default;
    /// Refreshes after `command` (null for a refresh of no command); false
    /// when the editor or its window does not exist and nothing happened.
    virtual bool refresh(unsigned long mask, AbstractCommand* command) = 0;
    /// The command belongs to this editor (it runs in the editor's own
    /// undo buffer); only the material editor has such commands.
    virtual bool owns(const AbstractCommand&) { return false; }
    /// Asks every view of the editor that shows `object` to refresh the
    /// subtree of its root later; false when none shows it.
    virtual bool refresh_subtrees_of(const void* /*object*/) { return false; }
};

class CommandRefresh
{
public:
    enum Entry
    {
        SceneTreeSelection, ///< the scene tree marks the current selection
        PropertiesEditor,   ///< the property editor updates by the command
        LandscapePainter,
        CurveEditorTree,
        CurveEditorCanvas,
        MaterialEditor,
        EntryCount
    };

    /// Installs the target of an entry (null: none); answers the one before.
    static CommandRefreshTarget* Register(Entry entry, CommandRefreshTarget* target);
    static CommandRefreshTarget* Get(Entry entry);
};
