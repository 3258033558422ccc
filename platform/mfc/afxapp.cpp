/*
 * Runs a framework program from entry to exit: AfxWinMain prepares the application object, calls
 * InitInstance, then Run, which pumps messages until WM_QUIT and hands its code to ExitInstance.
 * Worker and message-loop threads take the same path through ThreadEntry, which registers the
 * thread object for AfxGetThread before any of its code runs. The application object must exist
 * before AfxWinMain, since its constructor registers it for AfxGetApp. Settings, among them the
 * recent file list, pass through the profile methods, which use the registry once SetRegistryKey
 * has given a key and an ini file otherwise.
 */
#include "platform/mfc/afxapp.h"
#include "platform/dde.h"

#include "platform/messages.h"
#include "platform/mfc/afxdoc.h"
#include "platform/mfc/afxexcept.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxids.h"
#include "platform/mfc/afximpl.h"
#include "platform/module.h"
#include "platform/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

// File > Exit closes the main window in every program, as the framework's
// own map does.
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
END_MESSAGE_MAP()

namespace
{
// Returns a malloc copy that the caller must free, or null for null text. Running out of memory
// throws instead, so a null result means there was no text.
char* Duplicate(LPCSTR text)
{
    if (!text)
        return nullptr;
    size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(malloc(n));
    if (!copy)
        AfxThrowMemoryException();
    memcpy(copy, text, n);
    return copy;
}
} // namespace

// ---- CWinThread ---------------------------------------------------------------------------

void CWinThread::CommonConstruct()
{
    // Both constructors run this first, so values that a constructor or derived class sets itself
    // must come after it.
    m_pMainWnd = nullptr;
    m_pActiveWnd = nullptr;
    m_bAutoDelete = TRUE;
    m_hThread = nullptr;
    m_nThreadID = 0;
    m_msgCur = MSG{};
    m_pThreadParams = nullptr;
    m_pfnThreadProc = nullptr;
    // (-1, -1) with message 0 stands for no mouse move yet. IsIdleMessage also compares the
    // message number, so the first real move starts an idle round wherever it happens.
    m_ptCursorLast = POINT{-1, -1};
    m_nMsgLast = 0;
    m_bIdle = TRUE;
    m_nIdleCount = 0;
}

CWinThread::CWinThread()
{
    CommonConstruct();
}

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID parameter)
{
    CommonConstruct();
    m_pfnThreadProc = proc;
    m_pThreadParams = parameter;
}

// Closes the handle unless it equals the pseudo handle of the current thread, which is no owned
// handle. The registration is cleared just when it still names this object, so destroying another
// thread's object leaves the caller's own in place.
CWinThread::~CWinThread()
{
    if (m_hThread && m_hThread != GetCurrentThread())
        CloseHandle(m_hThread);
    if (AfxGetThread() == this)
        AfxSetThread(nullptr);
}

// Entry point of a thread made by CreateThread. With a thread procedure set, that procedure is the
// whole thread; without one the object runs its own InitInstance, Run and ExitInstance. When
// InitInstance fails, Run is skipped but ExitInstance still supplies the exit code.
DWORD WINAPI CWinThread::ThreadEntry(LPVOID self)
{
    CWinThread* thread = static_cast<CWinThread*>(self);
    AfxSetThread(thread);
    DWORD code;
    if (thread->m_pfnThreadProc)
        code = thread->m_pfnThreadProc(thread->m_pThreadParams);
    else if (!thread->InitInstance())
        code = DWORD(thread->ExitInstance());
    else
        code = DWORD(thread->Run());
    AfxSetThread(nullptr);
    // The object may be gone after this call, so the exit code is already held in a local and
    // nothing may touch the thread object from here on.
    thread->Delete();
    return code;
}

