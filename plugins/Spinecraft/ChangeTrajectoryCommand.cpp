/*
 * Replaces the track shown by a trajectory line with a stored copy, as a command that can be
 * undone. The constructor copies the tracks from before and after the edit; executing and redoing
 * write the later one, undoing writes the earlier. Every route goes through put_back, which also
 * refreshes the display and announces the change.
 */
#include "plugins/Spinecraft/TrajectoryEditor.h"

#include "plugins/Spinecraft/SpinecraftModule.h"
#include "plugins/Spinecraft/TrackSkeleton.h"

#include "scene3d/editing/VectorTrackEditor.h"

SPINECRAFT_ACTION_IMPLEMENT(ChangeTrajectoryCommand, GeneralCommand)

ChangeTrajectoryCommand::ChangeTrajectoryCommand()
{
    set_mask(kUpdateMask);
}

ChangeTrajectoryCommand::ChangeTrajectoryCommand(TrackSkeleton* line,
                                                 GVector3DAnimationTrack* after_track,
                                                 GVector3DAnimationTrack* before_track)
    : line(line)
{
    if (before_track)
        VectorEditTrack::FullTrackCopy(&before, before_track);
    if (after_track)
        VectorEditTrack::FullTrackCopy(&after, after_track);
    set_mask(kUpdateMask);
}

ChangeTrajectoryCommand::~ChangeTrajectoryCommand() = default;

void ChangeTrajectoryCommand::put_back(GVector3DAnimationTrack& source)
{
    TrackSkeleton* shown = line.get();
    GVector3DAnimationTrack* track = shown ? shown->get_track() : nullptr;
    // Without a shown track there is nothing to write, and a track is not copied onto itself.
    if (!track || track == &source)
        return;
    VectorEditTrack::FullTrackCopy(track, &source);
    shown->show_current_frame();
    const int k = shown->get_current_key();
    GAnimationTrack::Reason_BaseInfo notice{
        track, k >= 0 && k < track->getCount() ? track->key_at(k) : nullptr};
    // Sent after the copy, so listeners read the new keys; the key is null when the current index
    // is out of range.
    GAnimationTrack::EvokeCallback(GAnimationTrack::track_changed, &notice);
}

bool ChangeTrajectoryCommand::execute_command()
{
    put_back(after);
    AbstractCommand::execute_command();
    return true;
}

bool ChangeTrajectoryCommand::take_back(GVector3DAnimationTrack& source)
{
    TrackSkeleton* shown = line.get();
    if (!shown || !shown->get_object())
        return false;
    // Set before put_back, which takes the key for its notice from it.
    shown->set_current_key(current_key);
    put_back(source);
    return true;
}

bool ChangeTrajectoryCommand::Undo()
{
    if (!take_back(before))
        return false;
    AbstractCommand::Undo();
    return true;
}

bool ChangeTrajectoryCommand::Redo()
{
    if (!take_back(after))
        return false;
    AbstractCommand::Redo();
    return true;
}
