// Identifiers of the 3DS exchange plug-in's resources.
#pragma once

// The filters of the 3DS importer and exporter, and of the VSQ importer.
#define IDS_3DS_FILTER 2
#define IDS_VSQ_FILTER 3
// The exporter's question.
#define IDS_3DS_SAVE_MATERIALS 5
// Why an import brought nothing.
#define IDS_3DS_EMPTY_FILE 16
#define IDS_3DS_NOT_3DS 17
#define IDS_3DS_DAMAGED_AT 18
#define IDS_3DS_CUT_SHORT 19
#define IDS_3DS_NONE_CHOSEN 20
#define IDS_3DS_NOT_OPENED 21
// The points of meshes that no face used, left out when any lay far away.
#define IDS_3DS_UNUSED_POINT 22
#define IDS_3DS_UNUSED_POINTS 23
// The messages of the VSQ reader.
#define IDS_VSQ_FILE_MISSING 12214
#define IDS_VSQ_READ_ERROR 12215

// "Load 3DS file": what an import reads.
#define IDD_LOAD_3DS 14014
#define IDC_3DS_MESHES 14093
#define IDC_3DS_LIGHTS 14094
#define IDC_3DS_CAMERAS 14095
#define IDC_3DS_AMBIENT 14096
#define IDC_3DS_PLACE 14097
#define IDC_3DS_KEYFRAMES 14098
#define IDC_3DS_FRAME_COUNT 14099
#define IDC_3DS_MATERIALS 14100

// "Warning!": the imported meshes without mapping.
#define IDD_3DS_NO_MAPPING 14133
#define IDC_3DS_NO_MAPPING_LIST 14554
