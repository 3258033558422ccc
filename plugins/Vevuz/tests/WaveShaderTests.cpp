#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Patterna/ValueNoise.h"
#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/WaveShaders.h"

#include "base/pstream.h"
#include "math/Vector2D.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using rivertest::RiverScene;

namespace
{
// A set whose every item adds the same wave: slopes (x, y) and height z.
class SteadyWaveSet : public RiverPerturbations
{
public:
    explicit SteadyWaveSet(const Vector3D& wave) : m_wave(wave) {}
    Vector3D add_perturbation(PerturbationItem*, const Vector2D&, const Vector2D&, double) override
    {
        return m_wave;
    }

private:
    Vector3D m_wave;
};

// A sample on flat water at (x, y, 0) with unit tangents along x and y.
SurfaceLocalParameters FlatWaterSample(double x, double y, float u, float v)
{
    SurfaceLocalParameters s;
    s.position = Vector3D(x, y, 0);
    s.normal = Vector3D(0, 0, 1);
    s.u = u;
    s.v = v;
    s.dPdu = Vector3D(3, 0, 0);
    s.dPdv = Vector3D(0, 2, 0);
    return s;
}

void ExpectSameSample(const SurfaceLocalParameters& a, const SurfaceLocalParameters& b)
{
    EXPECT_EQ(a.position.x, b.position.x);
    EXPECT_EQ(a.position.y, b.position.y);
    EXPECT_EQ(a.position.z, b.position.z);
    EXPECT_EQ(a.normal.x, b.normal.x);
    EXPECT_EQ(a.normal.y, b.normal.y);
    EXPECT_EQ(a.normal.z, b.normal.z);
}

// A perspective view: the eye 100 in front of a 40-unit-high window that
// is 200 pixels high, so one unit at distance 1 covers 100 x 200 / 40 = 500
// pixels.
ProjectorInfo WavePerspectiveView()
{
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(0, 1, 0)),
                    GViewportWindowInfo(Vector2D(-20, -20), Vector2D(40, 40)), 1, 100.0f);
    return ProjectorInfo(v, GPoint(200, 200));
}

// The river's own clock at t, with the movie controller out of the way.
void SetRiverTime(RiverSurface& river, double t)
{
    river.set_use_movie_ctrl(false);
    *river.get_time_ptr() = t;
}

// The three octaves written out from their description, independently of
// the shader's loop.
Vector2D TranscribedRippleGradient(double amp, double across, double along, long seed, double t,
                                   double u, double v)
{
    const double times[3] = {0.1 * t, 0.12 * t, 0.144 * t};
    const double spaces[3] = {1.0, 2.3, 5.29};
    const double amps[3] = {amp, amp * 0.7, amp * 0.49};
    Vector2D sum;
    for (int i = 0; i < 3; ++i)
    {
        double n = 0;
        Vector2D g;
        VNoise2D::get_value_and_grad(times[i], spaces[i] * u / across, spaces[i] * v / along, seed,
                                     n, g, 0);
        const double k = -amps[i] * n * (n * n + 1);
        sum.x += k * g.x;
        sum.y += k * g.y;
    }
    return sum;
}
} // namespace

// Bound to anything but a river the ripples shader declines and the
// perturbations shader passes; neither touches the sample.
TEST(WaveShaders, AnObjectThatIsNoRiverKeepsTheSample)
{
    RiverScene s;
    rendertest::TestRenderer r(16, 16);
    FlowingRipplesShader ripples;
    ExternalPerturbationsShader perturbations;
    ripples.prepare_to_draw(s.left, r);
    perturbations.prepare_to_draw(s.left, r);
    EXPECT_EQ(ripples.get_river(), nullptr);
    EXPECT_FALSE(perturbations.is_bound());

    const SurfaceLocalParameters before = FlatWaterSample(5, 6, 0.5f, 0.5f);
    SurfaceLocalParameters a = before, b = before;
    EXPECT_FALSE(ripples.doit(a, r));
    EXPECT_TRUE(perturbations.doit(b, r));
    ExpectSameSample(a, before);
    ExpectSameSample(b, before);
}

