/*
 * Gives cloud layers their storage, their place in the drawing queue and their shadows. A queue
 * element asks the layer for the distance to its shell and sorts by it, and draw() then brackets
 * the layer's drawing and the in-cloud hook. For a parallel view draw_uniform() takes a sample per
 * pixel from compute_sample() and turns its opacity into a depth. Mapping, photometry and noise
 * are plain members that these steps read directly.
 */
#include "plugins/sky/GenericCloudsLayer.h"

#include "plugins/sky/SkyModule.h"

#include "base/pstream.h"
#include "math/GBox.h"
#include "render/GRenderer.h"
#include "render/RenderingQueue.h"
#include "render/SurfaceParameters.h"

#include <cmath>

G_IMPLEMENT_META(GenericCloudsLayer, SkyLayer, &g_hSkyModule)

namespace
{
/// The element kind that follows every element of the sky.
constexpr RQueueElement::Type kCloudsQueueKind = 4;
/// Below this the light's direction counts as horizontal.
constexpr double kHorizontalLight = 0.0001;
/// Keeps the cloud height's inverse finite.
constexpr double kHeightGuard = 1e-12;
/// Keeps the slope term finite for horizontal light.
constexpr double kSlopeGuard = 0.01;
/// The part of a cloud's opacity that takes its shadow nearer.
constexpr double kShadowOpacityShare = 0.99;
} // namespace

GenericCloudsLayer::GenericCloudsLayer()
{
    m_draw_without_evaluator = true;
}

GenericCloudsLayer::~GenericCloudsLayer() = default;

void GenericCloudsLayer::write(opstream& os)
{
    // The order of the parts is the file format; read() must take them in the same order.
    os.writeByte(0);
    SkyLayer::write(os);
    m_mapping.write(os);
    m_photometry.write(os);
    m_noise.write(os);
}

void GenericCloudsLayer::read(ipstream& is)
{
    is.readByte();
    SkyLayer::read(is);
    m_mapping.read(is);
    m_photometry.read(is);
    m_noise.read(is);
    RefuseTruncated(is);
}

void GenericCloudsLayer::draw(GRenderer& r, RendererType type)
{
    // Line drawings skip the begin and end calls but still reach the in-cloud pass.
    const bool shaded = !IsLineDrawing(type);
    if (shaded)
        begin_render(r, true);
    SkyLayer::draw(r, type);
    in_cloud_pass(r, type);
    if (shaded)
        end_render(r);
}

void GenericCloudsLayer::in_cloud_pass(GRenderer&, RendererType) {}

void GenericCloudsLayer::collect_objects_for_draw(RenderingQueue& queue, GRenderer&,
                                                  RendererType type, unsigned flags)
{
    queue.insert_element(new CloudsLayerQueueElement(this, type, flags, kCloudsQueueKind));
}

double GenericCloudsLayer::shell_distance(const GRenderer& r) const
{
    // Starts at the value that stands for a view missing the shell.
    double t = -1.0;
    Vector3D point(0.0, 0.0, 0.0);
    m_mapping.intersect(r.getWorldDir(), nullptr, t, point);
    return t;
}

void CloudsLayerQueueElement::calculate_params(GRenderer& renderer)
{
    // The base runs first, so that the distance set below is the one that stays. A shell 5000 away
    // sorts at -5000, one that is missed at +1.
    RQueueElement::calculate_params(renderer);
    if (auto* layer = dynamic_cast<GenericCloudsLayer*>(object()))
        set_distance(float(-layer->shell_distance(renderer)));
}

GBox GenericCloudsLayer::bounding_box()
{
    const double H = m_mapping.m_atmosphere_h;
    return GBox(GBasicBox(Vector3D(-H, -H, 0.0), Vector3D(H, H, H)));
}

void GenericCloudsLayer::draw_uniform(GRenderer& r, RendererType)
{
    const Vector3D d = -r.getDir();
    const double R = m_mapping.m_earth_r, H = m_mapping.m_atmosphere_h;
    const double O = m_noise.m_opacity_depth, S = m_noise.m_shadow_density;
    const long W = r.raster_width(), Hr = r.raster_height();
    double t = 0.0;
    // A horizontal direction never reaches the height H, so one fixed distance serves all pixels
    // and the division by d.z is avoided.
    if (std::fabs(d.z) < kHorizontalLight)
        t = R + H;
    SurfaceLocalParameters s;
    for (long y = 0; y < Hr && !r.interrupted(); ++y)
        for (long x = 0; x < W; ++x)
        {
            s.output.x = x;
            s.output.y = y;
            s.output.opacity = 1.0f;
            s.eye_direction = d;
            const Vector3D Q = r.pixelToLocal(int32_t(x), int32_t(y));
            const float zs = r.getOldDepth(x, y);
            // Upward, this is the way to the plane at height H: with H = 1000, Q.z = 200 and d.z =
            // 0.5 it is 1600. Downward the sample stays at Q.
            if (std::fabs(d.z) >= kHorizontalLight)
                t = d.z > 0 ? (H - Q.z) / d.z : 0.0;
            s.position = Q + d * t;
            compute_sample(r, s);
            const double a = s.output.opacity;
            // With a shadow density of 0.3 only opacities above 0.7 cast a shadow. Written
            // negated, the test also skips a NaN opacity.
            if (!(a > 1.0 - S))
                continue;
            // Thin clouds push the shadow farther behind the sample: with |d.z| = 0.99 and O =
            // 100, opacity 1 adds 0.01 + 1, opacity 0.5 adds 0.505 + 50.5.
            const double fade = 1.0 - kShadowOpacityShare * a;
            const float z = double(s.output.depth) < t
                                ? float(1.0 / (H + kHeightGuard))
                                : float(double(s.output.depth) +
                                        fade / (std::fabs(d.z) + kSlopeGuard) + fade * O);
            // Replaces the stored depth only when the cloud is at least as near, so nearer casters
            // keep their shadow.
            if (zs >= z)
                r.putDepth(x, y, z);
        }
}
