// Waiting for another thread's idle moment, as a thread that works for a
// window thread waits for it to catch up (kept apart from messages.h,
// which nearly every file includes).
#pragma once

#include "platform/windef.h"

/// Waits up to `milliseconds` until the thread is idle: it went to wait
/// for messages with nothing in its queue, its idle hook run (see
/// MrvSetIdleHook), and nothing has come into its queue since. FALSE when
/// the time passed first or the thread is unknown.
BOOL MrvWaitForThreadIdle(DWORD threadId, DWORD milliseconds);
