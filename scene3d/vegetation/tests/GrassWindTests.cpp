// Wind in the grass: the steady wind made from azimuth and strength, the
// breeze turning a blade about direction × wind by π·|w|/(|w| + 1) and
// tilting the normal by the field's slope (both computed here from a
// field of the same seed), a field per renderer, and the records.
#include "scene3d/vegetation/WindInTheGrass.h"

#include "base/pstream.h"
#include "math/Vector3D.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/Ripples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace
{
// A sample standing at texture place (u, v) with an upright normal.
SurfaceLocalParameters GrassWindSample(float u, float v)
{
    SurfaceLocalParameters s;
    s.u = u;
    s.v = v;
    s.normal = Vector3D(0, 0, 1);
    return s;
}

// Rodrigues' rotation of v about the unit axis k by a.
Vector3D GrassWindRodrigues(const Vector3D& v, const Vector3D& k, double a)
{
    const Vector3D kxv = k * v;
    const double kv = k.x * v.x + k.y * v.y + k.z * v.z;
    return v * std::cos(a) + kxv * std::sin(a) + k * (kv * (1 - std::cos(a)));
}
} // namespace

TEST(GrassWind, SwitchedOffBendsNothingWhateverTheAmplitudes)
{
    struct Case
    {
        double blade, normal, bias;
    };
    for (const Case& c : {Case{0.15, 0.5, 0.1}, Case{50, 50, 10}, Case{-3, 7, 1e6}})
    {
        LightBreezeInTheGrass breeze;
        breeze.set_blade_amplitude(c.blade);
        breeze.set_normal_amplitude(c.normal);
        breeze.set_bias(c.bias);
        breeze.reset_wind_field();
        GRenderer renderer;
        SurfaceLocalParameters s = GrassWindSample(0.3f, 0.7f);
        Vector3D d(0.2, -0.1, 0);
        breeze.deflect_blade(renderer, s, d);
        breeze.deflect_normal(renderer, s);
        EXPECT_EQ(d.x, 0.2);
        EXPECT_EQ(d.y, -0.1);
        EXPECT_EQ(d.z, 0.0);
        EXPECT_EQ(s.normal.z, 1.0);
        EXPECT_EQ(s.normal.x, 0.0);
    }
}

TEST(GrassWind, SteadyWindFollowsAzimuthOnlyAfterReset)
{
    WindInTheGrass wind;
    EXPECT_NEAR(wind.get_constant_wind().x, 0.1, 1e-15);
    wind.set_azimuth(90);
    EXPECT_NEAR(wind.get_constant_wind().x, 0.1, 1e-15); // setters only store
    wind.reset_wind_field();
    EXPECT_NEAR(wind.get_constant_wind().x, 0.0, 1e-15);
    EXPECT_NEAR(wind.get_constant_wind().y, 0.1, 1e-15);

    // The base wind bends nothing even when on.
    wind.switch_on(true);
    GRenderer renderer;
    SurfaceLocalParameters s = GrassWindSample(0.5f, 0.5f);
    Vector3D d(1, 0, 0);
    wind.deflect_blade(renderer, s, d);
    EXPECT_EQ(d.x, 1.0);
}

TEST(GrassWind, BreezeTurnsBladeAndTiltsNormalByTheFieldSlope)
{
    LightBreezeInTheGrass breeze;
    breeze.switch_on(true);
    breeze.set_local_time(2.5);
    breeze.set_time_scale(2);
    breeze.set_azimuth(30);
    breeze.reset_wind_field();
    GRenderer renderer;
    SurfaceLocalParameters s = GrassWindSample(0.25f, 0.6f);

    Ripples field(7, 0.01, 0.17, 66719283);
    const Vector2D g = field.gradient_at(Vector2D(0.25f, 0.6f), 5.0);
    const double a = std::numbers::pi / 6;
    const Vector3D w(0.15 * g.x + 0.1 * std::cos(a), 0.15 * g.y + 0.1 * std::sin(a), 0);
    const Vector3D d0(0.05, 0.02, 0);
    Vector3D axis = d0 * w;
    axis = axis / axis.length();
    const double m = std::hypot(w.x, w.y);
    const Vector3D expected = GrassWindRodrigues(d0, axis, std::numbers::pi * m / (m + 1));

    Vector3D d = d0;
    breeze.deflect_blade(renderer, s, d);
    EXPECT_NEAR(d.x, expected.x, 1e-12);
    EXPECT_NEAR(d.y, expected.y, 1e-12);
    EXPECT_NEAR(d.z, expected.z, 1e-12);

    breeze.deflect_normal(renderer, s);
    const Vector3D n(0.5 * g.x, 0.5 * g.y, 1);
    EXPECT_NEAR(s.normal.x, n.x / n.length(), 1e-12);
    EXPECT_NEAR(s.normal.y, n.y / n.length(), 1e-12);
    EXPECT_NEAR(s.normal.z, n.z / n.length(), 1e-12);
}