// A parallel view leaves the scale unset, the eye at the local origin and
// the weight 1 at every distance; a perspective view fades waves between
// 0.3 and 10 pixels.
TEST(WaveShaders, DetailWeightFollowsThePixelsAWaveCovers)
{
    RiverScene s;
    FlowingRipplesShader ripples;
    {
        rendertest::TestRenderer flat(64, 64);
        ripples.prepare_to_draw(s.river, flat);
        EXPECT_EQ(ripples.get_pixel_scale(), -1);
        EXPECT_EQ(ripples.get_eye_point().length(), 0);
        for (double d : {0.0, 1.0, 1e3, 1e9})
            EXPECT_EQ(ripples.detail_weight(d), 1.0) << d;
    }
    GRenderer deep;
    deep.setProjectorInfo(WavePerspectiveView());
    ripples.prepare_to_draw(s.river, deep);
    // 0.3 (4 + 5) = 2.7 units a wave, at 500 pixels a unit at distance 1.
    const double scale = 2.7 * 500;
    EXPECT_NEAR(ripples.get_pixel_scale(), scale, 1e-9);
    struct Case
    {
        double pixels, weight;
    };
    for (const Case& c : std::vector<Case>{{20, 1}, {10, 1}, {5.15, 0.5}, {0.3, 0}, {0.1, 0}})
        EXPECT_NEAR(ripples.detail_weight(scale / c.pixels), c.weight, 1e-12) << c.pixels;
}

// The ripples tilt the normal by the three octaves' gradient along the
// sample's unit tangents, scaled by the speed profile; a flat amplitude
// declines every sample.
TEST(WaveShaders, RipplesTiltTheNormalByThreeOctavesOfNoise)
{
    RiverScene s;
    s.river->set_ripples_amp(0.3);
    s.river->set_x_wave_length(6);
    s.river->set_y_wave_length(9);
    s.river->set_random_seed(4711);
    SetRiverTime(*s.river, 2.5);
    rendertest::TestRenderer r(16, 16);
    FlowingRipplesShader ripples;
    ripples.prepare_to_draw(s.river, r);
    EXPECT_NEAR(ripples.get_across_spacing(), 0.06, 1e-15);
    EXPECT_NEAR(ripples.get_along_spacing(), 0.009, 1e-15);

    const float u = 0.4f, v = 0.9f;
    SurfaceLocalParameters sample = FlatWaterSample(1, 2, u, v);
    ASSERT_TRUE(ripples.doit(sample, r));
    const double V = ripples.drifted_v(v);
    const Vector2D g = TranscribedRippleGradient(0.3, 0.06, 0.009, 4711, 2.5, u, V);
    const double k = s.river->getSpeedCoefficient(u);
    Vector3D expected(k * g.x, k * g.y, 1);
    expected.normalize();
    EXPECT_NEAR(sample.normal.x, expected.x, 1e-12);
    EXPECT_NEAR(sample.normal.y, expected.y, 1e-12);
    EXPECT_NEAR(sample.normal.z, expected.z, 1e-12);
    EXPECT_GT(std::hypot(g.x, g.y), 0.0);

    s.river->set_ripples_amp(0);
    ripples.prepare_to_draw(s.river, r);
    SurfaceLocalParameters calm = FlatWaterSample(1, 2, u, v);
    EXPECT_FALSE(ripples.doit(calm, r));
    ExpectSameSample(calm, FlatWaterSample(1, 2, u, v));
}

