// Resource ids of the waterfall plug-in.
#pragma once

enum CataractResource : unsigned
{
    /// The texts of the creation context.
    IDS_CATARACT_WATERFALL = 1,
    IDS_CATARACT_DRAWING_PROGRESS = 2,
    IDS_CATARACT_CALCULATING_PROGRESS = 3,
    IDS_CATARACT_SELECT_RIVER = 4,
    IDS_CATARACT_UNSELECT_RIVER = 5,
    /// The name table.
    IDS_CATARACT_NAMES = 64500,
    /// The icon strip of the creation context.
    IDB_CATARACT_CREATE_WATERFALL = 106,
    /// The help id of the creation context.
    IDH_CATARACT_CREATE_WATERFALL = 40001,
};
