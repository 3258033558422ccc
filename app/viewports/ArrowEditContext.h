// The view-port companion of the direction field (GArrowEdit). While the
// field has the focus, this context is current and every top (or bottom)
// view draws the direction as an arrow 75 pixels long from its centre;
// dragging the arrow's head turns it, the field following live, and the
// release is one undoable change of the field. A value typed into the field
// turns the arrow. Azimuth a points along (-sin a, cos a, 0): 0 up, 90
// left, 180 down and 270 right in a top view.
#pragma once

#include "app/controls/ArrowEdit.h"
#include "app/viewports/SelectionContext.h"

class GArrowEditContext : public SelectionContext, public GArrowEditCompanion
{
public:
    /// The arrow's length on the screen, in pixels.
    static constexpr int kArrowPixels = 75;
    /// The arrow's colour.
    static constexpr unsigned char kArrowRed = 64, kArrowGreen = 192, kArrowBlue = 255;

    GArrowEditContext();
    ~GArrowEditContext() override;

    void make_current() override;
    void do_draw(GRenderer& renderer, RendererType type) override;
    bool during_dragging(const GPoint& point) override;
    void onSetCursor(const GPoint& point) override;
    bool stop_dragging(const GPoint& point) override;
    bool start_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;
    bool right_button(const GPoint& point) override;

    void field_focused(GArrowEdit& edit) override;
    void field_committed(GArrowEdit& edit) override;
    void field_destroyed(GArrowEdit& edit) override;

    GArrowEdit* get_ctrl() const { return m_control; }
    void set_ctrl(GArrowEdit* control) { m_control = control; }
    /// The direction in degrees, within 0 to 360.
    double get_azimuth() const;
    /// The direction now and the committed one; the head follows.
    void set_azimuth(double degrees);
    /// A parallel view looking straight down or up, with a field attached.
    bool valid_viewport() const;
    /// On the shaft (2 pixels either side) or within 4 pixels of the head.
    bool can_start_drag(const GPoint& point) const;
    /// The head: 75 screen pixels from the view's centre along the angle.
    void calculate_pos();

    const GPoint& arrow_head() const { return m_head; }
    bool is_dragging_arrow() const { return m_draggingArrow; }
    /// The current context when it is the arrow's, else null.
    static GArrowEditContext* Current();
    /// The one context of the manager, found by its class name.
    static GArrowEditContext* Find();
    G_DECLARE_META()

private:
    GPoint centre() const;

    GPoint m_head;
    double m_angle = 0.0;
    double m_committed = 0.0;
    GArrowEdit* m_control = nullptr;
    HCURSOR m_hoverCursor = nullptr;
    HCURSOR m_dragCursor = nullptr;
    HCURSOR m_standardCursor = nullptr;
    bool m_draggingArrow = false;

    static bool s_drawArrow;
};