TEST(GrassWind, TurnIsNoneWithoutWindAndStaysBelowHalfATurnInAStorm)
{
    GRenderer renderer;
    SurfaceLocalParameters s = GrassWindSample(0.5f, 0.5f);

    LightBreezeInTheGrass calm;
    calm.switch_on(true);
    calm.set_bias(0);
    calm.set_blade_amplitude(0);
    calm.reset_wind_field();
    Vector3D d(0.3, 0.4, 0);
    calm.deflect_blade(renderer, s, d);
    EXPECT_EQ(d.x, 0.3);
    EXPECT_EQ(d.y, 0.4);

    // A wind across the blade of strength 1e6 turns it by π·1e6/(1e6 + 1):
    // almost reversed, never quite (it still leans to the wind's side).
    LightBreezeInTheGrass storm;
    storm.switch_on(true);
    storm.set_blade_amplitude(0);
    storm.set_bias(1e6);
    storm.set_azimuth(90);
    storm.reset_wind_field();
    Vector3D e(1, 0, 0);
    storm.deflect_blade(renderer, s, e);
    const double turned = std::atan2(e.y, e.x);
    EXPECT_LT(turned, std::numbers::pi);
    EXPECT_GT(e.y, 0.0);
    EXPECT_NEAR(turned, std::numbers::pi * 1e6 / (1e6 + 1), 1e-9);
}

TEST(GrassWind, EachRendererKeepsTheFieldItMadeFirst)
{
    LightBreezeInTheGrass breeze;
    GRenderer one, two;
    Ripples* first = breeze.wind_field(one);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_count(), 7);
    EXPECT_EQ(first->get_seed(), 66719283);
    breeze.set_n_sources(3);
    breeze.set_seed(5);
    EXPECT_EQ(breeze.wind_field(one), first);
    Ripples* second = breeze.wind_field(two);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->get_count(), 3);
    EXPECT_EQ(second->get_seed(), 5);
}

TEST(GrassWind, RecordsKeepValuesAndOldOnesHaveNoTracks)
{
    LightBreezeInTheGrass breeze;
    breeze.set_blade_amplitude(0.3);
    breeze.set_normal_amplitude(0.7);
    breeze.set_azimuth(90);
    breeze.set_bias(0.25);
    breeze.switch_on(true);
    breeze.set_n_sources(4);
    breeze.set_length(0.2);
    breeze.set_velocity(0.4);
    breeze.set_seed(1234);
    breeze.set_time_scale(3);
    ompstream os;
    os.writeStreamablePointer(&breeze, true);
    impstream is(os.buffer(), os.length());
    GOwned<LightBreezeInTheGrass> back(g_cast<LightBreezeInTheGrass>(is.readPointer()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get_blade_amplitude(), 0.3);
    EXPECT_EQ(back->get_normal_amplitude(), 0.7);
    EXPECT_EQ(back->get_bias(), 0.25);
    EXPECT_TRUE(back->is_on());
    EXPECT_EQ(back->get_n_sources(), 4);
    EXPECT_EQ(back->get_length(), 0.2);
    EXPECT_EQ(back->get_velocity(), 0.4);
    EXPECT_EQ(back->get_seed(), 1234);
    EXPECT_EQ(back->get_time_scale(), 3.0);
    // Reading makes the steady wind again.
    EXPECT_NEAR(back->get_constant_wind().y, 0.25, 1e-15);

    // Version 0 of both blocks: the values without tracks.
    std::string bytes;
    bytes += '\0'; // breeze version
    bytes += '\0'; // wind version
    const double doubles[4] = {0.5, 0.6, 0.0, 0.2};
    bytes.append(reinterpret_cast<const char*>(doubles), sizeof doubles);
    bytes += '\1';
    const int32_t sources = 2;
    const double lv[2] = {0.3, 0.1};
    const int32_t seed = 9;
    const double scale = 4;
    bytes.append(reinterpret_cast<const char*>(&sources), 4);
    bytes.append(reinterpret_cast<const char*>(lv), sizeof lv);
    bytes.append(reinterpret_cast<const char*>(&seed), 4);
    bytes.append(reinterpret_cast<const char*>(&scale), 8);
    impstream old(bytes.data(), long(bytes.size()));
    LightBreezeInTheGrass read;
    read.read(old);
    EXPECT_EQ(old.bytesLeft(), 0);
    EXPECT_EQ(read.get_blade_amplitude(), 0.5);
    EXPECT_EQ(read.get_n_sources(), 2);
    EXPECT_EQ(read.get_seed(), 9);
    EXPECT_EQ(read.get_time_scale(), 4.0);

    // A block cut short, or of a later version, is refused with the stream
    // error.
    impstream cut(bytes.data(), 20);
    LightBreezeInTheGrass refused;
    EXPECT_ANY_THROW(refused.read(cut));
    std::string later = bytes;
    later[1] = 2;
    impstream newer(later.data(), long(later.size()));
    EXPECT_ANY_THROW(refused.read(newer));
}
