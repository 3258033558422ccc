// The sky geometry library: its module, then the prototypes of its
// geometries, through which the A-buffer rebuilds them by class id.
#include "plugins/Skysample/SkysampleModule.h"

#include "plugins/Skysample/MoonGeometry.h"
#include "plugins/Skysample/RampGeometry.h"
#include "plugins/Skysample/StarsGeometry.h"
#include "plugins/Skysample/SunGeometries.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hSkysampleModule)

namespace
{
const ABG_SkyLayer gSkyLayer(ABG_SkyLayer::ClassID);
const ABG_RampLayer gRampLayer(ABG_RampLayer::ClassID);
const ABG_Sun gSun(ABG_Sun::ClassID);
const ABG_Moon gMoon(ABG_Moon::ClassID);
const ABG_Halo gHalo(ABG_Halo::ClassID);
const ABG_RandomStars gRandomStars(ABG_RandomStars::ClassID);
} // namespace
