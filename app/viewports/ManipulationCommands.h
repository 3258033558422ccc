// The commands that record a manipulation of one object as one undo step:
// its local matrix, its pivot, a camera's field of view or roll, a spot
// light's hot spot or cone, a volume light's radius or hot radius. Each
// holds the old and the new value: do and redo apply the new one (do leaves
// an object that has it already alone), undo the old one, and the matching
// track is keyed when the animation mode asks for keys. A light command
// that would break the light's order (hot spot within the cone, hot radius
// within the radius) first runs the other command as its child, so that one
// undo restores both.
//
// `ProjectorManagerRollCommand` sets the roll or, in its matrix form, the manager's and its
// target's matrices (the manager alone without a target). Their masks are 0x29 (the pivot's
// 0x303D); the tracks keyed follow the manipulation flags (0x1 position, 0x2 and 0x4 rotation and
// scale).
#pragma once

#include "app/commands/G3DObjectGeneralCommand.h"
#include "base/GRTTIObject.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

#include <algorithm>
#include <functional>

class GAnimationTrack;

/// Field of view, hot spot and cone angles are held between 1 and 179.9
/// degrees, as single-precision radians.
struct ManipulationAngles
{
    static constexpr float kMin = 0.017453292f;
    static constexpr float kMax = 3.1398473f;
    static double Limit(double angle) { return std::clamp(angle, double(kMin), double(kMax)); }
};

/// What a manipulation command redraws: every view port, the main and
/// context back buffers' layers.
inline constexpr unsigned long kManipulationMask =
    GeneralCommand::AllViewports | GeneralCommand::ContextBackBuffer | GeneralCommand::ContextLayer;

/// The part the seven commands share: an object of class Object whose
/// value of type Value is set.
template <class Object, class Value> class ObjectValueCommand : public G3DObjectGeneralCommand
{
public:
    ObjectValueCommand() { set_mask(kManipulationMask); }

    const Value& get_old_value() const { return old_value; }
    const Value& get_new_value() const { return new_value; }

    bool execute_command() override
    {
        Object* target = get_target();
        if (!target)
            return false;
        if (read_value(*target) == new_value)
            return true;
        run_companions(*target);
        apply_value(*target, new_value);
        return true;
    }
    bool Undo() override
    {
        Object* target = get_target();
        if (!target)
            return false;
        apply_value(*target, old_value);
        return G3DObjectGeneralCommand::Undo();
    }
    bool Redo() override
    {
        Object* target = get_target();
        if (!target)
            return false;
        if (!companions_first())
        {
            apply_value(*target, new_value);
            return G3DObjectGeneralCommand::Redo();
        }
        const bool children = G3DObjectGeneralCommand::Redo();
        apply_value(*target, new_value);
        return children;
    }

protected:
    Object* get_target() { return g_cast<Object>(get_object()); }
    /// The two-value form: only the new value is limited, so that undo
    /// gives the old value back exactly.
    void set_values(Object* target, const Value& old_one, const Value& new_one)
    {
        take(target);
        new_value = limit(new_one);
        old_value = old_one;
    }
    /// The one-value form: the old value is the object's present one.
    void set_new_value(Object* target, const Value& new_one)
    {
        take(target);
        new_value = limit(new_one);
        old_value = target ? read_value(*target) : Value{};
    }

    virtual Value read_value(Object& target) = 0;
    virtual void apply_value(Object& target, const Value& value) = 0;
    /// Hands the tracks the command keys to insert_track.
    virtual void key_tracks(Object& target) = 0;
    virtual Value limit(const Value& value) { return value; }
    /// Commands run as children before the value is set on do.
    virtual void run_companions(Object&) {}
    /// Redo redoes the children before it sets the value.
    virtual bool companions_first() const { return false; }

    Value old_value{};
    Value new_value{};

private:
    void take(Object* target)
    {
        set_object(target);
        if (target)
            key_tracks(*target);
    }
};

/// A value command bound to the object's accessors: they read and apply
/// the value, and give the track it keys (none without).
template <class Object, class Value>
class BoundValueCommand : public ObjectValueCommand<Object, Value>
{
public:
    struct Accessors
    {
        Value (*read)(Object&);
        void (*apply)(Object&, const Value&);
        GAnimationTrack& (*track)(Object&);
    };
    /// The accessors made of the object's members (member functions or
    /// data), named at compile time.
    template <auto Read, auto Apply, auto Track = nullptr> static constexpr Accessors Of()
    {
        Accessors made{[](Object& o) { return Value(std::invoke(Read, o)); },
                       [](Object& o, const Value& v) { std::invoke(Apply, o, v); }, nullptr};
        if constexpr (Track != nullptr)
            made.track = [](Object& o) -> GAnimationTrack& { return std::invoke(Track, o); };
        return made;
    }

