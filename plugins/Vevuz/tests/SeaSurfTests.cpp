// The surf of a sea and its breakers: how droplets fly, land, slide, float
// and fade, when spray is thrown, where the shore lies, which nodes the
// waves move, and how the breakers are caught up frame by frame.
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/SurfOnSea.h"
#include "plugins/Vevuz/WaterDroppletManager.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/Math.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

using rivertest::RiverScene;

namespace
{
// The module's surf state as a test leaves it: flat ground at 0 under the
// identity, the water far below, gravity 1.
struct SurfStateGuard
{
    ZMatrix ground{4, -100, -100, 25, 25};
    SurfModelState saved = SurfModelState::Get();
    explicit SurfStateGuard(double level = -100)
    {
        SurfModelState& s = SurfModelState::Get();
        s.ground = &ground;
        s.ground_to_world = s.world_to_ground = Matrix3D();
        s.water_level = level;
        s.gravity = 1;
        s.sliding_acceleration = 1;
    }
    ~SurfStateGuard() { SurfModelState::Get() = saved; }
};

// A manager whose eye at the origin looks along +x through a wide view.
void SeeEverything(WaterDroppletManager& m)
{
    m.eye_position = Vector3D(0, 0, 0);
    m.view_direction = Vector3D(1, 0, 0);
    GViewportInfo view(GViewportPlaneInfo(Vector3D(1, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 0, 1)),
                       GViewportWindowInfo(Vector2D(-10, -10), Vector2D(20, 20)), 1, 1.0f);
    view.setEyePosition(Vector3D(0, 0, 1));
    Projector camera;
    camera.setProjectorInfo(ProjectorInfo(view, GPoint(100, 100)));
    m.set_view_projector(camera);
}

// A sea between shores along x at y = 0 and y = -100, 300 long, on ground
// that rises towards the first shore: the water meets it at y = -20 (a
// fifth across), and rows before x = `pit` lie over a pit under water.
struct SeaScene
{
    RiverScene s;
    ZMatrix* land = new ZMatrix(4, -50, -150, 25, 25);
    SurfOnSea* surf;
    int nx = 0, ny = 0;
    explicit SeaScene(double pit = -1e9, SurfOnSea* made = nullptr)
        : surf(made ? made : new SurfOnSea)
    {
        for (int i = 0; i < land->get_nu(); ++i)
            for (int j = 0; j < land->get_nv(); ++j)
            {
                const double x = land->get_x((unsigned short)i), y = land->get_y((unsigned short)j);
                land->set(i, j, float(x < pit ? -10.0 : (y + 20) * 0.1));
            }
        s.scene.insert(land);
        s.river->set_land(land);
        s.river->set_use_movie_ctrl(false);
        s.river->attach_modifier(surf);
        surf->setEnable(0);
        s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
        s.river->getNxNyNumber(nx, ny);
        surf->setEnable(1);
    }
    // One frame at t on the flat mesh.
    void frame(double t)
    {
        *s.river->get_time_ptr() = t;
        s.river->set_mesh_changed();
        s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    }
    std::vector<Vector3D> vertices()
    {
        std::vector<Vector3D> v;
        for (long i = 0; i < s.river->get_vertices_count(); ++i)
            v.push_back(s.river->ivector(i));
        return v;
    }
};

// Stops at the n-th poll, counting the polls.
class CountingSurf : public SurfOnSea
{
public:
    int polls = 0;
    int stop_at = -1;

protected:
    bool interrupted() override { return ++polls == stop_at; }
};
} // namespace

// A droplet fades in over the first tenth of its life and out over the
// last 40 %: half its peak at e = 0.05 and e = 0.8, none after its life,
// when it is removed.
TEST(SeaBreakers, DropletsFadeInAndOut)
{
    WaterDroppletManager m;
    m.droplets().emplace_back(Vector3D(0, 0, 0), Vector3D(), 0.8, 1.0, 0.0, 100.0);
    WaterDropplet& d = m.droplets().back();
    EXPECT_EQ(d.get_opacity(), 0.01);
    for (double t : {5.0, 80.0})
    {
        d.check_opacity(t);
        EXPECT_NEAR(d.get_opacity(), 0.4, 1e-12) << t;
    }
    d.check_opacity(30);
    EXPECT_EQ(d.get_opacity(), 0.8);
    d.check_opacity(101);
    EXPECT_EQ(d.get_opacity(), 0.0);
    m.remove_faded();
    EXPECT_TRUE(m.droplets().empty());
}

