// Automation objects of an in-process server: a command target reached
// through IDispatch by the methods of its dispatch map, and the module's
// locks that decide whether the server may unload.
//
// A dispatch map names each method and its dispatch id; its arguments are
// automation strings handed to the method as 8-bit strings, its result a
// 32-bit integer or nothing:
//
//     class CServer : public COleDispatchTarget
//     {
//         long Go(LPCSTR session);
//         DECLARE_DISPATCH_MAP()
//     };
//     BEGIN_DISPATCH_MAP(CServer)
//         DISP_FUNCTION_ID(CServer, "Go", 1, Go)
//     END_DISPATCH_MAP()
//
// An object starts with one reference, which the factory that makes it
// hands on; the last Release calls OnFinalRelease, which deletes it.
//
// `COleObjectFactory` with a class id, a run-time class and a prog id hands out its `IClassFactory`
// through `AfxDllGetClassObject`, and `UpdateRegistryAll` writes (or removes whole) the registry
// entries of an in-process automation class: the prog id with its `CLSID`, and the class key with
// `ProgID` and `InprocServer32` (the path of the module that holds the factory).
// `AfxOleLockApp`/`AfxOleUnlockApp` count the locks that objects and `LockServer` take, and
// `AfxDllCanUnloadNow` answers `S_OK` when none is held (one count for the process). A module's
// type library travels as its resource "TYPELIB" 1 in a text layout of its own, which nothing here
// reads.
#pragma once

#include "platform/com.h"
#include "platform/mfc/afxcmd.h"

#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>

class COleDispatchTarget;

struct AFX_DISPMAP_ENTRY
{
    LPCSTR name; // null ends the map
    DISPID id;
    HRESULT (*call)(COleDispatchTarget* target, const DISPPARAMS* params, VARIANT* result);
};

/// The 8-bit form of an automation string (the C run time's conversion;
/// characters it cannot convert pass as their low byte).
std::string AfxNarrowString(const OLECHAR* text);

class COleDispatchTarget : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDispatchTarget)
public:
    COleDispatchTarget();
    ~COleDispatchTarget() override;

    /// Nothing more to do here: every such target answers automation.
    void EnableAutomation() {}
    /// The object's IDispatch, with one more reference when asked.
    IDispatch* GetIDispatch(BOOL addRef);
    ULONG ExternalAddRef();
    ULONG ExternalRelease();
    /// IUnknown, IDispatch and the interface map's own interface.
    HRESULT ExternalQueryInterface(REFIID iid, void** object);
    /// After the last Release: deletes the object.
    virtual void OnFinalRelease();

    virtual const AFX_DISPMAP_ENTRY* GetDispatchMap() const = 0;
    /// The dispatch interface that the interface map answers with IDispatch.
    virtual const IID* GetDispatchInterface() const { return nullptr; }

private:
    struct XDispatch final : IDispatch
    {
        COleDispatchTarget* owner = nullptr;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, void** info) override;
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count,
                                                LCID locale, DISPID* ids) override;
        HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                         DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                         UINT* argumentError) override;
    };
    XDispatch m_xDispatch;
    ULONG m_dwRef = 1;
};

/// The module locks that objects and LockServer take; a server may unload
/// when none is held.
void AfxOleLockApp();
void AfxOleUnlockApp();
BOOL AfxOleCanExitApp();
/// S_OK when no lock is held, else S_FALSE.
HRESULT AfxDllCanUnloadNow();
/// The class factory registered for the class id;
/// CLASS_E_CLASSNOTAVAILABLE for any other.
HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object);

namespace afxdisp
{
template <class T> struct Method;
template <class T, class R, class... Args> struct Method<R (T::*)(Args...)>
{
    using Target = T;
    using Result = R;
    static constexpr std::size_t kArguments = sizeof...(Args);
};

/// Calls the method with the strings of the arguments (the last one first
/// in `params`); DISP_E_BADPARAMCOUNT and DISP_E_TYPEMISMATCH otherwise.
template <auto M>
HRESULT Call(COleDispatchTarget* target, const DISPPARAMS* params, VARIANT* result)
{
    using Info = Method<decltype(M)>;
    constexpr std::size_t n = Info::kArguments;
    const UINT given = params ? params->cArgs : 0;
    if (given != n)
        return DISP_E_BADPARAMCOUNT;
    std::string texts[n + 1];
    for (std::size_t i = 0; i < n; ++i)
    {
        const VARIANTARG& argument = params->rgvarg[n - 1 - i];
        if (argument.vt != VT_BSTR)
            return DISP_E_TYPEMISMATCH;
        texts[i] = AfxNarrowString(argument.bstrVal);
    }
    auto* self = static_cast<typename Info::Target*>(target);
    auto invoke = [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        return (self->*M)(texts[I].c_str()...);
    };
    if constexpr (std::is_void_v<typename Info::Result>)
    {
        invoke(std::make_index_sequence<n>());
        if (result)
            VariantInit(result);
    }
    else
    {
        const LONG value = LONG(invoke(std::make_index_sequence<n>()));
        if (result)
        {
            VariantInit(result);
            result->vt = VT_I4;
            result->lVal = value;
        }
    }
    return S_OK;
}
} // namespace afxdisp

#define DECLARE_DISPATCH_MAP() const AFX_DISPMAP_ENTRY* GetDispatchMap() const override;
#define BEGIN_DISPATCH_MAP(theClass)                                                               \
    const AFX_DISPMAP_ENTRY* theClass::GetDispatchMap() const                                      \
    {                                                                                              \
        static const AFX_DISPMAP_ENTRY entries[] = {
#define DISP_FUNCTION_ID(theClass, name, id, method) {name, id, &afxdisp::Call<&theClass::method>},
#define END_DISPATCH_MAP()                                                                         \
    {                                                                                              \
        nullptr, 0, nullptr                                                                        \
    }                                                                                              \
    }                                                                                              \
    ;                                                                                              \
    return entries;                                                                                \
    }
