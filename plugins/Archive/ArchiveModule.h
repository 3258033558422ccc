// The project archive plug-in's module handle.
#pragma once

#include "base/GString.h"
#include "platform/windef.h"

extern HINSTANCE g_hArchiveModule;

/// String `id` of the module.
GString ArchiveText(unsigned id);
