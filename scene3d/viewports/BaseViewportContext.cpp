/*
 * Turns middle-button drags into camera pans and wheel turns into zooms. A pan saves the camera on
 * the press, shifts it live on each move, and on release packs the before and after cameras into a
 * record executed as a ViewportCommand; a left or right press during the pan restores the saved
 * camera instead. The value 16 in m_panButton marks a running pan, and the handlers for moves,
 * releases and other buttons pass events to the base class without it. A wheel turn builds and
 * executes its own record in one step. The background variant also calls RestoreContext when a
 * drag ends in background mode.
 */
#include "scene3d/actions/BaseViewportContext.h"

#include "render/OpenGLRenderer.h"
#include "scene3d/actions/AbstractCommand.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_ABSTRACT_META(BaseViewportContext, AbstractDraggingContext, &g_h3DModule)
G_IMPLEMENT_ABSTRACT_META(BackgroundContext, BaseViewportContext, &g_h3DModule)

const char* const BaseViewportContext::kViewportCommand = "ViewportCommand";

BaseViewportContext::BaseViewportContext() = default;
BaseViewportContext::~BaseViewportContext() = default;

// A null port counts as unbound; callers use the answer to choose redraw and command masks.
bool BaseViewportContext::CameraBound(WorldViewPort* port)
{
    return port && port->get_owner() != nullptr;
}

// Falls back to 1.0 without a port or an OpenGL renderer, so the pan and zoom products stay
// unscaled.
double BaseViewportContext::FartherDepth(WorldViewPort* port)
{
    const OpenGLRenderer* gl = port ? port->opengl_renderer() : nullptr;
    return gl ? gl->GetFartherDepth() : 1.0;
}

void BaseViewportContext::Redraw(unsigned long mask, bool dragging)
{
    if (ContextManager* manager = ContextManager::Get())
        manager->MaskRedraw(mask, dragging);
}

bool BaseViewportContext::onMButtonDown(unsigned, GPoint point, WorldViewPort* port)
{
    set_viewport(port);
    // A press during a running drag cancels that drag and is consumed, without starting a pan.
    if (isDragging())
    {
        cancel_dragging(point);
        m_panButton = 0;
        return true;
    }
    // Set before start_dragging, so code run by that call already sees a pan; a refusal resets it.
    m_panButton = 16;
    if (!start_dragging(point))
    {
        m_panButton = 0;
        return false;
    }
    // This snapshot serves both as the command's starting camera and as the one abandon_pan
    // restores.
    if (port)
        m_change.camera_before = port->getCameraInfo();
    m_panLast = point;
    return true;
}

void BaseViewportContext::onMouseMove(unsigned flags, GPoint point, WorldViewPort* port)
{
    if (m_panButton != 16)
    {
        AbstractDraggingContext::onMouseMove(flags, point, port);
        return;
    }
    if (port && !(point == m_panLast))
    {
        // Both pixels are converted under the same camera, before it moves, so the difference is
        // this step's shift alone.
        Vector3D d = port->pixelToWorld(point) - port->pixelToWorld(m_panLast);
        // In perspective the shift grows with depth: a difference of 0.01 at depth 500 moves the
        // camera 5 units.
        if (port->isPerspective())
            d = d * FartherDepth(port);
        CameraParameters_Info c = port->getCameraInfo();
        // Subtracting moves the camera against the pointer, so the scene appears to follow it.
        c.position = c.position - d;
        port->setCameraInfo(c);
        Redraw(CameraBound(port) ? 49 : 48, true);
    }
    m_panLast = point;
}

void BaseViewportContext::onMButtonUp(unsigned flags, GPoint point, WorldViewPort* port)
{
    if (m_panButton != 16)
    {
        AbstractDraggingContext::onMButtonUp(flags, point, port);
        return;
    }
    set_viewport(port);
    // With no drag or no port no command is executed, but the dragging state below is still
    // cleared.
    if (isDragging() && port)
    {
        m_change.camera_after = port->getCameraInfo();
        m_change.viewport = port;
        m_change.redraw = 1;
        m_change.redraw_mask = 256;
        m_change.cmd_mask = CameraBound(port) ? 49 : 48;
        // The command gets the address of this local copy, which exists only until the block ends.
        ViewportChangeInfo record = m_change;
        AbstractCommand::Execute(GString(kViewportCommand),
                                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&record)),
                                 true);
    }
    stop_dragging(point);
    m_panButton = 0;
}

