// The L-system documents' module handle: its meta-classes name it.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hLsystemModule;
