// Identifiers of the animation exchange plug-in's resources.
#pragma once

// The filter of the animation importer and exporter.
#define IDS_MRVANIM_FILTER 3
// The filter of the poly-mesh importer.
#define IDS_MRVMESH_FILTER 4
// A file that does not read.
#define IDS_MRVANIM_DAMAGED 5
