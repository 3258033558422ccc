/*
 * Paints the background of a scene: a colour gradient that follows the elevation of each pixel's
 * ray, then optional stars, then procedural clouds on a sphere around the earth's centre. weight()
 * turns a direction into 0..1, gradient_color() turns that into the plain sky colour, and
 * draw_clouds() blends noise over it with the same weight. The plain sky lies one unit of depth
 * behind clouds_depth, where stars and clouds are written, so the order sky, stars, clouds
 * matters. clouds_tile is derived state, renewed by recompute_tile() after the radii or the angle
 * change. The reading half accepts older record layouts and converts them to the present fields.
 */
#include "scene3d/sky/NewSkyWithClouds.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "render/A_Buffer.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/RenderingQueue.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/shaders/NoiseFunction.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <typeinfo>
#include <unordered_map>

G_IMPLEMENT_META_BUILDER(NewSkyWithClouds, G3D_Object, &g_h3DModule,
                         &::GDefaultBuilder<NewSkyWithClouds>)

namespace
{
// Streams that name the older class are read in its layout.
const GMetaClass gOldSkyName(NewSkyWithClouds::gMetaClass_, "SkyWithClouds");

void ExcludeSkyFromShadows()
{
    ShadowMaskCommon::ExcludeTypeOfObject(NewSkyWithClouds::gMetaClass_);
}
GModuleCtor gSkyCtor(ExcludeSkyFromShadows);

// The weights are applied as given and not normalised; the callers here pass pairs that add up to
// 1.
GFColor Blend(const GFColor& a, float wa, const GFColor& b, float wb)
{
    return GFColor(a.red * wa + b.red * wb, a.green * wa + b.green * wb, a.blue * wa + b.blue * wb);
}

// Rounds halves upwards, so 2.5 gives 3 and -2.5 gives -2, and holds the result inside the int
// range. The star count and star size tracks store doubles and come back through it.
int RoundToInt(double v)
{
    const double f = std::floor(v + 0.5);
    return f > 2147483647.0 ? 2147483647 : f < -2147483648.0 ? int(-2147483647 - 1) : int(f);
}

/// Whether every weight a pixel can have (0 to 1) finds its stop in the
/// gradient: stops in order from 0 or below to 1 or above (a weight at 0
/// takes the horizon's colour without a stop).
bool FitsEveryWeight(const OrderedColorCollection& g)
{
    const long n = g.getCount();
    // The comparisons are written negated so that a NaN position fails them as well. The 1e-12 is
    // the weight up to which gradient_color() answers with the horizon's colour without looking
    // for a stop.
    if (n < 2 || !(g.at(0)->position <= 1e-12) || !(g.at(n - 1)->position >= 1.0))
        return false;
    for (long i = 1; i < n; ++i)
        if (!(g.at(i - 1)->position <= g.at(i)->position))
            return false;
    return true;
}

/// Whether a renderer's sink is a plain depth buffer in which the plain sky,
/// at `plain`, would be written at every pixel of the raster, and the clouds
/// after it at `cloud`, so that the colour read back is the one written: a
/// buffer of its own class without a draw surface, in 8-bit colours, every
/// pixel of the raster inside it and holding nothing nearer than `plain`.
bool PlainSkyFillsDepths(GRenderer& r, float plain, float cloud)
{
    GRendererInputOutput* io = r.getIO();
    // The sink must be exactly this type, since the cast below relies on it.
    if (!io || io->getTypeInfo_() != GRendererZBufferInputOutput::gTypeInfo_)
        return false;
    const Z_Buffer* z = static_cast<GRendererZBufferInputOutput*>(io)->get_buffer();
    const AbstractImage::MapFormat format = z->get_format();
    // typeid compares the dynamic type, so a class derived from Z_Buffer is refused too. The last
    // test keeps the clouds at or in front of the plain sky, so they would pass wherever the sky
    // had passed.
    if (typeid(*z) != typeid(Z_Buffer) || z->get_draw_surface() ||
        (format != AbstractImage::RGBAlpha && format != AbstractImage::RGB) ||
        !(plain >= z->get_min_allowed_depth()) || !(cloud >= z->get_min_allowed_depth()) ||
        !(cloud <= plain))
        return false;
    const long W = r.raster_width(), H = r.raster_height();
    const GPoint& origin = io->get_origin();
    for (long y = 0; y < H; ++y)
    {
        if (!r.get_field_info().row_in_field(y))
            continue;
        for (long x = 0; x < W; ++x)
        {
            // Raster pixels are shifted by the sink's origin to reach the buffer's own: with
            // origin (320, 0), raster pixel (5, 7) is buffer pixel (325, 7).
            const long X = x + origin.x, Y = y + origin.y;
            if (!z->inside(X, Y) || !(plain <= z->GetDepth(X, Y)))
                return false;
        }
    }
    return true;
}

// Truncates and does not round, so 254.9 gives 254; callers that want rounding add 0.5 and floor
// first. NaN gives 0.
unsigned char ToByte(double v)
{
    return v <= 0.0 || !(v == v) ? 0 : v >= 255.0 ? 255 : (unsigned char)(v);
}
} // namespace

double clamp_to_range(double x, double low, double high)
{
    // Written so that NaN takes the low end, which std::clamp would pass through. A direction that
    // yields NaN therefore ends with weight 0 and the horizon's colour.
    if (!(x > low))
        return low;
    return x > high ? high : x;
}

// ------------------------------------------------------------ construction

#define SKY_DOUBLE_TRACK(track, name, get, set)                                                    \
    track(                                                                                         \
        *this, "NewSkyWithClouds_" name,                                                           \
        [](const NewSkyWithClouds& o, GDoubleAnimatableParameter& key) { key.value = get; },       \
        [](NewSkyWithClouds& o, const GDoubleAnimatableParameter& key) { set; })
// Stars keep their colours as HSV while the keys hold RGB floats, so both accessors convert by way
// of RGB_Color.
#define SKY_COLOR_TRACK(track, name, field)                                                        \
    track(                                                                                         \
        *this, "NewSkyWithClouds_" name,                                                           \
        [](const NewSkyWithClouds& o, GFColorAnimatableParameter& key)                             \
        { key.value = GFColor(RGB_Color(o.field)); },                                              \
        [](NewSkyWithClouds& o, const GFColorAnimatableParameter& key)                             \
        { o.field = HSV_Color(RGB_Color(key.value)); })

