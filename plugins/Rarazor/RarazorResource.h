// Resource ids of the cascade plug-in.
#pragma once

enum RarazorResource : unsigned
{
    /// The warning of a cascade without a river.
    IDS_RARAZOR_NO_RIVER = 1,
    /// The name table.
    IDS_RARAZOR_NAMES = 64500,
    /// The cascade's page and its controls.
    IDD_RARAZOR_CASCADE = 104,
    IDC_RARAZOR_LOCATE = 1000,
    IDC_RARAZOR_TONGUE = 1001,
    IDC_RARAZOR_TONGUE_LENGTH = 1002,
    IDC_RARAZOR_CENTRE_OFFSET = 1003,
    IDC_RARAZOR_RIVER_LABEL = 1016,
    IDC_RARAZOR_SELECT_RIVER = 1017,
};
