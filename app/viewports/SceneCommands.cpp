/*
 * Removes or copies lists of scene objects by running smaller commands as children, so that undo
 * and redo can go through them. Both commands first pass their items through CheckItems(), which
 * drops what is no scene object and stops at the first refusal before the scene is touched. The
 * Selected variants fill the list from the current selection and then hand over to their base
 * command.
 */
#include "app/viewports/SceneCommands.h"

#include "app/commands/TreeCommands.h"
#include "app/commands/ViewCommands.h"
#include "app/viewports/CreationCommands.h"
#include "app/viewports/SelectorItems.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/ContextManager.h"

APP_ACTION_IMPLEMENT(DeleteCommand, SelectionCommand)
APP_ACTION_IMPLEMENT(DeleteSelectedCommand, DeleteCommand)
APP_ACTION_IMPLEMENT_HELP(DeleteSelectedCommand, 37064)
APP_ACTION_IMPLEMENT(DuplicateCommand, SelectionCommand)
APP_ACTION_IMPLEMENT_HELP(DuplicateCommand, 37069)
APP_ACTION_IMPLEMENT(DuplicateSelectedCommand, DuplicateCommand)

namespace
{
/// The context a duplication makes current, so that the copies can be
/// dragged away.
const char* const kMoveContext = "MoveContext";

G3DObjectSelectorItem* SceneItem(ObjectSelectorItem* item)
{
    // Yields null for a null item and for one that is no scene object, so callers need a single
    // test.
    return item && item->is_G3D_Item() ? g_cast<G3DObjectSelectorItem>(item) : nullptr;
}

/// Leaves only the scene-object items in the list (walking also what is
/// appended meanwhile) and asks each and its sub-tree; `visit` may append.
template <class Allow, class Visit>
bool CheckItems(SelectorItemList& items, Allow allow, Visit visit)
{
    // The count is read again on each pass, so dependents that visit appends are checked in their
    // turn, along with their own sub-trees.
    for (long i = 0; i < items.getCount(); ++i)
    {
        G3DObjectSelectorItem* item = SceneItem(items.at(i));
        if (!item)
        {
            items.remove(items.at(i));
            // Removal moves the next item into this place. With a non-scene item at 1, the item
            // from 2 is now at 1, and stepping back keeps it from being skipped.
            --i;
            continue;
        }
        if (!allow(*item))
            return false;
        visit(*item);
        SelectorItemList subtree;
        item->get_subtree_items(subtree);
        for (long k = 0; k < subtree.getCount(); ++k)
        {
            G3DObjectSelectorItem* below = SceneItem(subtree.at(k));
            if (!below)
                continue;
            if (!allow(*below))
                return false;
            // Sub-tree items are asked and visited but not added to the list themselves, since
            // they leave the scene with their ancestor.
            visit(*below);
        }
    }
    return true;
}

/// The selection, when it can be read, has no scene object that refuses.
template <class Allow> bool SelectionAllows(Allow allow)
{
    SelectorItemList selection;
    if (!ObjectSelector::Get()->get_current_selection(selection, false))
        return false;
    // Only the selected items are asked, not their sub-trees, so an enabled command can still
    // refuse when CheckItems() looks deeper. Items that are no scene objects do not count against
    // it.
    for (long i = 0; i < selection.getCount(); ++i)
        if (G3DObjectSelectorItem* item = SceneItem(selection.at(i)); item && !allow(*item))
            return false;
    return true;
}
} // namespace

// ---------------------------------------------------------------- DeleteCommand

DeleteCommand::DeleteCommand()
{
    // With KeepSelection the inherited Undo() and Redo() leave the selection alone; the
    // DropSelection child run by execute_command() carries that change.
    type = KeepSelection;
    // A change of the scene: the fast bit of a selection's mask would keep
    // the views' pictures as they were.
    GeneralCommand::set_mask(kUpdateMask);
}

DeleteCommand::~DeleteCommand()
{
    // Once undone, the objects are back in the scene and no longer this command's to free.
    if (isDone())
        owned.destroy_all();
}

namespace
{
/// The scene root never goes: the document keeps it.
bool MayDelete(G3DObjectSelectorItem& item)
{
    const GObject* scene = G3D_Object::Scene();
    // The null test matters when there is no scene: then only the item's own permission decides.
    return item.isEnableDelete() && !(scene && item.get_real_object() == scene);
}
} // namespace

