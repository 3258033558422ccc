// The trajectory editor. TrackSpinecraftContext is the action "Trajectory
// Editor": it shows the trajectory lines of the selected objects, or hides
// them when every selected object shows one, and hands the view ports back
// to the selection at once. It keeps every trajectory line in step with the
// scene (objects removed, put back or shut down, location tracks changed),
// finds the line of an object, remembers the nodes last selected on a
// skeleton line and owns the flag that silences its track notices while
// the plug-in writes keys. ChangeTrajectoryCommand is the undo step of
// every edit of existing key values: the track before and after.
#pragma once

#include "animation/GVector3DAnimation.h"
#include "app/commands/GeneralCommand.h"
#include "app/viewports/SelectionContext.h"
#include "base/CallBack.h"
#include "base/GObject.h"
#include "base/TGVector.h"
#include "scene3d/module/Forward.h"

class ProjectableBrokenLine3D;
class TrackSkeleton;

class TrackSpinecraftContext : public SelectionContext
{
public:
    TrackSpinecraftContext();
    ~TrackSpinecraftContext() override;

    bool isEnable() override { return true; }
    /// Something is selected and every selected object is a trajectory
    /// line or shows one.
    bool getCheck() override;
    /// Shows or hides, then "SelectionContext" is made current.
    void make_current() override;

    /// The trajectory line that shows the object, or null.
    static TrackSkeleton* get_track_skeleton(G3D_Object* object);
    /// Remembers the line and its selected nodes; an empty list forgets
    /// the line.
    static void last_selected_skeleton(ProjectableBrokenLine3D* line, const TGVector<int>& indices);
    static ProjectableBrokenLine3D* get_last_line();
    static const TGVector<int>& get_last_indices();
    /// While on, key changes rebuild no trajectory line.
    static void set_ignore_callback(bool on);
    static bool get_ignore_callback();

    APP_ACTION_FRAME_WITH_HELP()

private:
    void add_track_skeleton();
    /// Trajectories of the remembered animated nodes, when the list is
    /// the remembered line alone; whether one was made.
    bool add_vertices_tracks(const G3D_Object_List& list);
    void remove_track_skeleton();

    static void ObjectRemoved(GCallBackReason reason, void* info, void* data);
    static void ObjectInserted(GCallBackReason reason, void* info, void* data);
    static void ObjectShutDown(GCallBackReason reason, void* info, void* data);
    static void TrackChanged(GCallBackReason reason, void* info, void* data);
};

/// Switches the trajectory editor's ignore flag on while it lives.
class IgnoredTrackNotices
{
public:
    IgnoredTrackNotices() { TrackSpinecraftContext::set_ignore_callback(true); }
    ~IgnoredTrackNotices() { TrackSpinecraftContext::set_ignore_callback(false); }
    IgnoredTrackNotices(const IgnoredTrackNotices&) = delete;
    IgnoredTrackNotices& operator=(const IgnoredTrackNotices&) = delete;
};

class ChangeTrajectoryCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kUpdateMask = 40;

    ChangeTrajectoryCommand();
    ChangeTrajectoryCommand(TrackSkeleton* line, GVector3DAnimationTrack* after,
                            GVector3DAnimationTrack* before);
    ~ChangeTrajectoryCommand() override;

    /// The after track put back (the edit ran live already), which tells
    /// the trajectory editor.
    bool execute_command() override;
    /// False once the line or its object is gone.
    bool Undo() override;
    bool Redo() override;

    void set_current_key(int key) { current_key = key; }
    int get_current_key() const { return current_key; }
    GVector3DAnimationTrack& get_after() { return after; }
    GVector3DAnimationTrack& get_before() { return before; }

    APP_ACTION_FRAME()

private:
    void put_back(GVector3DAnimationTrack& source);
    /// The command's current key on the line, then the track put back;
    /// false once the line or its object is gone.
    bool take_back(GVector3DAnimationTrack& source);

    TGPointer<TrackSkeleton> line;
    GVector3DAnimationTrack after;
    GVector3DAnimationTrack before;
    int current_key = 0;
};
