#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/FoamShader.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWaveKinds.h"
#include "plugins/Vevuz/WakeTraceOnRiver.h"

#include "animation/GMatrix3DAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using rivertest::RiverScene;

namespace
{
// A 4 x 2 x 1 boat keyed to move from x0 at frame 0 to x1 at frame 100
// along y = -50, its centre at its origin.
class WakeBoat : public RenderableObject
{
public:
    WakeBoat(double x0, double x1)
    {
        set_center(Vector3D(0, 0, 0));
        for (long f : {0L, 100L})
        {
            get_rot_scale_track().insert_key(new GMatrix3DAnimatableParameter(f, Matrix3D()));
            get_position_track().insert_key(
                new GVector3DAnimatableParameter(f, Vector3D(x0 + (x1 - x0) * f / 100.0, -50, 0)));
        }
    }
    GBox bounding_box() override
    {
        return GBox(Vector3D(-2, -1, 0), Vector3D(4, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 1));
    }
};

// The rings of the wake as the test sums them: bound to the river without
// being attached.
class BoundRings : public CircularWavesOnRiver
{
public:
    BoundRings(const WakeTraceOnRiver& w, RiverSurface* river)
        : CircularWavesOnRiver(w.get_amplitude(), w.get_wave_speed(), w.get_wave_length(),
                               w.get_generation_period(), 10000, w.get_ignore_flow())
    {
        m_river = river;
        set_what_from(kSuppliedItems);
    }
};

// A river with an area behaviour, its mesh built, a boat going downstream
// and a wake of that boat, not yet attached.
struct WakeRiver
{
    RiverScene s;
    WakeBoat* boat = new WakeBoat(20, 220);
    WakeTraceOnRiver* wake = new WakeTraceOnRiver;
    int nx = 0, ny = 0;
    explicit WakeRiver(bool areas = true)
    {
        s.scene.insert(boat);
        if (areas)
            s.river->attach_behaviour(new MeshAreaBehaviour(new AreaCollection, 0));
        s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
        s.river->getNxNyNumber(nx, ny);
        s.river->set_use_movie_ctrl(false);
        wake->set_boat(boat);
    }
    void attach() { s.river->attach_modifier(wake); }
    void at_frame(double t) { *s.river->get_time_ptr() = t; }
    std::vector<double> heights() const
    {
        std::vector<double> z;
        for (long i = 0; i < s.river->get_vertices_count(); ++i)
            z.push_back(s.river->ivector(i).z);
        return z;
    }
};

std::string WakeRecord(GStreamable* object)
{
    ompstream os;
    os.writeStreamablePointer(object, true);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

// At frame 0 nothing is emitted and the mesh keeps its heights; later every
// n-th past frame emits, and each vertex rises by the rings of exactly
// those frames, summed as the test transcribes them.
TEST(WakeTrace, EveryNthPastFrameEmits)
{
    WakeRiver r;
    r.attach();
    ASSERT_GT(r.nx, 1);
    ASSERT_GT(r.ny, 1);
    const std::vector<double> flat = r.heights();
    r.at_frame(0);
    r.wake->do_apply();
    EXPECT_EQ(r.heights(), flat);

    // Rings faster than the flow, spreading 4 a frame.
    r.wake->set_wave_speed(4);
    r.wake->set_wave_length(6);
    const long T = 12;
    for (int every : {1, 5})
    {
        SCOPED_TRACE(every);
        for (long i = 0; i < r.s.river->get_vertices_count(); ++i)
            r.s.river->ivector(i).z = flat[size_t(i)];
        r.wake->set_every_nth(every);
        r.at_frame(double(T));
        r.wake->do_apply();
        ASSERT_EQ(r.wake->get_boat_trace().get_number_points(), T + 1);

        BoundRings rings(*r.wake, r.s.river);
        const Matrix3D m = r.s.river->make_local();
        const GBox box = r.boat->bounding_box();
        const double size =
            0.15 * ((m * r.boat->make_global()) & (box.getX() + box.getY() + box.getZ())).length();
        int moved = 0;
        for (long g = 0; g < r.s.river->get_vertices_count(); g += 7)
        {
            float u = 0, v = 0;
            r.s.river->get_parametric_coordinates(g, u, v);
            const Vector3D p = r.s.river->ivector(g);
            double sum = 0;
            for (long t = 0; t < T; t += every)
            {
                const Vector3D at = m * Vector3D(20 + 2.0 * t, -50, 0);
                PerturbationItem item(Vector2D(at.x, at.y), size, 0, 0);
                item.flow_dir = r.s.river->getVelocityDir(u, v);
                item.start_time = double(t);
                sum += rings.add_wave(&item, Vector2D(p.x, p.y), Vector2D(u, v), double(T)).z;
            }
            EXPECT_NEAR(p.z - flat[size_t(g)], sum, 1e-9) << g;
            moved += std::fabs(sum) > 1e-6;
        }
        EXPECT_GT(moved, 0);
    }
}

// Attaching makes the foam area with its line on the mesh and hands the
// area's foam shader the boat's trace; detaching takes them away.
TEST(WakeTrace, AttachingMakesTheFoamAreaAndItsLine)
{
    WakeRiver r;
    r.attach();
    Area* area = r.wake->get_foam_area();
    ASSERT_NE(area, nullptr);
    auto* line = g_cast<AbstractLineOnMesh>(area->get_area_boundary());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->get_owner(), r.s.river);
    EXPECT_EQ(line->get_area(), area);
    EXPECT_EQ(std::string(area->get_name().c_str()), "Area 1");
    auto* behaviour = g_cast<MeshAreaBehaviour>(AreaEditBehaviour::Of(r.s.river));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_GE(behaviour->get_areas()->indexOf(area), 0);
    auto* flora = g_cast<FloraContents>(area->get_contents(0));
    ASSERT_NE(flora, nullptr);
    FoamShader* foam = nullptr;
    for (long k = 0; k < flora->get_material()->getCount() && !foam; ++k)
        foam = g_cast<FoamShader>(flora->get_material()->at(k));
    ASSERT_NE(foam, nullptr);
    EXPECT_TRUE(flora->holds_postprocess_shader(foam));
    EXPECT_EQ(foam->get_wake_trace(), &r.wake->get_boat_trace());
    EXPECT_EQ(foam->get_trace_foam_length(), r.wake->get_foam_reg_length());

    r.wake->attach_to_object(r.s.river, 0);
    EXPECT_EQ(r.wake->get_foam_area(), nullptr);
    EXPECT_EQ(behaviour->get_areas()->getCount(), 0);
}

// The band: a single point while the trace has fewer than 3 points, laid
// along the path behind the boat once it has more, back to its first point
// when the foam is switched off.
TEST(WakeTrace, FoamBandFollowsTheTrace)
{
    WakeRiver r;
    r.attach();
    Polyangle* region = r.wake->get_foam_area()->get_region();
    r.at_frame(1);
    r.wake->do_apply();
    EXPECT_EQ(r.wake->get_boat_trace().get_number_points(), 2);
    EXPECT_EQ(region->count(), 1);

    r.at_frame(30);
    r.wake->do_apply();
    EXPECT_GT(region->count(), 3);
    for (int i = 0; i < region->count(); ++i)
    {
        const Vector2D p = region->get_point_data(i);
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 1);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, 1);
    }
    const Vector2D first = region->get_point_data(0);
    r.wake->set_foam_reg_parameters(20, 8, 0);
    ASSERT_EQ(region->count(), 1);
    EXPECT_EQ(region->get_point_data(0).x, first.x);
    EXPECT_EQ(region->get_point_data(0).y, first.y);
}