// Spray is thrown only within 200 units of the eye, weakly near that
// reach; a count of 2 throws exactly two droplets, larger counts at most
// that many.
TEST(SeaBreakers, EmissionFollowsDistanceAndCount)
{
    SurfStateGuard state;
    WaterDroppletManager m;
    SeeEverything(m);
    m.phase_speed = 1;
    m.droplets_per_emission = 2;
    EXPECT_EQ(m.emit(Vector3D(200.5, 0, 0), Vector3D(1, 0, 0), 1, 0, 1, 0), 0);
    EXPECT_EQ(m.emit(Vector3D(199.5, 0, 0), Vector3D(1, 0, 0), 1, 0, 1, 0), 2);
    for (const WaterDropplet& d : m.droplets())
        EXPECT_LT(d.get_peak_opacity(), 1e-4);
    m.droplets().clear();
    EXPECT_EQ(m.emit(Vector3D(10, 0, 0), Vector3D(1, 0, 0), 1, 0, 1, 0), 2);
    EXPECT_GT(m.droplets().back().get_peak_opacity(), 0.9);
    m.droplets_per_emission = 7;
    Math::SetRand(3);
    for (int k = 0; k < 20; ++k)
    {
        const long before = long(m.droplets().size());
        const long after = m.emit(Vector3D(10, 0, 0), Vector3D(1, 0, 0), 1, 0, 1, 0);
        EXPECT_GE(after - before, 1);
        EXPECT_LE(after - before, 7);
    }
}

// Without bounce a droplet that reaches the ground lands 0.1 above it and
// slides at half its horizontal speed; one that slides below the water
// level floats 0.1 above it and drifts with the water level.
TEST(SeaBreakers, DropletsLandSlideAndFloat)
{
    SurfStateGuard state;
    WaterDropplet d(Vector3D(10, 10, 1), Vector3D(2, 0, 0), 1, 1, 0, 100);
    d.update(2); // z = 1 - 0.5 * 4
    ASSERT_LT(d.get_pos().z, 0);
    d.check_state(2, 0.5, 0);
    EXPECT_EQ(d.get_state(), WaterDropplet::kSliding);
    EXPECT_NEAR(d.get_pos().z, 0.1, 1e-9);
    EXPECT_NEAR(d.get_velocity().x, 1.0, 1e-12);
    EXPECT_EQ(d.get_velocity().z, 0.0);
    EXPECT_EQ(d.get_global_mtx().get_shift().z, d.get_pos().z);

    SurfModelState::Get().water_level = 0.5;
    d.check_state(2, 0.5, 0);
    EXPECT_EQ(d.get_state(), WaterDropplet::kFloating);
    EXPECT_NEAR(d.get_pos().z, 0.6, 1e-12);
    d.update(4);
    EXPECT_NEAR(d.get_pos().x, d.get_prev_pos(0).x + 2.0, 1e-9);
    EXPECT_EQ(d.get_pos().z, 0.5);
}

