// Documents, templates, the document manager and views.
#include "platform/mfc/afxdoc.h"
#include "platform/fileapi.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/afxexcept.h"
#include "platform/mfc/afxfile.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxids.h"
#include "platform/mfc/afxmodule.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

// Implements the document side of the framework: documents, the templates that create them, the
// manager that picks a template for a path, and the views that show them. Opening a path goes from
// the manager to the best matching template, which creates the document, then a frame whose view
// attaches itself while its window is created, then loads the data. Document, view and template
// hold raw pointers to each other, so each destructor here clears the links that point at its
// object. A document with m_bAutoDelete set deletes itself once its last view has gone, which is
// why the order of steps matters in the open and close paths. Unhandled commands travel from view
// to document to template.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(COleServerDoc, CDocument)
IMPLEMENT_DYNAMIC(COleServerItem, CDocument)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)

// ---- CDocument ----------------------------------------------------------------------------------

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views left over lose their document rather than point at a dead one.
    for (CView* view : m_viewList)
        view->m_pDocument = nullptr;
    // The call is virtual, so a single-document template also forgets its m_pOnlyDoc. The pointer
    // is null when the template was destroyed first.
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR title)
{
    m_strTitle = title ? title : "";
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->UpdateFrameTitleForDocument(m_strTitle);
}

void CDocument::SetPathName(LPCSTR path, BOOL addToMRU)
{
    m_strPathName = path ? path : "";
    CString name = m_strPathName;
    // Both separators count, and ReverseFind gives -1 when there is none. For "docs/a.txt" the
    // result is 4 and the title becomes "a.txt"; a bare "a.txt" gives -1 and is used whole.
    int slash = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    SetTitle(slash >= 0 ? LPCSTR(name.Mid(slash + 1)) : LPCSTR(name));
    if (addToMRU && !m_strPathName.IsEmpty())
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
}

