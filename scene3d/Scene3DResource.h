// Resource ids of the scene library.
#pragma once

#define IDS_3D_LIBRARY_NAME 20000
#define IDS_3D_CANT_INSERT 20001

// The sky's texts on the information line.
#define IDS_SKY_DRAWING 12074
#define IDS_CLOUDS_DRAWING 12075
#define IDS_SKY_FLAT 12076
#define IDS_SKY_CANT_DRAW 12077

// The texture filters' texts on the information line.
#define IDS_FILTERING_TEXTURE 12176
#define IDS_TEXTURE_FILTERING_DONE 12236

// The world view port's texts and commands.
#define IDS_WVP_LOAD_BACKGROUND_MAP 12196
#define IDS_WVP_MAP_ASSIGNED 12197
#define IDS_WVP_MAP_CLEARED 12198
#define IDS_WVP_CANT_LOAD_MAP 12199
#define IDS_WVP_SAVE_PICTURE_AS 12200
#define IDS_WVP_NO_DEPTH_BUFFER 12202
#define IDS_WVP_RESOLUTION_MISMATCH 12134
#define ID_WVP_OPTIONS 35045
#define ID_WVP_SAVE_PICTURE_AS 35054
#define ID_WVP_CLEAR_BACKGROUND_MAP 35056
#define ID_WVP_UPDATE_BACKGROUND_MAP 35057
#define ID_WVP_SAVE_DEPTH_BUFFER_AS 35059

// The view-port options dialog.
#define IDD_VIEWPORT_OPTIONS 12025
#define IDC_WVP_DRAW_AXES 12005
#define IDC_WVP_DRAW_GRID 12006
#define IDC_WVP_DRAW_MAP 12007
#define IDC_WVP_DISABLED 12008
#define IDC_WVP_WIDTH 10024
#define IDC_WVP_HEIGHT 10025

// The dialog asking where a dropped object goes.
#define IDD_CONTENTS_DROP 12011
#define IDC_DROP_ADD_TO_CONTENTS 12002
#define IDC_DROP_NEW_CONTENTS 12004
