// The backward flow of a river's surf: the water lines it keeps, the wet
// sand it drapes on the beach, how the lines retreat and restart, and the
// smoothing of the ground under the surf with its undo.
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/WetSandBesideRiver.h"

#include "animation/MovieController.h"
#include "base/pstream.h"
#include "math/FMatrix.h"
#include "math/Math.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using rivertest::RiverScene;

namespace
{
// A river between shores along x at y = 0 and y = -100 whose beaches rise
// from 2 below the water in the middle to 0.5 above it at the shores; its
// surf breaks on both, and the movie runs from frame 0.
struct BeachRiver
{
    MovieController* before = MovieController::Get();
    MovieController movie;
    RiverScene s;
    ZMatrix* land = new ZMatrix(4, -50, -150, 25, 25);
    SurfOnRiverSurface* surf = new SurfOnRiverSurface;
    int nx = 0, ny = 0;
    BeachRiver()
    {
        MovieController::Set(&movie);
        for (int i = 0; i < land->get_nu(); ++i)
            for (int j = 0; j < land->get_nv(); ++j)
                land->set(i, j, float(0.05 * std::fabs(land->get_y((unsigned short)j) + 50) - 2));
        s.scene.insert(land);
        s.river->set_land(land);
        s.river->set_river_mesh_step(4);
        s.river->attach_modifier(surf);
        surf->set_overturn_dist(0.3);
        surf->set_breakers_appear(0.4);
        surf->set_garm_number(0);
        surf->set_wave_length(20);
        frame(0);
        s.river->getNxNyNumber(nx, ny);
    }
    ~BeachRiver() { MovieController::Set(before); }
    void frame(long f)
    {
        movie.setCurrentFrame(f, GAnimationTrack::Field(0), false);
        s.river->set_mesh_changed();
        s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    }
    WetSandBesideRiver& sand() { return *surf->get_wet_sand(); }
    std::vector<Vector3D> sand_vertices()
    {
        std::vector<Vector3D> v;
        for (long i = 0; i < sand().get_vertices_count(); ++i)
            v.push_back(sand().ivector(i));
        return v;
    }
};

bool SameVertices(const std::vector<Vector3D>& a, const std::vector<Vector3D>& b)
{
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3D)) == 0;
}

// A straight water line along x at y, one point per row, ten apart.
WetSandBesideRiver::WaterLine StraightLine(double y, int rows)
{
    WetSandBesideRiver::WaterLine line;
    for (int i = 0; i < rows; ++i)
        line.push_back({Vector3D(20 + 10.0 * i, y, double(i) / (rows - 1)), true});
    return line;
}
} // namespace

// The surf's run-up leaves a wet band under the landscape on both beaches;
// a band narrower than two columns builds no sand.
TEST(WetSand, TheSurfLeavesSandOnTheBeach)
{
    BeachRiver r;
    for (long f = 1; f <= 6; ++f)
        r.frame(f);
    WetSandBesideRiver& sand = r.sand();
    EXPECT_EQ(sand.get_owner(), r.land);
    EXPECT_GT(sand.get_faces_count(), 0);
    EXPECT_EQ(int(sand.inner_line().size()), r.ny);
    int wetRows = 0;
    for (size_t i = 0; i < sand.inner_line().size(); ++i)
        wetRows += sand.inner_line()[i].set && sand.outer_line()[i].set;
    EXPECT_GT(wetRows, r.ny / 2);
    for (long v = 0; v < sand.get_vertices_count(); ++v)
    {
        const Vector3D p = sand.ivector(v);
        if (p.z != 0)
            EXPECT_NEAR(p.z, r.land->make_z(p.x, p.y) + 0.1, 1e-5) << v;
    }

    BeachRiver narrow;
    narrow.surf->set_overturn_dist(1.5 / narrow.nx);
    narrow.surf->set_reset();
    for (long f = 1; f <= 3; ++f)
        narrow.frame(f);
    EXPECT_EQ(narrow.sand().get_faces_count(), 0);
}

