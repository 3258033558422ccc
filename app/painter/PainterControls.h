// The painter's small controls: the colour scale of total heights with its
// low and high swatches, the brush preview, a greyscale preview and the
// 256-entry curve of the colour filter, drawn by dragging. Each paints into
// an off-screen picture of its client and copies it in one transfer; all
// read the single painter for colours and the brush.
//
// The painter's controls (`app/painter/PainterControls`) each paint into an off-screen picture of
// their client and copy it in one transfer: `GColorScaleControl` (swatch, low square, scheme
// gradient and high square laid out from the client's height; a press or drag on the gradient sets
// the brush colour within the sum height interval, the squares choose the scheme's end colours),
// `GPainterBrushControl` (the stamp in the interface palette and its size in points; a click is its
// id's command to the parent), `GPainterGreyscaleView` (a map in the scheme palette) and
// `GPainterFilterControl` (256 fractions drawn by dragging: a segment sets the entries of every
// column between its ends, both ends included and each column up to the next one's entry, so the
// direction of a drag and a client narrower than 256 pixels leave no entry out; values stay in
// 0..1).
#pragma once

#include "app/module/Forward.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/module/Forward.h"

#include <array>

/// The brush colour as a point of the painter's sum height interval, on
/// the scheme gradient; the end squares choose the scheme's colours.
class GColorScaleControl : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    BOOL Create(const CRect& rect, CWnd* parent, UINT id);
    void setColorShift(double shift) { m_colorShift = shift; }
    /// The position 0..1 of the brush colour in the sum interval.
    void setSelectedColor(double position) { m_selected = position; }
    double getSelectedColor() const { return m_selected; }
    /// The position from the painter's brush colour; repaints.
    void updateColor();

    const CRect& swatchRect() const { return m_swatch; }
    const CRect& lowRect() const { return m_low; }
    const CRect& gradientRect() const { return m_gradient; }
    const CRect& highRect() const { return m_high; }

protected:
    /// Laid out from its client as soon as it has a window, a template's
    /// taken over included.
    void PreSubclassWindow() override;
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);

private:
    /// The position at the point, and the brush colour from it.
    void CalculateValues(CPoint point);
    /// Asks for the low or the high scheme colour.
    void chooseEndColor(bool high);
    void layout(const CRect& client);

    double m_colorShift = 0;
    double m_selected = 0;
    bool m_rightDown = false;
    bool m_leftDown = false;
    CRect m_swatch, m_gradient, m_low, m_high;
};

/// The brush stamp, with its size in points unless told otherwise; a click
/// is the command of the control's id to its parent.
class GPainterBrushControl : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    /// The painter's brush.
    GPainterBrushControl();
    explicit GPainterBrushControl(GPainterBrush* brush) : m_brush(brush) {}
    BOOL Create(const CRect& rect, CWnd* parent, UINT id);
    void setShowSize(bool show) { m_showSize = show; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);

private:
    GPainterBrush* m_brush;
    bool m_showSize = true;
};

/// A greyscale in the painter's scheme palette; the owner repaints it.
class GPainterGreyscaleView : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    BOOL Create(const CRect& rect, CWnd* parent, UINT id);
    void setGreyscale(GreyscaleMap* greyscale) { m_greyscale = greyscale; }
    GreyscaleMap* getGreyscale() const { return m_greyscale; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);

private:
    GreyscaleMap* m_greyscale = nullptr;
};

/// One output fraction 0..1 for each of the 256 grey levels, drawn with
/// the mouse: a value of 1 fills the client's height.
class GPainterFilterControl : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int kEntries = 256;

    /// The identity curve.
    GPainterFilterControl();
    BOOL Create(const CRect& rect, CWnd* parent, UINT id);
    float* getHeights() { return m_heights.data(); }
    /// Entry i becomes i / 255.
    void resetHeights();
    /// Each entry becomes the mean of the entries i - 2 to i + 2 that exist.
    void smoothHeights();
    /// Bars coloured by their values instead of by their grey levels.
    void setCurveColors(bool on) { m_curveColors = on; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);

private:
    void updateScales();
    /// The entry of a pixel column; held within 0..255.
    int entryAt(double x) const;

    bool m_curveColors = false;
    std::array<float, kEntries> m_heights{};
    double m_xScale = 1.0;
    double m_yScale = 1.0;
    bool m_dragging = false;
    CPoint m_last{0, 0};
    CRect m_area{0, 0, 1, 1};
};
