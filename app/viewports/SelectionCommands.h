// Undoable changes of the scene selection: SelectionCommand applies a list
// to the object selector in one of five kinds and tells the context
// manager; dropping the selection, selecting the next object of the same
// class and selecting the scene when nothing is selected build on it.
//
// `SelectionCommand` (mask 0x303D, plus 0x80 while `ObjectSelector::FastSelection`) applies its
// list in one of five kinds (new, add, remove, drop, keep), keeps the selections before and after,
// tells `ContextManager::selection_changed` the one replaced on do, undo and redo, and is discarded
// when nothing changed. `DropSelectionCommand` refreshes itself after do, undo and redo, also
// inside another command; `SelectNextObjectOfTheSameTypeCommand` selects, as its child, the next
// object of exactly the selected one's class in the scene's pre-order, wrapping round (a beep when
// not exactly one is selected); `CheckAndSelectSceneCommand` selects the scene when nothing is.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "scene3d/module/Forward.h"
#include "scene3d/selection/ObjectSelector.h"

class SelectionCommand : public GeneralCommand
{
public:
    enum Kind : long
    {
        NewSelection = 0,
        AddToSelection = 1,
        RemoveFromSelection = 2,
        DropSelection = 3,
        KeepSelection = 4, ///< for commands that only need the item list
    };
    /// The scene tree, the property editor and every view port but the
    /// whole scene.
    static constexpr unsigned long kUpdateMask = 0x303D;

    SelectionCommand();
    ~SelectionCommand() override;

    // Each sets the kind. A list of items or objects replaces the command's
    // list; one object's item replaces it too; one item is appended.
    virtual void Set(const SelectorItemList& list, long kind);
    virtual void Set(const G3D_Object_List& list, long kind);
    virtual void Set(ObjectSelectorItem*& item, long kind);
    virtual void Set(G3D_Object*& object, long kind);
    virtual void Set(long kind);

    /// Applies the kind; false (and no undo step) when the selection stays
    /// as it was. Afterwards the list is the selection after the change.
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;
    /// Adds the fast-redraw bit while ObjectSelector::FastSelection is on.
    void set_mask(unsigned long bits) override;

    long get_kind() const { return type; }
    const SelectorItemList& get_items() const { return items; }
    const SelectorItemList& get_previous() const { return previous; }

    APP_ACTION_FRAME()

protected:
    long type = NewSelection;
    SelectorItemList items;    ///< to apply; then the selection after it
    SelectorItemList previous; ///< the selection before it
};

/// Drops the whole selection and refreshes after do, undo and redo alike,
/// also inside another command.
class DropSelectionCommand : public SelectionCommand
{
public:
    DropSelectionCommand();
    ~DropSelectionCommand() override;
    bool update_ui() override { return true; }
    void action_done(unsigned long cmd_mask, ActionType type) override;

    APP_ACTION_FRAME()
};

/// Selects the next object (in scene order, wrapping round) of exactly the
/// class of the one selected object; beeps when there is not one selected.
class SelectNextObjectOfTheSameTypeCommand : public GeneralCommand
{
public:
    SelectNextObjectOfTheSameTypeCommand();
    ~SelectNextObjectOfTheSameTypeCommand() override;
    bool execute_command() override;

    APP_ACTION_FRAME()
};

/// Selects the scene itself while nothing is selected; not undoable.
class CheckAndSelectSceneCommand : public GeneralCommand
{
public:
    CheckAndSelectSceneCommand();
    ~CheckAndSelectSceneCommand() override;
    bool execute_command() override;

    APP_ACTION_FRAME()
};
