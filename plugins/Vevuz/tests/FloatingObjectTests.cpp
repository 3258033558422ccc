// An object floating on a straight river: where it sits at the initial
// frame, how it drifts, stops at the river's end, sways and turns, what a
// change of the frame rate does, what it does outside its interval, and
// its record.
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/SwimmingObject.h"

#include "animation/GMatrix3DAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/editing/Manipulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using rivertest::RiverScene;

namespace
{
constexpr long kFrom = 0, kTo = 100;

// A 4 x 2 x 1 box keyed at (40, -50) at frame 0 and (60, -40) at frame 200,
// its centre at its origin.
class Raft : public RenderableObject
{
public:
    Raft()
    {
        set_center(Vector3D(0, 0, 0));
        for (long f : {0L, 200L})
        {
            get_rot_scale_track().insert_key(new GMatrix3DAnimatableParameter(f, Matrix3D()));
            get_position_track().insert_key(new GVector3DAnimatableParameter(
                f, Vector3D(40 + 20 * f / 200.0, -50 + 10 * f / 200.0, 0)));
        }
        set_loc_matr(get_loc_matr_for_frame(0));
    }
    GBox bounding_box() override
    {
        return GBox(Vector3D(-2, -1, 0), Vector3D(4, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 1));
    }
};

struct FloatingRaft : ::testing::Test
{
    RiverScene s;
    Raft* raft = new Raft;
    SwimmingObject* swim = new SwimmingObject;

    FloatingRaft()
    {
        s.scene.insert(raft);
        s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
        swim->initial_frame = kFrom;
        swim->final_frame = kTo;
        swim->water_level = 0.5;
        raft->attach_modifier(swim);
    }
    void At(long frame) { raft->go_to_frame(frame, GAnimationTrack::first_field); }
    Vector3D Place() const { return raft->get_shift_vector(); }
    // The largest difference between the raft's turn and its keyed one.
    double Turned() const
    {
        const Matrix3D now = raft->get_loc_matr().get_rotate();
        double most = 0;
        for (int i = 0; i < 16; ++i)
            most = std::max(most, std::fabs(now[i] - Matrix3D()[i]));
        return most;
    }
};
} // namespace

// Bound at attaching; at the initial frame it sits at its recorded place
// on the water line, neither swayed nor (for uniform rotation) turned.
TEST_F(FloatingRaft, AtTheInitialFrameItSitsAtItsPlaceWithNoSwayOrTurn)
{
    ASSERT_EQ(swim->get_river(), s.river);
    const Vector3D water = s.river->getPos(swim->u, swim->v);
    EXPECT_NEAR(water.x, 40, 1e-6);
    EXPECT_NEAR(water.y, -50, 1e-6);
    for (int type : {SwimmingObject::kAlongChannel, SwimmingObject::kConstantOrientation,
                     SwimmingObject::kUniformRotation})
    {
        SCOPED_TRACE(type);
        swim->animation_type = type;
        At(kFrom);
        EXPECT_NEAR(Place().x, water.x, 1e-6);
        EXPECT_NEAR(Place().y, water.y, 1e-6);
        EXPECT_NEAR(Place().z, water.z - 0.5, 1e-6);
        EXPECT_LT(Turned(), 1e-9);
    }
}

// Speed 0 keeps it at its place as it bobs with the water; along the
// channel it drifts downstream and stops at the river's end; type 1 never
// turns it, while constant orientation sways it.
TEST_F(FloatingRaft, ItDriftsDownstreamStopsAtTheEndAndOnlyTypeOneNeverTurns)
{
    swim->speed_coefficient = 0;
    for (long f : {10L, 37L})
    {
        At(f);
        EXPECT_NEAR(Place().x, 40, 1e-6) << f;
        EXPECT_NEAR(Place().y, -50, 1e-6) << f;
        EXPECT_NEAR(Place().z, s.river->getPos(swim->u, swim->v).z - 0.5, 1e-6) << f;
    }
    swim->speed_coefficient = 1;
    swim->final_frame = 100000;
    swim->animation_type = SwimmingObject::kAlongChannel;
    At(50);
    const double x50 = Place().x;
    EXPECT_GT(x50, 45);
    EXPECT_LT(Turned(), 1e-12);
    At(90000);
    const Vector3D end = Place();
    EXPECT_NEAR(end.x, s.river->getPos(swim->u, 1.0).x, 1e-6);
    At(99000);
    EXPECT_NEAR(Place().x, end.x, 1e-9);
    EXPECT_LT(Turned(), 1e-12);
    swim->animation_type = SwimmingObject::kConstantOrientation;
    At(4);
    EXPECT_GT(Turned(), 1e-3);
}

