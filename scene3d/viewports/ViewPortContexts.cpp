// The view-port side of the contexts and their manager: which view ports a
// context takes events from, the capture of a drag, and the redraws the
// manager asks of the view ports.
#include "scene3d/actions/ContextManager.h"

#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

bool AbstractDraggingContext::preTranslateEvent(WorldViewPort* port)
{
    if (!port || port->get_renderer_type() > getMaxRendererType() || port->isPreviewWVP())
        return false;
    return !port->viewport_locked(true);
}

bool AbstractDraggingContext::start_dragging(const GPoint& point)
{
    if (!isReservedKeys())
        return false;
    setDragging(true);
    m_lastPoint = point;
    m_startPoint = point;
    if (WorldViewPort* port = get_viewport())
        port->SetCapture();
    return true;
}

void ContextManager::mask_redraw(WorldViewPort* port, unsigned long mask, bool dragging)
{
    constexpr unsigned long kDrawingBits = 0x04 | 0x08 | 0x10 | 0x20 | 0x80 | 0x100;
    constexpr unsigned long kChangedBits = 0x10 | 0x20 | 0x100, kPassingBits = 0x40 | 0x80;
    // A play-back holds its sequential scope for the whole run and shows its
    // frames through here: only the view port's own lock or a rendering of
    // a view port keeps the pictures as they are.
    if (!port || (port->get_flag() & WorldViewPort::LockViewport) || !(mask & kDrawingBits))
        return;
    if (ViewPortSettings::AnyRendering())
    {
        // A change made while a view renders is drawn once the rendering
        // is over, not lost.
        if ((mask & kChangedBits) && !(mask & kPassingBits))
            port->invalidate_scene();
        return;
    }
    // Editing keeps the OpenGL types among them, so the plain type decides.
    if (port->need_redraw_scene() && IsDrawnByOpenGL(port->get_renderer_type()))
    {
        mask = 0x100;
        port->need_redraw_scene(false);
    }
    port->mask_redraw(dragging ? mask | 0x40 : mask);
}

void ContextManager::MaskRedrawAll(unsigned long mask, bool dragging)
{
    ViewPortSettings::RedrawAll();
    for (WorldViewPort_Iterator it; it(); ++it)
        mask_redraw(it.viewport(), mask, dragging);
}

void ContextManager::MaskRedraw(unsigned long mask, bool dragging)
{
    if (mask & 1)
        MaskRedrawAll(mask, dragging);
    else
        mask_redraw(WorldViewPort::GetFirst(), mask, dragging);
}
