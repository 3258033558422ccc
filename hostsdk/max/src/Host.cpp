// The stand-in 3ds Max's host: plug-in loading, the utility, the core
// interface and the main thread's messages.
#include "hostsdk/max/src/MaxHost.h"

#include "hostsdk/max/include/MaxControls.h"

#include "platform/controls.h"
#include "platform/gdi_draw.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/module.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace maxsim
{
namespace
{
// The one current host, set by the constructor and cleared by the destructor. The window
// procedures and the free functions of the interface reach the host through it.
Host* g_host = nullptr;
constexpr const char* kMainClass = "MaxSimMainWindow";
constexpr int kMainWidth = 640, kMainHeight = 480;
constexpr const char* kPanelClass = "MaxSimCommandPanel";
constexpr const char* kRollupClass = "MaxSimRollup";
constexpr int kPageWidth = 220;
/// The height of a rollup's title bar and the gap below each rollup.
constexpr int kRollupTitle = 18, kRollupGap = 4;

using DescriptionEntry = const char* (*)();
using CountEntry = int (*)();
using ClassEntry = ClassDesc* (*)(int);
using VersionEntry = unsigned long (*)();

// Depth first, the starting node included, with case-sensitive names. Where names repeat, the
// first in that order is found.
INode* FindByName(INode& node, const char* name)
{
    if (std::strcmp(node.GetName(), name) == 0)
        return &node;
    for (int i = 0; i < node.NumberOfChildren(); ++i)
        if (INode* found = FindByName(*node.GetChildNode(i), name))
            return found;
    return nullptr;
}

class StandInUtil : public IUtil
{
} g_util;
} // namespace

Host::Host()
{
    // Set before any window is made, because MainProc looks at it for messages that may arrive
    // during creation.
    g_host = this;
    RegisterCustomControls();
    WNDCLASSA wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = kMainClass;
    wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
    RegisterClassA(&wc);
    WNDCLASSA panel{};
    panel.lpfnWndProc = DefWindowProcA;
    panel.lpszClassName = kPanelClass;
    panel.hbrBackground = HBRUSH(GetStockObject(GRAY_BRUSH));
    RegisterClassA(&panel);
    WNDCLASSA rollup{};
    rollup.lpfnWndProc = RollupProc;
    rollup.lpszClassName = kRollupClass;
    rollup.hbrBackground = HBRUSH(GetSysColorBrush(COLOR_BTNFACE));
    RegisterClassA(&rollup);
    m_main = CreateWindowExA(0, kMainClass, "3ds Max (stand-in)", WS_OVERLAPPEDWINDOW, 0, 0,
                             kMainWidth, kMainHeight, nullptr, nullptr, nullptr, nullptr);
    // The view port looks down at the origin from the front and above,
    // half a unit a pixel.
    const float c = 0.8660254f, s = 0.5f, distance = 400.0f;
    // The rows are the view's axes in world space, tilted by 30 degrees, and the third points back
    // at the viewer. The origin of the view is 400 units along it, at (0, -200, 346.4), so the
    // middle ray runs down the opposite way and meets the world's origin.
    m_viewport.viewToWorld.SetRow(0, Point3(1, 0, 0));
    m_viewport.viewToWorld.SetRow(1, Point3(0, c, s));
    m_viewport.viewToWorld.SetRow(2, Point3(0, -s, c));
    m_viewport.viewToWorld.SetTrans(Point3(0, -s, c) * distance);
    m_viewport.worldPerPixel = 0.5f;
}

// The host stays current until the end: closing the utility and the edited object passes them
// GetCOREInterface(), which is null once g_host is cleared.
Host::~Host()
{
    CloseEnvironment();
    Unload();
    if (m_panel)
        DestroyWindow(m_panel);
    if (m_frameWindow)
        DestroyWindow(m_frameWindow);
    if (m_main)
        DestroyWindow(m_main);
    if (g_host == this)
        g_host = nullptr;
}

Host* Host::current()
{
    return g_host;
}

// The filter borrows the frame for the length of Render only; the pointer is cleared afterwards so
// that a filter kept by the caller does not point at a bitmap that has gone.
BOOL Host::RunFilter(ImageFilter& filter, Bitmap& frame)
{
    filter.srcmap = &frame;
    const BOOL done = filter.Render(m_main);
    filter.srcmap = nullptr;
    return done;
}

// The returned index is the handle for the other event calls. The class is held by address and
// must outlive the event.
size_t Host::AddFilterEvent(ClassDesc& filterClass)
{
    m_filterEvents.push_back(FilterEvent{&filterClass, false, {}});
    return m_filterEvents.size() - 1;
}

// Makes a new filter on each call and restores the saved settings into it, so settings pass
// between calls only as bytes. An unknown event, a filter that was not made or a refused
// configuration gives null.
std::unique_ptr<ImageFilter> Host::EventFilter(size_t event)
{
    if (event >= m_filterEvents.size())
        return nullptr;
    FilterEvent& e = m_filterEvents[event];
    std::unique_ptr<ImageFilter> filter(static_cast<ImageFilter*>(e.filterClass->Create()));
    // The kept bytes, no more: a filter that reads beyond them is caught.
    if (filter && e.configured)
    {
        std::vector<std::uint8_t> kept = e.configuration;
        if (!filter->LoadConfigure(kept.data()))
            return nullptr;
    }
    return filter;
}

// Shows the filter's dialog on its present settings, then stores what it saves. If the dialog is
// refused or saving fails, the earlier configuration stays as it was.
BOOL Host::SetUpFilterEvent(size_t event)
{
    std::unique_ptr<ImageFilter> filter = EventFilter(event);
    if (!filter || !filter->ShowControl(m_main))
        return FALSE;
    // The filter states the size first; SaveConfigure gets a buffer of just that many bytes.
    std::vector<std::uint8_t> configuration(filter->EvaluateConfigure());
    if (!filter->SaveConfigure(configuration.data()))
        return FALSE;
    // The index needs no further check, since EventFilter gave null for one out of range.
    m_filterEvents[event].configuration = std::move(configuration);
    m_filterEvents[event].configured = true;
    return TRUE;
}

BOOL Host::RunFilterEvent(size_t event, Bitmap& frame)
{
    std::unique_ptr<ImageFilter> filter = EventFilter(event);
    return filter && RunFilter(*filter, frame);
}

const std::vector<std::uint8_t>& Host::FilterConfiguration(size_t event) const
{
    // The function returns a reference, so an unknown event needs an empty list that outlives the
    // call.
    static const std::vector<std::uint8_t> none;
    return event < m_filterEvents.size() ? m_filterEvents[event].configuration : none;
}

LRESULT CALLBACK Host::MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A filter asks through this message whether to stop; the answer goes into the int that lParam
    // points to, not into the return value.
    if (message == ImageFilter::FLT_CHECKABORT && g_host && lParam)
    {
        *reinterpret_cast<int*>(lParam) = g_host->m_abort.load() ? 1 : 0;
        return 0;
    }
    // Windows sends WM_ENTERIDLE to the owner of a modal dialog when the dialog's queue is empty.
    // That is the moment at which a dialog can be read and driven although its caller is blocked.
    if (message != WM_ENTERIDLE || wParam != MSGF_DIALOGBOX || !g_host || !lParam)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    const HWND dialog = reinterpret_cast<HWND>(lParam);
    char text[256] = {};
    GetWindowTextA(dialog, text, sizeof text);
    // The record is the title followed by each direct child's text, as in "Setup|OK|Gamma [x]" for
    // a dialog with a button and a ticked box. Each text is cut at 255 characters.
    std::string seen = text;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    {
        GetWindowTextA(child, text, sizeof text);
        seen += std::string("|") + text;
        // A ticked check box says so.
        if (SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED)
            seen += " [x]";
    }
    {
        std::lock_guard<std::mutex> lock(g_host->m_dialogLock);
        // A dialog goes idle many times, so a text already recorded is not added again. A changed
        // text or tick makes a new entry.
        if (std::find(g_host->m_dialogsSeen.begin(), g_host->m_dialogsSeen.end(), seen) ==
            g_host->m_dialogsSeen.end())
            g_host->m_dialogsSeen.push_back(seen);
    }
    // Called after the lock is released, so the function may itself call DialogsSeen; the mutex
    // cannot be taken twice by one thread.
    if (g_host->m_dialogIdle)
        g_host->m_dialogIdle(dialog);
    return 0;
}

