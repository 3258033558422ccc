/*
 * Turns one number measured on the sample into a grey level and writes, multiplies or averages it
 * into the output colour. The shared doit() does the mapping and asks the virtual measure() for
 * the number, so the location variant replaces just that step and wraps the stream record in a
 * version byte of its own.
 */
#include "plugins/Patterna/Indicators.h"

#include "base/pstream.h"
#include "render/SurfaceParameters.h"

#include <cstring>

namespace
{
/// A direction as the vector stream form holds it (the marker and three
/// doubles, or the older three floats), without the unit factor of lengths.
void ReadDirection(ipstream& is, Vector3D& v)
{
    // Read as a float this bit pattern is a NaN, so the x of an older record cannot be mistaken
    // for it unless it was a NaN itself.
    constexpr uint32_t Marker = 0x7F810000u;
    const uint32_t first = is.readDWord();
    if (first == Marker)
    {
        is >> v.x >> v.y >> v.z;
        return;
    }
    float x, y, z;
    // The four bytes already read were the x of the older form; their bits are reused, as the
    // stream has moved past them.
    std::memcpy(&x, &first, sizeof x);
    is >> y >> z;
    v = Vector3D(x, y, z);
}
} // namespace

#define INDICATOR_TRACK(field)                                                                     \
    m_##field##_track(                                                                             \
        *this, "ExposureIndicator_m_" #field "_track",                                             \
        TrackAccessors<&ExposureIndicator::m_##field, &ExposureIndicator::m_##field>())

ExposureIndicator::ExposureIndicator() : ExposureIndicator(ExposureType) {}

ExposureIndicator::ExposureIndicator(unsigned short type)
    : Shader(type), INDICATOR_TRACK(shift), INDICATOR_TRACK(scale), INDICATOR_TRACK(dir),
      INDICATOR_TRACK(min), INDICATOR_TRACK(max)
{
}

ExposureIndicator::~ExposureIndicator() = default;

double ExposureIndicator::measure(const SurfaceLocalParameters& s, GRenderer& renderer) const
{
    if (!m_global)
        return s.normal & m_dir;
    // The transform may change the normal's length, so it is made unit again before the dot
    // product.
    return renderer.fromLocalToWorld().normalToTransformedCS(s.normal).normalized() & m_dir;
}

bool ExposureIndicator::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    // With the default settings a normal along the direction measures 1 and gives (1 + 1) * 0.5 =
    // 1, white; one at right angles gives 0.5 and an opposite one 0.
    const double e = (measure(s, renderer) + m_shift) * m_scale;
    double f;
    // Equal bounds would divide by zero, so they act as a hard threshold instead: white above the
    // bound, black at or below it.
    if (m_max != m_min)
    {
        f = (e - m_min) / (m_max - m_min);
        if (f <= 0.0)
            f = 0.0;
        else if (f > 1.0)
            f = 1.0;
    }
    else
        f = e > m_min ? 1.0 : 0.0;
    GFColor& c = s.output.color;
    switch (m_method)
    {
    case Multiply:
        c = GFColor(float(c.red * f), float(c.green * f), float(c.blue * f));
        break;
    case Average:
        c = GFColor(float((c.red + f) * 0.5), float((c.green + f) * 0.5),
                    float((c.blue + f) * 0.5));
        break;
    default:
        c = GFColor(float(f), float(f), float(f));
        break;
    }
    return true;
}

void ExposureIndicator::write(opstream& os)
{
    os.writeByte(1);
    Shader::write(os);
    os << m_dir << m_method << m_global << m_shift << m_scale;
    os << m_shift_track << m_scale_track << m_dir_track;
    os << m_min << m_max << m_min_track << m_max_track;
}

void ExposureIndicator::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    Shader::read(is);
    ReadDirection(is, m_dir);
    is >> m_method;
    m_global = is.readByte() != 0;
    is >> m_shift >> m_scale;
    is >> m_shift_track >> m_scale_track >> m_dir_track;
    // Version 0 records end before the bounds, which then keep the values the object already has.
    if (version != 0)
        is >> m_min >> m_max >> m_min_track >> m_max_track;
    is.check();
}

LocationIndicator::LocationIndicator() : ExposureIndicator(LocationType) {}

LocationIndicator::~LocationIndicator() = default;

double LocationIndicator::measure(const SurfaceLocalParameters& s, GRenderer& renderer) const
{
    if (!get_global())
        return s.position & get_dir();
    return renderer.fromLocalToWorld().pointToTransformedCS(s.position) & get_dir();
}

void LocationIndicator::write(opstream& os)
{
    os.writeByte(0);
    // The base writes its own version byte after this one, so the two numbers advance
    // independently.
    ExposureIndicator::write(os);
}

void LocationIndicator::read(ipstream& is)
{
    is.readByte();
    ExposureIndicator::read(is);
}
