/*
 * Runs the application from its constructor's hooks through start, message loop and exit, and
 * wraps worker threads. Message boxes asked for on other threads travel as a WM_NULL message to
 * the main window, whose procedure is replaced once that window exists. Plug-ins pass a name, load
 * and version check before they enter m_libraries, which owns them until exit. Recent files and
 * preview pages go through the shared RegistryManager, so its keys must be set before the settings
 * are loaded.
 */
#include "gui/application/GWinApp.h"

#include "base/CLog.h"
#include "base/FileFind.h"
#include "base/FixedAlloc.h"
#include "base/GObject.h"
#include "base/RedirectionFile.h"
#include "base/pstream.h"
#include "gui/GHelp.h"
#include "gui/GIdler.h"
#include "gui/GuiModule.h"
#include "gui/GuiResource.h"
#include "gui/application/PluginVerdicts.h"
#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <mutex>

// ---- exceptions and the library list ------------------------------------------------------

GSystemException::GSystemException()
    : GLibraryException(GString(g_hGuiModule, IDS_GV_SERIOUS_ERROR))
{
}

GSystemException::~GSystemException() = default;

GLibraryList::~GLibraryList()
{
    // Emptied here and not left to the base destructor, where a virtual call would no longer reach
    // our freeItem.
    empty();
}

void GLibraryList::freeItem(void* item)
{
    // The collection holds untyped pointers; without the cast the library's destructor would not
    // run.
    delete static_cast<GDynamicLinkLibrary*>(item);
}

// ---- recent files -------------------------------------------------------------------------

GRecentFileList::GRecentFileList(UINT start, LPCSTR section, LPCSTR entryFormat, int size,
                                 int maxDisplayLength)
    : CRecentFileList(start, section, entryFormat, size, maxDisplayLength)
{
}

void GRecentFileList::WriteList()
{
    RegistryManager& r = RegistryManager::get();
    // A null entry deletes the whole section, so entries of a formerly longer list do not survive
    // beside the new ones.
    r.WriteProfileString(m_strSectionName, nullptr, nullptr);
    for (size_t i = 0; i < m_arrNames.size(); ++i)
    {
        if (m_arrNames[i].IsEmpty())
            continue;
        char name[64];
        // The number comes from the slot, not from a running count: with slots 0 and 2 filled and
        // 1 empty, "File1" and "File3" are written, and ReadList puts them back into the same
        // slots.
        std::snprintf(name, sizeof name, m_strEntryFormat, int(i + 1));
        r.WriteProfileString(m_strSectionName, name, m_arrNames[i]);
    }
}

void GRecentFileList::ReadList()
{
    RegistryManager& r = RegistryManager::get();
    for (size_t i = 0; i < m_arrNames.size(); ++i)
    {
        char name[64];
        std::snprintf(name, sizeof name, m_strEntryFormat, int(i + 1));
        m_arrNames[i] = r.GetProfileString(m_strSectionName, name, "");
    }
}

// ---- the application ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GWinApp, CWinApp)

namespace
{
[[noreturn]] void ThrowOutOfMemory()
{
    throw OutOfMemory_Exception();
}

/// The thread of the application's main window: waits there serve the
/// messages that rendering threads send to it, and watch Escape.
DWORD AppMainWindowThread()
{
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    // A thread number of 0 stands for no main window, as before it is made or after it is
    // destroyed.
    if (!main || !main->m_hWnd || !::IsWindow(main->m_hWnd))
        return 0;
    return GetWindowThreadProcessId(main->m_hWnd, nullptr);
}

} // namespace

void GWinApp::LoadStringFromResources(GCallBackReason, void* asked, void*)
{
    auto& string = *static_cast<GString::StringAsked*>(asked);
    char buffer[4096];
    // A text that an earlier loader has found is left alone: n stays 0 and the function returns
    // before touching it. An identifier that yields no characters also leaves `found` unset.
    const int n = string.found ? 0 : AfxLoadString(string.id, buffer, UINT(sizeof buffer));
    if (n <= 0)
        return;
    *string.text = GString(buffer, std::min(size_t(n), sizeof buffer - 1));
    string.found = true;
}

