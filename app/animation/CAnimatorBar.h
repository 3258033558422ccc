// The least of the animator bar: the window the players report their end
// to, the slot of the one player that runs, and its three groups of buttons
// (frames, play and stop, keys) laid out in the bottom bar. Its frame
// field and key commands come with the animation editing.
//
// Threads: the bar lives on the GUI thread. A player thread reaches it only
// by posting: the end of a run (CAnimationPlayer::kRunEndedMessage) and the
// calls handed to `call_on_bar_thread`, which run on the bar's thread in
// the order they were handed over.
#pragma once

#include "platform/mfc/afxwin.h"

#include "platform/mfc/afxctrl.h"

#include "base/GObject.h"
#include "gui/GIdler.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

class CAnimationPlayer;
class CMovieParametersDialog;
class GAnimationTrack;
class MovieController;

class CAnimatorBar : public CWnd, public GIdler
{
public:
    /// The message that runs the calls handed over from other threads.
    static constexpr UINT kCallsMessage = 0x0400 + 101;

    /// Becomes the application's bar.
    CAnimatorBar();
    /// Ends a run still going (its player stays in the slot) and drops the
    /// calls not yet run; the bar is the application's no more.
    ~CAnimatorBar() override;

    /// The bar's window (hidden), a child of `parent` or a top-level one,
    /// with its buttons.
    BOOL Create(CWnd* parent);

    /// The button groups: first, previous, next and last frame; play and
    /// stop; animate and key.
    static constexpr int kButtonGroups = 3;
    static constexpr int kButtonWidth = 24;
    static constexpr int kGroupGap = 4;
    static constexpr int kButtonCount = 8;
    /// Width of the three groups side by side.
    static int GetButtonsWidth();
    /// Takes `rect` (in the parent's coordinates), shows itself and lays
    /// out the groups on its top row.
    void Adjust(const CRect& rect);
    CButton& getButton(int index) { return m_buttons[size_t(index)]; }
    /// The automatic-key button checked as the controller's mode is.
    static constexpr int kAnimateButton = 6;
    void check_key_modes();

    static CAnimatorBar* S_Animator;
    static CAnimatorBar* GetAnimatorBar() { return S_Animator; }
    /// The global movie controller; the bar has none of its own.
    MovieController* getMovieController() const;

    /// Deletes the player in the slot (its run stopped first), then takes
    /// `player` and starts its run once its initialize agrees; returns when
    /// the run has begun. A player that refuses is deleted at once. True
    /// when a run started.
    bool set_animation_player(CAnimationPlayer* player);
    CAnimationPlayer* get_animation_player() const;
    /// The end of a run: deletes the finished player and enters the frame
    /// change of a play-back. The end message of a run that was replaced
    /// meanwhile leaves the running player alone.
    void OnRenderingEnded();
    /// Interrupts the player, waits until its thread has ended and empties
    /// the slot; a play-back so stopped enters no frame change. Called
    /// before what a player touches goes away.
    void stop_and_wait();
    /// Plays forwards (+1) or backwards (-1); during a play-back only its
    /// direction turns.
    void play(int step);

    /// Makes `frame` current when it lies inside the film, through an
    /// undoable frame change when asked; else nothing happens.
    void goToFrame(long frame, bool undoable);
    /// The track whose keys the key buttons step to, set and remove: the
    /// property editor's current one (null when it is destroyed).
    GAnimationTrack* getCurrentTrack() const;
    void set_current_track(GAnimationTrack* track);
    /// Removes the current track's key at the current frame, or sets one
    /// there that holds the track's value.
    void OnKeyFramePress();

    /// The idle pass (GUI thread): while a run lasts only Stop is
    /// enabled; with no run the buttons are enabled, the mode button shows
    /// the automatic-key mode, and the key button is enabled and checked
    /// as a key of the current track lies at the current frame.
    void idle() override;

    /// The frame a player shows (any thread: only stored).
    void showCurrentFrame(long frame) { m_shownFrame.store(frame); }
    long get_shown_frame() const { return m_shownFrame.load(); }
    /// A play-back's start and last frame, left by the player thread for
    /// the end of the run.
    void set_played_frames(long start, long last);
    /// The stop button: interrupts the running player, else cancels the
    /// renderings of every view port.
    void OnStop();

    /// The animation parameters: the dialog filled from the controller and
    /// run; OK carries out its answers.
    void OnMovieParameters();
    /// Carries out the answers of an animation-parameters dialog: the keys
    /// follow the new range as chosen, then the imported and procedural
    /// animation, the range and a current frame kept inside it.
    void apply_movie_parameters(const CMovieParametersDialog& answers);
    /// Fills an animation-parameters dialog from the controller.
    void fill_movie_parameters(CMovieParametersDialog& dialog) const;
    /// Record: the record-range dialog on the global controller; OK hands
    /// a recorder of the chosen frames to the player slot.
    void OnRecord();

    /// Runs `call` on the bar's thread: posted from another thread, at
    /// once on the bar's own thread or without a window.
    void call_on_bar_thread(std::function<void()> call);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void run_calls();
    /// The button commands; false for a command the bar does not take.
    bool on_command(UINT id);
    /// The frame of the current track's key before (after) the current
    /// frame, LONG_MIN when there is none.
    long key_frame_beside(bool next) const;
    /// Enters the frame change of a play-back that has ended, if it moved.
    void enter_played_frames();

    struct PlayedFrames
    {
        long start = 0;
        long last = 0;
        bool left = false;
    };
    std::mutex m_playedLock;
    PlayedFrames m_played;
    std::atomic<long> m_shownFrame{0};
    TGPointer<GAnimationTrack> m_currentTrack;

    std::mutex m_lock;
    std::deque<std::function<void()>> m_calls;
    std::array<CButton, kButtonCount> m_buttons;
};
