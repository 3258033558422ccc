/*
 * Turns a ray's way through a layer of haze into a change of colour, and keeps the layer's
 * settings in step between a holder, its tracks and a follower. A piece of ray becomes a haze
 * thickness, mean density times length, and each channel moves toward the haze colour by thickness
 * / (thickness + half distance). The flat variant needs just one distance and one altitude. In the
 * animatable class new values pass through virtual setters, so code that writes a field directly
 * leaves the follower behind. The stream form has no field names: saving and loading must keep the
 * same order.
 */
#include "plugins/Hazesample/HazeHolder.h"

#include "plugins/Hazesample/HazesampleModule.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"

#include <algorithm>
#include <cmath>

namespace
{
/// Below this difference of altitudes a piece counts as horizontal.
constexpr double HorizontalTolerance = 1e-12;
/// The haze thickness standing for an opacity of exactly 1.
constexpr double OpaqueThickness = 3.4028234663852886e38;
constexpr int HazeRGBVersion = 2;

/// lo for v not above lo (NaN too), hi above hi, else v.
double Clamp(double v, double lo, double hi)
{
    // The negated test also catches NaN. flat_haze depends on this when top, bottom and z are
    // equal: its height term is then 0 / 0 and has to become 0.
    if (!(v > lo))
        return lo;
    return v > hi ? hi : v;
}

/// The share of the layer's haze below the height fraction f.
double Profile(double f)
{
    // Grows from 0 to 1, and both branches give 0.5 at the middle. The halves mirror each other:
    // 0.125 gives 0.125 * 0.5 = 0.0625, and 0.875 gives 0.9375.
    if (f < 0.5)
        return f * std::sqrt(2.0 * f);
    const double g = 1.0 - f;
    return 1.0 - g * std::sqrt(2.0 * g);
}

float& Channel(GFColor& c, int i)
{
    return i == 0 ? c.red : i == 1 ? c.green : c.blue;
}
} // namespace

HazeHolder::HazeHolder() : TwoLevelFog(DefaultTop, DefaultBottom, DefaultMaxDistance, true) {}

HazeHolder::~HazeHolder() = default;

GFColor HazeHolder::haze_color() const
{
    const float i = float(m_intensity);
    return GFColor(i * m_color.red, i * m_color.green, i * m_color.blue);
}

// The haze between the two altitudes divided by their difference, so parts of the piece outside
// the layer thin the mean. With the default layer of -10 to 70, a piece from -10 to 150 covers the
// whole profile and gives 1 * 80 / 160 = 0.5.
double HazeHolder::density(double a1, double a2) const
{
    const double B = bottomHeight, T = topHeight;
    if (std::fabs(a1 - a2) >= HorizontalTolerance)
    {
        auto fraction = [&](double a)
        {
            if (T != B)
                return Clamp((a - B) / (T - B), 0.0, 1.0);
            return a > B ? 1.0 : 0.0;
        };
        return std::fabs(Profile(fraction(a1)) - Profile(fraction(a2))) * std::fabs(T - B) /
               std::fabs(a1 - a2);
    }
    if (T == B)
        return 0.0; // a layer without thickness holds no haze
    const double f = Clamp((a2 - B) / (T - B), 0.0, 1.0);
    // The slope of Profile at f, which is the limit of the quotient above as both altitudes meet.
    // It is 0 at the edges of the layer and 1.5 at its middle.
    return f < 0.5 ? 3.0 * std::sqrt(0.5 * f) : 3.0 * std::sqrt(0.5 * (1.0 - f));
}

