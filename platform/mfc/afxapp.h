// Threads with message loops (CWinThread) and the application (CWinApp).
//
// Start-up of a program:
//
//     CPlantApp theApp;                        // derived from CWinApp
//     MRV_APPLICATION_MAIN()                   // main: MrvInitModules, then AfxWinMain
//
// which is
//
//     int main(int argc, char** argv)
//     {
//         MrvInitModules();                    // attach the libraries
//         return AfxWinMain(argc, argv);       // AfxWinInit, InitInstance, Run
//     }
//
// AfxWinMain initialises the application (instance handle, command line,
// application name), calls InitInstance and, when that succeeds, Run; Run
// pumps messages until WM_QUIT and returns ExitInstance's result.
//
// The message loop: when the queue is empty OnIdle(0), OnIdle(1), ... runs
// until it returns `FALSE`; then the thread sleeps until a message arrives.
// A message other than a repeated mouse move, WM_PAINT or the caret timer
// (IsIdleMessage) starts a new idle round at count 0; a posted WM_KICKIDLE
// only does that. Each message goes through PreTranslateMessage first: the
// window it is for and its parents up to the main window, then (for a
// window outside the main window) the main window, then the thread's
// ON_THREAD_MESSAGE map for messages without a window.
#pragma once

#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/mfc/afxcmd.h"
#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxstring.h"
#include "platform/module.h"

#include <vector>

class CDocument;
class CDocManager;
class CDocTemplate;
class CCommandLineInfo;
class CException;

typedef UINT (*AFX_THREADPROC)(LPVOID parameter);

class CWinThread : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinThread)
public:
    /// A thread object for CreateThread; its InitInstance and Run do the work.
    CWinThread();
    /// A worker that runs `proc(parameter)` (no message loop).
    CWinThread(AFX_THREADPROC proc, LPVOID parameter);
    ~CWinThread() override;

    /// Starts the thread; with CREATE_SUSPENDED it waits for ResumeThread.
    /// The thread object is registered as the thread's before it runs.
    BOOL CreateThread(DWORD createFlags = 0, UINT stackSize = 0,
                      LPSECURITY_ATTRIBUTES attributes = nullptr);
    DWORD ResumeThread();
    int GetThreadPriority();
    BOOL SetThreadPriority(int priority);
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    operator HANDLE() const { return m_hThread; }

    virtual BOOL InitInstance();
    /// The message loop (see the top of this file).
    virtual int Run();
    /// TRUE when the message was handled and must not be dispatched.
    virtual BOOL PreTranslateMessage(MSG* msg);
    /// Gets, pre-translates and dispatches one message; FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    /// Idle work by count; TRUE asks for more idle calls. Count 0 updates the
    /// command states of the main window (WM_IDLEUPDATECMDUI).
    virtual BOOL OnIdle(LONG count);
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual int ExitInstance();
    /// An exception escaped a window procedure: reported, then 0 (-1 for
    /// WM_CREATE).
    virtual LRESULT ProcessWndProcException(CException* e, const MSG* msg);
    virtual CWnd* GetMainWnd();
    /// Deletes the object when it auto-deletes.
    virtual void Delete();

    /// Runs ON_THREAD_MESSAGE handlers for a message without a window.
    BOOL DispatchThreadMessageEx(MSG* msg);

    CWnd* m_pMainWnd;
    CWnd* m_pActiveWnd;
    BOOL m_bAutoDelete;
    HANDLE m_hThread;
    DWORD m_nThreadID;
    MSG m_msgCur;
    LPVOID m_pThreadParams;
    AFX_THREADPROC m_pfnThreadProc;

protected:
    POINT m_ptCursorLast;
    UINT m_nMsgLast;
    /// Idle calls allowed again after a message (see Run).
    BOOL m_bIdle;
    LONG m_nIdleCount;

private:
    static DWORD WINAPI ThreadEntry(LPVOID self);
    void CommonConstruct();
};

/// A worker thread running proc(parameter); auto-deleting.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter,
                           int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD createFlags = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);
