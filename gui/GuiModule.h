// The module of the GUI framework library.
#pragma once

#include "platform/windef.h"

/// This library's module handle (its string table, dialogs, meta-classes).
extern HINSTANCE g_hGuiModule;

struct AFX_EXTENSION_MODULE;

/// The entry of an extension library of the framework (this one and the
/// libraries built on it): attaches the module to the base's registry, joins
/// the framework's resource chain so that its strings and dialogs are found,
/// and sets `*handle`; detaching leaves both.
BOOL MrvExtensionLibraryEntry(AFX_EXTENSION_MODULE& state, HINSTANCE module, DWORD reason,
                              HINSTANCE* handle);
