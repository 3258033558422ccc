// The mappers plug-in's module handle: its meta-classes and string table
// name it.
//
// Parametric coordinates and mapping: `MappingModifier` (an `ExternalObjectModifier` offered for
// `Emulated3DSMesh`; `apply_mapping` projects the vertices by plane, cylinder or sphere in the
// frame of `MappingFrame.h` and scales them into the unit square; its class listeners hear reason 0
// when a mesh's coordinates are replaced), the mapping shaders `PlanarMappingShader`,
// `CylinderMappingShader`, `SphericalMappingShader` on the abstract `MappingShader`,
// `UVModifierShader` (planar, cubic, cylinder, spherical; a captured view, `mapping_view_for`), and
// the undoable `MappingModifierCommand` ("Parametric Coordinates") and `SmoothingGroupsCommand`
// ("Smoothing Groups") with their dialogs 14069 and 14070 (`MapperDialogs.h`) and icons 113 and 114
// (16 x 15 `.pix` pictures); the shaders keep each renderer's object, frame and extents in its
// local storage, so one shader draws several objects at once. Directions are read without the unit
// factor (`ReadUnscaledVector`).
#pragma once

#include "platform/windef.h"

extern HINSTANCE g_hMappersModule;
