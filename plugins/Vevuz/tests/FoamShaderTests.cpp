#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/FoamShader.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/Splines.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/ColorCollections.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/StockShaders.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// A foam shader over the left half of the surface (u below 0.5), unlit,
// whose noise gives the grey kFoamGrey at every point.
const RGB_Color kFoamGrey(128, 128, 128);

class FoamInArea : public ::testing::Test
{
protected:
    FoamInArea() : r(8, 8), region(new Polyangle(RGB_Color(255, 255, 255), 0))
    {
        for (const Vector2D& v :
             {Vector2D(0, 0), Vector2D(0.5, 0), Vector2D(0.5, 1), Vector2D(0, 1)})
            region->add_point_data(v);
        points = std::make_unique<PointArray>(region);
        foam.set_points(points.get());
        GStreamable::destroy(foam.get_phong());
        foam.set_phong(nullptr);
        OrderedColorCollection& gradient = *foam.get_colour_deviation().get_color_data();
        for (long i = 0; i < gradient.getCount(); ++i)
            gradient.at(i)->color = kFoamGrey;
    }
    ~FoamInArea() override { GStreamable::destroy(region); }

    static SurfaceLocalParameters Sample(float u, float v, double nz)
    {
        SurfaceLocalParameters s;
        s.u = u;
        s.v = v;
        s.normal = Vector3D(std::sqrt(std::max(0.0, 1 - nz * nz)), 0, nz);
        s.output.color = GFColor(0.2f, 0.4f, 0.6f);
        s.output.opacity = 1;
        return s;
    }

    rendertest::TestRenderer r;
    Polyangle* region;
    std::unique_ptr<PointArray> points;
    FoamShader foam;
};

GFColor Mix(const GFColor& a, const GFColor& b, float t)
{
    return GFColor((1 - t) * a.red + t * b.red, (1 - t) * a.green + t * b.green,
                   (1 - t) * a.blue + t * b.blue);
}

void ExpectFoamColour(const GFColor& a, const GFColor& b)
{
    EXPECT_NEAR(a.red, b.red, 1e-5);
    EXPECT_NEAR(a.green, b.green, 1e-5);
    EXPECT_NEAR(a.blue, b.blue, 1e-5);
}

// A straight trace along x, a point every 10 up to x = 100.
void StraightTrace(LinearSpline& trace)
{
    for (int i = 0; i <= 10; ++i)
        trace.set_point(i, Vector3D(10.0 * i, 0, 0));
    trace.coefficients();
}

