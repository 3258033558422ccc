// ObjectCollector: a renderer that gathers the scene objects a drawing
// makes, as the unloading renderer of a baking pass does, instead of only
// drawing them.
#pragma once

#include "scene3d/module/Forward.h"

class ObjectCollector
{
public:
    virtual ~ObjectCollector() = default;
    /// Takes a new object over.
    virtual void collect(G3D_Object* object) = 0;
};