GWinApp::GWinApp() : CWinApp(nullptr)
{
    // Numbers are always read and written with a point.
    std::setlocale(LC_ALL, "");
    // Must follow the LC_ALL call, which sets the numeric category too. In the other order a user
    // locale with a decimal comma would write 1.5 as "1,5".
    std::setlocale(LC_NUMERIC, "C");
    GSetNewHandler(&ThrowOutOfMemory);
    GString::AddLoadStringFunc(&LoadStringFromResources, nullptr);
    // No main window exists yet, so it cannot be subclassed here. The hook sees the messages this
    // thread retrieves and does that work as soon as there is a window.
    m_hook = SetWindowsHookExA(WH_GETMESSAGE, &MsgBoxHook, nullptr, GetCurrentThreadId());
    m_previousMainThread = GTools::SetMainWindowThreadFunction(&AppMainWindowThread);
}

GWinApp::~GWinApp()
{
    // MsgBoxHook clears m_hook when it removes the hook itself, so a null here means there is
    // nothing left to undo.
    if (m_hook)
        UnhookWindowsHookEx(m_hook);
    // The old procedure is put back only while ours is still the outermost. If someone subclassed
    // the window after us, writing m_oldProc would cut their procedure out of the chain.
    if (m_subclassed && ::IsWindow(m_subclassed) &&
        WNDPROC(GetWindowLongPtrA(m_subclassed, GWLP_WNDPROC)) == &MsgBoxProc)
        SetWindowLongPtrA(m_subclassed, GWLP_WNDPROC, m_oldProc);
    GTools::SetMainWindowThreadFunction(m_previousMainThread);
    GString::RemoveLoadStringFunc(&LoadStringFromResources, nullptr);
    GSetNewHandler(nullptr);
    m_libraries.empty();
}

BOOL GWinApp::InitInstance()
{
    if (!AfxOleInit())
    {
        AfxMessageBox("OLE initialization failed", MB_OK);
        return FALSE;
    }
    AfxEnableControlContainer();
    Enable3dControls();
    GHelp::Initialize();
    SuspendedDestruction::Enable(true);
    return CWinApp::InitInstance();
}

int GWinApp::ExitInstance()
{
    SuspendedDestruction::Enable(false);
    GHelp::Terminate();
    // An exception from the shutdown of OLE or a plug-in must not keep the framework's own exit
    // from running. Libraries still listed after one are released by the destructor.
    try
    {
        AfxOleTerm(FALSE);
        m_libraries.empty(); // unloads the plug-ins
    }
    catch (...)
    {
    }
    return CWinApp::ExitInstance();
}

int GWinApp::Run()
{
    // A processor fault cannot be resumed safely: it is shown, logged and
    // ends the program.
    GString serious(g_hGuiModule, IDS_GV_SERIOUS_ERROR);
    GString log = CLog::getEnabled() ? CLog::getPath() : GString();
    // Both texts are locals of Run, so the pointers handed over stay valid while the loop runs.
    // With logging off the handler gets a null log path.
    MrvInstallFaultHandler(serious.c_str(), log.isEmpty() ? nullptr : log.c_str());
    // Left by the return of the framework's loop or by an exception of another type; after a
    // GLibraryException has been shown, the loop is entered anew.
    for (;;)
    {
        try
        {
            return CWinApp::Run();
        }
        catch (const GLibraryException& e)
        {
            MsgBox::message_box(e.message(), 0x405);
        }
    }
}

BOOL GWinApp::OnIdle(LONG count)
{
    SuspendedDestruction::DestroyAll();
    // The framework raises the count with each idle call while the queue stays empty. Because we
    // always return TRUE, call 0 does the work and call 1 waits for input; without that wait the
    // loop would spin.
    if (count <= 0)
    {
        GIdler::CallAllIdleFunctions();
        CWinApp::OnIdle(count);
    }
    else
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    return TRUE;
}

BOOL GWinApp::PreTranslateMessage(MSG* msg)
{
    if (GAccelerators::Translate(msg))
        return TRUE;
    return CWinApp::PreTranslateMessage(msg);
}

int GWinApp::DoCaptionedMessageBox(LPCSTR prompt, LPCSTR caption, UINT type, UINT promptId)
{
    HWND main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    // Compares with the window's thread and not with the application object's, since the sent
    // message is handled by the thread that owns the window.
    if (main && GetWindowThreadProcessId(main, nullptr) != GetCurrentThreadId())
    {
        // An idle application retrieves no message, so its hook may not
        // have run since the main window was made.
        routeMessageBoxes();
        // The request can live on this stack because SendMessage returns only after the main
        // thread has handled it. IDCANCEL is the answer if the message is never taken up.
        GMessageBoxRequest request{prompt, caption, type, promptId, IDCANCEL};
        ::SendMessageA(main, WM_NULL, GV_MESSAGE_BOX_REQUEST, LPARAM(&request));
        return request.result;
    }
    TrueModalMaker maker;
    return CWinApp::DoCaptionedMessageBox(prompt, caption, type, promptId);
}