// Shared by both constructors that initialise members, so that a new sky and one made for reading
// bind the same tracks. Each track gets one lambda that fills a key from the sky and one that
// applies a key to it. A gradient key without stops is ignored, which keeps the sky's own gradient
// from being emptied by an animation.
#define SKY_TRACKS                                                                                 \
    SKY_DOUBLE_TRACK(m_mixture_param_track, "m_mixture_param_track", o.mixt_param,                 \
                     o.mixt_param = float(key.value)),                                             \
        SKY_DOUBLE_TRACK(m_horizont_cos_track, "m_horizont_cos_track", o.hor_ang_cos,              \
                         o.hor_ang_cos = float(key.value)),                                        \
        m_SkyColorTrack(                                                                           \
            *this, "NewSkyWithClouds_m_SkyColorTrack",                                             \
            [](const NewSkyWithClouds& o, GOrderColorAnimatableParameter& key)                     \
            { key.value.copy(o.sky_color_collection); },                                           \
            [](NewSkyWithClouds& o, const GOrderColorAnimatableParameter& key)                     \
            {                                                                                      \
                if (key.value.getCount() > 0)                                                      \
                    o.sky_color_collection.copy(key.value);                                        \
            }),                                                                                    \
        m_clouds_height_track(                                                                     \
            *this, "NewSkyWithClouds_m_clouds_height_track",                                       \
            [](const NewSkyWithClouds& o, GSUSDoubleAnimatableParameter& key)                      \
            { key.value = float(o.getCloudsHeight()); },                                           \
            [](NewSkyWithClouds& o, const GSUSDoubleAnimatableParameter& key)                      \
            { o.setCloudsHeight(float(key.value)); }),                                             \
        SKY_DOUBLE_TRACK(m_stars_quantity_track, "m_stars_quantity_track", o.stars_quantity,       \
                         o.stars_quantity = RoundToInt(key.value)),                                \
        SKY_COLOR_TRACK(m_stars_color1_track, "m_stars_color1_track", stars_color1),               \
        SKY_COLOR_TRACK(m_stars_color2_track, "m_stars_color2_track", stars_color2),               \
        SKY_DOUBLE_TRACK(m_stars_size_track, "m_stars_size_track", o.stars_size,                   \
                         o.stars_size = RoundToInt(key.value)),                                    \
        SKY_DOUBLE_TRACK(m_stars_brightness_threshold_track, "m_stars_brightness_threshold_track", \
                         o.stars_brightness_threshold,                                             \
                         o.stars_brightness_threshold = float(key.value)),                         \
        SKY_DOUBLE_TRACK(m_star_sky_mix_track, "m_star_sky_mix_track", o.star_sky_mix,             \
                         o.star_sky_mix = key.value)

// An altitude of 10000 and an angle of 90 degrees give a tile of 2 * 10000 * sin(45 degrees),
// about 14142.
NewSkyWithClouds::NewSkyWithClouds() : NewSkyWithClouds(10000.0f, 90.0f) {}

NewSkyWithClouds::NewSkyWithClouds(float clouds_altitude, float clouds_angle_degrees)
    : G3D_Object(), SKY_TRACKS
{
    init(clouds_altitude, clouds_angle_degrees);
    initColorCollection(RGB_Color(100, 160, 220), RGB_Color(40, 60, 130));
}

// Leaves the gradient empty, unlike the constructor above: read() either takes the stops from the
// record or builds the two default ones.
NewSkyWithClouds::NewSkyWithClouds(StreamableInit s) : G3D_Object(s), SKY_TRACKS
{
    init(10000.0f, 90.0f);
}

void NewSkyWithClouds::init(float clouds_altitude, float clouds_angle_degrees)
{
    m_SkyColorTrack.split_black_runs = true;
    use_user_name();
    origin_from_center = Vector3D(0, 0, earth_radius);
    // The horizon lies at elevation 0 and the colours reach the zenith's within a spatial
    // parameter of 0.15.
    change_params(clouds_altitude, clouds_angle_degrees, 0.0f, 0.15f);
    set_options(0x20, true);
    NewNoiseData* noise = clouds.get_noise_data()->get_parameters();
    noise->m_noise_type = 0;
    noise->m_octaves = 3;
    noise->m_amplitude = 1.0f;
    noise->m_shift = 0.0f;
    setCloudsDefaultHeight();
    setStarsDefaultParams();
}

NewSkyWithClouds::~NewSkyWithClouds()
{
    // Must stay in the destructor's body, where clouds is still alive; members are destroyed after
    // it.
    CloudsNoise::BeforeDestruction(clouds);
}

void NewSkyWithClouds::use_user_name()
{
    // Replaces the label. Both change_params() call this, so a label given earlier does not
    // survive them; read() calls it only when the record's label is empty.
    const CString name = NamesMapper::user_name_for(gMetaClass_);
    set_label(static_cast<const char*>(name));
}

GString NewSkyWithClouds::text(unsigned id, const char* fallback) const
{
    GString t;
    if (!load_string(t, id) || t.isEmpty())
        t = fallback;
    return t;
}

void NewSkyWithClouds::recompute_tile()
{
    // The chord that the angle, in radians, subtends at a distance equal to the altitude. Noise
    // coordinates are plane coordinates divided by this length, so a larger tile stretches the
    // clouds.
    clouds_tile =
        float(2.0 * (double(clouds_radius) - earth_radius) * std::sin(clouds_angle / 2.0));
}

void NewSkyWithClouds::change_params(float clouds_altitude, float clouds_angle_degrees,
                                     float horizon_cos, float mixture)
{
    use_user_name();
    // The altitude counts from earth_radius, not from the local origin. Radius and angle have to
    // be set before recompute_tile(), which reads both.
    clouds_radius = earth_radius + clouds_altitude;
    mixt_param = mixture;
    hor_ang_cos = horizon_cos;
    clouds_angle = float(clouds_angle_degrees * M_PI * (1.0 / 180.0));
    recompute_tile();
}

void NewSkyWithClouds::change_params(float horizon_cos, float mixture)
{
    use_user_name();
    // Neither value enters clouds_tile, so no recomputation is needed here.
    hor_ang_cos = horizon_cos;
    mixt_param = mixture;
}

void NewSkyWithClouds::get_sky_params(float& horizon_cos, float& mixture) const
{
    horizon_cos = hor_ang_cos;
    mixture = mixt_param;
}

void NewSkyWithClouds::setStarsDefaultParams()
{
    // Stars start switched off. setStarsParams() leaves this flag alone, so setting parameters
    // does not make them appear.
    stars_draw_state = 0;
    setStarsParams(12345, 10000, HSV_Color(RGB_Color(255, 255, 255)),
                   HSV_Color(RGB_Color(255, 175, 175)), 1, 1.5f, 0.0);
}

void NewSkyWithClouds::setStarsParams(int seed, int quantity, HSV_Color color1, HSV_Color color2,
                                      int size, float threshold, double mix)
{
    stars_random_seed = seed;
    stars_quantity = quantity;
    stars_color1 = color1;
    stars_color2 = color2;
    stars_size = size;
    stars_brightness_threshold = threshold;
    star_sky_mix = mix;
}

void NewSkyWithClouds::getStarsParams(int& seed, int& quantity, HSV_Color& color1,
                                      HSV_Color& color2, int& size, float& threshold,
                                      double& mix) const
{
    seed = stars_random_seed;
    quantity = stars_quantity;
    color1 = stars_color1;
    color2 = stars_color2;
    size = stars_size;
    threshold = stars_brightness_threshold;
    mix = star_sky_mix;
}

NewNoiseData2D* NewSkyWithClouds::get_cloud_noise()
{
    return clouds.noise_parameters();
}

void NewSkyWithClouds::initColorCollection(const RGB_Color& horizon, const RGB_Color& zenith)
{
    // The old stops go first, since the first stop is taken as the horizon and the last as the
    // zenith wherever the two colours are asked for.
    sky_color_collection.free_all();
    sky_color_collection.insert(new OrderedColor(horizon, 0.0));
    sky_color_collection.insert(new OrderedColor(zenith, 1.0));
}

