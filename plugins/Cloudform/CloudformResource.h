// Resource ids of the cloud plug-in.
#pragma once

enum CloudformResource : unsigned
{
    /// The texts of the creation command.
    IDS_CLOUDFORM_3D_CLOUD = 1,
    /// The status line while clouds are drawn.
    IDS_CLOUDFORM_DRAWING = 2,
    /// The name table.
    IDS_CLOUDFORM_NAMES = 64500,
    /// The icon strip of the creation command.
    IDB_CLOUDFORM_CREATE_CLOUD = 108,
    /// The help id of the creation command.
    IDH_CLOUDFORM_CREATE_CLOUD = 40001,
};