bool GWinApp::routeMessageBoxes()
{
    static std::mutex lock; // the main thread's hook and any asking thread
    std::lock_guard<std::mutex> guard(lock);
    HWND main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    // A window already routed must not be subclassed again: m_oldProc would become MsgBoxProc
    // itself, and CallWindowProc would then recurse without end.
    if (m_subclassed && m_subclassed == main && ::IsWindow(main))
        return true;
    if (!main)
        return false;
    m_oldProc = SetWindowLongPtrA(main, GWLP_WNDPROC, LONG_PTR(&GWinApp::MsgBoxProc));
    m_subclassed = main;
    return true;
}

LRESULT CALLBACK GWinApp::MsgBoxHook(int code, WPARAM wParam, LPARAM lParam)
{
    GWinApp* app = dynamic_cast<GWinApp*>(AfxGetApp());
    HHOOK hook = app ? app->m_hook : nullptr;
    bool done = app && app->routeMessageBoxes();
    LRESULT r = CallNextHookEx(hook, code, wParam, lParam);
    // The hook is needed only until the window is routed, so it removes itself after the first
    // success, once the next hook has been called.
    if (done && app->m_hook)
    {
        UnhookWindowsHookEx(app->m_hook);
        app->m_hook = nullptr;
    }
    return r;
}

LRESULT CALLBACK GWinApp::MsgBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    GWinApp* app = dynamic_cast<GWinApp*>(AfxGetApp());
    if (!app)
        return 0;
    // The message number, the marker 1001 and a non-null pointer must all match before lParam is
    // read as a request, because a plain WM_NULL may come from elsewhere. This runs on the
    // window's own thread, so DoCaptionedMessageBox shows the box directly and does not send
    // again.
    if (message == WM_NULL && wParam == GV_MESSAGE_BOX_REQUEST && lParam)
    {
        auto* request = reinterpret_cast<GMessageBoxRequest*>(lParam);
        request->result = app->DoCaptionedMessageBox(request->text, request->caption, request->type,
                                                     request->helpId);
        return 0;
    }
    // Modal dialogs and menus run their own loop and announce idleness by this message. Count 0
    // does the idle work; a higher count would block inside the window procedure.
    if (message == WM_ENTERIDLE)
        app->OnIdle(0);
    return CallWindowProcA(WNDPROC(app->m_oldProc), hwnd, message, wParam, lParam);
}

// ---- help ---------------------------------------------------------------------------------

GFile GWinApp::help_file_for_window(HWND)
{
    GFile file(m_pszHelpFilePath ? m_pszHelpFilePath : "");
    if (GHelp::UseHTML() && !file.isEmpty())
        file.replace_extension("chm");
    return file;
}