/// A thread object of a dynamically creatable class derived from CWinThread.
CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0,
                           LPSECURITY_ATTRIBUTES attributes = nullptr);

/// The most recently used files, kept in the profile under `section` as
/// entries made from `entryFormat` with 1, 2, ... ("File%d").
class CRecentFileList
{
public:
    CRecentFileList(UINT start, LPCSTR section, LPCSTR entryFormat, int size,
                    int maxDisplayLength = 30);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return int(m_arrNames.size()); }
    CString& operator[](int index) { return m_arrNames[size_t(index)]; }
    /// Moves (or puts) the path to the top; the last one drops off.
    virtual void Add(LPCSTR path);
    virtual void Remove(int index);
    /// The name shown in a menu: the path, shortened to the display length
    /// by leaving out folders ("..." in their place); the bare name when it
    /// lies in curDir.
    virtual BOOL GetDisplayName(CString& name, int index, LPCSTR curDir, int curDirLength,
                                BOOL atLeastName = TRUE) const;
    /// Puts the names into the menu of the update object, starting at its
    /// item, as commands m_nStart, m_nStart + 1, ...
    virtual void UpdateMenu(CCmdUI* cmdUI);
    virtual void ReadList();
    virtual void WriteList();

    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;
    int m_nMaxDisplayLength;
    CString m_strOriginal; // text of the menu item the list replaces

protected:
    std::vector<CString> m_arrNames;
};

class CWinApp : public CWinThread
{
    DECLARE_DYNAMIC(CWinApp)
    DECLARE_MESSAGE_MAP()
public:
    /// appName null: the name comes from string AFX_IDS_APP_TITLE or the
    /// program's file name at AfxWinInit.
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    int Run() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    /// Count 0: the thread's idle work; count 1: the rest; then no more.
    BOOL OnIdle(LONG count) override;
    int ExitInstance() override;

    /// The application's message box: the caption is the application's
    /// name; a box without icon gets the exclamation (OK, OK/Cancel) or
    /// question (Yes/No) icon; helpId is the prompt's help context while it
    /// shows. It is DoCaptionedMessageBox without a caption.
    virtual int DoMessageBox(LPCSTR prompt, UINT type, UINT promptId);
    /// The same box under `caption`, or the application's name when it is
    /// null; every box of the application goes through it.
    virtual int DoCaptionedMessageBox(LPCSTR prompt, LPCSTR caption, UINT type, UINT promptId);
    /// Help calls; the GUI framework overrides this. The base shows the
    /// framework's failure prompt when there is no help file.
    virtual void WinHelp(DWORD_PTR data, UINT command = 1);
    // Help commands, for the application's map (ON_COMMAND(ID_HELP,
    // CWinApp::OnHelp) ...).
    /// The help of the message box shown (its prompt's context), else the
    /// main window's help (a frame's OnHelp).
    void OnHelp();
    void OnHelpIndex();
    void OnHelpFinder();
    void OnHelpUsing();
    virtual void AddToRecentFileList(LPCSTR pathName);
    /// Opens a file as a document through the first template (an open one
    /// is activated); null when it could not be opened or there is no
    /// template. A null name makes a new document.
    virtual CDocument* OpenDocumentFile(LPCSTR fileName);
    /// The application owns the template from now on.
    void AddDocTemplate(CDocTemplate* docTemplate);
    /// The words after the program name, one ParseParam call each.
    void ParseCommandLine(CCommandLineInfo& info);
    /// Does what the command line asks: a new document (FALSE when no main
    /// window results), opening a file (FALSE when it fails); printing
    /// opens the document hidden and answers FALSE, as does registering.
    virtual BOOL ProcessShellCommand(CCommandLineInfo& info);
    // The desktop's shell: nothing reaches the desktop.
    /// Makes the atoms of the shell's DDE conversation: the application (the
    /// program's name) and the system topic; main frames answer it from now on.
    void EnableShellOpen();
    /// Would tell the desktop of the templates' file types; nothing is
    /// registered.
    void RegisterShellFileTypes(BOOL compat = FALSE);
    void UnregisterShellFileTypes();
    /// A shell command received by DDE: "[open("path")]" opens the file (and
    /// shows the main window); TRUE when it was carried out. Printing is not
    /// (there is no printer), nor is anything else.
    virtual BOOL OnDDECommand(LPSTR command);
    ATOM m_atomApp = 0;
    ATOM m_atomSystemTopic = 0;

