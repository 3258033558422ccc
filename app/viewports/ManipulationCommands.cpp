/*
 * Ties the undoable manipulation commands to the values they change. Tables of accessors name the
 * members that read, set and track each value, and the base template runs do, undo and redo
 * through them. Giving a command its values also hands over the tracks to key, so whatever chooses
 * the tracks must be stored first. A light command may run a command for the paired value as its
 * child before its own value is set. The roll command stands outside the template and switches
 * between two forms by one flag.
 */
#include "app/viewports/ManipulationCommands.h"

#include "scene3d/G3D_Object.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/projection/ViewTarget.h"

APP_ACTION_IMPLEMENT(G3DObjectManipulationCommand, G3DObjectGeneralCommand)
APP_ACTION_IMPLEMENT(G3DObjectCenterCommand, G3DObjectGeneralCommand)
APP_ACTION_IMPLEMENT(ProjectorManagerFOVCommand, G3DObjectGeneralCommand)
APP_ACTION_IMPLEMENT(ProjectorManagerRollCommand, G3DObjectGeneralCommand)
APP_ACTION_IMPLEMENT(SpotLightHotspotCommand, G3DObjectGeneralCommand)
APP_ACTION_IMPLEMENT(SpotLightConeAngleCommand, G3DObjectGeneralCommand)
APP_ACTION_IMPLEMENT(VolumeLightRadiusCommand, G3DObjectGeneralCommand)

namespace
{
/// Runs a command of the other value of a light as a child of the one
/// running, when the light's order needs it.
template <class Command> void RunCompanion(UniformLightSource3D& light, double value)
{
    // The child is not kept or deleted here once it has been passed to Run.
    auto* companion = new Command;
    // The one-value Set reads the light's present value as the old one, so it must come before Run
    // changes the light.
    companion->Set(&light, value);
    AbstractCommand::Run(companion);
}
using MatrixCommand = BoundValueCommand<G3D_Object, Matrix3D>;
using CenterCommand = BoundValueCommand<G3D_Object, Vector3D>;
using AngleCommand = BoundValueCommand<Projector_Manager, float>;
using LightCommand = BoundValueCommand<UniformLightSource3D, double>;
// No track is named, because G3DObjectManipulationCommand overrides key_tracks and picks its
// tracks by flags.
constexpr MatrixCommand::Accessors kLocalMatrix =
    MatrixCommand::Of<&G3D_Object::get_loc_matr, &G3D_Object::set_loc_matr>();
// Without a track, the inherited key_tracks inserts nothing for the pivot.
constexpr CenterCommand::Accessors kCenter =
    CenterCommand::Of<&G3D_Object::get_center, &G3D_Object::set_center>();
constexpr AngleCommand::Accessors kFieldOfView =
    AngleCommand::Of<&Projector_Manager::get_raster_angle, &Projector_Manager::set_raster_angle,
                     &Projector_Manager::raster_angle_track>();
constexpr LightCommand::Accessors kHotspot =
    LightCommand::Of<&UniformLightSource3D::getHotspot, &UniformLightSource3D::setHotspot,
                     &UniformLightSource3D::hotspot_track>();
constexpr LightCommand::Accessors kFalloff =
    LightCommand::Of<&UniformLightSource3D::getFalloff, &UniformLightSource3D::setFalloff,
                     &UniformLightSource3D::falloff_track>();
constexpr LightCommand::Accessors kRadius =
    LightCommand::Of<&UniformLightSource3D::getRadius, &UniformLightSource3D::setRadius,
                     &UniformLightSource3D::radius_track>();
constexpr LightCommand::Accessors kHotRadius =
    LightCommand::Of<&UniformLightSource3D::getHotRadius, &UniformLightSource3D::setHotRadius,
                     &UniformLightSource3D::hot_radius_track>();
} // namespace

// ---------------------------------------------------------------- the local matrix

G3DObjectManipulationCommand::G3DObjectManipulationCommand() : BoundValueCommand(kLocalMatrix) {}

G3DObjectManipulationCommand::~G3DObjectManipulationCommand() = default;

