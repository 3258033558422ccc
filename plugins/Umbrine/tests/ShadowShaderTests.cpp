// The noise shadow shader: its pattern against a transcription, the
// darkening at the ends of its parameters, and its records of every
// version.
#include "plugins/Umbrine/ShadowShader.h"

#include "base/pstream.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/shaders/NoisyEffects.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

/// The pattern as the shader's definition reads, on the scene library's
/// turbulence.
double TranscribedShadowValue(const ShadowShader& sh, float x, float y)
{
    const double f = sh.get_frequence();
    const double T = NoisyEffects::turbulence(Vector2D(x * f, y * f), sh.get_details());
    const double v = 1.4 * T + sh.get_size() - 1.0;
    double s;
    if (sh.get_contrast() == 1.0f)
        s = v > 0 ? 1 : 0;
    else
        s = v / (1.0 - sh.get_contrast());
    s = s < 0 ? 0 : s > 1 ? 1 : s;
    return 1.0 - s * s * (3.0 - 2.0 * s);
}

/// A sample at local (x, y, 0) of a renderer whose local and world frames
/// agree.
SurfaceLocalParameters GroundSample(double x, double y, const GFColor& c)
{
    SurfaceLocalParameters s;
    s.position = Vector3D(x, y, 0);
    s.output.color = c;
    return s;
}

std::vector<uint8_t> ShadowBytes(GStreamable& s)
{
    ompstream os;
    s.write(os);
    const auto* b = reinterpret_cast<const uint8_t*>(os.buffer());
    return std::vector<uint8_t>(b, b + os.length());
}

std::unique_ptr<ShadowShader> ReadShadow(const std::vector<uint8_t>& bytes)
{
    auto s = std::make_unique<ShadowShader>();
    impstream is(bytes.data(), long(bytes.size()));
    s->read(is);
    EXPECT_EQ(is.tellg(), long(bytes.size()));
    return s;
}
} // namespace

TEST(ShadowShader, PatternFollowsTheTranscriptionAndIsContinuous)
{
    ShadowShader sh;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-200.0f, 200.0f);
    for (int octaves : {1, 3, 7})
    {
        sh.set_details(static_cast<unsigned short>(octaves));
        for (int i = 0; i < 3334; ++i)
        {
            const float x = coordinate(random), y = coordinate(random);
            ASSERT_NEAR(sh.shadow_value(x, y), TranscribedShadowValue(sh, x, y), 1e-12)
                << x << " " << y << " octaves " << octaves;
        }
    }
    // Across the lines of the noise lattice (world x = k / frequence) the
    // pattern has no step.
    sh.set_details(3);
    const double f = sh.get_frequence();
    const struct
    {
        double k, y;
    } lines[] = {{0, 0.3}, {1, 2.7}, {-3, -11.1}, {17, 40.5}, {64, 3.3}};
    for (const auto& l : lines)
    {
        const float x = float(l.k / f);
        const double left = sh.shadow_value(x - 1e-3f, float(l.y));
        const double right = sh.shadow_value(x + 1e-3f, float(l.y));
        EXPECT_NEAR(left, right, 0.02) << l.k;
    }
}