std::vector<std::string> Host::DialogsSeen() const
{
    std::lock_guard<std::mutex> lock(m_dialogLock);
    return m_dialogsSeen;
}

// The module and class list are stored only once all four exports are found, so a failed load
// leaves the host's present state untouched.
bool Host::Load(const std::string& path, PluginInfo& info, std::string& error)
{
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module)
    {
        error = "cannot load " + path + ": " + MrvGetLoadError();
        return false;
    }
    auto description = reinterpret_cast<DescriptionEntry>(GetProcAddress(module, "LibDescription"));
    auto count = reinterpret_cast<CountEntry>(GetProcAddress(module, "LibNumberClasses"));
    auto classAt = reinterpret_cast<ClassEntry>(GetProcAddress(module, "LibClassDesc"));
    auto version = reinterpret_cast<VersionEntry>(GetProcAddress(module, "LibVersion"));
    if (!description || !count || !classAt || !version)
    {
        error = path + " is no 3ds Max plug-in: an export is missing";
        FreeLibrary(module);
        return false;
    }
    m_module = module;
    m_info = PluginInfo{};
    m_info.description = description() ? description() : "";
    m_info.classCount = count();
    m_info.version = version();
    // Null classes are kept in the list so that its positions equal the library's own class
    // indices. Users of the list test for null.
    for (int i = 0; i < m_info.classCount; ++i)
        m_info.classes.push_back(classAt(i));
    info = m_info;
    return true;
}

// Everything that may run the library's code is closed before FreeLibrary: environment, edited
// object, utility and then the scene. Freeing the library earlier would leave their destructors
// and dialog procedures pointing into unmapped memory.
void Host::Unload()
{
    CloseEnvironment();
    Modify(nullptr);
    CloseUtility();
    if (m_module)
    {
        // The scene goes first: its objects and effects may be the
        // library's.
        while (m_root.NumberOfChildren() > 0)
            m_root.TakeChild(m_root.GetChildNode(m_root.NumberOfChildren() - 1));
        m_atmospheres.clear();
        // The class descriptions in m_info also come from the library, so the list is emptied
        // straight after.
        FreeLibrary(m_module);
    }
    m_module = nullptr;
    m_info = PluginInfo{};
}