void G3DObjectManipulationCommand::Set(G3D_Object* object, Matrix3D old_matrix, Matrix3D new_matrix,
                                       unsigned long what)
{
    // set_values calls key_tracks, which reads flags, so flags must be stored first; otherwise the
    // tracks would follow the flags of an earlier call.
    flags = what;
    set_values(object, old_matrix, new_matrix);
}

void G3DObjectManipulationCommand::Set(G3D_Object* object, Matrix3D new_matrix, unsigned long what)
{
    // Stored first for the same reason: set_new_value picks the tracks at once.
    flags = what;
    set_new_value(object, new_matrix);
}

void G3DObjectManipulationCommand::key_tracks(G3D_Object& target)
{
    if (flags & Position)
        insert_track(target.get_position_track());
    // Scale and rotation share one track, so it is inserted once even when both bits are set.
    // Flags 0x5 give the position track and this one; 0x6 gives this one alone.
    if (flags & (Scale | Rotation))
        insert_track(target.get_rot_scale_track());
}

// ---------------------------------------------------------------- the pivot

G3DObjectCenterCommand::G3DObjectCenterCommand() : BoundValueCommand(kCenter)
{
    // Runs after the base constructor and so replaces the kManipulationMask set there.
    set_mask(0x303D);
}

G3DObjectCenterCommand::~G3DObjectCenterCommand() = default;

// ---------------------------------------------------------------- the field of view

ProjectorManagerFOVCommand::ProjectorManagerFOVCommand() : BoundValueCommand(kFieldOfView) {}

ProjectorManagerFOVCommand::~ProjectorManagerFOVCommand() = default;

// ---------------------------------------------------------------- spot lights

SpotLightHotspotCommand::SpotLightHotspotCommand() : BoundValueCommand(kHotspot) {}

SpotLightHotspotCommand::~SpotLightHotspotCommand() = default;

void SpotLightHotspotCommand::run_companions(UniformLightSource3D& target)
{
    // With hot spot 0.5 and cone 0.6, a new hot spot of 0.8 first runs a cone command to 0.8. That
    // child finds the hot spot 0.5 not above 0.8 and runs no child of its own, so the two commands
    // cannot call each other without end. Equal values need no child.
    if (target.getFalloff() < new_value)
        RunCompanion<SpotLightConeAngleCommand>(target, new_value);
}

SpotLightConeAngleCommand::SpotLightConeAngleCommand() : BoundValueCommand(kFalloff) {}

SpotLightConeAngleCommand::~SpotLightConeAngleCommand() = default;

void SpotLightConeAngleCommand::run_companions(UniformLightSource3D& target)
{
    // The mirror case: with hot spot 0.5 and cone 0.6, a new cone of 0.3 first brings the hot spot
    // down to 0.3. new_value is already limited, so the child's own limit leaves it unchanged.
    if (target.getHotspot() > new_value)
        RunCompanion<SpotLightHotspotCommand>(target, new_value);
}

// ---------------------------------------------------------------- volume lights

VolumeLightRadiusCommand::VolumeLightRadiusCommand(bool outer)
    : BoundValueCommand(outer ? kRadius : kHotRadius), radius(outer)
{
}

VolumeLightRadiusCommand::~VolumeLightRadiusCommand() = default;

void VolumeLightRadiusCommand::run_companions(UniformLightSource3D& target)
{
    // The other radius, by a command of the other kind.
    const bool needed = radius ? target.getHotRadius() > new_value : target.getRadius() < new_value;
    // With hot radius 2 and radius 5, a new radius of 1.5 needs the child, since 2 > 1.5, while a
    // new radius of 3 does not.
    if (!needed)
        return;
    // RunCompanion would not do here: it makes the command with the default argument, which is the
    // outer radius, whichever kind is running.
    auto* companion = new VolumeLightRadiusCommand(!radius);
    companion->Set(&target, new_value);
    AbstractCommand::Run(companion);
}

// ---------------------------------------------------------------- the roll

ProjectorManagerRollCommand::ProjectorManagerRollCommand()
{
    // This class does not derive from ObjectValueCommand, which sets the mask for the others, so
    // it sets its own.
    set_mask(kManipulationMask);
}