// The wizard proposes from the boat's mean step; a boat at rest gives
// period 0 and false. rescale(2) halves the speed and doubles the period.
TEST(WakeTrace, WizardAndRescale)
{
    WakeRiver r(false);
    r.attach();
    double length = 0, speed = 0;
    int period = -1;
    ASSERT_TRUE(r.wake->wizard(length, speed, period));
    EXPECT_DOUBLE_EQ(length, 5 * r.s.river->get_river_mesh_step());
    EXPECT_GT(speed, 0);
    EXPECT_EQ(period, int(length * 2 / speed));

    auto* still = new WakeBoat(50, 50);
    r.s.scene.insert(still);
    r.wake->set_boat(still);
    EXPECT_FALSE(r.wake->wizard(length, speed, period));
    EXPECT_EQ(period, 0);

    r.wake->set_wave_speed(3);
    r.wake->set_generation_period(7);
    r.wake->rescale(2);
    EXPECT_EQ(r.wake->get_wave_speed(), 1.5);
    EXPECT_EQ(r.wake->get_generation_period(), 14);

    WakeTraceOnRiver alone;
    EXPECT_EQ(alone.valid(), 0);
    EXPECT_FALSE(alone.wizard(length, speed, period));
}

// A record reads back; values outside the page's ranges (every n-th 0, a
// generation period of 0) come back inside them, so the emitting loop ends;
// shortened records are refused with the stream error.
TEST(WakeRecord, ReadsBackClampedAndRefusesDamage)
{
    WakeTraceOnRiver wake;
    wake.set_wave_length(4);
    wake.set_amplitude(0.5);
    wake.set_every_nth(0);
    wake.set_generation_period(0);
    wake.set_foam_reg_parameters(30, 6, 0);
    const std::string record = WakeRecord(&wake);
    impstream is(record.data(), long(record.size()));
    GStreamable* back = is.readPointer();
    auto* copy = g_cast<WakeTraceOnRiver>(back);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_wave_length(), 4);
    EXPECT_EQ(copy->get_amplitude(), 0.5);
    EXPECT_EQ(copy->get_every_nth(), 1);
    EXPECT_EQ(copy->get_generation_period(), 1);
    EXPECT_EQ(copy->get_foam_reg_length(), 30);
    EXPECT_EQ(copy->get_foam_reg_width(), 6);
    EXPECT_EQ(copy->get_enable_foam(), 0);
    GStreamable::destroy(back);

    for (size_t size = 0; size < record.size(); size += 6)
    {
        impstream cut(record.data(), long(size));
        EXPECT_THROW(GStreamable::destroy(cut.readPointer()), InvalidPStream_Exception) << size;
    }
}
