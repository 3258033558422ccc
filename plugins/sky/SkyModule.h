// The sky plug-in's module handle and the numbers of its string table.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hSkyModule;

class ipstream;

/// Throws the stream error when a record read from `is` ended early.
void RefuseTruncated(ipstream& is);

/// Strings of the plug-in's table.
enum SkyString : unsigned
{
    IDS_SKY_COMPOUND_SKY = 1,
    IDS_SKY_BLEND_ADD = 8,
    IDS_SKY_BLEND_MIX = 9,
    IDS_SKY_BLEND_BRIGHTER = 10,
    IDS_SKY_LAYER_PROGRESS = 11,
    IDS_SKY_DEFAULT_LIGHT = 12,
    IDS_SKY_INTO_SKY = 77,
    IDS_SKY_NO_LIGHT_ASSIGNED = 83,
};
