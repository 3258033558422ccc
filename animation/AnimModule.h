// The animation library's module.
#pragma once

#include "platform/windef.h"

/// Handle of MRV_ANIM, the module of all its meta-classes; set when the
/// library loads.
extern HINSTANCE g_hAnimModule;
