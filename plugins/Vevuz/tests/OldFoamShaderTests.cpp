#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverFoamShader.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/ColorCollections.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/shaders/ShadingLight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// The foam of these tests: one colour at every noise value, lit by an
// ambient light alone.
const RGB_Color kFoamColour(200, 100, 50);
const GFColor kAmbient(0.5f, 0.25f, 1.0f);
const GFColor kBase(0.2f, 0.4f, 0.6f);

class OldFoam : public ::testing::Test
{
protected:
    OldFoam() : r(8, 8), savedAmbient(ShadingLight::Ambient())
    {
        ShadingLight::Ambient(kAmbient);
        OrderedColorCollection& gradient = *foam.get_colour_deviation().get_color_data();
        for (long i = 0; i < gradient.getCount(); ++i)
            gradient.at(i)->color = kFoamColour;
    }
    ~OldFoam() override { ShadingLight::Ambient(savedAmbient); }

    // A sample at height z with normal z nz (tilted along x) at (u, v).
    static SurfaceLocalParameters Sample(float u, float v, double z = 0, double nz = 1)
    {
        SurfaceLocalParameters s;
        s.u = u;
        s.v = v;
        s.position = Vector3D(10, 20, z);
        s.normal = Vector3D(std::sqrt(std::max(0.0, 1 - nz * nz)), 0, nz);
        s.output.color = kBase;
        s.output.opacity = 0.5f;
        return s;
    }
    // w of the lit foam over the base colour, as the blend must give.
    static GFColor Blend(double w)
    {
        const GFColor base{RGB_Color(kBase)};
        const GFColor foam(kFoamColour);
        const float ka = 1.3f;
        auto channel = [&](float f, float a, float b)
        { return float(w) * f * ka * a + (1 - float(w)) * b; };
        return GFColor(channel(foam.red, kAmbient.red, base.red),
                       channel(foam.green, kAmbient.green, base.green),
                       channel(foam.blue, kAmbient.blue, base.blue));
    }
    static void ExpectColour(const SurfaceLocalParameters& s, const GFColor& c)
    {
        EXPECT_NEAR(s.output.color.red, c.red, 1e-5);
        EXPECT_NEAR(s.output.color.green, c.green, 1e-5);
        EXPECT_NEAR(s.output.color.blue, c.blue, 1e-5);
    }
    // Conditions that refuse a sample above 100 and switch off the fade.
    static void RefuseAbove100(RiverFoamShader& shader)
    {
        shader.set_ignore_all(false);
        RiverFoamShader::Conditions c = shader.getFoamShaderPar();
        c.altitude_min = -100;
        c.altitude_max = 100;
        shader.setFoamShaderPar(c);
        shader.setMixingDepth(0);
    }

    rendertest::TestRenderer r;
    GFColor savedAmbient;
    RiverFoamShader foam;
};

std::string WrittenRecord(GStreamable* object)
{
    ompstream os;
    os.writeStreamablePointer(object, true);
    return std::string(os.buffer(), size_t(os.length()));
}

// The body of an old record (no Phong part for version 0, no bands before
// version 2) after the shader part.
std::string OldRecordBody(int version)
{
    ompstream os;
    RiverFoamShader model;
    static_cast<Shader&>(model).Shader::write(os);
    os.writeByte(uint8_t(version));
    if (version != 0)
    {
        PhongPhotometricShader phong(0.2f, 0.3f, 0.4f, 5.0f);
        phong.write(os);
    }
    os.writeStreamablePointer(nullptr, false);
    NewColorDeviation2D deviation;
    os.writeStreamable(&deviation);
    os << -50.0 << 70.0 << 0.0 << 1.0 << 0.0 << 1.5 << 0.99;
    os.writeDWord(0);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

// A new shader ignores its conditions: foam colour in full and opacity 0.95
// everywhere, lit when flat and unlit when steep.
TEST_F(OldFoam, ANewShaderPutsFoamEverywhere)
{
    EXPECT_TRUE(foam.get_ignore_all());
    NewNoiseData2D* noise = foam.get_noise();
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->m_octaves, 3);
    EXPECT_FLOAT_EQ(noise->m_x_frequency, 36.64f);
    foam.prepare_to_draw(nullptr, r);
    for (float u : {0.0f, 0.3f, 0.99f})
    {
        SurfaceLocalParameters s = Sample(u, 0.4f, 5000);
        EXPECT_TRUE(foam.doit(s, r));
        EXPECT_FLOAT_EQ(s.output.opacity, 0.95f);
        ExpectColour(s, Blend(1));
    }
    SurfaceLocalParameters steep = Sample(0.5f, 0.5f, 0, -1);
    EXPECT_TRUE(foam.doit(steep, r));
    ExpectColour(steep, GFColor(kFoamColour));
}

