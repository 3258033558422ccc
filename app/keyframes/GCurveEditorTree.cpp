/*
 * Shows the scene's animated objects as a tree and rebuilds it in place. A rebuild marks every
 * node stale, walks the scene to clear the mark on nodes that match again and to add new ones,
 * then deletes what is still stale. Each item's data points to a heap CENode owned by the tree. A
 * Track node also owns its TrackServiceItem, whose pointer the curve editor's list borrows, so the
 * editor has to forget it before it is deleted. A click passes the marked tracks to the editor,
 * and the pane around the tree creates it and keeps it at client size.
 */
#include "app/keyframes/GCurveEditorTree.h"

#include "animation/GAnimationTrack.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackService.h"
#include "app/editor/GEditorHandler.h"
#include "gui/NamesMapper.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/projection/ViewTarget.h"

#include <cstring>

IMPLEMENT_DYNCREATE(GCurveEditorTree, CWnd)

namespace
{
/// The tree control's id inside its pane.
constexpr UINT kSceneTreeControlId = 1;

/// The track tree rebuilds when the editor asks.
void RebuildCurveEditorTree(GCurveEditorTree* tree)
{
    if (tree && tree->getSceneTree().GetSafeHwnd())
        tree->getSceneTree().updateObjectTree();
}

// The comma expression registers the rebuild function for its side effect while static objects are
// initialised, then yields true. Nothing reads the variable, hence maybe_unused.
[[maybe_unused]] const bool gCurveEditorTreeHooked =
    (GCurveEditor::SetTreeRebuild(RebuildCurveEditorTree), true);

// Two items stand for the same channel when they share the track pointer and have equal names.
// Divider and colour take no part, and a null on either side is no match.
bool SameCurveTrack(const TrackServiceItem* a, const TrackServiceItem* b)
{
    return a && b && a->get_track() == b->get_track() &&
           std::strcmp(a->get_name().c_str(), b->get_name().c_str()) == 0;
}
} // namespace

GCurveEditorSceneTree::~GCurveEditorSceneTree() = default;

// Null for a null handle, for TVI_ROOT, which is a pseudo handle without data, and for an item
// whose data deleteItem has already set to zero.
GCurveEditorSceneTree::CENode* GCurveEditorSceneTree::nodeOf(HTREEITEM item) const
{
    return item && item != TVI_ROOT ? reinterpret_cast<CENode*>(GetItemData(item)) : nullptr;
}

// Takes ownership of `node`: if the control refuses the item, the node is deleted and null comes
// back. What `node->subject` points to is not freed here, so the caller has to deal with it. A
// null parent means the root, a null `after` means the end.
HTREEITEM GCurveEditorSceneTree::addNode(CENode* node, const CString& label, HTREEITEM parent,
                                         HTREEITEM after)
{
    HTREEITEM item = InsertItem(label, parent ? parent : TVI_ROOT, after ? after : TVI_LAST);
    if (!item)
    {
        delete node;
        return nullptr;
    }
    SetItemData(item, DWORD_PTR(node));
    return item;
}

void GCurveEditorSceneTree::setAllStale(HTREEITEM item)
{
    for (HTREEITEM child = item == TVI_ROOT ? GetRootItem() : GetChildItem(item); child;
         child = GetNextSiblingItem(child))
    {
        if (CENode* node = nodeOf(child))
            node->stale = 1;
        setAllStale(child);
    }
}

void GCurveEditorSceneTree::updateObjectTree()
{
    if (!GetSafeHwnd())
        return;
    SendMessage(WM_SETREDRAW, FALSE);
    // With no scene nothing clears these marks, so the deletion below empties the tree.
    setAllStale(TVI_ROOT);
    if (G3D_Object* scene = G3D_Object::Scene())
        insertObjectAndSubnodes(scene, TVI_ROOT, TVI_FIRST);
    deleteMarkedItems(TVI_ROOT);
    SendMessage(WM_SETREDRAW, TRUE);
    Invalidate();
}