// Pieces of one ray can be added in successive calls, because opacity carries the thickness passed
// so far. With the default half distances the mean is 200: an opacity of 0.5 stands for 200,
// another 200 makes 400, and the new opacity is 400 / 600, about 0.67.
void HazeHolder::computeFog(GFColor& color, float& opacity, double distance, double a1,
                            double a2) const
{
    const double x = density(a1, a2) * distance;
    const double Hm = (m_half_distance_red + m_half_distance_blue + m_half_distance_green) / 3.0;
    // Solves opacity = m / (Hm + m) for m. An opacity of 1 would divide by zero, so it gets a huge
    // but finite thickness that the double arithmetic below can still carry.
    const double m = opacity == 1.0f ? OpaqueThickness : opacity * Hm / (1.0 - opacity);
    const double o = m + x;
    if (Hm + o > 0.0)
        opacity = float(o / (Hm + o));
    const GFColor k = haze_color();
    const double H[3] = {m_half_distance_red, m_half_distance_green, m_half_distance_blue};
    for (int i = 0; i < 3; ++i)
    {
        float& c = Channel(color, i);
        const float kc = Channel(const_cast<GFColor&>(k), i);
        // Catches zero, negative and NaN half distances before the divisions by H[i].
        if (!(H[i] > 0.0))
        {
            // No half distance: any haze at all is the haze colour.
            if (o > 0.0)
                c = float(Clamp(kc, 0.0, 1.0));
            continue;
        }
        // Takes the earlier haze m out of the channel, then mixes again with the total o, so the
        // result matches one pass through the whole thickness. u may lie outside 0 to 1 and is
        // left unclamped, since cutting it here would change the mix.
        const double u = ((H[i] + m) * c - m * kc) / H[i];
        const double t = H[i] / (H[i] + o);
        c = float(Clamp(t * u + (1.0 - t) * kc, 0.0, 1.0));
    }
}

bool HazeHolder::flat_haze(GFColor& color, double d, double z) const
{
    if (d > maxdistance || z > topHeight || z < bottomHeight)
        return false;
    const double B = bottomHeight, T = topHeight;
    const double e = (T - B) * 0.5;
    // 1 at the middle of the layer and 0 at both edges. The smooth step below flattens the curve
    // at both ends, so the haze fades out without a visible border.
    const double h = Clamp((T - z) * (z - B) / (e * e), 0.0, 1.0);
    const double s = d * h * h * (3.0 - 2.0 * h);
    const GFColor k = haze_color();
    const double H[3] = {m_half_distance_red, m_half_distance_green, m_half_distance_blue};
    for (int i = 0; i < 3; ++i)
    {
        const double w = d + H[i];
        // At mid height this is d / (d + H): a distance of 250 with a red half distance of 250
        // mixes in half of the haze colour. The test avoids 0 / 0 when both are zero.
        const double t = w > 0.0 ? s / w : 0.0;
        float& c = Channel(color, i);
        c = float(Clamp((1.0 - t) * c + t * Channel(const_cast<GFColor&>(k), i), 0.0, 1.0));
    }
    return true;
}

// Compares exactly, without a tolerance, and looks at plain parameters only; tracks and followers
// play no part.
bool HazeHolder::same_parameters(const HazeHolder& o) const
{
    return bottomHeight == o.bottomHeight && topHeight == o.topHeight &&
           maxdistance == o.maxdistance && volumetric == o.volumetric &&
           m_half_distance_red == o.m_half_distance_red &&
           m_half_distance_green == o.m_half_distance_green &&
           m_half_distance_blue == o.m_half_distance_blue && m_color.red == o.m_color.red &&
           m_color.green == o.m_color.green && m_color.blue == o.m_color.blue &&
           m_intensity == o.m_intensity;
}

// The setters are virtual, so when the target is a HazeRGB its own follower receives the values as
// well.
void HazeHolder::copy_parameters_to(HazeHolder& to) const
{
    to.set_intensity(m_intensity);
    to.set_maxdistance(maxdistance);
    to.set_half_distance_red(m_half_distance_red);
    to.set_half_distance_green(m_half_distance_green);
    to.set_half_distance_blue(m_half_distance_blue);
    to.set_topHeight(topHeight);
    to.set_bottomHeight(bottomHeight);
    to.set_color(m_color);
    to.set_volumetric(volumetric);
}

// ---- the animatable parameters -------------------------------------------------------------

G_IMPLEMENT_META(HazeRGB, GObject, &g_hHazesampleModule)

#define HAZE_TRACK(track, name, getter, setter)                                                    \
    track(*this, "HazeRGB_m_" name "_track", TrackAccessors<&HazeRGB::getter, &HazeRGB::setter>())

HazeRGB::HazeRGB()
    : HAZE_TRACK(m_max_distance_track, "max_distance", get_maxdistance, set_maxdistance),
      HAZE_TRACK(m_half_distance_red_track, "half_distance_red", get_half_distance_red,
                 set_half_distance_red),
      HAZE_TRACK(m_half_distance_green_track, "half_distance_green", get_half_distance_green,
                 set_half_distance_green),
      HAZE_TRACK(m_half_distance_blue_track, "half_distance_blue", get_half_distance_blue,
                 set_half_distance_blue),
      HAZE_TRACK(m_intensity_track, "intensity", get_intensity, set_intensity),
      HAZE_TRACK(m_color_track, "color", get_color, set_color),
      HAZE_TRACK(m_min_h_track, "min_h", get_bottomHeight, set_bottomHeight),
      HAZE_TRACK(m_max_h_track, "max_h", get_topHeight, set_topHeight)
{
}