bool Host::OpenUtility(int index, std::string& error)
{
    // The super class is checked before the cast from Create's untyped pointer. A wrong index
    // fails here, before the utility that is open now is closed.
    if (index < 0 || size_t(index) >= m_info.classes.size() || !m_info.classes[size_t(index)] ||
        m_info.classes[size_t(index)]->SuperClassID() != UTILITY_CLASS_ID)
    {
        error = "no utility at class index " + std::to_string(index);
        return false;
    }
    CloseUtility();
    m_utility = static_cast<UtilityObj*>(m_info.classes[size_t(index)]->Create(FALSE));
    if (!m_utility)
    {
        error = "the utility was not made";
        return false;
    }
    m_utility->BeginEditParams(GetCOREInterface(), &g_util);
    return true;
}

// The reverse of OpenUtility: the utility takes down its pages first and then deletes itself
// through DeleteThis, so the host never applies its own delete to it. Without an open utility
// nothing happens.
void Host::CloseUtility()
{
    if (!m_utility)
        return;
    m_utility->EndEditParams(GetCOREInterface(), &g_util);
    m_utility->DeleteThis();
    m_utility = nullptr;
}

// Sends the page the message its button would send on a click, and returns after the page has
// handled it. False means that there is no such page or control.
bool Host::PressOn(const std::vector<HWND>& pages, size_t page, int id)
{
    const HWND button = page < pages.size() ? GetDlgItem(pages[page], id) : nullptr;
    if (!button)
        return false;
    SendMessageA(pages[page], WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button));
    return true;
}

bool Host::Press(size_t page, int id)
{
    return PressOn(m_pages, page, id);
}

// Sets the text in one go, then sends a carriage return as if Enter had been pressed, so that the
// control can take the entry as finished.
bool Host::Type(size_t page, int id, const std::string& text)
{
    const HWND edit = page < m_pages.size() ? GetDlgItem(m_pages[page], id) : nullptr;
    if (!edit)
        return false;
    SetWindowTextA(edit, text.c_str());
    SendMessageA(edit, WM_CHAR, '\r', 0);
    return true;
}

// Runs the message loop until done answers true or the time is up. The queue is emptied and done
// asked at least once, even for 0 milliseconds. Running out of time counts as success when no
// condition was given, and as failure otherwise.
bool Host::Serve(DWORD milliseconds, const std::function<bool()>& done)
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
        // Waits for new input, but 20 milliseconds at most, because done may turn true through
        // another thread without any message. With 50 milliseconds left it waits up to 20, with 5
        // left up to 5.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::min<long long>(left.count(), 20)),
                                  QS_ALLINPUT);
    }
}

// The new time is stored first, so a redraw or a callback that asks for the time gets it.
void Host::SetTime(TimeValue t, bool redraw)
{
    m_time = t;
    ++m_timeMoves;
    if (redraw)
        Redraw();
    // The list is copied and the lock released before the calls, as a callback that registers or
    // unregisters would otherwise wait for a lock its own thread holds.
    std::vector<TimeChangeCallback*> callbacks;
    {
        std::lock_guard<std::mutex> lock(m_callbackLock);
        callbacks = m_callbacks;
    }
    for (TimeChangeCallback* callback : callbacks)
        callback->TimeChanged(t);
}

void Host::AddTimeCallback(TimeChangeCallback* callback)
{
    std::lock_guard<std::mutex> lock(m_callbackLock);
    m_callbacks.push_back(callback);
}

void Host::RemoveTimeCallback(TimeChangeCallback* callback)
{
    std::lock_guard<std::mutex> lock(m_callbackLock);
    // Removes each entry of this callback, however often it was added; an unknown one changes
    // nothing.
    m_callbacks.erase(std::remove(m_callbacks.begin(), m_callbacks.end(), callback),
                      m_callbacks.end());
}

void Host::AddNotification(NOTIFYPROC proc, void* param, int code)
{
    std::lock_guard<std::mutex> lock(m_callbackLock);
    m_notifications.push_back(Notification{proc, param, code});
}

// Function, parameter and code must all match. Only the first such entry goes, so a function
// registered twice must be removed twice.
bool Host::RemoveNotification(NOTIFYPROC proc, void* param, int code)
{
    std::lock_guard<std::mutex> lock(m_callbackLock);
    const auto at =
        std::find(m_notifications.begin(), m_notifications.end(), Notification{proc, param, code});
    if (at == m_notifications.end())
        return false;
    m_notifications.erase(at);
    return true;
}