RGB_Color NewSkyWithClouds::horizon_color() const
{
    // An empty gradient answers with a default RGB_Color instead of reaching for a stop that is
    // not there.
    return sky_color_collection.getCount() ? sky_color_collection.at(0)->color : RGB_Color();
}

RGB_Color NewSkyWithClouds::zenith_color() const
{
    const long n = sky_color_collection.getCount();
    return n ? sky_color_collection.at(n - 1)->color : RGB_Color();
}

// ---------------------------------------------------------------- geometry

double NewSkyWithClouds::intersection_param(const Vector3D& q, double k, const Vector3D& d) const
{
    // Solves |q + t * d|² = |q|² + k for the larger t, which is the crossing ahead when q is
    // inside the sphere and k is positive. The direction need not be a unit vector, as t counts
    // lengths of d: q = (0, 0, 1000), radius 1010 (k = 20100) and d = (0, 0, 2) give (2020 - 2000)
    // / 4 = 5, a rise of 10. A miss or a zero direction gives NaN, so a caller has to check the
    // result.
    const double qd = q & d, dd = d & d;
    return (std::sqrt(qd * qd + dd * k) - qd) / dd;
}

Vector3D NewSkyWithClouds::SphearPoint(const Vector3D& eye, const Vector3D& direction) const
{
    // q is the eye seen from the earth's centre; origin_from_center is added to local points
    // throughout to get there.
    const Vector3D q = eye + origin_from_center;
    const double rc = clouds_radius;
    return eye + direction * intersection_param(q, rc * rc - (q & q), direction);
}

Vector3D NewSkyWithClouds::SphearToPlane(const Vector3D& x) const
{
    // Projects from the earth's centre onto the plane that touches the sphere at its top. Seen
    // from the centre with radius 1000, the point (600, 0, 800) goes to (750, 0, 1000). The
    // division by f limits this to points above the centre's level; near that level the result
    // grows without bound.
    const Vector3D& c = origin_from_center;
    const double rc = clouds_radius;
    const double f = c.z + x.z;
    return Vector3D(rc * (c.x + x.x) / f - c.x, rc * (c.y + x.y) / f - c.y, rc - c.z);
}

Vector2D NewSkyWithClouds::SphearToLocal(const Vector3D& x) const
{
    // The result counts tiles, the unit in which the noise is sampled.
    const Vector3D p = SphearToPlane(x);
    return Vector2D(p.x / clouds_tile, p.y / clouds_tile);
}

Vector3D NewSkyWithClouds::PlaneToSphear(const Vector3D& p) const
{
    // The way back from SphearToPlane(), with the centre on the z axis as init() puts it. For
    // (750, 0, 1000) and radius 1000, h is sqrt(0.5625 + 1) = 1.25, which returns (600, 0, 800).
    const Vector3D& c = origin_from_center;
    const double rc = clouds_radius;
    const double h = std::sqrt((p.x * p.x + p.y * p.y) / (rc * rc) + 1.0);
    return Vector3D((c.x + p.x) / h - c.x, (c.y + p.y) / h - c.y, (c.z + p.z) / h - c.z);
}

Vector3D NewSkyWithClouds::GetEyesWrld(GRenderer& renderer) const
{
    return renderer.focusLocalPoint();
}

double NewSkyWithClouds::spatial_parameter(const Vector3D& d)
{
    // The sine of the elevation, with its sign kept: a direction below the horizon is negative and
    // clamps to 0 when hor_ang_cos is 0. hor_ang_cos is thus the cosine of the angle from the
    // vertical at which the sky begins. The value 1 has its own case because 1 - c would be the
    // divisor.
    const double a = d.z / std::sqrt(d & d);
    const double c = hor_ang_cos;
    if (c == 1.0)
        return a > c ? 1.0 : 0.0;
    return clamp_to_range((a - c) / (1.0 - c), 0.0, 1.0);
}

double NewSkyWithClouds::weight(const Vector3D& direction)
{
    // The gradient is run through within the first mixt_param of the spatial parameter: with 0.15,
    // a parameter of 0.075 gives 0.5 and anything from 0.15 up gives 1. A mixture of 0 makes a
    // hard edge and avoids the division. The last step is a smoothstep, so the colour leaves the
    // horizon and reaches the zenith without a visible kink.
    const double p = spatial_parameter(direction);
    double w;
    if (mixt_param != 0.0f)
        w = clamp_to_range(p / mixt_param, 0.0, 1.0);
    else
        w = p > 0.0 ? 1.0 : 0.0;
    return w * w * (3.0 - 2.0 * w);
}

bool NewSkyWithClouds::findCollectionItem(double t, int& index) const
{
    // Finds the stop that closes the interval holding t, open at its lower stop and closed at its
    // upper. index is a hint on the way in and the answer on success. It fails for a t above 1, at
    // or below the first stop or beyond the last, and for a gradient with fewer than two stops.
    const int count = int(sky_color_collection.getCount());
    if (t > 1.0 || count < 2)
        return false;
    auto fits = [&](int i)
    {
        return i >= 1 && i < count && sky_color_collection.at(i - 1)->position < t &&
               t <= sky_color_collection.at(i)->position;
    };
    // A hint of 0 from a new drawing, or one out of range, starts at the last stop.
    if (index <= 0 || index > count - 1)
        index = count - 1;
    if (fits(index))
        return true;
    // Neighbouring pixels have close weights, so the stops beside the hint are tried before the
    // full search. A hint at either end goes straight to that search.
    if (index != 1 && index != count - 1)
    {
        if (fits(index - 1))
        {
            --index;
            return true;
        }
        if (fits(index + 1))
        {
            ++index;
            return true;
        }
    }
    for (int i = 1; i < count; ++i)
        if (fits(i))
        {
            index = i;
            return true;
        }
    return false;
}

bool NewSkyWithClouds::gradient_color(double w, int& hint, RGB_Color& color) const
{
    if (w <= 1e-12)
    {
        color = horizon_color();
        return true;
    }
    // On failure color keeps what the caller put there; plain_sky_color() relies on this to carry
    // on the colour of the pixel before.
    if (!findCollectionItem(w, hint))
        return false;
    const OrderedColor* c0 = sky_color_collection.at(hint - 1);
    const OrderedColor* c1 = sky_color_collection.at(hint);
    const double span = c1->position - c0->position;
    // With stops at 0, 0.4 and 1, a weight of 0.7 lies under the third stop and gives f = 0.3 /
    // 0.6 = 0.5. Two stops that almost coincide take the lower one's colour, which avoids dividing
    // by a tiny span.
    const double f = span > 1e-12 ? (w - c0->position) / span : 0.0;
    color = RGB_Color(Blend(GFColor(c0->color), float(1.0 - f), GFColor(c1->color), float(f)));
    return true;
}

// ----------------------------------------------------------------- drawing

void NewSkyWithClouds::collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer,
                                                RendererType type, unsigned flags)
{
    queue.insert_element(new GSky_RQElement(this, type, flags, 1));
}

