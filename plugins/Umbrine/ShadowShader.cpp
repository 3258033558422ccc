#include "plugins/Umbrine/ShadowShader.h"

#include "base/pstream.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/shaders/NoisyEffects.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kShadowPi = 3.14159265358979323846;
/// The noise tables the pattern reads: 2^8 entries.
constexpr int kShadowNoiseTableBits = 8;
/// Most points a record's 16-bit count holds.
constexpr size_t kShadowMaxStoredPoints = 0xFFFF;

double ShadowSmooth(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

/// trunc(v) as a 32-bit integer: toward zero, the ends of the range for
/// values beyond it, 0 for a value that is not a number.
int32_t ShadowTruncToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

/// The light angle of a 16-bit direction code of versions 2 and 3.
float ShadowAngleOfDirectionCode(uint16_t code)
{
    switch (code)
    {
    case 1:
        return float(-0.75 * kShadowPi);
    case 2:
        return float(-0.25 * kShadowPi);
    case 3:
        return float(0.25 * kShadowPi);
    default:
        return float(0.75 * kShadowPi);
    }
}
} // namespace

#define SHADOW_TRACK(field, setter)                                                                \
    m_##field##_track(*this, "ShadowShader_m_" #field "_track",                                    \
                      TrackAccessors<&ShadowShader::m_##field, setter>())

ShadowShader::ShadowShader()
    : Shader(PostProcessShader, "ShadowShader"), m_light_angle(float(0.25 * kShadowPi)),
      SHADOW_TRACK(light_angle, &ShadowShader::set_light_angle),
      SHADOW_TRACK(height, &ShadowShader::m_height),
      SHADOW_TRACK(frequence, &ShadowShader::m_frequence),
      SHADOW_TRACK(size, &ShadowShader::m_size),
      SHADOW_TRACK(shadowness, &ShadowShader::m_shadowness),
      SHADOW_TRACK(contrast, &ShadowShader::m_contrast)
{
    NoisyEffects::Init2D(kShadowNoiseTableBits);
}
#undef SHADOW_TRACK

ShadowShader::~ShadowShader()
{
    GStreamable::destroy(m_polygon);
}

void ShadowShader::set_polygon(Polyangle* polygon)
{
    if (polygon == m_polygon)
        return;
    GStreamable::destroy(m_polygon);
    m_polygon = polygon;
}

double ShadowShader::shadow_value(float x, float y) const
{
    const Vector2D p(double(x) * double(m_frequence), double(y) * double(m_frequence));
    const double t = NoisyEffects::turbulence(p, m_details);
    const double v = 1.4 * t + double(m_size) - 1.0;
    double s;
    if (m_contrast == 1.0f)
        s = v > 0.0 ? 1.0 : 0.0;
    else
        s = v / (1.0 - double(m_contrast));
    return 1.0 - ShadowSmooth(s);
}

double ShadowShader::height_weight() const
{
    // A linear step from contrast x height to height, taken at 0.
    const double lo = double(m_contrast) * double(m_height), hi = double(m_height);
    if (lo == hi)
        return 0.0 > lo ? 1.0 : 0.0;
    return std::clamp((0.0 - lo) / (hi - lo), 0.0, 1.0);
}

bool ShadowShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    const Vector3D p = renderer.fromLocalToWorld().pointToTransformedCS(s.position);
    const double w = height_weight();
    const double v = shadow_value(float(p.x), float(p.y));
    const double k = 1.0 - v * (1.0 - w) * double(m_shadowness);
    s.output.color.red = float(s.output.color.red * k);
    s.output.color.green = float(s.output.color.green * k);
    s.output.color.blue = float(s.output.color.blue * k);
    return true;
}

void ShadowShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    Shader::prepare_to_draw(object, renderer);
    if (!m_polygon)
        return;
    const int n = std::max(0, int(m_polygon->count()));
    m_points.assign(size_t(n), GPoint());
    for (int i = 0; i < n; ++i)
    {
        const Vector2D q = m_polygon->get_point_data(i);
        m_points[size_t(i)] =
            GPoint(ShadowTruncToInt32(PointScale * q.x), ShadowTruncToInt32(PointScale * q.y));
    }
}

void ShadowShader::attaching_to_object(G3D_Object* object, bool attach)
{
    Shader::attaching_to_object(object, attach);
    ProjectableMesh* mesh = attach ? g_cast<ProjectableMesh>(object) : nullptr;
    m_mesh = mesh;
}

void ShadowShader::write(opstream& os)
{
    os.writeByte(6);
    Shader::write(os);
    const size_t n = std::min(m_points.size(), kShadowMaxStoredPoints);
    os.writeWord(uint16_t(n));
    for (size_t i = 0; i < n; ++i)
        os << m_points[i];
    os << m_height << m_frequence << m_size << m_shadowness << m_contrast;
    os.writeWord(m_details);
    os.writeStreamablePointer(m_mesh.get(), false);
    os << m_light_angle;
    os.writeStreamablePointer(m_polygon, true);
    os << m_light_angle_track << m_height_track << m_frequence_track << m_size_track
       << m_shadowness_track << m_contrast_track;
}

void ShadowShader::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    Shader::read(is);
    const uint16_t n = is.readWord();
    is.checkCount(n, version >= 6 ? 8 : 4);
    std::vector<GPoint> points(n);
    for (GPoint& p : points)
    {
        if (version >= 6)
            is >> p;
        else
            p.read_old(is);
    }
    is.check();
    m_points = std::move(points);
    is >> m_height >> m_frequence >> m_size >> m_shadowness >> m_contrast;
    m_details = is.readWord();
    is.check();
    m_mesh = is.readPointer<ProjectableMesh>();
    if (version < 2)
        m_light_angle = float(-0.75 * kShadowPi);
    else if (version < 4)
        m_light_angle = ShadowAngleOfDirectionCode(is.readWord());
    else
        is >> m_light_angle;
    if (version >= 3)
        set_polygon(is.readOwnedPointer<Polyangle>());
    if (version >= 5)
        is >> m_light_angle_track >> m_height_track >> m_frequence_track >> m_size_track >>
            m_shadowness_track >> m_contrast_track;
    is.check();
}
