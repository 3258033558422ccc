/*
 * Paints one sheet of procedural clouds into an already rendered picture, pixel by pixel. draw()
 * lets software perspective renderings through to draw_clouds(), which takes its fade from
 * get_sky_params() and spatial_parameter(), asks get_ellipse() for two distances along each
 * accepted ray and blends the noise colour over the old pixel. The distance to the noise shell
 * picks the place in the noise; the distance to the layer itself is the depth written. clouds_tile
 * is derived from the radii and the angle and is not in the record, so both change_params() and
 * read() finish it with recompute_tile().
 */
#include "scene3d/sky/Clouds.h"

#include "base/GException.h"
#include "base/GString.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/ColorCollections.h"
#include "render/GRenderer.h"
#include "render/RenderingQueue.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/shaders/NoiseFunction.h"
#include "scene3d/shaders/NoisyEffects.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <cmath>
#include <numbers>

G_IMPLEMENT_META(Clouds, G3D_Object, &g_h3DModule)

namespace
{
void ExcludeCloudsFromShadows()
{
    ShadowMaskCommon::ExcludeTypeOfObject(Clouds::gMetaClass_);
}
GModuleCtor gCloudsCtor(ExcludeCloudsFromShadows);

/// The flattening of the spheroid the layer lies on.
constexpr double kCloudsLayerFlattening = 0.01;
/// The default altitude of the noise spheroid above the earth and the scale
/// angle in degrees.
constexpr float kCloudsLayerAltitude = 10000.0f;
constexpr float kCloudsLayerAngle = 90.0f;
/// Weights at or below this draw nothing.
constexpr double kCloudsLayerLeastWeight = 1e-12;
/// The raster angle below which a view counts as parallel.
constexpr double kCloudsLayerLeastAngle = 1e-12;
/// The version of the layer's record.
constexpr uint8_t kCloudsLayerVersion = 11;
/// Rows between two progress reports.
constexpr long kCloudsLayerProgressRows = 10;

GString CloudsLayerText(const Clouds& layer, unsigned id, const char* fallback)
{
    GString t;
    if (!layer.load_string(t, id) || t.isEmpty())
        t = fallback;
    return t;
}
} // namespace

#define CLOUDS_TRACK(name, field)                                                                  \
    m_##name##_track(*this, "Clouds_m_" #name "_track",                                            \
                     TrackAccessors<&Clouds::field, &Clouds::field>())

Clouds::Clouds()
    : CLOUDS_TRACK(mixture_param, mixt_param), CLOUDS_TRACK(horizont_cos, hor_ang_cos),
      CLOUDS_TRACK(zenith_color, zenith_color), CLOUDS_TRACK(horizont_color, horizont_color),
      m_clouds_height_track(*this, "Clouds_m_clouds_height_track",
                            TrackAccessors<&Clouds::clouds_height, &Clouds::clouds_height>())
{
    origin_from_center = Vector3D(0, 0, earth_radius);
    // Puts the noise shell 10000 above earth_radius with a tile of about 14142, and copies the
    // sky's values if a scene already exists.
    change_params(kCloudsLayerAltitude, kCloudsLayerAngle);
    set_options(0x21, true);
    if (NewNoiseData* noise = clouds.get_noise_data()->get_parameters())
    {
        noise->m_noise_type = 0;
        noise->m_octaves = 3;
        noise->m_amplitude = 1.0f;
        noise->m_shift = 0.0f;
    }
    setCloudsDefaultHeight();
}

Clouds::~Clouds()
{
    // The member clouds is still whole here; it is destroyed only after this body ends.
    CloudsNoise::BeforeDestruction(clouds);
}

void Clouds::recompute_tile()
{
    // The chord that clouds_angle, in radians, subtends at a distance equal to the altitude: 2 *
    // 10000 * sin(45 degrees) is about 14142. A change of either radius or of the angle has to be
    // followed by this call, as the drawing divides by the result.
    clouds_tile =
        float(2.0 * (double(clouds_radius) - earth_radius) * std::sin(clouds_angle / 2.0));
}

void Clouds::change_params(float altitude, float angle_degrees)
{
    clouds_radius = earth_radius + altitude;
    clouds_angle = float(angle_degrees * std::numbers::pi * (1.0 / 180.0));
    recompute_tile();
    // Overwrites whatever the setters put into the four fields below, with the defaults of
    // SkyParams when no sky is found.
    const SkyParams sky = get_sky_params();
    hor_ang_cos = sky.hor_ang_cos;
    mixt_param = sky.mixt_param;
    zenith_color = sky.zenith_color;
    horizont_color = sky.horizont_color;
}

