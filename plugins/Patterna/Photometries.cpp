/*
 * Lights a surface sample by summing the ambient light and the contribution of each light into an
 * accumulator, then multiplying the sample's output colour by that sum. Both shaders take their
 * coefficients from the Phong base class and bring the normal and viewing direction into world
 * coordinates before they walk the lights. Light directions arrive unnormalised, so every cosine
 * is divided by the direction's length. Each read must take the fields in exactly the order its
 * write puts them, after a leading version byte.
 */
#include "plugins/Patterna/Photometries.h"

#include "base/pstream.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/ShadingLight.h"

#include <cmath>

namespace
{
/// The sample's normal and viewing direction in world coordinates, where
/// the lights are.
struct WorldFrame
{
    Vector3D n, v;
    WorldFrame(const SurfaceLocalParameters& s, GRenderer& renderer)
    {
        const GTransformation& world = renderer.fromLocalToWorld();
        n = world.normalToTransformedCS(s.normal).normalized();
        v = world.dirToTransformedCS(s.eye_direction).normalized();
    }
};

// Adds light * k * tint to the accumulator, channel by channel. The product is formed in double
// and narrowed once, and the sum is not clamped, so several lights can raise a channel above 1.
void Add(GFColor& acc, const GFColor& light, double k, const GFColor& tint)
{
    acc.red += float(light.red * (k * tint.red));
    acc.green += float(light.green * (k * tint.green));
    acc.blue += float(light.blue * (k * tint.blue));
}
} // namespace

// ---------------------------------------------------------------- RGB Phong

#define RGB_TRACK(field)                                                                           \
    m_##field##_track(*this, "PhongRGBPhotometryShader_m_" #field "_track",                        \
                      TrackAccessors<&PhongRGBPhotometryShader::m_##field,                         \
                                     &PhongRGBPhotometryShader::m_##field>())

// The macro builds both the member and the track's name string from the field's name, so renaming
// a field also changes the name its track is given.
PhongRGBPhotometryShader::PhongRGBPhotometryShader()
    : RGB_TRACK(ambient_color), RGB_TRACK(diffuse_color), RGB_TRACK(specular_color)
{
}

PhongRGBPhotometryShader::~PhongRGBPhotometryShader() = default;

bool PhongRGBPhotometryShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    if (!Enabled())
        return false;
    const GFColor& ambient = ShadingLight::Ambient();
    const double ka = get_ka(), kd = get_kd(), ks = get_ks();
    GFColor acc(float(ambient.red * ka * m_ambient_color.red),
                float(ambient.green * ka * m_ambient_color.green),
                float(ambient.blue * ka * m_ambient_color.blue));
    const WorldFrame frame(s, renderer);
    // Twice the cosine between view and normal is the same for all lights, so it is computed once.
    // The parentheses are needed because & , the dot product here, binds more loosely than the
    // arithmetic operators.
    const double t = 2.0 * (frame.v & frame.n);
    for (Illuminance light(s, renderer, nullptr); light; ++light)
    {
        const Vector3D& l = light.direction;
        const double ll = l & l;
        // A zero direction has no angle and would lead to a division by zero below.
        if (ll == 0.0)
            continue;
        // Not yet a cosine: it still carries the length of l. A light at or below the surface's
        // horizon adds neither diffuse light nor a highlight.
        const double d = l & frame.n;
        if (d <= 0.0)
            continue;
        const double len = std::sqrt(ll);
        Add(acc, light.color, kd * d / len, m_diffuse_color);
        // The light's direction mirrored about the normal, dotted with the view: 2(l.n)(v.n) -
        // l.v. With n = v = (0,0,1) and l = (0,0,2), d = 2, t = 2 and r = 2 * 2 - 2 = 2; divided
        // by the length 2 this gives the full cosine 1.
        const double r = d * t - (l & frame.v);
        if (r > 0.0)
            Add(acc, light.color, ks * Shader::Power(r / len, get_n()), m_specular_color);
    }
    s.output.color *= acc;
    return true;
}

void PhongRGBPhotometryShader::write(opstream& os)
{
    os.writeByte(0);
    PhongPhotometricShader::write(os);
    os << m_ambient_color << m_diffuse_color << m_specular_color;
    os << m_ambient_color_track << m_diffuse_color_track << m_specular_color_track;
}

void PhongRGBPhotometryShader::read(ipstream& is)
{
    // There is a single layout, so the version is consumed but not examined.
    is.readByte();
    PhongPhotometricShader::read(is);
    is >> m_ambient_color >> m_diffuse_color >> m_specular_color;
    is >> m_ambient_color_track >> m_diffuse_color_track >> m_specular_color_track;
    is.check();
}

// ---------------------------------------------------------------- simplified Lambert

SimplifiedLambertPhotometry::SimplifiedLambertPhotometry()
    : m_phong_weight_track(*this, "SimplifiedLambertPhotometry_m_phong_weight_track",
                           TrackAccessors<&SimplifiedLambertPhotometry::m_phong_weight,
                                          &SimplifiedLambertPhotometry::m_phong_weight>())
{
}

SimplifiedLambertPhotometry::~SimplifiedLambertPhotometry() = default;

bool SimplifiedLambertPhotometry::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    if (!Enabled())
        return false;
    const GFColor& ambient = ShadingLight::Ambient();
    const float ka = get_ka(), kd = get_kd();
    GFColor acc(ka * ambient.red, ka * ambient.green, ka * ambient.blue);
    // Ignoring the normal forces the weight to zero, whatever weight is stored, so each light then
    // counts in full regardless of its angle.
    const double w = m_ignore_normal ? 0.0 : double(m_phong_weight);
    const WorldFrame frame(s, renderer);
    const GFColor white(1.0f, 1.0f, 1.0f);
    for (Illuminance light(s, renderer, nullptr); light; ++light)
    {
        const Vector3D& l = light.direction;
        const double d = l & frame.n;
        // With the normal in use, lights behind the surface are dropped even at weight 0, where
        // those in front still count in full.
        if (!m_ignore_normal && d <= 0.0)
            continue;
        const double ll = l & l;
        if (ll == 0.0)
            continue;
        const GFColor D = light.color * kd;
        // The two additions blend flat and cosine lighting: kd * ((1 - w) + w * cos). For w = 0.25
        // and a cosine of 0.5 the light is scaled by 0.75 + 0.125 = 0.875.
        Add(acc, D, 1.0 - w, white);
        if (w > 0.0)
            Add(acc, D, w * d / std::sqrt(ll), white);
    }
    s.output.color *= acc;
    return true;
}

void SimplifiedLambertPhotometry::write(opstream& os)
{
    os.writeByte(1);
    PhongPhotometricShader::write(os);
    os.writeByte(m_ignore_normal ? 1 : 0);
    os << m_phong_weight << m_phong_weight_track;
}

void SimplifiedLambertPhotometry::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    PhongPhotometricShader::read(is);
    // Version 0 ends after the Phong part. The flag and the weight then keep their present values,
    // which in a new object are true and 0.
    if (version != 0)
    {
        m_ignore_normal = is.readByte() == 1;
        is >> m_phong_weight >> m_phong_weight_track;
    }
    is.check();
}
