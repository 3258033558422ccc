/*
 * Adds caustic light to samples lying below a water level. For each such sample, doit finds the
 * direction to the light, refracts it once per colour channel, looks up the ripple function where
 * each refracted ray leads, and adds the result, tinted by the surface's diffuse colour, to the
 * sample's output. The light is held as a general object and cast back on each use, so an empty
 * reference means light from straight above. The stream methods carry the same state and must stay
 * in step with each other.
 */
#include "plugins/Patterna/Caustics.h"

#include "base/pstream.h"
#include "math/Vector3D.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lights/LightSource.h"

#include <cmath>
#include <cstdlib>

// The label is built from the field's name, so renaming a field also changes its track's label.
#define CAUSTICS_TRACK(field)                                                                      \
    m_##field##_track(*this, "CausticsShader_m_" #field "_track",                                  \
                      TrackAccessors<&CausticsShader::m_##field, &CausticsShader::m_##field>())

// The tracks are handed *this during construction; the four values are declared before them and so
// already hold their defaults.
CausticsShader::CausticsShader()
    : FogShader(0.0, 0.0, GFColor(0.0f, 0.0f, 0.0f), nullptr), CAUSTICS_TRACK(water_level),
      CAUSTICS_TRACK(max_depth), CAUSTICS_TRACK(dispersion), CAUSTICS_TRACK(refraction)
{
}

CausticsShader::~CausticsShader() = default;

// Null when no light is set.
LightSource* CausticsShader::get_light() const
{
    return dynamic_cast<LightSource*>(m_light.get());
}

void CausticsShader::set_light(LightSource* light)
{
    // The light's scene object carries the weak reference.
    m_light = dynamic_cast<const GObject*>(light);
}

// Needs d.z other than zero. With n = 1, w is 1 and the direction is unchanged; a larger n bends
// it toward the vertical.
Vector3D CausticsShader::refracted(const Vector3D& d, double n)
{
    // Snell's law for d of any length: the horizontal part shrinks by w.
    const double u = (d.x * d.x + d.y * d.y) / (d.z * d.z);
    const double w = std::sqrt(n * n * (u + 1.0) - u);
    return Vector3D(d.x / (d.z * w), d.y / (d.z * w), 1.0).normalized();
}

bool CausticsShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    const Vector3D p = renderer.fromLocalToWorld().pointToTransformedCS(s.position);
    // Written as a negation so that a NaN height also leaves the sample untouched, as does one
    // exactly at the level.
    if (!(p.z < m_water_level))
        return true;
    Vector3D d(0.0, 0.0, 1.0);
    if (const LightSource* light = get_light())
        d = light->direction_to_light(p);
    // Must come before refracted, which divides by d.z.
    if (!(d.z >= MinLightHeight))
        return true;
    // Negative below the water, so subtracting r * h in the lookup moves the point toward the
    // light, further with depth.
    const double h = (p.z - m_water_level) * RippleScale;
    const SharpRipplesFunction& f = m_function;
    const Vector2D centre = f.wind_frame(p.x * RippleScale, p.y * RippleScale, f.get_time());
    // With refraction 1.33 and dispersion 0.1, green gets 1.463, red 1.363 and blue 1.513; red is
    // held at 1 or more.
    const double n_green = (m_dispersion + 1.0) * m_refraction;
    const double n_red = std::fmax(1.0, n_green - m_dispersion);
    const double n_blue = n_green + m_dispersion / 2.0;
    const auto channel = [&](double n)
    {
        const Vector3D r = refracted(d, n);
        return f.get_caustic(centre.x - r.x * h, centre.y - r.y * h, h, m_max_depth);
    };
    const double red = channel(n_red), green = channel(n_green), blue = channel(n_blue);
    const GFColor k = Shader::diffuse(s, renderer);

    // A wave length that covers few pixels fades instead of flickering.
    const Vector3D q =
        p + renderer.getWorldUp() * (1000.0 * (f.m_wave_length_x + f.m_wave_length_y));
    const GPoint pixel = renderer.getPixel(renderer.fromLocalToWorld().pointToOriginalCS(q));
    const double m =
        std::fabs(double(pixel.x - s.output.x)) + std::fabs(double(pixel.y - s.output.y));
    // m = 0 gives 0, 10 pixels give 0.5 and 90 give 0.9.
    const double fade = m / (m + FadePixels);
    s.output.color.red += float(fade * red) * k.red;
    s.output.color.green += float(fade * green) * k.green;
    s.output.color.blue += float(fade * blue) * k.blue;
    return true;
}

void CausticsShader::write(opstream& os)
{
    // The order of everything written here is the order read takes it back; the leading byte is
    // read but not examined.
    os.writeByte(0);
    FogShader::write(os);
    m_function.save(os);
    os << m_water_level << m_max_depth << m_dispersion << m_refraction;
    os.writePointer(dynamic_cast<const GStreamable*>(get_light()));
    os << m_water_level_track << m_max_depth_track << m_dispersion_track << m_refraction_track;
}

void CausticsShader::read(ipstream& is)
{
    is.readByte();
    FogShader::read(is);
    m_function.load(is);
    is >> m_water_level >> m_max_depth >> m_dispersion >> m_refraction;
    m_water_level *= GSUSInfo::InputScale();
    // Only a light is kept; any other object leaves the light empty.
    GStreamable* object = is.readPointer();
    set_light(dynamic_cast<LightSource*>(object));
    is >> m_water_level_track >> m_max_depth_track >> m_dispersion_track >> m_refraction_track;
    is.check();
}
