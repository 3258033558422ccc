// Fuzz target of the records of one plug-in's classes (MRV_FUZZ_MODULE, the
// plug-in's module handle, declared in MRV_FUZZ_MODULE_HEADER): an object
// record, its CRC made right first so that the reader sees the damaged
// content. An object of one of the plug-in's classes that is read is
// written again and must read back, and from then on its record stays the
// same.
#include "base/GObject.h"
#include "base/GRTTIObject.h"
#include "fuzz/FuzzSupport.h"

#include MRV_FUZZ_MODULE_HEADER

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GStreamable* object = fuzz::ReadResealedObject(data, size);
    if (!object)
        return 0;
    if (object->getMetaClass()->getModule() == MRV_FUZZ_MODULE)
        fuzz::CheckRecordSettles(*object);
    GStreamable::destroy(object);
    return 0;
}