void GWinApp::WinHelp(DWORD_PTR data, UINT command)
{
    // Context numbers from 0x50000 up to 0x5FFFF open as a pop-up: 0x50010 does, while 0x60000
    // stays an ordinary context request.
    if (command == HELP_CONTEXT && data >= 0x50000 && data < 0x60000)
        command = HELP_CONTEXTPOPUP;
    // Both forms go to our help layer; the HTML form with its own commands.
    unsigned helpCommand =
        GHelp::UseHTML() ? GHelp::TranslateWinHelpCmdToHTMLHelpCmd(command) : command;
    // This value means there is no command to pass on. The pointed window is still cleared, so
    // that the next request does not inherit it.
    if (helpCommand == 0xFFFFFFFFu)
    {
        GHelp::PointedWindow(nullptr);
        return;
    }
    CWnd* main = AfxGetMainWnd();
    m_bHelpMode = FALSE;
    if (main && main->m_hWnd)
        main->PostMessage(WM_KICKIDLE, 0, 0);
    // The pointed window must be read before the end of this method, where it is reset.
    GFile file = help_file_for_window(GHelp::PointedWindow());
    file.redirect();
    if (command == HELP_SETPOPUP_POS)
    {
        // Only places the next pop-up: nothing is shown, nothing can fail.
        CWnd* top = main && main->m_hWnd ? main->GetTopLevelParent() : nullptr;
        GHelp::CallHelp(top ? top->m_hWnd : nullptr, file.c_str(), command, (unsigned long)data);
    }
    else if (file.isEmpty())
        AfxMessageBox(AFX_IDP_FAILED_TO_LAUNCH_HELP, MB_OK, UINT(-1));
    else
    {
        BeginWaitCursor();
        CWnd* top = main && main->m_hWnd ? main->GetTopLevelParent() : nullptr;
        if (main && main->m_hWnd && main->IsFrameWnd())
            static_cast<CFrameWnd*>(main)->ExitHelpMode();
        // Menus, drags and other modes end before help appears, first in the main window and its
        // descendants, then in a different top-level parent, and last in whichever window still
        // holds the mouse capture.
        if (main && main->m_hWnd)
        {
            main->SendMessage(WM_CANCELMODE);
            main->SendMessageToDescendants(WM_CANCELMODE, 0, 0, TRUE, TRUE);
        }
        if (top && top != main)
        {
            top->SendMessage(WM_CANCELMODE);
            top->SendMessageToDescendants(WM_CANCELMODE, 0, 0, TRUE, TRUE);
        }
        if (HWND capture = ::GetCapture())
            ::SendMessageA(capture, WM_CANCELMODE, 0, 0);
        bool shown = GHelp::CallHelp(top ? top->m_hWnd : nullptr, file.c_str(), helpCommand,
                                     (unsigned long)data);
        EndWaitCursor();
        if (!shown)
            AfxMessageBox(AFX_IDP_FAILED_TO_LAUNCH_HELP, MB_OK, UINT(-1));
    }
    GHelp::PointedWindow(nullptr);
}

// ---- profile settings ---------------------------------------------------------------------

void GWinApp::LoadStdProfileSettings(UINT count)
{
    if (count != 0)
    {
        // A second call replaces the list rather than leaking it; a count of 0 keeps the present
        // one. With a count of 4 the entries are "File1" to "File4".
        delete m_pRecentFileList;
        m_pRecentFileList = new GRecentFileList(0, "Recent File List", "File%d", int(count), 30);
        m_pRecentFileList->ReadList();
    }
    m_nNumPreviewPages = RegistryManager::get().GetProfileInt("Settings", "PreviewPages", 0);
}

void GWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
    if (m_nNumPreviewPages != 0)
        RegistryManager::get().WriteProfileInt("Settings", "PreviewPages", int(m_nNumPreviewPages));
}

void GWinApp::AddToRecentFileList(LPCSTR pathName)
{
    if (!pathName || !*pathName || !GFile(pathName).exists())
        return;
    CWinApp::AddToRecentFileList(pathName);
    SaveStdProfileSettings();
}

// ---- plug-ins -----------------------------------------------------------------------------

namespace
{
void AddTree(std::vector<GFile>& folders, const GFile& folder)
{
    // A folder goes in before its subfolders. For X holding a and c, with b inside a, and a found
    // first, the order is X, X/a, X/a/b, X/c.
    folders.push_back(folder);
    FileFind find(GFile(folder.c_str(), "*.*").c_str(), FileFind::Folders, true);
    for (GString name; find.next(name);)
        AddTree(folders, GFile(name));
}
} // namespace

void GWinApp::load_external_modules(const char* mask, const char* subfolder)
{
    if (!mask || !*mask)
        return;
    std::vector<GFile> folders;
    folders.reserve(4);
    char path[260] = {0};
    GetModuleFileNameA(m_hInstance, path, sizeof path);
    GFile program = GFile(path).get_directory();
    // The search order decides between copies: the program folder comes first, then the subfolder
    // tree, then the redirected folders, and the first plug-in loaded under a name shuts out later
    // ones.
    folders.push_back(program);
    if (subfolder && *subfolder)
        AddTree(folders, GFile(program.c_str(), subfolder));
    if (RedirectionFile* redirection = fpbase::GetRedirectionFile())
        for (const RedirectionItem& item : redirection->getItems())
            if (item.match(mask))
                for (int i = 0; i < item.getFolderCount(); ++i)
                    folders.push_back(GFile(item.getFolder(i)));
    // Libraries find their own dependencies through their RPATH; the
    // process's PATH is left alone.
    m_moduleFolders = folders;
    // One object serves the whole search, so verdicts are shared by all the folders.
    PluginVerdicts verdicts(PluginVerdicts::DefaultFile());
    for (const GFile& folder : folders)
    {
        FileFind find(GFile(folder.c_str(), mask).c_str(), FileFind::Files, true);
        for (GString name; find.next(name);)
        {
            const std::string refusal = plugin_refusal(name.c_str(), verdicts);
            if (refusal.empty())
            {
                auto* library = new GDynamicLinkLibrary(name.c_str(), 0);
                // Only a library with a handle joins the list, which then owns it. Otherwise its
                // error text is read first and the object deleted here.
                if (library->getHandle())
                {
                    m_libraries.insert(library);
                    continue;
                }
                note_module_failure(name + ": " + library->getError());
                delete library;
                continue;
            }
            note_module_failure(name + ": " + refusal.c_str());
        }
    }
}

