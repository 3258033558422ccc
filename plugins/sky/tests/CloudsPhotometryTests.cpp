// The clouds' photometry as one table: the blend of reflected and passing
// light around the light's grazing incidence, edge glow by opacity, a
// scene without lights; against a transcription written here on the light
// the scene's own light walk reports.
#include "plugins/sky/CloudsPhotometry.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/ShadingLight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Clamps first, so values outside 0 to 1 give the flat ends: 0.25 gives 0.15625, 0.5 gives 0.5 and
// anything above 1 gives 1.
double PhotometrySmooth(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

double PhotometryDot(const Vector3D& a, const Vector3D& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/// One channel of the clouds' colour as the description tells it.
double Expected(const CloudsPhotometry& p, int ch, const Vector3D& V, const Vector3D& n, double gx,
                double gy, double rho, double alpha, bool lit, const Vector3D& L, const GFColor& c)
{
    auto pick = [ch](const GFColor& col) {
        return ch == 0 ? col.red : ch == 1 ? col.green : col.blue;
    };
    // The ambient part is added whether or not a light is present, and like the rest it is
    // multiplied by rho on return.
    double sum = p.ka * pick(p.m_ambient) * pick(ShadingLight::Ambient());
    if (lit)
    {
        // The gradient tilts only x and y; z is kept, and normalising afterwards brings the vector
        // back to unit length.
        const Vector3D nb =
            Vector3D(n.x + p.bumping_amplitude * gx, n.y + p.bumping_amplitude * gy, n.z)
                .normalized();
        const double T = p.tangent_light_threshold;
        // The blend is 0 at -T, one half at 0 and 1 at T. T must not be 0, because it divides.
        const double w = PhotometrySmooth((L.z * V.z + T) / (2 * T));
        // Adding 1 and halving maps the cosine from -1..1 to 0..1, so the reflected light fades
        // around the cloud instead of stopping at a right angle.
        const double reflected =
            p.kd * pick(p.m_reflected) * pick(c) * (PhotometryDot(nb, L) + 1) / 2;
        // The glow radius is a cosine: h stays 0 until the view is closer to the light than that,
        // and reaches 1 looking straight at it.
        const double Rg = p.m_glow_radius, e = 1 - p.m_glowing_edge_width;
        const double h = std::clamp((PhotometryDot(V, L) - Rg) / (1 - Rg), 0.0, 1.0);
        // This reduces to 1 - alpha / width, clamped: a clear point gives 1, and any opacity from
        // the edge width upwards gives 0.
        const double o = std::clamp(((1 - alpha) - e) / (1 - e), 0.0, 1.0);
        // The glow vanishes at both ends, o = 0 and o = 1, and peaks between; o = 0.5 gives about
        // 0.375 h * h. The small constant keeps o = 0 from dividing zero by zero.
        const double B = h * h * o * o * (1 - o * o) / (o + 0.0001);
        const double passing =
            (PhotometryDot(nb, L) * PhotometryDot(nb, L) * rho * p.m_diffuse_illuminance * pick(c) +
             p.k_scattering * pick(c) * B) *
            pick(p.m_passing);
        sum += (1 - w) * reflected + w * passing;
    }
    return sum * rho;
}
} // namespace

TEST(CloudsPhotometryTable, ReflectedPassingGlowAndAmbient)
{
    // The ambient light is shared by all shading, so the old value is kept and put back at the
    // end.
    const GFColor savedAmbient = ShadingLight::Ambient();
    ShadingLight::Ambient(GFColor(0.3f, 0.25f, 0.2f));
    CloudsPhotometry p;
    const double T = p.tangent_light_threshold;
    UniformLightSource3D light(UniformLightSource3D::Parallel, Vector3D(0, 100, 60),
                               Vector3D(0, 0, 0), RGB_Color(255, 230, 200), 1.0);
    light.powerOn(true);
    GRenderer r;
    const Vector3D L = Vector3D(0, 100, 60).normalized();
    struct Row
    {
        const char* name;
        double sigma; // L.z V.z, the blend's argument
        double alpha;
        bool lights;
    };
    // The row without lights must stay last: it switches the light off and nothing switches it on
    // again.
    const Row rows[] = {
        {"all reflected", -T, 0.5, true},  {"half and half", 0, 0.5, true},
        {"all passing", T, 0.42, true},    {"passing, clear", T, 0.0, true},
        {"passing, opaque", T, 1.0, true}, {"no lights", T, 0.5, false},
    };
    int glowing = 0;
    for (const Row& row : rows)
    {
        if (!row.lights)
            light.powerOn(false);
        // The viewing direction towards the light's azimuth, so that the
        // light glows near it when it passes.
        const double vz = row.sigma / L.z;
        // The y part completes the unit length, which requires |sigma| to be no more than L.z,
        // here about 0.51.
        const Vector3D V = Vector3D(0, std::sqrt(1 - vz * vz), vz);
        SurfaceLocalParameters s;
        s.eye_direction = -V;
        s.position = V * 5000.0;
        s.normal = Vector3D(0, 0, -1);
        GFColor lightColor;
        Vector3D towards;
        bool seen = false;
        // The expected colour takes the light's colour and direction from this walk, so the test
        // does not repeat how a light computes them.
        for (Illuminance i(s, r, nullptr); i; ++i)
        {
            lightColor = i.color;
            towards = i.direction.normalized();
            seen = true;
        }
        ASSERT_EQ(seen, row.lights) << row.name;
        const double gx = 0.05, gy = -0.03, rho = 0.7;
        GFColor got;
        p.shade(got, s, gx, gy, rho, row.alpha, r);
        const float channels[3] = {got.red, got.green, got.blue};
        for (int ch = 0; ch < 3; ++ch)
        {
            const double want = Expected(p, ch, V, Vector3D(0, 0, -1), gx, gy, rho, row.alpha,
                                         row.lights, towards, lightColor);
            // The tolerance is relative above 1 and absolute below, so small channels are not held
            // to more digits than a float carries.
            EXPECT_NEAR(channels[ch], want, 1e-5 * std::max(1.0, want)) << row.name << " " << ch;
        }
        const double o = std::clamp(1 - row.alpha, 0.0, 1.0);
        glowing += row.lights && row.sigma > 0 && o > 0 && o < 1;
        EXPECT_NEAR(s.normal.length(), 1.0, 1e-12) << "the bumped normal is the sample's";
    }
    // Only the row with alpha 0.42 counts: the clear and opaque rows have o at 1 and 0, and the
    // others have sigma at or below 0 or no light.
    EXPECT_EQ(glowing, 1);
    light.powerOn(false);
    ShadingLight::Ambient(savedAmbient);
}

TEST(CloudsPhotometryRecord, ReadsBackAndRefusesACutRecord)
{
    CloudsPhotometry p;
    p.kd = 0.8;
    p.m_passing = GFColor(0.1f, 0.2f, 0.3f);
    p.m_reflected_track.insert_key(new GFColorAnimatableParameter(2, GFColor(1, 0, 0)));
    ompstream os;
    p.write(os);
    const auto* b = reinterpret_cast<const unsigned char*>(os.buffer());
    const std::vector<unsigned char> bytes(b, b + os.length());
    CloudsPhotometry back;
    impstream is(bytes.data(), long(bytes.size()));
    back.read(is);
    EXPECT_EQ(back.kd, 0.8);
    ompstream again;
    back.write(again);
    const auto* c = reinterpret_cast<const unsigned char*>(again.buffer());
    EXPECT_EQ(std::vector<unsigned char>(c, c + again.length()), bytes);
    // The cuts fall after the first byte, at the middle and just before the last byte.
    for (size_t cut : {size_t(1), bytes.size() / 2, bytes.size() - 1})
    {
        CloudsPhotometry partial;
        impstream in(bytes.data(), long(cut));
        EXPECT_THROW(partial.read(in), InvalidPStream_Exception) << cut;
    }
}
