// The colour-correction library: its module, then its elements' prototypes.
#include "plugins/Huesample/HuesampleModule.h"

#include "plugins/Huesample/HueElements.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hHuesampleModule)

namespace
{
const GammaShadik gGammaPrototype(GammaShadik::ClassID);
const Huesample gHuePrototype(Huesample::ClassID);
} // namespace
