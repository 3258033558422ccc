// The application base of the system: the message loop with idle
// processing, suspended destruction and accelerator tables, message boxes
// that any thread may ask for, help, the recent-file list in the registry
// manager, and the loader of plug-in libraries.
//
// The loader (`GWinApp::load_external_modules`) refuses, each with its reason on standard error and
// in the log, and without loading it: a second file of a loaded plug-in's name; a file that does
// not load cleanly in a short-lived child process (`MrvTryLoadLibraryApart`,
// `platform/loadcheck.h`, which runs `mrvloadcheck` beside the platform library: a damaged file
// that would crash the system loader crashes only that child); and a plug-in built against another
// version. The child's verdict (loads with version V, or the reason) is kept in `plugins.verdicts`
// in the user's settings folder (`PluginVerdicts`, keyed by path, size and time, and by content
// hash when only the time changed), so a start with every plug-in known costs a file status per
// plug-in. `MRV_PLUGIN_VERDICTS`, an absolute path, names another file: the programs a test run
// starts share one.
#pragma once

#include "base/GCollection.h"
#include "base/GDynamicLinkLibrary.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "gui/RegistryManager.h"
#include "platform/mfc/afxapp.h"

#include <string>
#include <vector>

class PluginVerdicts;

/// A serious error (string 10000 of this library).
class GSystemException : public GLibraryException
{
public:
    explicit GSystemException(const char* text) : GLibraryException(text) {}
    GSystemException();
    ~GSystemException() override;
};

/// The plug-in libraries, owned.
class GLibraryList : public GCollection
{
public:
    GLibraryList() : GCollection(10, 10, true) {}
    ~GLibraryList() override;
    GDynamicLinkLibrary* at(long i) const
    {
        return static_cast<GDynamicLinkLibrary*>(GCollection::at(i));
    }

protected:
    void freeItem(void* item) override;
};

/// The recently used files, kept through the registry manager.
class GRecentFileList : public CRecentFileList
{
public:
    GRecentFileList(UINT start, LPCSTR section, LPCSTR entryFormat, int size,
                    int maxDisplayLength = 30);
    void ReadList() override;
    void WriteList() override;
};

/// Message-box request carried to the GUI thread.
struct GMessageBoxRequest
{
    const char* text;
    /// Null for the application's name.
    const char* caption;
    UINT type;
    UINT helpId;
    int result;
};

/// wParam of the WM_NULL that carries a GMessageBoxRequest.
#define GV_MESSAGE_BOX_REQUEST 1001

class GWinApp : public CWinApp
{
    DECLARE_DYNAMIC(GWinApp)
public:
    GWinApp();
    ~GWinApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    /// The loop; a library exception escaping it is shown and the loop
    /// entered again.
    int Run() override;
    /// Destroys suspended objects; at count 0 calls the idle objects, at
    /// higher counts sleeps until input arrives. Always TRUE.
    BOOL OnIdle(LONG count) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    /// Asked from a thread other than the main window's, the box is shown
    /// on the main window's thread and its answer returned.
    int DoCaptionedMessageBox(LPCSTR prompt, LPCSTR caption, UINT type, UINT promptId) override;
    void WinHelp(DWORD_PTR data, UINT command = 1) override;
    /// Only existing files; the list is saved at once.
    void AddToRecentFileList(LPCSTR pathName) override;

    void LoadStdProfileSettings(UINT count = 4);
    void SaveStdProfileSettings();

    /// Loads every file matching `mask` in the program folder, and, when
    /// `subfolder` is given, in that folder below it and every folder under
    /// it (depth first), then in the folders the redirection file gives
    /// for the mask. A file not seen before is first loaded in a child
    /// process (PluginVerdicts); one that does not load there, one built
    /// against another version of the libraries and a second file of a
    /// loaded plug-in's name are refused without being loaded here. Each
    /// refusal and failure is logged with its reason.
    virtual void load_external_modules(const char* mask, const char* subfolder);
    /// The version of the libraries, which a plug-in must be built against.
    static const char* library_version();
    const GLibraryList& external_modules() const { return m_libraries; }
    /// The folders the last load_external_modules searched, in order.
    const std::vector<GFile>& module_folders() const { return m_moduleFolders; }
    /// "path: reason" of each library that failed to load.
    const std::vector<GString>& module_failures() const { return m_moduleFailures; }

protected:
    virtual GFile help_file_for_window(HWND window);

private:
    /// Why the plug-in file must not be loaded; empty when it may.
    std::string plugin_refusal(const std::string& path, PluginVerdicts& verdicts) const;
    void note_module_failure(const GString& failure);
    static LRESULT CALLBACK MsgBoxHook(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK MsgBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void LoadStringFromResources(GCallBackReason, void* asked, void*);
    /// Makes the main window take message box requests of other threads;
    /// true once it does.
    bool routeMessageBoxes();

    HHOOK m_hook = nullptr;
    DWORD (*m_previousMainThread)() = nullptr; // restored on destruction
    LONG_PTR m_oldProc = 0;
    HWND m_subclassed = nullptr;
    GLibraryList m_libraries;
    RegistryManager m_registry;
    std::vector<GFile> m_moduleFolders;
    std::vector<GString> m_moduleFailures;
};

/// The framework's worker thread: runs fn(parameter) with library
/// exceptions shown; the start event is signalled once it runs (or at once
/// when it cannot be made).
class GWinThread : public CWinThread
{
    DECLARE_DYNCREATE(GWinThread)
public:
    typedef unsigned (*Function)(void*);
    GWinThread(Function fn, void* parameter, DWORD createFlags = 0,
               int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
               LPSECURITY_ATTRIBUTES attributes = nullptr);
    ~GWinThread() override;

    BOOL InitInstance() override { return TRUE; }
    int Run() override;
    HANDLE startEvent() const { return m_startEvent; }

protected:
    GWinThread();

private:
    Function m_function = nullptr;
    HANDLE m_startEvent = nullptr;
};