// Returns whether the object or something below it has an enabled track. The node goes in before
// that is known, because the children need a parent item. A group without tracks that holds an
// animated light therefore stays as the path to the light, while a group with nothing animated is
// marked stale again and removed by deleteMarkedItems.
bool GCurveEditorSceneTree::insertObjectAndSubnodes(G3D_Object* object, HTREEITEM parent,
                                                    HTREEITEM after)
{
    // Such an object is left out together with its whole subtree.
    if (!object || object->auxiliary() || dynamic_cast<ViewTarget*>(object))
        return false;
    // findItem searches all levels below `parent`, so it can return a node deeper down. That one
    // is not reused: the object gets a new node here, and the deeper one keeps its stale mark
    // unless the walk reaches it there too.
    HTREEITEM existing = findItem(parent, object);
    if (existing)
    {
        const HTREEITEM above = GetParentItem(existing);
        const bool sameParent =
            parent == TVI_ROOT ? above == nullptr || above == TVI_ROOT : above == parent;
        if (!sameParent)
            existing = nullptr;
    }
    bool animated = false;
    HTREEITEM item = insertObjectItem(object, parent, after, existing, animated);
    if (!item)
        return false;
    bool any = animated;
    // The recursive call stands to the left of || so that it runs for each child even when `any`
    // is already true. The walk goes from last to first and appends, so new children appear in
    // reverse order.
    for (long i = object->getCount() - 1; i >= 0; --i)
        if (auto* child = dynamic_cast<G3D_Object*>(object->at(i)))
            any = insertObjectAndSubnodes(child, item, TVI_LAST) || any;
    if (!any)
        if (CENode* node = nodeOf(item))
            node->stale = 1;
    return any;
}

// Objects match by pointer, so a reused node may carry an outdated caption and gets its text set
// again. The label falls back from the object's own to "Scene" for the scene itself and then to
// the class name.
HTREEITEM GCurveEditorSceneTree::insertObjectItem(G3D_Object* object, HTREEITEM parent,
                                                  HTREEITEM after, HTREEITEM existing,
                                                  bool& animated)
{
    CString label;
    if (object->get_label() && *object->get_label())
        label = object->get_label();
    else if (object == G3D_Object::Scene())
        label = "Scene";
    else
        label = object->getClassName();
    HTREEITEM item = existing;
    if (item)
    {
        nodeOf(item)->stale = 0;
        SetItemText(item, label);
    }
    else
    {
        auto* node = new CENode;
        node->kind = CENode::Object;
        node->subject = object;
        item = addNode(node, label, parent, after);
        if (!item)
            return nullptr;
    }
    animated = false;
    // The handler serves this one query. The nodes keep its object and caption, never the handler,
    // so it can be condemned as soon as they are in.
    if (GEditorHandler* handler = GEditorHandler::CreateEditorHandlerFor(object))
    {
        animated = insertHandlerNodes(handler, item);
        handler->condemn();
    }
    return item;
}

// Returns whether an enabled track was found at or below the handler. The subnodes have to be
// filled first, since get_subnodes is read further down. A handler without a parent gets no node
// of its own, so its tracks hang directly under the object.
bool GCurveEditorSceneTree::insertHandlerNodes(GEditorHandler* handler, HTREEITEM parent)
{
    handler->fill_subnodes();
    HTREEITEM own = nullptr;
    if (handler->add_to_track_editor() && handler->get_parent())
    {
        const char* className = handler->getClassName();
        // A caption equal to the class name means there is no user name. modify_caption gets one
        // chance to supply another; if the two are still equal, the handler's tracks and children
        // attach to `parent` instead.
        CString caption = NamesMapper::user_name_for(handler->getMetaClass());
        if (caption == className)
            handler->modify_caption(caption);
        if (caption != className)
        {
            // Object and caption together identify the node, so two handlers on one object with
            // different captions keep separate nodes.
            own = findHandlerItem(parent, handler->get_object(), caption);
            if (own)
                nodeOf(own)->stale = 0;
            else
            {
                auto* node = new CENode;
                node->kind = CENode::Handler;
                node->subject = handler->get_object();
                node->text = caption;
                own = addNode(node, caption, parent, TVI_LAST);
                if (own)
                    SetItemState(own, TVIS_BOLD, TVIS_BOLD);
            }
        }
    }
    HTREEITEM below = own ? own : parent;
    bool any = insertTrackesNodes(handler, below);
    if (GEditorHandlerCollection* children = handler->get_subnodes())
        for (long i = 0; i < children->getCount(); ++i)
            if (GEditorHandler* child = children->at(i))
                any = insertHandlerNodes(child, below) || any;
    // A caption node with no tracks goes at once instead of waiting for the sweep. Track nodes
    // left under it from the previous rebuild are freed with it.
    if (own && !any)
    {
        deleteItem(own, true);
    }
    return any;
}

