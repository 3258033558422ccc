// The cascade plug-in's module handle: its meta-classes, dialog and string
// table name it.
#pragma once

#include "base/GString.h"
#include "platform/windef.h"

extern HINSTANCE g_hRarazorModule;

/// The module's string id, or fallback when its table lacks it.
GString RarazorText(unsigned id, const char* fallback);
