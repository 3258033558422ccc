// The texture an OpenGL preview lays over a surface: the surface seen
// straight down through its shaders, one sample a pixel.
#pragma once

#include "scene3d/module/Forward.h"

class PixelMap;

/// One sample a pixel of a side x side grid over the mesh's extent (its
/// heights and normals, the eye above it) shaded by `shaders`, with
/// `prepared` prepared and relaxed around the walk and the Phong shaders of
/// the flora of the mesh's areas off meanwhile (each as it was after),
/// scaled down into `out` of outSide x outSide pixels.
void ShadeTopViewTexture(ProjectableMesh& mesh, Shader& shaders, Shader& prepared, int side,
                         int outSide, PixelMap& out);
