// Keys given through the display to a window of this thread and taken off
// its queue as the program takes them, so that the thread's key state holds
// what the taken keys left it.
#pragma once

#include "platform/messages.h"
#include "platform/windows_ui.h"

#include <initializer_list>

namespace scenetest
{
class GivenKeys
{
public:
    GivenKeys()
        : m_window(CreateWindowExA(0, "STATIC", "Keys", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                   nullptr, nullptr, nullptr, nullptr))
    {
        SetForegroundWindow(m_window);
        SetFocus(m_window);
    }
    ~GivenKeys() { DestroyWindow(m_window); }
    GivenKeys(const GivenKeys&) = delete;
    GivenKeys& operator=(const GivenKeys&) = delete;

    bool ready() const { return m_window != nullptr; }
    /// The keys pressed (or let go) in turn, not yet taken.
    static void give(std::initializer_list<UINT> keys, bool down)
    {
        for (const UINT key : keys)
            MrvInjectKey(key, down ? TRUE : FALSE);
    }
    /// Takes up to `count` key messages off the queue.
    static void take(int count)
    {
        MSG msg;
        for (int i = 0;
             i < count && PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE); ++i)
        {
        }
    }

private:
    HWND m_window;
};
} // namespace scenetest
