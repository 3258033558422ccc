// Fuzz target of the records of plug-ins' classes: an object record, its
// CRC made right first so that the reader sees the damaged content. An
// object of one of the plug-ins' classes that is read is written again and
// must read back, and from then on its record stays the same. The plug-in
// is one whose code the target holds (MRV_FUZZ_MODULE, its module handle,
// declared in MRV_FUZZ_MODULE_HEADER), or else each plug-in the target
// loads (MRV_FUZZ_PLUGINS).
#include "base/GObject.h"
#include "base/GRTTIObject.h"
#include "fuzz/FuzzSupport.h"

#ifdef MRV_FUZZ_MODULE
#include MRV_FUZZ_MODULE_HEADER
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
std::vector<HINSTANCE>& Modules()
{
    static std::vector<HINSTANCE> modules;
    return modules;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
#ifdef MRV_FUZZ_MODULE
    Modules().push_back(MRV_FUZZ_MODULE);
#else
    Modules() = fuzz::LoadPlugins(MRV_FUZZ_PLUGINS);
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GStreamable* object = fuzz::ReadResealedObject(data, size);
    if (!object)
        return 0;
    const std::vector<HINSTANCE>& modules = Modules();
    if (std::find(modules.begin(), modules.end(), object->getMetaClass()->getModule()) !=
        modules.end())
        fuzz::CheckRecordSettles(*object);
    GStreamable::destroy(object);
    return 0;
}
