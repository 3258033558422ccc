// The property editor: the tree of handlers built for the shown object and
// the page of the selected node. It follows the selection (or an object it
// is given), builds the handler tree once per burst of requests (message
// 1228), selects the node visited last, makes the node's page, refreshes
// the page after commands (1225, coalesced), shows the caption, routes
// menu and tool-bar commands to the node's handler under its undo buffer,
// and keeps a clipboard of page values and keys shared by all editors
// (Copy, Paste, Paste with tracks) and the restore data of the last copy
// (Esc on a page). Its extensions (PEExtensions.h) react to events.
//
// `PropertiesEditor` (dialog 14017, a `GDialog` and a `GObject`) shows the handler tree of the
// selection or of an object it is given: requests coalesce into one rebuild per message turn
// (1228), a root handler with children is no item of its own, the node visited last is selected
// again, and page updates (1225) coalesce and ask the node's `check_before_update`. Commands 0x8000
// to 0xEFFF go to the node's handler (and its parents) under the editor's undo buffer before the
// editor's own map; the page tool bar (14049), the node menus of the tree (`PETreeCtrl`, owned by
// the editor) and an outside command tool bar filled by the root handler follow them.
//
// Keys go to the context manager's short cuts first (Delete and Insert stay the tree's); the tree
// is a drop target whose nodes' handlers name the node that takes a drop, refused for drags from
// the tree itself. The clipboard of page values and keys is shared by all editors; paste needs a
// page of the same kind (type, run-time class and message map) and pastes keys by the place of
// their control-track pair; restore data belong to the node they were taken on.
#pragma once

#include "app/module/Forward.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "gui/dialogs/GDialog.h"
#include "gui/responders/GWndDropTarget.h"
#include "math/Matrix3D.h"
#include "platform/mfc/afxcmn.h"
#include "scene3d/module/Forward.h"

#include <memory>
#include <vector>

class GAnimatableParameter;
class GMetaClass;
class GToolBarCtrl;
class GToolBarLoader;

/// Copies of the keys of one animation track, with the track's type.
struct CTrackAndType
{
    CTrackAndType();
    CTrackAndType(CTrackAndType&&) noexcept;
    CTrackAndType& operator=(CTrackAndType&&) noexcept;
    ~CTrackAndType();
    const type_info* type = nullptr;
    std::vector<std::unique_ptr<GAnimatableParameter>> keys;
};
using CTrackAndTypeList = std::vector<CTrackAndType>;

/// The handler tree: Delete asks the node to delete itself (37050, which
/// reaches its parent as 37135 when it does not), Insert adds a property;
/// it opens the node menus and takes part in drag and drop: a dragged node
/// hands its objects to a mover, and a drag over a node asks the handlers
/// which one takes the drop.
class PETreeCtrl : public CTreeCtrl, public GWndDropTarget
{
    DECLARE_MESSAGE_MAP()
public:
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    /// A press on an item's icon, label or state icon selects it first.
    void OnRButtonDown(UINT flags, CPoint point);
    /// The selected node's menu (menu 14026 without one) at the point, for
    /// right-button tracking, owned by the editor so that its commands take
    /// the editor's routing; from the keyboard at the tree's corner.
    void OnContextMenu(CWnd* wnd, CPoint point);
    void show_node_menu(CPoint screen);
    void OnBeginDrag(NMHDR* notice, LRESULT* result);

    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
    /// Nothing without a mover or for a drag from this tree; else the node
    /// under the cursor (the first one when none) names the node that
    /// takes the drop, which is highlighted.
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    void OnDragLeave() override;
    /// The highlighted node's catchdrop, under the editor's undo buffer.
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

protected:
    /// Registered as a drop target when subclassed.
    void PreSubclassWindow() override;

private:
    TGPointer<GEditorHandler> m_dropTarget;
};

class PropertiesEditor : public GDialog, public GObject
{
public:
    PropertiesEditor();
    /// An editor on its own dialog template (a derived editor's window).
    explicit PropertiesEditor(unsigned dialogTemplate);
    /// Deletes the page and the handler tree.
    ~PropertiesEditor() override;

    /// The window on its dialog, 14017 by default (modeless; null parent:
    /// top level).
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
    /// The main editor: the first one made, or the one set since; null
    /// once it is destroyed.
    static PropertiesEditor* get_editor();
    /// Replaces the main editor; answers the one before.
    static PropertiesEditor* set_editor(PropertiesEditor* editor);
    /// The editors whose current handler edits the object or whose tree
    /// holds a handler of it.
    static std::vector<PropertiesEditor*> GetFor(const GObject* object);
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
    /// The page tool bar (resource 14049); null before the window exists.
    GToolBarCtrl* page_toolbar() const { return m_pageBar.get(); }
    /// The height the editor needs without its tree; 0 while a part is
    /// missing.
    int get_height_withoutree();
    /// Caption bar on top, page area at the bottom, the page tool bar above
    /// it and the tree between; too low, the tree goes and the rest moves
    /// up under the caption bar.
    void OnSize(UINT type, int cx, int cy);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    /// While a menu of the editor is open the prompt line shows the first
    /// line of the highlighted command's string; cleared when it closes.
    void OnMenuSelect(UINT item, UINT flags, HMENU menu);
    void OnExitMenuLoop(BOOL trackPopup);
    /// Help for the page (14741): the command-help message to the page.
    void OnPeHelp();
    void OnUpdatePeHelp(CCmdUI* ui);