// Calls the functions registered for the code in the order they were added. It works from a copy,
// so one added during the round is first called in the next, and the lock is not held while a
// function runs.
void Host::Notify(int code, void* callParam)
{
    std::vector<Notification> registered;
    {
        std::lock_guard<std::mutex> lock(m_callbackLock);
        registered = m_notifications;
    }
    NotifyInfo info{code, callParam};
    for (const Notification& n : registered)
        if (n.code == code)
        {
            // A function that unregistered another on the way is not called.
            {
                std::lock_guard<std::mutex> lock(m_callbackLock);
                if (std::find(m_notifications.begin(), m_notifications.end(), n) ==
                    m_notifications.end())
                    continue;
            }
            n.proc(n.param, &info);
        }
}

int Host::TimeCallbacks() const
{
    std::lock_guard<std::mutex> lock(m_callbackLock);
    return int(m_callbacks.size());
}

Interval Host::AnimRange() const
{
    return Interval(m_rangeStart.load(), m_rangeEnd.load());
}

void Host::SetAnimRange(const Interval& range)
{
    m_rangeStart = range.Start();
    m_rangeEnd = range.End();
}

// There is a single view port, so each caller gets the same one. The count rises here and falls in
// GiveViewport, which shows whether callers give back what they take.
ViewExp* Host::TakeViewport()
{
    ++m_viewportsOut;
    return &m_viewport;
}

void Host::GiveViewport(ViewExp*)
{
    --m_viewportsOut;
}

// The panel window is made with the first page. Pages are numbered in the order they were added,
// which is the number Press and Type take. A page that cannot be made gives null and adds nothing
// to the lists.
HWND Host::AddPage(HINSTANCE module, LPCSTR name, DLGPROC proc, LPCSTR title, LPARAM param,
                   bool closed)
{
    if (!m_panel)
        m_panel =
            CreateWindowExA(0, kPanelClass, "Command Panel", WS_OVERLAPPED | WS_CAPTION, kMainWidth,
                            0, kPageWidth, kRollupTitle, m_main, nullptr, nullptr, nullptr);
    if (!AddRollup(m_rollups, m_panel, module, name, proc, title, param, !closed))
        return nullptr;
    const HWND page = m_rollups.back().page;
    m_pages.push_back(page);
    LayOutPanel();
    ShowWindow(m_panel, SW_SHOW);
    return page;
}

// Ignores a window that is not a page of the panel. The pages after the deleted one move down by
// one number.
void Host::DeletePage(HWND page)
{
    auto found = std::find(m_pages.begin(), m_pages.end(), page);
    if (found == m_pages.end())
        return;
    m_pages.erase(found);
    RemoveRollup(m_rollups, page);
    LayOutPanel();
}

void Host::RemoveRollup(std::vector<Rollup>& rollups, HWND page)
{
    for (auto r = rollups.begin(); r != rollups.end(); ++r)
        if (r->page == page)
        {
            // The frame is copied because erasing ends the life of the entry. The entry goes
            // before the window, so that messages sent during destruction find no rollup for it;
            // the page is the frame's child and is destroyed with it.
            const HWND frame = r->frame;
            rollups.erase(r);
            DestroyWindow(frame);
            return;
        }
}

// Looks in both lists, the command panel's and the effects', and lays out both. An unknown page
// changes no state.
void Host::OpenPage(HWND page, bool open)
{
    for (Rollup& r : m_rollups)
        if (r.page == page)
            r.open = open;
    for (Rollup& r : m_effectRollups)
        if (r.page == page)
            r.open = open;
    LayOutPanel();
    StackEffectPages();
}

// The pointer leads into one of the lists and holds only until that list is changed.
const Host::Rollup* Host::RollupOf(HWND frame) const
{
    for (const std::vector<Rollup>* list : {&m_rollups, &m_effectRollups})
        for (const Rollup& r : *list)
            if (r.frame == frame)
                return &r;
    return nullptr;
}

// A rollup is a frame with a title bar and, as its child, the plug-in's dialog. The dialog's
// template comes from the given module, and param reaches its procedure with WM_INITDIALOG.
bool Host::AddRollup(std::vector<Rollup>& rollups, HWND window, HINSTANCE module, LPCSTR name,
                     DLGPROC proc, LPCSTR title, LPARAM param, bool open)
{
    HWND frame = CreateWindowExA(0, kRollupClass, title, WS_CHILD | WS_VISIBLE, 0, 0, kPageWidth,
                                 kRollupTitle, window, nullptr, nullptr, nullptr);
    HWND page = CreateDialogParamA(module, name, frame, proc, param);
    if (!page)
    {
        // Without its page the frame would stay behind as an empty bar.
        DestroyWindow(frame);
        return false;
    }
    SetWindowTextA(page, title);
    rollups.push_back({frame, page, open});
    return true;
}

// Covers the command panel's pages only; for any other window the answer is false.
bool Host::PageOpen(HWND page) const
{
    for (const Rollup& r : m_rollups)
        if (r.page == page)
            return r.open;
    return false;
}

void Host::LayOutPanel()
{
    if (!m_panel)
        return;
    LayOutRollups(m_panel, WS_OVERLAPPED | WS_CAPTION, m_rollups);
    if (m_rollups.empty())
        ShowWindow(m_panel, SW_HIDE);
}

