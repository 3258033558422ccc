// Documents and views.
//
// A document template makes a document, a frame and a view for it:
//
//     AddDocTemplate(new CMultiDocTemplate(IDR_SCENE, RUNTIME_CLASS(CSceneDoc),
//                                          RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CSceneView)));
//     OpenDocumentFile(nullptr);   // File New: a new untitled document
//
// The frame gets the view as its pane (AFX_IDW_PANE_FIRST); commands go from
// the view to its document, then to the frame and the application. A
// document deletes itself when its last frame closes.
//
// A `CMultiDocTemplate` names a resource id and the runtime classes of a document, a frame and a
// view; `CWinApp::AddDocTemplate` gives it to the application's document manager, which owns it.
//
// `OpenDocumentFile` (null for File New, `OnFileNew`) goes to the first template, or activates a
// document already open under that path (compared without case): the template makes the document,
// loads the frame with a `CCreateContext` from which `CFrameWnd::Create` makes the view as pane
// AFX_IDW_PANE_FIRST, then reads the file through `Serialize` (a new document is "Untitled" or the
// document-name part of the resource string, numbered per template) and runs the initial update
// (the first view becomes active, WM_INITIALUPDATE to every view, the frame is shown).
//
// A frame routes commands to its active view first, the view to its document, the document to its
// template, then the frame and the application. `UpdateAllViews` calls `OnUpdate` of every view but
// the sender. A document deletes itself when its last view goes (`m_bAutoDelete`);
// `OnCloseDocument` destroys its frames. Saving writes a side file and renames it over the old one.
// `CScrollView` keeps a scroll position within the total size less the client area (in pixels;
// MM_TEXT is the one mapping mode) and sets the DC's viewport origin to its negative in
// `OnPrepareDC`. Before a frame closes it asks the active document's `CanCloseFrame` (`TRUE` unless
// the document says otherwise); `CDocument::SaveModified` asks "Save changes to <title>?" with Yes,
// No and Cancel for documents that want it.
//
// `CExternalDocTemplate` (`scene3d/document/`) is the template of a document type a plug-in serves:
// it gives the framework the placeholder id 0x7FFF and loads the document string, menu and keys
// from the plug-in's module under the real id; an MDI child whose own id has no keys takes its
// template's. `COleServerDoc`, `COleServerItem` and `COleTemplateServer` are inert shells: nothing
// is ever embedded. File Open (`CWinApp::OnFileOpen`) asks the document manager's
// `DoPromptFileName` for a name and opens it through `OpenDocumentFile`.
//
// A template's string (resource id) holds its parts by '\n' (`GetDocString`: window title, document
// name, File New name, filter name, extensions ".a;.b", file type id and name); `MatchDocType`
// answers already open, native (the extension matches, without case) or foreign. The manager
// (`CDocManager`, derivable; an application may set its own in `m_pDocManager` before
// `InitInstance`; `m_templateList` is public) opens a file by its full path through the best match,
// the first of equals, and makes new documents through the first template with a File New name (a
// template without one only opens files); its file dialog offers the templates' filters, then all
// files, and completes names with the first extension.
//
// The frame class of a template is read each time a frame is made. `SetServerInfo` loads the
// server's menus and keys; `COleObjectFactory` registers nothing. A view is a drop target when a
// `COleDropTarget` is registered with it: the target's default callbacks call the view's
// `OnDragEnter`, `OnDragOver`, `OnDragLeave`, `OnDropEx` and `OnDrop`.
#pragma once

#include "platform/com.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxole.h"

#include <vector>

#ifndef MRV_AFX_POSITION
#define MRV_AFX_POSITION
struct __POSITION;
typedef __POSITION* POSITION;
#endif

#ifndef MM_TEXT
#define MM_TEXT 1 // the one mapping mode: a logical unit is a pixel
#endif

class CDocTemplate;
class CView;
class CPrintInfo;