// Null and views already attached are ignored, so a view is listed at most once and a single
// removal detaches it fully.
void CDocument::AddView(CView* view)
{
    if (!view || std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end())
        return;
    m_viewList.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

// May delete this document through OnChangedViewList, so a caller must not use the document
// afterwards unless it knows that m_bAutoDelete is off or the document is closing.
void CDocument::RemoveView(CView* view)
{
    auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
    if (it == m_viewList.end())
        return;
    m_viewList.erase(it);
    // Cleared before the notification, because the document may be gone when that returns, and the
    // view's destructor uses this pointer to decide whether to detach again.
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    // m_bClosing stops a second close: OnCloseDocument destroys frames, their views call
    // RemoveView, and the last of them arrives here while the first close is still running.
    if (m_viewList.empty() && m_bAutoDelete && !m_bClosing)
        OnCloseDocument();
}

POSITION CDocument::GetFirstViewPosition() const
{
    // A position is the index of the next view plus one, so null can stand for the end of the
    // list. It is no pointer and must not be dereferenced.
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CView* CDocument::GetNextView(POSITION& position) const
{
    // With two views, position 1 returns view 0 and becomes 2; position 2 returns view 1 and
    // becomes null. A null position wraps to a huge index and is caught by the test below.
    // Changing the list during a walk shifts what the later positions mean.
    size_t index = size_t(reinterpret_cast<uintptr_t>(position)) - 1;
    if (!position || index >= m_viewList.size())
    {
        position = nullptr;
        return nullptr;
    }
    position =
        index + 1 < m_viewList.size() ? reinterpret_cast<POSITION>(uintptr_t(index + 2)) : nullptr;
    return m_viewList[index];
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // A copy: a view may close while it updates.
    std::vector<CView*> views = m_viewList;
    // The sender is skipped because it made the change. The search in the live list drops views
    // from the copy that an earlier OnUpdate has removed, before their pointers are used.
    for (CView* view : views)
        if (view != sender &&
            std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end())
            view->OnUpdate(sender, hint, hintObject);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    // With the path empty, SaveModified asks for a file name instead of writing over the previous
    // file.
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Replaces the contents with those of the file. The path is not stored here; the templates call
// SetPathName after success.
BOOL CDocument::OnOpenDocument(LPCSTR path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
    {
        CString text;
        text.Format("Cannot open %s.", path);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Discarded only once the file is open, so a path that cannot be opened leaves the current
    // contents as they were.
    DeleteContents();
    try
    {
        // With bNoFlushOnDelete the archive's destructor does not try to finish its work when an
        // exception from Serialize unwinds it; the normal path closes it explicitly.
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        Serialize(ar);
        ar.Close();
    }
    catch (CException* e)
    {
        e->ReportError();
        e->Delete();
        // Serialize may have filled in part of the data, so the document is left empty and
        // unmodified rather than half loaded.
        DeleteContents();
        SetModifiedFlag(FALSE);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR path)
{
    // Into a side file first: a failed save leaves the old file whole.
    CString temp = CString(path) + ".tmp";
    {
        CFile file;
        if (!file.Open(temp, CFile::modeCreate | CFile::modeWrite))
        {
            CString text;
            text.Format("Cannot save %s.", path);
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        try
        {
            CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
            Serialize(ar);
            // The archive is closed before the file because its buffered data still has to be
            // written. Both closes stay inside the try block, so a write error that shows up this
            // late still counts as a failed save.
            ar.Close();
            file.Close();
        }
        catch (CException* e)
        {
            e->ReportError();
            e->Delete();
            // Abort closes the file without throwing, so the side file can then be removed.
            file.Abort();
            std::remove(temp);
            return FALSE;
        }
    }
    // The old file is replaced in this one step, after the side file is complete and closed.
    if (std::rename(temp, path) != 0)
    {
        std::remove(temp);
        return FALSE;
    }
    // Reached only after the rename, so every failed save leaves the modified flag as it was.
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Destroys the frames that show the document, then deletes the document when m_bAutoDelete is set.
// It does not ask about unsaved changes; that is SaveModified's part, to be called before this.
void CDocument::OnCloseDocument()
{
    if (m_bClosing)
        return;
    m_bClosing = TRUE;
    // The frames are gathered first because destroying one removes its views from m_viewList,
    // which would break a loop over that list. A frame holding several views is entered once, so
    // it is destroyed once.
    std::vector<CFrameWnd*> frames;
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame())
            if (std::find(frames.begin(), frames.end(), frame) == frames.end())
                frames.push_back(frame);
    for (CFrameWnd* frame : frames)
        frame->DestroyWindow();
    DeleteContents();
    // No member may be touched after the delete. A document that stays alive gets its flag reset
    // so that it can be closed again later.
    if (m_bAutoDelete)
        delete this;
    else
        m_bClosing = FALSE;
}

// TRUE means the caller may go on to discard the contents: nothing was modified, the save
// succeeded, or the user declined to save. Cancel, a dismissed file prompt and a failed save give
// FALSE. After "No" the modified flag is still set.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString text;
    text.Format("Save changes to %s?", LPCSTR(GetTitle()));
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION))
    {
    case IDYES:
    {
        CString path = GetPathName();
        CWinApp* app = AfxGetApp();
        // A document without a path needs the manager's file dialog; with no application or
        // manager to show it, the answer is FALSE and the changes are kept.
        if (path.IsEmpty() && (!app || !app->m_pDocManager ||
                               !app->m_pDocManager->DoPromptFileName(path, AFX_IDS_SAVEFILE, 0,
                                                                     FALSE, GetDocTemplate())))
            return FALSE;
        if (!OnSaveDocument(path))
            return FALSE;
        // Set after the save has succeeded, so a failed save under a new name does not rename the
        // document.
        SetPathName(path);
        return TRUE;
    }
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

void CDocument::Serialize(CArchive&) {}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- CDocTemplate -------------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                           CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass),
      m_pViewClass(viewClass)
{
}

CDocTemplate::~CDocTemplate()
{
    // Documents are not deleted with their template; they just lose the pointer that their own
    // destructor would otherwise follow.
    for (CDocument* doc : m_docList)
        doc->m_pDocTemplate = nullptr;
    if (m_hMenuEmbedding)
        ::DestroyMenu(m_hMenuEmbedding);
    if (m_hMenuInPlaceServer)
        ::DestroyMenu(m_hMenuInPlaceServer);
    if (m_hAccelEmbedding)
        ::DestroyAcceleratorTable(m_hAccelEmbedding);
    if (m_hAccelInPlaceServer)
        ::DestroyAcceleratorTable(m_hAccelInPlaceServer);
}

// Picks one field of the template's resource string, whose fields are separated by newlines. In
// "a\nb\nc" index 1 gives "b". A missing field and an empty one both return FALSE with an empty
// text.
BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const
{
    text.Empty();
    // The string is loaded on first use and kept. A failed load leaves the flag false, so the next
    // call tries again.
    if (!m_bDocStringsLoaded)
        m_bDocStringsLoaded = m_strDocStrings.LoadString(m_nIDResource);
    LPCSTR p = m_strDocStrings;
    // Each round moves past one newline; p becomes null when the string has too few fields, which
    // ends the loop.
    for (int i = 0; i < int(index) && p; ++i)
    {
        p = std::strchr(p, '\n');
        if (p)
            ++p;
    }
    if (!p)
        return FALSE;
    LPCSTR end = std::strchr(p, '\n');
    text = end ? CString(p, int(end - p)) : CString(p);
    return !text.IsEmpty();
}

namespace
{
/// Whether `path` ends with one of the extensions of `list` (".a;*.b").
bool HasExtension(LPCSTR path, const CString& list)
{
    size_t length = std::strlen(path);
    LPCSTR p = list;
    while (*p)
    {
        LPCSTR end = std::strchr(p, ';');
        size_t n = end ? size_t(end - p) : std::strlen(p);
        std::string ext(p, n);
        // Dropping the star makes "*.txt" and ".txt" the same entry.
        if (!ext.empty() && ext[0] == '*')
            ext.erase(0, 1);
        // Compares the end of the path without regard to case: for "README.MD" and ".md" the last
        // three characters match. Entries of one character or none are skipped, and the path must
        // be longer than the extension, so a file named just ".md" does not match.
        if (ext.size() > 1 && ext.size() < length &&
            strcasecmp(path + length - ext.size(), ext.c_str()) == 0)
            return true;
        p += n;
        if (*p == ';')
            ++p;
    }
    return false;
}
} // namespace

// Tells how well this template fits the path. docMatch is set only when the document is already
// open here; a path with an unknown extension is still accepted as foreign, so it can be opened
// when no template fits better.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCSTR pathName, CDocument*& docMatch)
{
    docMatch = nullptr;
    if (!pathName || !*pathName)
        return noAttempt;
    if (CDocument* doc = FindDocument(pathName))
    {
        docMatch = doc;
        return yesAlreadyOpen;
    }
    CString ext;
    if (GetDocString(ext, filterExt) && HasExtension(pathName, ext))
        return yesAttemptNative;
    return yesAttemptForeign;
}

void CDocTemplate::SetServerInfo(UINT embeddingId, UINT inPlaceId, CRuntimeClass* inPlaceFrameClass,
                                 CRuntimeClass* serverViewClass)
{
    // Loads nothing for a zero id or into a handle that is already set, so a repeated call does
    // not leak the earlier menu or table. The base destructor frees these handles.
    auto load = [](UINT id, HMENU& menu, HACCEL& accel)
    {
        if (!id)
            return;
        LPCSTR name = MAKEINTRESOURCE(id);
        if (!menu)
            menu = ::LoadMenuA(AfxFindResourceHandle(name, RT_MENU), name);
        if (!accel)
            accel = ::LoadAcceleratorsA(AfxFindResourceHandle(name, RT_ACCELERATOR), name);
    };
    m_nIDEmbeddingResource = embeddingId;
    m_nIDServerResource = inPlaceId;
    m_pOleFrameClass = inPlaceFrameClass;
    m_pOleViewClass = serverViewClass;
    load(embeddingId, m_hMenuEmbedding, m_hAccelEmbedding);
    load(inPlaceId, m_hMenuInPlaceServer, m_hAccelInPlaceServer);
}

CMultiDocTemplate::CMultiDocTemplate(UINT resourceId, CRuntimeClass* docClass,
                                     CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass)
{
    LPCSTR name = MAKEINTRESOURCE(resourceId);
    HINSTANCE menuModule = AfxFindResourceHandle(name, RT_MENU);
    // The menu and the accelerator table are optional: each is looked up first and loaded only if
    // the module has it.
    if (::FindResourceA(menuModule, name, RT_MENU))
        m_hMenuShared = ::LoadMenuA(menuModule, name);
    HINSTANCE keyModule = AfxFindResourceHandle(name, RT_ACCELERATOR);
    if (::FindResourceA(keyModule, name, RT_ACCELERATOR))
        m_hAccelTable = ::LoadAcceleratorsA(keyModule, name);
}

CMultiDocTemplate::~CMultiDocTemplate()
{
    if (m_hMenuShared)
        ::DestroyMenu(m_hMenuShared);
    if (m_hAccelTable)
        ::DestroyAcceleratorTable(m_hAccelTable);
}

// Creates the document from its runtime class, which must derive from CDocument since the cast is
// unchecked. Null when there is no class or creation fails.
CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass)
        return nullptr;
    auto* doc = static_cast<CDocument*>(m_pDocClass->CreateObject());
    // Registers the document through the virtual call, which is how a single-document template
    // learns of its document.
    if (doc)
        AddDocument(doc);
    return doc;
}

void CDocTemplate::AddDocument(CDocument* doc)
{
    if (std::find(m_docList.begin(), m_docList.end(), doc) == m_docList.end())
        m_docList.push_back(doc);
    doc->m_pDocTemplate = this;
}

// Also called from the document's destructor, so it works on the pointer and the template link
// alone.
void CDocTemplate::RemoveDocument(CDocument* doc)
{
    auto it = std::find(m_docList.begin(), m_docList.end(), doc);
    if (it != m_docList.end())
        m_docList.erase(it);
    doc->m_pDocTemplate = nullptr;
}

// The comparison is exact and case-sensitive, so two spellings of one file do not match;
// CDocManager::OpenDocumentFile passes the full path when it can get one. Documents without a path
// are skipped.
CDocument* CDocTemplate::FindDocument(LPCSTR path) const
{
    for (CDocument* doc : m_docList)
        if (path && !doc->GetPathName().IsEmpty() && strcmp(doc->GetPathName(), path) == 0)
            return doc;
    return nullptr;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other)
{
    if (!m_pFrameClass)
        return nullptr;
    // Carries the document and view class through window creation; CView::OnCreate reads it and
    // attaches the new view to the document. It lives on the stack, so it is valid only until
    // LoadFrame returns.
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    auto* frame = static_cast<CFrameWnd*>(m_pFrameClass->CreateObject());
    if (!frame)
        return nullptr;
    CWinApp* app = AfxGetApp();
    CWnd* parent = app ? app->m_pMainWnd : nullptr;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, parent, &context))
        return nullptr; // the frame deleted itself
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    frame->InitialUpdateFrame(doc, makeVisible);
}

