// Identifiers of the OBJ exchange plug-in's resources.
#pragma once

// The messages of the OBJ reader.
#define IDS_OBJ_BAD_VERTEX 4
#define IDS_OBJ_BAD_TEXTURE_VERTEX 5
#define IDS_OBJ_BAD_NORMAL 6
#define IDS_OBJ_CANT_OPEN 7
// What the import's message says: why nothing came, and what it changed.
#define IDS_OBJ_EMPTY_FILE 8
#define IDS_OBJ_UTF16 9
#define IDS_OBJ_ONLY_LINES 10
#define IDS_OBJ_NO_FACES 11
#define IDS_OBJ_NO_GROUP 12
#define IDS_OBJ_LINE_LEFT_OUT 13
#define IDS_OBJ_LINES_LEFT_OUT 14
#define IDS_OBJ_FANNED 15
#define IDS_OBJ_FANNED_MANY 16

// The importer's filter.
#define IDS_OBJ_FILTER 1

// "OBJ Import": the options of an import.
#define IDD_OBJ_IMPORT 101
#define IDC_OBJ_ROTATE 1009
#define IDC_OBJ_ENTIRE 1010
#define IDC_OBJ_SINGLE 1011
#define IDC_OBJ_MULTIPLE 1012
#define IDC_OBJ_GROUPS 1016
#define IDC_OBJ_ALL 1021
#define IDC_OBJ_NONE 1022
#define IDC_OBJ_INVERT 1023
#define IDC_OBJ_MATERIALS 1031
#define IDC_OBJ_UNIFY 1032
#define IDC_OBJ_FAN 1033
#define IDC_OBJ_FLIP_NORMALS 1034
#define IDC_OBJ_FLIP_FACES 1037
#define IDC_OBJ_TEXTURE 1304
#define IDC_OBJ_NORMALS 1305
#define IDC_OBJ_SMOOTHING 1306
