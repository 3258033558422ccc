// Resource ids of the GUI framework library.
#pragma once

#define IDS_GV_SERIOUS_ERROR 10000
#define IDS_GV_GRID_INFO 10004
#define IDS_GV_PREFERENCES 10006
#define IDD_GV_INPUT_BOX 10009
#define IDC_GV_INPUT_TEXT 10003
#define IDR_GV_EDIT_POPUP 10007
