/*
 * Shows a picture in a window of the sky bounded by elevation and azimuth. For each sample,
 * compute_sample hands the view direction to picture_point, which turns it into picture
 * coordinates and an opacity, and then reads the picture there with bilinear filtering. The tracks
 * made in the constructor are tied to the same fields that picture_point reads, and write and read
 * keep fields and tracks in one fixed order.
 */
#include "plugins/sky/BitmapSkyLayer.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/Skysample/SkyGeometry.h"

#include "base/pstream.h"
#include "image/PixelMapTools.h"
#include "math/Vector2D.h"
#include "render/SurfaceParameters.h"

#include <bit>
#include <cmath>
#include <numbers>

G_IMPLEMENT_META(BitmapSkyLayer, SkyLayer, &g_hSkyModule)

namespace
{
/// 1 / pi as the single-precision constant the window coordinates use.
const float kInvPi = std::bit_cast<float>(0x3EA2F983u);
/// Within this of straight up or down a direction has no azimuth.
constexpr double kPole = 1e-12;

/// A coordinate brought into the unit range by whole numbers: above 1 into
/// (0, 1], below 0 into [0, 1).
float Wrap(float v)
{
    // 2.3 becomes 0.3 and 2.0 becomes 1, while -0.3 becomes 0.7 in the next case. Exactly 0 and 1
    // pass unchanged, so the two borders of the picture stay distinct.
    if (v > 1.0f)
        return v - std::ceil(v) + 1.0f;
    if (v < 0.0f)
        return v - std::floor(v);
    return v;
}

#define BITMAP_TRACK(track, field)                                                                 \
    track(*this, "BitmapSkyLayer_" #track,                                                         \
          TrackAccessors<&BitmapSkyLayer::field, &BitmapSkyLayer::field>())
} // namespace

BitmapSkyLayer::BitmapSkyLayer()
    : BITMAP_TRACK(m_map_location_track, m_map_location),
      BITMAP_TRACK(m_min_angle_track, m_min_angle), BITMAP_TRACK(m_max_angle_track, m_max_angle),
      BITMAP_TRACK(m_left_angle_track, m_left_angle),
      BITMAP_TRACK(m_right_angle_track, m_right_angle),
      BITMAP_TRACK(m_azimuth_shift_track, m_azimuth_shift),
      BITMAP_TRACK(m_fade_out_track, m_fade_out), BITMAP_TRACK(m_rotate_track, m_rotate)
{
    set_label(make_layer_name(gMetaClass_));
}

BitmapSkyLayer::~BitmapSkyLayer() = default;

void BitmapSkyLayer::write(opstream& os)
{
    os.writeByte(0);
    SkyLayer::write(os);
    os.writeStreamable(&m_map_location);
    // The maximum goes before the minimum, for the values and for their tracks; read depends on
    // this order.
    os << m_max_angle << m_min_angle;
    os << m_map_location_track << m_max_angle_track << m_min_angle_track;
    os << m_left_angle << m_right_angle;
    os << m_left_angle_track << m_right_angle_track;
    os << m_azimuth_shift << m_azimuth_shift_track;
    os.writeDWord(uint32_t(m_fading_mode));
    os << m_fade_out << m_fade_out_track;
    os << m_rotate << m_rotate_track;
    os.writeByte(m_mirror_x ? 1 : 0);
    os.writeByte(m_mirror_y ? 1 : 0);
    m_sky_rotation.write(os);
}

void BitmapSkyLayer::read(ipstream& is)
{
    is.readByte();
    SkyLayer::read(is);
    is.readStreamable(&m_map_location);
    is >> m_max_angle >> m_min_angle;
    is >> m_map_location_track >> m_max_angle_track >> m_min_angle_track;
    is >> m_left_angle >> m_right_angle;
    is >> m_left_angle_track >> m_right_angle_track;
    is >> m_azimuth_shift >> m_azimuth_shift_track;
    // A stored number that matches no case in picture_point leaves the picture without edge
    // fading.
    m_fading_mode = int32_t(is.readDWord());
    is >> m_fade_out >> m_fade_out_track;
    is >> m_rotate >> m_rotate_track;
    m_mirror_x = is.readByte() != 0;
    m_mirror_y = is.readByte() != 0;
    m_sky_rotation.read(is);
    RefuseTruncated(is);
}

