// String ids of the water plug-in's resources.
#pragma once

enum VevuzString : unsigned
{
    IDS_VEVUZ_MESH_PROGRESS = 5,
    IDS_VEVUZ_DRAW_PROGRESS = 9,
    IDS_VEVUZ_COLLECTING_OBJECTS = 10,
    IDS_VEVUZ_RIVER_LABEL = 13,
    IDS_VEVUZ_SURF_PROGRESS = 18,
    IDS_VEVUZ_ONE_SURF = 20,
    IDS_VEVUZ_NO_LANDSCAPE = 21,
    IDS_VEVUZ_SHORE_MISSING = 22,
    IDS_VEVUZ_SHORES_TOO_CLOSE = 23,
    IDS_VEVUZ_SHORE_CLOSED = 24,
    IDS_VEVUZ_SHORE_SINGLE_POINT = 25,
    IDS_VEVUZ_STEP_INCONSISTENT = 40,
};

enum VevuzResource : unsigned
{
    IDS_VEVUZ_CREATE_RIVER = 17,
    IDB_VEVUZ_CREATE_RIVER = 114,
    /// The help id of the river's creation command.
    IDH_VEVUZ_CREATE_RIVER = 40003,
};
