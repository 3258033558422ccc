// The numeric manipulation commands: angles held between 1 and 179.9
// degrees (the old value of the two-value form as given), the companion
// commands that keep a light's hot spot within its cone and its hot radius
// within its radius in one undo step, the tracks keyed by the flags of a
// manipulation, a manipulation to the present matrix as an undo step of its
// own, the roll in both forms, and commands whose object was deleted.
#include "app/viewports/ManipulationCommands.h"

#include "animation/MovieController.h"
#include "app/viewports/SelectorItems.h"
#include "gui/NamesMapper.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/projection/ViewTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Runs commands on cameras, lights and scene objects through a real undo buffer and reads the
// object back after Do, Undo and, for the lights, Redo. The fixture installs the buffer and
// selector the commands work with; Run then builds a command, hands its arguments to Set and calls
// Do, so the argument list picks the form of Set. The tests keep using the returned pointer while
// the buffer holds the step, so a flush must come after its last use. Angles are written in
// degrees and multiplied by this factor, since the commands and getters work in radians.
constexpr double kManipulationDegree = M_PI / 180;

// Objects are released through GStreamableDestroyer, not a plain delete. It still allows reset()
// in the middle of a test, which the deleted-object test needs.
template <class T> using Holder = std::unique_ptr<T, GStreamableDestroyer>;

/// An undo buffer and a selector of their own.
struct Manipulation : ::testing::Test
{
    Manipulation()
    {
        // Set returns the buffer installed until now, which the destructor puts back.
        before = UndoBuffer::Set(&undo);
        ObjectSelector::Install(&selector);
    }
    ~Manipulation() override
    {
        // The steps go while this buffer and selector are still installed. Objects held by the
        // test body's own variables are already destroyed by then, so steps left over here may
        // refer to objects that are gone.
        undo.flush();
        UndoBuffer::Set(before);
        // Unlike the undo buffer, the selector has no remembered predecessor: none is installed
        // after a test.
        ObjectSelector::Install(nullptr);
    }
    /// The command the last undo step holds.
    AbstractCommand* Last() { return undo.get_command(undo.get_current()); }
    // Returns null when Do fails, so callers can assert on the pointer. The command is
    // default-constructed, which is why a command that needs a constructor argument cannot go
    // through here.
    template <class Command, class... Values> Command* Run(Values... values)
    {
        auto* command = new Command;
        command->Set(values...);
        return command->Do() ? command : nullptr;
    }

    UndoBuffer undo;
    UndoBuffer* before = nullptr;
    ObjectSelector selector;
};

// Both angles are in radians. The light stands at height 10 and points at the origin.
Holder<UniformLightSource3D> Spot(double hotspot, double falloff)
{
    Holder<UniformLightSource3D> light(
        new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(0, 0, 10), Vector3D(0, 0, 0),
                                 RGB_Color(255, 255, 255), 1.0));
    light->setFalloff(falloff);
    light->setHotspot(hotspot);
    return light;
}
} // namespace

TEST_F(Manipulation, FieldOfViewIsHeldBetweenOneAnd179Point9Degrees)
{
    Holder<Camera> camera(new Camera);
    const struct
    {
        double degrees;
        float stored;
    } cases[] = {
        {0.5, ManipulationAngles::kMin},       {1, ManipulationAngles::kMin},
        {30, float(30 * kManipulationDegree)}, {179.9, ManipulationAngles::kMax},
        {180, ManipulationAngles::kMax},       {-10, ManipulationAngles::kMin},
    };
    for (const auto& c : cases)
    {
        // Every case starts from 48 degrees, a value no case stores, so an undo that did nothing
        // would show.
        camera->set_raster_angle(float(48 * kManipulationDegree));
        ASSERT_TRUE(
            Run<ProjectorManagerFOVCommand>(camera.get(), float(c.degrees * kManipulationDegree)));
        EXPECT_FLOAT_EQ(camera->get_raster_angle(), c.stored) << c.degrees;
        undo.Undo();
        EXPECT_FLOAT_EQ(camera->get_raster_angle(), float(48 * kManipulationDegree)) << c.degrees;
    }
    // The two-value form gives back the old value exactly, also below the
    // limit.
    camera->set_raster_angle(0);
    // Here the arguments are the old value, then the new one. 180 degrees is cut to kMax on the
    // way in, but the old 0 is not raised to kMin.
    ASSERT_TRUE(
        Run<ProjectorManagerFOVCommand>(camera.get(), 0.0f, float(180 * kManipulationDegree)));
    EXPECT_FLOAT_EQ(camera->get_raster_angle(), ManipulationAngles::kMax);
    undo.Undo();
    // Compared exactly: an old value held to the lower limit would come back as about 0.0175
    // instead of 0.
    EXPECT_EQ(camera->get_raster_angle(), 0.0f);
}