TEST(ShadowShader, ShadownessContrastAndSizeAtTheirEnds)
{
    GRenderer renderer;
    const GFColor grey(0.5f, 0.6f, 0.7f);
    ShadowShader sh;
    std::mt19937 random(9);
    std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
    // Shadowness 0 leaves every colour as it is.
    sh.set_shadowness(0);
    for (int i = 0; i < 200; ++i)
    {
        // y drawn before x, one a statement: arguments have no order.
        const double y = coordinate(random), x = coordinate(random);
        SurfaceLocalParameters s = GroundSample(x, y, grey);
        EXPECT_TRUE(sh.doit(s, renderer));
        EXPECT_EQ(s.output.color.red, grey.red);
        EXPECT_EQ(s.output.color.blue, grey.blue);
    }
    // Shadowness 1 turns full shadow black, and every colour is the grey
    // times 1 - pattern.
    sh.set_shadowness(1);
    int black = 0;
    for (int i = 0; i < 500; ++i)
    {
        const double x = coordinate(random), y = coordinate(random);
        SurfaceLocalParameters s = GroundSample(x, y, grey);
        const double v = sh.shadow_value(float(x), float(y));
        ASSERT_TRUE(sh.doit(s, renderer));
        EXPECT_NEAR(s.output.color.green, grey.green * (1.0 - v), 1e-6);
        if (v == 1.0)
        {
            EXPECT_EQ(s.output.color.red, 0.0f);
            ++black;
        }
    }
    EXPECT_GT(black, 0);
    // Contrast 1 makes a hard mask: only 0 and 1, both present.
    sh.set_contrast(1);
    int ones = 0, zeros = 0;
    for (int i = 0; i < 500; ++i)
    {
        const float y = float(coordinate(random)), x = float(coordinate(random));
        const double v = sh.shadow_value(x, y);
        ASSERT_TRUE(v == 0.0 || v == 1.0) << v;
        (v == 1.0 ? ones : zeros)++;
    }
    EXPECT_GT(ones, 0);
    EXPECT_GT(zeros, 0);
    // Size 1 where the turbulence is 0 (one octave on a zero of the noise,
    // found between two points of opposite sign): full shadow.
    sh.set_contrast(0.3f);
    sh.set_size(1);
    sh.set_frequence(1);
    sh.set_details(1);
    const double y = 0.3;
    double a = 0.0, b = 0.37;
    auto n = [&](double x) { return NoisyEffects::noise(Vector2D(x, y)); };
    while (b < 100 && (n(a) > 0) == (n(b) > 0))
        a = b, b += 0.37;
    ASSERT_LT(b, 100) << "no sign change of the noise";
    for (int i = 0; i < 200; ++i)
    {
        const double m = 0.5 * (a + b);
        ((n(m) > 0) == (n(a) > 0) ? a : b) = m;
    }
    const float zero = float(a);
    ASSERT_LT(std::fabs(NoisyEffects::turbulence(Vector2D(zero, y), 1)), 1e-6);
    EXPECT_NEAR(sh.shadow_value(zero, float(y)), 1.0, 1e-9);
    // Beside the zero the turbulence grows, and light comes through.
    EXPECT_LT(sh.shadow_value(zero + 0.05f, float(y)), 1.0);
}

