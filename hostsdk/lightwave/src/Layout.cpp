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
#include <cstring>

namespace lwsim
{
// Declared ahead of its definition at the end of the file, because Press calls setText through the
// same table that a module gets.
extern LWPanelFuncs g_panelFuncs;

namespace
{
// The window procedures and the modules' call-backs carry no Layout pointer, so they reach the
// object through this one. The constructor sets it, so a Layout made later takes over; the
// destructor clears it only while it still names the object being destroyed.
Layout* g_layout = nullptr;
constexpr const char* kMainClass = "LWSimMainWindow";
constexpr const char* kPanelClass = "LWSimPanel";
constexpr const char* kMainTitle = "LightWave 3D 7.5 (stand-in)";
// The virtual-key code of the digit 9, compared with the wParam of key-down and key-up messages.
constexpr UINT kKeyNine = 0x39;
constexpr int kMainWidth = 640, kMainHeight = 480;
constexpr int kPanelMargin = 8, kButtonHeight = 24, kPanelTitleHeight = 24;

// The command function behind m_generic. A null command is turned into an empty string first,
// since a std::string must not be built from null.
int EvaluateCommand(void*, const char* command)
{
    return g_layout->Evaluate(command ? command : "");
}

// The result is ignored on purpose of reuse: registering a name a second time fails, and the class
// from the first Layout in the process then goes on serving.
void RegisterClass(const char* name, WNDPROC proc)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
    RegisterClassA(&wc);
}
} // namespace

// Labels need not be unique: the control added first wins. The pointer belongs to the panel and
// ends with it.
Control* Panel::find(const std::string& label) const
{
    for (const auto& control : controls)
        if (control->label == label)
            return control.get();
    return nullptr;
}

// Windows deliver their messages to the thread that created them, so the thread recorded here is
// also the one that must call Serve.
Layout::Layout() : m_mainThread(std::this_thread::get_id())
{
    // Set before any window is made, because CreateWindowExA already sends messages to MainProc,
    // which looks at g_layout.
    g_layout = this;
    m_generic.evaluate = EvaluateCommand;
    RegisterClass(kMainClass, MainProc);
    RegisterClass(kPanelClass, PanelProc);
    m_main = CreateWindowExA(0, kMainClass, kMainTitle, WS_OVERLAPPEDWINDOW, 0, 0, kMainWidth,
                             kMainHeight, nullptr, nullptr, nullptr, nullptr);
}

Layout::~Layout()
{
    // Comes first, while the main window and g_layout still exist, since shutdowns and destroy
    // functions of the modules may call back into the host.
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

// The key runs the generic inside the message, so a sender using SendMessage gets control back
// only after the generic has ended. Each key-down counts and runs it again, including the repeats
// of a held key; the generic's result is dropped.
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
    if (g_layout && g_layout->HandleRenderMessage(message))
        return 0;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Layout::PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The default handling would destroy the window alone and leave its Panel in the list.
    // ClosePanel runs the close call-back and removes both.
    if (message == WM_CLOSE && g_layout)
    {
        // Returns straight after ClosePanel, because that erases an element of the vector being
        // walked.
        for (size_t i = 0; i < g_layout->panels.size(); ++i)
            if (g_layout->panels[i]->window == hwnd)
                return g_layout->ClosePanel(i), 0;
        return 0;
    }
    // A click arrives as WM_COMMAND with the notification in the high word of wParam and the
    // button's window in lParam. The control is matched by that window, not by its identifier.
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
    HMODULE handle = LoadLibraryA(path.c_str());
    if (!handle)
        return error = "cannot load " + path + ": " + MrvGetLoadError(), false;
    Module module;
    module.handle = handle;
    // The descriptor is exported data, not a function, so the address found is read directly as
    // the structure.
    const auto* descriptor = reinterpret_cast<const LWModuleDescriptor*>(
        GetProcAddress(handle, kLWModuleDescriptorName));
    // These fields are read through the newer type before the version is known, which relies on
    // the older descriptor having them in the same places.
    if (descriptor && descriptor->synchronisation == kLWModuleSynchronisation &&
        descriptor->machine == kLWModuleMachine && descriptor->servers)
    {
        // Sets exactly one of the two pointers. The rest of the class tests `descriptor` and
        // otherwise uses `older`, so a module with neither must never enter m_modules.
        if (descriptor->systemVersion == kLWModuleSystemVersion)
            module.descriptor = descriptor;
        else if (descriptor->systemVersion == kLWOlderSystemVersion)
            module.older = reinterpret_cast<const LWOlderModuleDescriptor*>(descriptor);
    }
    if (!module.descriptor && !module.older)
    {
        error = path + " is no LightWave module: its descriptor is missing or wrong";
        FreeLibrary(handle);
        return false;
    }
    void* (*startup)() = module.descriptor ? module.descriptor->startup : module.older->startup;
    // Whatever the start-up returns, null included, is kept and handed back to the same module's
    // shutdown; it is not taken as a failure.
    module.data = startup ? startup() : nullptr;
    m_modules.push_back(module);
    return true;
}