// The first pass finds the widest page, but no less than kPageWidth, and the second stacks the
// frames at that width. An open page 100 pixels high makes a frame of 118, so the next starts at
// 122; closed, the frame is 18 and the next starts at 22.
void Host::LayOutRollups(HWND window, DWORD style, const std::vector<Rollup>& rollups)
{
    int width = kPageWidth;
    for (const Rollup& r : rollups)
    {
        RECT box{};
        GetWindowRect(r.page, &box);
        width = std::max(width, int(box.right - box.left));
    }
    int y = 0;
    for (const Rollup& r : rollups)
    {
        RECT box{};
        GetWindowRect(r.page, &box);
        const int height = kRollupTitle + (r.open ? int(box.bottom - box.top) : 0);
        SetWindowPos(r.frame, nullptr, 0, y, width, height, SWP_NOZORDER);
        SetWindowPos(r.page, nullptr, 0, kRollupTitle, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
        ShowWindow(r.page, r.open ? SW_SHOW : SW_HIDE);
        InvalidateRect(r.frame, nullptr, TRUE);
        y += height + kRollupGap;
    }
    // An empty list still leaves one title bar's height. The style must be that of the window
    // itself, as it decides how much frame is added around the client area.
    RECT client{0, 0, width, std::max(y, kRollupTitle)};
    AdjustWindowRect(&client, style, FALSE);
    SetWindowPos(window, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                 SWP_NOZORDER | SWP_NOMOVE);
}

LRESULT CALLBACK Host::RollupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The entry may be missing: AddRollup makes the frame, and the page inside it, before the
    // rollup is put on its list. Such a frame is drawn as open and ignores clicks.
    const Rollup* rollup = g_host ? g_host->RollupOf(hwnd) : nullptr;
    // Only a press on the title bar folds or unfolds; one lower down goes on to the default
    // handling.
    if (message == WM_LBUTTONDOWN && GET_Y_LPARAM(lParam) < kRollupTitle)
    {
        if (rollup)
            g_host->OpenPage(rollup->page, !rollup->open);
        return 0;
    }
    if (message != WM_PAINT)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT bar{};
    GetClientRect(hwnd, &bar);
    bar.bottom = kRollupTitle;
    FillRect(dc, &bar, HBRUSH(GetSysColorBrush(COLOR_BTNFACE)));
    DrawEdge(dc, &bar, EDGE_RAISED, BF_RECT);
    const bool open = !rollup || rollup->open;
    char title[128] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    const std::string shown = std::string(open ? "-  " : "+  ") + title;
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    DrawTextA(dc, shown.c_str(), -1, &bar, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(hwnd, &ps);
    return 0;
}

// Ends editing of the node before and begins it for the new one. Null only ends it. Giving the
// same node again closes its pages and opens them anew.
void Host::Modify(INode* node)
{
    if (INode* before = m_modified)
    {
        // Cleared before EndEditParams, so that a call back into Modify from there does not end
        // the same object twice.
        m_modified = nullptr;
        if (Object* object = before->EvalWorldState(m_time.load()).obj)
            object->EndEditParams(GetCOREInterface(), END_EDIT_REMOVEUI, nullptr);
    }
    if (!node)
        return;
    GetCOREInterface()->SelectNode(node);
    // A node without an object is still remembered as the modified one, though no editing begins
    // for it.
    m_modified = node;
    if (Object* object = node->EvalWorldState(m_time.load()).obj)
        object->BeginEditParams(GetCOREInterface(), BEGIN_EDIT_MOTION, nullptr);
}

// Adding a known window or removing an unknown one does nothing, so a window is listed once at
// most.
void Host::RegisterDialog(HWND window, bool on)
{
    auto found = std::find(m_dialogWindows.begin(), m_dialogWindows.end(), window);
    if (on && found == m_dialogWindows.end())
        m_dialogWindows.push_back(window);
    else if (!on && found != m_dialogWindows.end())
        m_dialogWindows.erase(found);
}

namespace
{
constexpr int kExclusionList = 1001;

// Adds the nodes below the given one, parents before children, and selects those already excluded.
// The given node itself, here the scene's root, is left out.
void ListNodes(HWND list, INode& node, const ExclList& excluded)
{
    for (int i = 0; i < node.NumberOfChildren(); ++i)
    {
        INode* child = node.GetChildNode(i);
        const int item = int(SendMessageA(list, LB_ADDSTRING, 0, LPARAM(child->GetName())));
        // The item carries its node's address, so that the way back does not depend on the text:
        // two nodes may share a name, and a sorted list box does not keep the order of adding.
        SendMessageA(list, LB_SETITEMDATA, WPARAM(item), LPARAM(child));
        if (excluded.FindNode(child) >= 0)
            SendMessageA(list, LB_SETSEL, TRUE, LPARAM(item));
        ListNodes(list, *child, excluded);
    }
}

INT_PTR CALLBACK ExclusionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        // Later messages do not carry the list, so its address is kept in the dialog's own storage
        // until OK reads it.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        ListNodes(GetDlgItem(dialog, kExclusionList), Host::current()->Root(),
                  *reinterpret_cast<ExclList*>(lParam));
        return TRUE;
    }
    if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL))
        return FALSE;
    // The list is changed here only, so Cancel leaves it as it was. Nodes it holds that are not in
    // the list box are left alone too.
    if (LOWORD(wParam) == IDOK)
    {
        auto& list = *reinterpret_cast<ExclList*>(GetWindowLongPtrA(dialog, DWLP_USER));
        const HWND items = GetDlgItem(dialog, kExclusionList);
        const int count = int(SendMessageA(items, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            auto* node =
                reinterpret_cast<INode*>(SendMessageA(items, LB_GETITEMDATA, WPARAM(i), 0));
            // Looked up anew for each item, since adding and removing change the positions in the
            // list.
            const int at = list.FindNode(node);
            // LB_GETSEL answers -1 on an error, so only a value above zero counts as selected.
            const bool chosen = SendMessageA(items, LB_GETSEL, WPARAM(i), 0) > 0;
            if (chosen && at < 0)
                list.AddNode(node);
            else if (!chosen && at >= 0)
                list.RemoveNode(at);
        }
    }
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
}
} // namespace

