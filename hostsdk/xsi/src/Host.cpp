// The stand-in XSI as a host: its thread and main window, its log and
// commands, "XSI.Application", and the in-process servers it uses.
#include "hostsdk/xsi/include/xsi_automation.h"
#include "hostsdk/xsi/src/XsiHost.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/module.h"
#include "platform/registry.h"

#include <algorithm>
#include <atomic>
#include <cwchar>

namespace XSI
{
// Runs a simulated XSI: a scene tree of items, a log, text-named commands, a main window and a COM
// object that in-process servers can look up. Constructing a host builds the root item, the play
// control, the window and the COM registration in turn, and destroying it takes the COM object and
// the windows down again. Commands arrive as text, are recorded, and resolve their first argument
// to an item or parameter in the tree. Log lines and the record of calling threads share one
// mutex. The last part loads servers, calls their objects through IDispatch and pumps messages
// while waiting.
const IID IID_XSIApplication = {
    0xDB7556B0, 0x5733, 0x11D4, {0x81, 0x14, 0x00, 0xA0, 0x24, 0x18, 0x9A, 0x69}};
const CLSID CLSID_XSIApplication = {
    0x3D5A1E52, 0x6C0B, 0x4F1E, {0x9A, 0x2D, 0x7B, 0x10, 0x4C, 0x88, 0x21, 0x05}};
} // namespace XSI

