/*
 * Mirrors the scene's objects as tree items and turns marks, menu commands, label edits and drops
 * into commands on the scene. Each item keeps a pointer to its object in its item data, and that
 * pointer is the one link between the two. Edits do not touch the items themselves: a command
 * changes the scene, the scene's call-backs arrive at SceneCallback, and the items follow from
 * there. The window may come later than the C++ object, so the entry points test for a window, a
 * root item or influenceOnScene() before they act. The main tree at the end adds the link to the
 * selection: its clicks send the marks out through SelectionCommand, and focus notices bring the
 * selection back as marks.
 */
#include "app/browsers/SceneTreeControl.h"

#include "gui/NamesMapper.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/HideShowCommand.h"
#include "app/commands/CommandRefresh.h"
#include "app/commands/ObjectLabels.h"
#include "app/commands/TreeCommands.h"
#include "app/nature/ContentsDragDrop.h"
#include "app/viewports/CreationCommands.h"
#include "app/viewports/SceneCommands.h"
#include "app/viewports/SelectionCommands.h"
#include "app/viewports/WVPDragDropContext.h"
#include "base/GCollection.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "gui/responders/GMover.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/document/CScene.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <cstdio>
#include <vector>

namespace
{
// The message box's Yes/No and Yes/No/Cancel questions.
constexpr unsigned long kSceneTreeYesNo = 0x0100;
constexpr unsigned long kSceneTreeYesNoCancel = kSceneTreeYesNo | 0x0800;
} // namespace

G_IMPLEMENT_META(SCTCallbackUserData, GObject, &::g_hAppModule)

SCTCallbackUserData::~SCTCallbackUserData() = default;

// ------------------------------------------------------------ GSceneTreeControl

IMPLEMENT_DYNAMIC(GSceneTreeControl, GTreeCtrl)

BEGIN_MESSAGE_MAP(GSceneTreeControl, GTreeCtrl)
ON_WM_CONTEXTMENU()
ON_COMMAND(GSceneTreeControl::CmdHide, OnHideMarkedObjects)
ON_COMMAND(GSceneTreeControl::CmdShow, OnShowMarkedObjects)
ON_COMMAND(GSceneTreeControl::CmdDelete, delete_marked)
ON_COMMAND(GSceneTreeControl::CmdRename, rename_marked)
ON_COMMAND(GSceneTreeControl::CmdGroup, merge_marked)
ON_COMMAND(GSceneTreeControl::CmdUngroup, unmerge_marked)
ON_COMMAND(GSceneTreeControl::CmdTagAll, OnMarkAll)
ON_COMMAND(GSceneTreeControl::CmdUntagAll, OnUnmarkAll)
ON_COMMAND(GSceneTreeControl::CmdInvertAll, OnInvertMarking)
ON_UPDATE_COMMAND_UI(GSceneTreeControl::CmdDelete, OnUpdatePopupCmds)
ON_UPDATE_COMMAND_UI(GSceneTreeControl::CmdRename, OnUpdatePopupCmds)
ON_UPDATE_COMMAND_UI(GSceneTreeControl::CmdGroup, OnUpdatePopupCmds)
ON_UPDATE_COMMAND_UI(GSceneTreeControl::CmdUngroup, OnUpdatePopupCmds)
ON_UPDATE_COMMAND_UI(GSceneTreeControl::CmdHide, OnUpdateHideCmd)
ON_UPDATE_COMMAND_UI(GSceneTreeControl::CmdShow, OnUpdateShowCmd)
ON_NOTIFY_REFLECT(TVN_SELCHANGING, OnSelectionChanging)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelectionChanged)
ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, OnBeginlabeledit)
ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, OnEndLabelEdit)
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_NOTIFY_REFLECT(TVN_BEGINDRAG, OnBegindrag)
END_MESSAGE_MAP()

GSceneTreeControl::GSceneTreeControl() : callback_data(this)
{
    // Registration happens before the tree has a window, which is why the call-backs test
    // GetSafeHwnd first. The address of the member callback_data is what gets registered, so the
    // tree must stay at the same address for its whole life.
    G3D_Object::RegisterCallback(GAnyReason, &SceneCallback, &callback_data);
    ObjectSelector::RegisterCallback(ObjectSelector::Reason_FocusChanged, &FocusCallback,
                                     &callback_data);
    CScene::RegisterCallback(CScene::project_loading, &LoadingCallback, &callback_data);
}

GSceneTreeControl::~GSceneTreeControl()
{
    // Each call repeats the reason, function and data address given in the constructor. A
    // registration left behind would later hand a call-back the address of a destroyed member.
    G3D_Object::UnRegisterCallback(GAnyReason, &SceneCallback, &callback_data);
    ObjectSelector::UnRegisterCallback(ObjectSelector::Reason_FocusChanged, &FocusCallback,
                                       &callback_data);
    CScene::UnRegisterCallback(CScene::project_loading, &LoadingCallback, &callback_data);
}

namespace
{
// The untyped pointer is checked by class before its control is used, and data of another class
// gives null, on which the call-backs do nothing.
GSceneTreeControl* SceneTreeOfCallbackData(void* data)
{
    auto* user = g_cast<SCTCallbackUserData>(static_cast<GObject*>(data));
    return user ? user->control : nullptr;
}
} // namespace

