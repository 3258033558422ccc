// The caustics shader against its steps written again here, over the
// ripple function and the renderer's own projection and light walk.
#include "plugins/Patterna/Caustics.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Adds nothing to GRenderer, so the tests run on its default projection and world up. Both the
// shader and Expected receive the same instance, which is why their pixel distances can agree.
class CausticsRenderer : public GRenderer
{
};

// A point facing straight up, with the base colour 0.2, 0.3, 0.4. The tests subtract these numbers
// to find the light that was added, so they must change together. The pixel position is left for
// the caller to set.
SurfaceLocalParameters Floor(const Vector3D& p)
{
    SurfaceLocalParameters s;
    s.position = p;
    s.normal = Vector3D(0, 0, 1);
    s.eye_direction = Vector3D(0, 0, 1);
    s.output.color = GFColor(0.2f, 0.3f, 0.4f);
    return s;
}

/// The steps of the shading, with the refraction of any light length.
GFColor Expected(const CausticsShader& c, SurfaceLocalParameters s, GRenderer& r)
{
    const Vector3D p = s.position;
    // A point at the water level counts as above it and keeps its colour.
    if (p.z >= c.m_water_level)
        return s.output.color;
    const LightSource* light = c.get_light();
    // Without a light the rays come straight down. The direction may have any length, since the
    // sine below divides by it.
    const Vector3D d = light ? light->direction_to_light(p) : Vector3D(0, 0, 1);
    // A light level with the point or below it adds nothing.
    if (d.z < 1e-12)
        return s.output.color;
    const SharpRipplesFunction& f = c.function();
    const double x = p.x * 0.001, y = p.y * 0.001, h = (p.z - c.m_water_level) * 0.001;
    // Scaling x by the ratio of the wave lengths lets one unit serve both axes: with lengths 0.003
    // and 0.004, x = 0.03 becomes 0.04, ten waves either way. Time then shifts the pattern, before
    // the turn by the wind azimuth.
    const double sp = x * f.m_wave_length_y / f.m_wave_length_x - f.get_time() * f.m_wind_speed;
    const double al = f.m_wind_azimuth;
    const double X = sp * std::cos(al) - y * std::sin(al), Y = sp * std::sin(al) + y * std::cos(al);
    const double dd = c.m_dispersion, n = c.m_refraction;
    // One index for each channel, red lowest and blue highest. With dispersion 0.05 and refraction
    // 1.33 they are 1.3465, 1.3965 and 1.4215; with dispersion 0 and a refraction of at least 1
    // all three are equal. The lower limit of 1 matters only for refraction below 1.
    const double ns[3] = {std::max(1.0, (dd + 1) * n - dd), (dd + 1) * n, (dd + 1) * n + dd / 2};
    double ch[3];
    for (int i = 0; i < 3; ++i)
    {
        // Snell: sin of the refracted angle is sin of the incident over n.
        const double sin_in = std::hypot(d.x, d.y) / d.length();
        // An incident sine of 0.6 with index 1.5 gives 0.4.
        const double sin_out = sin_in / ns[i];
        const double horizontal = std::hypot(d.x, d.y);
        // Overhead light has no horizontal part, and the test avoids dividing zero by zero.
        const double rx = horizontal > 0 ? d.x / horizontal * sin_out : 0;
        const double ry = horizontal > 0 ? d.y / horizontal * sin_out : 0;
        ch[i] = f.get_caustic(X - rx * h, Y - ry * h, h, c.m_max_depth);
    }
    const GFColor k = Shader::diffuse(s, r);
    // The point is raised by the sum of both wave lengths in world units, 1000 * 0.007 = 7 for the
    // lengths set in Caustics().
    const Vector3D q = p + r.getWorldUp() * (1000 * (f.m_wave_length_x + f.m_wave_length_y));
    const GPoint px = r.getPixel(q);
    const double m = std::abs(px.x - s.output.x) + std::abs(px.y - s.output.y);
    // The fade follows how many pixels that distance covers: 0 pixels give 0, 10 give one half,
    // and large counts approach 1. The distance starts from the stored pixel in s.output, not from
    // a fresh projection of p.
    const double fade = m / (m + 10);
    GFColor out = s.output.color;
    out.red += float(fade * ch[0]) * k.red;
    out.green += float(fade * ch[1]) * k.green;
    out.blue += float(fade * ch[2]) * k.blue;
    return out;
}

// An eps of 0 demands identical channels; the tests use it where the shader must leave the colour
// alone.
void ExpectColorNear(const GFColor& a, const GFColor& b, double eps)
{
    EXPECT_NEAR(a.red, b.red, eps);
    EXPECT_NEAR(a.green, b.green, eps);
    EXPECT_NEAR(a.blue, b.blue, eps);
}

