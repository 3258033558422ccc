// Whether the session has a display: programs that could ask a person
// decide by it whether anyone can be asked.
#pragma once

#include "platform/windef.h"

/// The session has a display to show windows on (X or Wayland).
BOOL MrvHasDisplay();