// The template is a resource of the module that holds this code, which need not be the program's
// own file, so the module is found from the address of a function in it. The dialog is owned by
// the main window, and MainProc thus gets its WM_ENTERIDLE messages.
BOOL Host::ExclusionDialog(ExclList& list)
{
    const HINSTANCE module = MrvModuleOfAddress(reinterpret_cast<const void*>(&ExclusionProc));
    return DialogBoxParamA(module, "MAXSIM_EXCLUDE", m_main, ExclusionProc, LPARAM(&list)) == IDOK;
}

void Host::SetMasterUnitInfo(int type, float scale)
{
    // Metres in one unit of each type of the unit table.
    static const double kMetres[] = {0.0254, 0.3048, 1609.344, 0.001, 0.01, 1.0, 1000.0};
    m_unitType = type;
    m_unitScale = scale;
    // Type 4 with a scale of 2 gives 0.01 * 2 = 0.02 metres a unit. A type outside the table is
    // stored as given, but the master scale keeps its former value.
    if (type >= 0 && type < int(std::size(kMetres)))
        m_masterScale = kMetres[type] * double(scale);
}

// Both the super class and the class ID must match; the first match in the library's order is
// returned, or null.
ClassDesc* Host::FindClass(SClass_ID superID, const Class_ID& classID) const
{
    for (ClassDesc* desc : m_info.classes)
        if (desc && desc->SuperClassID() == superID && desc->ClassID() == classID)
            return desc;
    return nullptr;
}

// ---- scene ------------------------------------------------------------------------------

Matrix3 At(const Point3& position)
{
    Matrix3 m;
    m.SetTrans(position);
    return m;
}

namespace
{
// The position is in the parent's space. Points are row vectors, so the node's own matrix stands
// left of the parent's: below an unturned parent at (10, 0, 0), the position (0, 5, 0) becomes
// (10, 5, 0) in the world. The object may be null.
INode* Place(INode& parent, const std::string& name, std::unique_ptr<Object> object,
             const Point3& position)
{
    INode* node = parent.AddChild(name, std::move(object));
    node->SetNodeTM(0, At(position) * parent.GetNodeTM(0));
    return node;
}
} // namespace

INode* AddCamera(INode& parent, const std::string& name, const Point3& position,
                 unsigned long classPartA)
{
    return Place(parent, name, std::make_unique<GenCamera>(classPartA), position);
}

INode* AddLight(INode& parent, const std::string& name, unsigned long classPartA,
                const Point3& position)
{
    return Place(parent, name, std::make_unique<GenLight>(classPartA), position);
}

INode* AddBox(INode& parent, const std::string& name, const Point3& position, float size)
{
    auto box = std::make_unique<GeomObject>();
    const float h = size / 2;
    // The bits of the corner's number choose the signs: bit 0 for x, bit 1 for y and bit 2 for z.
    // Corner 5 is thus at (h, -h, h).
    for (int corner = 0; corner < 8; ++corner)
        box->mesh.verts.push_back(
            Point3(corner & 1 ? h : -h, corner & 2 ? h : -h, corner & 4 ? h : -h));
    // Two triangles a side; the diagonal is the hidden edge.
    const DWORD sides[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                               {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& q : sides)
    {
        Face a, b;
        // The side 0, 1, 3, 2 becomes the triangles 0, 1, 3 and 3, 2, 0. Their third edges, 3 to 0
        // and 0 to 3, are the shared diagonal, so only the first two edges are flagged as visible.
        a.v[0] = q[0], a.v[1] = q[1], a.v[2] = q[2], a.flags = EDGE_A | EDGE_B;
        b.v[0] = q[2], b.v[1] = q[3], b.v[2] = q[0], b.flags = EDGE_A | EDGE_B;
        box->mesh.faces.push_back(a);
        box->mesh.faces.push_back(b);
    }
    return Place(parent, name, std::move(box), position);
}

// The helper's box is given by two opposite corners, half the size to each side of its own origin.
INode* AddHelper(INode& parent, const std::string& name, const Point3& position, float size)
{
    Box3 box;
    box += Point3(-size / 2, -size / 2, -size / 2);
    box += Point3(size / 2, size / 2, size / 2);
    return Place(parent, name, std::make_unique<HelperObject>(box), position);
}

// The target is a node without an object, named after the node it serves: "Cam" gets "Cam.Target".
// The node's controller keeps only a pointer to it, which Interface::DeleteNode clears when the
// target is deleted.
INode* AddTarget(INode& parent, INode& node, const Point3& position)
{
    INode* target = Place(parent, std::string(node.GetName()) + ".Target", nullptr, position);
    node.GetTMController()->SetTarget(target);
    return target;
}
} // namespace maxsim

