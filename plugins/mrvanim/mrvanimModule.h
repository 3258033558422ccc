// The animation exchange plug-in's module handle.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hMrvanimModule;
