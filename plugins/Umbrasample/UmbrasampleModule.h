// The shadow-sample library's module handle.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hUmbrasampleModule;
