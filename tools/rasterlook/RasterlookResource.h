// Resource ids of Rasterlook.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_ABOUTBOX 100
#define IDD_SELECT_PART 133

#define IDC_OFFSET_X 1001
#define IDC_OFFSET_Y 1002
#define IDC_SIZE_X 1003
#define IDC_SIZE_Y 1004

#define ID_VIEW_ZDEPTH 32771
#define ID_VIEW_NEXT 32772
#define ID_VIEW_PREVIOUS 32773
#define ID_TOOLS_MOTION_BLUR 32776
#define ID_TOOLS_MIPMAPS 32777
/// Save part: no menu item, key or button issues it.
#define ID_FILE_SAVE_PART 57611

/// The help topic of Rasterlook in "mv4.chm".
#define IDH_RASTERLOOK 141089
