// The plant module's handle: its meta-classes and resources name it.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hSproutgramModule;
