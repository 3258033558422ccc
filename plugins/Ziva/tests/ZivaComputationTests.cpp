// The rain's computation: where and how the emitter makes particles, the
// caches and the run-up, what each collision object does to drops and
// flakes, and the waves a bound river takes.
#include "plugins/Ziva/tests/ZivaStage.h"

#include "plugins/Ziva/Ziva.h"
#include "plugins/Ziva/ZivaRiverBCObject.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWaveKinds.h"

#include "image/GTools.h"
#include "math/Math.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/lines/GPolyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using zivatest::Stage;

namespace
{
Polyangle* RainRegion(double u0, double v0, double u1, double v1)
{
    auto* p = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& v :
         {Vector2D(u0, v0), Vector2D(u1, v0), Vector2D(u1, v1), Vector2D(u0, v1)})
        p->add_point_data(v);
    return p;
}

// The particles of one emitted frame, drawn straight from the emitter.
std::vector<ZivaParticle> RainBirths(Ziva& rain, int n)
{
    rain.m_psg.update_areas(true);
    rain.m_psg.count(0);
    std::vector<ZivaParticle> out;
    for (int i = 0; i < n; ++i)
    {
        ZivaParticle p;
        if (rain.m_psg.init(p) >= 0)
            out.push_back(p);
    }
    return out;
}

std::vector<ZivaParticle> RainCache(const ZivaParticleArray& a)
{
    return std::vector<ZivaParticle>(a.records, a.records + a.count);
}

bool SameRainParticle(const ZivaParticle& a, const ZivaParticle& b)
{
    return std::memcmp(&a, &b, sizeof(ZivaParticle)) == 0;
}
} // namespace

using ZivaComputation = Stage;

