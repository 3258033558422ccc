// Resource numbers of the plant editor module.
#pragma once

// Cursors of the cell selection by expand mode, and with Ctrl held.
#define IDC_SELECT_CELL 108
#define IDC_SELECT_BRANCH 109
#define IDC_SELECT_SUBTREE 110
#define IDC_ADD_BRANCH_TO_SELECTION 139
#define IDC_ADD_CELL_TO_SELECTION 140
#define IDC_ADD_SUBTREE_TO_SELECTION 141

// The 16 x 15 icons of the actions.
#define IDB_SELECT 131
#define IDB_INFO 132
#define IDB_DELETE 133

// The display names of the module's classes.
#define IDS_CELLSMITH_NAMES 64500