void BitmapSkyLayer::picture_point(const Vector3D& towards, float& x, float& y,
                                   double& opacity) const
{
    Vector3D v = m_sky_rotation.turn() & towards;
    // The shift counts whole turns, so 0.25 turns the direction by 90 degrees about the vertical
    // axis.
    v = Matrix3D::rot(Vector3D(0, 0, 1), -2.0 * std::numbers::pi * m_azimuth_shift) & v;
    const float s = float(v.z / v.length());
    // Here the horizontal part is too short to divide by, so the azimuth stays 0 and u starts at
    // 0.
    const bool pole = !(1.0 - std::fabs(double(s)) > kPole);
    // Elevation as a share of the half circle: 0 straight down, 0.5 at the horizon, 0.75 at 45
    // degrees up and 1 overhead. The minimum and maximum angles use this scale.
    const float a = std::asin(s) * kInvPi + 0.5f;
    float z = 0.0f;
    if (!pole)
    {
        const double n = Vector2D::norm(Vector2D(v.x, v.y));
        // Azimuth as a share of a full turn: +x gives 0, +y 0.25 and -x 0.5. The arc cosine cannot
        // tell the sides apart, so -y also gives 0.25 until the next step makes it 0.75.
        z = float(std::acos(v.x / n)) * kInvPi * 0.5f;
        if (v.y < 0)
            z = 1.0f - z;
    }
    float t = float(skysample::ramp01(a, m_min_angle, m_max_angle));
    float u = pole ? 0.0f : float(skysample::ramp01(z, m_left_angle, m_right_angle));
    if (m_mirror_x)
        u = 1.0f - u;
    if (m_mirror_y)
        t = 1.0f - t;
    const auto edge = [](double q) { return (q - 0.5) * (q - 0.5); };
    double f = 1.0;
    switch (m_fading_mode)
    {
    case Radial:
        // Full in the middle and 0 from the circle that touches the window's borders; the corners
        // would reach -1 without the clamp.
        f = std::max(0.0, 1.0 - 4.0 * (edge(u) + edge(t)));
        break;
    case Vertical:
        f = std::max(0.0, 1.0 - 4.0 * edge(t));
        break;
    case Horizontal:
        f = std::max(0.0, 1.0 - 4.0 * edge(u));
        break;
    case Alpha:
        f = 0.0;
        break;
    default:
        break;
    }
    opacity = f * m_fade_out;
    // The fade is already fixed, so it follows the window and not the turned picture. The turn is
    // in radians about the corner (0, 0): a quarter turn takes u 0.25, t 0.5 to (-0.5, 0.25),
    // which wraps to (0.5, 0.25).
    if (m_rotate != 0.0)
    {
        const double c = std::cos(m_rotate), sn = std::sin(m_rotate);
        x = Wrap(float(u * c - t * sn));
        y = Wrap(float(u * sn + t * c));
    }
    else
    {
        x = u;
        y = t;
    }
}

void BitmapSkyLayer::compute_sample(GRenderer&, SurfaceLocalParameters& s)
{
    s.output.depth = float(m_depth);
    const PixelMap* picture = m_map_location.get_map();
    if (!picture)
    {
        s.output.opacity = 0.0f;
        return;
    }
    float x = 0.0f, y = 0.0f;
    double opacity = 0.0;
    // Negated because picture_point expects the direction from the camera out to the sky.
    picture_point(-s.eye_direction, x, y, opacity);
    s.output.color = PixelMapTools::BilinearApproximation(*picture, x, y, false);
    s.output.opacity = float(opacity);
}