bool GCurveEditorSceneTree::insertTrackesNodes(GEditorHandler* handler, HTREEITEM parent)
{
    TrackServiceCollection items(4, 4, true);
    handler->map_tracks_to_dividers(&items);
    bool any = false;
    for (long i = 0; i < items.getCount(); ++i)
    {
        TrackServiceItem* item = items.at(i);
        GAnimationTrack* track = item ? item->get_track() : nullptr;
        // A disabled track is passed over, so a node it had before stays stale and is swept.
        if (!track || !track->is_enabled())
            continue;
        any = true;
        if (HTREEITEM existing = findItem(parent, item))
        {
            nodeOf(existing)->stale = 0;
            continue;
        }
        // The collected item belongs to this call's local collection, so the node gets a copy of
        // its own, with the divider taken from the item through release_divider.
        auto* copy = new TrackServiceItem(track, item->release_divider(), item->get_name(),
                                          item->get_color());
        auto* node = new CENode;
        node->kind = CENode::Track;
        node->subject = copy;
        // On failure addNode has freed the CENode but not its subject, so the copy is deleted
        // here.
        if (!addNode(node, CString(copy->get_name().c_str()), parent, TVI_LAST))
            delete copy;
    }
    return any;
}

// Depth-first search that returns the first match. The kinds are compared before the subjects
// because the kind decides what the void pointer may be cast to. A pattern without a subject finds
// nothing.
HTREEITEM GCurveEditorSceneTree::findItem(HTREEITEM below, const CENode* pattern)
{
    if (!pattern || !pattern->subject || !GetSafeHwnd())
        return nullptr;
    for (HTREEITEM child = !below || below == TVI_ROOT ? GetRootItem() : GetChildItem(below); child;
         child = GetNextSiblingItem(child))
    {
        if (const CENode* node = nodeOf(child); node && node->kind == pattern->kind)
        {
            const bool same =
                node->kind == CENode::Track
                    ? SameCurveTrack(static_cast<const TrackServiceItem*>(node->subject),
                                     static_cast<const TrackServiceItem*>(pattern->subject))
                    : node->subject == pattern->subject &&
                          (node->kind != CENode::Handler || node->text == pattern->text);
            if (same)
                return child;
        }
        if (HTREEITEM found = findItem(child, pattern))
            return found;
    }
    return nullptr;
}

// The pattern lives on the stack and is only compared; the const_cast just fits the pointer into
// the field.
HTREEITEM GCurveEditorSceneTree::findItem(HTREEITEM below, const G3D_Object* object)
{
    CENode pattern;
    pattern.kind = CENode::Object;
    pattern.subject = const_cast<G3D_Object*>(object);
    return findItem(below, &pattern);
}

HTREEITEM GCurveEditorSceneTree::findItem(HTREEITEM below, const TrackServiceItem* item)
{
    CENode pattern;
    pattern.kind = CENode::Track;
    pattern.subject = const_cast<TrackServiceItem*>(item);
    return findItem(below, &pattern);
}

HTREEITEM GCurveEditorSceneTree::findHandlerItem(HTREEITEM below, const GObject* object,
                                                 const CString& caption)
{
    CENode pattern;
    pattern.kind = CENode::Handler;
    pattern.subject = const_cast<GObject*>(object);
    pattern.text = caption;
    return findItem(below, &pattern);
}

