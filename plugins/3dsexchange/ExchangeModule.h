// The 3DS exchange plug-in's module handle.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_h3DSExchangeModule;

/// The message box flags of the plug-in's error messages.
constexpr unsigned long k3DSExchangeErrorBox = 1025;