namespace xsisim
{
namespace
{
// The host constructed last; a host clears it on destruction only if it still points at that host.
Host* g_current = nullptr;
constexpr const char* kWindowClass = "XSIMainWindow";
constexpr const char* kProgId = "XSI.Application";
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;
constexpr DWORD kServeSlice = 10;
// 38 characters of a GUID in braces with its hyphens, plus the terminating zero. The same count is
// the byte size written to the registry, where a REG_SZ value includes its terminator.
constexpr int kGuidText = 39;

std::wstring Wide(const std::string& text)
{
    std::wstring out;
    // Goes through unsigned char so that a byte such as 0xE9 becomes 0x00E9; a signed char would
    // be sign-extended into another character. Bytes map one to one and no code page is applied.
    for (char c : text)
        out += wchar_t(static_cast<unsigned char>(c));
    return out;
}

// Keeps the low byte of each character, so it undoes Wide exactly for characters up to 0xFF.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += char(c);
    return out;
}

/// "XSI.Application": answers the installation folder.
class ApplicationObject final : public XSI::XSIApplication, public IClassFactory
{
public:
    // Starts with one reference, which belongs to the creator; the host keeps it in m_application
    // and gives it up in its destructor.
    explicit ApplicationObject(Host& host) : m_host(host) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Both bases derive from IUnknown, so a plain conversion to it would be ambiguous.
        // IUnknown is answered through the XSIApplication side every time, as COM identity
        // requires one pointer per object.
        if (iid == IID_IClassFactory)
            *object = static_cast<IClassFactory*>(this);
        else if (iid == IID_IUnknown || iid == IID_IDispatch || iid == XSI::IID_XSIApplication)
            *object = static_cast<XSI::XSIApplication*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the members are gone once the object has deleted
        // itself.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    // The object is its own class factory: creating an instance hands out this same object with
    // one more reference. Aggregation is refused, and so is asking an instance for the factory
    // interface.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        if (iid == IID_IClassFactory)
            return E_NOINTERFACE;
        return QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (count)
            *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
    // No name resolves and Invoke finds no member, so late-bound calls get nowhere; callers must
    // query for IID_XSIApplication and call its methods directly.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_Version(BSTR* version) override
    {
        return Answer(version, L"4.2");
    }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override { return Answer(name, L"XSI"); }
    HRESULT STDMETHODCALLTYPE get_Busy(LONG* busy) override
    {
        if (!busy)
            return E_POINTER;
        *busy = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_InstallationPath(LONG selector, BSTR* path) override
    {
        if (selector != XSI::siFactoryPath)
            return E_INVALIDARG;
        // The temporary wide string lives until the end of the full expression, so its pointer
        // stays good while Answer copies it.
        return Answer(path, Wide(m_host.InstallationFolder()).c_str());
    }

private:
    // Hands back a newly allocated BSTR that the caller must free with SysFreeString. A null
    // result is reported as out of memory.
    static HRESULT Answer(BSTR* out, const wchar_t* text)
    {
        if (!out)
            return E_POINTER;
        *out = SysAllocString(text);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    // A reference, not a copy: the host must still exist whenever the installation folder is asked
    // for.
    Host& m_host;
    std::atomic<ULONG> m_references{1};
};

// What a new camera or light holds, as XSI's presets give it.
constexpr double kDefaultFieldOfView = 53.638;
constexpr double kDefaultAspect = 1.333;
constexpr double kDefaultNear = 0.1;
constexpr double kDefaultFar = 32768;
constexpr double kDefaultCone = 40;
constexpr double kDefaultStop = 100;

// Overwrites value, label and description together, so an omitted label or description is cleared.
// The parameter is returned so that a caller can hang sub-parameters on it, as AddLight does for
// the colour.
ParameterData* Put(Item& item, const std::wstring& name, const XSI::CValue& value,
                   const std::wstring& label = std::wstring(),
                   const std::wstring& description = std::wstring())
{
    ParameterData* parameter = item.Parameter(name, true);
    parameter->value = value;
    parameter->label = label;
    parameter->description = description;
    return parameter;
}

// Flags the whole subtree without freeing it; RemoveObject keeps the memory, so pointers to these
// items can still be followed to the flag.
void MarkDeleted(Item& item)
{
    item.deleted = true;
    for (auto& child : item.children)
        MarkDeleted(*child);
}

// Depth first: a child's whole subtree is searched before its next sibling, and the first match
// wins when names repeat. The starting item itself is not compared.
Item* FindBelow(Item& item, const std::wstring& name)
{
    for (auto& child : item.children)
    {
        if (child->name == name)
            return child.get();
        if (Item* found = FindBelow(*child, name))
            return found;
    }
    return nullptr;
}

/// "object.param", "object.kine.local.posx", "object.kine.global.posx" or
/// "object.light.<shader>.param".
ParameterData* FindParameter(Host& host, const std::wstring& path)
{
    // The object name ends at the first dot, so objects are named here without their models,
    // unlike in FindFullName.
    const std::size_t dot = path.find(L'.');
    if (dot == std::wstring::npos)
        return nullptr;
    Item* item = host.Find(path.substr(0, dot));
    if (!item)
        return nullptr;
    std::wstring rest = path.substr(dot + 1);
    // Local and global paths lead to the same channel of the item.
    for (const wchar_t* prefix : {L"kine.local.", L"kine.global."})
        if (rest.rfind(prefix, 0) == 0)
            return item->Channel(rest.substr(std::wcslen(prefix)));
    const std::wstring shaderPrefix = L"light.";
    if (rest.rfind(shaderPrefix, 0) == 0)
    {
        // For "Lamp.light.soft_light.color.red", rest is "light.soft_light.color.red" and end is
        // 16, giving the shader "soft_light"; the item then becomes that shader and rest becomes
        // "color.red". Without a matching shader or a dot after its name, rest stays whole and is
        // looked up as the object's own parameters.
        const std::size_t end = rest.find(L'.', shaderPrefix.size());
        const std::wstring shader = rest.substr(shaderPrefix.size(), end - shaderPrefix.size());
        for (auto& candidate : item->shaders)
            if (candidate->name == shader && end != std::wstring::npos)
            {
                item = candidate.get();
                rest = rest.substr(end + 1);
                break;
            }
    }
    ParameterData* parameter = nullptr;
    // Walks the dotted parts: the first is a parameter of the item, later ones are children of the
    // one before. With "color.red", next is 5 and then 9, and at ends at 10, past the size. An
    // empty rest is still looked up once, as an empty name.
    for (std::size_t at = 0; at <= rest.size();)
    {
        const std::size_t next = std::min(rest.find(L'.', at), rest.size());
        const std::wstring part = rest.substr(at, next - at);
        parameter = parameter ? parameter->Child(part) : item->Parameter(part);
        if (!parameter)
            return nullptr;
        at = next + 1;
    }
    return parameter;
}
} // namespace

// The constructing thread becomes the host thread, against which NoteCall compares callers.
Host::Host(MainWindow window, const std::string& title) : m_thread(GetCurrentThreadId())
{
    g_current = this;
    m_root = std::make_unique<Item>();
    m_root->type = L"#model";
    m_root->name = L"Scene_Root";
    SetPlayControl(1, 100);
    MakeWindow(window, title);
    OfferApplication();
}

Host::~Host()
{
    // The class object is revoked before the host drops its own reference, so COM stops handing it
    // out first.
    if (m_cookie)
        CoRevokeClassObject(m_cookie);
    if (m_application)
        m_application->Release();
    // The main window goes before its owner, since destroying an owner destroys the windows it
    // owns. The window class can be unregistered only once no window uses it.
    if (m_window)
        DestroyWindow(m_window);
    if (m_owner)
        DestroyWindow(m_owner);
    UnregisterClassA(kWindowClass, nullptr);
    if (g_current == this)
        g_current = nullptr;
}

Host* Host::Current()
{
    return g_current;
}

void Host::MakeWindow(MainWindow window, const std::string& title)
{
    if (window == MainWindow::kMissing)
        return;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    if (window == MainWindow::kOwned)
        m_owner =
            CreateWindowExA(0, kWindowClass, "XSI start-up", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                            kWindowWidth, kWindowHeight, nullptr, nullptr, nullptr, nullptr);
    // The owned case gives a visible pop-up whose owner is a second visible window; the others
    // have no owner, and the invisible one merely lacks WS_VISIBLE.
    const DWORD style = (window == MainWindow::kOwned ? WS_POPUP : WS_OVERLAPPEDWINDOW) |
                        (window == MainWindow::kInvisible ? 0 : WS_VISIBLE);
    m_window = CreateWindowExA(0, kWindowClass, title.c_str(), style, 0, 0, kWindowWidth,
                               kWindowHeight, m_owner, nullptr, nullptr, nullptr);
}

void Host::OfferApplication()
{
    // XSI's installation registers its prog id.
    char id[kGuidText];
    // Writes the class id as the default value of the prog id's CLSID key, which is where
    // CLSIDFromProgID looks.
    MrvGuidToString(XSI::CLSID_XSIApplication, id, kGuidText);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, (std::string(kProgId) + "\\CLSID").c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS)
    {
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(id), kGuidText);
        RegCloseKey(key);
    }
    auto* application = new ApplicationObject(*this);
    m_application = static_cast<XSI::XSIApplication*>(application);
    // COM gets the factory side of the very object kept in m_application. Multiple use lets one
    // registration serve repeated creations, and the cookie is needed to revoke it.
    CoRegisterClassObject(XSI::CLSID_XSIApplication, static_cast<IClassFactory*>(application),
                          CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
}

Item* Host::Add(const std::wstring& type, const std::wstring& name, Item* parent)
{
    return (parent ? parent : m_root.get())->Add(type, name);
}

Item* Host::Find(const std::wstring& name)
{
    return FindBelow(*m_root, name);
}

// Resolves the models first, by recursion: "Hero.Arm.Hand" finds Hero, then Arm below Hero, then
// Hand below Arm. A name may lie at any depth below the one before it, and an unknown model makes
// the whole lookup null.
Item* Host::FindFullName(const std::wstring& fullName)
{
    const std::size_t dot = fullName.rfind(L'.');
    if (dot == std::wstring::npos)
        return Find(fullName);
    Item* model = FindFullName(fullName.substr(0, dot));
    return model ? FindBelow(*model, fullName.substr(dot + 1)) : nullptr;
}

// Null and the root, which has no parent, are ignored.
void Host::RemoveObject(Item* item)
{
    if (!item || !item->parent)
        return;
    MarkDeleted(*item);
    auto& siblings = item->parent->children;
    for (auto child = siblings.begin(); child != siblings.end(); ++child)
        if (child->get() == item)
        {
            // Ownership moves to m_deleted before the emptied slot is erased, so the item outlives
            // its place in the tree. The erase invalidates the loop's iterator, hence the
            // immediate return.
            m_deleted.push_back(std::move(*child));
            siblings.erase(child);
            return;
        }
}

Item* Host::AddCamera(Item& parent, const std::wstring& preset, const std::wstring& name)
{
    const bool orthographic = preset == L"orthographic";
    // Checked before anything is added, so a refused or unknown preset leaves the parent
    // unchanged.
    if (m_refuseCreating || (!orthographic && preset != L"camera"))
        return nullptr;
    Item* camera = parent.Add(L"camera", name);
    camera->preset = preset;
    Put(*camera, L"fov", XSI::CValue(kDefaultFieldOfView), L"Angle");
    Put(*camera, L"fovtype", XSI::CValue(1L));
    Put(*camera, L"proj", XSI::CValue(orthographic ? 0L : 1L));
    Put(*camera, L"aspect", XSI::CValue(kDefaultAspect));
    Put(*camera, L"near", XSI::CValue(kDefaultNear), L"Near Plane");
    Put(*camera, L"far", XSI::CValue(kDefaultFar), L"Far Plane");
    // The interest is a sibling of the camera, not a child, and follows it in the parent's order.
    camera->interest = parent.Add(L"CameraInterest", name + L"_Interest");
    return camera;
}

Item* Host::AddLight(Item& parent, const std::wstring& preset, bool interest,
                     const std::wstring& name)
{
    const std::pair<const wchar_t*, long> presets[] = {
        {L"LightPoint", 0}, {L"LightInfinite", 1}, {L"LightSpot", 2}};
    const auto* found = std::find_if(std::begin(presets), std::end(presets),
                                     [&](const auto& known) { return preset == known.first; });
    if (m_refuseCreating || found == std::end(presets))
        return nullptr;
    Item* light = parent.Add(L"light", name);
    light->preset = preset;
    // One number serves both as the OpenGL light type and as the "Type" parameter, for example 2
    // for "LightSpot".
    light->oglLightType = found->second;
    Put(*light, L"Type", XSI::CValue(found->second));
    Put(*light, L"LightCone", XSI::CValue(kDefaultCone), L"", L"Light Cone Angle");
    Put(*light, L"DiffuseContribution", XSI::CValue(true));
    Put(*light, L"SpecularContribution", XSI::CValue(true));
    // The shader belongs to the light's shader list rather than its children, so searches by
    // object name do not meet it. Its parent is set by hand because it is not made through Add.
    auto shader = std::make_unique<Item>();
    shader->type = L"Shader";
    shader->name = L"soft_light";
    shader->parent = light;
    // The colour holds an empty value of its own; the three children carry the components, all
    // 1.0, which is white.
    ParameterData* color = Put(*shader, L"color", XSI::CValue());
    for (const wchar_t* channel : {L"red", L"green", L"blue"})
    {
        color->children.push_back(std::make_unique<ParameterData>());
        color->children.back()->name = channel;
        color->children.back()->value = XSI::CValue(1.0);
    }
    Put(*shader, L"intensity", XSI::CValue(1.0));
    Put(*shader, L"atten", XSI::CValue(false));
    Put(*shader, L"mode", XSI::CValue(1L));
    Put(*shader, L"start", XSI::CValue(0.0));
    Put(*shader, L"stop", XSI::CValue(kDefaultStop));
    Put(*shader, L"spread", XSI::CValue(0.0));
    Put(*shader, L"shadow", XSI::CValue(false));
    light->shaders.push_back(std::move(shader));
    if (interest)
        light->interest = parent.Add(L"SpotInterest", name + L"_Interest");
    return light;
}

// Builds a fresh item, dropping any other parameters the previous one held. It stands outside the
// scene tree, so Find and DeleteObj cannot reach it.
void Host::SetPlayControl(double in, double out)
{
    m_playControl = std::make_unique<Item>();
    m_playControl->type = L"#property";
    m_playControl->name = L"PlayControl";
    m_playControl->Parameter(L"In", true)->value = XSI::CValue(in);
    m_playControl->Parameter(L"Out", true)->value = XSI::CValue(out);
}

void Host::RemovePlayControl()
{
    m_playControl.reset();
}

void Host::Log(const std::string& text, int severity)
{
    // Must come before the lock: NoteCall takes the same non-recursive mutex and would deadlock
    // under it.
    NoteCall();
    std::lock_guard<std::mutex> lock(m_callLock);
    m_log.push_back({text, severity});
}

bool Host::Logged(const std::string& text) const
{
    return CountLogged(text) > 0;
}

int Host::CountLogged(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_callLock);
    // Compares the whole line exactly and ignores severity.
    return int(std::count_if(m_log.begin(), m_log.end(),
                             [&](const LogLine& line) { return line.text == text; }));
}

