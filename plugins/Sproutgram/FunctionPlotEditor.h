// The hand-drawing surface of a function plot: a click starts a stroke,
// moving sets the value under the pointer (and fills the grid points a
// fast move skipped on the straight line), the next click ends it; no
// button needs to be held. The plot is changed in place; the page that
// owns it hands it on. Coloured by the named colours "SplineEditor".
#pragma once

#include "platform/mfc/afxctrl.h"

class FunctionOnGrid;
class PixelMap;

class FunctionPlotEditor : public CStatic
{
    DECLARE_MESSAGE_MAP()
public:
    /// The side of the drawn picture and of the saved one.
    static constexpr int kDrawnSide = 256;
    static constexpr int kSavedSide = 128;

    /// The grid point and value of a client point: the value 1 at the top,
    /// 0 at the bottom; the index clamped to the plot's grid.
    void point_to_grid(CPoint point, int& index, float& value) const;
    /// The point's index and value become the current ones; the plot stays.
    void track_pointer(CPoint point);
    /// The plot takes the point's value at its index; while drawing, the
    /// points between it and the current one lie on the line between them.
    void set_sample(CPoint point);
    /// "X: ...     Y: ..." of the current point in the label.
    void show_coordinates();
    /// The plot as a picture of kDrawnSide, its curve seven pixels thick.
    PixelMap* make_picture() const;
    /// Asks for a picture file and writes the picture, scaled to kSavedSide.
    void save_picture();

    int currentIndex = 0;
    float currentValue = 0.0f;
    /// The page's plot; null: only the background and the grid.
    FunctionOnGrid* function = nullptr;
    int drawing = 0;
    /// The page's coordinates, or null.
    CWnd* label = nullptr;

protected:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);

private:
    /// The number of grid points, two at least (the plot is given both
    /// ends first).
    int grid_points() const;
};