// A long run of spray over sloping ground with bounce: every droplet that
// was thrown is alive or was removed, every opacity and position stays
// sound, and the manager moves each droplet exactly as its own steps do
// one droplet after the other.
TEST(SeaBreakers, ASprayRunKeepsItsCount)
{
    SurfStateGuard state(-0.5);
    for (int i = 0; i < state.ground.get_nu(); ++i)
        for (int j = 0; j < state.ground.get_nv(); ++j)
            state.ground.set(i, j, float(0.02 * i * i - 0.3 * j));
    WaterDroppletManager m;
    SeeEverything(m);
    m.phase_speed = 0.8;
    m.emission_spread = 2;
    m.lift_sine = 0.5;
    m.bounce_factor = 0.6;
    m.droplet_life = 20;
    Math::SetRand(11);
    long emitted = 0, removed = 0;
    for (int t = 0; t < 80; ++t)
    {
        std::vector<WaterDropplet> alone = m.droplets();
        for (WaterDropplet& d : alone)
        {
            d.update(t);
            d.check_state(t, m.slide_factor, m.bounce_factor);
            d.check_opacity(t);
        }
        m.update_droplets(t);
        ASSERT_EQ(alone.size(), m.droplets().size());
        for (size_t k = 0; k < alone.size(); ++k)
        {
            const WaterDropplet &a = alone[k], &b = m.droplets()[k];
            ASSERT_TRUE(a.get_pos() == b.get_pos() && a.get_velocity() == b.get_velocity() &&
                        a.get_prev_pos(0) == b.get_prev_pos(0) &&
                        a.get_opacity() == b.get_opacity() && a.get_state() == b.get_state() &&
                        a.get_global_mtx().get_shift() == b.get_global_mtx().get_shift())
                << "droplet " << k << " of " << alone.size() << " at " << t;
        }
        const long before = long(m.droplets().size());
        m.remove_faded();
        removed += before - long(m.droplets().size());
        for (int k = 0; k < 3; ++k)
        {
            const long was = long(m.droplets().size());
            emitted +=
                m.emit(Vector3D(20 + 10 * k, 30, 2), Vector3D(0.6, -0.8, 0), 0.9, -0.1, 0.7, t) -
                was;
        }
        ASSERT_EQ(emitted - removed, long(m.droplets().size())) << t;
        for (const WaterDropplet& d : m.droplets())
        {
            ASSERT_GE(d.get_opacity(), 0.0);
            ASSERT_LE(d.get_opacity(), 1.0);
            ASSERT_TRUE(std::isfinite(d.get_pos().x) && std::isfinite(d.get_pos().y) &&
                        std::isfinite(d.get_pos().z));
        }
    }
    EXPECT_GT(removed, 0);
}

// The record keeps the breakers' settings; a count no record holds is
// refused with the stream error.
TEST(SeaBreakers, TheRecordReadsBack)
{
    SurfOnSea surf;
    surf.manager().droplet_size = 0.7;
    surf.manager().droplets_per_emission = 3;
    surf.manager().bounce_factor = 0.25;
    surf.manager().trail_length = 2.5;
    surf.harmonics = 5;
    surf.azimuth = 0.3;
    surf.seaward_decay = 12;
    ompstream os;
    surf.write(os);
    impstream is(os.buffer(), os.length());
    SurfOnSea back;
    back.read(is);
    EXPECT_EQ(back.manager().droplet_size, 0.7);
    EXPECT_EQ(back.manager().droplets_per_emission, 3);
    EXPECT_EQ(back.manager().bounce_factor, 0.25);
    EXPECT_EQ(back.manager().trail_length, 2.5);
    EXPECT_EQ(back.harmonics, 5);
    EXPECT_EQ(back.azimuth, 0.3);
    EXPECT_EQ(back.seaward_decay, 12);
    ASSERT_NE(back.manager().shader(), nullptr);

    const int32_t marker = 0x2468ace;
    surf.harmonics = marker;
    ompstream marked;
    surf.write(marked);
    std::vector<char> bytes(marked.buffer(), marked.buffer() + marked.length());
    auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const char*>(&marker),
                          reinterpret_cast<const char*>(&marker) + 4);
    ASSERT_NE(at, bytes.end());
    const int32_t huge = 0x7fffffff;
    std::memcpy(&*at, &huge, 4);
    impstream bad(bytes.data(), long(bytes.size()));
    SurfOnSea refused;
    EXPECT_THROW(refused.read(bad), InvalidPStream_Exception);
}

// The shore lies where the ground rises out of the water, a fifth across;
// rows over the pit find no shore and take the mean; a node at the mean
// limit is not damped, one beyond it is.
TEST(SeaSurf, ShoreLimitsFollowTheGround)
{
    SeaScene sea(100);
    sea.surf->seaward_decay = 1e9;
    sea.frame(0);
    const std::vector<double>& limits = sea.surf->shore_limits();
    ASSERT_EQ(int(limits.size()), sea.ny);
    const double mean = sea.surf->mean_shore_limit();
    EXPECT_NEAR(mean, 0.2, 0.02);
    for (int i = 0; i < sea.ny; ++i)
    {
        const double x = sea.s.river->ivector(long(i) * sea.nx).x;
        if (x < 80)
            EXPECT_EQ(limits[size_t(i)], mean) << i;
        else if (x > 120)
            EXPECT_NEAR(limits[size_t(i)], 0.2, 0.02) << i;
    }
}

