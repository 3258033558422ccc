// Identifiers of the DXF exchange plug-in's resources.
#pragma once

// The importer's and exporter's filter.
#define IDS_DXF_FILTER 2
// The label of a member of a layer's group.
#define IDS_DXF_PART 3
// The status line once block insertions have made as many entities as one
// import allows.
#define IDS_DXF_EXPANSION_SPENT 4
// Why an import brought nothing.
#define IDS_DXF_NOT_OPENED 5
#define IDS_DXF_EMPTY_FILE 6
#define IDS_DXF_BINARY 7
#define IDS_DXF_DAMAGED_AT 8
#define IDS_DXF_NO_GEOMETRY 9
#define IDS_DXF_ONLY_UNREAD 10
#define IDS_DXF_ONLY_FLAT 11
// The 3D faces of no area left out.
#define IDS_DXF_FLAT_FACE 12
#define IDS_DXF_FLAT_FACES 13
// The labels an export changed into layer names.
#define IDS_DXF_LAYERS_RENAMED 14
