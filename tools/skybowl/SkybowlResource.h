// Resource ids of Skybowl.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_ABOUTBOX 100
#define IDD_WINDOW_SIZE 131
#define IDD_RASTER_ANGLE 132
#define IDD_HINTS 135

#define IDC_X_SIZE 1000
#define IDC_Y_SIZE 1001
#define IDC_RASTER_ANGLE 1003

#define ID_VIEW_ACTUAL 32771
#define ID_EDIT_WINDOW_SIZE 32772
#define ID_EDIT_RASTER_ANGLE 32773
#define ID_HELP_HINTS 32774

#define IDS_LOAD_FILE 61204
#define IDS_CANNOT_LOAD 61205

/// The help topic of Skybowl in "mv4.chm".
#define IDH_SKYBOWL 141090