// Children are handled with `deleteNode` false: their data is freed but their items stay, which
// keeps the sibling walk valid, and the one DeleteItem at the top then removes the whole branch.
// For TVI_ROOT the data goes and the items stay.
void GCurveEditorSceneTree::deleteItem(HTREEITEM item, bool deleteNode)
{
    if (!item)
        return;
    for (HTREEITEM child = item == TVI_ROOT ? GetRootItem() : GetChildItem(item); child;
         child = GetNextSiblingItem(child))
        deleteItem(child, false);
    if (CENode* node = nodeOf(item))
    {
        if (node->kind == CENode::Track)
        {
            auto* trackItem = static_cast<TrackServiceItem*>(node->subject);
            // The editor's list may hold this very pointer, so it has to let go before the delete.
            GCurveEditor::getEditor().forgetItem(trackItem);
            delete trackItem;
        }
        delete node;
        SetItemData(item, 0);
    }
    if (deleteNode && item != TVI_ROOT)
        DeleteItem(item);
}

void GCurveEditorSceneTree::deleteMarkedItems(HTREEITEM item)
{
    HTREEITEM child = item == TVI_ROOT ? GetRootItem() : GetChildItem(item);
    while (child)
    {
        // The sibling is fetched first because the recursive call may delete `child`.
        const HTREEITEM next = GetNextSiblingItem(child);
        deleteMarkedItems(child);
        child = next;
    }
    if (item == TVI_ROOT)
        return;
    if (CENode* node = nodeOf(item); node && node->stale)
        deleteItem(item, true);
}

void GCurveEditorSceneTree::listMarkedTracks()
{
    GCurveEditor& editor = GCurveEditor::getEditor();
    TrackServiceCollection* listed = editor.getTrackServices();
    // The list is refilled from scratch with pointers to the items the nodes own. Marked nodes of
    // other kinds are passed over, and the selection is cleared because its item may no longer be
    // listed.
    listed->empty();
    TGSortedVector<HTREEITEM> marked;
    get_marked_items(marked);
    for (long i = 0; i < long(marked.getCount()); ++i)
        if (CENode* node = nodeOf(marked.at(i)); node && node->kind == CENode::Track)
            listed->insert(static_cast<TrackServiceItem*>(node->subject));
    editor.setSelectedService(nullptr);
    editor.updateControlsAndDialogs();
}

LRESULT GCurveEditorSceneTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    {
        // The base class handles the click first, so that the marks read by listMarkedTracks are
        // already the new ones.
        const LRESULT result = GTreeCtrl::WindowProc(message, wParam, lParam);
        m_doubleClick = false;
        listMarkedTracks();
        m_doubleClick = true;
        return result;
    }
    case WM_DESTROY:
        // The node data has to be freed while the control still has its items; once the window is
        // gone they can no longer be walked.
        deleteItem(TVI_ROOT, true);
        return GTreeCtrl::WindowProc(message, wParam, lParam);
    default:
        return GTreeCtrl::WindowProc(message, wParam, lParam);
    }
}

BOOL GCurveEditorTree::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~WS_BORDER;
    return CWnd::PreCreateWindow(cs);
}

// The last call a window object gets. With auto delete on, the pane must have been made with new.
void GCurveEditorTree::PostNcDestroy()
{
    if (m_deleteOnDestroy)
        delete this;
}

LRESULT GCurveEditorTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // Returning -1 from WM_CREATE makes the creation of the pane fail, here and when the tree
        // cannot be made.
        if (result == -1)
            return -1;
        CRect client;
        GetClientRect(&client);
        if (!m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                               TVS_SHOWSELALWAYS,
                           client, this, kSceneTreeControlId))
            return -1;
        m_tree.allow_mark(true);
        return result;
    }
    case WM_SIZE:
        // The pane can be sized before the tree has a window.
        if (m_tree.GetSafeHwnd())
            m_tree.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
