// Identifiers, automation strings and values, and object creation through
// the process's own table and the registry.
#include "platform/com.h"

#include "platform/module.h"
#include "platform/registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

// Converts class identifiers to and from text, allocates counted strings and clears variants, and
// finds class objects. CoCreateInstance asks CoGetClassObject for a factory; that looks first
// among the objects given to CoRegisterClassObject, then reads the class's InprocServer32 module
// from the registry, loads it and calls its DllGetClassObject. Offered objects and loaded modules
// share one ComState behind a single mutex, while CoInitialize counts per thread. Modules are
// loaded, and their exported functions called, with that mutex free.
const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace
{
// Two braces, four hyphens and 32 hex digits make 38 characters.
constexpr int kGuidText = 39; // with the NUL
constexpr std::size_t kKeyText = 256;

struct ComState
{
    std::mutex lock;
    // Keyed by cookie. An entry holds the reference CoRegisterClassObject took, which
    // CoRevokeClassObject gives back.
    std::map<DWORD, std::pair<CLSID, IUnknown*>> offered;
    DWORD nextCookie = 1;
    // Two classes served by the same path share one load and one handle.
    std::map<std::string, HMODULE> servers; // module path -> loaded module
};

ComState& State()
{
    static ComState* state = new ComState; // outlives every module's destructors
    return *state;
}

thread_local int t_initialised = 0;

// Builds the number digit by digit: "1F" gives 1 * 16 + 15 = 31. The caller must have checked that
// `digits` characters exist; after a false return `value` holds a partial result.
bool ReadHex(const char* text, int digits, unsigned long long& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i)
    {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + unsigned(digit);
    }
    return true;
}

std::string Narrow(LPCOLESTR text)
{
    std::string out;
    // Null text yields an empty string, which MrvGuidFromString then refuses by its length.
    for (; text && *text; ++text)
        out += char(*text);
    return out;
}

/// The InprocServer32 module of the class; empty when none is registered.
std::string ServerPath(REFCLSID clsid)
{
    char id[kGuidText];
    MrvGuidToString(clsid, id, kGuidText);
    const std::string key = std::string("CLSID\\") + id + "\\InprocServer32";
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return {};
    char path[kKeyText * 4] = {};
    // One byte is held back, so the zeroed buffer still ends in a NUL when the stored value has
    // none.
    DWORD size = sizeof path - 1, type = 0;
    const LONG read =
        RegQueryValueExA(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(opened);
    // A value of another type, or one too long for the buffer, counts as no server at all.
    return read == ERROR_SUCCESS && type == REG_SZ ? std::string(path) : std::string();
}
} // namespace

