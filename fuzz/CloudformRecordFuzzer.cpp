// Fuzz target of the cloud plug-in's records: the bytes are an object
// record (its CRC made right first, so that the reader sees the damaged
// content). A cloud or clouds shader read is written again and must read
// back, and from then on its record stays the same; a cloud read also grows
// its puffs, which stay within the levels and counts a cloud allows; cloud
// arrays and clusters are read with their prototype.
#include "base/Check.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "fuzz/FuzzSupport.h"
#include "plugins/Cloudform/CloudsShader.h"
#include "plugins/Cloudform/G3DCloud.h"

#include <cstddef>
#include <cstdint>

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
            MRV_CHECK_LE(p.level, G3DCloud::kDeepestLevel);
    }
    if (g_cast<G3DCloud>(object) || g_cast<CloudsShader>(object))
        fuzz::CheckRecordSettles(*object);
    GStreamable::destroy(object);
    return 0;
}