    // ---- commands ----------------------------------------------------------------------
    /// Commands and update requests 0x8000..0xEFFF go to the current handler
    /// (and its parents) first, under the editor's undo buffer; then to the
    /// editor's own map. A command chosen from a node's menu goes to the
    /// handler whatever its id, since node menus hold ids below that range
    /// too; a control's notification of such an id does not.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// Before an action other than undo and redo: the focused numeric
    /// field commits its entry.
    static void PreProcessContext(unsigned id);
    /// Shift+F10 in the tree opens the node menu.
    BOOL PreTranslateMessage(MSG* msg) override;

    // ---- clipboard and restore ------------------------------------------------------------
    /// True for the rotation, scale and shift handlers, whose page values
    /// are the object's location matrix.
    static bool is_moving_handler(const GEditorHandler& handler);
    /// One entry per control-track pair of the page, with copies of its keys.
    static void copy_tracks_from_page(PEPage& page, CTrackAndTypeList& list);
    /// The keys of entry i onto the track of pair i when their types match
    /// (the track emptied first).
    static void paste_tracks_to_page(PEPage& page, const CTrackAndTypeList& list);
    /// Takes the restore data of the current node (tracks, values or matrix).
    void StoreUndoBuffer(bool);
    /// Paste: a clipboard page of the current page's kind exists.
    int CanPastePage();
    /// Paste with tracks: besides, a copied track has the type of a track
    /// bound on the current page.
    int CanPasteTracks();
    void OnPeCopy();
    void OnPePaste();
    void OnPePastetrack();
    /// Esc on a page: the restore data back into the object (once), else a
    /// refresh.
    void OnRestore();
    void OnUpdatePePaste(CCmdUI* ui);
    void OnUpdatePePastetrack(CCmdUI* ui);
    void OnUpdateApply(CCmdUI* ui);
    /// Drops the clipboard (tests; the program's end).
    static void ClearClipboard();
    /// The hidden window that holds the pages built without a parent
    /// (clipboard, restore and undo pages).
    static CWnd& PageHolder();

    /// The tool bar outside the editor that shows the root handler's
    /// actions (null: none); its default content is the loader's own
    /// description, or "Object;PEPageHelpCommand" without a loader.
    void set_command_toolbar(GToolBarLoader* loader);
    GToolBarLoader* command_toolbar() const { return m_commandBar; }
    /// The root handler fills the command tool bar while a selected object
    /// is visible, else it gets its default content; its parent lays out.
    virtual void update_command_toolbar();
    /// Shows the root handler's object again (the scene without one).
    virtual void reset_object();
    void OnDestroy();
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

protected:
    /// Places the caption bar, tree, page tool bar and page; a derived
    /// window with a layout of its own overrides it.
    virtual void layout(int cx, int cy);
    /// Where pages are shown, in client coordinates.
    CRect& page_area() { return m_pageArea; }
    /// Drops the extensions (a derived editor that has none).
    void drop_extensions();

private:
    void rebuild_tree();
    void insert_handler(GEditorHandler& handler, long& bestIndex, GEditorHandler*& best);
    void show_page_of(GEditorHandler* handler);
    void drop_tree();
    void make_extensions();
    void drop_restore_data();
    void paste(bool withTracks);

    unsigned m_dialog;
    PETreeCtrl m_tree;
    std::unique_ptr<GToolBarCtrl> m_pageBar;
    GToolBarLoader* m_commandBar = nullptr;
    GString m_commandBarDefault;
    GPointer m_shown;
    CString m_caption;
    CRect m_pageArea;
    /// The page area's height as the resource gives it; a taller page
    /// makes the area as tall as itself while it is shown.
    int m_pageAreaHeight = 0;
    bool m_updatingTree = false;
    bool m_applyAllowed = true;
    std::vector<std::unique_ptr<PE_Extension>> m_extensions;
    std::unique_ptr<PEPage> m_restorePage;
    CTrackAndTypeList m_restoreTracks;
    Matrix3D m_restoreMatrix;
    bool m_restoreMatrixSet = false;
    CTrackAndTypeList m_copiedTracks;
    long m_rebuilds = 0;
    long m_pageUpdates = 0;
    GEditorHandler* m_root = nullptr;
    TGPointer<GEditorHandler> m_current;
    PEPage* m_page = nullptr;
    std::vector<TGPointer<GEditorHandler>> m_pendingRefreshes;
    /// While a command from a menu (no control) is routed.
    bool m_menuCommand = false;
};
