/*
 * Computes how much light a cone of limited range sends to a point, and stores and reads the
 * numbers behind it. The falloff needs the direction and axis that derived classes supply; the
 * intensity multiplies it by shadow, strength and colour.
 */
#include "scene3d/lights/SpotLightSource.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"

#include <algorithm>
#include <cmath>

SpotLightSource::SpotLightSource() : LightSource(false) {}

SpotLightSource::SpotLightSource(double intensity, double cone_angle, double cone_delta,
                                 double radius, double diameter)
    : LightSource(true)
{
    m_data.intensity = intensity;
    m_data.cone_angle = cone_angle;
    m_data.cone_delta = cone_delta;
    m_data.radius = radius;
    m_data.diameter = diameter;
}

double SpotLightSource::getFallOff(const Vector3D& point) const
{
    const Vector3D L = direction_to_light(point);
    const double r = L.length();
    // Written as a negation so that a NaN distance is refused too; a distance of 0 would divide by
    // zero below.
    if (!(r <= m_data.radius) || r == 0.0)
        return 0.0;
    // Cosine of the angle off the axis; the minus is there because L points from the point to the
    // light.
    const double c = -(get_light_axis() & L) / r;
    if (!(c > 0.0))
        return 0.0;
    const double co = std::cos(m_data.cone_angle);
    const double ci = std::cos(m_data.cone_angle - m_data.cone_delta);
    double e;
    // A rim of no width would divide by zero, so the edge is a plain step.
    if (ci == co)
        e = c > co ? 1.0 : 0.0;
    else
    {
        // With co 0.5 and ci 1, a point at c 0.625 gives e 0.25, and the smoothstep returns
        // 0.15625.
        e = (c - co) / (ci - co);
        e = e > 0.0 ? std::min(e, 1.0) : 0.0;
    }
    return e * e * (3.0 - 2.0 * e);
}

GFColor SpotLightSource::get_intensity(GRenderer& renderer, const Vector3D& point,
                                       const Vector3D& normal)
{
    const double f = getFallOff(point);
    // Unlit points return before the shadow maps are asked.
    if (!(f > 0.0))
        return GFColor(0, 0, 0);
    const float k =
        float(get_shadows_intensity(renderer, point, normal)) * float(f * m_data.intensity);
    const GFColor c = get_light_color(point);
    return GFColor(k * c.red, k * c.green, k * c.blue);
}

void SpotLightSource::write(opstream& os)
{
    os.writeByte(4);
    LightSource::write(os);
    os << m_data.intensity << m_data.cone_angle << m_data.cone_delta << m_data.radius
       << m_data.diameter;
}

void SpotLightSource::ReadData(ipstream& is, LightSource& light, Data& data)
{
    const uint8_t v = is.readByte();
    is.check();
    light.read(is);
    is >> data.intensity >> data.cone_angle >> data.cone_delta >> data.radius;
    data.radius *= GSUSInfo::InputScale();
    double unused;
    // Old records carry a number and one or two bytes with no use here; they are read to keep the
    // stream in step.
    if (v <= 2)
        is >> unused;
    if (v == 1 || v == 2)
        is.readByte();
    if (v == 2)
        is.readByte();
    if (v >= 4)
    {
        is >> data.diameter;
        data.diameter *= GSUSInfo::InputScale();
    }
    is.check();
}

void SpotLightSource::ReadVersion0Numbers(ipstream& is, Data& data)
{
    // Read as floats first, since extracting into the double fields would take the wrong number of
    // bytes. The diameter is left as it was.
    float intensity, cone, delta, radius, unused;
    is >> intensity >> cone >> delta >> radius >> unused;
    is.check();
    data.intensity = intensity;
    data.cone_angle = cone;
    data.cone_delta = delta;
    data.radius = radius;
}
