// Fuzz target of the erosion plug-in's records: the bytes are an object
// record (its CRC made right first, so that the reader sees the damaged
// content). An erosion modifier read is written again and must read back;
// from then on its record stays the same. The obsolete class reads and is
// never written.
#include "base/GException.h"
#include "base/pstream.h"
#include "fuzz/FuzzSupport.h"
#include "plugins/erosion/ErosionByParticle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GStreamable* object = fuzz::ReadResealedObject(data, size);
    if (!object)
        return 0;
    if (g_cast<ErosionByParticle>(object))
        fuzz::CheckRecordSettles(*object);
    GStreamable::destroy(object);
    return 0;
}
