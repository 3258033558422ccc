// The commands that change the animation clock and the keys of tracks. The
// frame and key commands are undoable: they go into the undo buffer, so a
// frame change, a key set, removed or moved, a snapshot of tracks or a
// switch of the key modes is undone and redone. The action commands post
// the animator bar's own button commands to it, so menus, tool bars and
// shortcuts reach the bar's buttons.
//
// After a change of a track the key commands apply the track's value at the
// global controller's current frame to its object again, so the scene shows
// the changed animation at once.
//
// The key commands (`MoveKeyCommand`, `RemoveKeyCommand`, `SetKeyCommand`) move keys in and out of
// the track and keep the key objects they took, so undo and redo bring back the same objects; a
// command destroyed done deletes the key it displaced, replaced or removed, and one destroyed
// undone deletes nothing of the track's; after a change they apply the track at the current frame
// again. `ModifyTracksSetCommand` swaps copies of the keys of its tracks with its snapshots on undo
// and redo. The two key modes are switched only by `ToggleAutoKeyCommand` and
// `ToggleManualKeyCommand`, which turn the other mode off and put it back on undo. The eight bar
// actions (`AnimateCommand` ...
//
// `NextKeyCommand`) post `WM_COMMAND` with the button's command number to the bar that existed when
// they were built. The bar's current track is set from above (the property editor's room); the bar
// itself cannot include it. `ChangeTrackParameters` keeps copies of a track's keys before and after
// a key editor's change and writes a copy's values into the track's key at the copy's frame through
// the key's own record (so the key objects stay the track's), or clears the track and inserts
// copies back on undo; it switches the interpolation among the step, linear and spline
// interpolators of the track's family, found among the meta-classes derived from the family's base
// (`InterpolationKind.h`).
//
// The bar's controls are tool bars loaded from their resources (frames and play; keys and Record;
// parameters), the two key-mode buttons (`GAnimationButton`, `GManualKeyButton`: one button each
// that swaps its unchecked form, picture 0, for its checked form, picture 1) and a frame field. The
// bar follows the controller through its frame and range call-backs: on the player thread they only
// store the frame and post it, and the field is written on the bar's thread. A frame typed into the
// field is checked against the film with the framework's range message and becomes current without
// an undo entry.
//
// The animation parameters dialog (`CMovieParametersDialog`) and the record-range dialog
// (`CFrameRangeDialog`, whose "OK" hands a `CAnimationRecorder` of the chosen mode and frames to
// the player slot) are modal; the bar carries out the parameters' answers
// (`apply_movie_parameters`: the frame interpolator of the keys operation, the imported and
// procedural animation, the range, the current frame kept inside it).
#pragma once

#include "app/commands/GeneralCommand.h"
#include "app/module/Forward.h"
#include "base/GCollection.h"
#include "platform/windef.h"

#include <memory>
#include <vector>

class CWnd;
class GAnimatableParameter;
class GAnimationTrack;

/// Posts one message to a window when run; never undone.
class PostMessageCommand : public GeneralCommand
{
public:
    PostMessageCommand() : PostMessageCommand(nullptr, 0, 0, 0) {}
    PostMessageCommand(CWnd* target, UINT message, UINT wParam, long lParam);
    ~PostMessageCommand() override;

    /// Posts the message; false when there is no target window or the post
    /// fails.
    bool execute_command() override;
    bool was_posted() const { return posted; }

    APP_ACTION_FRAME()

protected:
    CWnd* target;
    UINT message;
    UINT wParam;
    long lParam;
    bool posted = false;
};

/// The bar's buttons as actions: each posts WM_COMMAND with its button's
/// command number to the bar that exists when the action is built.
#define ANIMATOR_BAR_ACTION_(Class)                                                                \
    class Class : public PostMessageCommand                                                        \
    {                                                                                              \
    public:                                                                                        \
        Class();                                                                                   \
        ~Class() override;                                                                         \
        APP_ACTION_FRAME()                                                                         \
    };