void NewSkyWithClouds::draw(GRenderer& renderer, RendererType type)
{
    MsgBox::put_information();
    if (!renderer.getIO())
        return;
    // With no raster angle the rays do not spread, so there is no elevation to colour by. Such a
    // view gets a flat sky, or only a message when lines are drawn.
    if (renderer.getProjectorInfo().getRasterAngle() >= 1e-12)
    {
        if (IsLineDrawing(type))
            draw_horizont(renderer);
        else if (type == RendererType::OpenGL || clouds_hidden)
            draw_sky_only(renderer);
        else
            draw_clouds(renderer);
    }
    else if (IsLineDrawing(type))
        MsgBox::put_information(
            "%s", text(IDS_SKY_CANT_DRAW, "Can't Draw Sky (raster angle is almost zero) ").c_str());
    else
    {
        MsgBox::put_information(
            "%s", text(IDS_SKY_FLAT, "Flat Sky (raster angle is almost zero ) ").c_str());
        draw_sky_only(renderer);
    }
    MsgBox::put_information();
}

namespace
{
/// Writes a row as runs of equal colour, one line per run.
class RowRuns
{
public:
    RowRuns(GRenderer& r, long y, float depth) : m_r(r), m_y(y), m_depth(depth) {}
    /// `fresh` starts a new run even with an equal colour.
    void add(long x, const RGB_Color& c, bool fresh)
    {
        if (m_open && (fresh || c != m_color))
            flush(x - 1);
        if (!m_open)
        {
            m_open = true;
            m_start = x;
            m_color = c;
        }
    }
    void flush(long last)
    {
        if (m_open)
            m_r.putLine(m_start, m_y, m_depth, last, m_y, m_depth, m_color);
        m_open = false;
    }
    const RGB_Color& color() const { return m_color; }

private:
    GRenderer& m_r;
    long m_y;
    float m_depth;
    bool m_open = false;
    long m_start = 0;
    RGB_Color m_color;
};
} // namespace

namespace
{
/// The A-buffer the renderer writes into, if any.
A_Buffer* BufferOf(GRenderer& r)
{
    GRendererInputOutput* io = r.getIO();
    return io ? io->getABuffer() : nullptr;
}
} // namespace

void NewSkyWithClouds::draw_sky_only(GRenderer& r)
{
    // Rows of one colour resolve their equal samples once.
    const A_Buffer::LoneResolves shared(BufferOf(r));
    const long W = r.raster_width(), H = r.raster_height();
    const bool perspective = r.getProjectorInfo().getRasterAngle() >= 1e-12;
    if (sky_draw_state)
    {
        RenderingProgress progress(text(IDS_SKY_DRAWING, "Drawing Sky.  Done %2.1lf%%."), &r);
        // One unit behind the stars and clouds, so that they win over the plain sky in the depth
        // test.
        const float depth = clouds_depth + 1.0f;
        if (!perspective)
        {
            const RGB_Color h = horizon_color();
            for (long y = 0; y < H; ++y)
                r.putLine(0, y, depth, W - 1, y, depth, h);
            // A parallel view ends here and gets no stars.
            return;
        }
        const Vector3D E = GetEyesWrld(r);
        // Outlives the rows on purpose: a weight that finds no stop takes the colour of the pixel
        // drawn before it, even when that pixel closed the previous row.
        RGB_Color previous = horizon_color();
        int hint = 0;
        for (long y = 0; y < H; ++y)
        {
            if (!r.get_field_info().row_in_field(y))
                continue;
            if (r.interrupted())
                break;
            RowRuns runs(r, y, depth);
            for (long x = 0; x < W; ++x)
            {
                bool found = false;
                const RGB_Color c = plain_sky_color(r, E, x, y, hint, previous, found);
                // A pixel whose colour was carried over starts a run of its own even if the colour
                // is equal.
                runs.add(x, c, !found);
            }
            runs.flush(W - 1);
            progress.info(double(y) / double(H));
        }
    }
    else if (!perspective)
        return;
    // Stars come after the gradient because draw_star() reads the pixel under each star to judge
    // its brightness and to blend with it.
    if (!r.interrupted())
        draw_stars(r);
}

RGB_Color NewSkyWithClouds::plain_sky_color(GRenderer& r, const Vector3D& eye, long x, long y,
                                            int& hint, RGB_Color& previous, bool& found)
{
    // Where the gradient has gaps, the answer depends on the calls before it, so pixels must then
    // be asked in drawing order with the same hint and previous.
    RGB_Color c = previous;
    found = gradient_color(weight(r.pixelToLocal(int32_t(x), int32_t(y)) - eye), hint, c);
    previous = c;
    return c;
}

bool NewSkyWithClouds::sky_resolves_alone(GRenderer& r) const
{
    GRendererInputOutput* io = r.getIO();
    // Stars rule this out, since the colour behind the clouds would then no longer follow from the
    // direction alone.
    if (!io || !sky_draw_state || stars_draw_state || r.getProjectorInfo().getRasterAngle() < 1e-12)
        return false;
    A_Buffer* buffer = io->getABuffer();
    if (!buffer)
        return false;
    const long W = r.raster_width(), H = r.raster_height();
    const float depth = clouds_depth + 1.0f;
    // Stands in for a colour: only whether the pixel could be resolved is asked here, and the null
    // pointer says that no result is wanted.
    const RGB_Color any;
    const GPoint& origin = io->get_origin();
    bool columnsAsked = false;
    for (long y = 0; y < H && W > 0; ++y)
    {
        if (!r.get_field_info().row_in_field(y))
            continue;
        // A sink tells a pixel alone in its A-buffer, at its origin, over
        // a span of columns (the picture's, its strip's): told at a row's
        // two ends, the row's pixels between are asked of the buffer itself,
        // and once a column is asked (no element waits in it), a pixel of a
        // later row is told where it holds nothing.
        for (const long x : {0L, W - 1})
            if (!io->get_color_alone(int(x), int(y), depth, any, nullptr) ||
                !io->get_color_alone(int(x), int(y), clouds_depth, any, nullptr))
                return false;
        for (long x = 1; x < W - 1; ++x)
        {
            const long X = x + origin.x, Y = y + origin.y;
            if (columnsAsked ? A_Buffer::getCount(buffer->getPixelInfo(X, Y)) != 0
                             : !buffer->ResolveAlone(X, Y, depth, any, nullptr))
                return false;
        }
        columnsAsked = true;
    }
    return true;
}