// The time is fixed so that Expected and the shader read the same pattern. The water stands at
// 2.0, so the floors with negative z lie beneath it.
std::unique_ptr<CausticsShader> Caustics()
{
    auto c = std::make_unique<CausticsShader>();
    c->m_water_level = 2.0;
    c->m_max_depth = 50.0;
    c->function().m_use_global_time = false;
    c->function().m_time = 4.0;
    // Wave lengths of a few world units, so the floor sees whole waves.
    c->function().m_wave_length_x = 0.003;
    c->function().m_wave_length_y = 0.004;
    return c;
}

// The caller keeps ownership and gives the shader a bare pointer. The tests declare the lamp
// before the shader, so the lamp is destroyed last.
std::unique_ptr<UniformLightSource3D> PointLightAt(const Vector3D& p)
{
    return std::make_unique<UniformLightSource3D>(UniformLightSource3D::Point, p, Vector3D(0, 0, 0),
                                                  RGB_Color(255, 255, 255), 1.0);
}
} // namespace

TEST(Caustics, BrightenTheFloorBelowTheWaterOnly)
{
    CausticsRenderer r;
    const auto lamp = PointLightAt(Vector3D(30, -20, 80));
    for (const double dispersion : {0.0, 0.05})
        for (const bool chosen : {false, true})
        {
            auto c = Caustics();
            c->m_dispersion = dispersion;
            c->set_light(chosen ? lamp.get() : nullptr);
            EXPECT_EQ(c->get_light() != nullptr, chosen);
            int brightened = 0;
            for (int i = 0; i < 60; ++i)
            {
                // The floor slopes from z = -1 to -3.95 and x runs to 21.83, several wave lengths
                // of 3 units, so bright and dark parts are both met.
                SurfaceLocalParameters s = Floor(Vector3D(0.37 * i, 0.21 * i, -1.0 - 0.05 * i));
                // Expected takes s by value and has to run before doit, which overwrites the
                // colour both start from.
                const GFColor expected = Expected(*c, s, r);
                EXPECT_TRUE(c->doit(s, r));
                ExpectColorNear(s.output.color, expected, 1e-6);
                brightened += s.output.color.green > 0.3f + 1e-4f;
                if (dispersion == 0.0 && !chosen)
                {
                    // Grey light, tinted only by the diffuse light.
                    const GFColor k = Shader::diffuse(s, r);
                    // With no dispersion the three channels share one caustic value. The gain
                    // found from green, 0.2 for a rise of 0.1 under a diffuse 0.5, must therefore
                    // predict red as well.
                    const double gain = (s.output.color.green - 0.3) / k.green;
                    EXPECT_NEAR(s.output.color.red, 0.2 + gain * k.red, 1e-6);
                }
            }
            // Guards against an empty success: if no caustic light fell anywhere, the comparisons
            // above could still pass.
            EXPECT_GT(brightened, 10) << dispersion << chosen;
            // The first height is exactly the water level, the edge of the unchanged range.
            for (const double z : {2.0, 2.5, 40.0})
            {
                SurfaceLocalParameters above = Floor(Vector3D(1, 1, z));
                EXPECT_TRUE(c->doit(above, r));
                ExpectColorNear(above.output.color, GFColor(0.2f, 0.3f, 0.4f), 0);
            }
        }
}

TEST(Caustics, LightsFromBelowOrTheSideChangeNothing)
{
    CausticsRenderer r;
    const Vector3D p(3, 4, -5);
    // Seen from p, the three lights are level with it, below and to one side, and straight
    // underneath. In each case doit still returns true.
    for (const Vector3D& at : {Vector3D(3, 40, -5), Vector3D(10, 4, -30), Vector3D(3, 4, -50)})
    {
        const auto lamp = PointLightAt(at);
        auto c = Caustics();
        c->set_light(lamp.get());
        SurfaceLocalParameters s = Floor(p);
        EXPECT_TRUE(c->doit(s, r));
        ExpectColorNear(s.output.color, GFColor(0.2f, 0.3f, 0.4f), 0);
    }
}

