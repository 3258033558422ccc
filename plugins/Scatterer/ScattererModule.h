// The scattering plug-in's module handle: its meta-classes, string table
// and dialogs name it.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hScattererModule;
