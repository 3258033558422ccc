#include "plugins/Cataract/RiverBCObject.h"
#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Cataract/WaterFall2Drawing.h"
#include "plugins/Cataract/psys/LandBCObject.h"

#include "animation/MovieController.h"
#include "app/commands/tests/CommandTestScene.h"
#include "base/GCollection.h"
#include "math/Math.h"
#include "plugins/Vevuz/MeshBuilder.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWaveKinds.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// A straight river along +x, 300 long and 100 wide (its right shore at
// y = -100), its water the plane z = 0; a movie controller and a waterfall
// whose waves and splashes always happen.
struct RiverCollStage : commandtest::SceneFixture
{
    MovieController* before = MovieController::Get();
    MovieController movie;
    GOwned<RiverSurface> river{new RiverSurface};
    std::unique_ptr<WaterFall2> fall;

    RiverCollStage()
    {
        UndoBuffer::SetUndoBufferSize(25);
        MovieController::Set(&movie);
        for (int i = 0; i <= 6; ++i)
        {
            river->get_left_spline().set_point(i, {50.0 * i, 0, 0});
            river->get_right_spline().set_point(i, {50.0 * i, -100, 0});
        }
        river->get_left_spline().coefficients();
        river->get_right_spline().coefficients();
        const int n = int(river->getAverageLength() / river->get_river_mesh_step() + 0.5) + 1;
        const MeshBuilder builder(river->get_left_spline(), river->get_right_spline(), n, 200.0);
        river->compute_left_shore(builder);
        river->compute_right_shore(builder);
        river->BuildRiverMesh(8, builder.count());
        fall = MakeFall();
    }
    ~RiverCollStage() override
    {
        fall.reset();
        MovieController::Set(before);
    }
    // A waterfall 5 above the middle of the river with a short run-in.
    std::unique_ptr<WaterFall2> MakeFall()
    {
        auto w = std::make_unique<WaterFall2>();
        w->set_loc_matr(Matrix3D::shift({150, -50, 5}) * w->get_loc_matr());
        w->m_psg.m_first_frame = -20;
        w->m_psg.m_psg_num = 10;
        w->m_wave_probability = 1;
        w->m_splash_probability = 1;
        return w;
    }
    void at(long frame) { movie.setCurrentFrame(frame, GAnimationTrack::Field(0)); }
};

BaseParticle RiverCollParticle(vec3f pos, vec3f vel)
{
    BaseParticle p;
    p.pos = pos;
    p.vel = vel;
    p.size = 1;
    return p;
}
} // namespace

// The object adds its waves to the river while it lives; every impact into
// the water of a computation offers one wave source and throws one splash
// reflected off the water, a drawing pass none; the slow sink, the fast
// bounce; the clock's frames forget what was made from them on.
TEST_F(RiverCollStage, ImpactsMakeWavesAndSplashesAndSlowParticlesSink)
{
    WaterFall2& w = *fall;
    w.m_wave_radius = 2;
    auto object = std::make_unique<RiverBCObject>(&w, river.get());
    CircularWavesOnRiver* waves = object->waves();
    ASSERT_NE(waves, nullptr);
    EXPECT_EQ(river->get_perturbation_sets(), std::vector<RiverPerturbations*>{waves});
    object->update_transform(0);
    const vec3f up{0, 0, 1};

    struct Case
    {
        const char* name;
        float time;
        vec3f vel;
        bool drawing;
        bool sinks;
        size_t waves, splashes; // totals after the impact
    };
    const std::vector<Case> cases = {
        {"fast into the water", 1.0f, {3, 0, -10}, false, false, 1, 1},
        {"slow into the water", 3.0f, {0, 1, -3}, false, true, 2, 2},
        {"fast while drawing", 3.5f, {0, 0, -10}, true, false, 2, 2},
        {"slow while drawing", 3.5f, {0, 0, -1}, true, true, 2, 2},
        {"leaving the water", 3.5f, {0, 0, 1}, false, false, 2, 2},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        BaseParticle p = RiverCollParticle({0, 0, -5}, k.vel);
        // The emitter's sequence of the thread is left where it was.
        Math::SetRand(1234);
        const double next = Math::Rand();
        Math::SetRand(1234);
        EXPECT_EQ(object->absorbs(k.time, p, dot(k.vel, up), up, k.drawing), k.sinks);
        EXPECT_EQ(Math::Rand(), next);
        EXPECT_EQ(waves->get_items().size(), k.waves);
        EXPECT_EQ(w.splashes().size(), k.splashes);
    }
    // The wave starts at the impact's frame with the radius by the size;
    // the splash leaves with 0.9 of the normal speed.
    EXPECT_DOUBLE_EQ(waves->get_items()[0].start_time, 25.0);
    EXPECT_DOUBLE_EQ(waves->get_items()[0].radius, 2.0);
    EXPECT_EQ(w.splashes()[0].velocity, (vec3f{3, 0, 9}));

    object->reset_to_frame(50); // 2 s
    EXPECT_EQ(waves->get_items().size(), 1u);
    ASSERT_EQ(w.splashes().size(), 1u);
    EXPECT_EQ(w.splashes()[0].time, 1.0f);

    object.reset();
    EXPECT_TRUE(river->get_perturbation_sets().empty());
}

