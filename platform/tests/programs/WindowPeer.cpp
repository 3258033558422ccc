// Another process of the same user for the tests of window messages and
// named mutexes between processes:
//
//   platform_window_peer window
//       makes a top-level window and runs its messages until the window is
//       closed. A broadcast "MrvPeerHello" (wParam: the caller's window) is
//       answered by sending "MrvPeerHello" back with this window's handle in
//       wParam and the id of "MrvPeerHello" here in lParam. "MrvPeerDouble"
//       answers 2 * wParam + 1; a posted "MrvPeerPosted" sends
//       "MrvPeerPosted" back to wParam's window with its lParam; WM_COPYDATA
//       sends the same block back to wParam's window with WM_COPYDATA and
//       answers cbData * 1000 + dwData; "MrvPeerEnd" ends the process with
//       3 while the message runs;
//   platform_window_peer wait <mutex>
//       opens the mutex, tries it without waiting, makes "<mutex>-ready"
//       and waits for the mutex; ends holding it, with 0 when the try failed
//       and the wait took it;
//   platform_window_peer try <mutex>
//       makes the mutex, takes it, prints the error code of the making and
//       the wait's result, and releases it.
#include "platform/windows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
UINT g_Hello = 0;
UINT g_Double = 0;
UINT g_Posted = 0;
UINT g_End = 0;

LRESULT CALLBACK PeerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == g_Hello)
    {
        SendMessageTimeoutA(reinterpret_cast<HWND>(wParam), g_Hello, WPARAM(hwnd), LPARAM(g_Hello),
                            SMTO_BLOCK, 10000, nullptr);
        return 0;
    }
    if (message == g_Double)
        return LRESULT(2 * wParam + 1);
    if (message == g_End)
        std::_Exit(3);
    if (message == g_Posted)
    {
        SendMessageTimeoutA(reinterpret_cast<HWND>(wParam), g_Posted, 0, lParam, SMTO_BLOCK, 10000,
                            nullptr);
        return 0;
    }
    if (message == WM_COPYDATA)
    {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        COPYDATASTRUCT back = *copy;
        SendMessageTimeoutA(reinterpret_cast<HWND>(wParam), WM_COPYDATA, WPARAM(hwnd),
                            reinterpret_cast<LPARAM>(&back), SMTO_BLOCK, 10000, nullptr);
        return LRESULT(copy->cbData * 1000 + copy->dwData);
    }
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

int Window()
{
    g_Hello = RegisterWindowMessageA("MrvPeerHello");
    g_Double = RegisterWindowMessageA("MrvPeerDouble");
    g_Posted = RegisterWindowMessageA("MrvPeerPosted");
    g_End = RegisterWindowMessageA("MrvPeerEnd");
    WNDCLASSA wc{};
    wc.lpfnWndProc = PeerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MrvWindowPeer";
    if (!RegisterClassA(&wc))
        return 1;
    HWND hwnd = CreateWindowExA(0, "MrvWindowPeer", "peer", 0, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
    if (!hwnd)
        return 1;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    return 0;
}

int Wait(const char* name)
{
    HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
    if (!mutex)
        return 3;
    const DWORD first = WaitForSingleObject(mutex, 0);
    HANDLE ready = CreateMutexA(nullptr, TRUE, (std::string(name) + "-ready").c_str());
    const DWORD taken = WaitForSingleObject(mutex, 20000);
    (void)ready;
    return first == WAIT_TIMEOUT && taken == WAIT_OBJECT_0 ? 0 : 1;
}

int Try(const char* name)
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    const DWORD made = GetLastError();
    const DWORD taken = WaitForSingleObject(mutex, 5000);
    std::printf("%lu %lu\n", (unsigned long)made, (unsigned long)taken);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "window" && argc == 2)
        return Window();
    if (command == "wait" && argc == 3)
        return Wait(argv[2]);
    if (command == "try" && argc == 3)
        return Try(argv[2]);
    return 2;
}