// With the conditions refusing, no shore foam and flat water the sample is
// left as it is; the shore bands paint inside them only, fading from t
// above one half.
TEST_F(OldFoam, ShoreBandsPaintInsideTheirEdges)
{
    RefuseAbove100(foam);
    foam.prepare_to_draw(nullptr, r);
    SurfaceLocalParameters flat = Sample(0.1f, 0.5f, 500);
    EXPECT_TRUE(foam.doit(flat, r));
    EXPECT_FLOAT_EQ(flat.output.opacity, 0.5f);
    ExpectColour(flat, kBase);

    foam.enableFoamBesideShores(true);
    foam.setAddFoamPar(0.25, 0.25);
    struct Case
    {
        float u;
        double w; // negative: left unchanged
    } cases[] = {{0.25f, -1}, {0.75f, -1},     {0.5f, -1},      {0.0f, 1},
                 {0.125f, 1}, {0.1875f, 0.75}, {0.8125f, 0.75}, {0.875f, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.u);
        SurfaceLocalParameters s = Sample(c.u, 0.5f, 500);
        EXPECT_TRUE(foam.doit(s, r));
        if (c.w < 0)
        {
            EXPECT_FLOAT_EQ(s.output.opacity, 0.5f);
            ExpectColour(s, kBase);
            continue;
        }
        EXPECT_FLOAT_EQ(s.output.opacity, 0.95f);
        ExpectColour(s, Blend(c.w));
    }
}

// Inside the altitude range the foam fades in over the mixing depth.
TEST_F(OldFoam, FoamFadesAtTheEdgesOfTheAltitudeRange)
{
    RefuseAbove100(foam);
    foam.setMixingDepth(20);
    foam.prepare_to_draw(nullptr, r);
    const struct
    {
        double z, w;
    } cases[] = {{-90, 0.5}, {0, 1}, {95, 0.25}};
    for (const auto& c : cases)
    {
        SurfaceLocalParameters s = Sample(0.5f, 0.5f, c.z);
        EXPECT_TRUE(foam.doit(s, r));
        ExpectColour(s, Blend(c.w));
    }
}

// The slope direction: a range of 360 degrees passes every direction; one
// of 359 tests it unless the slope is under the flat limit.
TEST_F(OldFoam, OrientationRangeOf360PassesEveryDirection)
{
    RiverFoamShader::Conditions c = foam.getFoamShaderPar();
    foam.set_ignore_all(false);
    c.orientation = 0; // slopes facing -y carry foam
    c.slope_min = 0;
    c.slope_max = 90;
    c.flat_limit = 3;
    const double tilt = std::sin(0.5), up = std::cos(0.5);
    auto facing = [&](double x, double y, double nz)
    {
        SurfaceLocalParameters s = Sample(0.5f, 0.5f);
        s.normal = Vector3D(x, y, nz);
        return foam.ApplyingConditions(s);
    };
    for (double range : {360.0, 359.0})
    {
        SCOPED_TRACE(range);
        c.orientation_range = range;
        foam.setFoamShaderPar(c);
        const int facingAway = range == 360 ? 1 : 0;
        EXPECT_EQ(facing(0, -tilt, up), 1);
        EXPECT_EQ(facing(tilt, 0, up), 1);
        EXPECT_EQ(facing(0, tilt, up), facingAway);
        EXPECT_EQ(facing(0, 0.01, std::sqrt(1 - 0.0001)), 1); // under the flat limit
    }
    EXPECT_NEAR(foam.getFoamShaderPar().orientation_range, 359, 1e-9);
}

// Steep foam draws its threshold from the sample's place itself: the same
// place always gets the same answer, whatever shader or strip asks, and
// the draws are uniform.
TEST_F(OldFoam, SteepFoamDependsOnTheSampleAlone)
{
    RefuseAbove100(foam);
    foam.prepare_to_draw(nullptr, r);
    RiverFoamShader other;
    RefuseAbove100(other);
    other.prepare_to_draw(nullptr, r);
    int painted = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i)
    {
        // nz = 0.4 is steep when the draw is above one half.
        SurfaceLocalParameters a = Sample(float(i % 64) / 64, float(i / 64) / 64, 500, 0.4);
        SurfaceLocalParameters b = a;
        foam.doit(a, r);
        other.doit(b, r);
        const bool steep = a.output.opacity == 0.95f;
        painted += steep;
        EXPECT_EQ(steep, foam.steep_draw(a) > 0.5);
        EXPECT_EQ(a.output.opacity, b.output.opacity);
        EXPECT_EQ(foam.steep_draw(a), other.steep_draw(b));
        // A strip's rasteriser may round u and v in their last bits.
        SurfaceLocalParameters rounded = a;
        rounded.u = std::nextafter(a.u, 1.0f);
        rounded.v = std::nextafter(a.v, 1.0f);
        EXPECT_EQ(foam.steep_draw(rounded), foam.steep_draw(a));
    }
    EXPECT_NEAR(double(painted) / n, 0.5, 0.04);
}