Clouds::SkyParams Clouds::get_sky_params()
{
    SkyParams p;
    if (!G3D_Object::Scene())
        return p;
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* sky = g_cast<NewSkyWithClouds>(it.object()))
        {
            p.hor_ang_cos = sky->getHorAngCos();
            p.mixt_param = sky->getMixtParam();
            OrderedColorCollection& gradient = sky->getSkyColorCollection();
            // The gradient runs from the horizon at its first stop to the zenith at its last; an
            // empty one leaves the default colours.
            if (const long n = gradient.getCount(); n > 0)
            {
                p.horizont_color = gradient.at(0)->color;
                p.zenith_color = gradient.at(n - 1)->color;
            }
            break;
        }
    return p;
}

double Clouds::spatial_parameter(const Vector3D& d, double c)
{
    // The sine of the elevation with its sign dropped. The part above c is stretched to 0..1: with
    // c 0.2, a 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. At c 1 that would divide by zero, hence the
    // separate case.
    const double a = std::fabs(d.z) / std::sqrt(d & d);
    if (c == 1.0)
        return a > c ? 1.0 : 0.0;
    return std::clamp((a - c) / (1.0 - c), 0.0, 1.0);
}

double Clouds::get_ellipse(const Vector3D& d, const Vector3D& p, double r, double e)
{
    // A direction this close to the horizontal counts as horizontal.
    constexpr double kLevel = 1e-12;
    const double pd = p & d, pp = p & p, e2 = e * e;
    // A level ray keeps its z at p.z, so it ends where it reaches the spheroid's horizontal radius
    // at that height, sqrt(r² - p.z²) / e. The general formula below divides by d.z and cannot
    // serve here.
    if (std::fabs(d.z) <= kLevel)
        return std::sqrt(p.z * p.z + (r * r - p.z * p.z) / e2 - pp + pd * pd) - pd;
    const double T = e2 * (d.x * d.x + d.y * d.y) + d.z * d.z;
    const double U = e2 * (p.z - pd * d.z) / T;
    const double X = (r * d.z) * (r * d.z) - e2 * (p.z * p.z + d.z * d.z * pp - 2 * pd * d.z * p.z);
    // The larger root is the upper crossing. Straight up from p = (0, 0, 1000000) with r 1010000,
    // U is 0 and Z is 1010000, so the distance is 10000. A ray that misses gives NaN, which
    // draw_clouds() filters out.
    const double Z = U + std::sqrt(U * U + X / T);
    const double w = Z - p.z;
    // A length, so it does not tell a crossing ahead from one behind; draw_clouds() therefore
    // passes no falling rays.
    return std::sqrt((w * d.x / d.z) * (w * d.x / d.z) + (w * d.y / d.z) * (w * d.y / d.z) + w * w);
}

void Clouds::write(opstream& os)
{
    os.writeByte(kCloudsLayerVersion);
    G3D_Object::write(os);
    clouds.write(os);
    os << earth_radius << clouds_radius << origin_from_center << clouds_angle << hor_ang_cos
       << mixt_param << zenith_color << horizont_color << clouds_height;
    os << m_mixture_param_track << m_horizont_cos_track << m_zenith_color_track
       << m_horizont_color_track << m_clouds_height_track;
}

void Clouds::read(ipstream& is)
{
    is.readByte(); // the layout is the same in every version
    G3D_Object::read(is);
    clouds.read(is);
    const double scale = GSUSInfo::InputScale();
    is >> earth_radius >> clouds_radius >> origin_from_center >> clouds_angle >> hor_ang_cos >>
        mixt_param >> zenith_color >> horizont_color >> clouds_height;
    earth_radius = float(earth_radius * scale);
    clouds_radius = float(clouds_radius * scale);
    clouds_height = float(clouds_height * scale);
    if (!std::isfinite(earth_radius) || !std::isfinite(clouds_radius) ||
        !std::isfinite(clouds_height) || !std::isfinite(clouds_angle))
        throw InvalidPStream_Exception("cloud layer with a radius, angle or height not a number");
    is >> m_mixture_param_track >> m_horizont_cos_track >> m_zenith_color_track >>
        m_horizont_color_track >> m_clouds_height_track;
    recompute_tile();
}

void Clouds::collect_objects_for_draw(RenderingQueue& queue, GRenderer&, RendererType type,
                                      unsigned flags)
{
    queue.insert_element(new GCloudLayer_RQElement(this, type, flags, 4));
}

