// The platform's windows behind the stand-in Maya's MEL window commands: a
// window is a top-level window with its title; its buttons stand in one
// column the width of the window, a row each, and a click runs a button's
// command as MEL.
#include "hostsdk/maya/src/MayaHost.h"

#include "platform/controls.h"
#include "platform/gdi_draw.h"
#include "platform/messages.h"
#include "platform/module.h"
#include "platform/windows_ui.h"

namespace mayasim
{
namespace
{
constexpr const char* kWindowClass = "MayasimWindow";
constexpr int kButtonHeight = 24;
constexpr int kWindowLeft = 100, kWindowTop = 100;
constexpr int kFirstButtonId = 1000;

HWND Handle(const Control& control)
{
    return static_cast<HWND>(control.handle);
}

/// The control a window handle stands for; null for none.
const Control* ControlOf(Host& host, HWND handle)
{
    for (const auto& [name, control] : host.controls())
        if (control.handle == handle)
            return &control;
    return nullptr;
}

/// The window's buttons, each in its row, as wide as the window.
void Arrange(Host& host, HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    for (const auto& [name, control] : host.controls())
        if (control.type == "button" && control.handle && GetParent(Handle(control)) == window)
            MoveWindow(Handle(control), 0, control.row * kButtonHeight, client.right, kButtonHeight,
                       TRUE);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM argument, LPARAM detail)
{
    Host* host = Host::current();
    if (host && message == WM_SIZE)
        Arrange(*host, window);
    if (host && message == WM_COMMAND && HIWORD(argument) == BN_CLICKED)
    {
        if (const Control* button = ControlOf(*host, reinterpret_cast<HWND>(detail)))
        {
            const std::string name = button->name;
            host->press(name);
        }
        return 0;
    }
    if (host && message == WM_CLOSE)
    {
        // A person closing the window deletes it, as deleteUI does.
        if (const Control* closed = ControlOf(*host, window))
        {
            const std::string name = closed->name;
            host->runMel("deleteUI -window " + name + ";");
        }
        return 0;
    }
    return DefWindowProcA(window, message, argument, detail);
}

void RegisterWindowClass()
{
    static const bool registered = []
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
}
} // namespace

void RealizeControl(Host& host, Control& control)
{
    if (control.type == "window")
    {
        RegisterWindowClass();
        DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        if (control.maximizeButton)
            style |= WS_MAXIMIZEBOX;
        control.handle = CreateWindowExA(0, kWindowClass, control.label.c_str(), style, kWindowLeft,
                                         kWindowTop, control.width, control.height, nullptr,
                                         nullptr, GetModuleHandleA(nullptr), nullptr);
        return;
    }
    if (control.type != "button")
        return; // layouts only place the buttons
    const Control* window = host.control(control.window);
    if (!window || !window->handle)
        return;
    int row = 0;
    for (const auto& [name, other] : host.controls())
        row += other.type == "button" && other.window == control.window && &other != &control;
    control.row = row;
    control.handle = CreateWindowExA(
        0, WC_BUTTON, control.label.c_str(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (control.enabled ? 0 : WS_DISABLED), 0,
        0, 0, 0, Handle(*window), reinterpret_cast<HMENU>(INT_PTR(kFirstButtonId + row)),
        GetModuleHandleA(nullptr), nullptr);
    Arrange(host, Handle(*window));
}

void RefreshControl(const Control& control)
{
    HWND handle = Handle(control);
    if (!handle)
        return;
    SetWindowTextA(handle, control.label.c_str());
    if (control.type == "window")
        SetWindowPos(handle, nullptr, 0, 0, control.width, control.height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
        EnableWindow(handle, control.enabled);
}

void ShowControl(const Control& control)
{
    if (HWND handle = Handle(control))
    {
        ShowWindow(handle, SW_SHOW);
        UpdateWindow(handle);
    }
}

void FocusControl(const Control& control)
{
    if (HWND handle = Handle(control))
        SetFocus(handle);
}

void DestroyControl(Control& control)
{
    // A window's controls go with it.
    if (control.handle && IsWindow(Handle(control)))
        DestroyWindow(Handle(control));
    control.handle = nullptr;
}
} // namespace mayasim