// Instances go first, then the shutdowns run, then leftover panels close, and the libraries are
// freed last, because destroy functions, shutdowns and panel call-backs are all code inside those
// libraries. Modules shut down and unload in the reverse of their loading order.
void Layout::Unload()
{
    if (m_modules.empty())
        return;
    for (const ImageFilter& filter : imageFilters)
        filter.handler.destroy(filter.instance);
    imageFilters.clear();
    RemoveHandlers();
    for (auto m = m_modules.rbegin(); m != m_modules.rend(); ++m)
    {
        void (*shutdown)(void*) = m->descriptor ? m->descriptor->shutdown : m->older->shutdown;
        if (shutdown)
            shutdown(m->data);
    }
    // Only panels that the modules did not destroy themselves are left by now. DestroyWindow sends
    // no WM_CLOSE, so their close call-backs do not run.
    for (const auto& panel : panels)
        if (panel->window)
            DestroyWindow(panel->window);
    panels.clear();
    // Taking the list away first makes Loaded false and leaves Activate nothing to find while the
    // libraries are being freed.
    const std::vector<Module> modules = std::move(m_modules);
    m_modules.clear();
    for (auto m = modules.rbegin(); m != modules.rend(); ++m)
        FreeLibrary(m->handle);
}

// Each server array ends at a record with a null class name. A null server name is listed as an
// empty string.
std::vector<std::pair<std::string, std::string>> Layout::Servers() const
{
    std::vector<std::pair<std::string, std::string>> servers;
    for (const Module& m : m_modules)
    {
        if (m.descriptor)
            for (const LWServerRecord* s = m.descriptor->servers; s->className; ++s)
                servers.emplace_back(s->className, s->serverName ? s->serverName : "");
        else
            for (const LWOlderServerRecord* s = m.older->servers; s->className; ++s)
                servers.emplace_back(s->className, s->serverName ? s->serverName : "");
    }
    return servers;
}

// Searches modules in loading order and records in array order, so the first match with an
// activate function wins when two modules offer the same server. The server's own result is passed
// through, so a server returning -1 looks the same as one not found.
int Layout::Activate(const std::string& className, const std::string& name, int version,
                     void* local)
{
    // Only the generic class has a default local; for other classes a null local reaches the
    // server as null.
    if (!local && className == kLWLayoutGenericClass)
        local = &m_generic;
    const auto named = [&](const char* c, const char* n)
    { return c && n && className == c && name == n; };
    for (const Module& m : m_modules)
    {
        if (m.descriptor)
        {
            for (const LWServerRecord* s = m.descriptor->servers; s->className; ++s)
                if (named(s->className, s->serverName) && s->activate)
                    return s->activate(version, Global, local, nullptr);
        }
        else
            for (const LWOlderServerRecord* s = m.older->servers; s->className; ++s)
                if (named(s->className, s->serverName) && s->activate)
                    return s->activate(version, Global, local, nullptr);
    }
    return -1;
}