// A frame rate twice as high doubles the swaying period and halves the
// rotation per frame; outside the interval the raft follows its own keys.
TEST_F(FloatingRaft, RescalingAndFramesOutsideTheIntervalFollowTheirRules)
{
    const double period = swim->sway_period, speed = swim->rotation_speed;
    s.river->rescale(2);
    EXPECT_DOUBLE_EQ(swim->sway_period, 2 * period);
    EXPECT_DOUBLE_EQ(swim->rotation_speed, speed / 2);
    EXPECT_EQ(swim->get_river(), s.river);

    At(150);
    EXPECT_NEAR(Place().x, 55, 1e-9);
    EXPECT_NEAR(Place().y, -42.5, 1e-9);
}

// A raft off every river is bound to none and stays where it was.
TEST_F(FloatingRaft, OffTheRiverItStaysWhereItWas)
{
    auto* stray = new Raft;
    stray->get_position_track().remove_all_keys();
    stray->set_shift_vector(Vector3D(500, 500, 3));
    s.scene.insert(stray);
    auto* other = new SwimmingObject;
    other->initial_frame = kFrom;
    other->final_frame = kTo;
    stray->attach_modifier(other);
    EXPECT_EQ(other->get_river(), nullptr);
    stray->go_to_frame(20, GAnimationTrack::first_field);
    EXPECT_EQ(other->apply(), 0);
    EXPECT_NEAR(stray->get_shift_vector().x, 500, 1e-9);
    EXPECT_NEAR(stray->get_shift_vector().z, 3, 1e-9);

    // Moved onto the river with the manipulator at the first frame, it is
    // bound to it; inside the interval a move binds nothing.
    stray->set_shift_vector(Vector3D(100, -50, 0));
    other->current_frame = 50;
    Manipulator move(stray, false);
    Manipulator::modify_object_location_matrix(move, stray);
    EXPECT_EQ(other->get_river(), nullptr);
    other->current_frame = kFrom;
    Manipulator::modify_object_location_matrix(move, stray);
    EXPECT_EQ(other->get_river(), s.river);
}

// Skies, rivers and the scene never float; a record reads back, a swaying
// period of 0 read from a file keeps the raft finite, a later version is
// read as the newest and a record with a number that is none is refused.
TEST_F(FloatingRaft, ItsRecordReadsBackWithValuesHeldToThePagesRanges)
{
    EXPECT_EQ(swim->need_attach(RiverSurface::gMetaClass_), 0);
    EXPECT_EQ(swim->need_attach(G3D_Scene::gMetaClass_), 0);
    EXPECT_EQ(swim->need_attach(RenderableObject::gMetaClass_), 1);

    SwimmingObject unbound;
    unbound.final_frame = kTo;
    unbound.sway_period = 0;
    unbound.roll_amplitude = 7;
    unbound.speed_coefficient = 2.5;
    ompstream os;
    unbound.write(os);
    ompstream base;
    ExternalObjectModifier().write(base);
    for (uint8_t version : {uint8_t(3), uint8_t(9)})
    {
        std::string bytes(os.buffer(), size_t(os.length()));
        ASSERT_EQ(bytes[size_t(base.length())], char(3));
        bytes[size_t(base.length())] = char(version);
        SwimmingObject back;
        impstream is(bytes.data(), long(bytes.size()));
        back.read(is);
        EXPECT_EQ(back.get_river(), nullptr);
        EXPECT_DOUBLE_EQ(back.speed_coefficient, 2.5) << int(version);
        EXPECT_DOUBLE_EQ(back.sway_period, SwimmingObject::kMinSwayPeriod);
        EXPECT_LE(back.roll_amplitude, 3.14159265358979323846);
        EXPECT_EQ(back.final_frame, kTo);
    }
    swim->sway_period = 0;
    At(3);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(raft->get_loc_matr()[i])) << i;

    unbound.water_level = std::numeric_limits<double>::quiet_NaN();
    ompstream bad;
    unbound.write(bad);
    SwimmingObject refused;
    impstream is(bad.buffer(), bad.length());
    EXPECT_THROW(refused.read(is), InvalidPStream_Exception);
}
