// The curve editor's curves area: the listed channels plotted over frames
// with their keys, a value ruler on the left, a time ruler at the bottom, a
// grid at round steps, the line of value 0, the film and the current frame,
// painted through an off-screen bitmap. It holds the visible range and
// converts between pixels and frames/values for the tools, and hands the
// mouse to the curve editor's current tool.
//
// `GCurveEditorCurvesArea` converts pixels to frames and values in double, keeps each side at least
// a unit apart and at most 100 000 frames and 10⁸ values wide, and paints off-screen, each pixel
// filled once.
#pragma once

#include "platform/mfc/afxwnd.h"

class CDC;

class GCurveEditorCurvesArea : public CWnd
{
    DECLARE_DYNCREATE(GCurveEditorCurvesArea)

public:
    /// The rulers' sizes in pixels.
    static constexpr long kValueRulerWidth = 60;
    static constexpr long kTimeRulerHeight = 30;
    /// How far apart, in pixels, grid lines come at most.
    static constexpr long kTimeGridPixels = 100;
    static constexpr long kValueGridPixels = 50;
    /// The widest view the wheel and the zoom tool make.
    static constexpr double kMostFrames = 100000.0;
    static constexpr double kMostValues = 100000000.0;

    GCurveEditorCurvesArea();

    /// left = first frame, top = highest value, right = last frame,
    /// bottom = lowest value.
    void setPosition(const CRect& range) { m_range = range; }
    CRect getPosition() const { return m_range; }
    long getTimeStep() const { return m_timeStep; }
    long getValueStep() const { return m_valueStep; }

    /// Frame and value to pixels and back, over the client rectangle.
    CPoint convertRelativeToScreen(CPoint point) const;
    CPoint convertScreenToRelative(CPoint point) const;
    CSize convertRelativeToScreen(CSize size) const;
    /// At least one frame and one value unit.
    CSize convertScreenToRelative(CSize size) const;
    double convertRelativeToScreen(double value) const;
    double convertScreenToRelative(double y) const;
    CSize getRulersRelativeSizes() const;

    void calculateSteps();
    /// Frames or values between grid lines about `pixels` apart: 1 to 9, or
    /// a multiple of 10.
    static void calculateStep(double pixels, long& step, double scale);

    /// Moves the visible range by (frames, values).
    void shiftRange(double frames, double values);
    /// Widens every side of the range by (frames, values) (negative:
    /// narrows), keeping each dimension at least one unit and at most the
    /// widest view.
    void widenRange(double frames, double values);

    void drawAll(CDC* dc);
    void drawTracks(CDC* dc, CRect plot);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    double scaleX() const;
    double scaleY() const;
    void OnPaint();
    LRESULT OnMouse(UINT message, WPARAM wParam, LPARAM lParam);

    CRect m_range;
    long m_timeStep = 100;
    long m_valueStep = 100;
    long m_timeRulerHeight = kTimeRulerHeight;
    long m_valueRulerWidth = kValueRulerWidth;
    /// Deletes the object when its window goes (the splitter's panes).
    bool m_deleteOnDestroy = false;

public:
    /// The splitter's pane deletes itself with its window.
    void setAutoDelete(bool on) { m_deleteOnDestroy = on; }
};
