// What a shader asks of the object it is drawn on. Scene objects live in
// the scene model, a room above the shaders, which defines these beside
// G3D_Object.
#pragma once

#include "scene3d/module/Forward.h"

class GBox;

/// The object's bounding box in its own coordinates.
GBox BoundingBoxOf(G3D_Object& object);
