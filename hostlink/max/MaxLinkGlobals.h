// What the parts of maxlink60 share: the module, the folder it lies in
// and the application program it may start.
#pragma once

#include "platform/windef.h"

#include <string>

/// The library's module handle (its dialogs and window classes).
HINSTANCE MaxLinkModule();
/// The folder of the library, with its trailing separator.
const std::string& PluginFolder();
/// The application program, "morvane" of the configured folder (the
/// setting "ProgramFolder" of maxlink60.ini beside the library; the
/// library's own folder without it), and that folder.
const std::string& ApplicationProgram();
const std::string& ApplicationFolder();
/// The bound of the locker's waits and of the link's, from the same file
/// ("Deadline", ms; 30 s without it).
DWORD LinkBound();
/// A trace line in the base library's log, when the log is on.
void MaxLinkTrace(const char* text);
