// Commands that key the animated values they change: while the global
// movie controller animates (or is in manual-key mode) at the command's
// construction, the tracks inserted get a key at that frame when the
// command is done, and undo and redo remove and restore exactly those keys.
//
// `GeneralAnimationCommand` keys the tracks given to `insert_track` (held weakly) at the frame of
// the global controller when it animated or was in manual-key mode at construction (-1 otherwise,
// and without a controller): the first do notes per track whether it made the frame-0 key and the
// key at the frame, redo repeats exactly that, undo deletes them (a key that was there is set again
// from the restored value); in manual-key mode a track without a key at the frame is not taken.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "base/GObject.h"

#include <memory>
#include <vector>

class GAnimationTrack;

class GeneralAnimationCommand : public GeneralCommand
{
public:
    /// The key frame: the current frame of the global controller when it
    /// animates or is in manual-key mode; else -1 (no keys).
    GeneralAnimationCommand();
    ~GeneralAnimationCommand() override;

    void set_frame(long frame) { key_frame = frame; }
    long get_frame() const { return key_frame; }
    /// Forgets the tracks (which are never owned).
    void clear_track_list();
    /// A track to key; left out when it is disabled, or in manual-key mode
    /// when it has no key at the key frame. A track inserted twice is keyed
    /// twice.
    void insert_track(GAnimationTrack& track);
    /// Forgets the last entry of the track.
    void remove_track(GAnimationTrack& track);
    /// Keys the tracks (from the last inserted to the first): the first do
    /// notes which keys it makes, redo makes them again, undo removes them
    /// (a key that was there is set again from the restored value). With
    /// no key frame the tracks are forgotten.
    void action_done(unsigned long cmd_mask, ActionType type) override;

    /// The number of tracks to key (tests).
    long track_count() const { return track_list ? long(track_list->size()) : 0; }

    APP_ACTION_FRAME()

private:
    struct TrackEntry
    {
        TGPointer<GAnimationTrack> track; // gone with its object
        bool first_key = false;           // the first do made the key at frame 0
        bool new_key = false;             // ... and the one at the key frame
    };
    std::unique_ptr<std::vector<TrackEntry>> track_list;
    long key_frame = -1;
};
