// The view navigation tools: zoom, field of view, roll about the viewing
// axis, pan and region zoom. Each changes only the camera of the view port
// it drags in, shows the change live and, when the view changed, leaves one
// view command in the view port's own undo buffer. The context manager also
// takes one up for a single drag when the current tool leaves a press with
// its modifier keys unanswered.
#pragma once

#include "app/commands/ActionFrame.h"
#include "math/ViewportRecords.h"
#include "scene3d/actions/BaseViewportContext.h"

/// The drag protocol, the undo record and the drawing rule of the view
/// tools.
class ViewportContext : public BackgroundContext
{
public:
    /// Redraw of the view port, and of every view port when it shows a
    /// camera or light (which the others draw).
    static constexpr unsigned long kRedraw = 0x30, kRedrawAll = 0x31;
    static constexpr unsigned long kFullRedraw = 0x100;

    ViewportContext();
    ~ViewportContext() override;

    bool start_dragging(const GPoint& point) override;
    bool during_dragging(const GPoint& point) override;
    /// Records the change as a view command, or cancels a drag that
    /// changed nothing.
    bool stop_dragging(const GPoint& point) override;
    /// The view of the drag's start comes back.
    bool cancel_dragging(const GPoint& point) override;
    /// Outside a drag: back to the previous tool.
    bool right_button(const GPoint& point) override;
    /// What the interrupted tool draws stays.
    void do_draw(GRenderer& renderer, RendererType type) override;
    /// Unlocked, enabled view ports drawn up to getMaxRendererType().
    bool preTranslateEvent(WorldViewPort* port) override;
    RendererType getMaxRendererType() const override { return RendererType::OpenGL; }

    const CameraParameters_Info& get_start_info() const { return start_info; }

    APP_ACTION_FRAME()

protected:
    /// Whether the keys are this tool's in background mode: Shift, Ctrl
    /// and Alt as given; outside background mode the base's answer.
    bool KeysAre(bool shift, bool ctrl, bool alt);
    unsigned long RedrawMask() const;
    /// The camera of the dragged view port and its size in pixels.
    CameraParameters_Info Camera() const;
    void SetCamera(const CameraParameters_Info& info);
    double FartherDepth() const;

    CameraParameters_Info start_info;
};

/// Zoom: a perspective view moves along its direction, a parallel one
/// widens; moving the mouse down zooms out of a parallel view.
class ViewportZoomContext : public ViewportContext
{
public:
    ViewportZoomContext();
    ~ViewportZoomContext() override;
    /// In background mode: Ctrl and Alt.
    bool isReservedKeys() override;
    bool during_dragging(const GPoint& point) override;
    void onSetCursor(const GPoint& point) override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// Field of view of a perspective view: 300 pixels a radian, held between
/// 1 and 178 degrees.
class ViewportFOVContext : public ViewportContext
{
public:
    static constexpr double kPixelsPerRadian = 300;
    ViewportFOVContext();
    ~ViewportFOVContext() override;
    /// An active view port with a perspective view.
    bool isEnable() override;
    bool isReservedKeys() override;
    bool during_dragging(const GPoint& point) override;
    void onSetCursor(const GPoint& point) override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// Roll about the viewing axis: the up direction turns with the mouse about
/// the view's centre.
class ViewportZRotateContext : public ViewportZoomContext
{
public:
    ViewportZRotateContext();
    ~ViewportZRotateContext() override;
    bool during_dragging(const GPoint& point) override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// Pan: the world point under the mouse stays under it.
class ViewportShiftContext : public ViewportContext
{
public:
    ViewportShiftContext();
    ~ViewportShiftContext() override;
    /// Not while the view port shows a perspective shadow map.
    bool isEnable() override;
    /// In background mode: Shift and Alt.
    bool isReservedKeys() override;
    bool start_dragging(const GPoint& point) override;
    bool during_dragging(const GPoint& point) override;
    void onSetCursor(const GPoint& point) override;

    APP_ACTION_FRAME_WITH_HELP()
};

/// Region zoom: the view narrows to a rectangle dragged open.
class ViewportSelectZoomContext : public ViewportContext
{
public:
    /// Rectangles narrower or lower than this change nothing.
    static constexpr int kMinimumSide = 6;
    /// The margin added to the rectangle of a parallel view, in pixels.
    static constexpr int kMargin = 8;

    ViewportSelectZoomContext();
    ~ViewportSelectZoomContext() override;
    bool isEnable() override;
    /// In background mode: Shift and Ctrl.
    bool isReservedKeys() override;
    RendererType getMaxRendererType() const override { return RendererType::SoftwarePixel; }
    bool start_dragging(const GPoint& point) override;
    bool during_dragging(const GPoint& point) override;
    bool stop_dragging(const GPoint& point) override;
    void onSetCursor(const GPoint& point) override;
    /// Narrows the view to the rectangle (pixels).
    virtual void select_zoom(const GRect& rect);

    APP_ACTION_FRAME_WITH_HELP()
};
