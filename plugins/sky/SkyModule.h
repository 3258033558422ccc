// The sky plug-in's module handle and the numbers of its string table.
#pragma once

#include "platform/windef.h"

// The module's handle, defined by the macro in SkyModule.cpp. SkyText and the page makers pass it
// on, so strings and dialogs are looked up in the plug-in's own resources and not in the
// application's, which go through g_hAppModule.
extern HINSTANCE g_hSkyModule;

// A forward declaration is enough for the reference below. A source that reads from the stream
// includes base/pstream.h itself, as SkyMotion.cpp does.
class ipstream;

/// Throws the stream error when a record read from `is` ended early.
void RefuseTruncated(ipstream& is);

/// Strings of the plug-in's table.
enum SkyString : unsigned
{
    // SkyText looks a text up by this number, so each value has to equal the entry's number in the
    // string table. The values are written out because the numbering has gaps, for example from 12
    // to 16.
    IDS_SKY_COMPOUND_SKY = 1,
    IDS_SKY_FADING_FIRST = 2,
    IDS_SKY_NO_LIGHT = 7,
    IDS_SKY_BLEND_ADD = 8,
    IDS_SKY_BLEND_MIX = 9,
    IDS_SKY_BLEND_BRIGHTER = 10,
    IDS_SKY_LAYER_PROGRESS = 11,
    IDS_SKY_DEFAULT_LIGHT = 12,
    IDS_SKY_PREVIEW = 16,
    IDS_SKY_BACKGROUND = 37,
    IDS_SKY_DISK_COLOR = 53,
    IDS_SKY_DISK_SUNSET_COLOR = 54,
    IDS_SKY_HALO_COLOR = 55,
    IDS_SKY_HALO_SUNSET_COLOR = 56,
    IDS_SKY_SUNSET_ALTITUDE = 57,
    IDS_SKY_DISK_SOFT_EDGE = 58,
    IDS_SKY_HALO_OPACITY = 59,
    IDS_SKY_HALO_SUNSET_OPACITY = 60,
    IDS_SKY_DISK_RADIUS = 61,
    IDS_SKY_SUNSET_DISK_X = 62,
    IDS_SKY_SUNSET_DISK_Y = 63,
    IDS_SKY_HALO_RADIUS = 64,
    IDS_SKY_SUNSET_HALO_X = 65,
    IDS_SKY_SUNSET_HALO_Y = 66,
    IDS_SKY_COLOR_GRADIENT = 67,
    IDS_SKY_GRADIENT_DEPTH = 68,
    IDS_SKY_HORIZON_ANGLE = 69,
    IDS_SKY_OPACITY = 70,
    IDS_SKY_INTO_SKY = 77,
    IDS_SKY_SPIKES_LENGTH = 78,
    IDS_SKY_SPIKES_WIDTH = 79,
    IDS_SKY_SPIKES_OPACITY = 80,
    IDS_SKY_SPIKES_NUMBER = 81,
    IDS_SKY_SPIKES_SEED = 82,
    IDS_SKY_NO_LIGHT_ASSIGNED = 83,
    IDS_SKY_DISK_HEIGHT = 86,
    IDS_SKY_HALO_HEIGHT = 87,
    IDS_SKY_ROTATION = 92,
    IDS_SKY_ALTITUDE = 93,
    IDS_SKY_FROM = 94,
    IDS_SKY_UP_TO = 95,
    IDS_SKY_DISK_WIDTH = 96,
    IDS_SKY_HALO_WIDTH = 97,
    IDS_SKY_BANK_ANGLE = 98,
    IDS_SKY_BANK_AZIMUTH = 99,
    IDS_SKY_LATITUDE = 100,
    IDS_SKY_AXIS = 101,
    IDS_SKY_ANGLE = 102,
    IDS_SKY_DEPTH = 126,
};