ProjectorManagerRollCommand::~ProjectorManagerRollCommand() = default;

Projector_Manager* ProjectorManagerRollCommand::get_manager()
{
    // Null when no object is set or it is not a Projector_Manager; do, undo and redo then return
    // false and change nothing.
    return g_cast<Projector_Manager>(get_object());
}

void ProjectorManagerRollCommand::key_tracks(Projector_Manager& manager)
{
    // Reads roll_form, so each Set stores the form before it calls this.
    if (roll_form)
    {
        insert_track(manager.careen_track());
        return;
    }
    // The matrix form moves the manager and its target, so the position tracks of both are keyed,
    // the target's only if there is one.
    insert_track(manager.get_position_track());
    if (ViewTarget* target = manager.target())
        insert_track(target->get_position_track());
}

void ProjectorManagerRollCommand::Set(Projector_Manager* manager, Matrix3D old_manager,
                                      Matrix3D new_manager, Matrix3D old_target,
                                      Matrix3D new_target)
{
    // Must precede key_tracks, which would otherwise insert the roll track for a matrix change.
    roll_form = false;
    set_object(manager);
    if (manager)
        key_tracks(*manager);
    old_manager_matrix = old_manager;
    new_manager_matrix = new_manager;
    old_target_matrix = old_target;
    new_target_matrix = new_target;
}

void ProjectorManagerRollCommand::Set(Projector_Manager* manager, Matrix3D new_manager,
                                      Matrix3D new_target)
{
    // A manager without a target keeps the target matrices as given.
    ViewTarget* target = manager ? manager->target() : nullptr;
    // The present matrices become the old ones, so this has to be called before the new ones are
    // applied. A null manager gets a default matrix and is passed on as null.
    Set(manager, manager ? manager->get_loc_matr() : Matrix3D(), new_manager,
        target ? target->get_loc_matr() : new_target, new_target);
}

void ProjectorManagerRollCommand::Set(Projector_Manager* manager, float old_one, float new_one)
{
    // Chooses the roll track in key_tracks below and the roll branch in apply later.
    roll_form = true;
    set_object(manager);
    if (manager)
        key_tracks(*manager);
    old_roll = old_one;
    new_roll = new_one;
}

void ProjectorManagerRollCommand::Set(Projector_Manager* manager, float new_one)
{
    // The present roll becomes the old value, so this too must be called before the roll changes.
    Set(manager, manager ? manager->get_careen() : 0.0f, new_one);
}

void ProjectorManagerRollCommand::apply(Projector_Manager& manager, bool newer, bool changed)
{
    if (roll_form)
    {
        const float roll = newer ? new_roll : old_roll;
        // Do passes changed as true and skips a roll that is already there. Undo and redo pass
        // false and set it regardless.
        if (!changed || manager.get_careen() != roll)
            manager.set_careen(roll);
        return;
    }
    const Matrix3D& own = newer ? new_manager_matrix : old_manager_matrix;
    // The manager's matrix is set before the target's on do, undo and redo alike; the two tests
    // are separate, so one may be set and the other skipped.
    if (!changed || manager.get_loc_matr() != own)
        manager.set_loc_matr(own);
    // The manager alone when it has no target.
    if (ViewTarget* target = manager.target())
    {
        const Matrix3D& its = newer ? new_target_matrix : old_target_matrix;
        if (!changed || target->get_loc_matr() != its)
            target->set_loc_matr(its);
    }
}

bool ProjectorManagerRollCommand::execute_command()
{
    Projector_Manager* manager = get_manager();
    if (!manager)
        return false;
    apply(*manager, true, true);
    return true;
}

bool ProjectorManagerRollCommand::Undo()
{
    Projector_Manager* manager = get_manager();
    if (!manager)
        return false;
    // The old values go back first, then the base class does its part of the undo and gives the
    // result.
    apply(*manager, false, false);
    return G3DObjectGeneralCommand::Undo();
}

bool ProjectorManagerRollCommand::Redo()
{
    Projector_Manager* manager = get_manager();
    if (!manager)
        return false;
    apply(*manager, true, false);
    return G3DObjectGeneralCommand::Redo();
}
