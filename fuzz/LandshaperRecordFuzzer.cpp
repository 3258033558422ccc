// Fuzz target of the landscape plug-in's records: the bytes are an object
// record (its CRC made right first, so that the reader sees the damaged
// content). A modifier read is written again and must read back; from then
// on its record stays the same (reading a current record marks the modifier
// changed, so the first rewrite of an older one may differ in that flag).
#include "base/GException.h"
#include "base/pstream.h"
#include "fuzz/FuzzSupport.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GStreamable* object = fuzz::ReadResealedObject(data, size);
    if (!object)
        return 0;
    if (g_cast<MeshModifierBehaviour>(object))
        fuzz::CheckRecordSettles(*object);
    GStreamable::destroy(object);
    return 0;
}
