// Fuzz target of the A-buffer element records: the first byte chooses
// element records (0) or global records (1); every record read is packed
// again, and the samples go into a pixel that is then resolved. The
// shadow-sample and water-sample libraries' elements are among those
// rebuilt.
#include "plugins/Aquasample/WaterSamples.h"
#include "plugins/Umbrasample/ShadowSamples.h"

#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool globals = data[0] & 1;
    const char* in = reinterpret_cast<const char*>(data + 1);
    long left = long(size) - 1;

    A_Buffer buffer(2, 1);
    buffer.initCaches();
    FixedAlloc::PoolManagerRegistry* registry = buffer.getPMR();
    ABS_PWater water;
    SceneUmbrasample shadow;
    ABS_Water fresnel;
    ABS_C* bodies[] = {&water, &shadow, &fresnel};
    const ABE_Fabric& fabric = ABE_Fabric::getFabric();
    std::vector<char> out;
    while (left > 0)
    {
        ABE* e = nullptr;
        int32_t g = -1;
        const long n = globals ? fabric.readGlobalRecord(in, left, e)
                               : fabric.readElementRecord(in, left, registry, bodies, 3, e, g);
        if (n <= 0)
            break;
        if (e)
        {
            out.resize(e->SizeOf() + 1);
            e->Pack(out.data());
            ABV_C* sample = dynamic_cast<ABV_C*>(e);
            if (sample && !globals)
                buffer.insert(buffer.getPixelInfo(0, 0), sample);
            else
                ABE_Fabric::release(e, globals ? nullptr : registry);
        }
        in += n;
        left -= n;
    }
    float opacity;
    buffer.Look(buffer.getPixelInfo(0, 0), 0, 0, opacity);
    return 0;
}
