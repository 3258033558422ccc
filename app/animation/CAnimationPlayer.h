// The animator bar's players: an animation run on the player thread. One
// player plays at a time; handing over a new one stops and deletes the one
// before.
#pragma once

#include "base/GRTTIObject.h"
#include "platform/windef.h"

class CAnimationPlayer : public GRTTIObject
{
public:
    CAnimationPlayer() = default;
    ~CAnimationPlayer() override;
    CAnimationPlayer(const CAnimationPlayer&) = delete;
    CAnimationPlayer& operator=(const CAnimationPlayer&) = delete;

    /// True when the run may start; the base always agrees.
    virtual bool initialize();
    /// The run, on the player thread; the base has nothing to play.
    virtual void run();
    /// Asks the run to end; from any thread.
    virtual void interrupt();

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
    /// for the windows of this thread); true when no run is going on.
    static bool WaitForRun(DWORD ms);
    /// Interrupts the present player and waits for its run to end.
    static void StopRun();
};
