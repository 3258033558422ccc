// Camera navigation that works in every view-port tool: dragging with the
// middle button pans, the wheel zooms, and both become undoable view
// commands ("ViewportCommand", run by class name with a ViewportChangeInfo).
//
// `BackgroundContext` is the background mode, and the return to it after a drag begun from a
// refused click.
//
// `BaseViewportContext` (`scene3d/actions/BaseViewportContext.h`) gives every view-port tool
// middle-button panning and wheel zooming (of the view port under the wheel); each pan and each
// wheel step runs "ViewportCommand" by class name with a `ViewportChangeInfo`; a click during a pan
// puts the camera back. `BackgroundContext` is tried by the context manager for left clicks in
// background mode and returns to the previous context when the drag it started ends.
#pragma once

#include "math/ViewportRecords.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/module/Forward.h"

/// What a view command receives (its info argument points to one).
struct ViewportChangeInfo
{
    CameraParameters_Info camera_before;
    CameraParameters_Info camera_after;
    WorldViewPort* viewport = nullptr;
    int redraw = 0;
    unsigned long redraw_mask = 0;
    unsigned long cmd_mask = 0;
};

class BaseViewportContext : public AbstractDraggingContext
{
public:
    BaseViewportContext();
    ~BaseViewportContext() override;

    void onMouseMove(unsigned flags, GPoint point, WorldViewPort* port) override;
    /// During a pan: the camera goes back, the click is taken.
    bool onLButtonDown(unsigned flags, GPoint point, WorldViewPort* port) override;
    void onRButtonDown(unsigned flags, GPoint point, WorldViewPort* port) override;
    bool onMButtonDown(unsigned flags, GPoint point, WorldViewPort* port) override;
    void onMButtonUp(unsigned flags, GPoint point, WorldViewPort* port) override;
    /// Zooms the view port that received the wheel.
    void onMouseWheel(unsigned flags, short delta, GPoint point, WorldViewPort* port) override;

    bool isPanning() const { return m_panButton == 16; }

    /// The name of the view command class.
    static const char* const kViewportCommand;

    G_DECLARE_META()

protected:
    /// A camera object is bound: masks 49 and 61 instead of 48 and 62.
    static bool CameraBound(WorldViewPort* port);
    static double FartherDepth(WorldViewPort* port);
    static void Redraw(unsigned long mask, bool dragging);
    /// Ends a pan without storing it: the camera of its start comes back.
    void abandon_pan(const GPoint& point, WorldViewPort* port);

    ViewportChangeInfo m_change;
    GPoint m_panLast;
    int m_panButton = 0;
};

/// A view-port context the context manager offers left clicks that the
/// current context refused; a drag it starts from such a click ends with
/// the previous context current again.
class BackgroundContext : public BaseViewportContext
{
public:
    BackgroundContext();
    ~BackgroundContext() override;

    void make_current() override;
    bool stop_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;
    virtual void set_background_mode(bool on) { m_backgroundMode = on; }
    virtual bool isBackgroundMode() const { return m_backgroundMode; }

    G_DECLARE_META()

private:
    bool m_backgroundMode = false;
};