// The queue is emptied and `done` asked at least once, even with 0 milliseconds. At the deadline
// the result is true without a `done`, as waiting was the whole task, and false with one that
// never answered true.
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
        // Wakes on a message or after 20 milliseconds at most, so a `done` that another thread
        // makes true without posting anything is still noticed. With 50 milliseconds left and no
        // messages, the waits are about 20, 20 and 10.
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
    // The picked path must be in place before the click is sent, so that the control's event can
    // already read it with getText.
    if (control->type == kLWFileButtonControl)
    {
        control->text = pickedFile;
        g_panelFuncs.control->setText(reinterpret_cast<LWControl*>(control), pickedFile.c_str());
    }
    // SendMessageA returns after PanelProc has run the event. That event may close the panel, so
    // neither the panel nor the control is touched afterwards.
    SendMessageA(panels[panel]->window, WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(control->button), BN_CLICKED), LPARAM(control->button));
    return true;
}

bool Layout::ClosePanel(size_t panel)
{
    if (panel >= panels.size())
        return false;
    // The panel leaves the list before its call-back runs. If the call-back asks DestroyPanel for
    // the same panel, nothing is found and nothing is destroyed twice, while `closed` keeps the
    // object alive to the end.
    std::unique_ptr<Panel> closed = std::move(panels[panel]);
    panels.erase(panels.begin() + std::ptrdiff_t(panel));
    if (closed->userClose)
        closed->userClose(reinterpret_cast<LWPanel*>(closed.get()), closed->userCloseData);
    if (closed->window)
        DestroyWindow(closed->window);
    return true;
}

// Identifiers count up from 0x10001 and are not reused after a removal; 0 stands for no parent or
// target. The returned reference holds only until `items` next grows or shrinks, so take the id to
// keep hold of an item.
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
    // Erasing moves the later items down, so pointers from Find and references from Add are
    // invalid after this.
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

// Names may repeat; the item added first is found.
Item* Layout::Find(const std::string& name)
{
    for (Item& item : items)
        if (item.name == name)
            return &item;
    return nullptr;
}

// Returns a copy made under the lock, so the caller can walk it while other threads fetch
// services.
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
    // Created hidden and with no size; Arrange sizes it once a control is added. Each open panel
    // shifts the next by 20 pixels, so with two in the list the third starts at x = 140.
    panel->window = CreateWindowExA(
        0, kPanelClass, panel->title.c_str(), WS_OVERLAPPED | WS_CAPTION,
        100 + 20 * int(g_layout->panels.size()), 100, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!panel->window)
        return nullptr;
    // The handle given out is the Panel's own address. It stays valid when the vector grows, since
    // only the owning pointers move.
    g_layout->panels.push_back(std::move(panel));
    return reinterpret_cast<LWPanel*>(g_layout->panels.back().get());
}

// Compares addresses without following the handle, so one no longer in the list is ignored. The
// close call-back is not run: this is the module's own request, not the user's.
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

/// At least the width asked for, and as wide as the label.
int TextWidth(HWND window, const std::string& label, int asked)
{
    HDC dc = GetDC(window);
    HGDIOBJ before = nullptr;
    // A control without a font of its own answers null, and the device context's default font is
    // then measured.
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)))
        before = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, label.c_str(), int(label.size()), &size);
    // The control's font must not stay selected in a device context that is given back.
    if (before)
        SelectObject(dc, before);
    ReleaseDC(window, dc);
    // A label 50 pixels wide with 60 asked gives 50 + 2 * 8 = 66.
    return std::max(asked, int(size.cx) + 2 * kPanelMargin);
}

int WidthOf(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return int(r.right - r.left);
}

/// Buttons in one column as wide as the widest; a file button's or
/// choice's name to its right, and an information line on the row of the
/// control before it.
void Arrange(Panel& panel)
{
    // Only plain buttons share the common width; file buttons, choices and information lines keep
    // their own.
    int widest = 0;
    for (const auto& control : panel.controls)
        if (control->type == kLWButtonControl)
            widest = std::max(widest, WidthOf(control->button));
    int row = -1, right = 0, width = 0;
    for (const auto& control : panel.controls)
    {
        // An information line that comes first has no row to join and starts one itself.
        const bool sameRow = control->type == kLWInfoControl && row >= 0;
        if (!sameRow)
        {
            ++row;
            right = kPanelMargin;
        }
        // Rows are 32 pixels apart: y is 8, 40, 72 and so on.
        const int y = kPanelMargin + row * (kButtonHeight + kPanelMargin);
        const int w = control->type == kLWButtonControl ? widest : WidthOf(control->button);
        SetWindowPos(control->button, nullptr, right, y, w, kButtonHeight, SWP_NOZORDER);
        right += w + kPanelMargin;
        if (control->caption)
        {
            const int c = WidthOf(control->caption);
            SetWindowPos(control->caption, nullptr, right, y, c, kButtonHeight, SWP_NOZORDER);
            right += c + kPanelMargin;
        }
        width = std::max(width, right);
    }
    RECT r{};
    GetWindowRect(panel.window, &r);
    width = std::max(width, panel.width);
    // The position is kept and only the size changes. Two rows give a height of 24 + 8 + 2 * 32 =
    // 96.
    SetWindowPos(panel.window, nullptr, r.left, r.top, width + kPanelMargin,
                 kPanelTitleHeight + kPanelMargin + (row + 1) * (kButtonHeight + kPanelMargin),
                 SWP_NOZORDER);
}

