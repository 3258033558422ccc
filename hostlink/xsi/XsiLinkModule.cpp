// XsiLink, the in-process automation server that XSI loads: the module's
// application object, the server object "XsiLink.XsiLinkServer" whose
// seven methods forward to the one link client, its class factory, and
// the module's exports.
#include "hostlink/xsi/XsiLink.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxdisp.h"
#include "platform/mfc/afxdoc.h"
#include "platform/module.h"

#define XSILINK_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
/// {C3DBFAD3-5614-46D4-AC01-7BF239B5E1B2}
constexpr IID IID_IXsiLinkServer = {
    0xC3DBFAD3, 0x5614, 0x46D4, {0xAC, 0x01, 0x7B, 0xF2, 0x39, 0xB5, 0xE1, 0xB2}};
/// {DE32AF93-39BC-466A-91F4-FA5E7F594B6C}
constexpr CLSID CLSID_XsiLinkServer = {
    0xDE32AF93, 0x39BC, 0x466A, {0x91, 0xF4, 0xFA, 0x5E, 0x7F, 0x59, 0x4B, 0x6C}};
constexpr const char* kProgId = "XsiLink.XsiLinkServer";
} // namespace

class CXsiLinkApp : public CWinApp
{
public:
    BOOL InitInstance() override;
    int ExitInstance() override;
};

/// The automation object: no state of its own; one module lock while it
/// lives.
class CXsiLinkServer : public COleDispatchTarget
{
    DECLARE_DYNCREATE(CXsiLinkServer)
public:
    CXsiLinkServer();
    ~CXsiLinkServer() override;
    const IID* GetDispatchInterface() const override { return &IID_IXsiLinkServer; }

    long Go(const char* session, const char* password, const char* uid, const char* server);
    void Logout();
    long ServerUI();
    long Test1(const char* parameter);
    long Test2(const char* parameter);
    long Test3(const char* parameter);
    long IsConnected();

    DECLARE_DISPATCH_MAP()
};

// The module's objects, made in this order and destroyed in reverse.
CXsiLinkApp theApp;
XsiLink g_xsiLink;
SUSSupportForSI3D g_units;
COleObjectFactory g_factory(CLSID_XsiLinkServer, RUNTIME_CLASS(CXsiLinkServer), FALSE, kProgId);

IMPLEMENT_DYNCREATE(CXsiLinkServer, COleDispatchTarget)

BEGIN_DISPATCH_MAP(CXsiLinkServer)
DISP_FUNCTION_ID(CXsiLinkServer, "Go", 1, Go)
DISP_FUNCTION_ID(CXsiLinkServer, "Logout", 2, Logout)
DISP_FUNCTION_ID(CXsiLinkServer, "ServerUI", 3, ServerUI)
DISP_FUNCTION_ID(CXsiLinkServer, "Test1", 4, Test1)
DISP_FUNCTION_ID(CXsiLinkServer, "Test2", 5, Test2)
DISP_FUNCTION_ID(CXsiLinkServer, "Test3", 6, Test3)
DISP_FUNCTION_ID(CXsiLinkServer, "IsConnected", 7, IsConnected)
END_DISPATCH_MAP()

CXsiLinkServer::CXsiLinkServer()
{
    EnableAutomation();
    AfxOleLockApp();
}

CXsiLinkServer::~CXsiLinkServer()
{
    AfxOleUnlockApp();
}

long CXsiLinkServer::Go(const char* session, const char* password, const char* uid,
                        const char* server)
{
    return g_xsiLink.Go(session, password, uid, server);
}

void CXsiLinkServer::Logout()
{
    g_xsiLink.Logout();
}

long CXsiLinkServer::ServerUI()
{
    return g_xsiLink.StartLinkUI();
}

long CXsiLinkServer::Test1(const char* parameter)
{
    return g_xsiLink.Test1(parameter);
}

long CXsiLinkServer::Test2(const char* parameter)
{
    return g_xsiLink.Test2(parameter);
}

long CXsiLinkServer::Test3(const char* parameter)
{
    return g_xsiLink.Test3(parameter);
}

long CXsiLinkServer::IsConnected()
{
    return g_xsiLink.IsAttached() ? 1 : 0;
}

BOOL CXsiLinkApp::InitInstance()
{
    COleObjectFactory::RegisterAll();
    SetXsiLinkInstance(m_hInstance);
    CreateMessageWindow();
    return TRUE;
}

int CXsiLinkApp::ExitInstance()
{
    // A module freed without being asked (after its registration) takes
    // its window along.
    if (g_xsiLink.messageWindow)
        DestroyMessageWindow();
    return 0;
}

namespace
{
BOOL WINAPI XsiLinkMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        theApp.m_hInstance = module;
        return theApp.InitInstance();
    }
    if (reason == DLL_PROCESS_DETACH)
        theApp.ExitInstance();
    return TRUE;
}
} // namespace
MRV_DLL_ENTRY(XsiLinkMain)

XSILINK_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object)
{
    return AfxDllGetClassObject(clsid, iid, object);
}

XSILINK_EXPORT HRESULT DllCanUnloadNow()
{
    const HRESULT answer = AfxDllCanUnloadNow();
    // A module that stays loaded keeps carrying notifications.
    if (answer == S_OK)
        DestroyMessageWindow();
    return answer;
}

XSILINK_EXPORT HRESULT DllRegisterServer()
{
    COleObjectFactory::UpdateRegistryAll(TRUE);
    return S_OK;
}

XSILINK_EXPORT HRESULT DllUnregisterServer()
{
    COleObjectFactory::UpdateRegistryAll(FALSE);
    return S_OK;
}

// XSI finds its update entry by name and takes a status object back.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
/// XSI's update entry: success, nothing read, nothing done.
XSILINK_EXPORT XSI::CStatus XsiLink_Update(XSI::CRef&)
{
    return XSI::CStatus(XSI::CStatus::OK);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
