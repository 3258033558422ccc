/*
 * Turns a cloud sample's density, opacity and pattern gradient into a colour lit by the scene.
 * shade drives the work: it starts from the ambient term, tilts the sample's normal, then walks
 * the lights and adds reflected, passing or a mix of both for each. The two helpers read the
 * normal from the sample, so it has to be tilted before the loop.
 */
#include "plugins/sky/CloudsPhotometry.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/Skysample/SkyGeometry.h"

#include "base/pstream.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/ShadingLight.h"

#include <algorithm>

G_IMPLEMENT_META(CloudsPhotometry, GObject, &g_hSkyModule)

namespace
{
/// Keeps the edge glow finite where the cloud is clear.
constexpr double kGlowGuard = 0.0001;

/// (v - from) / (1 - from) clamped to [0, 1]; a step above 1 when from is 1.
double RampToOne(double v, double from)
{
    // A start of 1 would divide by zero, so the ramp becomes a step that a value of exactly 1 does
    // not pass. Otherwise a value of 0.75 with a start of 0.5 gives 0.25 / 0.5 = 0.5.
    if (from == 1.0)
        return v > 1.0 ? 1.0 : 0.0;
    return std::clamp((v - from) / (1.0 - from), 0.0, 1.0);
}

double Dot(const Vector3D& a, const Vector3D& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The member's name becomes part of the track's name, so renaming a track member changes that
// string too.
#define PHOTOMETRY_TRACK(track, field)                                                             \
    track(*this, "CloudsPhotometry_" #track,                                                       \
          TrackAccessors<&CloudsPhotometry::field, &CloudsPhotometry::field>())
} // namespace

CloudsPhotometry::CloudsPhotometry()
    : PHOTOMETRY_TRACK(ka_track, ka), PHOTOMETRY_TRACK(kd_track, kd),
      PHOTOMETRY_TRACK(m_glowing_edge_width_track, m_glowing_edge_width),
      PHOTOMETRY_TRACK(m_glow_radius_track, m_glow_radius),
      PHOTOMETRY_TRACK(m_diffuse_illuminance_track, m_diffuse_illuminance),
      PHOTOMETRY_TRACK(bumping_amplitude_track, bumping_amplitude),
      PHOTOMETRY_TRACK(k_scattering_track, k_scattering),
      PHOTOMETRY_TRACK(tangent_light_threshold_track, tangent_light_threshold),
      PHOTOMETRY_TRACK(m_ambient_track, m_ambient), PHOTOMETRY_TRACK(m_passing_track, m_passing),
      PHOTOMETRY_TRACK(m_reflected_track, m_reflected)
{
}

CloudsPhotometry::~CloudsPhotometry() = default;

// The wrap maps the cosine between normal and light from [-1, 1] to [0, 1] without a clamp: a
// light along the normal gives 1, a grazing one 0.5, one from behind 0. This range holds only for
// unit vectors.
GFColor CloudsPhotometry::reflected(const SurfaceLocalParameters& s, const GFColor& c,
                                    const Vector3D& L) const
{
    const float k = float(kd);
    const double wrap = (Dot(s.normal, L) + 1) / 2;
    return GFColor(float(k * m_reflected.red * c.red * wrap),
                   float(k * m_reflected.green * c.green * wrap),
                   float(k * m_reflected.blue * c.blue * wrap));
}

GFColor CloudsPhotometry::passing(const SurfaceLocalParameters& s, const GFColor& c,
                                  const Vector3D& L, double density, double opacity) const
{
    // The negated eye direction is the line of sight, so h grows as the viewer looks towards the
    // light. The default m_glow_radius, about 0.52, starts the glow some 58 degrees away from it.
    const Vector3D V = -s.eye_direction;
    const double h = RampToOne(Dot(V, L), m_glow_radius);
    const double nl = Dot(s.normal, L);
    // Squaring the cosine makes the transmission the same whichever side of the surface the light
    // is on.
    const double A = nl * nl * density;
    // o is how clear the sample is, measured within the edge width: a width of 1 gives 1 -
    // opacity, a width of 0 gives 0 and so no glow.
    const double o = RampToOne(1 - opacity, 1 - m_glowing_edge_width);
    // Apart from the guard this is h * h * o * (1 - o * o), which is zero for both a fully opaque
    // and a fully clear sample and 0.375 * h * h at o = 0.5. At o = 0, an opaque sample, the guard
    // keeps the quotient from being 0 / 0.
    const double B = h * h * o * o * (1 - o * o) / (o + kGlowGuard);
    auto channel = [&](float cx, float px)
    {
        const float diffuse = float(A * m_diffuse_illuminance * cx);
        const float glow = float(k_scattering * cx * B);
        return float((diffuse + glow) * px);
    };
    return GFColor(channel(c.red, m_passing.red), channel(c.green, m_passing.green),
                   channel(c.blue, m_passing.blue));
}

void CloudsPhotometry::shade(GFColor& result, SurfaceLocalParameters& s, double gx, double gy,
                             double density, double opacity, GRenderer& r) const
{
    const GFColor& ambient = ShadingLight::Ambient();
    GFColor sum(float(ka * (m_ambient.red * ambient.red)),
                float(ka * (m_ambient.green * ambient.green)),
                float(ka * (m_ambient.blue * ambient.blue)));
    // The vector is made unit again because the cosines in the helpers depend on it. It stays in
    // the caller's sample, so a second call on the same sample would tilt it further.
    s.normal = Vector3D(s.normal.x + bumping_amplitude * gx, s.normal.y + bumping_amplitude * gy,
                        s.normal.z)
                   .normalized();
    const double V_z = -s.eye_direction.z;
    const double T = tangent_light_threshold;
    for (Illuminance light(s, r, nullptr); light; ++light)
    {
        const double length = light.direction.length();
        // A zero vector cannot be made unit; such a light adds nothing.
        if (length == 0.0)
            continue;
        const Vector3D L = light.direction * (1.0 / length);
        const double sigma = L.z * V_z;
        // sigma is positive when light and line of sight point to the same side in z, so that the
        // light shines through the cloud. With T = 0.1, a sigma of -0.1 gives 0, 0 gives 0.5 and
        // 0.1 gives 1; T = 0 would divide by zero and becomes a hard switch.
        const double w0 =
            T == 0.0 ? (sigma > 0 ? 1.0 : 0.0) : std::clamp((sigma + T) / (2 * T), 0.0, 1.0);
        const double w = skysample::smooth(w0);
        if (w == 0.0)
            sum += reflected(s, light.color, L);
        else if (w == 1.0)
            sum += passing(s, light.color, L, density, opacity);
        else
        {
            const GFColor a = reflected(s, light.color, L);
            const GFColor b = passing(s, light.color, L, density, opacity);
            sum +=
                GFColor(float((1 - w) * a.red + w * b.red), float((1 - w) * a.green + w * b.green),
                        float((1 - w) * a.blue + w * b.blue));
        }
    }
    // Density scales the whole sum, ambient included, so a density of 0 gives black.
    result =
        GFColor(float(sum.red * density), float(sum.green * density), float(sum.blue * density));
}

void CloudsPhotometry::write(opstream& os)
{
    // The order below is the stored format and differs from the order of declaration; read has to
    // follow it item by item.
    os.writeByte(0);
    os << ka << kd << bumping_amplitude << k_scattering << m_glowing_edge_width << m_glow_radius
       << m_diffuse_illuminance << tangent_light_threshold;
    os << m_ambient << m_passing << m_reflected;
    os << ka_track << kd_track << bumping_amplitude_track << k_scattering_track
       << m_glowing_edge_width_track << m_glow_radius_track << m_diffuse_illuminance_track
       << tangent_light_threshold_track << m_ambient_track << m_passing_track << m_reflected_track;
}

void CloudsPhotometry::read(ipstream& is)
{
    is.readByte();
    is >> ka >> kd >> bumping_amplitude >> k_scattering >> m_glowing_edge_width >> m_glow_radius >>
        m_diffuse_illuminance >> tangent_light_threshold;
    is >> m_ambient >> m_passing >> m_reflected;
    is >> ka_track >> kd_track >> bumping_amplitude_track >> k_scattering_track >>
        m_glowing_edge_width_track >> m_glow_radius_track >> m_diffuse_illuminance_track >>
        tangent_light_threshold_track >> m_ambient_track >> m_passing_track >> m_reflected_track;
    RefuseTruncated(is);
}
