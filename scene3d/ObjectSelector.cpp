/*
 * Answers drawing colours through one process-wide selector, with a plain static one as the
 * fallback.
 */
#include "scene3d/ObjectSelector.h"

#include "scene3d/G3D_Object.h"

namespace
{
ObjectSelector* gInstalled = nullptr;
}

ObjectSelector::~ObjectSelector()
{
    // Withdraws a selector destroyed while installed, so Get falls back to the plain one.
    if (gInstalled == this)
        gInstalled = nullptr;
}

bool ObjectSelector::get_color(RGB_Color& out, G3D_Object* object, int)
{
    if (!object)
        return false;
    out = object->get_pal();
    return true;
}

ObjectSelector* ObjectSelector::Get()
{
    static ObjectSelector plain;
    return gInstalled ? gInstalled : &plain;
}

void ObjectSelector::Install(ObjectSelector* selector)
{
    gInstalled = selector;
}