// On a plane of 200 x 100: anywhere without areas or with only full ones,
// only inside a drawn area otherwise; an area that holds no point of the
// plane gives up every particle after a bounded number of draws.
TEST_F(ZivaComputation, TheEmitterPlacesParticlesInTheAreasDrawnOnThePlane)
{
    struct Case
    {
        const char* what;
        std::vector<std::array<double, 4>> areas;
        double x0, y0, x1, y1; // where particles may start
        bool born;
    } cases[] = {
        {"no areas", {}, -100, -50, 100, 50, true},
        {"one area", {{0.2, 0.5, 0.4, 0.9}}, -60, 0, -20, 40, true},
        {"only a full area", {{0, 0, 1, 1}}, -100, -50, 100, 50, true},
        {"an area off the plane", {{1.5, 1.5, 2, 2}}, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ziva rain;
        rain.assign_loc_matr(Matrix3D::scale(200, 100, 1));
        AreaEditBehaviour::convert_into_areaeditable(&rain);
        ASSERT_TRUE(rain.get_areas_list());
        for (const auto& a : c.areas)
            rain.get_areas_list()->insert_area(new Area(RainRegion(a[0], a[1], a[2], a[3])));
        const std::vector<ZivaParticle> born = RainBirths(rain, 2000);
        if (!c.born)
        {
            EXPECT_TRUE(born.empty());
            EXPECT_EQ(rain.m_psg.take_unplaced(), 2000);
            continue;
        }
        ASSERT_EQ(born.size(), 2000u);
        float lo_x = 1e9f, hi_x = -1e9f, lo_y = 1e9f, hi_y = -1e9f;
        for (const ZivaParticle& p : born)
        {
            lo_x = std::min(lo_x, p.pos.x);
            hi_x = std::max(hi_x, p.pos.x);
            lo_y = std::min(lo_y, p.pos.y);
            hi_y = std::max(hi_y, p.pos.y);
            EXPECT_EQ(p.pos.z, 0.0f);
        }
        // Inside the bounds (the outline's test is in floats) and spread
        // over them.
        const double slack_x = (c.x1 - c.x0) / 50, slack_y = (c.y1 - c.y0) / 50;
        const double edge = 0.05;
        EXPECT_GE(lo_x, c.x0 - edge);
        EXPECT_LE(hi_x, c.x1 + edge);
        EXPECT_GE(lo_y, c.y0 - edge);
        EXPECT_LE(hi_y, c.y1 + edge);
        EXPECT_LT(lo_x, c.x0 + slack_x);
        EXPECT_GT(hi_x, c.x1 - slack_x);
        EXPECT_LT(lo_y, c.y0 + slack_y);
        EXPECT_GT(hi_y, c.y1 - slack_y);
    }
}

// A computation over an area that holds no point of the plane ends, with
// no particle born.
TEST_F(ZivaComputation, AnAreaOffThePlaneEndsTheComputationWithNoBirths)
{
    auto rain = Stage::Rain(0, 0, 50, 200);
    AreaEditBehaviour::convert_into_areaeditable(rain.get());
    rain->get_areas_list()->insert_area(new Area(RainRegion(2, 2, 2.5, 2.5)));
    at(2);
    EXPECT_FALSE(rain->recalc());
    EXPECT_EQ(rain->m_state.frame, 2);
    EXPECT_EQ(rain->m_state.count, 0);
}

// Directions, speeds, sizes, attitudes and spins of the draws.
TEST_F(ZivaComputation, TheDrawsGiveTheDirectionsSpeedsAndAxesAsked)
{
    Ziva rain;
    rain.m_psg_v0 = 1;
    rain.m_psg_dv0 = 3;
    rain.m_psg_msv = 0.25f;
    rain.m_psg_w0 = 90;
    rain.m_psg_dw0 = 30;
    const std::vector<ZivaParticle> born = RainBirths(rain, 10000);
    ASSERT_EQ(born.size(), 10000u);
    // Speeds uniform in [0, 4]: Kolmogorov-Smirnov at the 1 % level.
    std::vector<double> speeds;
    for (const ZivaParticle& p : born)
    {
        // An angle variation of 0: straight down the local -z.
        EXPECT_EQ(p.vel.x, 0.0f);
        EXPECT_EQ(p.vel.y, 0.0f);
        EXPECT_LE(p.vel.z, 0.0f);
        speeds.push_back(-double(p.vel.z));
        EXPECT_GE(p.size, 0.25f);
        EXPECT_LE(p.size, 1.0f);
        const float* q = p.orientation;
        EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1, 1e-5);
        for (float c : {q[1], q[2], q[3], p.spin_axis.x, p.spin_axis.y, p.spin_axis.z})
            EXPECT_GE(c, 0.0f) << "the random axes lie in the positive octant";
        EXPECT_GE(p.spin, float(60 * M_PI / 180) - 1e-5f);
        EXPECT_LE(p.spin, float(120 * M_PI / 180) + 1e-5f);
    }
    std::sort(speeds.begin(), speeds.end());
    double d = 0;
    const double n = double(speeds.size());
    for (size_t i = 0; i < speeds.size(); ++i)
    {
        const double f = std::clamp(speeds[i] / 4, 0.0, 1.0);
        d = std::max({d, std::fabs(double(i + 1) / n - f), std::fabs(f - double(i) / n)});
    }
    EXPECT_LT(d, 1.63 / std::sqrt(n));
    EXPECT_GT(speeds.back(), 3.9);

    // A spread of 60 degrees: every direction within 30 degrees of -z.
    rain.m_psg_a0 = 60;
    rain.m_psg_dv0 = 0;
    for (const ZivaParticle& p : RainBirths(rain, 500))
    {
        const double s = std::sqrt(dot(p.vel, p.vel));
        EXPECT_NEAR(s, 1, 1e-5);
        EXPECT_GE(-p.vel.z / s, std::cos(M_PI / 6) - 1e-6);
    }
}