/// What a frame being created needs to make its view.
struct CCreateContext
{
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCSTR title);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCSTR path, BOOL addToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    // Views, in the order they were added.
    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& Views() const { return m_viewList; }
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& position) const;
    /// OnUpdate of every view but `sender`.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    virtual BOOL OnNewDocument();
    /// Reads the file through Serialize; FALSE (with a message) when it cannot
    /// be read, the document then empty.
    virtual BOOL OnOpenDocument(LPCSTR path);
    /// Writes through Serialize into a temporary file that replaces `path`
    /// only when complete.
    virtual BOOL OnSaveDocument(LPCSTR path);
    /// Destroys the document's frames; the document goes with the last one.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    virtual void OnChangedViewList();
    /// Asked before the frame closes; the document lets every frame go.
    virtual BOOL CanCloseFrame(CFrameWnd*) { return TRUE; }
    /// TRUE when unmodified; else asks "Save changes to <title>?": Yes
    /// saves (asking for a file name when there is no path), No lets the
    /// changes go, Cancel keeps the document.
    virtual BOOL SaveModified();
    void Serialize(CArchive& ar) override;

    /// The document's own map, then its template's.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;

private:
    std::vector<CView*> m_viewList;
    BOOL m_bClosing = FALSE;
};

// Inert OLE server shells: documents and items that are never embedded.
class COleServerDoc : public CDocument
{
    DECLARE_DYNAMIC(COleServerDoc)
public:
    BOOL IsEmbedded() const { return FALSE; }
    BOOL IsInPlaceActive() const { return FALSE; }
    void UpdateAllItems(COleServerDoc*, LPARAM = 0, CObject* = nullptr) {}
    void NotifyChanged() {}
};

class COleServerItem : public CDocument
{
    DECLARE_DYNAMIC(COleServerItem)
public:
    explicit COleServerItem(COleServerDoc* doc = nullptr, BOOL = FALSE) : m_pServerDoc(doc) {}
    COleServerDoc* GetDocument() const { return m_pServerDoc; }
    virtual BOOL OnDraw(CDC*, CSize&) { return FALSE; }
    void NotifyChanged() {}

private:
    COleServerDoc* m_pServerDoc;
};

/// The class factories of an OLE server. A factory of an in-process
/// automation class (a class id, a run-time class whose objects are
/// COleDispatchTarget, a prog id) hands out its IClassFactory through
/// AfxDllGetClassObject, and UpdateRegistryAll writes or removes the
/// registry entries of every such factory in the process:
/// HKEY_CLASSES_ROOT\<prog id>\CLSID, and CLSID\{id} with ProgID and
/// InprocServer32 (the path of the module that holds the factory). Nothing
/// is offered to other processes: RegisterAll only marks the factories.
class COleObjectFactory : public CCmdTarget
{
public:
    COleObjectFactory() = default;
    COleObjectFactory(REFCLSID clsid, CRuntimeClass* runtimeClass, BOOL multiInstance,
                      LPCSTR progId);
    ~COleObjectFactory() override;
    COleObjectFactory(const COleObjectFactory&) = delete;
    COleObjectFactory& operator=(const COleObjectFactory&) = delete;

    static BOOL RegisterAll();
    static void RevokeAll();
    /// TRUE: writes the entries; FALSE: removes them. FALSE when a write
    /// failed.
    static BOOL UpdateRegistryAll(BOOL registerIt = TRUE);
    BOOL Register();
    void Revoke();
    BOOL IsRegistered() const { return m_registered; }
    BOOL UpdateRegistry(BOOL registerIt = TRUE);

    REFCLSID GetClassID() const { return m_clsid; }
    /// Whether one object serves every creation (never so for in-process
    /// servers here: each creation makes an object).
    BOOL IsMultiInstance() const { return m_bMultiInstance; }
    /// The factory of the class id among the living ones, or null.
    static COleObjectFactory* Find(REFCLSID clsid);
    /// Its IClassFactory (held by the factory object itself).
    IClassFactory* GetClassFactory() { return &m_xClassFactory; }
    /// A new object of the run-time class, or null.
    virtual CCmdTarget* OnCreateObject();

private:
    struct XClassFactory final : IClassFactory
    {
        COleObjectFactory* owner = nullptr;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }
        HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid,
                                                 void** object) override;
        HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;
    };
    CLSID m_clsid{};
    CRuntimeClass* m_pRuntimeClass = nullptr;
    BOOL m_bMultiInstance = FALSE;
    CString m_progId;
    BOOL m_registered = FALSE;
    XClassFactory m_xClassFactory;
};