// Endless fronts whether there are no harmonics or a front is longer than
// the sea; straight waves parallel to the shore at azimuth 0 (the heights
// do not change along it); an azimuth along the shore keeps the sea flat
// and finite.
TEST(SeaSurf, FrontsAndAzimuthShapeTheWaves)
{
    auto heights = [](auto setUp)
    {
        SeaScene sea;
        sea.surf->manager().breakers_enabled = 0;
        setUp(*sea.surf);
        sea.frame(7);
        return sea.vertices();
    };
    const std::vector<Vector3D> none = heights([](SurfOnSea& s) { s.harmonics = 0; });
    const std::vector<Vector3D> wide = heights([](SurfOnSea& s) { s.set_front_width(1000); });
    const std::vector<Vector3D> finite = heights([](SurfOnSea& s) { s.set_front_width(50); });
    ASSERT_EQ(none.size(), wide.size());
    int differ = 0;
    for (size_t v = 0; v < none.size(); ++v)
    {
        ASSERT_EQ(std::memcmp(&none[v], &wide[v], sizeof(Vector3D)), 0) << v;
        differ += none[v].z != finite[v].z;
    }
    EXPECT_GT(differ, 0);

    SeaScene sea;
    const int nx = sea.nx, ny = sea.ny;
    int lifted = 0;
    for (int i = 1; i < ny; ++i)
        for (int j = 0; j < nx; ++j)
        {
            EXPECT_NEAR(none[size_t(i) * nx + j].z, none[size_t(j)].z, 1e-9) << i << ", " << j;
            lifted += none[size_t(j)].z > 1e-6;
        }
    EXPECT_GT(lifted, 0);

    for (double degrees : {90.0, -90.0})
    {
        SCOPED_TRACE(degrees);
        const std::vector<Vector3D> flat =
            heights([&](SurfOnSea& s) { s.azimuth = degrees * std::numbers::pi / 180; });
        for (const Vector3D& p : flat)
        {
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            ASSERT_NEAR(p.z, 0.0, 1e-6);
        }
    }
}

// The breakers run continuously: the first frame starts them 30 frames
// before frame 0; a frame back restarts them there and simulates every
// frame up to the one shown (one poll each, then one per row of the full
// frame). Esc in the catch-up leaves them at the last frame simulated.
TEST(SeaSurf, BreakersCatchUpFromTheRunIn)
{
    auto* counting = new CountingSurf;
    SeaScene sea(-1e9, counting);
    sea.frame(10);
    EXPECT_EQ(counting->polls, 40 + sea.ny);
    EXPECT_EQ(counting->manager().last_simulated_time, 10);
    EXPECT_FALSE(counting->manager().restart);

    counting->polls = 0;
    sea.frame(11);
    EXPECT_EQ(counting->polls, sea.ny);

    counting->polls = 0;
    counting->stop_at = 5;
    sea.frame(9);
    EXPECT_EQ(counting->manager().last_simulated_time, -27);
    EXPECT_TRUE(counting->manager().restart);

    counting->polls = 0;
    counting->stop_at = -1;
    sea.frame(9);
    EXPECT_EQ(counting->polls, 39 + sea.ny);
    EXPECT_EQ(counting->manager().last_simulated_time, 9);
}

// The same sea and seed seen from the same camera give the same waves and
// the same spray on two runs.
TEST(SeaSurf, TheSameSeaRepeats)
{
    auto run = []
    {
        SeaScene sea;
        WorldViewPort port;
        GViewportInfo view(
            GViewportPlaneInfo(Vector3D(150, -50, 40), Vector3D(0, 0, -1), Vector3D(0, 1, 0)),
            GViewportWindowInfo(Vector2D(-100, -50), Vector2D(200, 100)), 1, 60.0f);
        view.setEyePosition(Vector3D(0, 0, 60));
        port.setProjectorInfo(ProjectorInfo(view, GPoint(320, 160)));
        sea.s.river->set_projector(&port);
        sea.surf->set_amplitude(1.5);
        sea.frame(12);
        std::vector<Vector3D> out = sea.vertices();
        for (const WaterDropplet& d : sea.surf->manager().droplets())
            out.push_back(d.get_pos());
        out.push_back(Vector3D(double(sea.surf->manager().droplets().size()), 0, 0));
        sea.s.river->set_projector(nullptr);
        return out;
    };
    const std::vector<Vector3D> a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_GT(a.back().x, 0);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3D)), 0);
}
