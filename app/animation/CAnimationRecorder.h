// The player that records: every camera marked for rendering renders the
// frames of a range into its output files, on the player thread.
#pragma once

#include "app/animation/CAnimationPlayer.h"
#include "scene3d/module/Forward.h"

#include <memory>

class MovieController;

class CAnimationRecorder : public CAnimationPlayer
{
public:
    /// Which frames a recording renders.
    enum Mode : int
    {
        AllFrames = 0,   ///< the controller's whole range
        SingleFrame = 1, ///< the frame `from`
        Range = 2,       ///< from, from + every, ... up to to
    };

    /// Mode, from, to and every as the caller checked them.
    CAnimationRecorder(CAnimatorBar* bar, MovieController& controller, int mode, long from, long to,
                       long every);
    /// Ends the recording begun by initialize: the controller goes back to
    /// the frame that was current then.
    ~CAnimationRecorder() override;

    /// Checks the output paths of the marked cameras (at least one) and
    /// starts recording; false starts nothing.
    bool initialize() override;
    void run() override;
    /// Cancels the renderings of every view port.
    void interrupt() override;

    int mode() const { return m_mode; }
    long from() const { return m_from; }
    long to() const { return m_to; }
    long every() const { return m_every; }

    G_DECLARE_RTTI()

private:
    std::unique_ptr<GRecorder> m_recorder;
    bool m_prepared = false;
    int m_mode;
    long m_from;
    long m_to;
    long m_every;
};
