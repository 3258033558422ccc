// Resource ids of the rain plug-in.
#pragma once

enum ZivaResource : unsigned
{
    /// The texts of the creation context.
    IDS_ZIVA_RAIN = 1,
    IDS_ZIVA_DRAWING_PROGRESS = 2,
    IDS_ZIVA_CALCULATING_PROGRESS = 3,
    IDS_ZIVA_SELECT_RIVER = 4,
    IDS_ZIVA_UNSELECT_RIVER = 5,
    /// The name table; the track captions follow it.
    IDS_ZIVA_NAMES = 64500,
    IDS_ZIVA_TRACK_WIND = 64501,
    /// The icon strip of the creation context.
    IDB_ZIVA_CREATE_RAIN = 106,
    /// The icons of the gravity and wind arrows' buttons.
    IDI_SELECT_GRAV = 120,
    IDI_SELECT_WIND = 121,
    /// The help id of the creation context.
    IDH_ZIVA_CREATE_RAIN = 40001,
};
