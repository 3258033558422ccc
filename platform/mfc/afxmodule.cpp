/*
 * Keeps one process-wide record of the application object, its module handles and name, and the
 * chain of extension libraries, plus a current-thread pointer for each thread. Lookups build a
 * fresh list of modules from that record and stop at the first one that has the resource or
 * string. Extension libraries enter the chain when constructed and leave it when destroyed, so the
 * life of a CDynLinkLibrary decides whether its resources are found.
 */
#include "platform/mfc/afxmodule.h"

#include "platform/module.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
struct ModuleState
{
    std::recursive_mutex lock;
    CWinApp* app = nullptr;
    HINSTANCE instance = nullptr;
    HINSTANCE resource = nullptr;
    CString appName;
    // Search order: head first.
    std::vector<CDynLinkLibrary*> libraries;
};

ModuleState& State()
{
    static ModuleState* state = new ModuleState; // outlives every static destructor
    return *state;
}

thread_local CWinThread* tThread = nullptr;

// Its value is unused; only its address matters, which tells AfxGetFrameworkHandle the module this
// code was linked into.
int Anchor;
} // namespace

// ---- application state ----------------------------------------------------------------

CWinApp* AfxGetApp()
{
    return State().app;
}

void AfxSetApp(CWinApp* app)
{
    ModuleState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.app = app;
}

CWinThread* AfxGetThread()
{
    return tThread;
}
void AfxSetThread(CWinThread* thread)
{
    tThread = thread;
}

HINSTANCE AfxGetInstanceHandle()
{
    HINSTANCE h = State().instance;
    return h ? h : GetModuleHandleA(nullptr);
}

void AfxSetInstanceHandle(HINSTANCE module)
{
    State().instance = module;
}

HINSTANCE AfxGetResourceHandle()
{
    HINSTANCE h = State().resource;
    // Falls back in two steps: no resource handle gives the instance handle, and no instance
    // handle gives the program's module.
    return h ? h : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE module)
{
    State().resource = module;
}

LPCSTR AfxGetAppName()
{
    return State().appName;
}

void AfxSetAppName(LPCSTR name)
{
    ModuleState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.appName = name;
}

HINSTANCE AfxGetFrameworkHandle()
{
    return MrvModuleOfAddress(&Anchor);
}

// ---- search -------------------------------------------------------------------------------

namespace
{
/// The modules in search order.
std::vector<HINSTANCE> SearchOrder()
{
    // With resource handle R, libraries A then B registered, and a system library S, the order is
    // R, B, A, S, framework. The result is a copy, so the lock is not held while modules are
    // searched.
    ModuleState& s = State();
    std::vector<HINSTANCE> order;
    order.push_back(AfxGetResourceHandle());
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        // Libraries without a resource module are left out, since FindResourceA takes a null
        // module to mean the program itself.
        for (CDynLinkLibrary* lib : s.libraries)
            if (lib->m_hResource)
                order.push_back(lib->m_hResource);
    }
    order.push_back(AfxGetFrameworkHandle());
    return order;
}
} // namespace

HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type)
{
    for (HINSTANCE module : SearchOrder())
        if (FindResourceA(module, name, type))
            return module;
    // A result does not prove that the resource exists. The caller's own load call then fails on
    // this module and reports it.
    return AfxGetResourceHandle();
}

HINSTANCE AfxFindStringResourceHandle(UINT id)
{
    for (HINSTANCE module : SearchOrder())
        if (MrvFindString(module, id))
            return module;
    return nullptr;
}

LPCSTR AfxFindString(UINT id)
{
    for (HINSTANCE module : SearchOrder())
        if (const char* text = MrvFindString(module, id))
            return text;
    return nullptr;
}

int AfxLoadString(UINT id, LPSTR buffer, UINT maxLength)
{
    if (!buffer || maxLength == 0)
        return 0;
    buffer[0] = 0;
    const char* text = AfxFindString(id);
    if (!text)
        return 0;
    // One byte is kept for the terminator: with maxLength 5, "Cancel" is cut to "Canc" and 4 is
    // returned.
    size_t n = std::min(strlen(text), size_t(maxLength - 1));
    memcpy(buffer, text, n);
    buffer[n] = 0;
    return int(n);
}

// ---- extension libraries ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module)
{
    if (!module)
        return FALSE;
    state.hModule = module;
    state.hResource = module;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all)
{
    ModuleState& s = State();
    // The matches are collected first because each delete runs ~CDynLinkLibrary, which erases from
    // s.libraries and would invalidate a loop over it. Since they are deleted here, the library
    // objects must come from new.
    std::vector<CDynLinkLibrary*> doomed;
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        for (CDynLinkLibrary* lib : s.libraries)
            if (all || lib->m_hModule == state.hModule)
                doomed.push_back(lib);
    }
    for (CDynLinkLibrary* lib : doomed)
        delete lib;
    state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(system)
{
    // The handles are copied from the state, so AfxInitExtensionModule has to fill it before this
    // constructor runs.
    Join();
}

CDynLinkLibrary::CDynLinkLibrary(HINSTANCE module, HINSTANCE resource)
    : m_hModule(module), m_hResource(resource), m_bSystem(FALSE)
{
    Join();
}

// Needs m_bSystem set already. Ordinary libraries go to the front and system ones to the back, so
// the two groups never mix, and system libraries keep their order of registration.
void CDynLinkLibrary::Join()
{
    ModuleState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (m_bSystem)
        s.libraries.push_back(this);
    else
    {
        // The newest library is searched first.
        s.libraries.insert(s.libraries.begin(), this);
    }
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    ModuleState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.libraries.erase(std::remove(s.libraries.begin(), s.libraries.end(), this), s.libraries.end());
}

int AfxGetExtensionLibraries(CDynLinkLibrary** libraries, int max)
{
    // Counts the whole chain even when the array is too small: with 3 libraries and max 2, two are
    // written and 3 is returned. A null array just asks for the count.
    ModuleState& s = State();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    int n = 0;
    for (CDynLinkLibrary* lib : s.libraries)
    {
        if (n < max && libraries)
            libraries[n] = lib;
        ++n;
    }
    return n;
}