int MrvGuidToString(REFGUID g, char* text, int size)
{
    if (!text || size < kGuidText)
        return 0;
    // The first two bytes of Data4 form the fourth group and the other six the last: IID_IUnknown
    // prints as {00000000-0000-0000-C000-000000000046}.
    std::snprintf(text, std::size_t(size), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  unsigned(g.Data1), unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return kGuidText;
}

int StringFromGUID2(REFGUID guid, LPOLESTR text, int size)
{
    char narrow[kGuidText];
    if (!text || size < kGuidText || !MrvGuidToString(guid, narrow, kGuidText))
        return 0;
    for (int i = 0; i < kGuidText; ++i)
        text[i] = OLECHAR(static_cast<unsigned char>(narrow[i]));
    return kGuidText;
}

HRESULT MrvGuidFromString(const char* text, GUID* guid)
{
    if (!guid)
        return E_INVALIDARG;
    *guid = IID_NULL;
    // The length is tested before the fixed positions, so every index used from here on lies
    // inside the text.
    if (!text || std::strlen(text) != kGuidText - 1 || text[0] != '{' || text[37] != '}' ||
        text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-')
        return CO_E_CLASSSTRING;
    unsigned long long part = 0;
    // Parsed into a local, so text that fails halfway leaves the caller with IID_NULL and not with
    // half an identifier.
    GUID read{};
    if (!ReadHex(text + 1, 8, part))
        return CO_E_CLASSSTRING;
    read.Data1 = DWORD(part);
    if (!ReadHex(text + 10, 4, part))
        return CO_E_CLASSSTRING;
    read.Data2 = WORD(part);
    if (!ReadHex(text + 15, 4, part))
        return CO_E_CLASSSTRING;
    read.Data3 = WORD(part);
    // Where the byte pairs of Data4 start; the step from 22 to 25 skips the hyphen at 24.
    const int offsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i)
    {
        if (!ReadHex(text + offsets[i], 2, part))
            return CO_E_CLASSSTRING;
        read.Data4[i] = BYTE(part);
    }
    *guid = read;
    return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    return MrvGuidFromString(Narrow(text).c_str(), clsid);
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (!clsid)
        return E_INVALIDARG;
    *clsid = IID_NULL;
    const std::string key = Narrow(progId) + "\\CLSID";
    HKEY opened = nullptr;
    if (!progId ||
        RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return REGDB_E_CLASSNOTREG;
    char id[kGuidText + 1] = {};
    DWORD size = sizeof id - 1, type = 0;
    const LONG read =
        RegQueryValueExA(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(id), &size);
    RegCloseKey(opened);
    // MrvGuidFromString resets its output on failure, so the caller gets either the class or
    // IID_NULL.
    if (read != ERROR_SUCCESS || type != REG_SZ || FAILED(MrvGuidFromString(id, clsid)))
        return REGDB_E_CLASSNOTREG;
    return S_OK;
}

// ---- strings and values ----------------------------------------------------------------
BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // One block holds a UINT count, the characters and a closing NUL. The caller gets the address
    // just past the count, which is in characters, not bytes.
    void* block = std::malloc(sizeof(UINT) + (std::size_t(length) + 1) * sizeof(OLECHAR));
    if (!block)
        return nullptr;
    *static_cast<UINT*>(block) = length;
    BSTR string = reinterpret_cast<BSTR>(static_cast<char*>(block) + sizeof(UINT));
    if (text)
        std::memcpy(string, text, length * sizeof(OLECHAR));
    else
        std::memset(string, 0, length * sizeof(OLECHAR));
    string[length] = 0;
    return string;
}

BSTR SysAllocString(const OLECHAR* text)
{
    return text ? SysAllocStringLen(text, UINT(std::wcslen(text))) : nullptr;
}

void SysFreeString(BSTR text)
{
    // Steps back over the count to the address malloc returned; a pointer from another allocator
    // must not come here.
    if (text)
        std::free(reinterpret_cast<char*>(text) - sizeof(UINT));
}

// Reads the stored count, so NULs inside the text are included.
UINT SysStringLen(BSTR text)
{
    return text ? *reinterpret_cast<UINT*>(reinterpret_cast<char*>(text) - sizeof(UINT)) : 0;
}

void VariantInit(VARIANTARG* value)
{
    if (!value)
        return;
    std::memset(value, 0, sizeof *value);
    value->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* value)
{
    if (!value)
        return E_INVALIDARG;
    // The string is freed before VariantInit wipes the pointer to it.
    if (value->vt == VT_BSTR)
        SysFreeString(value->bstrVal);
    VariantInit(value);
    return S_OK;
}

// ---- creation ---------------------------------------------------------------------------
HRESULT CoInitialize(LPVOID)
{
    // The first call on a thread answers S_OK and nested ones S_FALSE; both raise the count that
    // CoUninitialize lowers.
    return t_initialised++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (t_initialised > 0)
        --t_initialised;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD, LPVOID, REFIID iid, LPVOID* object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    ComState& state = State();
    {
        // Held across QueryInterface, so CoRevokeClassObject cannot drop the entry's reference in
        // the meantime.
        std::lock_guard<std::mutex> lock(state.lock);
        for (const auto& [cookie, entry] : state.offered)
            if (entry.first == clsid)
                return entry.second->QueryInterface(iid, object);
    }
    const std::string path = ServerPath(clsid);
    if (path.empty())
        return REGDB_E_CLASSNOTREG;
    HMODULE module = nullptr;
    {
        std::lock_guard<std::mutex> lock(state.lock);
        auto found = state.servers.find(path);
        if (found != state.servers.end())
            module = found->second;
    }
    if (!module)
    {
        // Loaded with the lock free, so the module's start-up code may use these functions. Two
        // threads can therefore both load one path; emplace keeps the first handle.
        module = LoadLibraryA(path.c_str());
        if (!module)
            return CO_E_DLLNOTFOUND;
        std::lock_guard<std::mutex> lock(state.lock);
        auto [at, added] = state.servers.emplace(path, module);
        if (!added)
        {
            FreeLibrary(module); // another thread loaded it meanwhile
            module = at->second;
        }
    }
    auto get = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    return get ? get(clsid, iid, object) : CO_E_ERRORINDLL;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    const HRESULT got = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory,
                                         reinterpret_cast<void**>(&factory));
    if (FAILED(got))
        return got;
    const HRESULT made = factory->CreateInstance(outer, iid, object);
    // The factory was needed for this one call, so its reference goes back whether or not the
    // creation worked.
    factory->Release();
    return made;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN object, DWORD, DWORD, LPDWORD cookie)
{
    if (!object || !cookie)
        return E_INVALIDARG;
    ComState& state = State();
    // The table's own reference, taken before another thread can find the entry.
    object->AddRef();
    std::lock_guard<std::mutex> lock(state.lock);
    *cookie = state.nextCookie++;
    state.offered[*cookie] = {clsid, object};
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    IUnknown* object = nullptr;
    {
        ComState& state = State();
        std::lock_guard<std::mutex> lock(state.lock);
        auto found = state.offered.find(cookie);
        if (found == state.offered.end())
            return E_INVALIDARG;
        object = found->second.second;
        state.offered.erase(found);
    }
    // Released after the lock is gone: a last release runs the object's destructor, and a call
    // from there into this table would block on the non-recursive mutex.
    object->Release();
    return S_OK;
}

void CoFreeUnusedLibraries()
{
    ComState& state = State();
    std::map<std::string, HMODULE> servers;
    {
        std::lock_guard<std::mutex> lock(state.lock);
        // Works on a copy, so the modules can be asked without holding the lock.
        servers = state.servers;
    }
    for (const auto& [path, module] : servers)
    {
        // A module without this export is unloaded; one that has it stays unless it answers S_OK.
        auto canUnload =
            reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow"));
        if (canUnload && canUnload() != S_OK)
            continue;
        {
            std::lock_guard<std::mutex> lock(state.lock);
            // The entry goes before the module does, so a later lookup loads the path anew and
            // does not find a dead handle.
            state.servers.erase(path);
        }
        FreeLibrary(module);
    }
}