// What `info` points to depends on the reason: a RemoveInfo for child_removed, the object itself
// for an insertion, a label or a display change. A new reason must be given the cast that fits it.
// A null `info` ends the call before the reason is looked at, so project_read needs one as well,
// although its branch does not read it.
void GSceneTreeControl::SceneCallback(GCallBackReason reason, void* info, void* data)
{
    GSceneTreeControl* tree = SceneTreeOfCallbackData(data);
    if (!tree || !tree->GetSafeHwnd() || !info)
        return;
    switch (int(reason))
    {
    case G3D_Object::display_changed:
        tree->object_exposed_state_changed(static_cast<G3D_Object*>(info));
        break;
    case G3D_Object::child_inserted:
        tree->object_inserted(static_cast<G3D_Object*>(info));
        break;
    case G3D_Object::child_removed:
    {
        auto* removed = static_cast<G3D_Object::RemoveInfo*>(info);
        tree->object_removed_from(removed->former_parent, removed->child);
        break;
    }
    case G3D_Object::label_changed:
        tree->object_label_changed(static_cast<G3D_Object*>(info));
        break;
    case G3D_Object::project_read:
        tree->project_read();
        break;
    default:
        break;
    }
}

void GSceneTreeControl::LoadingCallback(GCallBackReason, void*, void* data)
{
    // The objects of the project being read join an empty tree, which
    // passes over them; the tree fills once the whole project is read.
    if (GSceneTreeControl* tree = SceneTreeOfCallbackData(data))
        if (tree->GetSafeHwnd())
            tree->DeleteAllItems();
}

void GSceneTreeControl::project_read()
{
    if (!GetSafeHwnd())
        return;
    // The order matters: initial_update fills only a tree without a root item, so the old items
    // have to go first, and update_selection can mark only items that already exist.
    DeleteAllItems();
    initial_update();
    update_selection();
}

void GSceneTreeControl::FocusCallback(GCallBackReason, void*, void* data)
{
    if (GSceneTreeControl* tree = SceneTreeOfCallbackData(data))
        if (tree->GetSafeHwnd())
            tree->update_selection();
}

void GSceneTreeControl::set_option(Option bit, bool on)
{
    options = on ? (options | bit) : (options & ~bit);
}

// An object refused here takes its whole branch with it, since the recursion that inserts items
// does not go below it.
bool GSceneTreeControl::should_show_object(G3D_Object* object) const
{
    return object && !object->auxiliary();
}

GString GSceneTreeControl::ItemText(G3D_Object* object)
{
    // The scene root reads as the scene, whatever class the document is.
    if (object == G3D_Object::Scene())
    {
        const char* label = object->get_label();
        const GString shown = ObjectLabels::Shown(*object);
        // The label is shown only when its displayed form is the label itself. With no label, or
        // when ObjectLabels::Shown returns something else, the root gets the readable name of the
        // scene class.
        if (!label || shown != label)
            return GString(LPCSTR(NamesMapper::readable_name_for(&G3D_Scene::gMetaClass_)));
        return shown;
    }
    return ObjectLabels::Shown(*object);
}

G3D_Object* GSceneTreeControl::getRootObject() const
{
    return G3D_Object::Scene();
}

// The item data is the bare address that insert_tree_item stored. The tree does not own the
// object, so an item has to be deleted when its object leaves the scene, or this would return a
// dangling pointer.
G3D_Object* GSceneTreeControl::find_object(HTREEITEM item) const
{
    return item ? reinterpret_cast<G3D_Object*>(GetItemData(item)) : nullptr;
}

G3D_Object* GSceneTreeControl::getCurrentObject()
{
    return find_object(GetSelectedItem());
}

// Fills the tree on first need and returns at once when a root item exists, so it can be called
// before any search. The root object must have no owner: with one, insert_tree_of_object would
// call find_item, which calls this again while the tree is still empty.
void GSceneTreeControl::initial_update()
{
    if (!GetSafeHwnd() || GetRootItem())
        return;
    if (G3D_Object* root = getRootObject())
        insert_tree_of_object(root);
    // The scene's own objects show from the start.
    if (HTREEITEM root = GetRootItem())
        Expand(root, TVE_EXPAND);
}

HTREEITEM GSceneTreeControl::find_item(G3D_Object* object) const
{
    if (!object || !GetSafeHwnd())
        return nullptr;
    // A search may have to fill the tree first, hence the cast away from const.
    auto* self = const_cast<GSceneTreeControl*>(this);
    self->initial_update();
    // The callback returns false at the wanted item, which ends the walk there. The search
    // compares addresses item by item, so its cost grows with the tree, and it does not read the
    // object, which may already be out of its parent.
    return self->traverse_tree(
        [](GTreeCtrl& tree, HTREEITEM item, void* wanted)
        { return reinterpret_cast<void*>(tree.GetItemData(item)) != wanted; },
        object);
}

HTREEITEM GSceneTreeControl::insert_tree_item(G3D_Object* object, HTREEITEM parent, HTREEITEM after)
{
    UINT state = 0;
    UINT stateMask = 0;
    // In a tree that does not act on the scene the mask stays 0, so the bold state is left alone.
    // Elsewhere bold means that the object is shown.
    if (influenceOnScene())
    {
        stateMask = TVIS_BOLD;
        state = object->is_shown() ? TVIS_BOLD : 0;
    }
    const GString text = ItemText(object);
    return InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_STATE, text.c_str(), 0, 0, state, stateMask,
                      reinterpret_cast<LPARAM>(object), parent, after);
}

