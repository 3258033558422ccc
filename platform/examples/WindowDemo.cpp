// A small program of the window layer: a main window with a menu bar and a
// modeless dialog from a resource template, shown through the presenter.
//
//   mrv_window_demo [capture.bgra]
//
// Once everything is painted and presented it writes the composed virtual
// screen to the file (width and height as two 32-bit numbers, then the
// pixels as 32-bit BGRX rows from the top), prints "READY x y w h" with the
// dialog's screen rectangle, and runs until its standard input closes.
// Exit code 2 when no display could be opened.
#include "platform/windows.h"

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace
{
constexpr int kDialog = 100, kMenu = 101, kName = 1000, kKind = 1001, kList = 1002;

LRESULT CALLBACK MainProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        RECT t{10, r.bottom - 24, r.right - 10, r.bottom - 4};
        DrawText(dc, "Morvane window layer", -1, &t, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 128, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
        HGDIOBJ oldBrush = SelectObject(dc, green);
        Ellipse(dc, r.right - 90, r.bottom - 90, r.right - 20, r.bottom - 30);
        SelectObject(dc, oldBrush);
        SelectObject(dc, old);
        DeleteObject(green);
        DeleteObject(pen);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == 57665)
            DestroyWindow(h);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(h, m, wp, lp);
    }
}

INT_PTR CALLBACK DialogProc(HWND dlg, UINT m, WPARAM wp, LPARAM)
{
    if (m == WM_INITDIALOG)
    {
        SetDlgItemText(dlg, kName, "Scots pine");
        SendDlgItemMessage(dlg, kKind, CB_SETCURSEL, 0, 0);
        SendDlgItemMessage(dlg, kList, LB_SETCURSEL, 0, 0);
        return TRUE;
    }
    if (m == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL))
    {
        DestroyWindow(dlg);
        return TRUE;
    }
    return FALSE;
}

bool WriteCapture(const char* path)
{
    HBITMAP shot = MrvCaptureScreen();
    DIBSECTION ds{};
    GetObject(shot, sizeof ds, &ds);
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    uint32_t size[2] = {uint32_t(ds.dsBm.bmWidth), uint32_t(ds.dsBm.bmHeight)};
    bool ok = std::fwrite(size, sizeof size, 1, f) == 1 &&
              std::fwrite(ds.dsBm.bmBits, size_t(ds.dsBm.bmWidthBytes), size_t(ds.dsBm.bmHeight),
                          f) == size_t(ds.dsBm.bmHeight);
    ok = std::fclose(f) == 0 && ok;
    DeleteObject(shot);
    return ok;
}

void PumpFor(DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    while (int(end - GetTickCount()) > 0)
    {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    if (!MrvStartPresenter())
    {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    HINSTANCE self = GetModuleHandle(nullptr);
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = self;
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = "MorvaneDemo";
    RegisterClass(&wc);
    HWND main = CreateWindowEx(0, "MorvaneDemo", "Morvane", WS_OVERLAPPEDWINDOW, 40, 40, 640, 420,
                               nullptr, LoadMenu(self, MAKEINTRESOURCE(kMenu)), self, nullptr);
    ShowWindow(main, SW_SHOW);
    HWND dlg = CreateDialogParam(self, MAKEINTRESOURCE(kDialog), main, DialogProc, 0);
    SetWindowPos(dlg, nullptr, 120, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dlg, SW_SHOW);
    PumpFor(300);
    MrvFlushPresenter(5000);
    PumpFor(200);
    MrvFlushPresenter(5000);
    if (argc > 1 && !WriteCapture(argv[1]))
        return 3;
    RECT r;
    GetWindowRect(dlg, &r);
    std::printf("READY %ld %ld %ld %ld\n", long(r.left), long(r.top), long(r.right - r.left),
                long(r.bottom - r.top));
    std::fflush(stdout);
    // Runs until the standard input closes (or the window is closed).
    for (;;)
    {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 0) > 0)
        {
            char buf[64];
            if (read(0, buf, sizeof buf) <= 0)
                break;
        }
        MSG m;
        bool quit = false;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        {
            if (m.message == WM_QUIT)
                quit = true;
            if (!IsWindow(dlg) || !IsDialogMessage(dlg, &m))
            {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
        if (quit)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return 0;
}
