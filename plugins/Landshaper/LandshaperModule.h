// The landscape-modifier plug-in's module handle: its meta-classes and
// string table name it. Texts of the module's string table, by id.
//
// The landscape modifiers, `MeshModifierBehaviour`s of a terrain that work only on the sub-matrix,
// mesh factor and rectangle `set_initial_values` hands them: `SmoothingInAreas` (the radial
// smoothstep mean of radius `averaging_radius` over the cells inside the area, the first and last k
// + 2 rows and columns kept; record version 3, versions 0 to 2 as stored, a radius that is no
// finite non-negative length refused; the inline placing conditions of older derived records),
// `TerraceMaker` (number + 1 rectangles drawn from the stored seed, planar along the azimuth or
// circular about the area's mean node, the first that holds a cell pulls it to its level with a
// ramp over the outer half, a terrace without width or depth skipped, then smoothing; Esc keeps the
// rows cut), `AdvancedFootprints` (the contents of the area that are `GardenerContents` draw into a
// `FootprintRenderer`, whose `putBox` turns each box's cut with the ground, corners met by several
// edges counted once and a ground band relative to the box's size, into an ellipse; each presses
// the profile spline in, with wobble, bias, seeded noise and the area's weight; a radius that is no
// finite positive length leaves the cell), `BoundaryConditions` (hidden; a closed
// `ProjectableBrokenLine3D` through the four corners at height 0 as a child of the terrain, an
// existing one taken up again on every attaching), `SkinInAreas` (the scene's skeleton lines burnt
// into a copy of a working matrix of mesh factor 2 or more, its border held, 20 steps of
// `Diffusion`, slope noise from seed 1, blended with the area's weight; one module lock), the
// commands `CreateLandscapeCommand` (`CMrv20App::MakeLandscape`, an "AreasConvertor" when a module
// registers one, selected and looked at), `MakeSkinCommand`, `SmoothLandscapeCommand`,
// `ClearSkinCommand` (grid copies before and after per selected landscape, none from 4097 x 4097
// up, which makes the command not undoable) and `LandscapeCreator` (object type 3); strings 1-8,
// 64500-64501, icon bitmap 102; the fuzz target `fuzz_landshaper_records`; `landshaper_benchmarks`
// (smoothing, terraces, footprints and skin beside plain loops of the same work).
//
// A landscape modifier of a plug-in (Landshaper) is a `MeshModifierBehaviour` of a terrain. When
// the terrain applies its modifiers it hands each one, through `set_initial_values`, the working
// matrix (the terrain's own heights when the mesh factor is below 2, else a copy refined `mesh
// factor` times over the rectangle of its group), the mesh factor and the grid rectangle the matrix
// covers; the modifier reads and writes only that matrix, finds a row's world x and a column's
// world y from the rectangle, and tests a cell against its area through the area's outline in
// coordinates normalised to the whole mesh.
//
// Results go back with the area's weight, M += `Area::get_weight`(u, v) (result - M), and the two
// outermost rows and columns of the matrix never change; a modifier without an area takes its
// result. Random draws come from the thread's generator, seeded at the start of every pass, so a
// pass repeats. `MeshModifierBehaviour::blend_result` is that write-back, shared by the erosion
// models.
#pragma once

#include "base/GString.h"
#include "platform/windef.h"

extern HINSTANCE g_hLandshaperModule;

/// String `id` of the module, or `fallback` when the table has none.
GString LandshaperText(unsigned id, const char* fallback);

/// The meta-class of an animatable modifier class of the module, built by
/// its default constructor; the base is kept by address and resolved on
/// first use, so the order of the sources' initialisers does not matter.
#define LANDSHAPER_IMPLEMENT_MODIFIER_META(Class, Base)                                            \
    G_IMPLEMENT_RTTI2(Class, Base, GAnimatableObject)                                              \
    const ::GMetaClass Class::gMetaClass_(&g_hLandshaperModule, Class::gTypeInfo_, #Class,         \
                                          &::GDefaultBuilder<Class>, &::GDefaultDestroyer<Class>,  \
                                          &Base::gMetaClass_);                                     \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }
