// The driver library of the stand-in renderer: the three conversions of
// points that shaders bind by name, for its pinhole camera.
#include "hostlink/mentalray/standin/driver/Pinhole.h"

extern "C"
{
    __attribute__((visibility("default"))) miBoolean mi_point_to_world(miState*, miVector* result,
                                                                       miVector* point)
    {
        *result = *point; // the internal space is the world's
        return miTRUE;
    }

    __attribute__((visibility("default"))) miBoolean
    mi_point_to_camera(miState* state, miVector* result, miVector* point)
    {
        *result = mistandin::ToCamera(*state->camera, *point);
        return miTRUE;
    }

    __attribute__((visibility("default"))) miBoolean
    mi_point_to_raster(miState* state, miVector* result, miVector* point)
    {
        *result = mistandin::ToRaster(*state->camera, mistandin::ToCamera(*state->camera, *point));
        return miTRUE;
    }
}