// ---- the core interface -----------------------------------------------------------------

using maxsim::Host;

namespace
{
// Compares addresses only and so never looks into the node that is going. It must walk the whole
// scene, since a node anywhere in it may aim at the target.
void ForgetTarget(INode& node, const INode* gone)
{
    if (node.GetTMController()->GetTarget() == gone)
        node.GetTMController()->SetTarget(nullptr);
    for (int i = 0; i < node.NumberOfChildren(); ++i)
        ForgetTarget(*node.GetChildNode(i), gone);
}

void Deselect(INode& node)
{
    node.Select(false);
    for (int i = 0; i < node.NumberOfChildren(); ++i)
        Deselect(*node.GetChildNode(i));
}

/// Tells of the node and its children, deepest first.
void TellDeleted(Host& host, INode& node)
{
    for (int i = 0; i < node.NumberOfChildren(); ++i)
        TellDeleted(host, *node.GetChildNode(i));
    // The node still hangs in the scene with its children and parent at this point, so a listener
    // can read them.
    host.Notify(NOTIFY_SCENE_PRE_DELETED_NODE, &node);
}
} // namespace

// Answers 1 when registered, and 0 without a host or a function. The same registration made twice
// is kept twice.
int RegisterNotification(NOTIFYPROC proc, void* param, int code)
{
    Host* host = Host::current();
    if (!host || !proc)
        return 0;
    host->AddNotification(proc, param, code);
    return 1;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param, int code)
{
    Host* host = Host::current();
    return host && host->RemoveNotification(proc, param, code) ? 1 : 0;
}

void BroadcastNotification(int code, void* callParam)
{
    if (Host* host = Host::current())
        host->Notify(code, callParam);
}

// The new node takes over the object and goes directly below the root; a null object makes no
// node.
INode* Interface::CreateObjectNode(Object* object)
{
    if (!object)
        return nullptr;
    std::string base;
    object->InitNodeName(base);
    INode& root = Host::current()->Root();
    // The first free number of two digits or more.
    for (int n = 1;; ++n)
    {
        // The width of two is a minimum. With the base "Box", the names tried are Box01, Box02 and
        // so on, then Box100 after Box99; a gap left by a deleted node is filled again.
        char number[16];
        std::snprintf(number, sizeof number, "%02d", n);
        if (!maxsim::FindByName(root, (base + number).c_str()))
            return root.AddChild(base + number, std::unique_ptr<Object>(object));
    }
}

void* Interface::CreateInstance(SClass_ID superID, Class_ID classID)
{
    // The two camera classes are the host's own and are made here; all others are looked up in the
    // loaded plug-in, with null for an unknown class.
    if (superID == CAMERA_CLASS_ID && classID.PartB() == 0 &&
        (classID.PartA() == FREE_CAMERA_CLASS_ID || classID.PartA() == TARGET_CAMERA_CLASS_ID))
        return static_cast<Object*>(new GenCamera(classID.PartA()));
    // The cast to Object* above matters because the result travels as void*: the receiver can only
    // cast back to the type that went in, and a base class may lie at another address.
    ClassDesc* desc = Host::current()->FindClass(superID, classID);
    return desc ? desc->Create(FALSE) : nullptr;
}

// A null target unbinds the node.
void Interface::BindToTarget(INode* laNode, INode* targNode)
{
    if (laNode)
        laNode->GetTMController()->SetTarget(targNode);
}

void Interface::DeleteNode(INode* node, BOOL redraw, BOOL)
{
    // The root has no parent and cannot be deleted.
    if (!node || !node->GetParentNode())
        return;
    // Listeners are told first, while the node is whole. Editing then ends while its object still
    // exists, and pointers to it as a target are cleared before it leaves the tree.
    TellDeleted(*Host::current(), *node);
    INode& root = Host::current()->Root();
    if (Host::current()->Modified() == node)
        Host::current()->Modify(nullptr);
    ForgetTarget(root, node);
    node->GetParentNode()->TakeChild(node);
    if (redraw)
        ForceCompleteRedraw();
}

// With clearSel set, a null node simply empties the selection. Listeners are told in each case,
// even if the selection ends up as it was.
void Interface::SelectNode(INode* node, int clearSel)
{
    if (clearSel)
        Deselect(Host::current()->Root());
    if (node)
        node->Select(true);
    Host::current()->Notify(NOTIFY_SELECTIONSET_CHANGED, nullptr);
}

void Interface::ClearNodeSelection(BOOL)
{
    Deselect(Host::current()->Root());
    Host::current()->Notify(NOTIFY_SELECTIONSET_CHANGED, nullptr);
}