void GSceneTreeControl::insert_object_and_its_subnodes(G3D_Object* object, HTREEITEM parent,
                                                       HTREEITEM after)
{
    HTREEITEM item = insert_tree_item(object, parent, after);
    if (!item)
        return;
    // The children are taken from last to first and each goes to the front: children 0, 1, 2 are
    // inserted as 2, 1, 0 and end up as 0, 1, 2.
    for (long i = object->getCount() - 1; i >= 0; --i)
    {
        auto* child = static_cast<G3D_Object*>(object->at(i));
        if (should_show_object(child))
            insert_object_and_its_subnodes(child, item, TVI_FIRST);
    }
}

void GSceneTreeControl::insert_tree_of_object(G3D_Object* object)
{
    if (!should_show_object(object))
        return;
    // An object without an owner becomes a top-level item. This is the path the root takes, and it
    // needs no search.
    auto* owner = static_cast<G3D_Object*>(object->get_owner());
    if (!owner)
    {
        insert_object_and_its_subnodes(object, TVI_ROOT, TVI_FIRST);
        return;
    }
    // When the owner has no item, for example because it is auxiliary, the object gets none
    // either.
    HTREEITEM parent = find_item(owner);
    if (!parent)
        return;
    HTREEITEM after = TVI_FIRST;
    // Looks backwards for the nearest earlier sibling that has an item, as hidden ones leave gaps.
    // With shown A at 0, auxiliary B at 1 and the new object at 2, B is passed over and the object
    // goes after A. When no sibling is found it stays at TVI_FIRST.
    for (long i = owner->index_of(object) - 1; i >= 0; --i)
    {
        auto* sibling = static_cast<G3D_Object*>(owner->at(i));
        if (!should_show_object(sibling))
            continue;
        if (HTREEITEM before = find_item(sibling))
        {
            after = before;
            break;
        }
    }
    insert_object_and_its_subnodes(object, parent, after);
}

void GSceneTreeControl::object_inserted(G3D_Object* object)
{
    // The object must lie under the root.
    G3D_Object* root = getRootObject();
    bool underRoot = false;
    for (GResponder* r = object; r; r = r->get_owner())
        underRoot = underRoot || r == root;
    // A tree without a root item is left empty here. This is what keeps objects out while a
    // project loads, after LoadingCallback has cleared the items; calling find_item first would
    // fill the tree too early.
    if (!underRoot || !GetRootItem())
        return;
    // The object may already have an item, since inserting a parent brings in its whole branch.
    // Inserting without this test would show it twice.
    HTREEITEM item = find_item(object);
    if (!item)
    {
        insert_tree_of_object(object);
        item = find_item(object);
    }
    if (item)
        EnsureVisible(item);
}

void GSceneTreeControl::object_removed_from(G3D_Object*, G3D_Object* object)
{
    if (!GetRootItem())
        return;
    // Deleting an item also deletes the items below it, so one call is enough for a whole branch.
    if (HTREEITEM item = find_item(object))
        DeleteItem(item);
}

void GSceneTreeControl::object_label_changed(G3D_Object* object)
{
    if (!GetRootItem())
        return;
    if (HTREEITEM item = find_item(object))
        SetItemText(item, ItemText(object).c_str());
}

namespace
{
/// Whether the object lies at or below the root, by its owners.
bool Below(const GResponder* object, const GResponder* root)
{
    for (; object; object = object->get_owner())
        if (object == root)
            return true;
    return false;
}
} // namespace

void GSceneTreeControl::object_exposed_state_changed(G3D_Object* object)
{
    // Only objects below the root have items: the others (a renderer's own
    // meshes in every strip, objects not placed yet) are passed by without
    // asking the tree, each of whose questions is a message to its window.
    if (!influenceOnScene() || !Below(object, getRootObject()) || !GetRootItem())
        return;
    if (HTREEITEM item = find_item(object))
        SetItemState(item, object->is_visible() ? TVIS_BOLD : 0, TVIS_BOLD);
}

void GSceneTreeControl::get_marked_objects(G3D_Object_List& list)
{
    // The list only borrows the scene's objects. As an owner it would destroy them when the
    // callers' local lists go out of scope.
    list.setOwner(false);
    TGSortedVector<HTREEITEM> items;
    get_marked_items(items);
    for (long i = 0; i < items.count(); ++i)
        if (G3D_Object* object = find_object(items.at(i)))
            list.insert(object);
}

void GSceneTreeControl::set_marked_objects(const G3D_Object_List& list)
{
    initial_update();
    TGSortedVector<HTREEITEM> items;
    // Objects without an item are passed over, so fewer marks than list entries may result.
    for (long i = 0; i < list.getCount(); ++i)
        if (HTREEITEM item = find_item(list.at(i)))
            items.insert(item);
    // The caret goes first: its change notice may itself reset the marks.
    SelectItem(nullptr);
    set_marked_items(items);
}

void GSceneTreeControl::mark_object(G3D_Object* object, bool on)
{
    if (HTREEITEM item = find_item(object))
        mark_item(item, on);
}

void GSceneTreeControl::invert_mark_object(G3D_Object* object)
{
    if (HTREEITEM item = find_item(object))
        invert_mark_item(item);
}

bool GSceneTreeControl::object_marked(G3D_Object* object) const
{
    HTREEITEM item = find_item(object);
    return item && item_marked(item);
}

void GSceneTreeControl::update_selection()
{
    if (!influenceOnScene() || !influenceFocusOnScene() || !GetSafeHwnd())
        return;
    ObjectSelector* selector = ObjectSelector::Get();
    if (!selector)
        return;
    G3D_Object_List selected;
    selector->get_selected_G3D_Object_List(selected, false);
    set_marked_objects(selected);
    TGSortedVector<HTREEITEM> items;
    get_marked_items(items);
    // Runs backwards so that the first marked item is scrolled to last and is the one sure to be
    // in view when several do not fit.
    for (long i = items.count() - 1; i >= 0; --i)
        EnsureVisible(items.at(i));
}

