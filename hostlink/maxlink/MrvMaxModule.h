// The module's life: StartModule makes the main-thread window on the
// calling thread and starts the link thread, which makes and publishes the
// link object and runs its message loop; StopModule ends the thread and
// destroys the window, whether or not a host ever connected.
#pragma once

#include "platform/windef.h"

#include <string>

class GMainThreadCommunicaionWnd;

/// The module the link's classes come from (their texts and dialogs).
extern HINSTANCE g_hMaxLinkCore;

namespace MrvMaxModule
{
/// True once the window exists and the link thread runs.
bool StartModule(HINSTANCE module);
void StopModule();
/// The main-thread window, or null.
GMainThreadCommunicaionWnd* Window();
/// The module the link runs in (its resources).
HINSTANCE Instance();
/// The module's text of `id` ("" when it has none).
std::string Text(unsigned id);
/// What the module's name table calls a class ("" when it does not).
std::string NameOf(const char* className);
/// How long the link waits on its partner and on the main thread; applies
/// to the link object now and to the next one.
void SetDeadline(DWORD milliseconds);
DWORD Deadline();
} // namespace MrvMaxModule