// The run-up, the caches and the return to the current frame.
TEST_F(ZivaComputation, TheCachesGiveTheSameParticlesAndTheRainEndsAtTheCurrentFrame)
{
    auto rain = Stage::Rain(0, 0, 5000, 200);
    rain->m_last_frame = 6;
    rain->m_psg_num_track.insert_key(new GDoubleAnimatableParameter(0, 20));
    rain->m_psg_num_track.insert_key(new GDoubleAnimatableParameter(20, 40));
    at(12);
    ASSERT_FALSE(rain->recalc());
    EXPECT_EQ(rain->m_start_state.frame, 0);
    EXPECT_EQ(rain->m_state.frame, 12);
    EXPECT_EQ(rain->m_psg_num, 32) << "the rain is left at the current frame";
    const std::vector<ZivaParticle> first = RainCache(rain->m_state);
    ASSERT_FALSE(first.empty());

    // Again from empty caches: the very same particles.
    rain->rebuild();
    ASSERT_FALSE(rain->recalc());
    const std::vector<ZivaParticle> again = RainCache(rain->m_state);
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(SameRainParticle(again[i], first[i])) << i;

    // Past the last frame nothing is born, and what was born falls on.
    at(16);
    ASSERT_FALSE(rain->recalc());
    ASSERT_EQ(size_t(rain->m_state.count), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_LT(rain->m_state.records[i].pos.z, first[i].pos.z) << i;

    // Back in time: from the start cache again.
    at(12);
    ASSERT_FALSE(rain->recalc());
    const std::vector<ZivaParticle> back = RainCache(rain->m_state);
    ASSERT_EQ(back.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(SameRainParticle(back[i], first[i])) << i;
}

TEST_F(ZivaComputation, AFirstFrameOfZeroOrLaterMakesNoRunUp)
{
    for (int first : {0, 3})
    {
        SCOPED_TRACE(first);
        auto rain = Stage::Rain(0, 0, 5000, 200);
        rain->m_first_frame = first;
        at(0);
        ASSERT_FALSE(rain->recalc());
        EXPECT_EQ(rain->m_start_state.frame, 0);
        EXPECT_EQ(rain->m_start_state.count, 0);
        at(5);
        ASSERT_FALSE(rain->recalc());
        EXPECT_EQ(rain->m_state.count, 20 * (5 - first));
    }
}

// Drops bounce or settle on a mesh and flakes die there; both die on the
// terrain and in the river.
TEST_F(ZivaComputation, EachCollisionObjectTakesOrKeepsDropsAndFlakes)
{
    GOwned<BilinearMesh> mesh = zivatest::FlatMesh();
    GOwned<ProjectableMesh> land = zivatest::FlatTerrain();
    GOwned<RiverSurface> river = zivatest::StraightRiver();
    enum Target
    {
        kMesh,
        kLand,
        kRiver
    };
    struct Case
    {
        const char* what;
        int mode;
        Target target;
        bool survive;
    } cases[] = {
        {"a drop on a mesh", 0, kMesh, true},       {"a flake on a mesh", 1, kMesh, false},
        {"a drop on the terrain", 0, kLand, false}, {"a flake on the terrain", 1, kLand, false},
        {"a drop in the river", 0, kRiver, false},  {"a flake in the river", 1, kRiver, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto rain = Stage::Rain(150, -50, 40, 80);
        rain->m_psys.mode = c.mode;
        rain->m_last_frame = -10;
        if (c.target == kMesh)
            Stage::Collide(*rain, mesh.get());
        else if (c.target == kLand)
            Stage::Collide(*rain, land.get());
        else
            rain->set_river(river.get());
        at(150);
        ASSERT_FALSE(rain->recalc());
        if (!c.survive)
        {
            EXPECT_EQ(rain->m_state.count, 0);
            continue;
        }
        ASSERT_EQ(rain->m_state.count, 20);
        for (int32_t i = 0; i < rain->m_state.count; ++i)
        {
            const vec3f& p = rain->m_state.records[i].pos;
            EXPECT_GT(p.z, -40.5f) << "fell through the mesh";
            EXPECT_LT(p.z, -35.0f) << "never reached it";
        }
    }
}

// With a wave probability of 1 every drop into the river makes one wave
// source: the births less the live particles.
TEST_F(ZivaComputation, EveryDropIntoTheRiverRingsIt)
{
    GOwned<RiverSurface> river = zivatest::StraightRiver();
    auto rain = Stage::Rain(150, -50, 40, 40);
    rain->m_wave_probability = 1;
    rain->m_wave_radius = 2;
    rain->m_last_frame = 2;
    rain->set_river(river.get());
    at(6);
    ASSERT_FALSE(rain->recalc());
    ASSERT_EQ(river->get_perturbation_sets().size(), 1u);
    auto* waves = dynamic_cast<CircularWavesOnRiver*>(river->get_perturbation_sets()[0]);
    ASSERT_TRUE(waves);
    const int births = 20 * (2 - (-10) + 1);
    EXPECT_GT(waves->get_items().size(), 0u);
    EXPECT_EQ(int(waves->get_items().size()), births - rain->m_state.count);

    // Met while drawing, or moving away from the water: it dies, no wave.
    ZivaRiverBCObject object(rain.get(), river.get());
    object.update_transform(6);
    BaseParticle p;
    p.size = 1;
    const size_t before = object.waves()->get_items().size();
    EXPECT_TRUE(object.absorbs(1, p, -5, {0, 0, 1}, true));
    EXPECT_TRUE(object.absorbs(1, p, 5, {0, 0, 1}, false));
    EXPECT_EQ(object.waves()->get_items().size(), before);
    EXPECT_TRUE(object.absorbs(1, p, -5, {0, 0, 1}, false));
    EXPECT_EQ(object.waves()->get_items().size(), before + 1);
    EXPECT_DOUBLE_EQ(object.waves()->get_items().back().radius, 2.0);
}

// The waves draw from a generator of their own: drops that survive a frame
// in which others rang the river are the drops of a rain without a river.
TEST_F(ZivaComputation, WavesLeaveTheEmittersDrawsAlone)
{
    GOwned<RiverSurface> river = zivatest::StraightRiver();
    auto make = [&](bool with_river)
    {
        auto rain = Stage::Rain(150, -50, 1, 80);
        rain->m_first_frame = 0;
        rain->m_last_frame = 0;
        rain->m_psg_num = 200;
        rain->m_grav = 0;
        rain->m_psg_dv0 = 100;
        rain->m_psys.contact_distance = 0.001f;
        rain->m_wave_probability = 1;
        if (with_river)
            rain->set_river(river.get());
        return rain;
    };
    auto wet = make(true), dry = make(false);
    at(1);
    ASSERT_FALSE(wet->recalc());
    ASSERT_FALSE(dry->recalc());
    const std::vector<ZivaParticle> survivors = RainCache(wet->m_state);
    const std::vector<ZivaParticle> all = RainCache(dry->m_state);
    ASSERT_EQ(all.size(), 200u);
    ASSERT_GT(survivors.size(), 10u);
    ASSERT_LT(survivors.size(), 190u);
    size_t k = 0;
    for (const ZivaParticle& s : survivors)
    {
        while (k < all.size() && !SameRainParticle(all[k], s))
            ++k;
        ASSERT_LT(k, all.size()) << "a survivor the dry rain never made";
        ++k;
    }
}

// Flakes turn by their spin and their attitudes stay unit quaternions.
TEST_F(ZivaComputation, FlakeAttitudesStayUnit)
{
    auto rain = Stage::Rain(0, 0, 5000, 200);
    rain->m_psys.mode = 1;
    rain->m_psg_w0 = 400;
    rain->m_psg_dw0 = 300;
    at(20);
    ASSERT_FALSE(rain->recalc());
    ASSERT_GT(rain->m_state.count, 0);
    for (int32_t i = 0; i < rain->m_state.count; ++i)
    {
        const float* q = rain->m_state.records[i].orientation;
        EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1, 1e-4) << i;
    }
}

// Esc during a computation stops it: the cache being computed is emptied
// and the next computation starts again.
TEST_F(ZivaComputation, EscStopsTheComputationAndEmptiesItsCache)
{
    auto rain = Stage::Rain(0, 0, 5000, 200);
    at(5);
    GTools::Interrupt();
    EXPECT_TRUE(rain->recalc());
    EXPECT_EQ(rain->m_start_state.frame, ZivaParticleArray::kNoFrame);
    EXPECT_FALSE(GTools::InterruptedByKey()) << "the interruption is reset";
    EXPECT_FALSE(rain->recalc());
    EXPECT_EQ(rain->m_state.frame, 5);
    EXPECT_EQ(rain->m_state.count, 20 * 15);
}
