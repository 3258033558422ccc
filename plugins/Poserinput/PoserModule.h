// The Poser series plug-in's module handle.
//
// The importer "Poser OBJ Sequence..." (`Poser::Poserinput`, `PoserImport.h`): the series of the
// chosen name is every file of its folder whose name is the chosen one's prefix, digits only (the
// frame, a number past the 32-bit frames of a key leaving the name out) and its extension, of two
// names with one number the one sorting last; the lowest-numbered file goes through the OBJ import
// ("as multiple objects" disabled, fans checked) and becomes a `Poser::PoserMesh`, every other file
// gives only its vertices and normals as a key at its frame, checked against the mesh's counts
// (messages 3 and 4, the file skipped), and a series starting after frame 0 also keeps the first
// shape at 0.
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hPoserinputModule;