TEST(ShadowShader, NewestRecordRoundTripsAndOlderVersionsRead)
{
    ShadowShader sh;
    sh.set_height(2.5f);
    sh.set_frequence(0.4f);
    sh.set_size(0.2f);
    sh.set_shadowness(0.9f);
    sh.set_contrast(0.6f);
    sh.set_details(5);
    sh.set_light_angle(1.25f);
    auto* polygon = new Polyangle(RGB_Color(1, 2, 3), 0);
    polygon->add_point_data(Vector2D(0.25, 0.5));
    polygon->add_point_data(Vector2D(-0.1, 1e9));
    polygon->add_point_data(Vector2D(std::numeric_limits<double>::quiet_NaN(), 0.75));
    sh.set_polygon(polygon);
    GRenderer renderer;
    sh.prepare_to_draw(nullptr, renderer);
    // Points times 5000, toward zero; beyond 32 bits the end of the range,
    // not a number 0.
    ASSERT_EQ(sh.get_points().size(), 3u);
    EXPECT_EQ(sh.get_points()[0], GPoint(1250, 2500));
    EXPECT_EQ(sh.get_points()[1], GPoint(-500, std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(sh.get_points()[2], GPoint(0, 3750));
    sh.height_track().insert_key(new GDoubleAnimatableParameter(3, 2.5));

    const std::vector<uint8_t> bytes = ShadowBytes(sh);
    ASSERT_EQ(bytes[0], 6);
    auto back = ReadShadow(bytes);
    EXPECT_EQ(ShadowBytes(*back), bytes);
    EXPECT_EQ(back->get_light_angle(), 1.25f);
    EXPECT_EQ(back->get_details(), 5);
    EXPECT_EQ(back->get_points(), sh.get_points());
    ASSERT_NE(back->get_polygon(), nullptr);
    EXPECT_EQ(back->get_polygon()->count(), 3);

    // Older records, written as those versions were: the base part, the
    // points in the old form, the pattern, the mesh, then per version the
    // direction code or angle, the polygon and the tracks.
    ShadowShader plain;
    plain.set_frequence(0.5f);
    ompstream base;
    static_cast<Shader&>(plain).Shader::write(base);
    const auto* b = reinterpret_cast<const uint8_t*>(base.buffer());
    const std::vector<uint8_t> basePart(b, b + base.length());
    auto older = [&](uint8_t version, uint16_t code)
    {
        ompstream os;
        os.writeByte(version);
        os.writeBytes(basePart.data(), basePart.size());
        os.writeWord(1);
        if (version >= 6)
            os << GPoint(-7, 9);
        else
            GPoint(-7, 9).write_old(os);
        os << 1.0f << 0.5f << 0.25f << 0.75f << 0.125f;
        os.writeWord(2);
        os.writeStreamablePointer(nullptr, false);
        if (version >= 2 && version < 4)
            os.writeWord(code);
        else if (version >= 4)
            os << 0.5f;
        if (version >= 3)
            os.writeStreamablePointer(nullptr, false);
        if (version >= 5)
            os << plain.light_angle_track() << plain.height_track() << plain.frequence_track()
               << plain.size_track() << plain.shadowness_track() << plain.contrast_track();
        const auto* p = reinterpret_cast<const uint8_t*>(os.buffer());
        return std::vector<uint8_t>(p, p + os.length());
    };
    const struct
    {
        uint8_t version;
        uint16_t code;
        double angle;
    } cases[] = {{0, 0, -0.75 * kPi}, {1, 0, -0.75 * kPi}, {2, 1, -0.75 * kPi},
                 {3, 2, -0.25 * kPi}, {3, 3, 0.25 * kPi},  {2, 9, 0.75 * kPi},
                 {4, 0, 0.5},         {5, 0, 0.5},         {6, 0, 0.5}};
    for (const auto& c : cases)
    {
        auto r = ReadShadow(older(c.version, c.code));
        EXPECT_FLOAT_EQ(r->get_light_angle(), float(c.angle)) << int(c.version);
        EXPECT_EQ(r->get_frequence(), 0.5f) << int(c.version);
        EXPECT_EQ(r->get_contrast(), 0.125f);
        EXPECT_EQ(r->get_details(), 2);
        ASSERT_EQ(r->get_points().size(), 1u);
        EXPECT_EQ(r->get_points()[0], GPoint(-7, 9));
    }
    // A record whose point count runs past its end is refused.
    std::vector<uint8_t> cut = older(6, 0);
    cut.resize(basePart.size() + 1 + 2 + 4);
    EXPECT_THROW(ReadShadow(cut), InvalidPStream_Exception);
}

TEST(ShadowShader, OnlyAMeshIsLinked)
{
    ShadowShader sh;
    scenetest::Tree<ProjectableMesh> mesh;
    sh.attaching_to_object(&mesh, true);
    EXPECT_EQ(sh.get_mesh(), &mesh);
    sh.attaching_to_object(&mesh, false);
    EXPECT_EQ(sh.get_mesh(), nullptr);
    G3D_Object other;
    sh.attaching_to_object(&other, true);
    EXPECT_EQ(sh.get_mesh(), nullptr);
    // The empty link is written as a null pointer: the record reads back
    // without a mesh and is the same bytes again.
    const auto bytes = ShadowBytes(sh);
    auto back = ReadShadow(bytes);
    EXPECT_EQ(back->get_mesh(), nullptr);
    EXPECT_EQ(ShadowBytes(*back), bytes);
}