ANIMATOR_BAR_ACTION_(AnimateCommand)
ANIMATOR_BAR_ACTION_(PressKeyFrameCommand)
ANIMATOR_BAR_ACTION_(FirstFrameCommand)
ANIMATOR_BAR_ACTION_(PrevFrameCommand)
ANIMATOR_BAR_ACTION_(NextFrameCommand)
ANIMATOR_BAR_ACTION_(LastFrameCommand)
ANIMATOR_BAR_ACTION_(PrevKeyCommand)
ANIMATOR_BAR_ACTION_(NextKeyCommand)
#undef ANIMATOR_BAR_ACTION_

/// Changes the current frame of the global controller.
class ChangeCurrentFrame : public GeneralCommand
{
public:
    ChangeCurrentFrame() : ChangeCurrentFrame(0, 0) {}
    ChangeCurrentFrame(long from, long to);
    ~ChangeCurrentFrame() override;

    /// False when `frame` lies outside the controller's film (or there is
    /// no controller); else makes it current when it is not.
    bool goToFrame(long frame);
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    /// Builds and runs a change from `from` to `to`.
    static bool DoChange(long from, long to, bool undoable);

    long get_from() const { return from; }
    long get_to() const { return to; }

    APP_ACTION_FRAME()

private:
    LONG from;
    LONG to;
};

/// Moves a key of a track onto another frame; a key standing there is
/// displaced and comes back on undo. The key commands hold their track
/// weakly: once the track is gone, undo and redo do nothing.
class MoveKeyCommand : public GeneralCommand
{
public:
    MoveKeyCommand() : MoveKeyCommand(nullptr, 0, 0) {}
    MoveKeyCommand(GAnimationTrack* track, long from, long to);
    /// Deletes the displaced key when done.
    ~MoveKeyCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

private:
    bool move();

    TGPointer<GAnimationTrack> track;
    LONG from;
    LONG to;
    GAnimatableParameter* displaced = nullptr;
};

/// Takes the key at a frame out of a track; a frame without a key changes
/// nothing and still succeeds.
class RemoveKeyCommand : public GeneralCommand
{
public:
    RemoveKeyCommand() : RemoveKeyCommand(nullptr, 0L) {}
    RemoveKeyCommand(GAnimationTrack* track, long frame);
    RemoveKeyCommand(GAnimationTrack* track, GAnimatableParameter* key);
    /// Deletes the removed key while it holds it and owns it.
    ~RemoveKeyCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    void set_track(GAnimationTrack* t);
    GAnimationTrack* get_track() const { return track; }
    void set_frame(long f) { frame = f; }
    long get_frame() const { return frame; }
    /// Whether the command deletes the removed key (true by default).
    void delete_key(bool owns) { owns_key = owns; }

    APP_ACTION_FRAME()

private:
    TGPointer<GAnimationTrack> track;
    GAnimatableParameter* removed = nullptr;
    LONG frame;
    bool owns_key = true;
};

/// Sets a key into a track at the key's frame; a key standing there is
/// replaced and comes back on undo.
class SetKeyCommand : public GeneralCommand
{
public:
    SetKeyCommand() : SetKeyCommand(nullptr, nullptr) {}
    SetKeyCommand(GAnimationTrack* track, GAnimatableParameter* key);
    /// Deletes the replaced key it holds, and the key to set when it owns
    /// it and no track holds it.
    ~SetKeyCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;
    /// The change itself; false without a track or a key.
    virtual bool set_key();

    void set_track(GAnimationTrack* t);
    GAnimationTrack* get_track() const { return track; }
    void set_parameter(GAnimatableParameter* k) { key = k; }
    GAnimatableParameter* get_parameter() const { return key; }
    /// Whether the command deletes a key it was handed but never set.
    void delete_key(bool owns) { owns_key = owns; }