// Creates document and frame first and loads afterwards, so title changes reach the frame; the
// frame gets its initial update last, when the data is ready. Null when any step fails.
CDocument* CDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    BOOL autoDelete = doc->m_bAutoDelete;
    // If frame creation fails after a view was attached, removing that view would make the
    // document delete itself, and the delete below would then run on a dead object.
    doc->m_bAutoDelete = FALSE; // not while the frame may fail
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame)
    {
        delete doc;
        return nullptr;
    }
    if (!path)
    {
        CString title;
        if (!GetDocString(title, docName))
            title = "Untitled";
        // The number is appended to the title: a count of 2 becomes 3 and gives "Untitled3". The
        // count goes up even if OnNewDocument then fails.
        ++m_nUntitledCount;
        CString numbered;
        numbered.Format("%s%u", LPCSTR(title), m_nUntitledCount);
        doc->SetTitle(numbered);
        if (!doc->OnNewDocument())
        {
            frame->DestroyWindow();
            return nullptr;
        }
    }
    else
    {
        if (!doc->OnOpenDocument(path))
        {
            // No delete here: m_bAutoDelete has its old value again, so when it is set, the
            // document goes with the last view of the destroyed frame.
            frame->DestroyWindow();
            return nullptr;
        }
        doc->SetPathName(path);
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

void CDocTemplate::CloseAllDocuments()
{
    // Closing removes documents from m_docList, so the loop runs over a copy and checks that each
    // one is still listed before using it. Unsaved changes are not asked about.
    std::vector<CDocument*> docs = m_docList;
    for (CDocument* doc : docs)
        if (std::find(m_docList.begin(), m_docList.end(), doc) != m_docList.end())
            doc->OnCloseDocument();
}

// ---- CDocManager --------------------------------------------------------------------------------

CDocManager::~CDocManager()
{
    // The manager owns its templates, so they must be allocated with new.
    for (CDocTemplate* t : m_templateList)
        delete t;
}

// Takes the template out without deleting it; ownership passes back to the caller.
void CDocManager::RemoveDocTemplate(CDocTemplate* docTemplate)
{
    m_templateList.erase(std::remove(m_templateList.begin(), m_templateList.end(), docTemplate),
                         m_templateList.end());
}

// Refusing duplicates matters for ownership: a template listed twice would be deleted twice by the
// destructor.
void CDocManager::AddDocTemplate(CDocTemplate* docTemplate)
{
    if (docTemplate && std::find(m_templateList.begin(), m_templateList.end(), docTemplate) ==
                           m_templateList.end())
        m_templateList.push_back(docTemplate);
}

POSITION CDocManager::GetFirstDocTemplatePosition() const
{
    // Same scheme as the view positions of a document: index plus one, with null as the end.
    return m_templateList.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& position) const
{
    size_t index = size_t(reinterpret_cast<uintptr_t>(position)) - 1;
    if (!position || index >= m_templateList.size())
    {
        position = nullptr;
        return nullptr;
    }
    position = index + 1 < m_templateList.size() ? reinterpret_cast<POSITION>(uintptr_t(index + 2))
                                                 : nullptr;
    return m_templateList[index];
}

// Without a path, makes a new document from the first template that has a fileNewName string, or
// from the first template if none has. With a path, asks the templates for the best match, and an
// already open document is brought forward rather than loaded again.
CDocument* CDocManager::OpenDocumentFile(LPCSTR path)
{
    if (m_templateList.empty())
        return nullptr;
    if (!path)
    {
        CString name;
        for (CDocTemplate* t : m_templateList)
            if (t->GetDocString(name, CDocTemplate::fileNewName))
                return t->OpenDocumentFile(nullptr);
        return m_templateList.front()->OpenDocumentFile(nullptr);
    }
    char full[4096];
    DWORD n = ::GetFullPathNameA(path, sizeof full, full, nullptr);
    // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small; in
    // both cases the path is used as given.
    LPCSTR name = (n > 0 && n < sizeof full) ? full : path;
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocument* open = nullptr;
    for (CDocTemplate* t : m_templateList)
    {
        CDocument* doc = nullptr;
        CDocTemplate::Confidence match = t->MatchDocType(name, doc);
        // The strict comparison lets the template added first win a tie.
        if (match > bestMatch)
        {
            bestMatch = match;
            best = t;
            open = doc;
        }
        if (match == CDocTemplate::yesAlreadyOpen)
            break;
    }
    if (bestMatch == CDocTemplate::yesAlreadyOpen && open)
    {
        for (CView* view : open->Views())
            if (CFrameWnd* frame = view->GetParentFrame())
            {
                frame->ActivateFrame();
                // One frame is enough, and the loop ends here because activating it may run code
                // that changes the view list being walked.
                break;
            }
        return open;
    }
    return best ? best->OpenDocumentFile(name) : nullptr;
}

void CDocManager::OnFileNew()
{
    OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen()
{
    CString name;
    if (DoPromptFileName(name, AFX_IDS_OPENFILE, 0, TRUE, nullptr) && !name.IsEmpty())
        OpenDocumentFile(name);
}

// Runs the file dialog and stores the chosen path in fileName, which also supplies the initial
// name. On anything but IDOK fileName is left unchanged. A given docTemplate limits the filter to
// its own types.
BOOL CDocManager::DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL open,
                                   CDocTemplate* docTemplate)
{
    // "name|*.a;*.b|" for each template that names its files.
    CString filter, defaultExt;
    // Turns the name "Notes" with the extensions ".txt;*.md" into "Notes|*.txt;*.md|". A template
    // lacking either string adds nothing.
    auto add = [&](CDocTemplate* t)
    {
        CString name, ext;
        if (!t->GetDocString(name, CDocTemplate::filterName) ||
            !t->GetDocString(ext, CDocTemplate::filterExt))
            return;
        CString patterns;
        LPCSTR p = ext;
        while (*p)
        {
            LPCSTR end = std::strchr(p, ';');
            int n = end ? int(end - p) : int(std::strlen(p));
            CString one(p, n);
            if (!one.IsEmpty())
            {
                if (one[0] == '.')
                    one = "*" + one;
                // The first extension found becomes the default one, without its dot: "*.txt"
                // gives "txt". Later templates do not replace it.
                if (defaultExt.IsEmpty())
                    defaultExt = one.Mid(one.Find('.') + 1);
                patterns += (patterns.IsEmpty() ? "" : ";") + one;
            }
            p += n;
            if (*p == ';')
                ++p;
        }
        if (!patterns.IsEmpty())
            filter += name + "|" + patterns + "|";
    };
    if (docTemplate)
        add(docTemplate);
    else
        for (CDocTemplate* t : m_templateList)
            add(t);
    CString all;
    if (!all.LoadString(AFX_IDS_ALLFILTER))
        all = "All Files (*.*)";
    filter += all + "|*||";
    CFileDialog dialog(open, defaultExt.IsEmpty() ? nullptr : LPCSTR(defaultExt),
                       fileName.IsEmpty() ? nullptr : LPCSTR(fileName),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | flags, filter);
    // Declared outside the test because the dialog is handed a raw pointer to its text, which must
    // stay valid until DoModal returns.
    CString title;
    if (title.LoadString(titleId))
        dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

void CDocManager::CloseAllDocuments()
{
    for (CDocTemplate* t : m_templateList)
        t->CloseAllDocuments();
}

// ---- CView --------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMsg)
END_MESSAGE_MAP()

CView::CView() = default;

int CView::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message)
{
    const int result = CWnd::OnMouseActivate(desktop, hitTest, message);
    // The base class asked for no activation, so the focus must stay where it is.
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    const HWND focus = ::GetFocus();
    // A child control that already has the focus keeps it; otherwise a click on the view would
    // take it away.
    if (focus != m_hWnd && !::IsChild(m_hWnd, focus))
        SetFocus();
    return result;
}

CView::~CView()
{
    // Covers a view deleted without its window going through PostNcDestroy. After that path the
    // pointer is already null and nothing happens here.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return CWnd::PreCreateWindow(cs);
}

int CView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The creation parameter must be a CCreateContext or null, as the cast cannot check it.
    // Without a document in it the view starts unattached.
    if (auto* context = static_cast<CCreateContext*>(cs->lpCreateParams))
        if (context->m_pCurrentDoc)
            context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // The frame drops its active view while the window still exists, so that it does not keep a
    // pointer to a view about to be deleted.
    if (CFrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() == this)
            frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

// The last call a view gets for its window: it detaches and deletes itself, so a view with a
// window must be allocated with new.
void CView::PostNcDestroy()
{
    // The document may close with its last view.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    delete this;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // Runs before OnDraw so that a scroll view can shift the origin; OnDraw can then draw in
    // document coordinates.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}

// The default ignores the hint and repaints the whole view; views with costly drawing can override
// it to use the hint.
void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnActivateView(BOOL, CView*, CView*) {}

DROPEFFECT CView::OnDragEnter(COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT CView::OnDragOver(COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

void CView::OnDragLeave() {}

BOOL CView::OnDrop(COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

DROPEFFECT CView::OnDropEx(COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    // By MFC convention -1 means that this extended form did not handle the drop and OnDrop should
    // be tried.
    return DROPEFFECT(-1);
}

LRESULT CView::OnInitialUpdateMsg(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    // A document passes what it does not handle on to its template, so the view need not know
    // about templates.
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- CScrollView --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SIZE()
END_MESSAGE_MAP()

void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line)
{
    m_nMapMode = mapMode;
    m_totalLog = CSize(std::max(0L, long(total.cx)), std::max(0L, long(total.cy)));
    // A zero page or line size gets a default: a tenth of the total, then a tenth of the page. A
    // total height of 1000 gives a page of 100 and a line of 10; a total of 50 gives 5 and 0, and
    // the line is then raised to 1 so that the arrows still move.
    m_pageDev =
        CSize(page.cx ? page.cx : m_totalLog.cx / 10, page.cy ? page.cy : m_totalLog.cy / 10);
    m_lineDev = CSize(line.cx ? line.cx : m_pageDev.cx / 10, line.cy ? line.cy : m_pageDev.cy / 10);
    if (m_lineDev.cx < 1)
        m_lineDev.cx = 1;
    if (m_lineDev.cy < 1)
        m_lineDev.cy = 1;
    if (m_hWnd)
    {
        // The new range goes to the bars first, then the old position is applied again so that it
        // is clamped to the new size.
        UpdateBars();
        ScrollToPosition(m_scrollPos);
    }
}

// The one place where the position changes by scrolling: it clamps, moves the bars and repaints if
// anything moved. It may be called before the window exists; the position is then stored and
// clamped against an empty client area.
void CScrollView::ScrollToPosition(POINT position)
{
    CPoint old = m_scrollPos;
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&client);
    // The furthest position shows the last part of the document at the edge of the window: a total
    // of 1000 and a client height of 300 give 700, so a request for 900 becomes 700. A client area
    // larger than the document gives 0.
    LONG maxX = std::max(0L, long(m_totalLog.cx - client.Width()));
    LONG maxY = std::max(0L, long(m_totalLog.cy - client.Height()));
    m_scrollPos = CPoint(std::clamp(long(position.x), 0L, long(maxX)),
                         std::clamp(long(position.y), 0L, long(maxY)));
    if (!m_hWnd)
        return;
    for (int bar : {SB_HORZ, SB_VERT})
    {
        const int at = bar == SB_HORZ ? m_scrollPos.x : m_scrollPos.y;
        if (CScrollBar* control = GetScrollBarCtrl(bar))
            control->SetScrollPos(at, TRUE);
        else
            ::SetScrollPos(m_hWnd, bar, at, TRUE);
    }
    if (m_scrollPos != old)
        Invalidate(TRUE);
}

void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    CView::OnPrepareDC(dc, info);
    // The negative offset brings the scroll position to the client's origin: at position 700,
    // document row 700 is drawn at row 0.
    dc->SetViewportOrg(-m_scrollPos.x, -m_scrollPos.y);
}

// Sets range and page size but not the position, so callers follow it with ScrollToPosition. The
// window must exist.
void CScrollView::UpdateBars()
{
    CRect client;
    GetClientRect(&client);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    for (int bar : {SB_HORZ, SB_VERT})
    {
        const long total = bar == SB_HORZ ? m_totalLog.cx : m_totalLog.cy;
        // The range is inclusive, hence total - 1. Windows limits the thumb to nMax - nPage + 1,
        // so 999 - 300 + 1 = 700, the same limit that ScrollToPosition uses.
        si.nMax = total > 0 ? int(total - 1) : 0;
        si.nPage = UINT(std::max(0L, long(bar == SB_HORZ ? client.Width() : client.Height())));
        // A scroll bar control that stands for the view's own bar takes it.
        if (CScrollBar* control = GetScrollBarCtrl(bar))
            control->SetScrollInfo(&si, TRUE);
        else
            ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
    }
}

// Works out the new position for one axis and leaves the other alone. Results below zero or past
// the end are fine here, since ScrollToPosition clamps them. The vertical codes also serve the
// horizontal bar, whose SB_LINELEFT and related codes have the same values.
void CScrollView::ScrollBy(int bar, UINT code, UINT pos)
{
    bool horz = bar == SB_HORZ;
    LONG cur = horz ? m_scrollPos.x : m_scrollPos.y;
    LONG line = horz ? m_lineDev.cx : m_lineDev.cy;
    LONG page = horz ? m_pageDev.cx : m_pageDev.cy;
    switch (code)
    {
    case SB_LINEUP:
        cur -= line;
        break;
    case SB_LINEDOWN:
        cur += line;
        break;
    case SB_PAGEUP:
        cur -= page;
        break;
    case SB_PAGEDOWN:
        cur += page;
        break;
    case SB_TOP:
        cur = 0;
        break;
    case SB_BOTTOM:
        cur = horz ? m_totalLog.cx : m_totalLog.cy;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        cur = LONG(pos);
        break;
    default:
        // Other codes, such as SB_ENDSCROLL, do not move the view.
        return;
    }
    ScrollToPosition(horz ? CPoint(cur, m_scrollPos.y) : CPoint(m_scrollPos.x, cur));
}

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar*)
{
    ScrollBy(SB_HORZ, code, pos);
}

void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    ScrollBy(SB_VERT, code, pos);
}

void CScrollView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    UpdateBars();
    // A larger window lowers the furthest position: with a total of 1000 at position 700, growing
    // the client height from 300 to 500 moves the view back to 500.
    ScrollToPosition(m_scrollPos);
}

