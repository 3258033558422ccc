// Helpers of the window-layer tests: headless mode, message pumping, a
// message log and PNG output of rasters for looking at them.
#pragma once

#include "platform/windows.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace wintest
{
/// Runs every message that is waiting (sent, posted, input, paint, due timers).
inline void Pump()
{
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

/// Pumps messages as they come (with `pump`) until `done()` holds (true),
/// or until `boundMs` has passed (false): for what a timer brings, such as
/// a tool tip after its delay, however busy the machine is.
template <class Condition>
bool PumpUntil(Condition done, void (*pump)() = &Pump, DWORD boundMs = 30000)
{
    // Timers are looked at whenever the queue is; a slice keeps them due.
    constexpr DWORD kSliceMs = 5;
    const DWORD start = GetTickCount();
    for (;;)
    {
        pump();
        if (done())
            return true;
        const DWORD waited = GetTickCount() - start;
        if (waited >= boundMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min(kSliceMs, boundMs - waited),
                                  QS_ALLINPUT);
    }
}

/// Pumps through a dialog's keyboard handling as a modeless loop would.
inline void PumpDialog(HWND dialog)
{
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessage(dialog, &m))
        {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
}

inline void Key(UINT vk)
{
    MrvInjectKey(vk, TRUE);
    MrvInjectKey(vk, FALSE);
}

inline void Click(HWND hwnd, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    MrvInjectMouse(WM_MOUSEMOVE, p.x, p.y, 0);
    MrvInjectMouse(WM_LBUTTONDOWN, p.x, p.y, 0);
    MrvInjectMouse(WM_LBUTTONUP, p.x, p.y, 0);
}

/// The pixel of a 32-bit top-down DIB section as a COLORREF.
inline COLORREF PixelAt(HBITMAP dib, int x, int y)
{
    DIBSECTION ds{};
    GetObject(dib, sizeof ds, &ds);
    if (x < 0 || y < 0 || x >= ds.dsBm.bmWidth || y >= ds.dsBm.bmHeight)
        return CLR_INVALID;
    const BYTE* p = static_cast<const BYTE*>(ds.dsBm.bmBits) +
                    size_t(y) * size_t(ds.dsBm.bmWidthBytes) + size_t(x) * 4;
    return RGB(p[2], p[1], p[0]);
}

/// Writes a 32-bit top-down DIB section as a PNG (stored deflate blocks).
bool WritePng(HBITMAP dib, const std::string& path);

/// Thread-safe log of messages as "tag:NAME" strings.
struct Log
{
    std::mutex lock;
    std::vector<std::string> lines;
    void Add(const std::string& s)
    {
        std::lock_guard<std::mutex> g(lock);
        lines.push_back(s);
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> g(lock);
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
};

const char* MessageName(UINT message);
} // namespace wintest
