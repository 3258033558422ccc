// Resource ids of the landscape-modifier plug-in.
#pragma once

enum LandshaperResource : unsigned
{
    /// The status texts of the modifiers' passes.
    IDS_LANDSHAPER_TERRACES_PROGRESS = 1,
    IDS_LANDSHAPER_SMOOTHING_PROGRESS = 2,
    IDS_LANDSHAPER_FOOTPRINTS_PROGRESS = 4,
    IDS_LANDSHAPER_SKIN_PROGRESS = 5,
    IDS_LANDSHAPER_EROSION_PROGRESS = 7,
    /// The texts of the landscape command.
    IDS_LANDSHAPER_LANDSCAPE = 8,
    /// The name tables.
    IDS_LANDSHAPER_NAMES = 64500,
    IDS_LANDSHAPER_HIDDEN_NAMES = 64501,
};