// ---- the single-document template ----

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, CRuntimeClass* docClass,
                                       CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate() = default;

// Reached through CreateNewDocument; from then on OpenDocumentFile reuses this document instead of
// making another.
void CSingleDocTemplate::AddDocument(CDocument* doc)
{
    CDocTemplate::AddDocument(doc);
    m_pOnlyDoc = doc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc)
{
    CDocTemplate::RemoveDocument(doc);
    // Called when the document is destroyed, so the next open creates a new one rather than using
    // a dead pointer.
    if (m_pOnlyDoc == doc)
        m_pOnlyDoc = nullptr;
}

// Loads into the existing document and frame where there are any, after offering to save changes.
// The `created` flag decides the clean-up: what this call made is destroyed on failure, while a
// document that was there before survives.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible)
{
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    const bool created = doc == nullptr;
    if (doc)
    {
        if (!doc->SaveModified())
            return nullptr;
        // Takes the first view that has a frame. An existing document without one falls through
        // and gets a new frame below.
        for (CView* view : doc->Views())
            if ((frame = view->GetParentFrame()) != nullptr)
                break;
    }
    else if (!(doc = CreateNewDocument()))
        return nullptr;
    if (!frame)
    {
        BOOL autoDelete = doc->m_bAutoDelete;
        doc->m_bAutoDelete = FALSE; // not while the frame may fail
        frame = CreateNewFrame(doc, nullptr);
        doc->m_bAutoDelete = autoDelete;
        if (!frame)
        {
            // A reused document still belongs to its earlier users, so it is not deleted when only
            // the new frame failed.
            if (created)
                delete doc;
            return nullptr;
        }
    }
    if (!path)
    {
        CString title;
        if (!GetDocString(title, docName))
            title = "Untitled";
        doc->SetTitle(title);
        if (!doc->OnNewDocument())
        {
            if (created)
                frame->DestroyWindow();
            return nullptr;
        }
    }
    else
    {
        const BOOL wasModified = doc->IsModified();
        // The user has already answered about the old changes, so loading starts with a clear
        // flag; the old value is kept for a failure.
        doc->SetModifiedFlag(FALSE);
        if (!doc->OnOpenDocument(path))
        {
            // When the file itself cannot be opened, a reused document still holds its old
            // contents, so its modified state is put back.
            if (created)
                frame->DestroyWindow();
            else
                doc->SetModifiedFlag(wasModified);
            return nullptr;
        }
        doc->SetPathName(path);
    }
    CWinApp* app = AfxGetApp();
    // The first frame becomes the main window if the application has none yet. This comes after
    // CreateNewFrame, which uses the main window as the parent of new frames.
    if (app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

// ---- CStatusBar ---------------------------------------------------------------------------------
