// The sample objects on which a material is previewed, by kind: a solid
// sphere, a cube, a soft (air-brush) sphere and the three sample plants.
// The material node's preview and the material editor's icons both make
// their samples here.
//
// Every icon is a rendering of its material on a sample object, made on the user-interface thread
// by the scene library's software renderer in a hidden `PreviewViewPort` (control 121, a child of
// the list laid onto the item's icon while it renders). The samples
// (`app/materials/PreviewSamples`: the solid sphere, the cube, the air-brush sphere, the trunk,
// leaf and needles plants) are made in one place for the editor and for the material node's
// preview; the editor keeps one of each, turned as its kind asks, with a parallel view from the
// front whose height follows the mean edge of the sample's box.
//
// A material is lent to its sample for one rendering only: a plant takes it at the head of its
// materials table ahead of its own placeholder and gives it back, other samples borrow it as their
// root shader. Without scene lighting the editor's two parallel lights (main and, when asked, back,
// in the document's colours) stand in for the scene's: each switched-on scene light's visibility
// and the ambient colour are noted before and put back exactly after, so a light that was hidden
// stays hidden. No icon is rendered while any view port renders
// (`ViewPortSettings::RenderingRunning`): it keeps its picture and renders at the next request.
//
// The checkerboard (5 x 5 cells, black at the origin, white margins) becomes the view port's
// background map, which every software rendering puts behind its objects (an A-buffer takes it as a
// background at the far depth, the depth buffers as their first picture). Icons render on demand
// only: after an edit of the current material with auto-update on, a change of its preview
// settings, or "Refresh".
//
// The editor's three tool bars are action tool bars in place of their placeholders (`METopToolbar`,
// `MEMiddleToolbar`, `MEUpdateToolbar`) with the embedded controls of `MaterialEditorControls` (set
// box, sample and render-type boxes, background colour) and the five preview switches, which change
// the document directly and are never undone. A material editor document can also stand in the
// scene (`MaterialEditorSceneObject`): it draws nothing and its selector item gives the
// manipulation tools no axis.
#pragma once

#include "scene3d/module/Forward.h"

namespace PreviewSamples
{
/// The kinds in the order the sample boxes list them.
enum Kind
{
    Sphere = 0,
    Cube = 1,
    AirBrush = 2,
    TreeTrunk = 3,
    Leaf = 4,
    Needles = 5
};
constexpr int KindCount = 6;

/// Whether the kind is one of the sample plants.
constexpr bool IsPlant(int kind)
{
    return kind >= TreeTrunk && kind <= Needles;
}

/// A new sample of the kind, owned by the caller: the sphere of radius 100
/// around the origin (density 200, seed 210763; solid but for the air
/// brush), the cube of edge 100 on the origin, or the sample plant whose
/// only material is `plantMaterial` (taken over, and freed when no plant
/// is made). Null for another kind or a plant that cannot be read.
RenderableObject* Make(int kind, Shader* plantMaterial);
} // namespace PreviewSamples