void NewSkyWithClouds::draw_clouds(GRenderer& r)
{
    // Below the horizon and in runs of one plain colour the sky's samples
    // are equal: their resolves are shared.
    const A_Buffer::LoneResolves shared(BufferOf(r));
    const OrderedColorCollection* cloudColors = clouds.get_color_data();
    // Where the plain sky's sample alone is told, or a plain depth buffer
    // would take it at every pixel as it is, the clouds read it without it
    // being drawn first: their own samples replace it anyway.
    const bool clouded = cloudColors && cloudColors->getCount() > 0;
    // The dearer checks run only when clouds will be drawn, and the depth buffer is scanned only
    // when the A-buffer answer was no. If neither holds, the sky is drawn first and read back
    // pixel by pixel.
    const bool alone = clouded && sky_resolves_alone(r);
    const bool known = clouded && !alone && sky_draw_state && !stars_draw_state &&
                       r.getProjectorInfo().getRasterAngle() >= 1e-12 &&
                       PlainSkyFillsDepths(r, clouds_depth + 1.0f, clouds_depth);
    if (!alone && !known)
        draw_sky_only(r);
    // Without cloud colours both shortcuts were refused above, so the sky is already in the
    // picture when this returns.
    if (r.interrupted() || !cloudColors || cloudColors->getCount() == 0)
        return;
    RenderingProgress progress(text(IDS_CLOUDS_DRAWING, "Drawing Clouds.  Done %2.1lf%%."), &r);
    const long W = r.raster_width(), H = r.raster_height();
    const Vector3D E = GetEyesWrld(r);
    const Vector3D& C = origin_from_center;
    const Vector3D Q = E + C;
    const double rc = clouds_radius;
    // How much the squared cloud radius exceeds the eye's squared distance from the centre. It is
    // the same for the whole picture, so it is computed once for the roots below.
    const double k = rc * rc - (Q & Q);
    const RGB_Color horizon = horizon_color();
    const DeviationGradient gradient(*cloudColors);
    GRendererInputOutput* io = r.getIO();
    const float skyDepth = clouds_depth + 1.0f;
    RGB_Color skyPrevious = horizon;
    int skyHint = 0;
    // Where every weight finds its stop, no pixel's plain colour is carried
    // from the pixel before it, so it is found only where the clouds read it.
    const bool direct = alone || known;
    const bool readOnly = direct && FitsEveryWeight(sky_color_collection);
    const double tile = clouds_tile;
    for (long y = 0; y < H; ++y)
    {
        if (!r.get_field_info().row_in_field(y))
            continue;
        if (r.interrupted())
            break;
        // Directions along a row change linearly with x.
        const Vector3D D0 = r.pixelToLocal(0, int32_t(y)) - E;
        const Vector3D dx = r.pixelToLocal(1, int32_t(y)) - E - D0;
        RowRuns runs(r, y, clouds_depth);
        for (long x = 0; x < W; ++x)
        {
            bool found = false;
            RGB_Color sky = horizon;
            // A gradient with gaps carries colours from pixel to pixel, so it is evaluated at
            // every pixel in order, even where the weight is too small for the clouds to need it.
            if (direct && !readOnly)
                sky = plain_sky_color(r, E, x, y, skyHint, skyPrevious, found);
            const Vector3D D = D0 + dx * double(x);
            const double w = weight(D);
            RGB_Color c = horizon;
            // A pixel at or below the horizon is not skipped: it keeps the horizon's colour and is
            // written like the others, which keeps the row's runs unbroken.
            if (w > 1e-12)
            {
                if (readOnly)
                    sky = plain_sky_color(r, E, x, y, skyHint, skyPrevious, found);
                RGB_Color b = sky;
                // Three sources for the colour behind the clouds: the computed sky as it is when
                // the depth buffer is known to take it, the buffer's answer for a single sample,
                // or the pixel read back.
                if (!known && (!alone || !io->get_color_alone(int(x), int(y), skyDepth, sky, &b)))
                    b = r.getOldColor(x, y);
                c = b;
                const double qd = Q & D, dd = D & D;
                // The root of intersection_param(), written out so that k is not computed again
                // for each pixel. A crossing behind the eye or a NaN leaves the background colour
                // in c.
                const double s = (std::sqrt(qd * qd + dd * k) - qd) / dd;
                if (s > 0.0 && std::isfinite(s))
                {
                    // The sphere point, projected from the earth's centre.
                    const double f = rc / (C.z + E.z + D.z * s);
                    const double u = ((C.x + E.x + D.x * s) * f - C.x) / tile;
                    const double v = ((C.y + E.y + D.y * s) * f - C.y) / tile;
                    if (std::isfinite(u) && std::isfinite(v))
                    {
                        const RGB_Color cloud =
                            gradient.color(b, clouds.deviation(VectorND(u, v, 0.0)));
                        // The weight is used a second time here, so that the clouds dissolve into
                        // the background towards the horizon.
                        c = RGB_Color(Blend(GFColor(cloud), float(w), GFColor(b), float(1.0 - w)));
                    }
                }
            }
            // Each row begins a fresh run; after that only a change of colour does.
            runs.add(x, c, x == 0);
        }
        runs.flush(W - 1);
        progress.info(double(y) / double(H));
    }
}

RGB_Color NewSkyWithClouds::getCloudySkyColor(const Vector3D& eye, const Vector3D& direction)
{
    const RGB_Color horizon = horizon_color();
    // The negated test also sends a NaN weight to the horizon's colour.
    const double w = weight(direction);
    if (!(w > 1e-12))
        return horizon;
    const Vector3D Q = eye + origin_from_center;
    const double rc = clouds_radius;
    const double s = intersection_param(Q, rc * rc - (Q & Q), direction);
    // One direction is answered without a raster: the clouds lie over the zenith's colour, which
    // is then faded to the horizon's by the weight. The stops between the two and the stars play
    // no part. If no cloud point can be found, the zenith's colour stands in for it.
    RGB_Color cloud = zenith_color();
    if (s > 0.0 && std::isfinite(s))
    {
        const Vector2D uv = SphearToLocal(eye + direction * s);
        if (std::isfinite(uv.x) && std::isfinite(uv.y))
            cloud = clouds.get_color(zenith_color(), VectorND(uv.x, uv.y, 0.0));
    }
    return RGB_Color(Blend(GFColor(cloud), float(w), GFColor(horizon), float(1.0 - w)));
}

/// The pixels stars read and write: the renderer's raster, and beyond it
/// pixels kept here that start with the sky's own background. Every strip
/// follows all the stars of the view, so a star across a strip's edge looks
/// as in a whole picture, and no strip touches its neighbours' pixels.
class StarCanvas
{
public:
    typedef std::function<RGB_Color(long, long)> Background;
    StarCanvas(GRenderer& r, float depth, Background background)
        : m_r(r), m_w(r.raster_width()), m_h(r.raster_height()), m_depth(depth),
          m_background(std::move(background))
    {
    }
    bool inside(long x, long y) const { return x >= 0 && x < m_w && y >= 0 && y < m_h; }
    RGB_Color get(long x, long y)
    {
        // Inside the raster the renderer is the store. Outside, a pixel that an earlier star has
        // painted answers with that star's colour, so overlapping stars are judged as in the
        // neighbouring strip.
        if (inside(x, y))
            return m_r.getOldColor(x, y);
        const auto it = m_margin.find(key(x, y));
        return it != m_margin.end() ? it->second : m_background(x, y);
    }
    void put(long x, long y, const RGB_Color& c)
    {
        if (inside(x, y))
            m_r.putPixel(x, y, m_depth, c);
        else if (m_r.get_field_info().row_in_field(y))
            m_margin[key(x, y)] = c;
    }

private:
    // Distinct pixels share a key only if their rows differ by a multiple of 1000003, far beyond a
    // picture's height. Negative coordinates work too: (-1, 5) gives -999998.
    static long long key(long x, long y) { return (long long)(x)*1000003LL + y; }
    GRenderer& m_r;
    long m_w, m_h;
    float m_depth;
    Background m_background;
    std::unordered_map<long long, RGB_Color> m_margin;
};

