// The application's modules: its instance and resource handles, the chain
// of extension libraries, and resource and string search over them.
//
// Resources and strings are searched in this order: the resource handle
// (the application's module unless AfxSetResourceHandle changed it), then
// each extension library in chain order (the library registered last comes
// first, system libraries after all others), then the framework's own
// strings (the standard prompts and command texts).
//
// An extension library registers itself from its entry point:
//
//     static AFX_EXTENSION_MODULE extensionModule;
//     static BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
//     {
//         if (reason == DLL_PROCESS_ATTACH)
//         {
//             if (!AfxInitExtensionModule(extensionModule, module))
//                 return FALSE;
//             new CDynLinkLibrary(extensionModule);
//         }
//         else if (reason == DLL_PROCESS_DETACH)
//             AfxTermExtensionModule(extensionModule);
//         return TRUE;
//     }
//     MRV_DLL_ENTRY(DllMain)
#pragma once

#include "platform/mfc/afxcmd.h"
#include "platform/mfc/afxstring.h"

class CWinApp;
class CWinThread;

/// The application object (null before one is constructed).
CWinApp* AfxGetApp();
/// The thread object of the calling thread: its CWinThread, or the
/// application on the thread that runs it; null elsewhere.
CWinThread* AfxGetThread();
/// The application's module: set by AfxWinInit, by default the module that
/// holds the application object, else the program.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
LPCSTR AfxGetAppName();
/// The module of this framework (holds its standard strings).
HINSTANCE AfxGetFrameworkHandle();

/// The first module of the search order that has the resource; the
/// resource handle when none has it.
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);
/// The first module of the search order whose string table has `id`; null
/// when none.
HINSTANCE AfxFindStringResourceHandle(UINT id);
/// The text of string `id` in search order; null when absent.
LPCSTR AfxFindString(UINT id);
/// Copies string `id` (cut to maxLength - 1); returns its length, 0 and an
/// empty buffer when absent.
int AfxLoadString(UINT id, LPSTR buffer, UINT maxLength = 256);

/// Through the application's DoMessageBox (owner, caption and the help id
/// handled there); a plain message box when there is no application.
int AfxMessageBox(LPCSTR text, UINT type = 0, UINT helpId = 0);
/// String `promptId`; its help id is the prompt id unless given.
int AfxMessageBox(UINT promptId, UINT type = 0, UINT helpId = UINT(-1));

struct AFX_EXTENSION_MODULE
{
    BOOL bInitialized = FALSE;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr;
};

/// Records the module; FALSE for a null module.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
/// Deletes the module's CDynLinkLibrary objects (every one with all).
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

/// One extension library in the resource chain, for as long as it lives.
class CDynLinkLibrary : public CCmdTarget
{
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
    CDynLinkLibrary(HINSTANCE module, HINSTANCE resource);
    ~CDynLinkLibrary() override;

    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;

private:
    void Join();
};

/// The chain in search order (a snapshot).
int AfxGetExtensionLibraries(CDynLinkLibrary** libraries, int max);

// ---- used by the application and thread objects -------------------------------------------
void AfxSetApp(CWinApp* app);
void AfxSetInstanceHandle(HINSTANCE module);
void AfxSetAppName(LPCSTR name);
void AfxSetThread(CWinThread* thread);