std::string FoamRecord(GStreamable* object)
{
    ompstream os;
    os.writeStreamablePointer(object, true);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

// Outside its area the shader answers the base result and adds nothing,
// steep or not.
TEST_F(FoamInArea, OutsideTheAreaTheSampleStays)
{
    foam.set_additional_foam(true);
    SurfaceLocalParameters s = Sample(0.75f, 0.5f, -1);
    EXPECT_FALSE(foam.doit(s, r));
    ExpectFoamColour(s.output.color, GFColor(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(s.output.opacity, 1.0f);
}

// Steep foam inside the area: none at nz = 0.5; below, the foam of the
// finer pattern over the base result, in full at nz = -1.
TEST_F(FoamInArea, SteepFoamGrowsAsTheNormalFalls)
{
    const float o = GFColor(kFoamGrey).red; // the noise style's opacity
    for (double nz : {0.5, 0.0, -0.5, -1.0})
    {
        SCOPED_TRACE(nz);
        SurfaceLocalParameters plain = Sample(0.25f, 0.5f, nz);
        foam.set_additional_foam(false);
        ASSERT_TRUE(foam.doit(plain, r));
        SurfaceLocalParameters steep = Sample(0.25f, 0.5f, nz);
        foam.set_additional_foam(true);
        ASSERT_TRUE(foam.doit(steep, r));
        GFColor expected = plain.output.color;
        if (nz < 0.5)
        {
            const double b = (nz + 1) * 2 / 3;
            const float smooth = float(b * b * (3 - 2 * b));
            const GFColor foamed = Mix(plain.output.color, GFColor(1, 1, 1), o);
            expected = Mix(foamed, plain.output.color, smooth);
        }
        ExpectFoamColour(steep.output.color, expected);
    }
}

// The noise style lays white foam as opaque as the grey of its noise;
// other styles lay black, transparent foam.
TEST_F(FoamInArea, StylesGiveTheirColourAndOpacity)
{
    const SurfaceLocalParameters s = Sample(0.25f, 0.5f, 1);
    ExpectFoamColour(foam.get_color(s, r), GFColor(1, 1, 1));
    EXPECT_NEAR(foam.get_opacity(s, r), GFColor(kFoamGrey).red, 1e-6);
    foam.set_foam_style(2);
    ExpectFoamColour(foam.get_color(s, r), GFColor(0, 0, 0));
    EXPECT_EQ(foam.get_opacity(s, r), 0.0f);
}

// Along a wake's trace the foam fades from the boat (the trace's last
// point) to nothing at the trace foam length behind it.
TEST(FoamTrace, FadesBehindTheBoat)
{
    rivertest::RiverScene scene;
    rendertest::TestRenderer r(8, 8);
    LinearSpline trace;
    StraightTrace(trace);
    FoamShader foam;
    foam.set_wake_trace(&trace, 100);
    foam.prepare_to_draw(scene.river, r);
    EXPECT_EQ(foam.get_first_trace_index(), 0);
    EXPECT_EQ(foam.get_attenuation(Vector3D(0, 3, 0)), 0);

    foam.set_wake_trace(&trace, 30);
    foam.prepare_to_draw(scene.river, r);
    EXPECT_EQ(foam.get_first_trace_index(), 7);
    const struct
    {
        double x, attenuation;
    } cases[] = {{100, 1}, {98, 1}, {80, 1.0 / 3}, {75, 1.0 / 3}, {70, 0}, {10, 0}, {-50, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(foam.get_attenuation(Vector3D(c.x, 2, 0)), c.attenuation, 1e-12) << c.x;

    // Farther behind than the foam length: no foam at all.
    OrderedColorCollection& gradient = *foam.get_colour_deviation().get_color_data();
    for (long i = 0; i < gradient.getCount(); ++i)
        gradient.at(i)->color = RGB_Color(255, 255, 255);
    SurfaceLocalParameters behind;
    behind.position = Vector3D(10, 0, 0);
    EXPECT_EQ(foam.get_opacity(behind, r), 0.0f);
    behind.position = Vector3D(100, 0, 0);
    EXPECT_EQ(foam.get_opacity(behind, r), 1.0f);

    foam.set_wake_trace(nullptr, 30);
    EXPECT_EQ(foam.get_first_trace_index(), 0);
    EXPECT_EQ(foam.get_trace_foam_length(), 0);
    EXPECT_EQ(foam.get_attenuation(Vector3D(10, 0, 0)), 1);
}

// A record reads back to the same values and sub-shaders; shortened
// copies are refused with the stream error; a version-0 record keeps the
// constructor's Phong shader.
TEST(FoamRecord, ReadsBackAndRefusesDamage)
{
    FoamShader foam;
    foam.set_foam_style(FoamShader::TextureFoam);
    foam.set_additional_foam(true);
    foam.get_const_color_shader()->set_color(RGB_Color(10, 20, 30));
    foam.get_phong()->set_ka(0.25f);
    const std::string record = FoamRecord(&foam);
    impstream is(record.data(), long(record.size()));
    GStreamable* back = is.readPointer();
    auto* copy = g_cast<FoamShader>(back);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_foam_style(), FoamShader::TextureFoam);
    EXPECT_TRUE(copy->get_additional_foam());
    EXPECT_EQ(copy->get_const_color_shader()->get_color().green, 20);
    ASSERT_NE(copy->get_phong(), nullptr);
    EXPECT_EQ(copy->get_phong()->get_ka(), 0.25f);
    EXPECT_EQ(FoamRecord(copy), record);
    GStreamable::destroy(back);

    for (size_t size = 0; size < record.size(); size += 5)
    {
        impstream cut(record.data(), long(size));
        EXPECT_THROW(GStreamable::destroy(cut.readPointer()), InvalidPStream_Exception) << size;
    }

    ompstream old;
    old.writeByte(0);
    static_cast<Shader&>(foam).Shader::write(old);
    old.writeDWord(FoamShader::NoiseFoam);
    NewColorDeviation2D deviation;
    old.writeStreamable(&deviation);
    old.writeStreamablePointer(foam.get_texture_shader(), true);
    impstream oldIn(old.buffer(), old.length());
    FoamShader fromOld;
    PhongPhotometricShader* constructed = fromOld.get_phong();
    fromOld.read(oldIn);
    EXPECT_EQ(oldIn.bytesLeft(), 0);
    EXPECT_EQ(fromOld.get_phong(), constructed);
    EXPECT_FALSE(fromOld.get_additional_foam());
}

// Strips prepare the same foam shader at once; the foam lock keeps the
// prepares apart, and every strip then sees the same values.
TEST(FoamThreads, PreparesOnSeveralStripsAreSerialised)
{
    rivertest::RiverScene scene;
    scene.river->set_max_speed(2);
    LinearSpline trace;
    StraightTrace(trace);
    FoamShader foam;
    foam.set_wake_trace(&trace, 30);
    int nx = 0, ny = 0;
    scene.river->getNxNyNumber(nx, ny);
    std::vector<std::thread> strips;
    for (int t = 0; t < 4; ++t)
        strips.emplace_back(
            [&]
            {
                rendertest::TestRenderer r(8, 8);
                for (int i = 0; i < 20; ++i)
                    foam.prepare_to_draw(scene.river, r);
            });
    for (std::thread& strip : strips)
        strip.join();
    EXPECT_EQ(foam.get_first_trace_index(), 7);
    EXPECT_EQ(foam.get_river(), scene.river);
    const double along = (ny - 1) * scene.river->get_river_mesh_step();
    EXPECT_DOUBLE_EQ(foam.get_flow_rate(), along > 1e-12 ? 2 / along : 0.0);
}
