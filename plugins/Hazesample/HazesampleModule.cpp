// The haze shader library: its module, then the prototype of its element.
#include "plugins/Hazesample/HazesampleModule.h"

#include "plugins/Hazesample/Hazesample.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hHazesampleModule)

namespace
{
const Hazesample gPrototype(Hazesample::ClassID);
} // namespace
