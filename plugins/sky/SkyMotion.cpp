/*
 * Holds three animatable angles, stores them as one record inside a layer's record and turns them
 * into a rotation matrix.
 */
#include "plugins/sky/SkyMotion.h"

#include "plugins/sky/SkyModule.h"

#include "base/pstream.h"

#include <cmath>

G_IMPLEMENT_META(SkyMotion, GObject, &g_hSkyModule)

SkyMotion::SkyMotion()
    : m_latitude_track(*this, "SkyMotion_m_latitude_track",
                       TrackAccessors<&SkyMotion::m_latitude, &SkyMotion::m_latitude>()),
      m_angle_track(*this, "SkyMotion_m_angle_track",
                    TrackAccessors<&SkyMotion::m_angle, &SkyMotion::m_angle>()),
      m_axis_azimuth_track(*this, "SkyMotion_m_axis_azimuth_track",
                           TrackAccessors<&SkyMotion::m_axis_azimuth, &SkyMotion::m_axis_azimuth>())
{
}

SkyMotion::~SkyMotion() = default;

void SkyMotion::write(opstream& os)
{
    // The leading byte is the version. read() must take the fields in exactly this order.
    os.writeByte(0);
    os << m_latitude_track << m_latitude;
    os << m_angle_track << m_angle;
    os << m_axis_azimuth_track << m_axis_azimuth;
}

void SkyMotion::read(ipstream& is)
{
    is.readByte();
    is >> m_latitude_track >> m_latitude;
    is >> m_angle_track >> m_angle;
    is >> m_axis_azimuth_track >> m_axis_azimuth;
    // Checked once after the last field, so a short record throws when some members may already
    // have changed.
    RefuseTruncated(is);
}

Matrix3D SkyMotion::turn() const
{
    // With azimuth and latitude 0 the axis is (0, 1, 0).
    const Vector3D axis(std::sin(m_axis_azimuth), std::cos(m_axis_azimuth), -std::sin(m_latitude));
    return Matrix3D::rot(axis, m_angle);
}
