// The hook told of a placement put right as it is set: a matrix that is not
// finite, not affine or scales below the least scale becomes the nearest
// placement an object keeps (G3D_Object::assign_loc_matr). An import counts
// them in its message.
#pragma once

#include "scene3d/module/Forward.h"

struct PlacementRepairs
{
    /// Told of each placement put right, with the object that takes it.
    using Hook = void (*)(G3D_Object& object);
    /// The hook told from now on (null: none); the former one.
    static Hook SetHook(Hook hook);
};
