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

    /// The pages: the shader's, the cloud's options, its contrast, the
    /// drift of the clouds of a contents.
    IDD_CLOUDFORM_SHADER = 101,
    IDD_CLOUDFORM_OPTIONS = 102,
    IDD_CLOUDFORM_CONTRAST = 106,
    IDD_CLOUDFORM_CLOUDS_DRIFT = 14071,
    /// The context menu of the drift pages and its commands.
    IDR_CLOUDFORM_DRIFT_MENU = 14115,
    ID_CLOUDFORM_TURN_OFF = 37127,
    ID_CLOUDFORM_COPY = 37053,
    ID_CLOUDFORM_PASTE = 37055,

    // The options page.
    IDC_CLOUDFORM_CLUSTERS = 1011,
    IDC_CLOUDFORM_SPREAD_X = 14283,
    IDC_CLOUDFORM_SPREAD_Y = 14278,
    IDC_CLOUDFORM_SPREAD_Z = 14270,
    IDC_CLOUDFORM_SEED = 14158,
    IDC_CLOUDFORM_DETAILS = 1021,
    IDC_CLOUDFORM_DENSITY = 1022,
    // The contrast page.
    IDC_CLOUDFORM_MAX_CONTRAST = 1018,
    IDC_CLOUDFORM_MIN_CONTRAST = 1019,
    // The shader page.
    IDC_CLOUDFORM_AMPLITUDE = 14218,
    IDC_CLOUDFORM_FREQUENCY = 1001,
    IDC_CLOUDFORM_CONTRAST = 1002,
    IDC_CLOUDFORM_TERMS = 1004,
    IDC_CLOUDFORM_COLOR = 1014,
    IDC_CLOUDFORM_AMBIENT = 14073,
    IDC_CLOUDFORM_DIFFUSE = 1013,
    IDC_CLOUDFORM_SPECULAR = 1012,
    IDC_CLOUDFORM_TEXTURE = 1008,
    IDC_CLOUDFORM_BORDER_BLUR = 1011,
    // The clouds' drift page.
    IDC_CLOUDFORM_AZIMUTH = 1017,
    IDC_CLOUDFORM_MIN_VELOCITY = 14236,
    IDC_CLOUDFORM_MAX_VELOCITY = 1016,
};