void Clouds::draw(GRenderer& renderer, RendererType type)
{
    MsgBox::put_information();
    if (renderer.getIO() &&
        renderer.getProjectorInfo().getRasterAngle() >= kCloudsLayerLeastAngle && IsSoftware(type))
    {
        draw_clouds(renderer);
        MsgBox::put_information();
    }
}

void Clouds::draw_clouds(GRenderer& r)
{
    // Everything a drawing needs, read once: nothing of the layer changes
    // while it draws.
    const SkyParams sky = get_sky_params();
    // Taken from the scene's sky at each drawing, not from the layer's own mixt_param and
    // hor_ang_cos.
    const double mixture = sky.mixt_param, horizon = sky.hor_ang_cos;
    const double height = clouds_height, tile = clouds_tile;
    const double shell = clouds_radius, layer = double(earth_radius) + height;
    const Vector3D E = r.focusLocalPoint();
    const Vector3D& C = origin_from_center;
    const Vector3D Q = E + C;
    // The eye mirrored in the plane z = height: with height 1000 an eye at z 3000 goes to -1000,
    // under the layer, so the same rising-ray formula serves both sides.
    const Vector3D Qm(E.x + C.x, E.y + C.y, 2.0 * height - E.z + C.z);
    const bool below = height > E.z, above = E.z > height;
    // An eye exactly at the layer's height draws nothing, and neither does a height that is NaN.
    if (!below && !above)
        return;
    RenderingProgress progress(
        CloudsLayerText(*this, IDS_CLOUDS_LAYER_DRAWING, "Drawing Clouds Layer. Done %2.1f%%."),
        &r);
    const long W = r.raster_width(), H = r.raster_height();
    for (long y = 0; y < H && !r.interrupted(); ++y)
    {
        if (!r.get_field_info().row_in_field(y))
            continue;
        for (long x = 0; x < W; ++x)
        {
            Vector3D D = (r.pixelToLocal(int32_t(x), int32_t(y)) - E).normalized();
            double w = mixture != 0.0
                           ? std::clamp(spatial_parameter(D, horizon) / mixture, 0.0, 1.0)
                           : (spatial_parameter(D, horizon) > 0.0 ? 1.0 : 0.0);
            // Smoothstep, which flattens both ends of the fade: 0.25 becomes 0.0625 * 2.5 =
            // 0.15625.
            w = w * w * (3.0 - 2.0 * w);
            if (w <= kCloudsLayerLeastWeight)
                continue;
            const Vector3D* from = nullptr;
            // The weight is the same above and below the horizon, so this test of D.z is what
            // drops the rays leading away from the layer.
            if (below && D.z >= 0.0)
                from = &Q;
            else if (above && D.z < 0.0)
            {
                D = Vector3D(D.x, D.y, -D.z).normalized();
                from = &Qm;
            }
            if (!from)
                continue;
            const double L = get_ellipse(D, *from, shell, kCloudsLayerFlattening);
            const double depth = get_ellipse(D, *from, layer, kCloudsLayerFlattening);
            // tile is 0 when the altitude or the angle is 0, and the noise coordinates are divided
            // by it.
            if (!std::isfinite(L) || !std::isfinite(depth) || tile == 0.0)
                continue;
            const RGB_Color b = r.getOldColor(x, y);
            // The noise is looked up by the horizontal offset from the eye, counted in tiles: L
            // 28284 and D.x 0.5 over a tile of 14142 give 1.
            const RGB_Color c = clouds.get_color(b, VectorND(L * D.x / tile, L * D.y / tile, 0.0));
            const GFColor cf(c), bf(b);
            const float wf = float(w);
            const RGB_Color colour(GFColor(wf * cf.red + (1 - wf) * bf.red,
                                           wf * cf.green + (1 - wf) * bf.green,
                                           wf * cf.blue + (1 - wf) * bf.blue));
            // Equal depth keeps the old pixel. Where the colour would not change nothing is
            // written, so the old depth stays there too.
            if (r.getOldDepth(x, y) > depth && !(colour == b))
                r.putPixel(x, y, float(depth), colour);
        }
        if (y % kCloudsLayerProgressRows == 0)
            progress.info(double(y) / double(H));
    }
}

void GCloudLayer_RQElement::calculate_params(GRenderer& renderer)
{
    RQueueElement::calculate_params(renderer);
    // Done after the base call, so that the height replaces any distance set there.
    if (const Clouds* layer = g_cast<Clouds>(object()))
        set_distance(-float(layer->getCloudsHeight()));
}