// The pattern drifts back by flow rate x time and is raised by whole
// units, never reduced above 1, however far the drift.
TEST(WaveShaders, RipplesDriftDownstreamByWholeUnits)
{
    RiverScene s;
    s.river->set_max_speed(s.river->getAverageLength()); // one unit of v a second
    rendertest::TestRenderer r(16, 16);
    FlowingRipplesShader ripples;
    struct Case
    {
        double time, v, drifted;
    };
    for (const Case& c : std::vector<Case>{{0, 1.5, 1.5},
                                           {0.25, 0.5, 0.25},
                                           {2.25, 0.5, 0.25},
                                           {3.0, 1.0, 0.0},
                                           {1e6 + 0.5, 0.75, 0.25}})
    {
        SetRiverTime(*s.river, c.time);
        ripples.prepare_to_draw(s.river, r);
        ASSERT_NEAR(ripples.get_flow_rate(), 1.0, 1e-12);
        EXPECT_NEAR(ripples.drifted_v(c.v), c.drifted, 1e-9) << c.time << " " << c.v;
    }
}

// The summed waves of the switched-on sets raise flat water and give the
// normal (w Sx, w Sy, 2) normalised; sets all off never bind; the first
// binding's time stays for the shader's life.
TEST(WaveShaders, PerturbationsRaiseAndTiltFlatWater)
{
    RiverScene s;
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    auto* on = new SteadyWaveSet(Vector3D(0.2, -0.4, 1.5));
    auto* off = new SteadyWaveSet(Vector3D(5, 5, 5));
    for (SteadyWaveSet* set : {on, off})
    {
        s.river->attach_behaviour(set);
        s.river->add_perturbation_set(set);
        set->add_ptb_item(Vector2D(150, -50), 10, 0);
        set->add_ptb_item(Vector2D(100, -30), 10, 0);
        set->set_on_off(0);
    }
    ASSERT_EQ(on->get_items().size(), 2u);
    rendertest::TestRenderer r(16, 16);
    {
        ExternalPerturbationsShader idle;
        idle.prepare_to_draw(s.river, r);
        EXPECT_FALSE(idle.is_bound());
        SurfaceLocalParameters sample = FlatWaterSample(150, -50, 0.5f, 0.5f);
        EXPECT_TRUE(idle.doit(sample, r));
        ExpectSameSample(sample, FlatWaterSample(150, -50, 0.5f, 0.5f));
    }

    on->set_on_off(1);
    SetRiverTime(*s.river, 3);
    ExternalPerturbationsShader shader;
    shader.prepare_to_draw(s.river, r);
    ASSERT_TRUE(shader.is_bound());
    SetRiverTime(*s.river, 7);
    shader.prepare_to_draw(s.river, r);
    EXPECT_EQ(shader.get_river_time(), 3);

    SurfaceLocalParameters sample = FlatWaterSample(150, -50, 0.5f, 0.5f);
    ASSERT_TRUE(shader.doit(sample, r));
    // Two items of (0.2, -0.4, 1.5); the parallel view draws in full.
    EXPECT_DOUBLE_EQ(sample.position.z, 3.0);
    Vector3D expected(0.4, -0.8, 2);
    expected.normalize();
    EXPECT_NEAR(sample.normal.x, expected.x, 1e-12);
    EXPECT_NEAR(sample.normal.y, expected.y, 1e-12);
    EXPECT_NEAR(sample.normal.z, expected.z, 1e-12);
}

// The shaders stand in the module's table under their own names and keep
// their type words through a record.
TEST(WaveShaders, RecordsRebuildEachShaderByItsClass)
{
    std::vector<std::unique_ptr<Shader>> shaders;
    shaders.emplace_back(new FlowingRipplesShader);
    shaders.emplace_back(new ExternalPerturbationsShader);
    shaders.emplace_back(new GeneralWaveShader);
    for (const std::unique_ptr<Shader>& shader : shaders)
    {
        ompstream os;
        os.writeStreamablePointer(shader.get(), true);
        impstream in(os.buffer(), os.length());
        GStreamable* back = in.readPointer();
        auto* copy = g_cast<Shader>(back);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->getMetaClass()->getName(), shader->getMetaClass()->getName());
        EXPECT_EQ(copy->getType(), shader->getType());
        GStreamable::destroy(back);
    }
    EXPECT_EQ(FlowingRipplesShader().getType(), Shader::BumpingShader);
    EXPECT_EQ(ExternalPerturbationsShader().getType(), Shader::MaterialShader);
}
