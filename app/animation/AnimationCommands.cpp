/*
 * Changes the current frame, track keys and the two key modes through command objects, and posts
 * the animator bar's button commands. Each undoable command records what it needs to go back, in
 * its constructor, in Set or while it runs. The single-key commands pass key objects to and from
 * the track, while the commands for whole tracks keep copies. Undo and Redo have to alternate,
 * since several steps act on the state the previous step left.
 */
#include "app/animation/AnimationCommands.h"

#include "animation/GAnimatableParameter.h"
#include "animation/GAnimationTrack.h"
#include "animation/MovieController.h"
#include "app/AppResource.h"
#include "app/animation/CAnimatorBar.h"
#include "app/animation/InterpolationKind.h"
#include "app/animation/TrackService.h"
#include "base/pstream.h"
#include "platform/mfc/afxwin.h"

#include <algorithm>

APP_ACTION_IMPLEMENT(PostMessageCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(ChangeCurrentFrame, GeneralCommand)
APP_ACTION_IMPLEMENT(MoveKeyCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(RemoveKeyCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(SetKeyCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(ModifyTracksSetCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(ToggleAutoKeyCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(ToggleManualKeyCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(ChangeTrackParameters, GeneralCommand)

namespace
{
/// What the frame and key commands refresh: the properties editor, the
/// curve editor's canvas and the active view port's layers.
constexpr unsigned long kAnimationMask =
    GeneralCommand::CurveEditorCanvas | GeneralCommand::PropertiesPage |
    GeneralCommand::ContextLayer | GeneralCommand::ContextBackBuffer;
/// A frame change redraws every view port's scene as well: a step to
/// another frame shows the whole scene there, whatever plays back.
constexpr unsigned long kAllViewportsFrameMask = kAnimationMask | GeneralCommand::AllViewports |
                                                 GeneralCommand::MainBackBuffer |
                                                 GeneralCommand::MainLayer;

/// Applies the track's value at the global controller's frame to its
/// object again, guarded as a frame change.
void Reapply(GAnimationTrack& track)
{
    const MovieController* controller = MovieController::Get();
    if (controller)
        MovieController::GuardedGoToFrame(track, controller->getCurrentFrame(),
                                          GAnimationTrack::first_field);
}
} // namespace

// ---------------------------------------------------------------- actions

PostMessageCommand::PostMessageCommand(CWnd* target, UINT message, UINT wParam, long lParam)
    : target(target), message(message), wParam(wParam), lParam(lParam)
{
    SetEnableUndo(false);
    set_mask(0);
}

PostMessageCommand::~PostMessageCommand() = default;

// PostMessage only queues the message, so true means queued, not handled. A null target, or a
// window not created yet, gives a null handle and false.
bool PostMessageCommand::execute_command()
{
    const HWND window = target ? target->GetSafeHwnd() : nullptr;
    // The handle is tested first because PostMessage with a null window would post to the calling
    // thread's own queue.
    posted = window && ::PostMessageA(window, message, WPARAM(wParam), LPARAM(lParam));
    return posted;
}

#define ANIMATOR_BAR_ACTION_IMPLEMENT_(Class, command)                                             \
    APP_ACTION_IMPLEMENT(Class, PostMessageCommand)                                                \
    Class::Class() : PostMessageCommand(CAnimatorBar::S_Animator, WM_COMMAND, command, 0) {}       \
    Class::~Class() = default;

// The constructor reads S_Animator, so an action built while it is null keeps a null target and
// returns false when run, even if a bar appears later.
ANIMATOR_BAR_ACTION_IMPLEMENT_(AnimateCommand, ID_ANIM_ANIMATE)
ANIMATOR_BAR_ACTION_IMPLEMENT_(PressKeyFrameCommand, ID_ANIM_KEY)
ANIMATOR_BAR_ACTION_IMPLEMENT_(FirstFrameCommand, ID_ANIM_FIRST_FRAME)
ANIMATOR_BAR_ACTION_IMPLEMENT_(PrevFrameCommand, ID_ANIM_PREV_FRAME)
ANIMATOR_BAR_ACTION_IMPLEMENT_(NextFrameCommand, ID_ANIM_NEXT_FRAME)
ANIMATOR_BAR_ACTION_IMPLEMENT_(LastFrameCommand, ID_ANIM_LAST_FRAME)
ANIMATOR_BAR_ACTION_IMPLEMENT_(PrevKeyCommand, ID_ANIM_PREV_KEY)
ANIMATOR_BAR_ACTION_IMPLEMENT_(NextKeyCommand, ID_ANIM_NEXT_KEY)
#undef ANIMATOR_BAR_ACTION_IMPLEMENT_

// ---------------------------------------------------------------- frame

ChangeCurrentFrame::ChangeCurrentFrame(long from, long to)
    : from(ClampToFrame(from)), to(ClampToFrame(to))
{
    set_mask(kAllViewportsFrameMask);
}

ChangeCurrentFrame::~ChangeCurrentFrame() = default;

// Both ends of the film count as inside: in a film of 0 to 100, frame 100 is accepted and 101
// returns false with the current frame untouched. Undo and redo check the range again, so they
// fail when the film has since been cut short of their frame.
bool ChangeCurrentFrame::goToFrame(long frame)
{
    MovieController* controller = MovieController::Get();
    if (!controller || frame < controller->getFirstFrame() || frame > controller->getLastFrame())
        return false;
    if (frame != controller->getCurrentFrame())
        controller->setCurrentFrame(frame, GAnimationTrack::first_field, true);
    return true;
}

bool ChangeCurrentFrame::execute_command()
{
    return goToFrame(to);
}

bool ChangeCurrentFrame::Undo()
{
    return goToFrame(from);
}

bool ChangeCurrentFrame::Redo()
{
    return goToFrame(to);
}

bool ChangeCurrentFrame::DoChange(long from, long to, bool undoable)
{
    auto* command = new ChangeCurrentFrame(from, to);
    command->SetEnableUndo(undoable);
    return AbstractCommand::Run(command);
}

// ---------------------------------------------------------------- keys

MoveKeyCommand::MoveKeyCommand(GAnimationTrack* track, long from, long to)
    : track(track), from(ClampToFrame(from)), to(ClampToFrame(to))
{
    set_mask(kAnimationMask);
}

MoveKeyCommand::~MoveKeyCommand()
{
    // Held only between the move and its undo.
    delete displaced;
}

// Takes out the key at the target frame first, so the moved key meets no other there. Example:
// with keys at 10 and 20, moving 10 to 20 puts the old key 20 into displaced; undo moves the key
// back to 10, then inserts the old one at 20 again.
bool MoveKeyCommand::move()
{
    if (!track)
        return false;
    // With equal frames, remove_key would take out the very key that is to be moved, so this case
    // ends early as a success.
    if (from == to)
        return true;
    displaced = track->remove_key(to);
    track->move_key(from, to);
    Reapply(*track);
    return true;
}

bool MoveKeyCommand::execute_command()
{
    return move();
}

bool MoveKeyCommand::Undo()
{
    if (!track)
        return false;
    if (from == to)
        return true;
    track->move_key(to, from);
    track->insert_key(displaced);
    // The track holds the key again; a pointer left here would make the destructor delete it under
    // the track.
    displaced = nullptr;
    Reapply(*track);
    return true;
}

bool MoveKeyCommand::Redo()
{
    return move();
}

RemoveKeyCommand::RemoveKeyCommand(GAnimationTrack* track, long frame)
    : track(track), frame(ClampToFrame(frame))
{
    set_mask(kAnimationMask);
}

// Keeps only the key's frame, not the key: the command removes whatever key stands at that frame
// when it runs. A null key means frame 0.
RemoveKeyCommand::RemoveKeyCommand(GAnimationTrack* track, GAnimatableParameter* key)
    : RemoveKeyCommand(track, key ? long(key->frame) : 0L)
{
}

RemoveKeyCommand::~RemoveKeyCommand()
{
    // Held only between the removal and its undo.
    if (owns_key)
        delete removed;
}

void RemoveKeyCommand::set_track(GAnimationTrack* t)
{
    track = t;
}

bool RemoveKeyCommand::execute_command()
{
    if (!track)
        return false;
    removed = track->remove_key(frame);
    if (removed)
        Reapply(*track);
    return true;
}

bool RemoveKeyCommand::Undo()
{
    if (!track)
        return false;
    if (removed)
    {
        track->insert_key(removed);
        removed = nullptr;
        Reapply(*track);
    }
    return true;
}

bool RemoveKeyCommand::Redo()
{
    return execute_command();
}

SetKeyCommand::SetKeyCommand(GAnimationTrack* track, GAnimatableParameter* key)
    : track(track), key(key)
{
    set_mask(kAnimationMask);
}

SetKeyCommand::~SetKeyCommand()
{
    // The replaced key is held only between the set and its undo; a key
    // set stays with its track, also when the track is gone.
    delete replaced;
    if (owns_key && !key_in_track)
        delete key;
}

void SetKeyCommand::set_track(GAnimationTrack* t)
{
    track = t;
}

// Puts the key in at its own frame and keeps the one found there in replaced. Example: with an old
// key at 5 and a new one for 5, the old key goes to replaced; Undo takes the new key out and puts
// the old one back. Undo finds the key by its frame, so that must not change in between.
bool SetKeyCommand::set_key()
{
    if (!track || !key)
        return false;
    // When the key already stands in the track, removing it would return the same object as
    // replaced, and the destructor would then delete a key in use.
    if (track->get_key(key->frame) != key)
    {
        replaced = track->remove_key(key->frame);
        track->insert_key(key);
    }
    key_in_track = true;
    Reapply(*track);
    return true;
}

bool SetKeyCommand::execute_command()
{
    return set_key();
}

bool SetKeyCommand::Redo()
{
    return set_key();
}

bool SetKeyCommand::Undo()
{
    if (!track || !key)
        return false;
    // The key comes back to the command, which owns it again.
    if (track->get_key(key->frame) == key)
        track->remove_key(key->frame);
    key_in_track = false;
    track->insert_key(replaced);
    replaced = nullptr;
    Reapply(*track);
    return true;
}

// ---------------------------------------------------------------- tracks

ModifyTracksSetCommand::ModifyTracksSetCommand()
{
    set_mask(kAnimationMask);
}

ModifyTracksSetCommand::~ModifyTracksSetCommand() = default;

// Appends to tracks, snapshots and kinds together, since swap reads all three by one index. The
// keys are copied, so later edits of the track's own keys leave the snapshot as it was.
void ModifyTracksSetCommand::add(GAnimationTrack* track)
{
    // Channels of one track name it once: a second snapshot would undo the
    // first one's swap.
    if (!track || std::any_of(tracks.begin(), tracks.end(),
                              [track](const auto& noted) { return noted.get() == track; }))
        return;
    Keys snapshot;
    for (long i = 0; i < track->getCount(); ++i)
        snapshot.emplace_back(track->key_at(i)->copy());
    tracks.push_back(track);
    snapshots.push_back(std::move(snapshot));
    kinds.push_back(GetInterpolationKind(*track));
}

void ModifyTracksSetCommand::Set(TGSortedCollection<GAnimationTrack>* list)
{
    tracks.clear();
    snapshots.clear();
    kinds.clear();
    if (list)
        for (long i = 0; i < list->getCount(); ++i)
            add(list->at(i));
}

void ModifyTracksSetCommand::Set(TrackServiceCollection* list)
{
    tracks.clear();
    snapshots.clear();
    kinds.clear();
    if (list)
        for (long i = 0; i < list->getCount(); ++i)
            add(list->at(i)->get_track());
}

bool ModifyTracksSetCommand::execute_command()
{
    return true;
}

// Exchanges contents both ways, so one routine serves undo and redo. Example: the snapshot holds
// keys 0 and 10, the track 0, 10 and 20; the first call leaves 0 and 10 in the track and copies of
// the three in the snapshot, the second reverses that.
void ModifyTracksSetCommand::swap()
{
    for (size_t t = 0; t < tracks.size(); ++t)
    {
        // A deleted track leaves a null entry, which stays in place so that the indexes of the
        // others still match.
        if (!tracks[t])
            continue;
        GAnimationTrack& track = *tracks[t];
        Keys now;
        for (long i = 0; i < track.getCount(); ++i)
            now.emplace_back(track.key_at(i)->copy());
        track.free_all();
        for (const auto& key : snapshots[t])
            track.insert_key(key->copy());
        snapshots[t] = std::move(now);
        // The interpolation changed with the keys goes back with them.
        const int kind = GetInterpolationKind(track);
        // Example: with kind 1 noted and 2 on the track, the track gets 1 and 2 is stored for the
        // next swap. A noted OtherInterpolation is not set.
        if (kinds[t] != OtherInterpolation && kinds[t] != kind)
            SetInterpolationKind(track, kinds[t]);
        kinds[t] = kind;
    }
}

bool ModifyTracksSetCommand::Undo()
{
    swap();
    return true;
}

bool ModifyTracksSetCommand::Redo()
{
    swap();
    return true;
}

// ---------------------------------------------------------------- track parameters

namespace
{
/// Copies of the track's keys in frame order.
ChangeTrackParameters::Keys CopiesOfTrackKeys(const GAnimationTrack* track)
{
    ChangeTrackParameters::Keys keys;
    if (track)
        for (long i = 0; i < track->getCount(); ++i)
            keys.emplace_back(track->key_at(i)->copy());
    return keys;
}

/// Writes the frame, settings and value of `from` into `to` in place
/// through the key's own record, so the key object stays the track's.
void WriteTrackKeyInto(const GAnimatableParameter& from, GAnimatableParameter& to)
{
    ompstream os;
    from.write(os);
    impstream is(os.buffer(), os.length());
    to.read(is);
}
} // namespace

ChangeTrackParameters::ChangeTrackParameters()
{
    // Without a track no curve is redrawn.
    set_mask(kAnimationMask & ~CurveEditorCanvas);
}

// Takes two independent sets of copies before the change: the caller edits new_keys, while
// old_keys must stay as taken for Undo. Both kinds start equal, so a caller who sets none keeps
// the kind.
ChangeTrackParameters::ChangeTrackParameters(GAnimationTrack* track)
    : track(track), newKeys(CopiesOfTrackKeys(track)), oldKeys(CopiesOfTrackKeys(track))
{
    set_mask(kAnimationMask);
    if (track)
        oldKind = newKind = GetInterpolationKind(*track);
}

ChangeTrackParameters::~ChangeTrackParameters() = default;

// Needs a live track, which its callers check. With clearAll, a run empties the track and undo
// inserts copies into the emptied track. Otherwise keys are matched by frame: with copies at 0, 10
// and 20 and a track that has lost key 10, only 0 and 20 are written. A copy therefore has to keep
// its frame, or it misses its key.
void ChangeTrackParameters::apply(const Keys& keys, int kind, bool restore)
{
    GAnimationTrack& target = *track;
    if (clearAll && !restore)
        target.free_all();
    else if (clearAll)
        for (const auto& key : keys)
            target.insert_key(key->copy());
    else
        // The key at a copy's frame takes the copy's values; a frame the
        // track has no key on any more is left alone.
        for (auto copy = keys.rbegin(); copy != keys.rend(); ++copy)
            if (GAnimatableParameter* key = target.get_key((*copy)->frame))
                WriteTrackKeyInto(**copy, *key);
    SetInterpolationKind(target, kind);
    GAnimationTrack::Reason_BaseInfo info{&target, nullptr};
    GAnimationTrack::EvokeCallback(GAnimationTrack::track_changed, &info);
}

bool ChangeTrackParameters::execute_command()
{
    if (!track)
        return false;
    apply(newKeys, newKind, false);
    return true;
}

bool ChangeTrackParameters::Undo()
{
    if (!track)
        return false;
    apply(oldKeys, oldKind, true);
    return true;
}

bool ChangeTrackParameters::Redo()
{
    return execute_command();
}

// ---------------------------------------------------------------- modes

ToggleAutoKeyCommand::ToggleAutoKeyCommand(CAnimatorBar* bar) : bar(bar)
{
    set_mask(0);
}

ToggleAutoKeyCommand::~ToggleAutoKeyCommand() = default;

// Flips the automatic mode and clears the manual one, noting the manual state around that step.
// Example: automatic off and manual on becomes automatic on and manual off, with manual_before
// true and manual_after false; undo then flips automatic off and sets manual on.
bool ToggleAutoKeyCommand::execute_command()
{
    MovieController* controller = MovieController::Get();
    if (!controller)
        return false;
    controller->setAnimate(!controller->isAnimate());
    manual_before = controller->getManualKey();
    if (manual_before)
        controller->setManualKey(false);
    manual_after = controller->getManualKey();
    return true;
}

// The automatic mode is flipped from its present state, not set from a record, so the result fits
// only when the mode is as the last step left it. The manual mode is set outright.
bool ToggleAutoKeyCommand::restore(bool manual)
{
    MovieController* controller = MovieController::Get();
    if (!controller)
        return false;
    controller->setAnimate(!controller->isAnimate());
    controller->setManualKey(manual);
    if (bar)
        bar->check_key_modes();
    return true;
}

bool ToggleAutoKeyCommand::Undo()
{
    return restore(manual_before);
}

bool ToggleAutoKeyCommand::Redo()
{
    return restore(manual_after);
}

ToggleManualKeyCommand::ToggleManualKeyCommand(CAnimatorBar* bar) : bar(bar)
{
    set_mask(0);
}

ToggleManualKeyCommand::~ToggleManualKeyCommand() = default;

bool ToggleManualKeyCommand::execute_command()
{
    MovieController* controller = MovieController::Get();
    if (!controller)
        return false;
    // The manual mode flips first, then animate_before notes the automatic mode before it is
    // switched off; read any later, it would be false and undo could not bring the mode back.
    controller->setManualKey(!controller->getManualKey());
    animate_before = controller->isAnimate();
    if (animate_before)
        controller->setAnimate(false);
    animate_after = controller->isAnimate();
    return true;
}

bool ToggleManualKeyCommand::restore(bool animate)
{
    MovieController* controller = MovieController::Get();
    if (!controller)
        return false;
    controller->setManualKey(!controller->getManualKey());
    controller->setAnimate(animate);
    // The bar's buttons are refreshed on undo and redo only, not in execute_command; a command
    // built without a bar skips this.
    if (bar)
        bar->check_key_modes();
    return true;
}

bool ToggleManualKeyCommand::Undo()
{
    return restore(animate_before);
}

bool ToggleManualKeyCommand::Redo()
{
    return restore(animate_after);
}
