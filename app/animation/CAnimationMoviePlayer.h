// The play-back: on the player thread the controller steps frame after
// frame, forwards or backwards with wrap-around, the view ports redraw and
// the bar is shown each frame, until the run is interrupted or a rendering
// is cancelled. Between two frames the bar's thread has an idle moment. The bar then enters the
// frame change from the start frame to the last one shown, on its own thread.
//
// The play-back (`CAnimationMoviePlayer`) steps the controller by its step (+1, -1; 0 ends it),
// wrapping round at the film's ends, redraws (0x20 with `AnimPlaybackForSelected`, else 0x30; the
// play-back view port alone with `AnimPlaybackInActiveWVP`) and waits for the view ports each
// frame, then (within a second, or until a stop) for the bar's thread to go idle
// (`MrvWaitForThreadIdle`), so its idle updates and whatever waits for an idle moment run between
// the frames however loaded the machine; it stores the frames it shows in the bar and leaves its
// start and last frame there, and the bar enters the one undoable `ChangeCurrentFrame` on the GUI
// thread at the end of the run (a play-back replaced by another player enters it before the new run
// starts; one stopped by `stop_and_wait` enters none). `play` during a play-back only turns its
// direction.
#pragma once

#include "app/animation/CAnimationPlayer.h"

#include <atomic>

class CAnimationMoviePlayer : public CAnimationPlayer
{
public:
    /// `step` +1 plays forwards, -1 backwards.
    CAnimationMoviePlayer(CAnimatorBar* bar, int step);

    /// Steps until the step is 0; the frames go to the bar.
    void run() override;
    /// Sets the step to 0 and cancels the view ports' renderings.
    void interrupt() override;

    /// Turns the direction while the run goes on (any thread).
    void set_step(int step) { m_step.store(step); }
    int get_step() const { return m_step.load(); }

    /// Redraws for play-back: the objects' layer only when just the
    /// selected objects play, else the scene too; the play-back view port
    /// alone when asked for, else every view port.
    static void RedrawViewPort();

    G_DECLARE_RTTI()

private:
    /// Has the views show the current frame on the bar's thread, waiting
    /// for them within a bound; true when the bar's thread drew it.
    bool show_frame();
    /// Waits within a bound, or until a stop, for the bar's thread to go
    /// idle: its message loop waits with nothing left in its queue.
    void wait_for_idle_bar() const;

    std::atomic<int> m_step;
};
