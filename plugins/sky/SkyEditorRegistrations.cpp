// The editors of the sky's objects, bound while the module is loaded.
#include "plugins/sky/BitmapSkyLayer.h"
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/GenericCloudsLayer.h"
#include "plugins/sky/Moon.h"
#include "plugins/sky/RampLayer.h"
#include "plugins/sky/RandomStars.h"
#include "plugins/sky/ScatteringLayer.h"
#include "plugins/sky/SkyEditorHandlers.h"
#include "plugins/sky/SkyLayerPages.h"
#include "plugins/sky/SkyVolumeLightPages.h"
#include "plugins/sky/SunDiskWithHalo.h"
#include "plugins/sky/VolumetricHazeFilter.h"

namespace
{
// Each entry names the handler class first and the class of the object it edits second. Handlers
// that only appear below another one, such as LayerDepthHandler or SkyMotionHandler, have no entry
// here, because their parent handlers create them directly in collect_subnodes. PickLightHandler
// is in both groups: ScatteringLayer is bound to it, and the sun's and moon's handlers also insert
// it.
const GEditorRegistrator gSkyEditors[] = {
    {&CompoundSkyHandler::gMetaClass_, &CompoundSky::gMetaClass_},
    {&BitmapSkyHandler::gMetaClass_, &BitmapSkyLayer::gMetaClass_},
    {&PickLightHandler::gMetaClass_, &ScatteringLayer::gMetaClass_},
    {&DiskWithHaloLayerHandler::gMetaClass_, &SunDiskWithHalo::gMetaClass_},
    {&RampLayerHandler::gMetaClass_, &RampLayer::gMetaClass_},
    {&RandomStarsLayerHandler::gMetaClass_, &RandomStars::gMetaClass_},
    {&GenericCloudsHandler::gMetaClass_, &GenericCloudsLayer::gMetaClass_},
    {&MoonEditorHandler::gMetaClass_, &Moon::gMetaClass_},
    {&VolumeHazeHandler::gMetaClass_, &VolumetricHazeFilter::gMetaClass_},
};
} // namespace