void GSceneTreeControl::hide_marked(bool others)
{
    if (!influenceOnScene())
        return;
    G3D_Object_List marked;
    get_marked_objects(marked);
    G3DTools::HideList(marked, others);
}

void GSceneTreeControl::show_marked()
{
    if (!influenceOnScene())
        return;
    G3D_Object_List marked;
    get_marked_objects(marked);
    G3DTools::ShowList(marked);
}

bool GSceneTreeControl::scene_commands_enabled()
{
    return influenceOnScene() && !ViewPortSettings::RenderingRunning() && get_marked_count() > 0;
}

void GSceneTreeControl::delete_marked()
{
    if (!influenceOnScene())
        return;
    G3D_Object_List marked;
    get_marked_objects(marked);
    if (marked.getCount() == 0)
        return;
    const GString question(g_hAppModule, IDS_SCT_DELETE_MARKED);
    if (MsgBox::message_box(question.c_str(), kSceneTreeYesNo) != IDYES)
        return;
    // The command is made on the heap and handed over with Do; nothing here uses or deletes it
    // afterwards.
    auto* command = new DeleteCommand;
    command->Set(marked, 0);
    command->Do();
}

void GSceneTreeControl::rename_marked()
{
    if (!influenceOnScene())
        return;
    G3D_Object_List marked;
    get_marked_objects(marked);
    if (marked.getCount() == 0)
        return;
    GStringCollection names;
    // The names are listed in the order of the marked objects and edited in place.
    // rename_marked_to reads the marks again and pairs names with objects by index, so neither the
    // marks nor the order of the names may change in between.
    for (long i = 0; i < marked.getCount(); ++i)
        names.insert(new GString(ItemText(marked.at(i))));
    const GString title(g_hAppModule, IDS_SCT_RENAME_OBJECTS);
    if (!GStandardDialog::RenameList(title.c_str(), names))
        return;
    std::vector<GString> labels;
    for (long i = 0; i < names.getCount(); ++i)
        labels.push_back(*static_cast<GString*>(names.at(i)));
    rename_marked_to(labels);
}

// Gives the marked objects the labels by index and returns false without renaming anything when
// the counts differ or a label is empty.
bool GSceneTreeControl::rename_marked_to(const std::vector<GString>& labels)
{
    if (!influenceOnScene())
        return false;
    G3D_Object_List marked;
    get_marked_objects(marked);
    if (marked.getCount() == 0 || size_t(marked.getCount()) != labels.size())
        return false;
    // All labels are checked before the batch is made, so one empty name among several stops every
    // rename, not just its own.
    for (const GString& label : labels)
        if (label.length() == 0)
        {
            MsgBox::message_box(GString(g_hAppModule, IDS_SCT_EMPTY_NAME).c_str(), 1);
            return false;
        }
    auto* batch = new GeneralCommand;
    for (long i = 0; i < marked.getCount(); ++i)
        batch->insert(new RenameCommand(marked.at(i), labels[size_t(i)]));
    return batch->Do();
}

// Tries Group00, Group01 and so on until neither the root nor an object below it has the name:
// with Group00 and Group01 taken, the third pass returns Group02. The width of two is a minimum,
// so Group100 follows Group99. Without a root the first name is returned untested.
GString GSceneTreeControl::default_group_name() const
{
    G3D_Object* root = getRootObject();
    for (int counter = 0;; ++counter)
    {
        char name[32];
        std::snprintf(name, sizeof name, "Group%02d", counter);
        if (!root)
            return name;
        const char* rootLabel = root->get_label();
        const bool rootHasIt = rootLabel && GString(rootLabel) == name;
        if (!rootHasIt && !root->find_sub_object(name))
            return name;
    }
}

void GSceneTreeControl::merge_marked()
{
    if (!influenceOnScene() || get_marked_count() == 0)
        return;
    GString name = default_group_name();
    // The box edits `name` in place, and any result other than 1 means that no group is made.
    if (MsgBox::InputBox(IDS_SCT_GROUP_NAME, name) != 1)
        return;
    group_marked(name.c_str());
}

bool GSceneTreeControl::group_marked(const char* label)
{
    G3D_Object* root = getRootObject();
    G3D_Object_List marked;
    get_marked_objects(marked);
    if (!influenceOnScene() || !root || marked.getCount() == 0)
        return false;
    auto* group = new G3D_Object;
    group->set_options(1, true);
    group->set_label(label ? label : "");
    auto* batch = new GeneralCommand;
    // The group's own insertion is put into the batch before the moves, so that the group is in
    // the scene by the time the marked objects go under it.
    batch->insert(new InsertObjectInSceneCommand(group));
    // Given a batch, make_as_subobjects only adds its moves to it. When it refuses, nothing has
    // been done to the scene yet and the batch is condemned instead of run.
    if (!make_as_subobjects(*group, marked, batch))
    {
        batch->condemn();
        return false;
    }
    return batch->Do();
}

void GSceneTreeControl::unmerge_marked()
{
    G3D_Object* root = getRootObject();
    if (!influenceOnScene() || !root)
        return;
    G3D_Object_List marked;
    get_marked_objects(marked);
    // The marked objects themselves go directly under the root. The children of a marked group
    // stay in it, so to empty a group its children have to be marked.
    make_as_subobjects(*root, marked, nullptr);
}

