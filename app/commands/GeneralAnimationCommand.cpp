/*
 * Gives commands automatic animation keys. The constructor fixes the key frame, insert_track
 * collects the tracks while the command is set up, and action_done writes or removes their keys
 * after each do, undo and redo, using the flags noted in every entry by the first do.
 */
#include "app/commands/GeneralAnimationCommand.h"

#include "animation/GAnimationTrack.h"
#include "animation/MovieController.h"

APP_ACTION_IMPLEMENT(GeneralAnimationCommand, GeneralCommand)

GeneralAnimationCommand::GeneralAnimationCommand()
{
    // The frame is read once here, so moving the time slider later does not change where undo and
    // redo work.
    const MovieController* controller = MovieController::Get();
    if (controller && (controller->isAnimate() || controller->getManualKey()))
        key_frame = controller->getCurrentFrame();
}

GeneralAnimationCommand::~GeneralAnimationCommand() = default;

void GeneralAnimationCommand::clear_track_list()
{
    track_list.reset();
}

void GeneralAnimationCommand::insert_track(GAnimationTrack& track)
{
    if (!track.is_enabled())
        return;
    // Without a controller there is no manual-key mode.
    const MovieController* controller = MovieController::Get();
    if (controller && controller->getManualKey() && !track.get_key(key_frame))
        return;
    if (!track_list)
        track_list = std::make_unique<std::vector<TrackEntry>>();
    track_list->push_back(TrackEntry{&track});
}

void GeneralAnimationCommand::remove_track(GAnimationTrack& track)
{
    if (!track_list)
        return;
    for (auto it = track_list->rbegin(); it != track_list->rend(); ++it)
        if (it->track.get() == &track)
        {
            // The base of a reverse iterator points one past its element, so the next iterator's
            // base is the element itself.
            track_list->erase(std::next(it).base());
            return;
        }
}

void GeneralAnimationCommand::action_done(unsigned long cmd_mask, ActionType type)
{
    if (key_frame >= 0 && track_list)
    {
        for (auto it = track_list->rbegin(); it != track_list->rend(); ++it)
        {
            GAnimationTrack* track = it->track.get();
            if (!track)
                continue;
            if (type == Executed)
            {
                // Noted once: redo and undo repeat exactly what this did.
                it->first_key = key_frame != 0 && track->getCount() == 0;
                it->new_key = track->get_key(key_frame) == nullptr;
            }
            if (type == Undone)
            {
                if (it->first_key)
                    track->delete_key(0);
                if (it->new_key)
                    track->delete_key(key_frame);
                else
                    track->set_key_from_object(key_frame);
                continue;
            }
            if (it->first_key)
                track->keep_object_value();
            track->set_key_from_object(key_frame);
        }
    }
    else if (track_list)
        clear_track_list();
    AbstractCommand::action_done(cmd_mask, type);
}