// For a child window the menu argument is its identifier: 100 + index for a control, and 300 +
// index for a caption, whose caller passes 200 + index. The width of 10 is a placeholder that the
// callers replace.
HWND Child(Panel& panel, const char* windowClass, const std::string& text, DWORD style, int index)
{
    return CreateWindowExA(0, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10,
                           kButtonHeight, panel.window,
                           reinterpret_cast<HMENU>(INT_PTR(100 + index)), nullptr, nullptr);
}

void ShowCaption(Control& control)
{
    if (!control.caption)
        return;
    // The cast turns a negative number into a huge one, so a single comparison catches both ends:
    // with three items, -1 and 3 both show an empty caption.
    const std::string shown =
        control.type == kLWChoiceControl
            ? (size_t(control.number) < control.items.size() ? control.items[size_t(control.number)]
                                                             : "")
            : control.text;
    SetWindowTextA(control.caption, shown.c_str());
    SetWindowPos(control.caption, nullptr, 0, 0, TextWidth(control.caption, shown, 80),
                 kButtonHeight, SWP_NOZORDER | SWP_NOMOVE);
}

// Accepts a type only with the description kind that belongs to it. A choice must also bring its
// items, because AddControl walks that array; a null type matches nothing.
bool Known(const char* type, const LWControlDescription* desc)
{
    const std::string t = type ? type : "";
    if (!desc)
        return false;
    if (t == kLWButtonControl)
        return desc->kind == kLWButtonKind;
    if (t == kLWFileButtonControl || t == kLWInfoControl)
        return desc->kind == kLWTextKind;
    return t == kLWChoiceControl && desc->kind == kLWChoiceKind && desc->items;
}

LWControl* AddControl(LWPanel* handle, const char* type, const LWControlDescription* desc,
                      const char* label)
{
    auto* panel = reinterpret_cast<Panel*>(handle);
    if (!panel || !Known(type, desc))
        return nullptr;
    auto control = std::make_unique<Control>();
    control->type = type;
    control->panel = panel;
    control->label = label ? label : "";
    // Taken before the control is added, so it equals the control's place in the list.
    const int index = int(panel->controls.size());
    // An information line starts empty and its label is not shown; the label still serves find and
    // the first width.
    if (control->type == kLWInfoControl)
        control->button = Child(*panel, "STATIC", "", 0, index);
    else if (control->type == kLWChoiceControl)
    {
        control->button = Child(*panel, "STATIC", control->label, 0, index);
        // The array ends with a null entry. The strings are copied, so the module need not keep
        // them.
        for (const char* const* item = desc->items; *item; ++item)
            control->items.emplace_back(*item);
    }
    else
        control->button = Child(*panel, "BUTTON", control->label, BS_PUSHBUTTON, index);
    SetWindowPos(control->button, nullptr, 0, 0,
                 TextWidth(control->button, control->label, desc->width), kButtonHeight,
                 SWP_NOZORDER | SWP_NOMOVE);
    if (control->type == kLWFileButtonControl || control->type == kLWChoiceControl)
        control->caption = Child(*panel, "STATIC", "", 0, 200 + index);
    // A new choice has number 0 and so shows its first item at once; a file button's caption is
    // still empty.
    ShowCaption(*control);
    panel->controls.push_back(std::move(control));
    // Must follow the push_back, since Arrange walks the panel's list. A wider new button also
    // widens the earlier ones.
    Arrange(*panel);
    return reinterpret_cast<LWControl*>(panel->controls.back().get());
}

