// The panorama plug-in's module handle and the numbers of its resources.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hDererozeModule;

/// Strings of the plug-in's table.
enum DererozeString : unsigned
{
    IDS_DEREROZE = 1,
};
