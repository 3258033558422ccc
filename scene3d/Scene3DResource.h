// Resource ids of the scene library.
#pragma once

#define IDS_3D_LIBRARY_NAME 20000
#define IDS_3D_CANT_INSERT 20001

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
