// Deleting and duplicating lists of scene objects as undoable steps. A
// deletion takes the objects with their sub-trees and dependents out of the
// scene, detaches them and owns them while it is in effect; a duplication
// copies each through the creation command registered for its class and
// selects the copies.
//
// `DeleteCommand` lists the items' sub-trees and dependents (refusing, unchanged, when any refuses;
// the scene root always refuses), drops the selection and takes each listed object that is still
// attached out of its parent by an `InsertCommand`, then detaches its item (weak pointers read
// null; one taken with an ancestor is passed over). It keeps the objects it took out in a
// `DetachedObjects`; destroyed while done it frees them, undone nothing.
//
// `DuplicateCommand` copies each item's object through the creation command registered for its
// class (`CreateCommandRegistrator`, found for the nearest registered class up the chain; the
// library registers `CreateObjectCommand` for `G3D_Object`); the copies are its children, so one
// failure undoes the copies made and their creation commands free them.
#pragma once

#include "app/commands/DetachedObjects.h"
#include "app/module/Forward.h"
#include "app/viewports/SelectionCommands.h"

#include <vector>

class DeleteCommand : public SelectionCommand
{
public:
    static constexpr unsigned long kUpdateMask = 0x2303D;

    DeleteCommand();
    /// While the deletion is in effect the objects go with it, each once.
    ~DeleteCommand() override;

    /// Lists sub-trees and dependents, drops the selection, takes each
    /// listed object out of its parent and detaches it. Refused (nothing
    /// changed) when an item or one of its sub-tree refuses deletion; items
    /// that are no scene objects leave the list.
    bool execute_command() override;
    /// Attaches the objects, then undoes the children.
    bool Undo() override;
    /// Redoes the children, then detaches the objects again.
    bool Redo() override;

    APP_ACTION_FRAME()

private:
    /// The items this command detached (each an object it took out).
    std::vector<G3DObjectSelectorItem*> detached;
    DetachedObjects owned;
};

/// Deletes the current selection.
class DeleteSelectedCommand : public DeleteCommand
{
public:
    DeleteSelectedCommand();
    ~DeleteSelectedCommand() override;
    /// A selection whose scene objects all allow deletion.
    bool isEnable() override;
    bool execute_command() override;

    APP_ACTION_FRAME_WITH_HELP()
};

class DuplicateCommand : public SelectionCommand
{
public:
    static constexpr unsigned long kUpdateMask = 0x1002303D;
    /// The mask after the first refresh.
    static constexpr unsigned long kLaterMask = 0x303D;

    DuplicateCommand();
    ~DuplicateCommand() override;

    void set_arrange_viewports(bool on) { arrange_viewports = on; }
    /// Copies each item's object through its creation command; fails,
    /// changing nothing, when an item refuses or a class has no creation
    /// command.
    bool execute_command() override;
    /// Selects the copies, frames them when asked and makes the move tool
    /// current; once.
    bool UpdateUI() override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    bool arrange_viewports = false;
};

/// Duplicates the current selection.
class DuplicateSelectedCommand : public DuplicateCommand
{
public:
    DuplicateSelectedCommand();
    ~DuplicateSelectedCommand() override;
    bool isEnable() override;
    bool execute_command() override;

    APP_ACTION_FRAME()
};