INode* Interface::GetRootNode()
{
    return &Host::current()->Root();
}
INode* Interface::GetINodeByName(const char* name)
{
    return name ? maxsim::FindByName(Host::current()->Root(), name) : nullptr;
}
TimeValue Interface::GetTime() const
{
    return Host::current()->Time();
}
Interval Interface::GetAnimRange() const
{
    return Host::current()->AnimRange();
}
void Interface::SetTime(TimeValue t, BOOL redraw)
{
    Host::current()->SetTime(t, redraw != FALSE);
}
void Interface::RegisterTimeChangeCallback(TimeChangeCallback* callback)
{
    Host::current()->AddTimeCallback(callback);
}
void Interface::UnRegisterTimeChangeCallback(TimeChangeCallback* callback)
{
    Host::current()->RemoveTimeCallback(callback);
}
void Interface::SetAnimateButtonState(BOOL on)
{
    Host::current()->SetAnimate(on != FALSE);
}
BOOL Interface::GetAnimateButtonState() const
{
    return Host::current()->Animate();
}
void Interface::ForceCompleteRedraw(BOOL)
{
    Host::current()->Redraw();
}
// The way back from ToScreen: at 0.5 units a pixel, a pixel 20 to the right of the centre starts
// 10 units right of the view's axis. The direction is the same for every pixel, so this is a
// parallel view without perspective.
void ViewExp::MapScreenToWorldRay(float x, float y, Ray& ray) const
{
    const Point3 onView((x - float(width) / 2) * worldPerPixel,
                        (float(height) / 2 - y) * worldPerPixel, 0.0f);
    ray.p = onView * viewToWorld;
    ray.dir = Normalize(VectorTransform(viewToWorld, Point3(0, 0, -1)));
}

ViewExp* Interface::GetActiveViewport()
{
    return Host::current()->TakeViewport();
}
void Interface::ReleaseViewport(ViewExp* view)
{
    Host::current()->GiveViewport(view);
}
HWND Interface::GetMAXHWnd() const
{
    return Host::current()->MainWindow();
}
HWND Interface::AddRollupPage(HINSTANCE module, LPCSTR dlgTemplate, DLGPROC proc, LPCSTR title,
                              LPARAM param, DWORD flags, int)
{
    // Of the flags, only APPENDROLL_CLOSED has an effect here.
    return Host::current()->AddPage(module, dlgTemplate, proc, title, param,
                                    (flags & APPENDROLL_CLOSED) != 0);
}
void Interface::RegisterDlgWnd(HWND dialog)
{
    Host::current()->RegisterDialog(dialog, true);
}
int Interface::UnRegisterDlgWnd(HWND dialog)
{
    Host::current()->RegisterDialog(dialog, false);
    // The answer is TRUE even for a window that was not registered.
    return TRUE;
}
void Interface::RealizeParamPanel()
{
    Host::current()->RealizePanel();
}
void Interface::RollupMouseMessage(HWND dialog, UINT message, WPARAM, LPARAM)
{
    Host::current()->RollupMouseMessage(dialog, message);
}
HFONT Interface::GetAppHFont()
{
    return HFONT(GetStockObject(DEFAULT_GUI_FONT));
}
BOOL Interface::DoExclusionListDialog(ExclList* list, BOOL)
{
    // A null list counts as a cancelled dialog.
    return list ? Host::current()->ExclusionDialog(*list) : FALSE;
}
void Interface::DeleteRollupPage(HWND page)
{
    Host::current()->DeletePage(page);
}

// The interface holds no state of the host; its methods fetch the current host on each call, most
// of them without a test for null. The null returned here when there is no host is what a caller
// must check first.
Interface* GetCOREInterface()
{
    static Interface core;
    return Host::current() ? &core : nullptr;
}

int GetTicksPerFrame()
{
    return kTicksPerFrame;
}

// The argument is not read. Without a host the scale is 1.
double GetMasterScale(int)
{
    return Host::current() ? Host::current()->MasterScale() : 1.0;
}

// Either pointer may be null when the caller wants only the other value. Without a host the answer
// is inches at a scale of 1.
void GetMasterUnitInfo(int* type, float* scale)
{
    Host* host = Host::current();
    if (type)
        *type = host ? host->UnitType() : UNITS_INCHES;
    if (scale)
        *scale = host ? host->UnitScale() : 1.0f;
}

void AnimateOn()
{
    if (Host::current())
        Host::current()->SetAnimate(true);
}

void AnimateOff()
{
    if (Host::current())
        Host::current()->SetAnimate(false);
}

// The host's constructor registers the same controls, so RegisterCustomControls has to bear being
// called repeatedly.
void InitCustomControls(HINSTANCE)
{
    RegisterCustomControls();
}

// Centres on the parent's window, or on the primary screen without one. A child 200 wide over a
// parent from 0 to 640 goes to x = (640 - 200) / 2 = 220. Both rectangles are in screen
// coordinates, which suits a top-level window.
void CenterWindow(HWND child, HWND parent)
{
    RECT c{}, p{};
    GetWindowRect(child, &c);
    if (parent)
        GetWindowRect(parent, &p);
    else
        p = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int w = c.right - c.left, h = c.bottom - c.top;
    // The zero width and height are ignored because of SWP_NOSIZE; only the position changes.
    SetWindowPos(child, nullptr, p.left + (p.right - p.left - w) / 2,
                 p.top + (p.bottom - p.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