XSI::CStatus Host::Run(const std::wstring& name, const XSI::CValueArray& arguments,
                       XSI::CValue& result)
{
    Command command{Narrow(name), {}};
    for (const XSI::CValue& argument : arguments)
        command.arguments.push_back(Narrow(argument.GetAsText().Text()));
    // Recorded before anything is resolved, so failed and unknown commands are in the list too.
    m_commands.push_back(command);
    // The hook runs before the lookups below, so a change it makes to the scene affects this
    // command.
    if (beforeCommand)
        beforeCommand(command.name);
    // Pass commands get the first chance; status counts only when the call reports that it handled
    // the name.
    if (XSI::CStatus status; RunPassCommand(name, arguments, result, status))
        return status;
    const std::wstring first = arguments.empty() ? std::wstring() : arguments[0].GetAsText().Text();
    if (name == L"GetValue")
    {
        ParameterData* parameter = FindParameter(*this, first);
        if (!parameter)
            return XSI::CStatus::Fail;
        // Answers the stored value; a function curve is not evaluated. On failure, result is left
        // as it was.
        result = parameter->value;
        return XSI::CStatus::OK;
    }
    if (name == L"RemoveAnimation")
    {
        ParameterData* parameter = FindParameter(*this, first);
        if (!parameter)
            return XSI::CStatus::Fail;
        // Succeeds even when there was no curve, and leaves the stored value alone.
        parameter->curve.reset();
        return XSI::CStatus::OK;
    }
    if (name == L"DeleteObj")
    {
        Item* item = FindFullName(first);
        if (!item)
            return XSI::CStatus::Fail;
        RemoveObject(item);
        return XSI::CStatus::OK;
    }
    return XSI::CStatus::Fail;
}

