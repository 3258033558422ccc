// The steps a particle object (the waterfall, the rain) takes to bring its
// particles to a frame after its run-in, and the progress it shows while
// its engine computes. Included by the owners' sources only.
#pragma once

#include "plugins/Cataract/psys/PSys.h"

#include "image/GTools.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <algorithm>
#include <cstdint>

/// Brings state to the end of frame: a state that lies beyond the frame
/// restarts from start (the kept run-in, the engine's collision objects told
/// so), then the engine computes on. True when Esc stopped it; the
/// interruption is cleared and the state emptied (frame kNoFrame).
template <class P>
bool AdvanceParticlesTo(int32_t frame, PSysT<P>& psys, const ParticleArrayT<P>& start,
                        ParticleArrayT<P>& state, PSysCallBackT<P>* cb)
{
    if (frame < state.frame && state.reset(start.count, start.frame))
    {
        std::copy(start.records, start.records + start.count, state.records);
        for (BCObject* o = psys.bc_objects.first(); o; o = o->next)
            o->reset_to_frame(start.frame);
    }
    PSysCallBackData data{};
    if (!psys.eval(frame, state, cb, data))
        return false;
    GTools::ResetInterrupt();
    state.reset(0, ParticleArrayT<P>::kNoFrame);
    return true;
}

/// Shows the engine's progress on the report, when there is one; true once
/// Esc was pressed.
inline bool ShowParticleProgress(RenderingProgress* progress, const PSysCallBackData& data)
{
    if (progress && data.total > 0)
        progress->info(std::min(double(data.done + 1) / double(data.total), 1.0));
    return GTools::InterruptedByKey();
}