TEST_F(Manipulation, AHotSpotBeyondTheConeWidensItInTheSameUndoStep)
{
    const struct
    {
        bool hotspot; // else the cone
        double value;
        double hotspotAfter, falloffAfter;
        // Number of commands nested in the one that was run: 1 when the other angle had to follow,
        // 0 when it could stay.
        int children;
    } cases[] = {
        {true, 60, 60, 60, 1},  // beyond the cone: the cone follows
        {true, 30, 30, 40, 0},  // within it
        {false, 10, 10, 10, 1}, // within the hot spot: the hot spot follows
        {false, 20, 20, 20, 0}, // equal: no companion
    };
    for (const auto& c : cases)
    {
        // Starts at hot spot 20 and cone 40. A hot spot of 60 exceeds 40, so the cone becomes 60
        // too; a cone of 10 is below 20, so the hot spot drops to 10.
        auto light = Spot(20 * kManipulationDegree, 40 * kManipulationDegree);
        // The two branches yield different command types, so one is cast to the base class to give
        // the conditional a common type.
        AbstractCommand* done =
            c.hotspot ? static_cast<AbstractCommand*>(Run<SpotLightHotspotCommand>(
                            light.get(), c.value * kManipulationDegree))
                      : Run<SpotLightConeAngleCommand>(light.get(), c.value * kManipulationDegree);
        ASSERT_NE(done, nullptr);
        // Still one step when a companion was needed, because it is nested in the command and not
        // added beside it. The count relies on the flush that ends each round.
        EXPECT_EQ(undo.getCount(), 1);
        EXPECT_EQ(done->getCount(), c.children) << c.value;
        EXPECT_NEAR(light->getHotspot(), c.hotspotAfter * kManipulationDegree, 1e-6) << c.value;
        EXPECT_NEAR(light->getFalloff(), c.falloffAfter * kManipulationDegree, 1e-6) << c.value;
        undo.Undo();
        // 1e-9 is finer than float spacing near these values (about 3e-8 at 0.35), so the old
        // angles must come back in double precision.
        EXPECT_NEAR(light->getHotspot(), 20 * kManipulationDegree, 1e-9) << c.value;
        EXPECT_NEAR(light->getFalloff(), 40 * kManipulationDegree, 1e-9) << c.value;
        undo.Redo();
        EXPECT_NEAR(light->getHotspot(), c.hotspotAfter * kManipulationDegree, 1e-6) << c.value;
        EXPECT_NEAR(light->getFalloff(), c.falloffAfter * kManipulationDegree, 1e-6) << c.value;
        // Empties the buffer for the next count, and does it before the light dies at the end of
        // the round.
        undo.flush();
    }
}

