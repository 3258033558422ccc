/*
 * Ends a background context's drag: the base class's handling runs first, then background mode is
 * left and the former context restored. Both methods answer true whatever the base returned.
 */
#include "scene3d/NavigationContexts.h"

#include "base/GRTTIObject.h"
#include "scene3d/Scene3DMeta.h"

G_IMPLEMENT_ABSTRACT_META(BaseViewportContext, AbstractDraggingContext, &g_h3DModule)
G_IMPLEMENT_ABSTRACT_META(BackgroundContext, BaseViewportContext, &g_h3DModule)

namespace
{
void LeaveBackgroundMode(BackgroundContext& context)
{
    if (!context.isBackgroundMode())
        return;
    // Cleared before restoring, so a nested stop or cancel does not restore twice.
    context.set_background_mode(false);
    context.RestoreContext();
}
} // namespace

bool BackgroundContext::stop_dragging(const GPoint& point)
{
    AbstractDraggingContext::stop_dragging(point);
    LeaveBackgroundMode(*this);
    return true;
}

bool BackgroundContext::cancel_dragging(const GPoint& point)
{
    AbstractDraggingContext::cancel_dragging(point);
    LeaveBackgroundMode(*this);
    return true;
}
