// Waits of the tests on a window thread: its messages run while the test
// waits for what they bring.
#pragma once

#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"

#include <chrono>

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
/// neither hold the test past the bound nor past what it waits for.
template <class Done>
bool PumpMessagesUntil(Done done, std::chrono::milliseconds bound = kWaitBound)
{
    return WaitUntil(
        [&]
        {
            PumpPendingMessages();
            return done();
        },
        bound);
}
} // namespace mrvtest
