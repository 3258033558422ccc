/*
 * Solves a ray against a sphere and turns the hit's horizontal position into noise coordinates.
 * Callers run intersect first, then transform on the x and y of the moved point, and
 * back_transform for gradients. The last two share a cached cosine and sine of the angle, which
 * the constructor, setters and read refresh.
 */
#include "plugins/sky/SkyMapping.h"

#include "plugins/sky/SkyModule.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"

#include <cmath>

G_IMPLEMENT_META(SkyMapping, GObject, &g_hSkyModule)

namespace
{
// The member's name becomes part of the track's string, as in "SkyMapping_m_angle_track", so
// renaming a member changes that string.
#define MAPPING_TRACK(track, get, set)                                                             \
    track(*this, "SkyMapping_" #track, TrackAccessors<&SkyMapping::get, &SkyMapping::set>())
} // namespace

SkyMapping::SkyMapping()
    : MAPPING_TRACK(m_earth_r_track, m_earth_r, m_earth_r),
      MAPPING_TRACK(m_atmosphere_h_track, m_atmosphere_h, m_atmosphere_h),
      MAPPING_TRACK(m_shift_x_track, m_shift_x, m_shift_x),
      MAPPING_TRACK(m_shift_y_track, m_shift_y, m_shift_y),
      MAPPING_TRACK(m_angle_track, m_angle, set_angle),
      MAPPING_TRACK(m_scale_x_track, m_scale_x, set_scale_x),
      MAPPING_TRACK(m_scale_y_track, m_scale_y, set_scale_y)
{
    refresh_turn();
}

SkyMapping::~SkyMapping() = default;

// Must follow every change of m_angle; assigning the public field directly leaves the old turn in
// use.
void SkyMapping::refresh_turn()
{
    m_cos = std::cos(m_angle);
    m_sin = std::sin(m_angle);
}

void SkyMapping::set_angle(double a)
{
    m_angle = a;
    refresh_turn();
}

void SkyMapping::set_scale_x(double s)
{
    m_scale_x = s;
    refresh_turn();
}

void SkyMapping::set_scale_y(double s)
{
    m_scale_y = s;
    refresh_turn();
}

void SkyMapping::write(opstream& os)
{
    os.writeByte(0);
    os << m_earth_r << m_atmosphere_h;
    os << m_shift_x << m_shift_y << m_scale_x << m_scale_y << m_angle;
    // The angle's track goes before the scale tracks, though its value goes after the scales; read
    // keeps the same order.
    os << m_earth_r_track << m_atmosphere_h_track << m_shift_x_track << m_shift_y_track
       << m_angle_track << m_scale_x_track << m_scale_y_track;
}

void SkyMapping::read(ipstream& is)
{
    is.readByte();
    is >> m_earth_r >> m_atmosphere_h;
    m_earth_r *= GSUSInfo::InputScale();
    m_atmosphere_h *= GSUSInfo::InputScale();
    is >> m_shift_x >> m_shift_y >> m_scale_x >> m_scale_y >> m_angle;
    is >> m_earth_r_track >> m_atmosphere_h_track >> m_shift_x_track >> m_shift_y_track >>
        m_angle_track >> m_scale_x_track >> m_scale_y_track;
    RefuseTruncated(is);
    refresh_turn();
}

void SkyMapping::intersect(const Vector3D& d, GRenderer*, double& t, Vector3D& p,
                           double tolerance) const
{
    // Height alone enters the equation: the start counts as straight above the centre, whatever
    // its x and y.
    const double c = m_earth_r + p.z, A = m_earth_r + m_atmosphere_h;
    const double disc = c * c * (d.z * d.z - 1) + A * A;
    if (disc < 0)
    {
        t = -1;
        return;
    }
    const double q = std::sqrt(disc);
    const double t1 = -d.z * c - q;
    if (t1 >= -tolerance * A)
        t = t1 < 0 ? 0.0 : t1;
    else
    {
        // From the ground looking straight up, with R 6000000 and H 5000, the near root is
        // -12005000 and this one 5000.
        const double t2 = q - d.z * c;
        t = t2 > 0 ? t2 : -1;
    }
    p = Vector3D(p.x + t * d.x, p.y + t * d.y, p.z + t * d.z);
}

void SkyMapping::transform(double& x, double& y) const
{
    const double x0 = x, y0 = y;
    x = (x0 * m_cos - y0 * m_sin) * m_scale_x + m_shift_x;
    y = (y0 * m_cos + x0 * m_sin) * m_scale_y + m_shift_y;
}

Vector2D SkyMapping::back_transform(const Vector2D& g) const
{
    // Both scales are divisors below.
    if (m_scale_x == 0.0 || m_scale_y == 0.0)
        return Vector2D(0.0, 0.0);
    const double a = g.x / m_scale_x, b = g.y / m_scale_y, k = m_scale_x + m_scale_y;
    return Vector2D(k * (a * m_cos + b * m_sin), k * (b * m_cos - a * m_sin));
}
