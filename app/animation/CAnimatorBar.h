// The animator bar: the window the players report their end to, the slot
// of the one player that runs, and its controls in the bottom bar: the
// play, stop and frame buttons, the key buttons with Record, the frame
// field, the parameters button and the two key-mode buttons.
//
// Threads: the bar lives on the GUI thread. A player thread reaches it only
// by posting: the end of a run (CAnimationPlayer::kRunEndedMessage) and the
// calls handed to `call_on_bar_thread`, which run on the bar's thread in
// the order they were handed over.
//
// One player runs at a time, on one player thread: `CAnimatorBar::set_animation_player` owns every
// player it is handed (it deletes one whose `initialize` refuses or whose thread cannot be made),
// stops and waits for a running one before it deletes it, creates the `GWinThread` suspended and
// returns once the thread's start event is set. The run counts as a rendering while it lasts and
// ends by posting `WM_USER+100` to the bar; the bar's `OnRenderingEnded` deletes the player only
// when the player in the slot has finished, so the end message of a run that was replaced leaves
// the new run alone. `stop_and_wait` interrupts, waits until the thread has ended and empties the
// slot; what owns the things a player touches calls it first, and since the player thread only
// posts to windows the wait cannot deadlock; a bar destroyed while a run lasts ends the run first.
#pragma once

#include "app/module/Forward.h"
#include "platform/mfc/afxwin.h"

#include "platform/mfc/afxctrl.h"

#include "app/animation/GKeyModeButtons.h"
#include "base/GObject.h"
#include "gui/GIdler.h"
#include "gui/toolbars/GToolBar.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class GAnimationTrack;
class MovieController;

class CAnimatorBar : public CWnd, public GIdler
{
public:
    /// The message that runs the calls handed over from other threads.
    static constexpr UINT kCallsMessage = 0x0400 + 101;
    /// The message that writes the frame a player thread showed into the
    /// frame field.
    static constexpr UINT kShowFrameMessage = 0x0400 + 102;
    /// The controls' ids, and the frame field's.
    static constexpr UINT kMainBarId = 14277;
    static constexpr UINT kLowerBarId = 14249;
    static constexpr UINT kAnimateButtonId = 14247;
    static constexpr UINT kManualButtonId = 14248;
    static constexpr UINT kParametersBarId = 14002;
    static constexpr UINT kFrameFieldId = 14257;

    /// Becomes the application's bar.
    CAnimatorBar();
    /// Ends a run still going (its player stays in the slot) and drops the
    /// calls not yet run; the bar is the application's no more.
    ~CAnimatorBar() override;

    /// The bar's window (hidden), a child of `parent` or a top-level one,
    /// with its tool bars, mode buttons and frame field, which shows the
    /// current frame. 0 when a control cannot be made.
    BOOL Create(CWnd* parent);

    /// The width the bar takes: the two mode buttons beside the main tool
    /// bar.
    static int GetButtonsWidth();
    /// Takes `rect` (in the parent's coordinates), shows itself and lays
    /// out its controls: the main tool bar top right, the lower tool bar,
    /// the frame field and the parameters below it, the automatic-key
    /// button left of them and the manual-key button at the left.
    void Adjust(const CRect& rect);
    /// The key-mode buttons checked as the controller's modes are.
    void check_key_modes();
    GAnimationButton& animate_button() { return m_animateButton; }
    GManualKeyButton& manual_key_button() { return m_manualButton; }
    /// Whether a button of the bar (by command) is enabled or checked.
    bool is_button_enabled(UINT command) const;
    bool is_button_checked(UINT command) const;
    /// A window enabled and disabled with the bar's controls (not owned).
    void add_further_window(CWnd* window);
    /// Commits the frame field: a typed frame inside the film becomes
    /// current without an undo entry; anything else shows the current frame
    /// again (a frame outside the film with the range message).
    void OnKillfocusAnCurrentFrame();
    /// Return in the frame field commits it.
    BOOL PreTranslateMessage(MSG* msg) override;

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
    /// Stops the running player the same way, without a bar directly.
    static void StopRunningPlayer();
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

    /// The frame to show: stored, and written into the frame field on the
    /// bar's thread (posted from another thread).
    void showCurrentFrame(long frame);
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
    /// Runs `call` on the bar's thread once its present message is done,
    /// from any thread; the bar has a window.
    void post_to_bar_thread(std::function<void()> call);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void run_calls();
    /// The button commands; false for a command the bar does not take.
    bool on_command(UINT id);
    /// Writes the shown frame into the frame field and repaints it.
    void write_frame_field();
    /// The tool bar (or mode button) that holds the command, or null.
    CToolBarCtrl* bar_of(UINT command) const;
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
    /// The frame field has the keyboard and holds other than the frame
    /// last shown: a person is typing a frame.
    bool frame_typed() const;
    std::atomic<long> m_shownFrame{0};
    TGPointer<GAnimationTrack> m_currentTrack;

    std::atomic<bool> m_framePosted{false};
    bool m_committing = false;

    std::mutex m_lock;
    std::deque<std::function<void()>> m_calls;

    CEdit m_frameEdit;
    int m_frameField = 0;
    std::vector<CWnd*> m_furtherWindows;
    GToolBarCtrl m_mainBar;
    GToolBarCtrl m_lowerBar;
    GAnimationButton m_animateButton;
    GManualKeyButton m_manualButton;
    GToolBarCtrl m_parametersBar;
    /// The main, lower and parameters tool bars.
    CButtonsControl m_buttons;
};
