// The curve editor's track tree: the scene's objects that have animatable
// tracks, under each the named sub-editors of its editor handler and the
// enabled channels the handlers list. Marking channel nodes lists their
// items in the editor. The tree is rebuilt in place: nodes that still match
// keep their state, new ones come in, vanished ones go, and their items
// leave the editor's list and selection before they are deleted.
//
// The track tree (`GCurveEditorTree`, a room of its own for the editor handlers) rebuilds in place
// from `CreateEditorHandlerFor`, `fill_subnodes` and `map_tracks_to_dividers`; a vanished channel's
// item leaves the editor's list and selection before it is deleted. The editor rebuilds it through
// a hook it registers, since the editor's own room is below the handlers.
#pragma once

#include "app/module/Forward.h"
#include "gui/dialogs/GTreeCtrl.h"
#include "scene3d/module/Forward.h"

class GObject;

class GCurveEditorSceneTree : public GTreeCtrl
{
public:
    /// What a tree item stands for (its item data).
    struct CENode
    {
        enum Kind : long
        {
            Object = 0,
            Handler = 1,
            Track = 2,
        };
        long kind = Object;
        /// Not yet confirmed by the running rebuild.
        long stale = 0;
        /// The object; the handler's object; the node's own item.
        void* subject = nullptr;
        /// The caption of a handler node.
        CString text;
    };

    GCurveEditorSceneTree() = default;
    ~GCurveEditorSceneTree() override;

    void updateObjectTree();
    bool insertObjectAndSubnodes(G3D_Object* object, HTREEITEM parent, HTREEITEM after);
    HTREEITEM insertObjectItem(G3D_Object* object, HTREEITEM parent, HTREEITEM after,
                               HTREEITEM existing, bool& animated);
    bool insertHandlerNodes(GEditorHandler* handler, HTREEITEM parent);
    bool insertTrackesNodes(GEditorHandler* handler, HTREEITEM parent);

    HTREEITEM findItem(HTREEITEM below, const G3D_Object* object);
    HTREEITEM findItem(HTREEITEM below, const TrackServiceItem* item);
    HTREEITEM findItem(HTREEITEM below, const CENode* pattern);
    HTREEITEM findHandlerItem(HTREEITEM below, const GObject* object, const CString& caption);
    /// Frees the data of the node and of every node below it (a channel
    /// node's item leaves the editor first); deletes the node when asked.
    void deleteItem(HTREEITEM item, bool deleteNode);
    /// Deletes every node below `item` (the whole tree for TVI_ROOT) that
    /// the rebuild left stale.
    void deleteMarkedItems(HTREEITEM item);

    CENode* nodeOf(HTREEITEM item) const;
    /// Lists the items of the marked channel nodes in the editor.
    void listMarkedTracks();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HTREEITEM addNode(CENode* node, const CString& label, HTREEITEM parent, HTREEITEM after);
    void setAllStale(HTREEITEM item);
    bool m_doubleClick = false;
};

/// The tree's pane in the editor's splitter.
class GCurveEditorTree : public CWnd
{
    DECLARE_DYNCREATE(GCurveEditorTree)

public:
    GCurveEditorSceneTree& getSceneTree() { return m_tree; }
    /// The pane deletes itself with its window (the splitter's panes).
    void setAutoDelete(bool on) { m_deleteOnDestroy = on; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    GCurveEditorSceneTree m_tree;
    bool m_deleteOnDestroy = false;
};