// A non-blocking panel stays open and answers 1 at once. A blocking one runs no message loop:
// answerPanel decides while the panel is shown, and may press its buttons, but must leave the
// panel existing because it is hidden afterwards. It can be opened again later.
int OpenPanel(LWPanel* handle, int flags)
{
    auto* panel = reinterpret_cast<Panel*>(handle);
    panel->open = true;
    ShowWindow(panel->window, SW_SHOW);
    UpdateWindow(panel->window);
    if (!(flags & kLWPanelBlocking))
        return 1;
    const int answer = g_layout->answerPanel ? g_layout->answerPanel(*panel) : 0;
    panel->open = false;
    ShowWindow(panel->window, SW_HIDE);
    return answer;
}

void SetUserData(LWControl* control, void* data)
{
    reinterpret_cast<Control*>(control)->userData = data;
}

void SetEvent(LWControl* control, LWPanelEventFunc event)
{
    reinterpret_cast<Control*>(control)->event = event;
}

// Every mode is recorded, repeats included. Any mode other than ghosted enables the control again.
void Draw(LWControl* handle, int mode)
{
    auto* control = reinterpret_cast<Control*>(handle);
    control->draws.push_back(mode);
    EnableWindow(control->button, mode == kLWDrawGhosted ? FALSE : TRUE);
}

// An information line shows the text in its own window and a file button in its caption. A plain
// button or a choice only stores it, leaving what is on screen unchanged.
void SetText(LWControl* handle, const char* text)
{
    auto* control = reinterpret_cast<Control*>(handle);
    control->text = text ? text : "";
    if (control->type == kLWInfoControl)
    {
        SetWindowTextA(control->button, control->text.c_str());
        SetWindowPos(control->button, nullptr, 0, 0, TextWidth(control->button, control->text, 80),
                     kButtonHeight, SWP_NOZORDER | SWP_NOMOVE);
    }
    ShowCaption(*control);
}

// `size` includes the terminating zero, and the result is the length copied without it: "abcdef"
// with a size of 5 gives "abcd" and 4.
int GetText(LWControl* handle, char* text, int size)
{
    const auto* control = reinterpret_cast<Control*>(handle);
    if (!text || size < 1)
        return 0;
    const size_t n = std::min(control->text.size(), size_t(size - 1));
    std::memcpy(text, control->text.data(), n);
    text[n] = '\0';
    return int(n);
}

// The number is stored without a range check. The caption's width follows the item shown, so the
// panel is arranged anew.
void SetNumber(LWControl* handle, int number)
{
    auto* control = reinterpret_cast<Control*>(handle);
    control->number = number;
    ShowCaption(*control);
    Arrange(*control->panel);
}

int GetNumber(LWControl* handle)
{
    return reinterpret_cast<Control*>(handle)->number;
}

// A minimum, not a fixed width: 200 gives a window of at least 208 with the margin, and wider
// controls still widen it.
void SetPanelWidth(LWPanel* handle, int width)
{
    auto* panel = reinterpret_cast<Panel*>(handle);
    panel->width = width;
    Arrange(*panel);
}

// Filled by position, so the order here must follow the fields of LWControlFuncs.
const LWControlFuncs kControlFuncs{SetUserData, SetEvent,  Draw,     SetText,
                                   GetText,     SetNumber, GetNumber};

// Only stored here; ClosePanel runs it. Passing null removes an earlier call-back.
void SetUserClose(LWPanel* handle, LWPanelCloseFunc close, void* userData)
{
    auto* panel = reinterpret_cast<Panel*>(handle);
    panel->userClose = close;
    panel->userCloseData = userData;
}
} // namespace

// Also filled by position. Modules may hold pointers to this table and to kControlFuncs, so both
// have static lifetime.
LWPanelFuncs g_panelFuncs{nullptr,        CreatePanel,   DestroyPanel, AddControl,  OpenPanel,
                          &kControlFuncs, SetPanelWidth, 1024,         SetUserClose};
} // namespace lwsim
