// The shader example's module handle: its meta-classes, string table and
// page name it.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hExampleShaderModule;
