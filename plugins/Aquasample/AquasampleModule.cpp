// The water-sample library: its module, its samples' pool size, then its
// elements' prototypes.
#include "plugins/Aquasample/AquasampleModule.h"

#include "plugins/Aquasample/WaterSamples.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hAquasampleModule)

namespace
{
/// The samples come from a pool of their size; a size the renderer's pools
/// already serve keeps its pool.
struct WaterSamplePool
{
    WaterSamplePool()
    {
        auto& pools = FixedAlloc::PoolManagerRegistry::templatePMR;
        if (!pools.getPoolManager(sizeof(ABV_Water)))
            pools.registerPoolManager(sizeof(ABV_Water), 0, 4);
    }
};
const WaterSamplePool gWaterSamplePool;
const ABS_Water gWaterBodyPrototype(ABS_Water::ClassID);
const ABV_Water gWaterSamplePrototype(ABV_Water::ClassID);
} // namespace