// Ends the pan without executing a command. The saved camera is put back after the drag is
// cancelled, and the final redraw is marked as not dragging.
void BaseViewportContext::abandon_pan(const GPoint& point, WorldViewPort* port)
{
    set_viewport(port);
    if (!isDragging())
        return;
    cancel_dragging(point);
    m_panButton = 0;
    if (port)
        port->setCameraInfo(m_change.camera_before);
    Redraw(CameraBound(port) ? 49 : 48, false);
}

void BaseViewportContext::onRButtonDown(unsigned flags, GPoint point, WorldViewPort* port)
{
    if (m_panButton != 16)
    {
        AbstractDraggingContext::onRButtonDown(flags, point, port);
        return;
    }
    abandon_pan(point, port);
}

bool BaseViewportContext::onLButtonDown(unsigned flags, GPoint point, WorldViewPort* port)
{
    if (m_panButton != 16)
        return AbstractDraggingContext::onLButtonDown(flags, point, port);
    abandon_pan(point, port);
    // The press is consumed by ending the pan, so it does not also begin a left-button drag.
    return true;
}

void BaseViewportContext::onMouseWheel(unsigned, short delta, GPoint, WorldViewPort* port)
{
    // The view port under the wheel zooms; without one, the first.
    WorldViewPort* target = port ? port : WorldViewPort::GetFirst();
    if (!target || target->viewport_locked(false) || delta == 0)
        return;
    ViewportChangeInfo record;
    record.camera_before = target->getCameraInfo();
    CameraParameters_Info c = record.camera_before;
    // A nonzero angle moves the camera along its normal, in proportion to depth: delta 120 at
    // depth 300 gives 120 * 300 / 6000 = 6 units. A zero angle leaves the position alone and
    // scales the view height.
    if (c.angle != 0)
        c.position = c.position + c.normal * (delta * FartherDepth(target) / 6000.0);
    else
    {
        const GPoint& r = target->get_resolution();
        const double aspect = (r.x > 0 && r.y > 0) ? double(r.x) / r.y : 1.0;
        // The limits apply to the width, not the height. With a resolution of 800 by 400 and
        // height 10, the width is 20; delta 120 multiplies it by exp(0.2), about 1.22, giving
        // width 24.4 and height 12.2. Because the factor is exponential, an equal turn back undoes
        // it, short of the limits and rounding.
        const double width = std::clamp(c.height * aspect * std::exp(delta / 600.0), 1e-10, 1e16);
        c.height = float(width / aspect);
    }
    record.camera_after = c;
    target->setCameraInfo(c);
    record.viewport = target;
    record.redraw = 1;
    record.redraw_mask = 48;
    record.cmd_mask = CameraBound(target) ? 61 : 62;
    AbstractCommand::Execute(GString(kViewportCommand),
                             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&record)),
                             true);
}

// --- BackgroundContext ------------------------------------------------------------------------

BackgroundContext::BackgroundContext()
{
    set_style(AC_Backup, true);
}

BackgroundContext::~BackgroundContext() = default;

void BackgroundContext::make_current()
{
    BaseViewportContext::make_current();
}

// The base result is ignored and true is returned in every case.
bool BackgroundContext::stop_dragging(const GPoint& point)
{
    BaseViewportContext::stop_dragging(point);
    if (m_backgroundMode)
    {
        // Cleared before RestoreContext, so a nested stop or cancel would not restore a second
        // time.
        m_backgroundMode = false;
        RestoreContext();
    }
    return true;
}

// Cancelling leaves background mode just as stopping does, so either end of a drag brings the
// restore exactly once.
bool BackgroundContext::cancel_dragging(const GPoint& point)
{
    BaseViewportContext::cancel_dragging(point);
    if (m_backgroundMode)
    {
        m_backgroundMode = false;
        RestoreContext();
    }
    return true;
}
