// A window with a menu bar ("&File": New 100, Open 101; "&Create": Camera
// 200, Light 201, Object 202) on the display, for the display tests of the
// keyboard in menus:
//
//   platform_menu_peer
//
// says "READY" once it shows, "IDLE" each time a menu's loop waits for
// input with its pop-up on the screen, and "CHOSEN <id>" for each item
// chosen; it ends when its input does.
#include "platform/windows.h"

#include <cstdio>
#include <thread>

namespace
{
constexpr DWORD kShownBound = 30000;

void Say(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

LRESULT CALLBACK PeerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ENTERIDLE:
        if (wParam == MSGF_MENU && lParam)
        {
            // Its pop-up on the screen first.
            MrvFlushPresenter(kShownBound);
            Say("IDLE");
        }
        return 0;
    case WM_COMMAND:
    {
        char text[32];
        std::snprintf(text, sizeof text, "CHOSEN %u", unsigned(LOWORD(wParam)));
        Say(text);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

HMENU Popup(const std::initializer_list<std::pair<UINT, const char*>>& items)
{
    HMENU menu = CreatePopupMenu();
    for (const auto& [id, text] : items)
        AppendMenuA(menu, MF_STRING, id, text);
    return menu;
}
} // namespace

int main()
{
    MrvInitModules();
    if (!MrvStartPresenter())
        return 2;
    WNDCLASSA cls{};
    cls.lpfnWndProc = &PeerProc;
    cls.lpszClassName = "MrvMenuPeer";
    cls.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    RegisterClassA(&cls);
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, UINT_PTR(Popup({{100, "&New"}, {101, "&Open"}})), "&File");
    AppendMenuA(bar, MF_POPUP,
                UINT_PTR(Popup({{200, "&Camera"}, {201, "&Light"}, {202, "&Object"}})), "&Create");
    HWND window = CreateWindowExA(0, cls.lpszClassName, "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  40, 40, 400, 300, nullptr, bar, nullptr, nullptr);
    if (!window)
        return 3;
    SetForegroundWindow(window);
    UpdateWindow(window);
    MrvFlushPresenter(kShownBound);
    Say("READY");
    // The end of the input closes the window.
    std::thread(
        [window]
        {
            while (std::getchar() != EOF)
            {
            }
            PostMessageA(window, WM_CLOSE, 0, 0);
        })
        .detach();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
