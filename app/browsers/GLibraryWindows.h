// The windows of the object library browser, outermost first: the main
// window (a splitter of two explorers), an explorer (the folder tree beside
// a library window) and the library window, which keeps the open viewers
// (the first is the active and only visible one) and the creators.
//
// `GLibraryMainWindow`, the library container's child (`CMainFrame::ODB_window`, made through
// `LibraryContainerWindow.cpp`), holds a static splitter of two `GLibraryExplorer`s, the second
// closed until the user splits; each explorer is a splitter of a folder tree (`GLibraryTreeViewer`)
// and a `GLibraryWindow`, which keeps the open viewers (the first is the active and only visible
// one) and one object of every class derived from `ODBCreator` (the "Create objects" menu,
// `ODBCreator.h`; `MaterialODBCreator` here).
#pragma once

#include "app/module/Forward.h"
#include "base/CallBack.h"
#include "base/GString.h"
#include "base/InstalledHook.h"
#include "base/TGVector.h"
#include "gui/responders/GWndDropTarget.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxext.h"

#include <memory>
#include <vector>

class GFile;
class GResourcePath;
class ipstream;
class opstream;

class GLibraryWindow : public CWnd
{
    DECLARE_DYNCREATE(GLibraryWindow)
    DECLARE_MESSAGE_MAP()
public:
    enum : unsigned
    {
        CmdNew = 37122,
        CmdOpen = 37045,
        CmdClose = 37052,
        CmdFirstViewer = 38171,
        CmdTreeNew = 38168,
        CmdTreeOpen = 38169,
        CmdTreeClose = 38170,
    };

    /// One object of every class derived from ODBCreator.
    GLibraryWindow();
    ~GLibraryWindow() override;

    const std::vector<ODBCreator*>& creators() const { return m_creators; }
    GObjectLibraryViewer* getViewer(int index) const;
    GObjectLibraryViewer* getActiveLib() const { return getViewer(0); }
    int getViewerCount() const { return int(m_viewers.size()); }
    int findViewerIndex(GObjectLibraryViewer* viewer) const;
    void setViewerStyle(unsigned long style) { m_viewerStyle = style; }
    unsigned long viewerStyle() const { return m_viewerStyle; }

    /// The viewer of the library (an open one of the same file is
    /// activated); null when it cannot be opened (error 14713 when asking).
    GObjectLibraryViewer* openODBFile(const char* name, int mode, bool ask, bool create);
    void activateViewer(GObjectLibraryViewer* viewer) { bringViewerTo(0, viewer); }
    int bringViewerTo(int position, GObjectLibraryViewer* viewer);
    void closeViewer(GObjectLibraryViewer* viewer);
    /// The file dialog, then openODBFile.
    void onOpen(bool create);

    /// The layout record of the open viewers.
    void save(opstream& os);
    /// Reopens the record's libraries with option 0x10 (closing the others),
    /// else only reads the record.
    void load(ipstream& is);
    /// One viewer of a layout record.
    struct SavedViewer
    {
        GString file;
        int mode = 3;
        std::vector<GString> folder;
    };
    static std::vector<SavedViewer> ReadRecord(ipstream& is);

    /// The context menu's popup (14030), filled for the active viewer.
    CMenu* BuildContextMenu(CMenu& menu);

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnContextMenu(CWnd* wnd, CPoint point);
    /// A right click where no library shows opens the menu there; a click
    /// gives the window the keyboard, for Shift+F10.
    void OnRButtonUp(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    /// The menu's items are enabled as their handlers say; those without
    /// a handler are greyed.
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnODBNew();
    void OnODBOpen();
    void OnODBClose();
    void OnUpdateODBClose(CCmdUI* ui);
    void OnActivateViewer(UINT id);

private:
    std::vector<GObjectLibraryViewer*> m_viewers;
    std::vector<ODBCreator*> m_creators;
    unsigned long m_viewerStyle = 0;
};

class GLibraryTreeViewer : public CTreeCtrl, public GWndDropTarget
{
    DECLARE_DYNCREATE(GLibraryTreeViewer)
    DECLARE_MESSAGE_MAP()
public:
    enum : unsigned
    {
        CmdAddFolder = 37120,
        CmdRemoveFolder = 37121,
    };
    /// The tree column's width when a viewer is activated.
    static constexpr int kTreeWidth = 95;

