// The language engine's module handle: its meta-classes name it.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hGrammarcoreModule;
