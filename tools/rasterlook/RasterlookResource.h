// Resource ids of Rasterlook.
#pragma once

// Gives the dialogs, controls and commands the numbers by which code and resources refer to the
// same item, so a number can't be changed on one side alone.
#define IDR_MAINFRAME 128
#define IDD_ABOUTBOX 100
#define IDD_SELECT_PART 133

#define IDC_OFFSET_X 1001
#define IDC_OFFSET_Y 1002
#define IDC_SIZE_X 1003
#define IDC_SIZE_Y 1004

// Commands of the program's own start above 32768, clear of the ids the framework keeps for its
// standard commands.
#define ID_VIEW_ZDEPTH 32771
#define ID_VIEW_NEXT 32772
#define ID_VIEW_PREVIOUS 32773
#define ID_TOOLS_MOTION_BLUR 32776
#define ID_TOOLS_MIPMAPS 32777
/// Save part: no menu item, key or button issues it.
#define ID_FILE_SAVE_PART 57611

/// The help topic of Rasterlook in "mv4.chm".
#define IDH_RASTERLOOK 141089

#define IDD_MIPMAPS 146
#define IDC_MIP_INPUT_NAME 1041
#define IDC_MIP_RED 1042
#define IDC_MIP_GREEN 1043
#define IDC_MIP_BLUE 1044
#define IDC_MIP_OUTPUT_NAME 1045
#define IDC_MIP_INPUT 1057
#define IDC_MIP_KEY_TO_ALPHA 1058
#define IDC_MIP_OUTPUT 1059
#define IDC_MIP_KEY_COLOUR 1060
#define IDC_MIP_UNPREMULTIPLY 1061
// The ids follow the sizes only from 256 down to 8; 4 and 512 lie apart at 1070 and 1071, so
// counting up from here doesn't reach them in order.
#define IDC_MIP_256 1062
#define IDC_MIP_128 1063
#define IDC_MIP_64 1064
#define IDC_MIP_32 1065
#define IDC_MIP_16 1066
#define IDC_MIP_8 1067
#define IDC_MIP_WIDTH 1068
#define IDC_MIP_HEIGHT 1069
#define IDC_MIP_4 1070
#define IDC_MIP_512 1071
#define IDC_MIP_NOTE 1073
#define IDC_MIP_LABEL_R 1074
#define IDC_MIP_LABEL_G 1075
#define IDC_MIP_LABEL_B 1076