TEST(Caustics, ALightMovedAlongItsRayKeepsThePattern)
{
    const Vector3D d(0.3, -0.2, 0.9);
    for (const double n : {1.0, 1.33, 2.0})
    {
        // The same direction at 7.5 times the length must refract alike, so only the angle may
        // count.
        const Vector3D a = CausticsShader::refracted(d, n),
                       b = CausticsShader::refracted(d * 7.5, n);
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-12);
        // With n = 1 the ray goes on as it came.
        if (n == 1.0)
            EXPECT_NEAR(a.x / a.z, d.x / d.z, 1e-12);
    }
    CausticsRenderer r;
    const Vector3D p(3, 4, -5), toward(12, -8, 30);
    // Both lamps lie on one ray from p, the second four times as far away.
    const auto near_lamp = PointLightAt(p + toward), far_lamp = PointLightAt(p + toward * 4.0);
    auto c = Caustics();
    c->m_dispersion = 0.1;
    c->set_light(near_lamp.get());
    SurfaceLocalParameters a = Floor(p), b = Floor(p);
    c->doit(a, r);
    c->set_light(far_lamp.get());
    c->doit(b, r);
    // The diffuse light differs with distance; the pattern it carries not.
    const GFColor ka = Shader::diffuse(a, r), kb = Shader::diffuse(b, r);
    // There must be some added light, or the ratios below would compare zero with zero.
    EXPECT_GT(a.output.color.green - 0.3, 1e-4);
    // Dividing by the diffuse light removes the lamp's strength and leaves the faded caustic. Red
    // and blue are both checked because dispersion gives them different indices.
    EXPECT_NEAR((a.output.color.red - 0.2) / ka.red, (b.output.color.red - 0.2) / kb.red, 1e-5);
    EXPECT_NEAR((a.output.color.blue - 0.4) / ka.blue, (b.output.color.blue - 0.4) / kb.blue, 1e-5);
}

TEST(Caustics, FadesWhereAWaveLengthCoversAPixel)
{
    CausticsRenderer r;
    auto c = Caustics();
    // Larger than any real gain, so the first scale passes and sets the mark for the next.
    double previous = 1e30;
    for (const double scale : {1.0, 1e-3, 1e-6, 1e-9})
    {
        c->function().m_wave_length_x = 0.003 * scale;
        c->function().m_wave_length_y = 0.004 * scale;
        // The depth shrinks with the wave length, 3.5 units at scale 1 and 0.0035 at 1e-3, so
        // depth in wave lengths stays the same while the pixels covered fall.
        SurfaceLocalParameters s = Floor(Vector3D(3, 4, 2.0 - 0.0035 * scale * 1000));
        // The fade measures from the stored pixel, so it must hold the point's own projection;
        // otherwise the distance would not shrink to zero with the waves.
        const GPoint px = r.getPixel(s.position);
        s.output.x = px.x;
        s.output.y = px.y;
        const GFColor expected = Expected(*c, s, r);
        c->doit(s, r);
        ExpectColorNear(s.output.color, expected, 1e-6);
        const double added = s.output.color.green - 0.3;
        EXPECT_LE(added, previous + 1e-6);
        previous = added;
    }
    EXPECT_NEAR(previous, 0.0, 1e-6);
}

TEST(Caustics, StreamsRoundTripAndScaleTheWaterLevel)
{
    auto c = Caustics();
    // Three further settings are changed before writing, so more than the water level and depth is
    // at stake in the round trip.
    c->m_dispersion = 0.2;
    c->m_refraction = 1.5;
    c->function().m_seed = 9;
    ompstream os;
    c->write(os);
    const auto* b = reinterpret_cast<const uint8_t*>(os.buffer());
    const std::vector<uint8_t> bytes(b, b + os.length());
    CausticsShader back;
    {
        impstream is(bytes.data(), long(bytes.size()));
        back.read(is);
        // Reading must stop exactly at the end; bytes left over would put whatever follows in a
        // stream out of step.
        EXPECT_EQ(is.tellg(), long(bytes.size()));
    }
    ompstream again;
    back.write(again);
    const auto* a = reinterpret_cast<const uint8_t*>(again.buffer());
    // Writing the copy again must give the same bytes, which covers every field written without
    // naming each one.
    EXPECT_EQ(std::vector<uint8_t>(a, a + again.length()), bytes);
    EXPECT_EQ(back.get_light(), nullptr);

    // Picks a scale other than the current one, since under an unchanged scale a scaled read could
    // not be told from a plain one. The water level must follow the scale and the maximum depth
    // must not.
    GInputScaleScope unit(GSUSInfo::InputScale() == 1.0 ? 2.0 : 1.0);
    const double scale = GSUSInfo::InputScale();
    CausticsShader scaled;
    impstream is(bytes.data(), long(bytes.size()));
    scaled.read(is);
    EXPECT_DOUBLE_EQ(scaled.m_water_level, 2.0 * scale);
    EXPECT_EQ(scaled.m_max_depth, 50.0);
}