class COleTemplateServer : public COleObjectFactory
{
public:
    template <class Clsid> void ConnectTemplate(const Clsid&, CDocTemplate*, BOOL) {}
    void UpdateRegistry(int = 0) {}
};

class CDocTemplate : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocTemplate)
public:
    ~CDocTemplate() override;

    UINT GetResourceId() const { return m_nIDResource; }

    /// The parts of the template's string (resource id), separated by '\n':
    /// "window title\ndocument name\nFile New name\nfilter name\n.ext\n
    /// file type id\nfile type name".
    enum DocStringIndex
    {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };
    /// FALSE (and an empty text) when the template has no such part.
    virtual BOOL GetDocString(CString& text, DocStringIndex index) const;

    /// How well the template suits a file, from the worst.
    enum Confidence
    {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };
    /// yesAlreadyOpen (with the document) when a document of that path is
    /// open, yesAttemptNative when the name ends with one of the filter
    /// extensions (".a;.b", without regard to case), else yesAttemptForeign.
    virtual Confidence MatchDocType(LPCSTR pathName, CDocument*& docMatch);

    /// The OLE server's menus and frame: the menus and accelerators of the
    /// two resource ids are loaded (kept by the template); nothing is ever
    /// embedded.
    void SetServerInfo(UINT embeddingId, UINT inPlaceId = 0,
                       CRuntimeClass* inPlaceFrameClass = nullptr,
                       CRuntimeClass* serverViewClass = nullptr);
    HMENU m_hMenuEmbedding = nullptr;
    HACCEL m_hAccelEmbedding = nullptr;
    HMENU m_hMenuInPlaceServer = nullptr;
    HACCEL m_hAccelInPlaceServer = nullptr;
    UINT m_nIDServerResource = 0;
    UINT m_nIDEmbeddingResource = 0;
    CRuntimeClass* m_pOleFrameClass = nullptr;
    CRuntimeClass* m_pOleViewClass = nullptr;

    virtual CDocument* CreateNewDocument();
    /// The frame of the template's frame class as it is now (the class may be
    /// changed between calls) and resource id, with a view of the template's
    /// class for `doc`, as a child of the main window when the frame class is
    /// a child.
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    /// OnInitialUpdate of the frame's views, then the frame activated.
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    /// Null path: a new document ("Untitled", numbered after the first).
    virtual CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE);
    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);
    const std::vector<CDocument*>& Documents() const { return m_docList; }
    /// The document whose path is `path` (case-insensitive), or null.
    CDocument* FindDocument(LPCSTR path) const;
    void CloseAllDocuments();

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;

protected:
    CDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                 CRuntimeClass* viewClass);
    std::vector<CDocument*> m_docList;
    UINT m_nUntitledCount = 0;
    /// The template's string, loaded on first use.
    mutable CString m_strDocStrings;
    mutable BOOL m_bDocStringsLoaded = FALSE;
};

class CMultiDocTemplate : public CDocTemplate
{
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    /// Loads the menu and accelerators of `resourceId`, shared by the
    /// template's frames.
    CMultiDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                      CRuntimeClass* viewClass);
    ~CMultiDocTemplate() override;

    /// The menu an MDI frame shows while one of the template's frames is
    /// active; null when the resource has none.
    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelTable = nullptr;
};

