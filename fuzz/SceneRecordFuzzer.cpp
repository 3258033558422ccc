// Scene object records: trees of groups, points, lines, boxes and the
// other objects of the scene library, with their tracks, centres and
// modifiers. The CRC that ends the record is made right first, so that the
// readers see the damaged content. An accepted object is written again,
// measured and moved through a few frames.
#include "fuzz/FuzzSupport.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/G3D_Object.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GStreamable* object = fuzz::ReadResealedObject(data, size);
    if (!object)
        return 0;
    if (G3D_Object* o = g_cast<G3D_Object>(object))
    {
        ompstream os;
        os.writeStreamablePointer(o, true);
        o->get_deep_bounds();
        for (long frame : {0L, 7L, 100L})
            o->go_to_frame(frame, GAnimationTrack::first_field);
    }
    GStreamable::destroy(object);
    return 0;
}