    GLibraryTreeViewer();
    ~GLibraryTreeViewer() override;

    GLibraryWindow* getLibraryWindow() const;
    GObjectLibraryViewer* getViewer() const;

    void fill_tree();
    void insert_subdirectories(HTREEITEM item, const GResourcePath& path);
    void directory_removed(const GResourcePath& path);
    void directory_created(const GResourcePath& path);
    void directory_renamed(const GResourcePath& oldPath, const GResourcePath& newPath);
    void current_directory_changed(const GResourcePath& path);
    void build_path(HTREEITEM item, GResourcePath& path) const;
    GResourcePath build_path(HTREEITEM item) const;
    HTREEITEM find_item(const GResourcePath& path) const;

    void OnODBInsertSubdirectory();
    void OnODBRemoveDirectory();

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    void OnDragLeave() override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT cs);
    void PostNcDestroy() override;
    void OnUpdateODBInsertSubdirectory(CCmdUI* ui);
    void OnUpdateODBRemoveDirectory(CCmdUI* ui);
    void OnSelChanged(NMHDR* notice, LRESULT* result);
    void OnBeginLabelEdit(NMHDR* notice, LRESULT* result);
    void OnEndLabelEdit(NMHDR* notice, LRESULT* result);
    void OnBeginDrag(NMHDR* notice, LRESULT* result);
    void OnSetFocus(CWnd* old);
    void OnRButtonDown(UINT flags, CPoint point);
    /// The release of the right button opens the tree's menu there, as the
    /// system's default does for a press it was not given.
    void OnRButtonUp(UINT flags, CPoint point);
    void OnContextMenu(CWnd* wnd, CPoint point);

private:
    bool writable() const;
    static void CallBackFunc(GCallBackReason reason, void* info, void* data);
    bool m_filling = false;
};

class GLibraryExplorer : public CWnd
{
    DECLARE_DYNCREATE(GLibraryExplorer)
    DECLARE_MESSAGE_MAP()
public:
    GLibraryWindow* getLibraryWindow() const;
    GLibraryTreeViewer* getTreeViewer() const;
    CSplitterWnd& splitter() { return m_splitter; }
    void Serialize(CArchive& archive) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void PostNcDestroy() override;

private:
    CSplitterWnd m_splitter;
};

class GLibraryMainWindow : public CWnd
{
    DECLARE_DYNCREATE(GLibraryMainWindow)
    DECLARE_MESSAGE_MAP()
public:
    /// 0 stands for template 14141.
    explicit GLibraryMainWindow(unsigned int templateId = 0);
    ~GLibraryMainWindow() override;

    GLibraryWindow* getWindow(int row, int column) const;
    GLibraryWindow* getActiveWindow() const;
    GObjectLibraryViewer* getActiveLib() const;
    CSplitterWnd& splitter() { return m_splitter; }

    void update_title(const GObjectLibraryViewer* viewer);
    /// The caption for a viewer: "Library", or the library's display name
    /// with its read-only mark.
    static CString Title(const GObjectLibraryViewer* viewer);
    /// The name of the library menu's last entry for the file, else the
    /// file's name.
    static GString DisplayName(const GObjectLibraryViewer& viewer);
    /// The name the application's library menu gives a file (empty: none).
    using LibraryNamer = GString (*)(const GFile& file);
    using LibraryNameHook = GHook<LibraryNamer, GLibraryMainWindow>;
    void save(opstream& os);
    void load(ipstream& is);
    /// Reads a layout record without windows to take it.
    static void Skip(ipstream& is);
    void Serialize(CArchive& archive) override;

    /// Reads a splitter layout (negative values become 0).
    static void SerializeSplitter(CSplitterWnd& splitter, CArchive& archive);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void PostNcDestroy() override {}

private:
    static void CallBackFunc(GCallBackReason reason, void* info, void* data);
    unsigned int m_templateId;
    CSplitterWnd m_splitter;
};
