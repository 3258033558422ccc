// The haze-speck library: its module, then its element's prototype.
#include "plugins/Volhazesample/VolhazesampleModule.h"

#include "plugins/Volhazesample/HazeSpeck.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hVolhazesampleModule)

namespace
{
const VolumetricHazeSpeckShadik gSpeckPrototype(VolumetricHazeSpeckShadik::ClassID);
} // namespace
