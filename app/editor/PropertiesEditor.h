// The property editor: the tree of handlers built for the shown object and
// the page of the selected node. So far it keeps what handlers and pages
// ask of it: the list of live editors, the root and current handlers, the
// current page, the tree control of the handlers and the rebuilding of
// sub-trees; its window and commands are not here yet.
#pragma once

#include "base/GObject.h"
#include "gui/GDialog.h"
#include "platform/mfc/afxcmn.h"

#include <vector>

class GEditorHandler;
class PEPage;

class PropertiesEditor : public GDialog, public GObject
{
public:
    PropertiesEditor();
    /// Deletes the page and the handler tree.
    ~PropertiesEditor() override;

    /// Every live editor, in order of construction.
    static const std::vector<PropertiesEditor*>& GetAll();
    /// The editor whose current handler is `handler` or whose handler tree
    /// holds it; null when none.
    static PropertiesEditor* find_owner_for(const GEditorHandler* handler);

    /// The root of the handler tree (owned); the previous root is deleted.
    void set_root_handler(GEditorHandler* root);
    GEditorHandler* get_root_handler() const { return m_root; }
    /// Makes `handler` current with its page (owned; the previous page is
    /// destroyed, and the page learns its editor and handler).
    void set_current(GEditorHandler* handler, PEPage* page);
    GEditorHandler* get_current_handler() const { return m_current.get(); }
    PEPage* get_current_page() const { return m_page; }

    /// The tree control of the handlers.
    CTreeCtrl& handler_tree() { return m_tree; }

    /// Reloads the command tool bar of the current handler.
    virtual void update_command_toolbar();
    /// Rebuilds the handler's children now.
    virtual void refresh_subtree_of(GEditorHandler* handler);
    /// Rebuilds them after the current message (message 1227), at once
    /// without a window.
    virtual void delayed_refresh_subtree_of(GEditorHandler* handler);
    /// Rebuilds the queued sub-trees of handlers that still live.
    LRESULT OnWorkQueuedRefreshes(WPARAM = 0, LPARAM = 0);
    static const UINT kQueuedRefreshesMessage = 1227;

    G_DECLARE_RTTI()
    DECLARE_MESSAGE_MAP()

private:
    CTreeCtrl m_tree;
    GEditorHandler* m_root = nullptr;
    TGPointer<GEditorHandler> m_current;
    PEPage* m_page = nullptr;
    std::vector<TGPointer<GEditorHandler>> m_pendingRefreshes;
};
