#include "scene3d/sky/Clouds.h"

#include "render/RenderingQueue.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/Scene3DMeta.h"
#include "scene3d/lights/ShadowMaskCommon.h"

G_IMPLEMENT_META(Clouds, G3D_Object, &g_h3DModule)

namespace
{
void ExcludeCloudsFromShadows()
{
    ShadowMaskCommon::ExcludeTypeOfObject(Clouds::gMetaClass_);
}
GModuleCtor gCloudsCtor(ExcludeCloudsFromShadows);
} // namespace

Clouds::Clouds()
{
    set_options(0x21, true);
    setCloudsDefaultHeight();
}

Clouds::~Clouds() = default;

void Clouds::collect_objects_for_draw(RenderingQueue& queue, GRenderer&, RendererType type,
                                      unsigned flags)
{
    queue.insert_element(new GCloudLayer_RQElement(this, type, flags, 4));
}

void GCloudLayer_RQElement::calculate_params(GRenderer& renderer)
{
    RQueueElement::calculate_params(renderer);
    if (const Clouds* layer = g_cast<Clouds>(object()))
        set_distance(-float(layer->getCloudsHeight()));
}
