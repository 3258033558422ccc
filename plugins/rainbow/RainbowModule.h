// The rainbow plug-in's module handle and the numbers of its string table.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hRainbowModule;

/// Strings of the plug-in's table.
enum RainbowString : unsigned
{
    IDS_RAINBOW = 101,
    IDS_RAINBOW_WIDTH = 14784,
    IDS_RAINBOW_RADIUS = 14809,
    IDS_RAINBOW_START_FADE = 14810,
    IDS_RAINBOW_END_FADE = 14811,
    IDS_RAINBOW_START_ANGLE = 14812,
    IDS_RAINBOW_STOP_ANGLE = 14813,
    IDS_RAINBOW_OPACITY = 14814,
    IDS_RAINBOW_BORDER_TRANSPARENCY = 14815,
};
