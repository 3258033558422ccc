// Waits of the tests on a window thread: its messages run while the test
// waits for what they bring.
#pragma once

#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"

#include <chrono>
#include <thread>

namespace mrvtest
{
/// Runs the messages already queued for this thread, at most `most` of
/// them, so that a window that keeps posting cannot hold the test.
inline void PumpPendingMessages(int most = 1000)
{
    MSG msg;
    for (int i = 0; i < most && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

/// Runs this thread's messages until `done` answers true; false when the
/// bound, which only a broken program reaches, passes first. `done` is
/// asked between batches of messages, so that windows that keep drawing
/// neither hold the test past the bound nor past what it waits for. The
/// messages run every millisecond: other threads' sent messages wait on
/// them.
template <class Done>
bool PumpMessagesUntil(Done done, std::chrono::milliseconds bound = kWaitBound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;)
    {
        PumpPendingMessages();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

/// Presses the first button at `from` of the window's client, moves to
/// `to` and lets go there, as injected mouse input; `pump` runs the
/// messages after the press, the move and the release.
template <class Pump> void DragInWindow(HWND window, POINT from, POINT to, Pump pump)
{
    ClientToScreen(window, &from);
    ClientToScreen(window, &to);
    MrvInjectMouse(WM_MOUSEMOVE, from.x, from.y, 0);
    MrvInjectMouse(WM_LBUTTONDOWN, from.x, from.y, 0);
    pump();
    MrvInjectMouse(WM_MOUSEMOVE, to.x, to.y, 0);
    pump();
    MrvInjectMouse(WM_LBUTTONUP, to.x, to.y, 0);
    pump();
}
} // namespace mrvtest