BOOL CWinThread::CreateThread(DWORD createFlags, UINT stackSize, LPSECURITY_ATTRIBUTES attributes)
{
    // Started suspended so that the handle and id are known before it runs.
    m_hThread = ::CreateThread(attributes, stackSize, &CWinThread::ThreadEntry, this,
                               createFlags | CREATE_SUSPENDED, &m_nThreadID);
    if (!m_hThread)
        return FALSE;
    // A caller that asked for a suspended thread has to resume it; otherwise it starts here, with
    // m_hThread and m_nThreadID already filled in.
    if (!(createFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    return ::ResumeThread(m_hThread);
}
int CWinThread::GetThreadPriority()
{
    return ::GetThreadPriority(m_hThread);
}
BOOL CWinThread::SetThreadPriority(int priority)
{
    return ::SetThreadPriority(m_hThread, priority);
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::InitInstance()
{
    return TRUE;
}

// Alternates between idle work and pumping. While the queue is empty, OnIdle is called with 0, 1,
// 2 and so on until it returns FALSE; then PumpMessage blocks in GetMessage. A message that counts
// as activity restarts the idle count at 0. The peeks leave the message in the queue, so
// PumpMessage is the one that removes it.
int CWinThread::Run()
{
    m_bIdle = TRUE;
    m_nIdleCount = 0;
    for (;;)
    {
        while (m_bIdle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
        {
            if (!OnIdle(m_nIdleCount++))
                m_bIdle = FALSE;
        }
        do
        {
            // FALSE means WM_QUIT was taken. It is still in m_msgCur, where ExitInstance reads the
            // exit code from wParam, so nothing may overwrite m_msgCur in between.
            if (!PumpMessage())
                return ExitInstance();
            // Judged after the message has been handled, so the next idle round sees the state
            // that its handler left behind.
            if (IsIdleMessage(&m_msgCur))
            {
                m_bIdle = TRUE;
                m_nIdleCount = 0;
            }
        } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

// Takes and handles one message, waiting for it if necessary. A message that PreTranslateMessage
// claims is neither translated nor dispatched, and WM_KICKIDLE skips both steps: it serves to wake
// the loop. Returns FALSE on WM_QUIT.
BOOL CWinThread::PumpMessage()
{
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&m_msgCur))
    {
        AfxTranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

// Decides whether a handled message should start a new idle round. Paint and system timer messages
// do not, as they can recur without any change in the program's state and would keep idle work
// going. An ordinary WM_TIMER does count.
BOOL CWinThread::IsIdleMessage(MSG* msg)
{
    const UINT kNcMouseMove = 0x00A0, kSysTimer = 0x0118;
    if (msg->message == WM_MOUSEMOVE || msg->message == kNcMouseMove)
    {
        // A mouse move to where the mouse already was starts no idle round.
        if (m_ptCursorLast.x == msg->pt.x && m_ptCursorLast.y == msg->pt.y &&
            msg->message == m_nMsgLast)
            return FALSE;
        m_ptCursorLast = msg->pt;
        m_nMsgLast = msg->message;
        return TRUE;
    }
    return msg->message != WM_PAINT && msg->message != kSysTimer;
}

// Count 0 refreshes the command user interface and drops the temporary objects. The result is
// FALSE for every count from 0 up, so a plain thread gets one idle call per round: Run passes 0,
// gets FALSE and goes on to wait.
BOOL CWinThread::OnIdle(LONG count)
{
    if (count <= 0)
        AfxIdleUpdateCmdUI(this);
    // Temporary objects go at every idle time, as an application whose idle
    // handler never reaches count 1 would otherwise gather them for ever.
    if (count >= 0)
        AfxDeleteTempMaps();
    return count < 0;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg)
{
    // Messages without a window have no window procedure to reach, so the thread's own message map
    // is tried first. One without an entry there goes on to the window-layer filter and may still
    // be dispatched.
    if (!msg->hwnd && DispatchThreadMessageEx(msg))
        return TRUE;
    return AfxPreTranslateWindowMessage(this, msg);
}

// Looks the message up in the thread's message map and runs its handler. TRUE means an entry was
// found, whatever the handler did, and PumpMessage then skips dispatching.
BOOL CWinThread::DispatchThreadMessageEx(MSG* msg)
{
    const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(GetMessageMap(), msg->message);
    if (!entry)
        return FALSE;
    AFX_CALL call;
    call.message = msg->message;
    call.wParam = msg->wParam;
    call.lParam = msg->lParam;
    DispatchEntry(entry, call);
    return TRUE;
}

// After Run this is the value given to PostQuitMessage, carried in the wParam of WM_QUIT. Before
// any message was taken it is 0, from the cleared MSG.
int CWinThread::ExitInstance()
{
    return int(m_msgCur.wParam);
}

// Turns an exception from a message handler into a message result. A CUserException is not
// reported here, since by framework convention the user has already been told. For WM_CREATE the
// result is -1, which makes window creation fail; for other messages, or a null msg, it is 0. The
// exception is not deleted here.
LRESULT CWinThread::ProcessWndProcException(CException* e, const MSG* msg)
{
    const UINT kCreate = 0x0001;
    if (!e->IsKindOf(RUNTIME_CLASS(CUserException)))
        e->ReportError(0, AFX_IDP_INTERNAL_FAILURE);
    return msg && msg->message == kCreate ? -1 : 0;
}

CWnd* CWinThread::GetMainWnd()
{
    return m_pMainWnd;
}

// Ends the object's life when m_bAutoDelete is set and does nothing otherwise. Objects that are
// not made with new must clear the flag, as CWinApp does.
void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter, int priority, UINT stackSize,
                           DWORD createFlags, LPSECURITY_ATTRIBUTES attributes)
{
    CWinThread* thread = new CWinThread(proc, parameter);
    // Created suspended whatever the caller asked for, so the priority is in force before the
    // first instruction of the thread procedure.
    if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, attributes))
    {
        thread->Delete();
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    // Once resumed, a thread with m_bAutoDelete set may finish and delete its object at any
    // moment. A caller that wants to use the returned pointer starts the thread suspended and
    // clears the flag before resuming it.
    if (!(createFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int priority, UINT stackSize,
                           DWORD createFlags, LPSECURITY_ATTRIBUTES attributes)
{
    // The class check makes the cast below valid: CreateObject returns a plain CObject pointer. A
    // null class, or one not derived from CWinThread, gives null and no thread.
    if (!threadClass || !threadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        return nullptr;
    CWinThread* thread = static_cast<CWinThread*>(threadClass->CreateObject());
    if (!thread)
        return nullptr;
    if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, attributes))
    {
        thread->Delete();
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    if (!(createFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

// The calling thread's main window comes first, and the application's is the fallback, so a worker
// thread without a window of its own still gets the program's window.
CWnd* AfxGetMainWnd()
{
    if (CWinThread* thread = AfxGetThread())
        if (CWnd* main = thread->GetMainWnd())
            return main;
    CWinApp* app = AfxGetApp();
    return app ? app->GetMainWnd() : nullptr;
}

// ---- CRecentFileList ----------------------------------------------------------------------

CRecentFileList::CRecentFileList(UINT start, LPCSTR section, LPCSTR entryFormat, int size,
                                 int maxDisplayLength)
    : m_nStart(start), m_strSectionName(section), m_strEntryFormat(entryFormat),
      m_nMaxDisplayLength(maxDisplayLength), m_arrNames(size_t(size > 0 ? size : 0))
{
}

// Moves a path to the front while the list keeps its length. With A, B, C, D, adding C gives C, A,
// B, D; adding E gives E, A, B, C, and D drops out. A null or empty path and a list of size 0 are
// ignored.
void CRecentFileList::Add(LPCSTR path)
{
    if (!path || !*path || m_arrNames.empty())
        return;
    // Copied before the shift, as path may point into one of the entries about to be overwritten.
    CString name(path);
    size_t at = m_arrNames.size() - 1;
    for (size_t i = 0; i < m_arrNames.size(); ++i)
        if (m_arrNames[i] == name)
        {
            at = i;
            break;
        }
    for (size_t i = at; i > 0; --i)
        m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = name;
}

// An empty entry is added at the end, so GetSize stays the same and later files move up one place.
// An index out of range is ignored.
void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    m_arrNames.erase(m_arrNames.begin() + index);
    m_arrNames.emplace_back();
}

namespace
{
bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}
} // namespace

// Builds the menu text for an entry. A file directly in curDir shows as its bare name, a path that
// fits is shown whole, and a longer one loses folders from the middle. FALSE means there is no
// such entry and name is untouched; TRUE may still come with an empty name when nothing fits and
// atLeastName is FALSE.
BOOL CRecentFileList::GetDisplayName(CString& name, int index, LPCSTR curDir, int curDirLength,
                                     BOOL atLeastName) const
{
    if (index < 0 || index >= GetSize() || m_arrNames[size_t(index)].IsEmpty())
        return FALSE;
    const CString& path = m_arrNames[size_t(index)];
    // With no separator slash is -1, so Mid(0) below makes the whole path the file name.
    int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    CString fileName = path.Mid(slash + 1);
    if (curDir && curDirLength > 0 && slash >= 0)
    {
        CString folder = path.Left(slash);
        CString current(curDir, curDirLength);
        // Trailing separators go because folder was cut just before its last one; "/work/" and
        // "/work" must compare equal.
        current.TrimRight("/\\");
        if (folder == current)
        {
            name = fileName;
            return TRUE;
        }
    }
    if (m_nMaxDisplayLength <= 0 || path.GetLength() <= m_nMaxDisplayLength)
    {
        name = path;
        return TRUE;
    }
    // Keep the root and the file name, and as many folders at the end as
    // fit; "..." stands for the rest.
    int rootEnd = 0;
    while (rootEnd < path.GetLength() && IsSeparator(path[rootEnd]))
        ++rootEnd;
    if (rootEnd == 0)
    {
        int first = path.FindOneOf("/\\");
        // A drive counts as part of the root: in "C:\docs\a.txt" the first separator is at 2,
        // after the colon, so rootEnd becomes 3 and the root is "C:\".
        if (first > 0 && path[first - 1] == ':')
            rootEnd = first + 1;
    }
    CString root = path.Left(rootEnd);
    int cut = slash;
    CString best;
    // Starts from the file name and adds one folder at a time from the right. For
    // "/home/work/docs/plan.txt" and a limit of 20, "/.../plan.txt" has 13 characters and
    // "/.../docs/plan.txt" has 18; adding "/work" would make 23, so the 18-character form is kept.
    while (cut > rootEnd)
    {
        CString candidate = root + "..." + path.Mid(cut);
        if (candidate.GetLength() <= m_nMaxDisplayLength)
            best = candidate;
        int prev = cut - 1;
        while (prev > rootEnd && !IsSeparator(path[prev]))
            --prev;
        // The next part would reach the root, so no folder is left that could be added.
        if (prev <= rootEnd)
            break;
        if (!best.IsEmpty())
        {
            CString longer = root + "..." + path.Mid(prev);
            if (longer.GetLength() > m_nMaxDisplayLength)
                break;
        }
        cut = prev;
    }
    if (!best.IsEmpty())
        name = best;
    else if (atLeastName)
        name = fileName;
    else
        name.Empty();
    return TRUE;
}

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int i = 0; i < GetSize(); ++i)
    {
        CString entry;
        // Entries are numbered from 1, so index 0 is stored as File1. ReadList and WriteList must
        // number them alike.
        entry.Format(m_strEntryFormat, i + 1);
        m_arrNames[size_t(i)] = app->GetProfileString(m_strSectionName, entry, "");
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // A null entry deletes the whole section, so files no longer in the list do not come back at
    // the next ReadList. Empty entries are then left out rather than written blank.
    app->WriteProfileString(m_strSectionName, nullptr, nullptr);
    for (int i = 0; i < GetSize(); ++i)
    {
        if (m_arrNames[size_t(i)].IsEmpty())
            continue;
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        app->WriteProfileString(m_strSectionName, entry, m_arrNames[size_t(i)]);
    }
}

void CRecentFileList::UpdateMenu(CCmdUI* cmdUI)
{
    AfxUpdateRecentFileMenu(this, cmdUI);
}

// ---- CWinApp ------------------------------------------------------------------------------

CWinApp::CWinApp(LPCSTR appName)
    : m_pszAppName(nullptr), m_hInstance(nullptr), m_lpCmdLine(nullptr), m_nCmdShow(1),
      m_pszExeName(nullptr), m_pszHelpFilePath(nullptr), m_pszProfileName(nullptr),
      m_pszRegistryKey(nullptr), m_pRecentFileList(nullptr), m_nNumPreviewPages(0),
      m_bHelpMode(FALSE), m_dwPromptContext(0), m_nWaitCursorCount(0)
{
    // The name is copied, so the caller's text need not outlive the constructor.
    SetOwnedText(m_pszAppName, appName);
    // The application object is not deleted through Delete; whoever made it owns it. This has to
    // follow the base constructor, which sets the flag to TRUE.
    m_bAutoDelete = FALSE;
    m_nThreadID = GetCurrentThreadId();
    m_hThread = GetCurrentThread();
    AfxSetApp(this);
    AfxSetThread(this);
    if (appName)
        AfxSetAppName(appName);
    // The instance is found from the address of the object itself, so it is the module holding the
    // application object. AfxWinInit may replace it later.
    if (HMODULE module = MrvModuleOfAddress(this))
    {
        m_hInstance = module;
        AfxSetInstanceHandle(module);
    }
}

CWinApp::~CWinApp()
{
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    delete m_pDocManager;
    m_pDocManager = nullptr;
    if (m_atomApp)
        ::GlobalDeleteAtom(m_atomApp);
    if (m_atomSystemTopic)
        ::GlobalDeleteAtom(m_atomSystemTopic);
    for (char* text : m_ownedTexts)
        free(text);
    if (AfxGetApp() == this)
        AfxSetApp(nullptr);
    m_hThread = nullptr; // the pseudo handle needs no closing
}

// Points field at a copy that lives until the application object is destroyed. The earlier text is
// not freed on replacement, so pointers taken from the field before stay valid.
void CWinApp::SetOwnedText(LPCSTR& field, LPCSTR text)
{
    char* copy = Duplicate(text);
    if (copy)
        m_ownedTexts.push_back(copy);
    field = copy;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    // Without a main window there is nothing to run the loop for.
    if (!m_pMainWnd)
        ::PostQuitMessage(0);
    return CWinThread::Run();
}

BOOL CWinApp::PreTranslateMessage(MSG* msg)
{
    return CWinThread::PreTranslateMessage(msg);
}

// Returns TRUE for count 0 and FALSE for count 1, so an application gets two idle calls per round
// where a plain thread gets one. At count 1 the base class just clears the temporary objects
// again.
BOOL CWinApp::OnIdle(LONG count)
{
    if (count <= 0)
        CWinThread::OnIdle(count);
    else if (count == 1)
        CWinThread::OnIdle(count);
    return count < 1;
}

int CWinApp::ExitInstance()
{
    // A failure to save settings must not replace the exit code or escape from the shutdown, so
    // the exception is deleted and the exit goes on.
    try
    {
        SaveStdProfileSettings();
    }
    catch (CException* e)
    {
        e->Delete();
    }
    return CWinThread::ExitInstance();
}

int CWinApp::DoMessageBox(LPCSTR prompt, UINT type, UINT promptId)
{
    return DoCaptionedMessageBox(prompt, nullptr, type, promptId);
}

int CWinApp::DoCaptionedMessageBox(LPCSTR prompt, LPCSTR caption, UINT type, UINT promptId)
{
    const UINT kTypeMask = 0x0F, kIconMask = 0xF0, kExclamation = 0x30, kQuestion = 0x20;
    // A type without an icon gets one that suits its buttons: Yes/No, type 4, becomes 0x24 with
    // the question mark. Other button sets stay without an icon, and an icon chosen by the caller
    // is kept.
    if ((type & kIconMask) == 0)
    {
        switch (type & kTypeMask)
        {
        case 0: // OK
        case 1: // OK, Cancel
            type |= kExclamation;
            break;
        case 3: // Yes, No, Cancel
        case 4: // Yes, No
            type |= kQuestion;
            break;
        default:
            break;
        }
    }
    // Saved and restored because one message box can open over another; the outer prompt must get
    // its help context back. While a box is up the nonzero context tells OnHelp to look up the
    // prompt rather than the main window. Prompt id 0 leaves the context as it was.
    DWORD savedContext = m_dwPromptContext;
    // A prompt of id -1 has no help.
    if (promptId == UINT(-1))
        m_dwPromptContext = DWORD(-1);
    else if (promptId != 0)
        m_dwPromptContext = HID_BASE_PROMPT + promptId;
    if (!caption)
        caption = m_pszAppName ? m_pszAppName : "";
    int result = AfxShowMessageBox(this, prompt, caption, type);
    m_dwPromptContext = savedContext;
    return result;
}

void CWinApp::WinHelp(DWORD_PTR, UINT)
{
    // A help request ends Shift+F1 mode.
    m_bHelpMode = FALSE;
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd && main->IsFrameWnd())
        static_cast<CFrameWnd*>(main)->ExitHelpMode();
    // No help engine of our own: the help framework replaces this.
    AfxMessageBox(AFX_IDP_FAILED_TO_LAUNCH_HELP, 0, UINT(-1));
}

void CWinApp::OnHelp()
{
    if (m_dwPromptContext != 0)
    {
        // A message box is up: the help of its prompt (none for -1).
        if (m_dwPromptContext != DWORD(-1))
            WinHelp(m_dwPromptContext, HELP_CONTEXT);
        return;
    }
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd)
        return;
    if (main->IsFrameWnd())
        static_cast<CFrameWnd*>(main)->OnHelp();
    else
        main->SendMessage(WM_COMMANDHELP, 0, 0);
}

void CWinApp::OnHelpIndex()
{
    WinHelp(0, HELP_INDEX);
}

void CWinApp::OnHelpFinder()
{
    WinHelp(0, HELP_FINDER);
}

void CWinApp::OnHelpUsing()
{
    WinHelp(0, HELP_HELPONHELP);
}

void CWinApp::AddToRecentFileList(LPCSTR pathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(pathName);
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR fileName)
{
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(fileName) : nullptr;
}

// The document manager is made with the first template. Until then OpenDocumentFile returns null
// and the File New and File Open handlers do nothing.
void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    if (!m_pDocManager)
        m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(docTemplate);
}

// Sends WM_CLOSE rather than destroying the window, so its own close handling runs.
void CWinApp::OnAppExit()
{
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
        m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::OnFileNew()
{
    if (m_pDocManager)
        m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen()
{
    if (m_pDocManager)
        m_pDocManager->OnFileOpen();
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* cmdUI)
{
    if (m_pRecentFileList)
        m_pRecentFileList->UpdateMenu(cmdUI);
    else
        cmdUI->Enable(FALSE);
}

// Maps a menu command back to a list index, ID_FILE_MRU_FILE1 being index 0. FALSE, for an id with
// no file behind it, lets command routing continue; TRUE means handled, even when the file could
// not be opened.
BOOL CWinApp::OnOpenRecentFile(UINT id)
{
    if (!m_pRecentFileList || id < ID_FILE_MRU_FILE1)
        return FALSE;
    int index = int(id - ID_FILE_MRU_FILE1);
    if (index >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[index].IsEmpty())
        return FALSE;
    // A copy: opening may reorder the list.
    CString path = (*m_pRecentFileList)[index];
    if (!OpenDocumentFile(path))
    {
        // Gone or unreadable: the entry is dropped (the list may have moved).
        for (int i = 0; i < m_pRecentFileList->GetSize(); ++i)
            if ((*m_pRecentFileList)[i] == path)
            {
                m_pRecentFileList->Remove(i);
                break;
            }
    }
    return TRUE;
}

// Call it after SetRegistryKey, if the program uses that, since the list is read at once from
// whichever store is in force. The size is capped at 16 to match the menu id range: a request for
// 20 gives 16. With maxMRU 0 no list is made or replaced.
void CWinApp::LoadStdProfileSettings(UINT maxMRU)
{
    if (maxMRU != 0)
    {
        delete m_pRecentFileList;
        m_pRecentFileList = new CRecentFileList(ID_FILE_MRU_FILE1, "Recent File List", "File%d",
                                                int(std::min(maxMRU, 16u)));
        m_pRecentFileList->ReadList();
    }
    m_nNumPreviewPages = GetProfileInt("Settings", "PreviewPages", 0);
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
    if (m_nNumPreviewPages != 0)
        WriteProfileInt("Settings", "PreviewPages", int(m_nNumPreviewPages));
}

// ---- profile ------------------------------------------------------------------------------

void CWinApp::SetRegistryKey(LPCSTR registryKey)
{
    SetOwnedText(m_pszRegistryKey, registryKey);
    SetOwnedText(m_pszProfileName, m_pszAppName);
}

void CWinApp::SetRegistryKey(UINT registryKeyId)
{
    CString key;
    key.LoadString(registryKeyId);
    SetRegistryKey(key);
}

// Opens, and creates if needed, Software\<registry key>\<profile name> under the current user. The
// caller closes the result; null means a name is not set or the key could not be opened.
HKEY CWinApp::GetAppRegistryKey()
{
    if (!m_pszRegistryKey || !m_pszProfileName)
        return nullptr;
    CString path;
    path.Format("Software\\%s\\%s", m_pszRegistryKey, m_pszProfileName);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY CWinApp::GetSectionKey(LPCSTR section)
{
    HKEY app = GetAppRegistryKey();
    if (!app)
        return nullptr;
    HKEY key = nullptr;
    // Creates the section when it is missing, so even reading a value leaves an empty section key
    // behind. The application key is closed here and the caller closes the returned one.
    if (RegCreateKeyExA(app, section, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        key = nullptr;
    RegCloseKey(app);
    return key;
}

namespace
{
// Closes a registry key on every way out of the profile methods; a null key is allowed and
// skipped.
struct KeyCloser
{
    HKEY key;
    ~KeyCloser()
    {
        if (key)
            RegCloseKey(key);
    }
};

LPCSTR ProfileFile(LPCSTR name)
{
    return name ? name : "morvane.ini";
}
} // namespace

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue)
{
    if (m_pszRegistryKey)
    {
        KeyCloser key{GetSectionKey(section)};
        if (!key.key)
            return UINT(defaultValue);
        DWORD value = 0, type = 0, size = sizeof value;
        // A value of another type or size counts as missing and gives the default, so a string
        // that looks like a number is not converted.
        if (RegQueryValueExA(key.key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                             &size) != ERROR_SUCCESS ||
            type != REG_DWORD || size != sizeof value)
            return UINT(defaultValue);
        return value;
    }
    return GetPrivateProfileIntA(section, entry, defaultValue, ProfileFile(m_pszProfileName));
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value)
{
    if (m_pszRegistryKey)
    {
        KeyCloser key{GetSectionKey(section)};
        if (!key.key)
            return FALSE;
        DWORD v = DWORD(value);
        return RegSetValueExA(key.key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v),
                              sizeof v) == ERROR_SUCCESS;
    }
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return WritePrivateProfileStringA(section, entry, text, ProfileFile(m_pszProfileName));
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue)
{
    if (m_pszRegistryKey)
    {
        KeyCloser key{GetSectionKey(section)};
        DWORD type = 0, size = 0;
        if (!key.key ||
            RegQueryValueExA(key.key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return CString(defaultValue);
        CString value;
        char* buffer = value.GetBuffer(int(size));
        if (RegQueryValueExA(key.key, entry, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                             &size) != ERROR_SUCCESS)
        {
            value.ReleaseBuffer(0);
            return CString(defaultValue);
        }
        // Registry strings may be stored without a terminator, so one is put after the data. For
        // "abc" stored with its own, size is 4, this writes at index 4, and ReleaseBuffer still
        // finds length 3.
        buffer[size] = 0;
        value.ReleaseBuffer();
        return value;
    }
    // For an ini file a null entry would ask for the list of entry names, not for a value.
    if (!entry)
        return CString(defaultValue);
    // Grows the buffer until the value fits.
    for (DWORD size = 256;; size *= 2)
    {
        CString value;
        DWORD n = GetPrivateProfileStringA(section, entry, defaultValue ? defaultValue : "",
                                           value.GetBuffer(int(size)), size,
                                           ProfileFile(m_pszProfileName));
        value.ReleaseBuffer(int(n));
        // A result of size - 1 means the value may have been cut. With 300 characters, the first
        // pass returns 255 of 256 and is repeated; the second returns 300, below 511, and ends the
        // loop. Growth stops at 16 MB, where the text is returned as it is.
        if (n < size - 1 || size >= (1u << 24))
            return value;
    }
}

// A null entry deletes the whole section and a null value deletes the entry. In the registry,
// deleting what is not there counts as success.
BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value)
{
    if (m_pszRegistryKey)
    {
        if (!entry)
        {
            // Opens the application key, not the section: GetSectionKey would create the very key
            // that is to be deleted.
            KeyCloser app{GetAppRegistryKey()};
            if (!app.key)
                return FALSE;
            LONG r = RegDeleteKeyA(app.key, section);
            return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
        }
        KeyCloser key{GetSectionKey(section)};
        if (!key.key)
            return FALSE;
        if (!value)
        {
            LONG r = RegDeleteValueA(key.key, entry);
            return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
        }
        return RegSetValueExA(key.key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                              DWORD(strlen(value) + 1)) == ERROR_SUCCESS;
    }
    return WritePrivateProfileStringA(section, entry, value, ProfileFile(m_pszProfileName));
}

// On TRUE the caller owns *data and frees it with delete[]; on FALSE it is null and *bytes is 0,
// provided both pointers were given. The registry holds raw bytes, the ini file two hex digits per
// byte. An empty value succeeds from the registry but counts as missing in an ini file.
BOOL CWinApp::GetProfileBinary(LPCSTR section, LPCSTR entry, BYTE** data, UINT* bytes)
{
    if (!data || !bytes)
        return FALSE;
    *data = nullptr;
    *bytes = 0;
    if (m_pszRegistryKey)
    {
        KeyCloser key{GetSectionKey(section)};
        DWORD type = 0, size = 0;
        if (!key.key ||
            RegQueryValueExA(key.key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            type != REG_BINARY)
            return FALSE;
        // At least one byte is allocated, so an empty value still yields a non-null block.
        std::unique_ptr<BYTE[]> block(new BYTE[size ? size : 1]);
        if (RegQueryValueExA(key.key, entry, nullptr, &type, block.get(), &size) != ERROR_SUCCESS)
            return FALSE;
        *data = block.release();
        *bytes = size;
        return TRUE;
    }
    CString text = GetProfileString(section, entry, nullptr);
    if (text.IsEmpty() || text.GetLength() % 2)
        return FALSE;
    UINT n = UINT(text.GetLength() / 2);
    std::unique_ptr<BYTE[]> block(new BYTE[n]);
    for (UINT i = 0; i < n; ++i)
    {
        int v = 0;
        for (int k = 0; k < 2; ++k)
        {
            char c = text[int(2 * i) + k];
            // Accepts the digits and capital letters that WriteProfileBinary writes, high digit
            // first: "1F" gives 1 * 16 + 15 = 31. Any other character, lower-case letters
            // included, rejects the whole value.
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0)
                return FALSE;
            v = v * 16 + d;
        }
        block[i] = BYTE(v);
    }
    *data = block.release();
    *bytes = n;
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT bytes)
{
    if (m_pszRegistryKey)
    {
        KeyCloser key{GetSectionKey(section)};
        if (!key.key)
            return FALSE;
        return RegSetValueExA(key.key, entry, 0, REG_BINARY, data, bytes) == ERROR_SUCCESS;
    }
    static const char kHex[] = "0123456789ABCDEF";
    CString text;
    char* p = text.GetBuffer(int(bytes * 2));
    for (UINT i = 0; i < bytes; ++i)
    {
        p[2 * i] = kHex[data[i] >> 4];
        p[2 * i + 1] = kHex[data[i] & 15];
    }
    text.ReleaseBuffer(int(bytes * 2));
    return WriteProfileString(section, entry, text);
}

// ---- start-up -----------------------------------------------------------------------------

BOOL AfxWinInit(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand)
{
    CWinApp* app = AfxGetApp();
    if (!instance)
        instance = AfxGetInstanceHandle();
    AfxSetInstanceHandle(instance);
    AfxSetThread(app);
    if (!app)
        return TRUE;
    app->m_hInstance = instance;
    app->m_lpCmdLine = commandLine;
    app->m_nCmdShow = showCommand;
    app->m_nThreadID = GetCurrentThreadId();

    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    CString program(path, int(n));
    int slash = program.ReverseFind('/');
    CString exe = program.Mid(slash + 1);
    int dot = exe.ReverseFind('.');
    // A dot at position 0 starts a hidden file's name rather than an extension, so such a name is
    // kept whole.
    if (dot > 0)
        exe = exe.Left(dot);
    if (!app->m_pszExeName)
        app->SetOwnedText(app->m_pszExeName, exe);
    if (!app->m_pszAppName)
    {
        CString title;
        // The title comes from the string resource if there is one, otherwise from the program
        // name. It must be settled before AfxSetAppName passes it on below.
        if (!title.LoadString(AFX_IDS_APP_TITLE))
            title = exe;
        app->SetOwnedText(app->m_pszAppName, title);
    }
    AfxSetAppName(app->m_pszAppName);
    if (!app->m_pszHelpFilePath)
    {
        CString help = program.Left(slash + 1) + exe + ".hlp";
        app->SetOwnedText(app->m_pszHelpFilePath, help);
    }
    if (!app->m_pszProfileName)
    {
        CString ini = exe + ".ini";
        app->SetOwnedText(app->m_pszProfileName, ini);
    }
    return TRUE;
}

int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    CWinApp* app = AfxGetApp();
    if (!app || !AfxWinInit(instance, previous, commandLine, showCommand))
        return -1;
    // ExitInstance runs even when InitInstance fails, so its clean-up must cope with a
    // half-initialised application.
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}

// Rebuilds a Windows-style command line from argv without the program name. Arguments with a space
// are quoted: a b and c become "a b" c. The application also receives the separate, unquoted
// arguments in m_args.
int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    // Static because m_lpCmdLine keeps pointing into this buffer after the call that set it.
    static CString commandLine;
    commandLine.Empty();
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += ' ';
        bool quote = strchr(argv[i], ' ') != nullptr;
        if (quote)
            commandLine += '"';
        commandLine += argv[i];
        if (quote)
            commandLine += '"';
        if (app)
            app->m_args.emplace_back(argv[i]);
    }
    return AfxWinMain(AfxGetInstanceHandle(), nullptr, commandLine.GetBuffer(0), 1);
}

BOOL AfxOleInit()
{
    return TRUE;
}
void AfxOleTerm(BOOL) {}
void AfxEnableControlContainer() {}

// ---- message boxes --------------------------------------------------------------------------

int AfxMessageBox(LPCSTR text, UINT type, UINT helpId)
{
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text, type, helpId);
    return AfxShowMessageBox(nullptr, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId)
{
    CString text;
    text.LoadString(promptId);
    // Here -1 means that no help id was given, so the prompt's own id is used for help.
    if (helpId == UINT(-1))
        helpId = promptId;
    return AfxMessageBox(text, type, helpId);
}