const char* GWinApp::library_version()
{
    return MRV_LIBRARY_VERSION;
}

std::string GWinApp::plugin_refusal(const std::string& path, PluginVerdicts& verdicts) const
{
    // One plug-in of a name: the same file again is the one loaded, another
    // file of that name is a second copy.
    const std::string name = path.substr(path.rfind('/') + 1);
    // With "/p/a.mxi" loaded, "/p/sub/A.MXI" is refused, since names compare without case; the
    // identical path passes. A plug-in that failed to load is not listed and so does not block
    // another copy. A path without a slash counts as a name in full, because npos + 1 wraps to 0.
    for (long i = 0; i < m_libraries.getCount(); ++i)
    {
        const std::string loaded = m_libraries.at(i)->getPath().c_str();
        if (loaded != path &&
            GString(loaded.substr(loaded.rfind('/') + 1).c_str()).compareNoCase(name.c_str()) == 0)
            return "a plug-in of the same name is loaded from " + loaded;
    }
    // Never loaded here before a child process has loaded it cleanly.
    const PluginVerdicts::Verdict verdict = verdicts.of(path);
    // The verdict's text has two meanings: the reason when the file does not load, the version it
    // was built against when it does. This test must therefore come before the version comparison.
    if (!verdict.loads)
        return verdict.text;
    // Versions must be equal as text; there is no ordering, so a newer plug-in is refused just
    // like an older one.
    if (verdict.text != library_version())
        return "built against version " + (verdict.text.empty() ? "(none)" : verdict.text) +
               " of the libraries, not " + library_version();
    return std::string();
}

void GWinApp::note_module_failure(const GString& failure)
{
    m_moduleFailures.push_back(failure);
    std::fprintf(stderr, "Plug-in not loaded: %s\n", failure.c_str());
    if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
        CLog::output("Plug-in not loaded: %s", failure.c_str());
}

// ---- worker threads -----------------------------------------------------------------------

IMPLEMENT_DYNCREATE(GWinThread, CWinThread)

GWinThread::GWinThread()
{
    // Manual reset and initially unset: once signalled it stays so, and a thread that begins to
    // wait late still gets through.
    m_startEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

GWinThread::GWinThread(Function fn, void* parameter, DWORD createFlags, int priority,
                       UINT stackSize, LPSECURITY_ATTRIBUTES attributes)
    : GWinThread()
{
    m_function = fn;
    m_pThreadParams = parameter;
    // Always created suspended, so that the priority is in place before the function starts. The
    // thread is resumed here unless the caller asked for a suspended one and will resume it later.
    if (CWinThread::CreateThread(createFlags | CREATE_SUSPENDED, stackSize, attributes))
    {
        SetThreadPriority(priority);
        if (!(createFlags & CREATE_SUSPENDED))
            ResumeThread();
    }
    else
    {
        // Not deleted here: the caller still holds the object it made and
        // finds m_hThread null.
        SetEvent(m_startEvent);
    }
}

GWinThread::~GWinThread()
{
    if (m_startEvent)
        CloseHandle(m_startEvent);
}

int GWinThread::Run()
{
    // Signals that the thread has begun, not that the function has finished.
    SetEvent(m_startEvent);
    unsigned result = 0xFFFFFFFFu;
    try
    {
        // The function's result becomes the exit code, and a null function gives 0. After a caught
        // exception the code is 0xFFFFFFFF, returned as -1.
        result = m_function ? m_function(m_pThreadParams) : 0;
    }
    catch (const GLibraryException& e)
    {
        MsgBox::message_box(e.message(), 0x405);
        result = 0xFFFFFFFFu;
    }
    catch (CException* e)
    {
        e->ReportError(MB_OK, 0);
        // Framework exceptions are thrown by pointer and may be static objects, so they release
        // themselves through Delete, after the report has used them.
        e->Delete();
        result = 0xFFFFFFFFu;
    }
    return int(result);
}