/// The template of a program with one document at a time, shown in the main
/// frame: the first opening makes the document and the frame (which becomes
/// the main window); later ones reuse both, after the document's
/// SaveModified; a failed open leaves the document and its path as its
/// OnOpenDocument left them.
class CSingleDocTemplate : public CDocTemplate
{
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                       CRuntimeClass* viewClass);
    ~CSingleDocTemplate() override;

    void AddDocument(CDocument* doc) override;
    void RemoveDocument(CDocument* doc) override;
    /// Null path: a new document titled by the template's document name (or
    /// "Untitled"), not numbered.
    CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) override;

    CDocument* m_pOnlyDoc = nullptr;
};

/// The application's templates: File New and Open. An application may set
/// its own (derived) manager in m_pDocManager before InitInstance; the
/// application deletes it at exit.
class CDocManager : public CObject
{
public:
    CDocManager() = default;
    ~CDocManager() override;
    virtual void AddDocTemplate(CDocTemplate* docTemplate);
    /// Takes the template out of the list; the caller owns it again.
    void RemoveDocTemplate(CDocTemplate* docTemplate);
    const std::vector<CDocTemplate*>& Templates() const { return m_templateList; }
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& position) const;
    /// The template that suits the file best (MatchDocType, the first of
    /// equals) opens it by its full path; a document already open under that
    /// path is activated instead. Null when none can. A null path: a new
    /// document, as OnFileNew.
    virtual CDocument* OpenDocumentFile(LPCSTR path);
    /// A new document of the first template that names one for File New
    /// (its fileNewName), else of the first template.
    virtual void OnFileNew();
    /// ID_FILE_OPEN: the name asked by DoPromptFileName, opened.
    virtual void OnFileOpen();
    /// Asks for the name of a file to open (`openFileDialog`) or save as;
    /// FALSE when none was chosen. The file dialog, titled by string
    /// `titleId`, offers the filter of `docTemplate` or, without one, of
    /// every template ("name|*.ext" from filterName and filterExt), then
    /// all files; the default extension is the template's.
    virtual BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                                  CDocTemplate* docTemplate);
    virtual void CloseAllDocuments();
    /// The templates, owned by the manager; a derived manager may reorder
    /// them.
    std::vector<CDocTemplate*> m_templateList;
};

class CView : public CWnd
{
    DECLARE_DYNAMIC(CView)
    DECLARE_MESSAGE_MAP()
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* = nullptr);
    /// Invalidates the whole view.
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    /// OnUpdate(null, 0, null).
    virtual void OnInitialUpdate();
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);

    // Dropping on the view: a COleDropTarget registered with it calls these
    // (points in client coordinates). The defaults accept nothing.
    virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point);
    virtual void OnDragLeave();
    virtual BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point);
    /// (DROPEFFECT)-1: OnDrop decides.
    virtual DROPEFFECT OnDropEx(COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                CPoint point);

    /// The view's map, then its document's.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;

    CDocument* m_pDocument = nullptr;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnPaint();
    /// A click in the view gives it the keyboard (unless one of its children
    /// has it); the frame above makes it the active view.
    int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    LRESULT OnInitialUpdateMsg(WPARAM, LPARAM);
};

/// A view larger than its window: the DC origin follows the scroll position.
class CScrollView : public CView
{
    DECLARE_DYNAMIC(CScrollView)
    DECLARE_MESSAGE_MAP()
public:
    /// Sizes in logical units of MM_TEXT (pixels); zero page and line sizes
    /// are a tenth and a hundredth of the total.
    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = CSize(0, 0),
                        const SIZE& line = CSize(0, 0));
    CSize GetTotalSize() const { return m_totalLog; }
    CPoint GetScrollPosition() const { return m_scrollPos; }
    /// Kept within the total size less the client size.
    void ScrollToPosition(POINT position);
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;

protected:
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnSize(UINT type, int cx, int cy);
    void UpdateBars();
    void ScrollBy(int bar, UINT code, UINT pos);

    int m_nMapMode = MM_TEXT;
    CSize m_totalLog{0, 0};
    CSize m_pageDev{0, 0};
    CSize m_lineDev{0, 0};
    CPoint m_scrollPos{0, 0};
};