    void Set(Object* target, const Value& old_value, const Value& new_value)
    {
        this->set_values(target, old_value, new_value);
    }
    void Set(Object* target, const Value& new_value) { this->set_new_value(target, new_value); }

protected:
    explicit BoundValueCommand(const Accessors& accessors) : m_accessors(accessors) {}
    Value read_value(Object& target) override { return m_accessors.read(target); }
    void apply_value(Object& target, const Value& value) override
    {
        m_accessors.apply(target, value);
    }
    void key_tracks(Object& target) override
    {
        if (m_accessors.track)
            this->insert_track(m_accessors.track(target));
    }

private:
    Accessors m_accessors;
};

/// The local matrix; flags 0x1 key the position track, 0x2 (scale) and
/// 0x4 (rotation) the rotation-and-scale track.
class G3DObjectManipulationCommand : public BoundValueCommand<G3D_Object, Matrix3D>
{
public:
    enum : unsigned long
    {
        Position = 0x1,
        Scale = 0x2,
        Rotation = 0x4,
    };
    G3DObjectManipulationCommand();
    ~G3DObjectManipulationCommand() override;
    virtual void Set(G3D_Object* object, Matrix3D old_matrix, Matrix3D new_matrix,
                     unsigned long flags);
    virtual void Set(G3D_Object* object, Matrix3D new_matrix, unsigned long flags);
    /// What the manipulation changed (Position, Scale, Rotation).
    unsigned long get_flags() const { return flags; }

    APP_ACTION_FRAME()

protected:
    void key_tracks(G3D_Object& target) override;

private:
    unsigned long flags = 0;
};

/// The pivot, in the object's own coordinates.
class G3DObjectCenterCommand : public BoundValueCommand<G3D_Object, Vector3D>
{
public:
    G3DObjectCenterCommand();
    ~G3DObjectCenterCommand() override;

    APP_ACTION_FRAME()
};

/// A camera's (or light's) field of view.
class ProjectorManagerFOVCommand : public BoundValueCommand<Projector_Manager, float>
{
public:
    ProjectorManagerFOVCommand();
    ~ProjectorManagerFOVCommand() override;

    APP_ACTION_FRAME()

protected:
    float limit(const float& value) override { return float(ManipulationAngles::Limit(value)); }
};

/// A spot light's hot spot; a hot spot beyond the cone widens the cone.
class SpotLightHotspotCommand : public BoundValueCommand<UniformLightSource3D, double>
{
public:
    SpotLightHotspotCommand();
    ~SpotLightHotspotCommand() override;

    APP_ACTION_FRAME()

protected:
    double limit(const double& value) override { return ManipulationAngles::Limit(value); }
    void run_companions(UniformLightSource3D& target) override;
    bool companions_first() const override { return true; }
};

/// A spot light's cone (fall-off); a cone within the hot spot narrows the
/// hot spot.
class SpotLightConeAngleCommand : public BoundValueCommand<UniformLightSource3D, double>
{
public:
    SpotLightConeAngleCommand();
    ~SpotLightConeAngleCommand() override;

    APP_ACTION_FRAME()

protected:
    double limit(const double& value) override { return ManipulationAngles::Limit(value); }
    void run_companions(UniformLightSource3D& target) override;
    bool companions_first() const override { return true; }
};

/// A volume light's radius (or, made with false, its hot radius); radii are
/// 0 or above, and the hot radius stays within the radius.
class VolumeLightRadiusCommand : public BoundValueCommand<UniformLightSource3D, double>
{
public:
    explicit VolumeLightRadiusCommand(bool radius = true);
    ~VolumeLightRadiusCommand() override;
    bool is_radius() const { return radius; }

    APP_ACTION_FRAME()

protected:
    double limit(const double& value) override { return std::max(value, 0.0); }
    void run_companions(UniformLightSource3D& target) override;
    bool companions_first() const override { return true; }

private:
    bool radius;
};

/// A camera's roll: the roll value, or (the matrix form) the local matrices
/// of the manager and of its view target.
class ProjectorManagerRollCommand : public G3DObjectGeneralCommand
{
public:
    ProjectorManagerRollCommand();
    ~ProjectorManagerRollCommand() override;
    virtual void Set(Projector_Manager* manager, Matrix3D old_manager, Matrix3D new_manager,
                     Matrix3D old_target, Matrix3D new_target);
    virtual void Set(Projector_Manager* manager, Matrix3D new_manager, Matrix3D new_target);
    virtual void Set(Projector_Manager* manager, float old_roll, float new_roll);
    virtual void Set(Projector_Manager* manager, float new_roll);

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;
    bool is_roll_form() const { return roll_form; }

    APP_ACTION_FRAME()

private:
    Projector_Manager* get_manager();
    /// Sets the roll or both matrices (the manager first); with `changed`
    /// only what differs.
    void apply(Projector_Manager& manager, bool newer, bool changed);
    void key_tracks(Projector_Manager& manager);

    float old_roll = 0;
    float new_roll = 0;
    bool roll_form = true;
    Matrix3D new_manager_matrix = Matrix3D::gHI;
    Matrix3D old_manager_matrix = Matrix3D::gHI;
    Matrix3D new_target_matrix;
    Matrix3D old_target_matrix;
};
