// The hook told of a placement put right as it is set: a matrix that is not
// finite, not affine or scales below the least scale becomes the nearest
// placement an object keeps (G3D_Object::assign_loc_matr), and the hook is
// told with the object that takes it. An import counts them in its message.
#pragma once

#include "base/InstalledHook.h"
#include "scene3d/module/Forward.h"

using PlacementRepairHook = GHook<void (*)(G3D_Object& object), struct PlacementRepairSeam>;
