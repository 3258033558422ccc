// The component object model's subset that in-process automation servers
// and their hosts use: the base interfaces, automation strings and values,
// identifiers in their registry form, and object creation.
//
// CoCreateInstance and CoGetClassObject look first in the table of class
// objects that the process itself offers (CoRegisterClassObject), then in
// the registry: HKEY_CLASSES_ROOT\`CLSID`\{id}\InprocServer32 names the
// module, which is loaded once and asked through its DllGetClassObject.
// CoFreeUnusedLibraries asks each module loaded so whether it can unload
// (DllCanUnloadNow) and frees those that answer S_OK. Apartments are not
// kept: every interface is called on the thread that calls it, and
// CoInitialize only counts.
//
// Automation strings (`BSTR`) are wide strings of the C run time
// (wchar_t), their length kept before the first character. Type libraries
// and type information are not offered: IDispatch answers names
// (GetIDsOfNames) and calls by dispatch id (Invoke), with the arguments of
// `DISPPARAMS` in reverse order as usual.
#pragma once

#include "platform/rpc.h"
#include "platform/windef.h"

#include <cwchar>

typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

typedef wchar_t OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;
typedef DWORD LCID;
typedef LONG DISPID;
typedef unsigned short VARTYPE;

#define STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3L)
#define CO_E_DLLNOTFOUND ((HRESULT)0x800401F8L)
#define CO_E_ERRORINDLL ((HRESULT)0x800401F9L)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003L)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005L)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006L)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000EL)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_ALL 0x17
#define REGCLS_SINGLEUSE 0
#define REGCLS_MULTIPLEUSE 1

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPID_UNKNOWN (-1)
#define LOCALE_USER_DEFAULT 0x0400

inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b)
{
    return !(a == b);
}
inline BOOL IsEqualGUID(REFGUID a, REFGUID b)
{
    return a == b;
}
#define IsEqualIID IsEqualGUID
#define IsEqualCLSID IsEqualGUID

extern const IID IID_NULL;
extern const IID IID_IUnknown;
extern const IID IID_IClassFactory;
extern const IID IID_IDispatch;

/// The registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case
/// hex) with its NUL: 39 characters; 0 when the buffer is shorter.
int StringFromGUID2(REFGUID guid, LPOLESTR text, int size);
/// The same in 8-bit characters.
int MrvGuidToString(REFGUID guid, char* text, int size);
/// Reads the registry form (braces required, hex of any case);
/// CO_E_CLASSSTRING for any other text.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
HRESULT MrvGuidFromString(const char* text, GUID* guid);
/// HKEY_CLASSES_ROOT\<progId>\CLSID; REGDB_E_CLASSNOTREG (and a zero id)
/// when the prog id is not registered or its id is no identifier.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);

// ---- interfaces ------------------------------------------------------------------------
struct IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid,
                                                     void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

// ---- automation strings and values -----------------------------------------------------
/// Null for a null text.
BSTR SysAllocString(const OLECHAR* text);
/// `length` characters (any, NUL among them) and a NUL after them.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
/// The length in characters; 0 for a null string.
UINT SysStringLen(BSTR text);

#define VT_EMPTY 0
#define VT_I4 3
#define VT_BSTR 8
#define VT_BYREF 0x4000

typedef struct tagVARIANT
{
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union
    {
        LONG lVal;
        BSTR bstrVal;
        LONG* plVal;
        BSTR* pbstrVal;
    };
} VARIANT, VARIANTARG;

void VariantInit(VARIANTARG* value);
/// Frees an owned string and leaves VT_EMPTY.
HRESULT VariantClear(VARIANTARG* value);

typedef struct tagDISPPARAMS
{
    VARIANTARG* rgvarg; // the last argument first
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

typedef struct tagEXCEPINFO
{
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    HRESULT scode;
} EXCEPINFO;

struct IDispatch : IUnknown
{
    /// 0: no type information is offered.
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, void** info) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count,
                                                    LCID locale, DISPID* ids) = 0;
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                             DISPPARAMS* params, VARIANT* result,
                                             EXCEPINFO* exception, UINT* argumentError) = 0;

protected:
    ~IDispatch() = default;
};

// ---- creation -------------------------------------------------------------------------
typedef HRESULT(STDMETHODCALLTYPE* LPFNGETCLASSOBJECT)(REFCLSID clsid, REFIID iid, LPVOID* object);
typedef HRESULT(STDMETHODCALLTYPE* LPFNCANUNLOADNOW)();

/// Counts the calling thread's initialisations; S_FALSE after the first.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
/// The class object of the table, else of the registered module:
/// REGDB_E_CLASSNOTREG without an entry, CO_E_DLLNOTFOUND when the module
/// does not load, CO_E_ERRORINDLL without its DllGetClassObject, else what
/// that answers.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID reserved, REFIID iid,
                         LPVOID* object);
/// Creates through the class factory; what CoGetClassObject or
/// CreateInstance answers.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid,
                         LPVOID* object);
/// Offers the object (held until revoked) under the class id to this
/// process's creations.
HRESULT CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN object, DWORD context, DWORD flags,
                              LPDWORD cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
/// Frees every module that CoGetClassObject loaded and whose
/// DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();
