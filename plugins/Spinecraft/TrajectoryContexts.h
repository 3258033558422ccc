// The contexts that edit a trajectory line and through it the keys of the
// tracked object's location track: moving the selected keys (with the soft
// falloff of the node-moving context), adding a key where a click falls on
// the drawn path, deleting the selected keys, and moving, rotating or
// scaling the whole path with the application's manipulators. Every change
// of existing key values is one ChangeTrajectoryCommand; keys come and go
// through the key commands.
#pragma once

#include "plugins/Spinecraft/NodeContexts.h"

#include "animation/GVector3DAnimation.h"
#include "app/viewports/MoveContexts.h"
#include "app/viewports/RotateContexts.h"
#include "app/viewports/ScaleContexts.h"

class Projector;
class TrackSkeleton;

namespace TrajectoryEditing
{
/// The line as a trajectory line whose tracked object lives, or null.
TrackSkeleton* Trajectory(ProjectableBrokenLine3D* line);
/// The before track back into the line's track, silently.
void Restore(TrackSkeleton& line, GVector3DAnimationTrack& before);
/// The line's track into the before track.
void TakeBefore(TrackSkeleton& line, GVector3DAnimationTrack& before);
/// The object as a live trajectory line into `line`, its track into the
/// before track; false when it is none.
bool Begin(G3D_Object* object, TGPointer<ProjectableBrokenLine3D>& line,
           GVector3DAnimationTrack& before);
/// The line's nodes into its keys once more.
void Correct(TrackSkeleton& line);
/// Records the edit since the before track as one undo step.
void Record(TrackSkeleton& line, GVector3DAnimationTrack& before);
} // namespace TrajectoryEditing

/// Drags the selected keys; the object follows live.
class MoveTrajectoryNodesContext : public MoveSelectedSkeletonNodesContext
{
public:
    MoveTrajectoryNodesContext();
    ~MoveTrajectoryNodesContext() override;

    bool need_start_manipulation(const GPoint& point) override;
    void change_loc_matr(Vector3D shift) override;
    /// One ChangeTrajectoryCommand instead of a node command.
    void move_command() override;
    bool cancel_dragging(const GPoint& point) override;
    bool modify_menu(GEnhancedMenu* menu) override { return SelectionContext::modify_menu(menu); }

    APP_ACTION_FRAME_WITH_HELP()

protected:
    GVector3DAnimationTrack before;
};

/// Deletes the keys of the selected nodes in one step.
class DeleteKeysOnTrajectoryContext : public DeleteNodeSkeletonEditorContext
{
public:
    DeleteKeysOnTrajectoryContext();
    ~DeleteKeysOnTrajectoryContext() override;

    bool delete_selection() override;
    bool modify_menu(GEnhancedMenu* menu) override { return SelectionContext::modify_menu(menu); }

    APP_ACTION_FRAME_WITH_HELP()
};

/// A drag from a point of the drawn path adds a key at that point's frame,
/// placed under the mouse at a depth between the span's two keys.
class AddKeyToTrajectoryContext : public AddNodeSkeletonEditorContext
{
public:
    AddKeyToTrajectoryContext();
    ~AddKeyToTrajectoryContext() override;

    bool need_start_manipulation(const GPoint& point) override;
    /// In world co-ordinates.
    bool calculate_node_location(const GPoint& point, WorldViewPort* port) override;
    bool stop_dragging(const GPoint& point) override;
    /// The pending key's two segments to its neighbours.
    void do_draw(GRenderer& renderer, RendererType type) override;
    bool modify_menu(GEnhancedMenu* menu) override { return SelectionContext::modify_menu(menu); }

    int get_previous_key() const { return previous_key; }
    long get_key_frame() const { return key_frame; }

    APP_ACTION_FRAME_WITH_HELP()

protected:
    /// The key after the lowest frame whose path point lies within two
    /// pixels of the point; -1 for none or when a key stands at that frame.
    int in_frame(const Projector& projector, GPoint point);

    int previous_key = -1;
    long key_frame = -1;
};

/// The shared part of the whole-line contexts over one manipulator.
template <class Base> class TWholeTrajectoryContext : public Base
{
public:
    bool start_manipulation(const GPoint& point, int part) override
    {
        if (!Base::start_manipulation(point, part))
            return false;
        G3DObjectSelectorItem* item = this->single_item.get();
        return TrajectoryEditing::Begin(item ? item->g3D_Object() : nullptr, line, before);
    }
    void change_loc_matr(Vector3D step) override
    {
        TrackSkeleton* shown = TrajectoryEditing::Trajectory(line.get());
        if (!shown)
            return;
        Base::change_loc_matr(step);
        TrajectoryEditing::Correct(*shown);
    }
    bool stop_dragging(const GPoint& point) override
    {
        if (!this->isManipulating())
            return SelectionContext::stop_dragging(point);
        TrackSkeleton* shown = TrajectoryEditing::Trajectory(line.get());
        if (!shown)
            return false;
        TrajectoryEditing::Record(*shown, before);
        this->end_manipulation();
        this->context_redraw_all(false);
        return true;
    }
    bool cancel_dragging(const GPoint& point) override
    {
        CommonManipulatorContext::cancel_dragging(point);
        TrackSkeleton* shown = TrajectoryEditing::Trajectory(line.get());
        if (!shown)
            return false;
        TrajectoryEditing::Restore(*shown, before);
        return true;
    }
    bool modify_menu(GEnhancedMenu* menu) override { return SelectionContext::modify_menu(menu); }

protected:
    TGPointer<ProjectableBrokenLine3D> line;
    GVector3DAnimationTrack before;
};

class MoveTrajectoryContext : public TWholeTrajectoryContext<G3DObjectMoveContext>
{
public:
    APP_ACTION_FRAME()
};

class RotateTrajectoryContext : public TWholeTrajectoryContext<G3DObjectRotateContext>
{
public:
    APP_ACTION_FRAME()
};

class ScaleTrajectoryContext : public TWholeTrajectoryContext<G3DObjectScaleContext>
{
public:
    APP_ACTION_FRAME()
};
