// The stand-in Layout's host: module loading and activation, the main
// window and its key "9", the panels and the main thread's messages.
#include "hostsdk/lightwave/src/LayoutHost.h"

#include "platform/controls.h"
#include "platform/gdi_draw.h"
#include "platform/messages.h"
#include "platform/module.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <chrono>

namespace lwsim
{
namespace
{
Layout* g_layout = nullptr;
constexpr const char* kMainClass = "LWSimMainWindow";
constexpr const char* kPanelClass = "LWSimPanel";
constexpr const char* kMainTitle = "LightWave 3D 7.5 (stand-in)";
constexpr UINT kKeyNine = 0x39;
constexpr int kMainWidth = 640, kMainHeight = 480;
constexpr int kPanelMargin = 8, kButtonHeight = 24, kPanelTitleHeight = 24;

int EvaluateCommand(void*, const char* command)
{
    return g_layout->Evaluate(command ? command : "");
}

void RegisterClass(const char* name, WNDPROC proc)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
    RegisterClassA(&wc);
}
} // namespace

Control* Panel::find(const std::string& label) const
{
    for (const auto& control : controls)
        if (control->label == label)
            return control.get();
    return nullptr;
}

Layout::Layout() : m_mainThread(std::this_thread::get_id())
{
    g_layout = this;
    m_generic.evaluate = EvaluateCommand;
    RegisterClass(kMainClass, MainProc);
    RegisterClass(kPanelClass, PanelProc);
    m_main = CreateWindowExA(0, kMainClass, kMainTitle, WS_OVERLAPPEDWINDOW, 0, 0, kMainWidth,
                             kMainHeight, nullptr, nullptr, nullptr, nullptr);
}

Layout::~Layout()
{
    Unload();
    if (m_main)
        DestroyWindow(m_main);
    if (g_layout == this)
        g_layout = nullptr;
}

Layout* Layout::current()
{
    return g_layout;
}

LRESULT CALLBACK Layout::MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_layout && wParam == kKeyNine && message == WM_KEYDOWN)
    {
        ++g_layout->keysDown;
        g_layout->RunGeneric();
        return 0;
    }
    if (g_layout && wParam == kKeyNine && message == WM_KEYUP)
    {
        ++g_layout->keysUp;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Layout::PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || !g_layout)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    for (const auto& panel : g_layout->panels)
        if (panel->window == hwnd)
            for (const auto& control : panel->controls)
                if (control->button == reinterpret_cast<HWND>(lParam) && control->event)
                    control->event(reinterpret_cast<LWControl*>(control.get()), control->userData);
    return 0;
}

bool Layout::Load(const std::string& path, std::string& error)
{
    if (m_module)
        return error = "a module is loaded", false;
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module)
        return error = "cannot load " + path + ": " + MrvGetLoadError(), false;
    const auto* descriptor = reinterpret_cast<const LWModuleDescriptor*>(
        GetProcAddress(module, kLWModuleDescriptorName));
    if (!descriptor || descriptor->synchronisation != kLWModuleSynchronisation ||
        descriptor->systemVersion != kLWModuleSystemVersion ||
        descriptor->machine != kLWModuleMachine || !descriptor->servers)
    {
        error = path + " is no LightWave module: its descriptor is missing or wrong";
        FreeLibrary(module);
        return false;
    }
    m_module = module;
    m_descriptor = descriptor;
    m_moduleData = descriptor->startup ? descriptor->startup() : nullptr;
    return true;
}

void Layout::Unload()
{
    if (!m_module)
        return;
    if (m_descriptor->shutdown)
        m_descriptor->shutdown(m_moduleData);
    for (const auto& panel : panels)
        if (panel->window)
            DestroyWindow(panel->window);
    panels.clear();
    FreeLibrary(m_module);
    m_module = nullptr;
    m_descriptor = nullptr;
    m_moduleData = nullptr;
}

std::vector<std::pair<std::string, std::string>> Layout::Servers() const
{
    std::vector<std::pair<std::string, std::string>> servers;
    if (m_descriptor)
        for (const LWServerRecord* s = m_descriptor->servers; s->className; ++s)
            servers.emplace_back(s->className, s->serverName ? s->serverName : "");
    return servers;
}

int Layout::Activate(const std::string& className, const std::string& name, int version)
{
    if (!m_descriptor)
        return -1;
    for (const LWServerRecord* s = m_descriptor->servers; s->className; ++s)
        if (className == s->className && s->serverName && name == s->serverName && s->activate)
            return s->activate(version, Global,
                               className == kLWLayoutGenericClass ? &m_generic : nullptr, nullptr);
    return -1;
}

bool Layout::Serve(DWORD milliseconds, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;)
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (done && done())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return !done;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::min<long long>(left.count(), 20)),
                                  QS_ALLINPUT);
    }
}

bool Layout::Press(size_t panel, const std::string& label)
{
    if (panel >= panels.size())
        return false;
    Control* control = panels[panel]->find(label);
    if (!control || !control->button)
        return false;
    SendMessageA(panels[panel]->window, WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(control->button), BN_CLICKED), LPARAM(control->button));
    return true;
}

Item& Layout::Add(int type, const std::string& name, LWItemID parent)
{
    Item item;
    item.id = ++m_nextId;
    item.type = type;
    item.name = name;
    item.parent = parent;
    items.push_back(item);
    return items.back();
}

