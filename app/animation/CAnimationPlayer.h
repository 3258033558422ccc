// The animator bar's players: an animation run on the player thread. One
// player plays at a time; handing over a new one stops and deletes the one
// before.
//
// Threads: the GUI thread hands players over, initializes and interrupts
// them; the player thread runs `do_run`, which calls the players'
// call-backs with reason 0, the run, posts the end message to the owning
// bar's window and calls the call-backs with reason 1. A run counts as a
// rendering (`ViewPortSettings::RenderingRunning`) while it lasts.
#pragma once

#include "app/module/Forward.h"
#include "base/CallBack.h"
#include "base/GRTTIObject.h"
#include "platform/windef.h"

#include <atomic>

class CAnimationPlayer : public GRTTIObject
{
public:
    /// Why the players' call-backs are called.
    enum Reason : int
    {
        RunStarts = 0, ///< on the player thread, before the run
        RunEnded = 1,  ///< on the player thread, after the run (also one that threw)
    };
    /// The message a run posts to its bar's window when it has ended.
    static constexpr UINT kRunEndedMessage = 0x0400 + 100;

    CAnimationPlayer() = default;
    /// A player whose end is told to `bar`'s window (may be null).
    explicit CAnimationPlayer(CAnimatorBar* bar) : m_bar(bar) {}
    ~CAnimationPlayer() override;
    CAnimationPlayer(const CAnimationPlayer&) = delete;
    CAnimationPlayer& operator=(const CAnimationPlayer&) = delete;

    /// True when the run may start; the base always agrees.
    virtual bool initialize();
    /// The run, on the player thread; the base has nothing to play.
    virtual void run();
    /// Asks the run to end; from any thread.
    virtual void interrupt();

    /// The thread body: call-backs of reason 0, `run`, the end message to
    /// the bar, call-backs of reason 1; the last two also when `run` throws,
    /// after which the exception goes on. After the end message it touches
    /// no member of the player.
    void do_run();
    /// True once the run has ended and its end message is on its way.
    bool has_finished() const { return m_finished.load(); }

    /// Call-backs of every player, identified by (reason, function, data);
    /// called on the player thread with a null info pointer.
    G_DECLARE_CLASS_CALLBACKS()

    G_DECLARE_RTTI()

    // The player thread (the animator bar's).
    /// Stops and deletes the present player, then takes `player` (owned;
    /// null leaves none), calls its initialize and, when it agrees, starts
    /// its run on the player thread. False when no run was started.
    static bool SetAnimationPlayer(CAnimationPlayer* player);
    /// The present player, or null.
    static CAnimationPlayer* GetAnimationPlayer();
    /// True while a run is going on.
    static bool IsRunning();
    /// Waits up to `ms` milliseconds for the run to end, running the
    /// messages other threads send to this one meanwhile (a run may wait
    /// for the windows of this thread) and, when the run's bar is this
    /// thread's, the calls and frames the run hands to it; true when no
    /// run is going on.
    static bool WaitForRun(DWORD ms);
    /// Interrupts the present player and waits for its run to end.
    static void StopRun();

protected:
    CAnimatorBar* m_bar = nullptr;

private:
    std::atomic<bool> m_finished{false};
    /// A scope the starting thread opened and the run closes once its own
    /// is open, so rendering never stops counting as running in between.
    std::atomic<bool> m_handedScope{false};
};
