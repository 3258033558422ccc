// The VRML exporter plug-in's module handle.
//
// The exporter builds the fixed skeleton ("Root" with the switch "Types" holding "Cameras",
// "Lights", "MeshObjects", "Decals", "Behaviors", "QuilletObjects", and the separator "Scene"
// holding "Meshs", "Quillets", "Sprites", then a `USE` of each terrain); terrains and grid meshes
// become a separator of points, normals (not for projectable meshes), the matrix, a picture,
// texture points (b, a) and two triangles a cell, 3DS meshes one of points, the matrix, a picture
// or their first material and the faces, billboards a `QvDecal` with one bitmap per picture beside
// the file; other objects reach the file through the meshes `GCreating3DSMeshRenderer` draws.
//
// Matrices are written transposed, in VRML 1.0's order (translation in the fourth row). Picture
// names from labels lose separators, `:`, control characters and leading dots, so every picture
// lies in the file's folder; the first terrain without a texture renders its top view (a temporary
// view-port frame, the scene root's matrix and the Phong switch restored on every path) to the
// file's name with "jpg": the terrain's own colours, without the scene's post-process shaders (fog)
// and picture filters, its rows saved bottom first, as a VRML texture's rows run, later ones to
// "_1", "_2", ...; files that could not be written are listed in one message box at the end.
//
// The node library: the VRML 1.0 node library on the standard library alone (`vrml/README.md`):
// interned names and the name dictionary, field types and class field tables, the 37 node classes
// and unknown nodes, reading, search, writing. Process-wide, one export at a time: the symbol
// table, the name dictionary, the class tables, the record of nodes defined during a write, the
// last node found and the error stream.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hVrmlwriterModule;