    /// ID_APP_EXIT: closes the main window as its close box does.
    void OnAppExit();
    /// ID_FILE_NEW: a new document of the first template.
    void OnFileNew();
    /// ID_FILE_OPEN: the document manager asks for a name and opens it.
    void OnFileOpen();
    /// ID_FILE_MRU_FILE1: the recent files as menu items (the original item,
    /// disabled, while there are none).
    void OnUpdateRecentFileMenu(CCmdUI* cmdUI);
    /// ID_FILE_MRU_FILE1..16: opens that recent file; one that fails to open
    /// leaves the list. FALSE for an id without a file.
    BOOL OnOpenRecentFile(UINT id);

    /// Profile settings go to HKEY_CURRENT_USER\Software\<key>\<profile
    /// name>\<section> from now on (the profile name becomes the
    /// application's name).
    void SetRegistryKey(LPCSTR registryKey);
    void SetRegistryKey(UINT registryKeyId);
    /// HKEY_CURRENT_USER\Software\<key>\<profile name>, opened or made;
    /// null without a registry key. The caller closes it.
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCSTR section);

    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
    CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
    /// A null entry deletes the section, a null value the entry.
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
    /// *data is allocated with new[]; the caller deletes it. FALSE (and
    /// null, 0) when missing.
    BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, BYTE** data, UINT* bytes);
    BOOL WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT bytes);

    /// Recent-file list of maxMRU entries ("Recent File List", "File%d",
    /// commands from ID_FILE_MRU_FILE1) read from the profile, and the preview page count
    /// ("Settings", "PreviewPages").
    void LoadStdProfileSettings(UINT maxMRU = 4);
    void SaveStdProfileSettings();

    BOOL Enable3dControls() { return TRUE; }

    LPCSTR m_pszAppName;
    HINSTANCE m_hInstance;
    LPSTR m_lpCmdLine;
    int m_nCmdShow;
    LPCSTR m_pszExeName;
    LPCSTR m_pszHelpFilePath;
    LPCSTR m_pszProfileName;
    LPCSTR m_pszRegistryKey;
    CRecentFileList* m_pRecentFileList;
    CDocManager* m_pDocManager = nullptr;
    UINT m_nNumPreviewPages;
    BOOL m_bHelpMode;
    DWORD m_dwPromptContext;
    int m_nWaitCursorCount;

    /// Command-line words after the program name.
    std::vector<CString> m_args;

private:
    friend BOOL AfxWinInit(HINSTANCE, HINSTANCE, LPSTR, int);
    void SetOwnedText(LPCSTR& field, LPCSTR text);
    std::vector<char*> m_ownedTexts;
};

/// Initialises the application object for this program.
BOOL AfxWinInit(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
/// AfxWinInit, InitInstance, Run (or ExitInstance when InitInstance fails);
/// returns the exit code.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
/// The same from main's arguments; the instance is the module that holds
/// the application object.
int AfxWinMain(int argc, char** argv);

/// The main function of a program whose application object its source
/// defines: the libraries attached, then AfxWinMain.
#define MRV_APPLICATION_MAIN()                                                                     \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        MrvInitModules();                                                                          \
        return AfxWinMain(argc, argv);                                                             \
    }

/// The main window of the current thread (of the application elsewhere).
CWnd* AfxGetMainWnd();

/// Parts of OLE and control hosting that the framework does not run: they
/// succeed without doing anything.
BOOL AfxOleInit();
void AfxOleTerm(BOOL justRevoke = FALSE);
void AfxEnableControlContainer();