// Downward through the plane is a crossing at the linear fraction, upward
// or along it none; within the contact distance above it a contact. The
// water lies 5 below the waterfall, in whose frame the particles move.
TEST_F(RiverCollStage, CrossingsOnlyDownwardThroughTheWater)
{
    RiverBCObject object(fall.get(), river.get());
    object.update_transform(0);
    struct Case
    {
        const char* name;
        float from_z, to_z;
        int modes, want;
        float t;
    };
    const std::vector<Case> cases = {
        {"down through", 3, -1, kBCSeekBoth, kBCCrossing, 0.75f},
        {"down onto", 2, 0, kBCSeekCrossing, kBCCrossing, 1.0f},
        {"up through", -1, 3, kBCSeekBoth, kBCNothing, 0},
        {"along the plane", 0, 0, kBCSeekCrossing, kBCNothing, 0},
        {"above within the distance", 3, 0.25f, kBCSeekBoth, kBCContact, 0.25f},
        {"above beyond the distance", 3, 1.5f, kBCSeekBoth, kBCNothing, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        float t = -1;
        vec3f push, n;
        ASSERT_EQ(object.intersect(1.0f, RiverCollParticle({10, -20, k.from_z - 5}, {}),
                                   RiverCollParticle({12, -20, k.to_z - 5}, {}), t, push, n,
                                   k.modes),
                  k.want);
        if (k.want != kBCNothing)
        {
            EXPECT_FLOAT_EQ(t, k.t);
            EXPECT_EQ(n, (vec3f{0, 0, 1}));
        }
    }
}

// A river destroyed before the object leaves nothing to take the waves off.
TEST_F(RiverCollStage, ARiverGoneFirstIsLeftAlone)
{
    auto object = std::make_unique<RiverBCObject>(fall.get(), river.get());
    river.reset();
    EXPECT_EQ(object->waves(), nullptr);
    object.reset();
}

namespace
{
void RiverCollExpectSame(const ParticleArray& got, const ParticleArray& want)
{
    ASSERT_EQ(got.count, want.count);
    for (int32_t i = 0; i < got.count; ++i)
        EXPECT_EQ(std::memcmp(&got.records[i], &want.records[i], sizeof(BaseParticle)), 0)
            << "particle " << i;
}

bool RiverCollSameSplashes(const WaterFall2& a, const WaterFall2& b)
{
    if (a.splashes().size() != b.splashes().size())
        return false;
    for (size_t i = 0; i < a.splashes().size(); ++i)
        if (std::memcmp(&a.splashes()[i], &b.splashes()[i], sizeof(WF2Splash)) != 0)
            return false;
    return true;
}
} // namespace

// A waterfall over the river makes waves and splashes from its computation;
// computing frame 30, drawing it, and then computing 20 gives what a fresh
// computation of 20 gives, particles and splashes alike.
TEST_F(RiverCollStage, AFallIntoTheRiverRecomputesTheSame)
{
    WaterFall2& w = *fall;
    w.set_river(river.get());
    at(30);
    ASSERT_FALSE(w.recalc());
    ASSERT_NE(dynamic_cast<RiverBCObject*>(w.m_psys.bc_objects.first()), nullptr);
    ASSERT_FALSE(w.splashes().empty());
    // Drawing in between makes no waves or splashes and moves nothing.
    const size_t splashes = w.splashes().size();
    ASSERT_FALSE(w.prepare_drawing());
    ASSERT_NE(w.prepared_drawing(), nullptr);
    EXPECT_FALSE(w.prepared_drawing()->pieces.empty());
    EXPECT_EQ(w.splashes().size(), splashes);
    at(20);
    ASSERT_FALSE(w.recalc());
    for (const WF2Splash& s : w.splashes())
        EXPECT_LE(s.time, 20.0f / 25);

    std::unique_ptr<WaterFall2> fresh = MakeFall();
    fresh->set_river(river.get());
    ASSERT_FALSE(fresh->recalc());
    RiverCollExpectSame(fresh->m_state, w.m_state);
    EXPECT_TRUE(RiverCollSameSplashes(*fresh, w));
    const CircularWavesOnRiver* waves =
        static_cast<RiverBCObject*>(w.m_psys.bc_objects.first())->waves();
    ASSERT_NE(waves, nullptr);
    EXPECT_FALSE(waves->get_items().empty());
}

// A waterfall falling on a tilted terrain builds the terrain's collision
// object and keeps its particles on or above the bilinear surface; asking
// for the same frame again computes nothing and rebuilds nothing.
TEST_F(RiverCollStage, AFallOntoTerrainStaysOnItsSurface)
{
    GOwned<ProjectableMesh> land(new ProjectableMesh(33, 33, 0, 0, 10, 10));
    auto height = [](double i) { return 0.5 * i; };
    for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j)
            land->set(i, j, float(height(i)));
    land->reset_bounding_box();
    WaterFall2& w = *fall;
    w.set_loc_matr(Matrix3D::shift({0, 0, 15}) * w.get_loc_matr());  // (150, -50, 20)
    w.set_loc_matr(Matrix3D::shift({0, 150, 0}) * w.get_loc_matr()); // over the land
    GCollection in(10, 10, false);
    in.insert(land.get());
    w.set_BC_objects(&in);
    at(20);
    ASSERT_FALSE(w.recalc());
    ASSERT_NE(dynamic_cast<LandBCObject*>(w.m_psys.bc_objects.first()), nullptr);
    EXPECT_EQ(w.m_psys.bc_objects.count(), 1);
    ASSERT_GT(w.m_state.count, 0);
    int landed = 0;
    for (int32_t k = 0; k < w.m_state.count; ++k)
    {
        const vec3f p = w.m_state.records[k].pos;
        const double x = p.x + 150, y = p.y + 100, z = p.z + 20;
        if (x < 0 || x > 320 || y < 0 || y > 320)
            continue;
        const double below = height(x / 10);
        EXPECT_GE(z, below - 1e-3) << "particle " << k;
        landed += z < below + 1;
    }
    EXPECT_GT(landed, 0);

    std::vector<WF2Particle> before(w.m_state.records, w.m_state.records + w.m_state.count);
    ASSERT_FALSE(w.recalc());
    EXPECT_FALSE(w.getRebuild());
    ASSERT_EQ(size_t(w.m_state.count), before.size());
    EXPECT_EQ(std::memcmp(w.m_state.records, before.data(), sizeof(WF2Particle) * before.size()),
              0);
}
