// Resource ids of the erosion plug-in.
#pragma once

enum ErosionResource : unsigned
{
    /// The status texts of the run and of its write-back.
    IDS_EROSION_PROGRESS = 12159,
    IDS_EROSION_MODIFYING = 12160,
    /// The name table.
    IDS_EROSION_NAMES = 64500,
};