void Host::NoteCall()
{
    const DWORD thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(m_callLock);
    // Counts every call made off the host thread, while the list below holds each thread once, in
    // order of first call.
    if (thread != m_thread)
        ++m_offThread;
    if (std::find(m_callThreads.begin(), m_callThreads.end(), thread) == m_callThreads.end())
        m_callThreads.push_back(thread);
}

int Host::CallsOffHostThread() const
{
    std::lock_guard<std::mutex> lock(m_callLock);
    return m_offThread;
}

std::vector<DWORD> Host::CallThreads() const
{
    std::lock_guard<std::mutex> lock(m_callLock);
    return m_callThreads;
}

// The module stays loaded just for the call to its entry point. A missing entry gives
// CO_E_ERRORINDLL and a text; when the entry itself fails, the returned code is the sole sign and
// error is untouched.
HRESULT Host::RegisterServer(const std::string& module, bool registerIt, std::string& error)
{
    HMODULE loaded = LoadLibraryA(module.c_str());
    if (!loaded)
    {
        error = std::string("cannot load ") + module + ": " + MrvGetLoadError();
        return CO_E_DLLNOTFOUND;
    }
    const char* name = registerIt ? "DllRegisterServer" : "DllUnregisterServer";
    auto entry = reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(GetProcAddress(loaded, name));
    const HRESULT answer = entry ? entry() : CO_E_ERRORINDLL;
    if (!entry)
        error = std::string("no ") + name + " in " + module;
    FreeLibrary(loaded);
    return answer;
}

