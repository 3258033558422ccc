/*
 * Decides whether a camera may be edited: the first world view port found rendering refuses at
 * once, and only when none renders does the atomic permission, true at start, give the answer.
 */
#include "app/object_nodes/cameras/CameraEditGuard.h"

#include "scene3d/viewports/WorldViewPort.h"

#include <atomic>

namespace
{
std::atomic<bool> gIncrementalDesignAllowed{true};
} // namespace

bool camera_edit_allowed()
{
    for (WorldViewPort_Iterator view(true); view(); ++view)
        if (view.viewport()->rendering_running())
            return false;
    return gIncrementalDesignAllowed.load();
}

void set_incremental_design_value(int allowed)
{
    gIncrementalDesignAllowed = allowed != 0;
}

bool get_incremental_design_value()
{
    return gIncrementalDesignAllowed.load();
}
