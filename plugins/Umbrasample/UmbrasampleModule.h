// The shadow-sample library's module handle.
//
// Our stand-in for the outside shadow-sample library: `SceneUmbrasample` (a surface record holding
// an opacity in [0, 1], 4-byte packed form) and `PixelUmbrasample::create`, a pooled sample tied to
// it that lets (1 - opacity) of the light through when a shadow map resolves.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hUmbrasampleModule;