void GSceneTreeControl::make_marked_as_subobjects()
{
    // The target is the object at the caret, which is separate from the marks.
    G3D_Object* target = getCurrentObject();
    if (!target)
        return;
    G3D_Object_List marked;
    get_marked_objects(marked);
    make_as_subobjects(*target, marked, nullptr);
}

// Moves the objects under the target, all or none: one that does not fit is named in a message and
// nothing is moved. With a batch the moves are only added to it and the caller must run it; with
// null they are put into a batch of their own and run here.
bool GSceneTreeControl::make_as_subobjects(G3D_Object& target, const G3D_Object_List& objects,
                                           GeneralCommand* batch)
{
    if (!influenceOnScene() || objects.getCount() == 0)
        return false;
    G3D_Object* refused = nullptr;
    if (!InsertCommand::CanInsertG3DList(objects, target, &refused))
    {
        const GString format(g_hAppModule, IDS_SCT_CANT_MAKE_SUBNODE);
        const char* what = refused ? refused->get_label() : nullptr;
        const char* where = target.get_label();
        MsgBox::message_box(1, format.c_str(), what ? what : "", where ? where : "");
        return false;
    }
    GeneralCommand* moves = batch ? batch : new GeneralCommand;
    // The last object is inserted first, each at place 0, so A, B, C go in as C, B, A and keep
    // their order under the target.
    for (long i = objects.getCount() - 1; i >= 0; --i)
        moves->insert(new InsertCommand(objects.at(i), &target, 0));
    return batch ? true : moves->Do();
}

void GSceneTreeControl::get_dragged_objects(HTREEITEM item, G3D_Object_List& list)
{
    list.setOwner(false);
    if (!item)
        return;
    G3D_Object_List dragged;
    // Dragging a marked item takes all marked objects along. Dragging an unmarked one takes that
    // object alone and leaves the marks as they are.
    if (item_marked(item))
        get_marked_objects(dragged);
    else if (G3D_Object* object = find_object(item))
        dragged.insert(object);
    G3D_Object* root = getRootObject();
    // The root already holds every other object of the tree, so once it is among the dragged ones
    // the rest would only repeat parts of it.
    for (long i = 0; i < dragged.getCount(); ++i)
        if (dragged.at(i) == root)
        {
            list.insert(root);
            return;
        }
    for (long i = 0; i < dragged.getCount(); ++i)
        list.insert(dragged.at(i));
}

HTREEITEM GSceneTreeControl::move_target_for(const G3D_Object_List& dragged, HTREEITEM item)
{
    return target_for(
        item,
        [](G3D_Object* object, const void* list)
        {
            return InsertCommand::CanInsertG3DList(*static_cast<const G3D_Object_List*>(list),
                                                   *object, nullptr);
        },
        &dragged);
}

// `fits` is a plain function pointer and cannot capture, so what it needs travels through `what`.
// The type passed there must be the one the function casts back to.
HTREEITEM GSceneTreeControl::target_for(HTREEITEM item, bool (*fits)(G3D_Object*, const void*),
                                        const void* what)
{
    HTREEITEM candidate = item ? item : GetRootItem();
    while (candidate)
    {
        G3D_Object* object = find_object(candidate);
        if (object && fits(object, what))
            return candidate;
        // At most two candidates are tried: the item and then the root. When the root itself has
        // refused, null ends the loop. An empty spot under the mouse starts at the root straight
        // away.
        candidate = candidate == GetRootItem() ? nullptr : GetRootItem();
    }
    return nullptr;
}

namespace
{

void SceneTreeShowError(UINT id)
{
    MsgBox::message_box(GString(g_hAppModule, id).c_str(), 1);
}

bool SceneTreeIsAreaDrop(const DraggedObjectsIterator& it)
{
    return it.isKindOf(&Contents::gMetaClass_) || it.isKindOf(&Area::gMetaClass_) ||
           it.isKindOf(&Shader::gMetaClass_);
}

/// The objects a drag inside a tree carries, in the order of the drag.
void SceneTreeDraggedObjects(const GMover& mover, G3D_Object_List& list)
{
    list.setOwner(false);
    for (int i = 0; i < mover.get_dragged_object_count(); ++i)
        if (auto* object = g_cast<G3D_Object>(mover.dragged_object(i)->get_object(false)))
            list.insert(object);
}
} // namespace

Area* GSceneTreeControl::area_of_line(G3D_Object* object)
{
    auto* line = g_cast<AbstractLineOnMesh>(object);
    return line ? line->get_area() : nullptr;
}

void GSceneTreeControl::OnBegindrag(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    if (!influenceOnScene())
        return;
    auto* tv = reinterpret_cast<NMTREEVIEW*>(notice);
    G3D_Object_List dragged;
    get_dragged_objects(tv->itemNew.hItem, dragged);
    GMover mover(this);
    for (long i = 0; i < dragged.getCount(); ++i)
    {
        G3D_Object* object = dragged.at(i);
        // A line on a mesh does not travel as an object. It is replaced by its area only when it
        // is dragged alone and the area has contents; in a drag of a mesh and a line only the mesh
        // is added.
        if (!g_cast<AbstractLineOnMesh>(object))
            mover.add_dragged_object(new StreamableDraggedObject(object));
        else if (Area* area = area_of_line(object);
                 area && dragged.getCount() == 1 && area->get_contents_count() > 0)
            mover.add_dragged_object(new StreamableDraggedObject(area));
    }
    if (mover.get_dragged_object_count() > 0)
        mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
}