// Delegating to the default constructor binds the tracks to this object instead of the source. The
// parameters can then be assigned directly, as there is no follower yet to tell.
HazeRGB::HazeRGB(const HazeRGB& other) : HazeRGB()
{
    HazeHolder::operator=(other);
}

HazeRGB& HazeRGB::operator=(const HazeRGB& other)
{
    // Goes through the setters, so an attached follower stays attached and gets the new values;
    // the tracks here are not touched.
    if (this != &other)
        other.copy_parameters_to(*this);
    return *this;
}

HazeRGB::~HazeRGB() = default;

// Brings the new follower up to date at once. The pointer is not owned and every setter uses it,
// so pass null before the follower is destroyed.
void HazeRGB::set_follower(HazeHolder* follower)
{
    m_follower = follower;
    if (follower)
        copy_parameters_to(*follower);
}

// The qualified call stores the value here without dispatching back to the override, which would
// recurse endlessly.
#define HAZE_SETTER(setter, Type)                                                                  \
    void HazeRGB::setter(Type v)                                                                   \
    {                                                                                              \
        HazeHolder::setter(v);                                                                     \
        if (m_follower)                                                                            \
            m_follower->setter(v);                                                                 \
    }

HAZE_SETTER(set_bottomHeight, double)
HAZE_SETTER(set_topHeight, double)
HAZE_SETTER(set_maxdistance, double)
HAZE_SETTER(set_volumetric, bool)
HAZE_SETTER(set_half_distance_red, double)
HAZE_SETTER(set_half_distance_green, double)
HAZE_SETTER(set_half_distance_blue, double)
HAZE_SETTER(set_color, const GFColor&)
HAZE_SETTER(set_intensity, double)

void HazeRGB::modify_color(const Vector3D& point, GFColor& color, float, const Vector3D& eye) const
{
    if (volumetric)
    {
        // Takes the opacity the call hands back, which is then discarded.
        float dropped = 0.0f;
        Volumetric2ColorFogBehavior(point, color, dropped, eye);
        return;
    }
    const Vector3D d = point - eye;
    flat_haze(color, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), point.z);
}

void HazeRGB::save(opstream& os) const
{
    os.writeByte(HazeRGBVersion);
    os << maxdistance << m_half_distance_red << m_half_distance_green << m_half_distance_blue
       << m_intensity << m_color;
    os.writeDWord(volumetric ? 1 : 0);
    os << m_max_distance_track << m_half_distance_red_track << m_half_distance_green_track
       << m_half_distance_blue_track << m_intensity_track << m_color_track;
    os << topHeight << bottomHeight << m_max_h_track << m_min_h_track;
}

void HazeRGB::load(ipstream& is)
{
    const int version = is.readByte();
    double max = 0.0, red = 0.0, green = 0.0, blue = 0.0, intensity = 0.0;
    GFColor color;
    is >> max >> red >> green >> blue >> intensity >> color;
    // Streams before version 2 have no such word. The version test must come first, or the read
    // would swallow the start of the tracks.
    const bool volumetricOn = version >= 2 && is.readDWord() != 0;
    // Checked before the first setter, so a stream that ends within these values leaves the object
    // and its follower unchanged.
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    const double scale = GSUSInfo::InputScale();
    set_maxdistance(max);
    set_half_distance_red(red * scale);
    set_half_distance_green(green * scale);
    set_half_distance_blue(blue * scale);
    set_intensity(intensity);
    set_color(color);
    set_volumetric(volumetricOn);
    is >> m_max_distance_track >> m_half_distance_red_track >> m_half_distance_green_track >>
        m_half_distance_blue_track >> m_intensity_track >> m_color_track;
    // Version 0 ends here, and the altitudes keep the values they had before loading.
    if (version < 1)
        return;
    double top = 0.0, bottom = 0.0;
    is >> top >> bottom;
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    set_topHeight(top);
    set_bottomHeight(bottom);
    is >> m_max_h_track >> m_min_h_track;
}
