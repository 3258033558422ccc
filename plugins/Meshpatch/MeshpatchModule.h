// The Meshpatch plug-in's module handle and the texts and help numbers its
// commands and contexts share.
//
// Areas on meshes (see its `README.md`, "Areas on meshes"): `PointOnMesh`, `BrokenLineOnMesh`
// (vertices rebuilt from the area's (s, t) polygon, re-projected after new coordinates, seam
// unwrapping, seeded `fractal` with its question above 128 points and its limit of 32,767,
// `unfractal`, `snap_to_mesh_points` with a bounded walk, records of versions 0-2) and
// `LinePointOnMeshCreator` (`LineOnMesh.h`).
#pragma once

#include "base/GString.h"
#include "platform/windef.h"

extern HINSTANCE g_hMeshpatchModule;

namespace Meshpatch
{
/// String ids of the module's table.
enum StringId : unsigned
{
    kAreaToolBar = 3,
    kTooManyPoints = 5,
    kImproperCoordinates = 6,
    kNoCoordinates = 7,
    kPointLimit = 8,
};
/// The flags of a warning box with an OK button.
inline constexpr unsigned long kWarningOk = 4;
/// The text of the module's table, or the fallback when it is missing.
GString Text(unsigned id, const char* fallback);
} // namespace Meshpatch
