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
#include <string>

namespace
{
std::string LandshaperWritten(GStreamable* object)
{
    ompstream os;
    os.writeStreamablePointer(object, true);
    return std::string(os.buffer(), size_t(os.length()));
}

/// The object of a record we wrote, of the same class as `like`.
GStreamable* LandshaperReadBack(const std::string& bytes, GStreamable* like)
{
    impstream again(bytes.data(), long(bytes.size()));
    GStreamable* back = again.readPointer();
    if (!back || back->getMetaClass() != like->getMetaClass())
        __builtin_trap();
    return back;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GStreamable* object = fuzz::ReadResealedObject(data, size);
    if (!object)
        return 0;
    if (g_cast<MeshModifierBehaviour>(object))
    {
        GStreamable* back = LandshaperReadBack(LandshaperWritten(object), object);
        const std::string second = LandshaperWritten(back);
        GStreamable* again = LandshaperReadBack(second, object);
        if (LandshaperWritten(again) != second)
            __builtin_trap();
        GStreamable::destroy(again);
        GStreamable::destroy(back);
    }
    GStreamable::destroy(object);
    return 0;
}
