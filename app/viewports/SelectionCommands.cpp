/*
 * Changes the current selection as an undoable step and tells the context manager about it.
 * SelectionCommand applies its list by kind, then keeps the complete selections from before and
 * after, and undo and redo simply put one or the other back. The remaining commands either preset
 * its kind or pick an object and run a SelectionCommand as a child.
 */
#include "app/viewports/SelectionCommands.h"

#include "platform/windows_ui.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/ContextManager.h"

#include <algorithm>
#include <vector>

APP_ACTION_IMPLEMENT(SelectionCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(DropSelectionCommand, SelectionCommand)
APP_ACTION_IMPLEMENT(SelectNextObjectOfTheSameTypeCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(CheckAndSelectSceneCommand, GeneralCommand)

namespace
{
void TellContexts(const SelectorItemList& replaced)
{
    // The manager receives a copy of the selection that was just replaced, not the new one;
    // without a manager the call does nothing.
    if (ContextManager* manager = ContextManager::Get())
        manager->selection_changed(SelectorItemList(replaced), false);
}
} // namespace

// ---------------------------------------------------------------- SelectionCommand

SelectionCommand::SelectionCommand()
{
    set_mask(kUpdateMask);
}

SelectionCommand::~SelectionCommand() = default;

void SelectionCommand::Set(const SelectorItemList& list, long kind)
{
    items = list;
    type = kind;
}

void SelectionCommand::Set(const G3D_Object_List& list, long kind)
{
    items = list;
    type = kind;
}

void SelectionCommand::Set(ObjectSelectorItem*& item, long kind)
{
    // Adds to the list, where the list and object overloads replace it, so repeated calls collect
    // several items. A null item sets only the kind.
    if (item)
        items.insert(item);
    type = kind;
}

void SelectionCommand::Set(G3D_Object*& object, long kind)
{
    items = object;
    type = kind;
}

void SelectionCommand::Set(long kind)
{
    // Leaves the items as they are; enough for DropSelection and KeepSelection, which do not read
    // them.
    type = kind;
}

void SelectionCommand::set_mask(unsigned long bits)
{
    // FastSelection is read at the time of the call, so switching it later does not alter a mask
    // already set. Derived commands that change the scene call GeneralCommand::set_mask() to avoid
    // the added bit.
    GeneralCommand::set_mask(ObjectSelector::FastSelection ? bits | SelectionOnly : bits);
}

bool SelectionCommand::execute_command()
{
    ObjectSelector* selector = ObjectSelector::Get();
    switch (type)
    {
    case NewSelection:
        selector->new_selection(items);
        break;
    case AddToSelection:
        selector->add_selection(items);
        break;
    case RemoveFromSelection:
        selector->remove_from_selection(items);
        break;
    case DropSelection:
        selector->unselect_all();
        break;
    case KeepSelection:
        // Returns before any bookkeeping, so items stays the list a derived command works on.
        return true;
    default:
        return false;
    }
    // From here items means the resulting selection, not the argument. Adding B while A is
    // selected leaves items = {A, B} and previous = {A}, which lets Undo() and Redo() work alike
    // for each kind.
    items.remove_all();
    previous.remove_all();
    selector->get_current_selection(items, false);
    selector->get_old_selection(previous, false);
    // Nothing changed: no undo step.
    if (items == previous)
        return false;
    TellContexts(previous);
    return true;
}

bool SelectionCommand::Undo()
{
    if (type != KeepSelection)
    {
        ObjectSelector::Get()->new_selection(previous);
        // Going back, the replaced selection is items; Redo() passes previous for the same reason.
        TellContexts(items);
    }
    return GeneralCommand::Undo();
}

bool SelectionCommand::Redo()
{
    if (type != KeepSelection)
    {
        ObjectSelector::Get()->new_selection(items);
        TellContexts(previous);
    }
    return GeneralCommand::Redo();
}

// ---------------------------------------------------------------- DropSelectionCommand

DropSelectionCommand::DropSelectionCommand()
{
    type = DropSelection;
}

DropSelectionCommand::~DropSelectionCommand() = default;

void DropSelectionCommand::action_done(unsigned long cmd_mask, ActionType kind)
{
    SelectionCommand::action_done(cmd_mask, kind);
    // Refreshes with the command's own mask, in addition to what the base does with the mask it
    // was given.
    GeneralCommand::update_ui(get_mask(), this);
}

// ---------------------------------------------------------------- SelectNext...

SelectNextObjectOfTheSameTypeCommand::SelectNextObjectOfTheSameTypeCommand() = default;

SelectNextObjectOfTheSameTypeCommand::~SelectNextObjectOfTheSameTypeCommand() = default;

bool SelectNextObjectOfTheSameTypeCommand::execute_command()
{
    G3D_Object_List selected;
    ObjectSelector::Get()->get_selected_G3D_Object_List(selected, false);
    // The search needs one starting point, so an empty or multiple selection ends in the beep
    // below.
    G3D_Object* current = selected.getCount() == 1 ? selected.at(0) : nullptr;
    G3D_Object* next = nullptr;
    if (current)
    {
        // The scene's objects in pre-order, the scene itself left out.
        std::vector<G3D_Object*> order;
        for (Scene_Iterator it(true); it(); ++it)
            if (G3D_Object* o = it.object(); o && o != G3D_Object::Scene())
                order.push_back(o);
        const auto at = std::find(order.begin(), order.end(), current);
        if (at != order.end())
        {
            const GMetaClass* meta = current->getMetaClass();
            // Compares the exact class, so objects of a derived class do not match.
            auto sameClass = [meta](G3D_Object* o) { return o->getMetaClass() == meta; };
            // Starting at + 1 is valid because at is not the end; for the last object the range is
            // just empty.
            auto found = std::find_if(at + 1, order.end(), sameClass);
            // From the first object again; it may find the selected one.
            if (found == order.end())
                found = std::find_if(order.begin(), order.end(), sameClass);
            if (found != order.end())
                next = *found;
        }
    }
    if (!next)
    {
        MessageBeep(MB_ICONHAND);
        return false;
    }
    auto* select = new SelectionCommand;
    select->Set(next, SelectionCommand::NewSelection);
    Run(select);
    return true;
}

// ---------------------------------------------------------------- CheckAndSelectScene...

CheckAndSelectSceneCommand::CheckAndSelectSceneCommand()
{
    SetEnableUndo(false);
    set_mask(0x3D);
}

CheckAndSelectSceneCommand::~CheckAndSelectSceneCommand() = default;

bool CheckAndSelectSceneCommand::execute_command()
{
    // Acts only on an empty selection and never replaces a choice already made.
    if (ObjectSelector::Get()->count_selected(false) > 0)
        return false;
    G3D_Object* scene = G3D_Object::Scene();
    if (!scene)
        return false;
    auto* select = new SelectionCommand;
    // The child is kept out of undo as well, matching the parent, so this automatic selection
    // leaves no step to undo.
    select->SetEnableUndo(false);
    select->Set(scene, SelectionCommand::NewSelection);
    Run(select);
    return true;
}
