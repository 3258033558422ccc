// The IFF codec plug-in's module handle.
#pragma once

#include "platform/windef.h"

/// Set when the plug-in loads; its meta-class and string table name it.
extern HINSTANCE g_hiffModule;