// The first frame of the movie starts the lines afresh: going back to it
// gives the sand of a first run; a jump back replays the surf from the
// first frame, as a run through every frame does; the same scene and seed
// give the same sand on two runs.
TEST(WetSand, TheLinesRestartAtTheFirstFrame)
{
    BeachRiver stepped;
    for (long f = 1; f <= 8; ++f)
        stepped.frame(f);
    BeachRiver again;
    for (long f = 1; f <= 8; ++f)
        again.frame(f);
    EXPECT_TRUE(SameVertices(stepped.sand_vertices(), again.sand_vertices()));

    BeachRiver jumped;
    jumped.frame(12);
    jumped.frame(8); // back: replayed from frame 0
    EXPECT_EQ(jumped.surf->get_last_computed_frame(), 8);
    EXPECT_TRUE(SameVertices(stepped.sand_vertices(), jumped.sand_vertices()));

    BeachRiver first;
    const std::vector<Vector3D> atFirst = first.sand_vertices();
    stepped.frame(0);
    EXPECT_TRUE(SameVertices(atFirst, stepped.sand_vertices()));
}

// A frame's sand does not depend on what the thread drew before: the pass
// seeds the retreat itself.
TEST(WetSand, TheRetreatRepeatsForAFrame)
{
    BeachRiver r;
    r.sand().set_speed_var(1.5);
    std::vector<std::vector<Vector3D>> runs;
    for (long noise : {1L, 777L})
    {
        r.surf->set_reset();
        Math::SetRand(noise);
        r.surf->build_backward_flow(r.land, r.nx, r.ny, 3);
        runs.push_back(r.sand_vertices());
    }
    ASSERT_FALSE(runs[0].empty());
    EXPECT_TRUE(SameVertices(runs[0], runs[1]));
}

// Without variation every point of a straight, evenly sampled line
// retreats downhill by exactly the speed; a dry row keeps its slot empty
// and no strip touches it.
TEST(WetSand, LinesRetreatAndDryRowsLeaveGaps)
{
    ZMatrix land(4, -50, -150, 25, 25);
    for (int i = 0; i < land.get_nu(); ++i)
        for (int j = 0; j < land.get_nv(); ++j)
            land.set(i, j, float(0.1 * land.get_y((unsigned short)j)));
    WetSandBesideRiver sand;
    sand.set_landscape(&land);
    sand.set_speed(2);
    const int rows = 9, columns = 6;
    sand.inner_line() = StraightLine(0, rows);
    sand.outer_line() = StraightLine(-100, rows);
    const WetSandBesideRiver::WaterLine inner = sand.inner_line();
    sand.build_mesh(columns, rows, 12, 1);
    for (int i = 0; i < rows; ++i)
    {
        const Vector3D moved = sand.inner_line()[size_t(i)].p - inner[size_t(i)].p;
        EXPECT_NEAR(moved.x, 0, 1e-9) << i;
        EXPECT_NEAR(moved.y, -2, 1e-6) << i; // downhill is -y
    }
    EXPECT_EQ(sand.get_faces_count(), 2L * (columns - 1) * (rows - 1));

    sand.inner_line() = StraightLine(0, rows);
    sand.outer_line() = StraightLine(-100, rows);
    sand.outer_line()[3].set = false;
    sand.build_mesh(columns, rows, 12, 1);
    EXPECT_EQ(sand.get_faces_count(), 2L * (columns - 1) * (rows - 3));
    for (long f = 0; f < sand.get_faces_count(); ++f)
        for (short k = 0; k < 3; ++k)
            EXPECT_NE(sand.ivertex(f, k) / columns, 3) << f;
    for (long f = 0; f < sand.get_faces_count(); ++f)
    {
        const long rowA = sand.ivertex(f, 0) / columns;
        for (short k = 1; k < 3; ++k)
            EXPECT_LE(std::labs(sand.ivertex(f, k) / columns - rowA), 1) << f;
    }
}