// The caller owns the one reference returned and must release it. On failure the answer is null
// and error says whether the prog id or the creation failed.
IDispatch* Host::Create(const std::string& progId, std::string& error)
{
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(Wide(progId).c_str(), &clsid)))
    {
        error = progId + " is not registered";
        return nullptr;
    }
    IDispatch* object = nullptr;
    const HRESULT made = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                          reinterpret_cast<void**>(&object));
    if (FAILED(made))
    {
        char code[16];
        std::snprintf(code, sizeof code, "%08x", unsigned(made));
        error = progId + " cannot be created: " + code;
        return nullptr;
    }
    return object;
}

// Passes each argument as a string, looking the method up by name first. A method that answers
// something other than a 32-bit integer still succeeds, with result 0.
bool Host::Call(IDispatch* object, const std::string& method, const std::vector<std::string>& args,
                long& result, std::string& error)
{
    result = 0;
    std::wstring name = Wide(method);
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    if (!object || FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
    {
        error = "no method " + method;
        return false;
    }
    std::vector<VARIANTARG> values(args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        // IDispatch takes arguments last first: of three, args[0] goes to values[2] and args[2] to
        // values[0].
        VARIANTARG& value = values[args.size() - 1 - i];
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(Wide(args[i]).c_str());
    }
    DISPPARAMS params{values.data(), nullptr, UINT(values.size()), 0};
    VARIANT answer;
    VariantInit(&answer);
    const HRESULT called = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                          &params, &answer, nullptr, nullptr);
    // The argument strings stay ours after Invoke, so they are freed here whether or not the call
    // succeeded.
    for (VARIANTARG& value : values)
        VariantClear(&value);
    if (answer.vt == VT_I4)
        result = answer.lVal;
    VariantClear(&answer);
    if (FAILED(called))
    {
        error = method + " failed";
        return false;
    }
    return true;
}

void Host::FreeUnusedModules()
{
    CoFreeUnusedLibraries();
}

// Dispatches messages on the calling thread until the condition holds or time runs out. The
// condition is tested before the time, so it is tried at least once even with 0 milliseconds.
bool Host::Serve(unsigned milliseconds, const std::function<bool()>& until)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (until())
            return true;
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32.
        if (GetTickCount() - start >= milliseconds)
            return false;
        // Wakes early for a message, and otherwise after one slice, so a condition that changes
        // without any message is still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kServeSlice, QS_ALLINPUT);
    }
}
} // namespace xsisim
