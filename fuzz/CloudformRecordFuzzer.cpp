// Fuzz target of the cloud plug-in's records: the bytes are an object
// record (its CRC made right first, so that the reader sees the damaged
// content). A cloud or clouds shader read is written again and must read
// back, and from then on its record stays the same; a cloud read also grows
// its puffs, which stay within the levels and counts a cloud allows.
#include "base/GException.h"
#include "base/pstream.h"
#include "fuzz/FuzzSupport.h"
#include "plugins/Cloudform/CloudsShader.h"
#include "plugins/Cloudform/G3DCloud.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
std::string CloudformWritten(GStreamable* object)
{
    ompstream os;
    os.writeStreamablePointer(object, true);
    return std::string(os.buffer(), size_t(os.length()));
}

/// The object of a record we wrote, of the same class as `like`.
GStreamable* CloudformReadBack(const std::string& bytes, GStreamable* like)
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
    if (auto* cloud = g_cast<G3DCloud>(object))
    {
        CloudPuffs puffs;
        cloud->build_ellipsoids(nullptr, puffs);
        for (const CloudPuff& p : puffs)
            if (p.level > G3DCloud::kDeepestLevel)
                __builtin_trap();
    }
    if (g_cast<G3DCloud>(object) || g_cast<CloudsShader>(object))
    {
        // The first reading may settle damaged values (a degenerate frame of
        // the object's base, say); from then on the record stays the same.
        GStreamable* back = CloudformReadBack(CloudformWritten(object), object);
        const std::string second = CloudformWritten(back);
        GStreamable* again = CloudformReadBack(second, object);
        if (CloudformWritten(again) != second)
            __builtin_trap();
        GStreamable::destroy(again);
        GStreamable::destroy(back);
    }
    GStreamable::destroy(object);
    return 0;
}