// A record of the current version reads back to the same values; every
// shortened copy and a non-finite number are refused with the stream error.
TEST(OldFoamRecord, ReadsBackAndRefusesDamage)
{
    RiverFoamShader foam;
    foam.set_ignore_all(false);
    foam.setAddFoamPar(0.1, 0.3);
    foam.enableFoamBesideShores(true);
    foam.setMixingDepth(4);
    RiverFoamShader::Conditions c = foam.getFoamShaderPar();
    c.altitude_min = -7;
    c.orientation_range = 90;
    foam.setFoamShaderPar(c);
    foam.set_ka(0.5f);
    const std::string record = WrittenRecord(&foam);

    impstream is(record.data(), long(record.size()));
    GStreamable* back = is.readPointer();
    auto* copy = g_cast<RiverFoamShader>(back);
    ASSERT_NE(copy, nullptr);
    double left = 0, right = 0;
    copy->getAddFoamPar(left, right);
    EXPECT_EQ(left, 0.1);
    EXPECT_EQ(right, 0.3);
    EXPECT_TRUE(copy->enableFoamBesideShores());
    EXPECT_FALSE(copy->get_ignore_all());
    EXPECT_EQ(copy->getMixingDepth(), 4);
    EXPECT_EQ(copy->getFoamShaderPar().altitude_min, -7);
    EXPECT_NEAR(copy->getFoamShaderPar().orientation_range, 90, 1e-9);
    EXPECT_EQ(copy->get_ka(), 0.5f);
    EXPECT_EQ(copy->getType(), 0x9000);
    EXPECT_EQ(WrittenRecord(copy), record);
    GStreamable::destroy(back);

    for (size_t size = 0; size < record.size(); size += 7)
    {
        impstream cut(record.data(), long(size));
        EXPECT_THROW(GStreamable::destroy(cut.readPointer()), InvalidPStream_Exception) << size;
    }
    std::string body = OldRecordBody(1);
    const double nan = std::nan("");
    // The altitude minimum is the first double after the deviation.
    const size_t at = body.size() - 7 * sizeof(double) - 4;
    body.replace(at, sizeof nan, reinterpret_cast<const char*>(&nan), sizeof nan);
    impstream bad(body.data(), long(body.size()));
    RiverFoamShader target;
    EXPECT_THROW(target.read(bad), InvalidPStream_Exception);
}

// A version-0 record has no Phong part; the constructor's lighting stays.
TEST(OldFoamRecord, VersionZeroSkipsThePhongPart)
{
    const std::string body = OldRecordBody(0);
    impstream is(body.data(), long(body.size()));
    RiverFoamShader foam;
    foam.read(is);
    EXPECT_EQ(is.bytesLeft(), 0);
    EXPECT_EQ(foam.get_ka(), 1.3f);
    EXPECT_EQ(foam.get_stream_version(), 0);
    EXPECT_EQ(foam.getFoamShaderPar().altitude_min, -50);
    EXPECT_FALSE(foam.get_ignore_all());
}

// A record older than the shore bands takes both from the surf's overturn
// distance at its first prepare on a river with a surf, and only there.
TEST(OldFoamRecord, VersionOneTakesTheBandsFromTheSurf)
{
    rivertest::RiverScene scene;
    rendertest::TestRenderer r(8, 8);
    const std::string body = OldRecordBody(1);
    for (bool withSurf : {false, true})
    {
        SCOPED_TRACE(withSurf);
        if (withSurf)
        {
            auto* surf = new SurfOnRiverSurface;
            surf->set_overturn_dist(0.2);
            scene.river->attach_modifier(surf);
        }
        impstream is(body.data(), long(body.size()));
        RiverFoamShader foam;
        foam.read(is);
        EXPECT_EQ(foam.get_kd(), 0.3f);
        EXPECT_FALSE(foam.enableFoamBesideShores());
        foam.prepare_to_draw(scene.river, r);
        double left = 0, right = 0;
        foam.getAddFoamPar(left, right);
        EXPECT_EQ(foam.enableFoamBesideShores(), withSurf);
        EXPECT_EQ(left, withSurf ? 0.2 : 0.15);
        EXPECT_EQ(right, withSurf ? 0.2 : 0.15);
        EXPECT_EQ(foam.get_stream_version(), withSurf ? 2 : 1);
    }
    // A current record keeps its own bands beside the same surf.
    RiverFoamShader current;
    current.prepare_to_draw(scene.river, r);
    EXPECT_FALSE(current.enableFoamBesideShores());
}
