// The rain plug-in's module handle: its meta-classes and string table name
// it.
#pragma once

#include "base/GString.h"
#include "platform/windef.h"

extern HINSTANCE g_hZivaModule;

/// The module's string id, or fallback when its table lacks it.
GString ZivaText(unsigned id, const char* fallback);
