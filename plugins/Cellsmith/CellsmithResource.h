// Resource numbers of the plant editor module.
#pragma once

// Cursors of the cell selection by expand mode, and with Ctrl held.
#define IDC_SELECT_CELL 108
#define IDC_SELECT_BRANCH 109
#define IDC_SELECT_SUBTREE 110
#define IDC_ADD_BRANCH_TO_SELECTION 139
#define IDC_ADD_CELL_TO_SELECTION 140
#define IDC_ADD_SUBTREE_TO_SELECTION 141

// The cursors of the plant creation: placing on the plane across the view,
// on the scene's surfaces.
#define IDC_CREATE_ON_PLANE 102
#define IDC_CREATE_ON_SURFACES 107

// The cursors of the add-cell contexts: placing on the plane across the
// view, on the scene's surfaces.
#define IDC_ADD_ON_PLANE 105
#define IDC_ADD_ON_SURFACES 106

// The 16 x 15 icons of the actions.
#define IDB_ADD_BRANCH 141
#define IDB_ADD_FBOARD 142
#define IDB_AIR_BRUSH 143
#define IDB_SHIFT 144
#define IDB_BEND 145
#define IDB_SCALE 146
#define IDB_ROTATE 147
#define IDB_SELECT 131
#define IDB_INFO 132
#define IDB_DELETE 133
#define IDB_FIR_NEEDLES 134
#define IDB_PINE_NEEDLES 135
#define IDB_ADD_LEAF 136
#define IDB_COPY 137
#define IDB_CUT 138
#define IDB_PASTE 139
#define IDB_MATERIAL 140
// The 20 x 20 icon of the plant creation.
#define IDB_PLANT_CREATOR 114

// The menu of the plant creation and its labels with the cell selection
// filter off and on.
#define IDM_PLANT_CREATOR 104
#define IDS_PLANT_MENU_FILTER_OFF 12185
#define IDS_PLANT_MENU_FILTER_ON 12187
// The texts of the plant creation.
#define IDS_PLANT 12184
// The filter of the plant skeleton files.
#define IDS_PLANT_SKELETON_FILTER 12183

// "Select new material" and its list of the plant's materials.
#define IDD_CELL_MATERIAL 122
#define IDC_MATERIAL_LIST 1031

// "Plant Editor Tools", the tool palette.
#define IDD_TOOL_PALETTE 115

// The page of the cell scale deformer: its filter, factors and switch.
#define IDD_CELL_SCALE 101
#define IDC_CELL_SCALE_UNIFORM 1000
#define IDC_CELL_SCALE_X 1001
#define IDC_CELL_SCALE_Y 1002
#define IDC_CELL_SCALE_Z 1003
#define IDC_CELL_SCALE_MATERIAL 1005
#define IDC_CELL_SCALE_KIND 1006

// The display names of the module's classes.
#define IDS_CELLSMITH_NAMES 64500
