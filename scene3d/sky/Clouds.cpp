#include "scene3d/sky/Clouds.h"

#include "render/RenderingQueue.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/Scene3DMeta.h"
#include "scene3d/lights/ShadowMaskCommon.h"

#include <cmath>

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

double Clouds::get_ellipse(const Vector3D& d, const Vector3D& p, double r, double e)
{
    // A direction this close to the horizontal counts as horizontal.
    constexpr double kLevel = 1e-12;
    const double pd = p & d, pp = p & p, e2 = e * e;
    if (std::fabs(d.z) <= kLevel)
        return std::sqrt(p.z * p.z + (r * r - p.z * p.z) / e2 - pp + pd * pd) - pd;
    const double T = e2 * (d.x * d.x + d.y * d.y) + d.z * d.z;
    const double U = e2 * (p.z - pd * d.z) / T;
    const double X = (r * d.z) * (r * d.z) - e2 * (p.z * p.z + d.z * d.z * pp - 2 * pd * d.z * p.z);
    const double Z = U + std::sqrt(U * U + X / T);
    const double w = Z - p.z;
    return std::sqrt((w * d.x / d.z) * (w * d.x / d.z) + (w * d.y / d.z) * (w * d.y / d.z) + w * w);
}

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