void NewSkyWithClouds::draw_stars(GRenderer& r)
{
    if (!stars_draw_state)
        return;
    // Stars are placed with the projector of the full view and then moved into this raster, which
    // may be just a strip of it.
    Projector whole;
    whole.setProjectorInfo(r.get_full_projector_info(GRenderer::FullViewport));
    whole.setLocalCSTransform(r.fromLocalToWorld());
    const int W = whole.getProjectorInfo().getXResolution();
    const int H = whole.getProjectorInfo().getYResolution();
    const Vector3D E = GetEyesWrld(r);
    StarCanvas canvas(r, clouds_depth, background_of(r));
    // This raster's place in the whole view.
    const GPoint shift(r.getProjectorInfo().getResolutionOrigin().x -
                           whole.getProjectorInfo().getResolutionOrigin().x,
                       r.getProjectorInfo().getResolutionOrigin().y -
                           whole.getProjectorInfo().getResolutionOrigin().y);
    // The same seed repeats the same stars in each strip and each frame.
    Math::SetRand(stars_random_seed);
    const Vector3D D0 = (whole.pixelToLocal(0, 0) - E).normalized();
    const Vector3D Dc = whole.pixelToLocal((W - 1) / 2, (H - 1) / 2) - E;
    // Dc is not a unit vector, so this is the cosine of the angle between the view's centre and
    // its corner times the length of Dc. The test further down has the same factor on both sides.
    const double limit = D0 & Dc;
    const GTransformation& toWorld = r.fromLocalToWorld();
    for (int i = 0; i < stars_quantity; ++i)
    {
        // All six numbers are drawn before anything is tested, so a star outside the view uses up
        // as many as one inside it. Drawing them later or in another order would change every star
        // that follows.
        const double r1 = Math::Rand(), r2 = Math::Rand(), r3 = Math::Rand();
        const double r4 = Math::Rand(), r5 = Math::Rand(), r6 = Math::Rand();
        const double phi = 2.0 * M_PI * r1;
        // A height spread evenly over -1 to 1, together with an even angle around the axis, covers
        // the sphere evenly; an even spread of theta would crowd the stars at the poles.
        const double z = 2.0 * r2 - 1.0;
        // Scales the largest size by r3 and rounds: with stars_size 1, an r3 of 0.4 gives 0 and
        // 0.6 gives 1.
        const int size = int(std::floor(r3 * (stars_size * 100.0) * 0.01 + 0.5));
        // Hue, saturation and value are mixed with separate random numbers. From 255 to 175 at t
        // 0.25 the result is 235.
        auto channel = [](unsigned char c1, unsigned char c2, double t)
        { return ToByte(std::floor(c1 + t * (double(c2) - c1) + 0.5)); };
        const HSV_Color color(channel(stars_color1.hue, stars_color2.hue, r4),
                              channel(stars_color1.saturation, stars_color2.saturation, r5),
                              channel(stars_color1.value, stars_color2.value, r6));
        const double theta = std::acos(z);
        const Vector3D world(std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta),
                             std::cos(theta));
        // The directions are made in world axes and turned into the object's, so the stars stay
        // fixed in the world when the object is turned.
        const Vector3D dir = toWorld.dirToOriginalCS(world);
        // A cheap cone around the view's centre, reaching to its corner, spares the projection of
        // most stars outside it; the small tolerance keeps those right at the corner.
        if ((dir & Dc) >= limit - 1e-12)
        {
            // Found in the whole view, so that every strip rounds alike.
            const GPoint q = whole.getPixel(E + dir * 90000.0);
            // p may lie outside the raster: in a strip that starts at column 320, a star at 318
            // gets x = -2, and the outer pixel of a large star still reaches column 0.
            const GPoint p(q.x - shift.x, q.y - shift.y);
            if (q.x >= 0 && q.x < W && q.y >= 0 && q.y < H && r.get_field_info().row_in_field(p.y))
                draw_star(canvas, p, size, color, star_sky_mix);
        }
        if (r.interrupted())
            break;
    }
}

std::function<RGB_Color(long, long)> NewSkyWithClouds::background_of(GRenderer& r)
{
    // What draw_sky_only leaves at a pixel; black where it paints nothing.
    if (!sky_draw_state || r.getProjectorInfo().getRasterAngle() < 1e-12)
        return [](long, long) { return RGB_Color(); };
    const Vector3D E = GetEyesWrld(r);
    // The function holds the renderer by reference and this sky by pointer, so it must not outlive
    // either. The hint starts anew at each call because the pixels outside the raster are asked in
    // no particular order.
    return [this, &r, E](long x, long y)
    {
        int hint = 0;
        RGB_Color c = horizon_color();
        gradient_color(weight(r.pixelToLocal(int32_t(x), int32_t(y)) - E), hint, c);
        return c;
    };
}

void NewSkyWithClouds::drawTheStar(GRenderer& r, const GPoint& pixel, int size,
                                   const HSV_Color& color, double mix)
{
    // The canvas lives for this one star, so what is painted outside the raster is forgotten
    // before the next call.
    StarCanvas canvas(r, clouds_depth, background_of(r));
    draw_star(canvas, pixel, size, color, mix);
}

void NewSkyWithClouds::draw_star(StarCanvas& canvas, const GPoint& pixel, int size,
                                 const HSV_Color& color, double mix)
{
    const HSV_Color b(canvas.get(pixel.x, pixel.y));
    // A star must outshine the sky by the threshold: at 1.5 over a sky value of 130 it needs at
    // least 195. Against a value above 170 no star reaches it.
    if (color.value < b.value * stars_brightness_threshold)
        return;
    const GFColor star(RGB_Color(color.operator RGB_Color()));
    const GFColor back(RGB_Color(b.operator RGB_Color()));
    // mix 0 shows the pure star and 1 the sky. The background is read once, at the centre, so the
    // star's pixels share one colour even over a gradient.
    const HSV_Color P(RGB_Color(Blend(star, float(1.0 - mix), back, float(mix))));
    const RGB_Color full(P);
    const long x = pixel.x, y = pixel.y;
    canvas.put(x, y, full);
    // Size 0 is a single pixel, size 1 a cross of five, and size 2 or more a block of nine with
    // four dimmer tips, thirteen in all. Larger sizes look like 2.
    if (size > 0)
    {
        canvas.put(x - 1, y, full);
        canvas.put(x + 1, y, full);
        canvas.put(x, y - 1, full);
        canvas.put(x, y + 1, full);
    }
    if (size >= 2)
    {
        canvas.put(x - 1, y - 1, full);
        canvas.put(x + 1, y - 1, full);
        canvas.put(x - 1, y + 1, full);
        canvas.put(x + 1, y + 1, full);
        HSV_Color dim = P;
        // The tips keep hue and saturation and lower the value by a factor of pi / 4, so 255
        // becomes 200.
        dim.value = (unsigned char)(std::floor(P.value * M_PI / 4.0));
        const RGB_Color faint(dim);
        canvas.put(x - 2, y, faint);
        canvas.put(x + 2, y, faint);
        canvas.put(x, y - 2, faint);
        canvas.put(x, y + 2, faint);
    }
}

