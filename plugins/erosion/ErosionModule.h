// The erosion plug-in's module handle: its meta-classes and string table
// name it. Texts of the module's string table, by id.
#pragma once

#include "base/GString.h"
#include "platform/windef.h"

extern HINSTANCE g_hErosionModule;

/// String `id` of the module, or `fallback` when the table has none.
GString ErosionText(unsigned id, const char* fallback);
