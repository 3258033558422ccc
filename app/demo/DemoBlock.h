// The demo's blocks: polygon meshes of six faces, each coloured by a
// constant colour under a Phong shader, which the final rendering draws and
// shades; the demo's maker stands them on its ground and the large-scene
// benchmark adds thousands of small ones beside them.
#pragma once

#include "scene3d/module/Forward.h"

class RGB_Color;

namespace demo
{
/// A block of the square base (x, y) +- w / 2 from height z to z + h, its
/// colour `color` and `lines` in the line views.
PolyMesh* MakeBlock(const char* label, double x, double y, double z, double w, double h,
                    const RGB_Color& color, const RGB_Color& lines);
} // namespace demo