void NewSkyWithClouds::draw_horizont(GRenderer& r)
{
    const Vector3D E = GetEyesWrld(r);
    const double ra = r.getProjectorInfo().getRasterAngle();
    const int W = r.raster_width(), H = r.raster_height();
    const double L = (r.pixelToLocal(0, 0) - E).length();
    Vector3D V = r.pixelToLocal((W - 1) / 2, (H - 1) / 2) - E;
    // The view's axis is laid flat and then tilted by the angle whose sine is hor_ang_cos: 0
    // leaves it level and 0.5 lifts it by 30 degrees.
    V.z = 0.0;
    const Vector3D up(0, 0, 1);
    V = Matrix3D::rot(V * up, M_PI / 2 - std::acos(double(hor_ang_cos))) & V;
    // Turning by half the raster angle one way, and then by the whole angle back, gives the two
    // ends of a line centred on the view.
    V = Matrix3D::rot(up, ra / 2) & V;
    const Vector3D S = V.normalized() * (2.0 * L);
    const Vector3D T = Matrix3D::rot(up, -ra) & S;
    r.putLine(E + S, E + T, RGB_Color(255, 0, 0));
}

void NewSkyWithClouds::draw_wire(GRenderer& r)
{
    const int W = r.raster_width(), H = r.raster_height();
    const Vector3D E = GetEyesWrld(r);
    // The bounds start inside out so that the first corner sets them. A NaN corner loses the
    // comparisons in min and max; if no corner is finite the bounds stay inverted and the loops
    // below do not run.
    double x0 = 1e20, y0 = 1e20, x1 = -1e20, y1 = -1e20;
    const GPoint corners[] = {GPoint(0, 0), GPoint(0, H - 1), GPoint(W - 1, 0),
                              GPoint(W - 1, H - 1)};
    for (const GPoint& c : corners)
    {
        const Vector3D p = SphearToPlane(SphearPoint(E, r.pixelToLocal(c.x, c.y) - E));
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    draw_horizont(r);
    const double t = clouds_tile;
    const double a = double(clouds_radius) - earth_radius;
    // A tile of 0 would make a step of 0 and a loop without end. The limit of 4096 steps each way
    // bounds the work when a corner looks close to the horizon and its projection lies very far
    // out.
    if (!(t > 0.0) || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) ||
        !std::isfinite(y1) || (x1 - x0) / (16 * t) > 4096 || (y1 - y0) / (16 * t) > 4096)
        return;
    const RGB_Color white(255, 255, 255);
    // One mark for every 16 tiles, each an L with legs 4 tiles long: with a tile of 14142 the
    // marks stand 226272 apart with legs of 56568. The ends are bent back onto the sphere, the
    // legs between them are straight.
    for (double x = x0; x < x1 && !r.interrupted(); x += 16 * t)
        for (double y = y0; y < y1; y += 16 * t)
        {
            const Vector3D p = PlaneToSphear(Vector3D(x, y, a));
            r.putLine(p, PlaneToSphear(Vector3D(x + 4 * t, y, a)), white);
            r.putLine(p, PlaneToSphear(Vector3D(x, y + 4 * t, a)), white);
        }
}

// ----------------------------------------------------------------- streams

void NewSkyWithClouds::write(opstream& os)
{
    // The version byte comes before the object part. read() takes the fields in exactly this
    // order, so a new field needs a higher version and a matching branch there. clouds_tile is
    // left out, as it follows from the radii and the angle.
    os.writeByte(13);
    G3D_Object::write(os);
    clouds.write(os);
    os << earth_radius << clouds_radius << origin_from_center << clouds_angle << hor_ang_cos
       << mixt_param;
    os.writeByte(sky_draw_state);
    os.writeByte(clouds_hidden);
    os.writeByte(stars_draw_state);
    os << int(stars_random_seed) << int(stars_quantity) << stars_color1 << stars_color2
       << int(stars_size) << stars_brightness_threshold;
    os << clouds_height;
    os << m_mixture_param_track << m_horizont_cos_track;
    os << m_clouds_height_track << m_stars_quantity_track << m_stars_color1_track
       << m_stars_color2_track << m_stars_size_track << m_stars_brightness_threshold_track;
    os << star_sky_mix;
    os.writeStreamable(&sky_color_collection);
    os << m_SkyColorTrack << m_star_sky_mix_track;
}

void NewSkyWithClouds::loadStarsVersion_6(ipstream& is)
{
    stars_draw_state = is.readByte();
    int seed = 0, q = 0;
    float A = 0, B = 0;
    is >> seed >> q >> A >> B;
    stars_random_seed = seed;
    // Multiplied in 64 bits and then clamped, so a large count cannot overflow: 50 becomes 10000.
    stars_quantity = int(std::clamp<long long>(200LL * q, INT32_MIN, INT32_MAX));
    stars_size = int(std::trunc(std::clamp(3.0 * B, -2e9, 2e9)));
    stars_brightness_threshold = 1.5f;
    const double d = 80.0 * A + 175.0;
    // The first bound keeps the brighter colour's value, (1 + e) * d, from passing 255: with A 0,
    // d is 175 and e is at most 80 / 175.
    const double e = std::min((255.0 - d) / d, 0.9 * double(B));
    stars_color1 =
        HSV_Color(ToByte(std::trunc(195.0 - B)), 0, ToByte(std::trunc((1 - 0.9 * B) * d)));
    stars_color2 = HSV_Color(ToByte(std::trunc(195.0 + B)), ToByte(std::trunc(3.2 * B)),
                             ToByte(std::trunc((1 + e) * d)));
}

void NewSkyWithClouds::loadBlowVersion_7(ipstream& is)
{
    const uint8_t enable = is.readByte();
    double azimuth, velocity, amplitude, unused, frequency;
    Vector2D unusedVector;
    is >> azimuth >> velocity >> amplitude >> unused >> frequency >> unused >> unusedVector;
    clouds.setBlowingEnableState(enable != 0);
    clouds.setDriftAzimut(azimuth);
    clouds.setDriftVelocity(velocity * 0.2);
    clouds.setDeformAmpl(amplitude * 0.3);
    clouds.setDeformFreq(frequency * 0.5);
    clouds.setDeformScale(1.5);
}

void NewSkyWithClouds::initSkyColorTrack(GFColorAnimationTrack& horizon,
                                         GFColorAnimationTrack& zenith)
{
    // The colour a track has at a frame, or the fixed colour when the track is empty or gives
    // none.
    auto value = [](GFColorAnimationTrack& track, long frame, const RGB_Color& otherwise)
    {
        GFColorAnimatableParameter key(frame);
        if (!track.isEmpty() &&
            track.get_parameter_for_frame(frame, key, GAnimationTrack::first_field))
            return RGB_Color(key.value);
        return otherwise;
    };
    // The sky's gradient has one track where the older records have two, so each key made here
    // holds both colours. A key already at the frame is taken out and deleted first, so a frame
    // found in both tracks ends with one key.
    auto insert = [this](long frame, const RGB_Color& h, const RGB_Color& z)
    {
        auto* key = new GOrderColorAnimatableParameter(frame);
        key->value.insert(new OrderedColor(h, 0.0));
        key->value.insert(new OrderedColor(z, 1.0));
        if (GAnimatableParameter* old = m_SkyColorTrack.remove_key(frame))
            delete old;
        m_SkyColorTrack.insert_key(key);
    };
    // Horizon keys at 0 and 20 and a zenith key at 10 give gradient keys at 0, 10 and 20, the
    // missing colour being asked of the other track. The fixed colours come from the gradient,
    // which therefore has to be set before this is called.
    for (long i = 0; i < horizon.getCount(); ++i)
    {
        const GFColorAnimatableParameter* k = horizon.at(i);
        insert(k->frame, RGB_Color(k->value), value(zenith, k->frame, zenith_color()));
    }
    for (long i = 0; i < zenith.getCount(); ++i)
    {
        const GFColorAnimatableParameter* k = zenith.at(i);
        insert(k->frame, value(horizon, k->frame, horizon_color()), RGB_Color(k->value));
    }
}