// Decides by the class of the entries alone, without taking an object out of the drag, so it can
// run on every mouse move. One entry that fits is enough, and the others are dealt with at the
// drop. Entries of unknown class are passed over.
bool GSceneTreeControl::drop_fits(const GMover& mover, G3D_Object* object)
{
    for (int i = 0; i < mover.get_dragged_object_count(); ++i)
    {
        const GMetaClass* meta = mover.dragged_object(i)->get_object_class_id();
        if (!meta)
            continue;
        if (meta->isKindOf(&Area::gMetaClass_))
        {
            if (g_cast<AbstractLineOnMesh>(object))
                return true;
        }
        else if (meta->isKindOf(&G3D_Scene::gMetaClass_))
        {
            if (object == G3D_Object::Scene())
                return true;
        }
        else if (object->can_insert(meta))
            return true;
    }
    return false;
}

DROPEFFECT GSceneTreeControl::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT GSceneTreeControl::OnDragOver(COleDataObject* data, DWORD, CPoint point)
{
    GMover* mover = GMover::GetMover(data);
    if (!influenceOnScene() || ViewPortSettings::RenderingRunning() || !mover)
    {
        SelectDropTarget(nullptr);
        return DROPEFFECT_NONE;
    }
    // Within the same tree the real objects are at hand and can be tested as a move. From
    // elsewhere only their classes are tested, and the drop copies.
    const bool inside = mover->get_sender() == this;
    HTREEITEM target = nullptr;
    if (inside)
    {
        G3D_Object_List dragged;
        SceneTreeDraggedObjects(*mover, dragged);
        target = move_target_for(dragged, HitTest(point));
    }
    else
        target = target_for(
            HitTest(point),
            [](G3D_Object* object, const void* from)
            { return drop_fits(*static_cast<const GMover*>(from), object); },
            mover);
    // The highlight is more than a display: OnDrop takes its target from it instead of testing the
    // point again. Every path that refuses the drag must therefore clear it.
    SelectDropTarget(target);
    if (!target)
        return DROPEFFECT_NONE;
    return inside ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

void GSceneTreeControl::OnDragLeave()
{
    SelectDropTarget(nullptr);
}

bool GSceneTreeControl::drop_into_area(COleDataObject* data, Area* area)
{
    ContentsDragDrop drop;
    drop.set_current_area(area);
    return drop.dropped(GMover::GetMover(data), nullptr, true) != 0;
}

BOOL GSceneTreeControl::OnDrop(COleDataObject* data, DROPEFFECT, CPoint)
{
    // The target has to be read before the next line clears the highlight.
    HTREEITEM item = GetDropHilightItem();
    SelectDropTarget(nullptr);
    G3D_Object* target = find_object(item);
    GMover* mover = GMover::GetMover(data);
    if (!target || !mover || !influenceOnScene() || ViewPortSettings::RenderingRunning())
        return FALSE;
    if (mover->get_sender() == this)
    {
        G3D_Object_List dragged;
        SceneTreeDraggedObjects(*mover, dragged);
        // The test is made again before the batch is built, so a refused drop changes nothing.
        if (!InsertCommand::CanInsertG3DList(dragged, *target, nullptr))
            return FALSE;
        auto* moves = new GeneralCommand;
        for (long i = dragged.getCount() - 1; i >= 0; --i)
            moves->insert(new InsertCommand(dragged.at(i), target, 0));
        moves->Do();
        return TRUE;
    }
    Area* area = area_of_line(target);
    for (DraggedObjectsIterator it(data); it; ++it)
    {
        // The scene is tested before the general object, since a scene is a G3D_Object too and
        // would otherwise be inserted as a child of the target.
        if (it.isKindOf(&G3D_Scene::gMetaClass_))
        {
            auto* scene = g_cast<G3D_Scene>(getRootObject());
            if (!scene)
                continue;
            const WVPDragDropContext::SceneAnswer answer = WVPDragDropContext::AskSceneQuestion();
            if (answer == WVPDragDropContext::Cancel)
                return TRUE;
            GWaitCursor wait;
            // What is taken out of the drag belongs to this code from here on. An object of the
            // wrong class is freed, and the scene is destroyed after assign_scene has used it.
            GObject* taken = WVPDragDropContext::TakeDragged(it);
            auto* dropped = g_cast<G3D_Scene>(taken);
            if (!dropped)
            {
                ContentsDragDrop::FreeTaken(taken);
                SceneTreeShowError(IDS_SCT_CANT_GET_OBJECT);
                continue;
            }
            scene->assign_scene(dropped, answer == WVPDragDropContext::Merge);
            GStreamable::destroy(dropped);
        }
        else if (it.isKindOf(&G3D_Object::gMetaClass_))
        {
            if (area)
            {
                // The question is asked only when the target is a line with an area and some
                // contents class accepts the dragged class. Yes spreads the whole drag in the
                // area, No goes on to insert this entry as an object under the line, and any other
                // answer ends the drop.
                GClassDictionary takers;
                Contents::GetCanAcceptDrop(it.get_class_id(), takers, false, false);
                if (takers.getCount() > 0)
                {
                    const unsigned long answer = MsgBox::message_box(
                        GString(g_hAppModule, IDS_SCT_DISTRIBUTE_IN_AREA).c_str(),
                        kSceneTreeYesNoCancel);
                    if (answer != IDYES && answer != IDNO)
                        return FALSE;
                    if (answer == IDYES)
                        return drop_into_area(data, area) ? TRUE : FALSE;
                }
            }
            GWaitCursor wait;
            GObject* taken = WVPDragDropContext::TakeDragged(it);
            auto* object = g_cast<G3D_Object>(taken);
            if (!object)
            {
                ContentsDragDrop::FreeTaken(taken);
                SceneTreeShowError(IDS_SCT_CANT_GET_OBJECT);
                continue;
            }
            const GString name = it.name();
            if (!name.isEmpty())
                object->set_label(name.c_str());
            auto* create = new CreateObjectCommand;
            create->set_object(object);
            create->set_parent_object(target);
            create->Do();
        }
        else if (SceneTreeIsAreaDrop(it))
        {
            if (!area)
                return FALSE;
            // drop_into_area hands over the whole drag, not just this entry, so the loop must end
            // here or the remaining entries would be dropped again.
            drop_into_area(data, area);
            return TRUE;
        }
    }
    return TRUE;
}

void GSceneTreeControl::OnHideMarkedObjects()
{
    auto* command = new HideShowCommand;
    command->SetToHide();
    command->Do();
}

void GSceneTreeControl::OnShowMarkedObjects()
{
    auto* command = new HideShowCommand;
    command->SetToShow();
    command->Do();
}

void GSceneTreeControl::OnMarkAll()
{
    // Changing marks does not by itself reach the selection. select_marked_objects passes them on,
    // so it has to come after the change.
    mark_all(true);
    select_marked_objects();
}

void GSceneTreeControl::OnUnmarkAll()
{
    mark_all(false);
    select_marked_objects();
}

void GSceneTreeControl::OnInvertMarking()
{
    invert_all_marks();
    select_marked_objects();
}

void GSceneTreeControl::OnUpdatePopupCmds(CCmdUI* ui)
{
    ui->Enable(scene_commands_enabled());
}

void GSceneTreeControl::OnUpdateHideCmd(CCmdUI* ui)
{
    // This command is made only to be asked whether hiding is possible and is not run.
    HideShowCommand probe;
    ui->Enable(scene_commands_enabled() && probe.isEnable());
}

void GSceneTreeControl::OnUpdateShowCmd(CCmdUI* ui)
{
    ui->Enable(scene_commands_enabled() && HideShowCommand::SelectionBeyondScene());
}

void GSceneTreeControl::OnSelectionChanging(NMHDR* notice, LRESULT* result)
{
    GTreeCtrl::OnSelectionChanging(notice, result);
    auto* tv = reinterpret_cast<NMTREEVIEW*>(notice);
    // Changes made by the program are let through even while rendering, so update_selection still
    // works then. Only the mouse and the keyboard are refused, by a result of 1, which is set
    // after the base class has had its turn with the notice.
    const bool byUser = tv->action == TVC_BYMOUSE || tv->action == TVC_BYKEYBOARD;
    if (byUser && influenceOnScene() && influenceFocusOnScene() &&
        ViewPortSettings::RenderingRunning())
        *result = 1;
}

void GSceneTreeControl::OnBeginlabeledit(NMHDR*, LRESULT* result)
{
    *result = ViewPortSettings::RenderingRunning() ? 1 : 0;
}

void GSceneTreeControl::OnEndLabelEdit(NMHDR* notice, LRESULT* result)
{
    // The item's text changes through the label call-back, never here.
    *result = 0;
    auto* info = reinterpret_cast<NMTVDISPINFO*>(notice);
    // A null text means that the edit was cancelled, which differs from an empty one: that is
    // reported and edited again.
    if (!influenceOnScene() || !info->item.pszText)
        return;
    G3D_Object* object = find_object(info->item.hItem);
    if (!object)
        return;
    if (!*info->item.pszText)
    {
        MsgBox::message_box(GString(g_hAppModule, IDS_SCT_EMPTY_NAME).c_str(), 1);
        // The message box has taken the focus, and a label can be edited only while the tree has
        // it.
        SetFocus();
        EditLabel(info->item.hItem);
        return;
    }
    (new RenameCommand(object, info->item.pszText))->Do();
}

void GSceneTreeControl::OnRButtonDown(UINT, CPoint)
{
    // The tree view's own right-button handling stays off.
}

void GSceneTreeControl::OnLButtonDblClk(UINT, CPoint)
{
    ObjectSelector* selector = ObjectSelector::Get();
    if (G3D_Object* object = getCurrentObject(); object && selector)
        if (ObjectSelectorItem* item = selector->get_selitem(object))
            item->double_clicked();
    // Without this the tree view would not see the double click, and branches would no longer open
    // or close on it.
    Default();
}

void GSceneTreeControl::OnContextMenu(CWnd*, CPoint point)
{
    open_popup_menu(point);
}

// The point is in screen coordinates, as WM_CONTEXTMENU delivers it and TrackPopupMenu expects it.
// Callers with a client point must convert it first.
void GSceneTreeControl::open_popup_menu(CPoint point)
{
    if (!allowPopupMenu())
        return;
    CMenu menu;
    if (!menu.LoadMenu(UINT(IDR_SCENE_TREE_MENU)))
        return;
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

// Both a window created by the class and a dialog control attached to it pass through here, and
// the handle is already valid. The constructor would be too early for the calls that need a
// window.
void GSceneTreeControl::PreSubclassWindow()
{
    GTreeCtrl::PreSubclassWindow();
    Register(this);
    if (accelerators.load(g_hAppModule, IDR_SCENE_TREE_ACCEL))
        accelerators.assign_to(GetSafeHwnd());
}

BOOL GSceneTreeControl::PreTranslateMessage(MSG* msg)
{
    // Windows reports F10 as a system key, so WM_KEYDOWN alone would miss it. The high bit of
    // GetKeyState tells that Shift is held.
    const bool shiftF10 = (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) &&
                          msg->wParam == VK_F10 && (::GetKeyState(VK_SHIFT) & 0x8000);
    if (msg->hwnd == GetSafeHwnd() && (shiftF10 || msg->message == WM_CONTEXTMENU))
    {
        CPoint origin(5, 5);
        ClientToScreen(&origin);
        open_popup_menu(origin);
        return TRUE;
    }
    return GTreeCtrl::PreTranslateMessage(msg);
}

// Commands the tree does not handle go on to the main window, so the popup menu can hold the
// program's general commands too. The test against `this` prevents endless recursion if the tree
// is itself the main window.
BOOL GSceneTreeControl::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (GTreeCtrl::OnCmdMsg(id, code, extra, info))
        return TRUE;
    CWnd* main = AfxGetMainWnd();
    return main && main != this ? main->OnCmdMsg(id, code, extra, info) : FALSE;
}

// -------------------------------------------------------- GMainSceneTreeControl

namespace
{
GMainSceneTreeControl* g_mainSceneTree = nullptr;

/// The commands' scene-tree refresh: the newest main tree mirrors the
/// selection.
class MainSceneTreeRefresh : public CommandRefreshTarget
{
public:
    // Returns false when there is no main tree or it has no window yet, and true once the marks
    // have been brought in line with the selection.
    bool refresh(unsigned long, AbstractCommand*) override
    {
        GMainSceneTreeControl* tree = GMainSceneTreeControl::Get();
        if (!tree || !tree->GetSafeHwnd())
            return false;
        tree->update_selection();
        return true;
    }
};
MainSceneTreeRefresh g_mainSceneTreeRefresh;
} // namespace

IMPLEMENT_DYNAMIC(GMainSceneTreeControl, GSceneTreeControl)

BEGIN_MESSAGE_MAP(GMainSceneTreeControl, GSceneTreeControl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

GMainSceneTreeControl::GMainSceneTreeControl()
{
    // The newest tree replaces an earlier one as the target of Get and of the refresh.
    g_mainSceneTree = this;
    CommandRefresh::Register(CommandRefresh::SceneTreeSelection, &g_mainSceneTreeRefresh);
}

GMainSceneTreeControl::~GMainSceneTreeControl()
{
    // Only the current tree clears the pointer. With A made before B, destroying A changes
    // nothing, while destroying B leaves null and does not bring A back.
    if (g_mainSceneTree == this)
    {
        g_mainSceneTree = nullptr;
        // The slot is cleared only while it still holds this file's target, so a target registered
        // later by other code stays in place.
        if (CommandRefresh::Get(CommandRefresh::SceneTreeSelection) == &g_mainSceneTreeRefresh)
            CommandRefresh::Register(CommandRefresh::SceneTreeSelection, nullptr);
    }
}

GMainSceneTreeControl* GMainSceneTreeControl::Get()
{
    return g_mainSceneTree;
}

void GMainSceneTreeControl::select_marked_objects()
{
    G3D_Object_List marked;
    get_marked_objects(marked);
    auto* command = new SelectionCommand;
    command->set_mask(kSelectionMask);
    command->Set(marked, SelectionCommand::NewSelection);
    // The command is used again only when Do returned true. It runs with kSelectionMask and keeps
    // kKeptMask from then on, so the two calls must not be swapped.
    if (command->Do())
        command->set_mask(kKeptMask);
}

void GMainSceneTreeControl::OnLButtonDown(UINT flags, CPoint point)
{
    UINT where = 0;
    HTREEITEM hit = HitTest(point, &where);
    if (hit && (where & TVHT_ONITEM))
    {
        // A plain click moves the caret (and with it the marks) only when
        // the button is released: the selection follows then.
        GTreeCtrl::OnLButtonDown(flags, point);
        // Tells OnLButtonUp that this press began on an item and that its release has to pass on
        // the marks.
        click_on_item = true;
        return;
    }
    // The "+" before an item opens or closes its branch, as in any tree.
    if (hit && (where & TVHT_ONITEMBUTTON))
    {
        Default();
        return;
    }
    // A press beside the items clears the marks. With none set, no selection command is made, so
    // idle clicks in the empty area leave the selection untouched.
    if (get_marked_count() > 0)
    {
        mark_all(false);
        select_marked_objects();
    }
}

void GMainSceneTreeControl::OnLButtonUp(UINT flags, CPoint point)
{
    // The base class goes first because the release may still move the caret and the marks, and
    // the selection has to be made from the final ones.
    GTreeCtrl::OnLButtonUp(flags, point);
    if (click_on_item)
    {
        click_on_item = false;
        select_marked_objects();
    }
}

void GMainSceneTreeControl::OnRButtonDown(UINT flags, CPoint point)
{
    UINT where = 0;
    HTREEITEM hit = HitTest(point, &where);
    if (!hit || !(where & (TVHT_ONITEMLABEL | TVHT_ONITEMICON | TVHT_ONITEMSTATEICON)))
        return;
    // A press on a marked item, or with Shift or Ctrl held, keeps the marks so that the menu
    // applies to all of them. Any other item becomes the only marked one. The press comes before
    // the release that opens the menu, so the menu already finds the new marks.
    if ((flags & (MK_SHIFT | MK_CONTROL)) || item_marked(hit))
        return;
    mark_all(false);
    mark_item(hit, true);
    select_marked_objects();
}