TEST_F(Manipulation, RadiusAndHotRadiusKeepTheirOrderAndStayAtZeroOrAbove)
{
    const struct
    {
        // True sets the radius, false the hot radius.
        bool radius;
        double value;
        double radiusAfter, hotAfter;
    } cases[] = {
        {true, 2, 2, 2},   // below the hot radius: it follows
        {true, 8, 8, 4},   // above it
        {false, 9, 9, 9},  // a hot radius beyond the radius: it follows
        {false, 1, 6, 1},  // within it
        {true, -3, 0, 0},  // held at 0
        {false, -1, 6, 0}, // held at 0
    };
    for (const auto& c : cases)
    {
        Holder<UniformLightSource3D> light(
            new UniformLightSource3D(UniformLightSource3D::Volumetric, Vector3D(0, 0, 5),
                                     Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0));
        // From radius 6 and hot radius 4, a radius of -3 is first held at 0; the hot radius 4 then
        // lies beyond it and follows to 0. A hot radius of -1 becomes 0 and leaves the radius at
        // 6.
        light->setRadius(6);
        light->setHotRadius(4);
        // Built by hand because the constructor takes the choice of radius, which Run cannot pass.
        auto* command = new VolumeLightRadiusCommand(c.radius);
        command->Set(light.get(), c.value);
        ASSERT_TRUE(command->Do());
        EXPECT_EQ(light->getRadius(), c.radiusAfter) << c.radius << " " << c.value;
        EXPECT_EQ(light->getHotRadius(), c.hotAfter) << c.radius << " " << c.value;
        EXPECT_EQ(undo.getCount(), 1);
        undo.Undo();
        EXPECT_EQ(light->getRadius(), 6);
        EXPECT_EQ(light->getHotRadius(), 4);
        undo.Redo();
        EXPECT_EQ(light->getRadius(), c.radiusAfter);
        EXPECT_EQ(light->getHotRadius(), c.hotAfter);
        undo.flush();
    }
}

TEST_F(Manipulation, TheFlagsSayWhichTracksAreKeyed)
{
    MovieController controller;
    MovieController* was = MovieController::Get();
    MovieController::Set(&controller);
    // Keys are expected only with animation switched on; the local controller is replaced by the
    // previous one before it goes out of scope.
    controller.setAnimate(true);
    const struct
    {
        unsigned long flags;
        long positionKeys, matrixKeys;
    } cases[] = {
        {G3DObjectManipulationCommand::Position, 1, 0},
        {G3DObjectManipulationCommand::Scale, 0, 1},
        {G3DObjectManipulationCommand::Rotation, 0, 1},
        {G3DObjectManipulationCommand::Position | G3DObjectManipulationCommand::Rotation, 1, 1},
        {0, 0, 0},
    };
    for (const auto& c : cases)
    {
        Holder<G3D_Object> object(new G3D_Object);
        // Shifts and scales at once, so the key counts follow from the flags and not from what
        // changed in the matrix. With flags 0 the object still moves but gets no key.
        Matrix3D moved = Matrix3D::shift(Vector3D(1, 2, 3)) * Matrix3D::scale(2, 2, 2);
        ASSERT_TRUE(Run<G3DObjectManipulationCommand>(object.get(), moved, c.flags));
        EXPECT_EQ(object->get_loc_matr(), moved) << c.flags;
        EXPECT_EQ(object->get_position_track().getCount(), c.positionKeys) << c.flags;
        EXPECT_EQ(object->get_rot_scale_track().getCount(), c.matrixKeys) << c.flags;
        undo.flush();
    }
    MovieController::Set(was);
}

TEST_F(Manipulation, ToThePresentMatrixIsStillOneUndoStepAndUndoGivesTheOld)
{
    // The name tables are shared, so they are saved here and restored at the end; the single entry
    // set below supplies the undo name.
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    NamesMapper::Reset();
    NamesMapper::Initialize(CString("G3DObjectManipulationCommand=(Manipulate Object)"));
    Holder<G3D_Object> object(new G3D_Object);
    const Matrix3D present = Matrix3D::shift(Vector3D(4, 0, 0));
    // The object never had this matrix during the test, so undo can only take it from the
    // command's arguments. The name hides the fixture's member that holds the previous undo
    // buffer.
    const Matrix3D before = Matrix3D::shift(Vector3D(0, 4, 0));
    object->set_loc_matr(present);
    ASSERT_TRUE(Run<G3DObjectManipulationCommand>(object.get(), before, present, 0ul));
    EXPECT_EQ(undo.getCount(), 1);
    EXPECT_STREQ(undo.get_UndoCmdName().c_str(), "Manipulate Object");
    EXPECT_EQ(Last()->get_mask(), 0x29ul);
    undo.Undo();
    EXPECT_EQ(object->get_loc_matr(), before);
    NamesMapper::Reset();

    // The pivot, with its own mask.
    auto* center = Run<G3DObjectCenterCommand>(object.get(), Vector3D(1, 1, 1));
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(center->get_mask(), 0x303Dul);
    EXPECT_EQ(object->get_center(), Vector3D(1, 1, 1));
    // The command's own record serves as the expected pivot, so the test doesn't depend on the
    // default pivot of a new object.
    const Vector3D old = center->get_old_value();
    undo.Undo();
    EXPECT_EQ(object->get_center(), old);
    NamesMapper::Restore(namesBefore);
}

