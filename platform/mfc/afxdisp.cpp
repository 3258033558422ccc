// Automation targets, module locks and the class factories of in-process
// servers.
#include "platform/mfc/afxdisp.h"

#include "platform/mfc/afxdoc.h"
#include "platform/module.h"
#include "platform/registry.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <strings.h>
#include <vector>

namespace
{
std::atomic<long> g_locks{0};
constexpr int kGuidText = 39;
constexpr DWORD kPathSize = 4096;

std::mutex& FactoryLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::vector<COleObjectFactory*>& Factories()
{
    static auto* factories = new std::vector<COleObjectFactory*>;
    return *factories;
}

bool SetText(const std::string& key, LPCSTR name, const std::string& value)
{
    HKEY opened = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG set =
        RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD(value.size() + 1));
    RegCloseKey(opened);
    return set == ERROR_SUCCESS;
}

/// Deletes the key and every key below it.
void DeleteTree(const std::string& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return;
    std::vector<std::string> children;
    char name[256];
    for (DWORD i = 0;; ++i)
    {
        DWORD size = sizeof name;
        if (RegEnumKeyExA(opened, i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        children.emplace_back(name);
    }
    RegCloseKey(opened);
    for (const std::string& child : children)
        DeleteTree(key + "\\" + child);
    RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
}
} // namespace

std::string AfxNarrowString(const OLECHAR* text)
{
    std::string out;
    if (!text)
        return out;
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (; *text; ++text)
    {
        const std::size_t n = std::wcrtomb(bytes, *text, &state);
        if (n == std::size_t(-1))
        {
            out += char(*text);
            state = std::mbstate_t{};
        }
        else
            out.append(bytes, n);
    }
    return out;
}

// ---- automation targets ---------------------------------------------------------------
IMPLEMENT_DYNAMIC(COleDispatchTarget, CCmdTarget)

COleDispatchTarget::COleDispatchTarget()
{
    m_xDispatch.owner = this;
}

COleDispatchTarget::~COleDispatchTarget() = default;

IDispatch* COleDispatchTarget::GetIDispatch(BOOL addRef)
{
    if (addRef)
        ExternalAddRef();
    return &m_xDispatch;
}

ULONG COleDispatchTarget::ExternalAddRef()
{
    return ++m_dwRef;
}

ULONG COleDispatchTarget::ExternalRelease()
{
    if (m_dwRef == 0)
        return 0;
    const ULONG left = --m_dwRef;
    if (left == 0)
        OnFinalRelease();
    return left;
}

HRESULT COleDispatchTarget::ExternalQueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    const IID* own = GetDispatchInterface();
    if (iid == IID_IUnknown || iid == IID_IDispatch || (own && iid == *own))
    {
        *object = &m_xDispatch;
        ExternalAddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

void COleDispatchTarget::OnFinalRelease()
{
    delete this;
}

HRESULT COleDispatchTarget::XDispatch::QueryInterface(REFIID iid, void** object)
{
    return owner->ExternalQueryInterface(iid, object);
}

ULONG COleDispatchTarget::XDispatch::AddRef()
{
    return owner->ExternalAddRef();
}

ULONG COleDispatchTarget::XDispatch::Release()
{
    return owner->ExternalRelease();
}

HRESULT COleDispatchTarget::XDispatch::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT COleDispatchTarget::XDispatch::GetTypeInfo(UINT, LCID, void** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT COleDispatchTarget::XDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                     DISPID* ids)
{
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i)
    {
        ids[i] = DISPID_UNKNOWN;
        const std::string name = AfxNarrowString(names[i]);
        for (const AFX_DISPMAP_ENTRY* entry = owner->GetDispatchMap(); entry->name; ++entry)
            if (i == 0 && strcasecmp(entry->name, name.c_str()) == 0)
                ids[i] = entry->id;
        if (ids[i] == DISPID_UNKNOWN)
            result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

HRESULT COleDispatchTarget::XDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags,
                                              DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                              UINT*)
{
    if (!(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    for (const AFX_DISPMAP_ENTRY* entry = owner->GetDispatchMap(); entry->name; ++entry)
        if (entry->id == id)
            return entry->call(owner, params, result);
    return DISP_E_MEMBERNOTFOUND;
}

// ---- module locks -------------------------------------------------------------------------
void AfxOleLockApp()
{
    ++g_locks;
}

void AfxOleUnlockApp()
{
    if (g_locks > 0)
        --g_locks;
}

BOOL AfxOleCanExitApp()
{
    return g_locks == 0;
}

HRESULT AfxDllCanUnloadNow()
{
    return AfxOleCanExitApp() ? S_OK : S_FALSE;
}

HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    COleObjectFactory* factory = COleObjectFactory::Find(clsid);
    if (!factory)
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory->GetClassFactory()->QueryInterface(iid, object);
}

// ---- class factories ------------------------------------------------------------------------
COleObjectFactory::COleObjectFactory(REFCLSID clsid, CRuntimeClass* runtimeClass,
                                     BOOL multiInstance, LPCSTR progId)
    : m_clsid(clsid), m_pRuntimeClass(runtimeClass), m_bMultiInstance(multiInstance),
      m_progId(progId ? progId : "")
{
    m_xClassFactory.owner = this;
    std::lock_guard<std::mutex> lock(FactoryLock());
    Factories().push_back(this);
}

COleObjectFactory::~COleObjectFactory()
{
    std::lock_guard<std::mutex> lock(FactoryLock());
    auto& factories = Factories();
    factories.erase(std::remove(factories.begin(), factories.end(), this), factories.end());
}

COleObjectFactory* COleObjectFactory::Find(REFCLSID clsid)
{
    std::lock_guard<std::mutex> lock(FactoryLock());
    for (COleObjectFactory* factory : Factories())
        if (factory->m_pRuntimeClass && factory->m_clsid == clsid)
            return factory;
    return nullptr;
}

BOOL COleObjectFactory::Register()
{
    m_registered = TRUE;
    return TRUE;
}

void COleObjectFactory::Revoke()
{
    m_registered = FALSE;
}

BOOL COleObjectFactory::RegisterAll()
{
    std::lock_guard<std::mutex> lock(FactoryLock());
    for (COleObjectFactory* factory : Factories())
        factory->Register();
    return TRUE;
}

void COleObjectFactory::RevokeAll()
{
    std::lock_guard<std::mutex> lock(FactoryLock());
    for (COleObjectFactory* factory : Factories())
        factory->Revoke();
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL registerIt)
{
    std::vector<COleObjectFactory*> factories;
    {
        std::lock_guard<std::mutex> lock(FactoryLock());
        factories = Factories();
    }
    BOOL all = TRUE;
    for (COleObjectFactory* factory : factories)
        if (!factory->UpdateRegistry(registerIt))
            all = FALSE;
    return all;
}

BOOL COleObjectFactory::UpdateRegistry(BOOL registerIt)
{
    if (!m_pRuntimeClass || m_progId.IsEmpty())
        return TRUE;
    char id[kGuidText];
    MrvGuidToString(m_clsid, id, kGuidText);
    const std::string progId = static_cast<LPCSTR>(m_progId);
    const std::string classKey = std::string("CLSID\\") + id;
    if (!registerIt)
    {
        DeleteTree(progId);
        DeleteTree(classKey);
        return TRUE;
    }
    char path[kPathSize] = {};
    GetModuleFileNameA(MrvModuleOfAddress(this), path, kPathSize);
    const std::string name = m_pRuntimeClass->m_lpszClassName;
    const bool written =
        SetText(progId, nullptr, name) && SetText(progId + "\\CLSID", nullptr, id) &&
        SetText(classKey, nullptr, name) && SetText(classKey + "\\ProgID", nullptr, progId) &&
        SetText(classKey + "\\InprocServer32", nullptr, path);
    return written ? TRUE : FALSE;
}

CCmdTarget* COleObjectFactory::OnCreateObject()
{
    CObject* made = m_pRuntimeClass ? m_pRuntimeClass->CreateObject() : nullptr;
    auto* target = dynamic_cast<CCmdTarget*>(made);
    if (made && !target)
        delete made;
    return target;
}

HRESULT COleObjectFactory::XClassFactory::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory)
    {
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT COleObjectFactory::XClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    CCmdTarget* made = owner->OnCreateObject();
    auto* target = dynamic_cast<COleDispatchTarget*>(made);
    if (!target)
    {
        delete made;
        return E_OUTOFMEMORY;
    }
    const HRESULT answered = target->ExternalQueryInterface(iid, object);
    target->ExternalRelease(); // the caller's reference is the only one left
    return answered;
}

HRESULT COleObjectFactory::XClassFactory::LockServer(BOOL lock)
{
    if (lock)
        AfxOleLockApp();
    else
        AfxOleUnlockApp();
    return S_OK;
}
