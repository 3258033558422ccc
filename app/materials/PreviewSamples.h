// The sample objects on which a material is previewed, by kind: a solid
// sphere, a cube, a soft (air-brush) sphere and the three sample plants.
// The material node's preview and the material editor's icons both make
// their samples here.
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