bool DeleteCommand::execute_command()
{
    auto allow = [](G3DObjectSelectorItem& item) { return MayDelete(item); };
    // Appends to the very list CheckItems() is walking, so dependents of dependents are found too.
    auto dependents = [this](G3DObjectSelectorItem& item) { item.get_dependent_items(items); };
    if (!CheckItems(items, allow, dependents))
        return false;
    if (items.getCount() > 0)
    {
        auto* drop = new SelectionCommand;
        drop->Set(SelectionCommand::DropSelection);
        Run(drop);
    }
    detached.clear();
    owned.clear();
    for (long i = 0; i < items.getCount(); ++i)
    {
        G3DObjectSelectorItem* item = SceneItem(items.at(i));
        // One that went with an ancestor reads as detached already.
        G3D_Object* object = item && item->isAttached() ? item->g3D_Object() : nullptr;
        if (!object)
            continue;
        // A null parent makes the insertion a removal from the present parent.
        auto* take_out = new InsertCommand(object, nullptr, 0);
        take_out->EnablePostInsert(false);
        // An object that could not be taken out stays attached and unowned, so the destructor will
        // not free something still in the scene.
        if (!Run(take_out))
            continue;
        // Detaching comes after the removal. If parent A is listed before its child B, B then
        // reads as detached and is passed over; if B comes first, it is taken out alone and A
        // follows without it, so neither is owned twice.
        item->Detach();
        detached.push_back(item);
        owned.add(object);
    }
    return true;
}

bool DeleteCommand::Undo()
{
    bool result = true;
    // Attach() stands on the left of && so that it runs for each item even after one has failed.
    // Items are attached before the children restore the tree and the selection.
    for (G3DObjectSelectorItem* item : detached)
        result = item->Attach() && result;
    return SelectionCommand::Undo() && result;
}

bool DeleteCommand::Redo()
{
    // The mirror of Undo(): the children take the objects out again before their items are
    // detached.
    bool result = SelectionCommand::Redo();
    for (G3DObjectSelectorItem* item : detached)
        result = item->Detach() && result;
    return result;
}

// ---------------------------------------------------------------- DeleteSelectedCommand

DeleteSelectedCommand::DeleteSelectedCommand() = default;

DeleteSelectedCommand::~DeleteSelectedCommand() = default;

bool DeleteSelectedCommand::isEnable()
{
    return SelectionAllows([](G3DObjectSelectorItem& item) { return MayDelete(item); });
}

bool DeleteSelectedCommand::execute_command()
{
    // The list is rebuilt on execution, so the command acts on what is selected at that moment.
    items.remove_all();
    if (!ObjectSelector::Get()->get_current_selection(items, false))
        return false;
    return DeleteCommand::execute_command();
}

// ---------------------------------------------------------------- DuplicateCommand

DuplicateCommand::DuplicateCommand()
{
    type = KeepSelection;
    GeneralCommand::set_mask(kUpdateMask);
}

DuplicateCommand::~DuplicateCommand() = default;

bool DuplicateCommand::execute_command()
{
    auto allow = [](G3DObjectSelectorItem& item) { return item.isEnableDuplicate(); };
    // The visitor does nothing because dependents are not copied along, unlike in a deletion.
    if (!CheckItems(items, allow, [](G3DObjectSelectorItem&) {}))
        return false;
    for (long i = 0; i < items.getCount(); ++i)
    {
        // SceneItem() cannot give null here, since CheckItems() has removed everything that is no
        // scene object.
        G3D_Object* object = SceneItem(items.at(i))->g3D_Object();
        CreateObjectCommand* create = CreateCommand::GetCreateCommandFor(object);
        if (!create)
            return false;
        // The command is the child now, or gone.
        if (!create->DoDuplicate(object))
            return false;
    }
    return true;
}

bool DuplicateCommand::UpdateUI()
{
    G3D_Object_List copies;
    // The children are the record of what was made; those that are not creation commands, or hold
    // no object, are passed over.
    for (int i = getCount() - 1; i >= 0; --i)
        if (auto* create = g_cast<CreateObjectCommand>(at(i)))
            if (G3D_Object* copy = create->get_object())
                copies.insert(copy);
    auto* select = new SelectionCommand;
    select->Set(copies, SelectionCommand::NewSelection);
    // Runs as a child, so the selection of the copies belongs to the duplication's own undo step.
    Run(select);
    if (arrange_viewports)
        Run(new LookAtSelectedAllCommand);
    // With no copies there is nothing to drag, and the current tool stays.
    if (copies.getCount() > 0)
        if (ContextManager* manager = ContextManager::Get())
            manager->activate_context(GString(kMoveContext), true);
    // Set last, so later refreshes use the mask without the bits 0x10020000.
    GeneralCommand::set_mask(kLaterMask);
    return true;
}

// ---------------------------------------------------------------- DuplicateSelectedCommand

DuplicateSelectedCommand::DuplicateSelectedCommand() = default;

DuplicateSelectedCommand::~DuplicateSelectedCommand() = default;

bool DuplicateSelectedCommand::isEnable()
{
    return SelectionAllows([](G3DObjectSelectorItem& item) { return item.isEnableDuplicate(); });
}

bool DuplicateSelectedCommand::execute_command()
{
    items.remove_all();
    if (!ObjectSelector::Get()->get_current_selection(items, false))
        return false;
    return DuplicateCommand::execute_command();
}