void NewSkyWithClouds::load_old_sky(ipstream& is)
{
    // In this layout the object and the cloud colours come before the version byte, which is read
    // further down.
    G3D_Object::read(is);
    ColorDeviation old(GStreamable::streamableInit);
    old.read(is);
    // The old noise is read into a temporary, and its colours and parameters are then copied into
    // the present noise object. The noise type becomes 1, whereas a newly made sky has 0.
    if (OrderedColorCollection* g = clouds.get_color_data())
        g->copy(*old.get_color_data());
    const NoiseData& d = *old.get_noise_data();
    NewNoiseData2D* n = get_cloud_noise();
    n->m_noise_type = 1;
    n->m_octaves = d.octaves;
    n->m_shift = d.shift;
    n->m_amplitude = d.amplitude;
    n->m_x_frequency = d.x_frequency;
    n->m_y_frequency = d.y_frequency;
    n->m_x_origin = float(d.origin.x);
    n->m_y_origin = float(d.origin.y);
    const uint8_t v = is.readByte();
    const double scale = GSUSInfo::InputScale();
    is >> earth_radius >> clouds_radius;
    earth_radius = float(earth_radius * scale);
    clouds_radius = float(clouds_radius * scale);
    is >> origin_from_center >> clouds_angle >> hor_ang_cos >> mixt_param;
    // Before version 3 the horizon was stored as an angle and the mixture as its complement: an
    // angle of 0 becomes the cosine 1, and a mixture of 0.85 becomes 0.15.
    if (v < 3)
    {
        hor_ang_cos = float(std::cos(hor_ang_cos));
        mixt_param = 1.0f - mixt_param;
    }
    RGB_Color zenith, horizon;
    is >> zenith >> horizon;
    initColorCollection(horizon, zenith);
    sky_draw_state = v >= 2 ? is.readByte() : 1;
    clouds_hidden = 0;
    // Needs the radii and the angle, so it follows their reading; the values this layout lacks are
    // then set to their defaults.
    recompute_tile();
    use_user_name();
    setCloudsDefaultHeight();
    setStarsDefaultParams();
    clouds.setBlowingDefaultParams();
}

void NewSkyWithClouds::read(ipstream& is)
{
    // Compared by address: the stream hands back the very object registered under the older class
    // name when the record carries that name.
    const GMetaClass* recorded = is.getRecordedClass();
    if (recorded == &gOldSkyName)
    {
        load_old_sky(is);
        return;
    }
    const uint8_t v = is.readByte();
    G3D_Object::read(is);
    if (v >= 10)
        clouds.read(is);
    else
        clouds.old_read(is);
    const double scale = GSUSInfo::InputScale();
    is >> earth_radius >> clouds_radius;
    earth_radius = float(earth_radius * scale);
    clouds_radius = float(clouds_radius * scale);
    is >> origin_from_center >> clouds_angle >> hor_ang_cos >> mixt_param;
    // Version 12 replaced these two colours with the gradient. For older records they are read
    // here and turned into two stops further down.
    RGB_Color zenith(40, 60, 130), horizon(100, 160, 220);
    if (v < 12)
        is >> zenith >> horizon;
    sky_draw_state = is.readByte();
    clouds_hidden = v >= 5 ? is.readByte() : 0;
    if (v >= 8)
    {
        stars_draw_state = is.readByte();
        int seed, quantity, size;
        is >> seed >> quantity >> stars_color1 >> stars_color2 >> size >>
            stars_brightness_threshold;
        stars_random_seed = seed;
        stars_quantity = quantity;
        stars_size = size;
    }
    else if (v >= 6)
        loadStarsVersion_6(is);
    else
        setStarsDefaultParams();
    // Versions 8 and 9 keep the wind's settings at this place. Below 8 they are reset to defaults,
    // and from 10 on nothing is read or reset here. The unused vector is read only to move past
    // it.
    if (v == 8 || v == 9)
    {
        const uint8_t enable = is.readByte();
        double azimuth, velocity, amplitude, frequency, deformScale;
        Vector2D unused;
        is >> azimuth >> velocity >> amplitude >> frequency >> unused >> deformScale;
        clouds.setBlowingEnableState(enable != 0);
        clouds.setDriftAzimut(azimuth);
        clouds.setDriftVelocity(velocity);
        clouds.setDeformAmpl(amplitude);
        clouds.setDeformFreq(frequency);
        clouds.setDeformScale(deformScale);
    }
    else if (v < 8)
        clouds.setBlowingDefaultParams();
    if (v >= 8)
    {
        is >> clouds_height;
        clouds_height = float(clouds_height * scale);
    }
    else
        setCloudsDefaultHeight();
    // Filled only for versions 9 to 11. For earlier records they stay empty, and the conversion
    // below then makes no keys.
    GFColorAnimationTrack zenithTrack, horizonTrack;
    if (v >= 9)
    {
        is >> m_mixture_param_track >> m_horizont_cos_track;
        if (v <= 11)
            is >> zenithTrack >> horizonTrack;
        is >> m_clouds_height_track >> m_stars_quantity_track >> m_stars_color1_track >>
            m_stars_color2_track >> m_stars_size_track >> m_stars_brightness_threshold_track;
    }
    if (v == 9)
        clouds.read_tracks(is);
    if (v >= 11)
        is >> star_sky_mix;
    if (v >= 12)
    {
        is.readStreamable(&sky_color_collection);
        is >> m_SkyColorTrack;
        // Refused because the horizon's and the zenith's colours and every lookup by weight come
        // from these stops.
        if (sky_color_collection.getCount() == 0)
            throw InvalidPStream_Exception("sky without colours in its gradient");
    }
    else
    {
        // The gradient comes first: the conversion of the tracks takes its colours where a track
        // has none.
        initColorCollection(horizon, zenith);
        initSkyColorTrack(horizonTrack, zenithTrack);
    }
    if (v >= 13)
        is >> m_star_sky_mix_track;
    if (!get_label() || !*get_label())
        use_user_name();
    // The tile is not in the record and has to follow the radii and the angle just read.
    recompute_tile();
}

void NewSkyWithClouds::draw_without_clouds(GRenderer& renderer)
{
    // Switches the clouds off in the object itself for the length of one drawing, so another
    // thread drawing the same sky meanwhile would miss them too. Clouds that were already off are
    // left off.
    const bool clouds = get_draw_clouds_state();
    if (clouds)
        set_draw_clouds_state(false);
    do_draw(renderer, RendererType::SoftwareVertex, dfHidden);
    if (clouds)
        set_draw_clouds_state(true);
}