void Layout::Remove(LWItemID id)
{
    for (Item& item : items)
    {
        if (item.parent == id)
            item.parent = 0;
        if (item.target == id)
            item.target = 0;
    }
    items.erase(std::remove_if(items.begin(), items.end(),
                               [id](const Item& item) { return item.id == id; }),
                items.end());
    selection.erase(std::remove(selection.begin(), selection.end(), id), selection.end());
}

Item* Layout::Find(LWItemID id)
{
    for (Item& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

Item* Layout::Find(const std::string& name)
{
    for (Item& item : items)
        if (item.name == name)
            return &item;
    return nullptr;
}

std::set<std::thread::id> Layout::ServiceThreads() const
{
    std::lock_guard<std::mutex> lock(m_threadLock);
    return m_serviceThreads;
}

void Layout::ForgetServiceThreads()
{
    std::lock_guard<std::mutex> lock(m_threadLock);
    m_serviceThreads.clear();
}

// Panels: a top-level window with its buttons in one column.
namespace
{
LWPanel* CreatePanel(const char* title, void*)
{
    auto panel = std::make_unique<Panel>();
    panel->title = title ? title : "";
    panel->window = CreateWindowExA(
        0, kPanelClass, panel->title.c_str(), WS_OVERLAPPED | WS_CAPTION,
        100 + 20 * int(g_layout->panels.size()), 100, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!panel->window)
        return nullptr;
    g_layout->panels.push_back(std::move(panel));
    return reinterpret_cast<LWPanel*>(g_layout->panels.back().get());
}

void DestroyPanel(LWPanel* handle)
{
    auto& panels = g_layout->panels;
    for (auto p = panels.begin(); p != panels.end(); ++p)
        if (p->get() == reinterpret_cast<Panel*>(handle))
        {
            DestroyWindow((*p)->window);
            panels.erase(p);
            return;
        }
}

/// At least the width asked for, and as wide as the button's label.
int ButtonWidth(HWND button, const std::string& label, int asked)
{
    HDC dc = GetDC(button);
    HGDIOBJ before = nullptr;
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(button, WM_GETFONT, 0, 0)))
        before = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, label.c_str(), int(label.size()), &size);
    if (before)
        SelectObject(dc, before);
    ReleaseDC(button, dc);
    return std::max(asked, int(size.cx) + 2 * kPanelMargin);
}

/// Sizes the panel and its buttons to the widest button.
void Arrange(Panel& panel)
{
    int width = 0;
    for (const auto& control : panel.controls)
    {
        RECT r{};
        GetWindowRect(control->button, &r);
        width = std::max(width, int(r.right - r.left));
    }
    for (const auto& control : panel.controls)
    {
        RECT r{};
        GetWindowRect(control->button, &r);
        SetWindowPos(control->button, nullptr, 0, 0, width, int(r.bottom - r.top),
                     SWP_NOZORDER | SWP_NOMOVE);
    }
    RECT r{};
    GetWindowRect(panel.window, &r);
    const int count = int(panel.controls.size());
    SetWindowPos(panel.window, nullptr, r.left, r.top, width + 2 * kPanelMargin,
                 kPanelTitleHeight + kPanelMargin + count * (kButtonHeight + kPanelMargin),
                 SWP_NOZORDER);
}

LWControl* AddControl(LWPanel* handle, const char* type, const LWControlDescription* desc,
                      const char* label)
{
    auto* panel = reinterpret_cast<Panel*>(handle);
    if (!panel || !type || std::string(type) != kLWButtonControl || !desc ||
        desc->kind != kLWButtonKind)
        return nullptr;
    auto control = std::make_unique<Control>();
    control->label = label ? label : "";
    const int index = int(panel->controls.size());
    control->button = CreateWindowExA(
        0, "BUTTON", control->label.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, kPanelMargin,
        kPanelMargin + index * (kButtonHeight + kPanelMargin), desc->width, kButtonHeight,
        panel->window, reinterpret_cast<HMENU>(INT_PTR(100 + index)), nullptr, nullptr);
    SetWindowPos(control->button, nullptr, 0, 0,
                 ButtonWidth(control->button, control->label, desc->width), kButtonHeight,
                 SWP_NOZORDER | SWP_NOMOVE);
    panel->controls.push_back(std::move(control));
    Arrange(*panel);
    return reinterpret_cast<LWControl*>(panel->controls.back().get());
}

int OpenPanel(LWPanel* handle, int)
{
    auto* panel = reinterpret_cast<Panel*>(handle);
    panel->open = true;
    ShowWindow(panel->window, SW_SHOW);
    UpdateWindow(panel->window);
    return 1;
}

void SetUserData(LWControl* control, void* data)
{
    reinterpret_cast<Control*>(control)->userData = data;
}

void SetEvent(LWControl* control, LWPanelEventFunc event)
{
    reinterpret_cast<Control*>(control)->event = event;
}

void Draw(LWControl* handle, int mode)
{
    auto* control = reinterpret_cast<Control*>(handle);
    control->draws.push_back(mode);
    EnableWindow(control->button, mode == kLWDrawGhosted ? FALSE : TRUE);
}

const LWControlFuncs kControlFuncs{SetUserData, SetEvent, Draw};
} // namespace

LWPanelFuncs g_panelFuncs{nullptr,    CreatePanel, DestroyPanel,
                          AddControl, OpenPanel,   &kControlFuncs};
} // namespace lwsim
