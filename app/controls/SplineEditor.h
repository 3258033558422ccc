// A small graph control that shows a one-dimensional spline as a curve
// over a grid: a left press on a point drags it (the first and last points
// only up and down), a double-click adds a point on the curve's x-extent, a
// right press removes an interior point. Every finished edit is one
// undoable command (SplineCommands.h). The host page places it over a
// static control that delivers clicks, double-clicks and moves, points it
// at the spline and may give it two texts that echo the mouse position.
#pragma once

#include "app/module/Forward.h"
#include "math/Vector2D.h"
#include "platform/mfc/afxctrl.h"

class RGB_Color;
class SimpleSpline;

class SplineEditor : public CStatic
{
    DECLARE_MESSAGE_MAP()
public:
    /// How near (in pixels, both ways) a click still takes a point.
    static constexpr int kPointReach = 4;
    /// Half the side of a point's marker.
    static constexpr int kMarkerHalf = 3;
    /// The most straight pieces of the painted curve.
    static constexpr int kCurveSteps = 29;
    /// Below this a drag has not moved its point.
    static constexpr double kUnmoved = 0.0001;
    /// A dragged interior point keeps this share of the gap to each
    /// neighbour, so the points stay in increasing x.
    static constexpr double kNeighbourGap = 0.01;

    /// The colours of the group "SplineEditor" that graph controls share.
    enum NamedColorIndex
    {
        Background = 0,
        Grid = 1,
        Curve = 2,
    };

    SplineEditor();
    ~SplineEditor() override;

    /// The named colour, looked up once a selector; the view ports' own
    /// background, grid and face-axis colours by default.
    static RGB_Color NamedColor(NamedColorIndex which);

    /// The view of a fresh control; the spline, the indicators and a
    /// pending command stay.
    void set_default();

    /// Value to pixel of the rectangle's size (its left and top are not
    /// added), truncated toward zero; y grows upward.
    void double2int(double x, double y, const CRect& r, CPoint& p) const;
    void int2double(int px, int py, const CRect& r, Vector2D& v) const;
    /// The first point, in index order, within reach of p.
    bool spline_point_is_near(CPoint p, int& index);
    /// Whether the curve passes within reach of p; its x there.
    bool spline_is_near(CPoint p, double& x);
    /// Shows the values in both indicators ("%3.2f") when both are set.
    void indicate(const Vector2D& v);

    SimpleSpline* m_spline = nullptr;
    CWnd* m_xIndicator = nullptr;
    CWnd* m_yIndicator = nullptr;
    Vector2D m_min;
    Vector2D m_max;
    Vector2D m_origin;
    int m_gridLines = 5;
    bool m_dragging = false;
    int m_dragIndex = -1;
    SetPointSimpleSplineCommand* m_dragCommand = nullptr;

protected:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);

private:
    CRect client() const;
    /// The x a dragged point may take: the edges for the end points,
    /// short of the neighbours for the others.
    double drag_x(int index, double x) const;
};
