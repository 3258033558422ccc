// Identifiers of the OBJ exchange plug-in's resources.
#pragma once

// The messages of the OBJ reader.
#define IDS_OBJ_BAD_VERTEX 4
#define IDS_OBJ_BAD_TEXTURE_VERTEX 5
#define IDS_OBJ_BAD_NORMAL 6
#define IDS_OBJ_CANT_OPEN 7