    APP_ACTION_FRAME()

protected:
    TGPointer<GAnimationTrack> track;
    GAnimatableParameter* key;
    GAnimatableParameter* replaced = nullptr;
    bool owns_key = true;
    /// The track holds the key to set.
    bool key_in_track = false;
};

/// A snapshot of the keys and interpolation kinds of several tracks: taken
/// by Set before the caller changes them; undo and redo swap the tracks'
/// keys and kinds with the snapshot; a track that is gone is left out.
class ModifyTracksSetCommand : public GeneralCommand
{
public:
    ModifyTracksSetCommand();
    ~ModifyTracksSetCommand() override;

    /// Forgets the tracks before and notes these with copies of their keys.
    void Set(TGSortedCollection<GAnimationTrack>* tracks);
    void Set(TrackServiceCollection* tracks);

    /// Nothing: the caller changed the tracks.
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    int track_count() const { return int(tracks.size()); }

    APP_ACTION_FRAME()

private:
    using Keys = std::vector<std::unique_ptr<GAnimatableParameter>>;
    void add(GAnimationTrack* track);
    void swap();

    std::vector<TGPointer<GAnimationTrack>> tracks;
    std::vector<Keys> snapshots;
    /// The tracks' interpolation kinds, swapped with the keys.
    std::vector<int> kinds;
};

/// A change of a track's keys and interpolation made by a key editor: the
/// caller builds it on the track (copies of the keys as they are), changes
/// the copies in `new_keys` (or asks for a track without keys) and the
/// kind, then runs it. Undo writes the old copies and kind back.
class ChangeTrackParameters : public GeneralCommand
{
public:
    using Keys = std::vector<std::unique_ptr<GAnimatableParameter>>;

    ChangeTrackParameters();
    explicit ChangeTrackParameters(GAnimationTrack* track);
    ~ChangeTrackParameters() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    GAnimationTrack* get_track() const { return track.get(); }
    /// The state after the change, to be filled by the caller.
    Keys& new_keys() { return newKeys; }
    const Keys& old_keys() const { return oldKeys; }
    /// When set, the new state is a track without keys.
    void set_clear_all(bool on) { clearAll = on ? 1 : 0; }
    bool get_clear_all() const { return clearAll != 0; }
    /// 0 step, 1 linear, 2 spline.
    void set_new_kind(int kind) { newKind = kind; }
    int get_new_kind() const { return newKind; }
    int get_old_kind() const { return oldKind; }

    APP_ACTION_FRAME()

private:
    void apply(const Keys& keys, int kind, bool restore);

    /// Null for the default command; cleared when the track goes.
    TGPointer<GAnimationTrack> track;
    Keys newKeys;
    Keys oldKeys;
    LONG clearAll = 0;
    LONG oldKind = 1;
    LONG newKind = 1;
};

/// Switches the automatic-key mode; switched on, it turns the manual-key
/// mode off. Undo and redo show the modes on the bar's buttons.
class ToggleAutoKeyCommand : public GeneralCommand
{
public:
    ToggleAutoKeyCommand() : ToggleAutoKeyCommand(nullptr) {}
    explicit ToggleAutoKeyCommand(CAnimatorBar* bar);
    ~ToggleAutoKeyCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

private:
    bool restore(bool manual);

    CAnimatorBar* bar;
    bool manual_before = false;
    bool manual_after = false;
};

/// Switches the manual-key mode; switched on, it turns the automatic-key
/// mode off.
class ToggleManualKeyCommand : public GeneralCommand
{
public:
    ToggleManualKeyCommand() : ToggleManualKeyCommand(nullptr) {}
    explicit ToggleManualKeyCommand(CAnimatorBar* bar);
    ~ToggleManualKeyCommand() override;

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

private:
    bool restore(bool animate);

    CAnimatorBar* bar;
    bool animate_before = false;
    bool animate_after = false;
};
