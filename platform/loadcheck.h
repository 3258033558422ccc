// Libraries tried in a child process before a program loads them, and the
// version text every plug-in exports.
#pragma once

#include "platform/windef.h"

/// Loads a library in a short-lived child process (the program mrvloadcheck
/// beside the platform library), as LoadLibrary would, so that a damaged
/// file cannot take this process down. TRUE when the child loaded it and
/// ended cleanly within `timeoutMs`: `answer` gets the text
/// that the library's export `symbol` holds (empty when it has none). FALSE
/// when not: `answer` gets the reason (the loader's words, the signal that
/// ended the child, the time-out). The child also unloads the library, as
/// the program does when it ends, so that a library whose clean-up brings
/// the process down is refused too. The answer is cut to size - 1
/// characters.
BOOL MrvTryLoadLibraryApart(LPCSTR path, LPCSTR symbol, DWORD timeoutMs, LPSTR answer, DWORD size);

/// What the checking program says before it unloads the library.
#define MRV_LOADCHECK_UNLOADING "\n@mrvloadcheck-unloading"

/// The name of the text every plug-in exports: the version of the libraries
/// it was built against (platform/program/PluginVersion.cpp defines it).
#define MRV_PLUGIN_VERSION_EXPORT MrvPluginLibraryVersion
#define MRV_PLUGIN_VERSION_SYMBOL MRV_PLUGIN_STRINGIFY(MRV_PLUGIN_VERSION_EXPORT)
#define MRV_PLUGIN_STRINGIFY_(x) #x
#define MRV_PLUGIN_STRINGIFY(x) MRV_PLUGIN_STRINGIFY_(x)
