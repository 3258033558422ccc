// Resource ids of the erosion plug-in.
#pragma once

enum ErosionResource : unsigned
{
    /// The status texts of the run and of its write-back.
    IDS_EROSION_PROGRESS = 12159,
    IDS_EROSION_MODIFYING = 12160,
    /// The name table.
    IDS_EROSION_NAMES = 64500,

    /// The main page and its controls.
    IDD_EROSION_MAIN = 14195,
    IDC_EROSION_PARTICLES = 14541,
    IDC_EROSION_SEED = 14597,
    IDC_EROSION_KAPPA = 14584,
    IDC_EROSION_ROUGHNESS = 14072,
    IDC_EROSION_WIDTH = 14635,
    /// The additional page and its controls.
    IDD_EROSION_ADDITIONAL = 14199,
    IDC_EROSION_OMEGA = 14566,
    IDC_EROSION_CRITICAL_SPEED = 14620,
    IDC_EROSION_BOTTOM_LEVEL = 1006,
    IDC_EROSION_OLD_METHOD = 1007,
};