TEST_F(Manipulation, TheRollInBothFormsAndAManagerWithoutTarget)
{
    Holder<Camera> camera(new Camera);
    ASSERT_NE(camera->target(), nullptr);
    camera->set_careen(0.25f);
    // A single number selects the roll form; two matrices, the manager's and then the target's,
    // select the matrix form.
    auto* roll = Run<ProjectorManagerRollCommand>(camera.get(), 1.5f);
    ASSERT_NE(roll, nullptr);
    EXPECT_TRUE(roll->is_roll_form());
    EXPECT_FLOAT_EQ(camera->get_careen(), 1.5f);
    undo.Undo();
    EXPECT_FLOAT_EQ(camera->get_careen(), 0.25f);

    // The matrix form: the target alone moved.
    const Matrix3D own = camera->get_loc_matr();
    const Matrix3D targetBefore = camera->target()->get_loc_matr();
    const Matrix3D targetAfter = Matrix3D::shift(Vector3D(0, 0, 7)) * targetBefore;
    roll = Run<ProjectorManagerRollCommand>(camera.get(), own, targetAfter);
    ASSERT_NE(roll, nullptr);
    EXPECT_FALSE(roll->is_roll_form());
    EXPECT_EQ(camera->target()->get_loc_matr(), targetAfter);
    EXPECT_EQ(camera->get_loc_matr(), own);
    undo.Undo();
    EXPECT_EQ(camera->target()->get_loc_matr(), targetBefore);

    // A manager without a target: the manager alone.
    ViewTarget* target = camera->target();
    // Both links are cut before the target is destroyed, so neither object is left pointing at the
    // other.
    camera->forget_target();
    target->set_manager(nullptr);
    GStreamable::destroy(target);
    const Matrix3D moved = Matrix3D::shift(Vector3D(3, 0, 0)) * own;
    // The target matrix is still required by this form, but here it has no target to go to.
    roll = Run<ProjectorManagerRollCommand>(camera.get(), moved, Matrix3D());
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(camera->get_loc_matr(), moved);
    undo.Undo();
    EXPECT_EQ(camera->get_loc_matr(), own);
}

TEST_F(Manipulation, ACommandWhoseObjectWasDeletedFailsAndLeavesNoStep)
{
    auto light = Spot(20 * kManipulationDegree, 40 * kManipulationDegree);
    auto* command = Run<SpotLightHotspotCommand>(light.get(), 60 * kManipulationDegree);
    ASSERT_NE(command, nullptr);
    // Deleted as the deletion command does it: detached.
    auto* item = g_cast<G3DObjectSelectorItem>(
        CreateObjectSelectorItemFor(static_cast<GObject*>(light.get())));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->Detach());
    // Called on the command itself, not through the buffer, to see its answer. The hot spot stays
    // at 60 degrees, so a refused undo changes nothing.
    EXPECT_FALSE(command->undo());
    EXPECT_NEAR(light->getHotspot(), 60 * kManipulationDegree, 1e-6);
    // Attached again before the flush, so the light is back in place when its step is dropped.
    ASSERT_TRUE(item->Attach());
    undo.flush();

    // Destroyed: undo answers false, and a new command fails at once.
    Holder<G3D_Object> object(new G3D_Object);
    auto* move =
        Run<G3DObjectManipulationCommand>(object.get(), Matrix3D::shift(Vector3D(1, 0, 0)), 0ul);
    ASSERT_NE(move, nullptr);
    // The buffer still holds the command, so the pointer stays usable although its object is gone.
    object.reset();
    EXPECT_FALSE(move->undo());
    EXPECT_FALSE(move->redo());
    auto* late = new ProjectorManagerFOVCommand;
    late->Set(nullptr, 0.5f);
    EXPECT_FALSE(late->Do());
    // The one step is the move; the flush above removed the light's step and the failed command
    // added none.
    EXPECT_EQ(undo.getCount(), 1);
}