// A change of the frame rate divides both speeds; writing empties the
// lines, so the next pass starts afresh.
TEST(WetSand, RescaleAndWriteKeepTheFlowConsistent)
{
    BeachRiver r;
    r.sand().set_speed(3);
    r.sand().set_speed_var(1);
    r.surf->rescale(2);
    EXPECT_EQ(r.sand().get_speed(), 1.5);
    EXPECT_EQ(r.sand().get_speed_var(), 0.5);
    ASSERT_FALSE(r.sand().inner_line().empty());
    ompstream written;
    r.sand().write(written);
    EXPECT_TRUE(r.sand().inner_line().empty());
    EXPECT_TRUE(r.sand().outer_line().empty());
    // A sand of its own (a project writes the landscape first).
    WetSandBesideRiver plain;
    plain.set_speed(1.5);
    plain.set_speed_var(0.5);
    ompstream os;
    plain.write(os);
    impstream is(os.buffer(), os.length());
    WetSandBesideRiver back;
    back.read(is);
    EXPECT_EQ(back.get_speed(), 1.5);
    EXPECT_EQ(back.get_speed_var(), 0.5);
    EXPECT_STREQ(back.get_label(), "Backward_Flow");
}

// The smoothing under the channel evens the ground by a 3 x 3 mean and is
// one step of the undo buffer back to the heights before.
TEST(WetSand, SmoothingTheSurfAreaUndoes)
{
    UndoBuffer undo;
    UndoBuffer* previous = UndoBuffer::Set(&undo);
    UndoBuffer::SetUndoBufferSize(10);
    BeachRiver r;
    for (int i = 0; i < r.land->get_nu(); ++i)
        for (int j = 0; j < r.land->get_nv(); ++j)
            r.land->set(i, j, float((i + j) % 2 ? 1.0 : -1.0));
    const FMatrix before = *static_cast<FMatrix*>(r.land);
    ASSERT_TRUE(r.surf->smooth_surf_area());
    // A node in the middle of the channel (x = 150, y = -50) is evened out,
    // one far outside it keeps its height.
    EXPECT_NEAR(r.land->get_z(8, 4), (8 + 4) % 2 ? 1.0 / 9 : -1.0 / 9, 1e-4);
    EXPECT_EQ(r.land->get_z(1, 15), before[1][15]);
    undo.Undo();
    for (int i = 0; i < r.land->get_nu(); ++i)
        for (int j = 0; j < r.land->get_nv(); ++j)
            ASSERT_EQ(r.land->get_z((unsigned short)i, (unsigned short)j), before[i][j]);
    undo.Redo();
    EXPECT_NEAR(r.land->get_z(8, 4), -1.0 / 9, 1e-4);
    UndoBuffer::Set(previous);
}

// The wet sand lies under the landscape but is shown and hidden with its
// river.
TEST(WetSand, TheSandFollowsTheRiversVisibility)
{
    BeachRiver r;
    ASSERT_EQ(r.sand().get_owner(), r.land);
    ASSERT_TRUE(r.sand().get_state(GResponder::sfVisible));
    r.s.river->hide();
    r.s.river->setVisibilityForWetSand();
    EXPECT_FALSE(r.sand().get_state(GResponder::sfVisible));
    r.s.river->show();
    r.s.river->setVisibilityForWetSand();
    EXPECT_TRUE(r.sand().get_state(GResponder::sfVisible));
}

// A project holding the landscape and the river with its surf reads back in
// either order with one wet sand under the landscape, which the surf points
// to and which goes with the landscape.
TEST(WetSand, AProjectReadsBackOneSand)
{
    for (bool landFirst : {true, false})
    {
        SCOPED_TRACE(landFirst);
        ompstream os;
        {
            BeachRiver r;
            for (long f = 1; f <= 3; ++f)
                r.frame(f);
            G3D_Object* first = landFirst ? static_cast<G3D_Object*>(r.land) : r.s.river;
            G3D_Object* second = landFirst ? static_cast<G3D_Object*>(r.s.river) : r.land;
            os.writeStreamablePointer(first, true);
            os.writeStreamablePointer(second, true);
        }
        impstream is(os.buffer(), os.length());
        GStreamable* a = is.readPointer();
        GStreamable* b = is.readPointer();
        auto* land = g_cast<ZMatrix>(landFirst ? a : b);
        auto* river = g_cast<RiverSurface>(landFirst ? b : a);
        ASSERT_TRUE(land && river);
        SurfOnRiverSurface* surf = river->get_surf();
        ASSERT_NE(surf, nullptr);
        ASSERT_NE(surf->get_wet_sand(), nullptr);
        EXPECT_EQ(surf->get_wet_sand()->get_owner(), land);
        GStreamable::destroy(river);
        GStreamable::destroy(land);
    }
}
