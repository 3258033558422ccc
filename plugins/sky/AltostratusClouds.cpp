/*
 * Shades a noise cloud layer on a shell in two ways that share one chain: wind offset, mapping,
 * noise, gradient mapped back, photometry. compute_sample runs the chain where a sample's view
 * meets the shell, while in_cloud_pass runs it once at the camera and spreads that one colour over
 * the picture. The opacity depth in m_noise sets the fade distance in both and also how far from
 * the cloud height the fog reaches.
 */
#include "plugins/sky/AltostratusClouds.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/Skysample/SkyGeometry.h"

#include "base/pstream.h"
#include "render/A_Buffer.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"

#include <cmath>

G_IMPLEMENT_META(AltostratusClouds, GenericCloudsLayer, &g_hSkyModule)

namespace
{
/// The A-buffer's depth mode of the in-cloud pass: the nearest sample.
constexpr GRendererInputOutput::DepthMode kInCloudDepthMode = A_Buffer::DepthFirst;
/// The fog lies just in front of what each pixel shows.
constexpr float kInCloudDepthShare = 0.99f;

/// v / range clamped to [0, 1]; a zero range is a step at 0.
double AltostratusRamp(double v, double range)
{
    if (range == 0.0)
        return v > 0 ? 1.0 : 0.0;
    return skysample::clamp01(v / range);
}

void FlushSpan(GRenderer& r)
{
    GRendererInputOutput* io = r.getIO();
    if (!io || !io->HasABuffer())
        return;
    const long x0 = io->get_origin().x;
    // Both ends are included: an origin of 100 and a width of 50 flush columns 100 to 149.
    io->getABuffer()->flushCaches(x0, x0 + r.raster_width() - 1);
}
} // namespace

AltostratusClouds::AltostratusClouds()
{
    set_label(make_layer_name(gMetaClass_));
}

AltostratusClouds::~AltostratusClouds() = default;

void AltostratusClouds::write(opstream& os)
{
    os.writeByte(0);
    GenericCloudsLayer::write(os);
}

void AltostratusClouds::read(ipstream& is)
{
    is.readByte();
    // The layer that stood under this name before the clouds wrote the sky
    // layer's record straight after its version byte: there the scene
    // object's record (which never starts with 0) follows one version byte.
    const long at = is.tellg();
    is.readByte();
    const uint8_t next = is.readByte();
    // Checked before the seek, so that a byte the stream could not supply does not pick the
    // record's form.
    RefuseTruncated(is);
    // Puts both probed bytes back, because the chosen base reader starts at its own version byte.
    is.seekg(at);
    if (next != 0)
    {
        SkyLayer::read(is);
        RefuseTruncated(is);
        return;
    }
    GenericCloudsLayer::read(is);
}

void AltostratusClouds::draw(GRenderer& r, RendererType type)
{
    FlushSpan(r);
    GenericCloudsLayer::draw(r, type);
}

void AltostratusClouds::compute_sample(GRenderer& r, SurfaceLocalParameters& s)
{
    s.eye_direction = -s.eye_direction;
    // Stays negative if the intersection leaves it alone, so a miss ends as a fully transparent
    // sample.
    double t = -1.0;
    m_mapping.intersect(s.eye_direction, &r, t, s.position, ShellTolerance);
    if (t < 0)
    {
        s.output.depth = 0.0f;
        s.output.opacity = 0.0f;
        return;
    }
    double x = 0.0, y = 0.0;
    m_noise.wind_offset(s, x, y);
    m_mapping.transform(x, y);
    double density = 0.0, opacity = 0.0;
    Vector2D g;
    m_noise.evaluate(x, y, t, density, opacity, g);
    const Vector2D gw = m_mapping.back_transform(g);
    const float zs = r.getOldDepth(s.output.x, s.output.y);
    s.output.depth = zs;
    const double m = r.getDepth(s.position);
    // The gap between scene and cloud as a share of the opacity depth: with a depth of 50, a scene
    // 20 behind the cloud gives 0.4. A scene level with the cloud or in front of it gives 0.
    const double q = AltostratusRamp(double(zs) - m, m_noise.m_opacity_depth);
    opacity *= skysample::smooth(q);
    s.output.depth = float(m);
    const bool below = r.focusLocalPoint().z - m_mapping.m_atmosphere_h < 0;
    s.normal = Vector3D(0.0, 0.0, below ? 1.0 : -1.0);
    GFColor c;
    m_photometry.shade(c, s, gw.x, gw.y, density, opacity, r);
    s.output.color = c;
    s.output.opacity = float(opacity);
}

double AltostratusClouds::in_cloud_weight(double z) const
{
    const double delta =
        AltostratusRamp(std::fabs(z - m_mapping.m_atmosphere_h), m_noise.m_opacity_depth);
    // Squaring makes the fog thin out faster than the smoothed ramp alone. With an opacity depth
    // of 0 the weight is 1 exactly at the cloud height and 0 elsewhere.
    const double e = 1.0 - skysample::smooth(delta);
    return e * e;
}

void AltostratusClouds::in_cloud_pass(GRenderer& r, RendererType type)
{
    if (IsLineDrawing(type) || !(get_state() & sfShown) || !r.getEvaluator() || !r.getIO())
        return;
    const Vector3D F = r.focusLocalPoint();
    const double E = in_cloud_weight(F.z);
    if (!(E > 0))
        return;
    SurfaceLocalParameters s;
    s.position = F;
    s.eye_direction = r.getWorldDir().normalized();
    double x = 0.0, y = 0.0;
    m_noise.wind_offset(s, x, y);
    m_mapping.transform(x, y);
    double density = 0.0, opacity = 0.0;
    Vector2D g;
    m_noise.evaluate(x, y, 0.0, density, opacity, g);
    const Vector2D gw = m_mapping.back_transform(g);
    opacity *= E;
    if (!(opacity > 0))
        return;
    GFColor c;
    m_photometry.shade(c, s, gw.x, gw.y, density, opacity, r);

    GRendererInputOutput* io = r.getIO();
    // Restores the depth mode however the pass ends; a null io means the mode was not changed.
    struct ModeScope
    {
        GRendererInputOutput* io;
        GRendererInputOutput::DepthMode old;
        ~ModeScope()
        {
            if (io)
                io->setTellDepthMode(old);
        }
    } scope{nullptr, 0};
    if (io->HasABuffer())
    {
        FlushSpan(r);
        // The braced temporary is destroyed at the end of this statement and sets the old mode
        // itself, so the new mode must be set afterwards.
        scope = {io, io->getTellDepthMode()};
        io->setTellDepthMode(kInCloudDepthMode);
    }
    const double O = m_noise.m_opacity_depth;
    const long W = r.raster_width(), H = r.raster_height();
    for (long py = 0; py < H; ++py)
    {
        if (r.interrupted())
            break;
        if (!r.get_field_info().row_in_field(py))
            continue;
        for (long px = 0; px < W; ++px)
        {
            const float z = r.getOldDepth(px, py);
            // Thins the fog over near things: with an opacity depth of 100, a pixel at depth 25
            // gets a ramp of 0.25, and from 100 on the full opacity applies.
            const double a = AltostratusRamp(double(z), O);
            r.putGFPixel(px, py, kInCloudDepthShare * z, c, float(skysample::smooth(a) * opacity));
        }
    }
}
