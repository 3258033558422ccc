// The property editor: the tree of handlers built for the shown object and
// the page of the selected node. It follows the selection (or an object it
// is given), builds the handler tree once per burst of requests (message
// 1228), selects the node visited last, makes the node's page, refreshes
// the page after commands (1225, coalesced), shows the caption, and gives
// the control commands its undo buffer. Its page tool bar, clipboard and
// extensions are not here yet.
#pragma once

#include "base/GObject.h"
#include "gui/GDialog.h"
#include "platform/mfc/afxcmn.h"

#include <memory>
#include <vector>

class AbstractCommand;
class PE_Extension;
class GEditorHandler;
class PEPage;
class UndoBuffer;

class PropertiesEditor : public GDialog, public GObject
{
public:
    PropertiesEditor();
    /// Deletes the page and the handler tree.
    ~PropertiesEditor() override;

    /// The window on dialog 14017 (modeless; null parent: top level).
    bool CreateEditorWindow(CWnd* parent);

    /// The undo buffer of the commands made in the editor: the
    /// application's.
    virtual UndoBuffer* getUndoBuffer();
    /// "Object: %s" with the text for one selected object, "Multiple
    /// objects selected " for several, "No object selected" for none.
    virtual void set_caption(const char* text);
    CString get_caption_text() const { return m_caption; }
    /// Shows `object` (null: the selection); the tree is rebuilt now with
    /// `now`, else after the current message (requests coalesce).
    virtual void set_new_object(GObject* object, bool apply, bool now);
    /// 0x2000: show the selection again (later); else 0x4000: refresh the
    /// page (later).
    virtual void updateByCommand(unsigned long mask, AbstractCommand* command);
    /// The shown object.
    GObject* get_current_object() const { return m_shown.get(); }
    /// Makes the handler's node the selected one, with its page.
    void make_current(GEditorHandler* handler);
    /// GEditorHandler::traverse_handlers_tree on the root; null without.
    GEditorHandler* traverse_handlers_tree(bool (*visit)(GEditorHandler&, void*), void* data);
    /// The current handler's set_data, then the page's snapshot.
    void updatePage();
    /// Applies the edits of the handler's page (null: the current one):
    /// a queued page update runs now, else the modifiers of the nearest
    /// scene object up the handler's parents are applied. At most once per
    /// message turn (until message 1226); always 1.
    int DoApply(GEditorHandler* handler, bool unused = false);
    /// A hook of derived editors: whether editing is possible (true unless
    /// a rendering runs); nothing here.
    virtual void enable_editing(bool) {}
    /// The extensions, one of every kind (tests).
    const std::vector<std::unique_ptr<PE_Extension>>& extensions() const { return m_extensions; }
    /// "Disable current property" (37127): the current node toggled by an
    /// undoable command.
    void OnPeTurnoff();
    /// Runs that command; defined beside it (controls/ControlCommands.cpp).
    static bool RunTurnOff(PropertiesEditor& editor, GEditorHandler& handler);

    static const UINT kDetermineEditingStateMessage = 1125;
    static const UINT kUpdatePageMessage = 1225;
    static const UINT kApplyAllowedMessage = 1226;
    static const UINT kSetNewObjectMessage = 1228;
    LRESULT OnNeedUpdatePage(WPARAM = 0, LPARAM = 0);
    LRESULT OnCanDoApply(WPARAM = 0, LPARAM = 0);
    LRESULT OnDetermineEditingState(WPARAM = 0, LPARAM = 0);
    LRESULT OnSetNewObject(WPARAM = 0, LPARAM = 0);
    /// The number of tree rebuilds so far (tests).
    long rebuild_count() const { return m_rebuilds; }
    /// The number of page updates so far (tests).
    long page_update_count() const { return m_pageUpdates; }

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

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnSelchangedTree(NMHDR* notice, LRESULT* result);

    G_DECLARE_RTTI()
    DECLARE_MESSAGE_MAP()

private:
    void rebuild_tree();
    void insert_handler(GEditorHandler& handler, long& bestIndex, GEditorHandler*& best);
    void show_page_of(GEditorHandler* handler);
    void drop_tree();
    void make_extensions();

    CTreeCtrl m_tree;
    GPointer m_shown;
    CString m_caption;
    CRect m_pageArea;
    bool m_updatingTree = false;
    bool m_applyAllowed = true;
    std::vector<std::unique_ptr<PE_Extension>> m_extensions;
    long m_rebuilds = 0;
    long m_pageUpdates = 0;
    GEditorHandler* m_root = nullptr;
    TGPointer<GEditorHandler> m_current;
    PEPage* m_page = nullptr;
    std::vector<TGPointer<GEditorHandler>> m_pendingRefreshes;
};
