// The shadow-sample library: its module, then its elements' prototypes.
#include "plugins/Umbrasample/UmbrasampleModule.h"

#include "plugins/Umbrasample/ShadowSamples.h"

#include "base/ModuleRegistry.h"

MRV_DEFINE_LIBRARY_MODULE(g_hUmbrasampleModule)

namespace
{
const SceneUmbrasample gSceneUmbrasamplePrototype(SceneUmbrasample::ClassID);
const PixelUmbrasample gPixelUmbrasamplePrototype(PixelUmbrasample::ClassID);
} // namespace
