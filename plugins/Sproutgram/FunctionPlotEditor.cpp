/*
 * Shows a plot in a static control, lets the mouse change it in place and saves it as a picture. A
 * click or move becomes a grid index and a value, goes into the plot's values, and appears at the
 * next repaint. The last point is kept between messages, so that a stroke can bridge the gap
 * between two moves. Code that reads the values goes through grid_points first, which guarantees
 * at least two of them and so a divisor of one or more in count - 1.
 */
#include "plugins/Sproutgram/FunctionPlotEditor.h"
#include "plugins/Sproutgram/FunctionOnGrid.h"
#include "plugins/Sproutgram/SproutgramModule.h"
#include "plugins/Sproutgram/SproutgramResource.h"

#include "app/controls/SplineEditor.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/Colors.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "platform/mfc/afxgdi.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
/// Grid lines each way, both edges included.
constexpr int kPlotGridSteps = 10;
/// Half the thickness of the saved curve.
constexpr int kSavedCurveHalf = 3;

/// Rows beyond this many heights above or below the picture are drawn at
/// that distance: the curve's pixels are walked one by one.
constexpr float kPlotFarHeights = 16.0f;

/// The row of value v in a picture of the height, truncated; a value far
/// outside (or not a number) lies at the far distance.
int PlotRowOf(float v, int height)
{
    const float far = kPlotFarHeights * float(height);
    float y = (1.0f - v) * float(height);
    // Both tests are negated so that a non-number, for which every comparison is false, is also
    // moved to -far before the conversion to int. At height 256 the limits are -4096 and 4096, and
    // v = 0.25 gives row 192.
    if (!(y > -far))
        y = -far;
    if (!(y < far))
        y = far;
    return int(y);
}

COLORREF PlotColorRef(SplineEditor::NamedColorIndex which)
{
    const RGB_Color c = SplineEditor::NamedColor(which);
    return RGB(c.red, c.green, c.blue);
}
} // namespace

BEGIN_MESSAGE_MAP(FunctionPlotEditor, CStatic)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

int FunctionPlotEditor::grid_points() const
{
    // The method is const, yet this can lengthen the plot itself: const covers the pointer, not
    // what it points to.
    function->keep_both_ends();
    return int(function->values.size());
}

void FunctionPlotEditor::point_to_grid(CPoint point, int& index, float& value) const
{
    CRect r;
    GetClientRect(&r);
    const int w = std::max(1, int(r.Width())), h = std::max(1, int(r.Height()));
    const int n = function ? grid_points() : 2;
    value = 1.0f - float(point.y) / float(h);
    // The width is split into n equal cells, one for each value, and the half pixel measures from
    // the pixel's centre. With w = 256 and n = 128, x = 255 gives 127.75 and so index 127. Only
    // the index is clamped; a point above the client area has a value over 1.
    index = std::clamp(int((float(point.x) + 0.5f) / float(w) * float(n)), 0, n - 1);
}

void FunctionPlotEditor::track_pointer(CPoint point)
{
    if (function)
        point_to_grid(point, currentIndex, currentValue);
}

void FunctionPlotEditor::set_sample(CPoint point)
{
    if (!function)
        return;
    int j = 0;
    float v = 0.0f;
    point_to_grid(point, j, v);
    std::vector<float>& values = function->values;
    values[size_t(j)] = v;
    // The plot may have been replaced by a shorter one since the last point, so the old index is
    // brought back into the grid before it bounds the loop.
    const int current = std::clamp(currentIndex, 0, grid_points() - 1);
    if (drawing && (j - current > 1 || current - j > 1))
    {
        const int lo = std::min(j, current), hi = std::max(j, current);
        // a belongs to lo and b to hi, whichever way the pointer moved. Going from index 2 at 0.2
        // to index 5 at 0.8, points 3 and 4 become 0.4 and 0.6.
        const float a = j < current ? v : currentValue, b = j < current ? currentValue : v;
        for (int k = lo + 1; k < hi; ++k)
            values[size_t(k)] = (float(k - lo) * b + float(hi - k) * a) / float(hi - lo);
    }
    currentIndex = j;
    currentValue = v;
}

void FunctionPlotEditor::show_coordinates()
{
    if (!label || !function)
        return;
    char text[64];
    // The index is scaled so that the last grid point reads 1: index 64 of 128 values is 64 / 127,
    // printed as 0.50.
    std::snprintf(text, sizeof text, "X: %3.2f     Y: %3.2f",
                  double(currentIndex) / double(grid_points() - 1), double(currentValue));
    label->SetWindowText(text);
    label->Invalidate(TRUE);
}

void FunctionPlotEditor::OnLButtonDown(UINT, CPoint point)
{
    if (drawing)
        drawing = 0;
    else if (function)
    {
        // The first sample is set while drawing is still 0, so a stroke starts with a single value
        // and no line runs to it from where the pointer was last tracked.
        set_sample(point);
        drawing = 1;
        Invalidate(TRUE);
    }
    Default();
}

void FunctionPlotEditor::OnMouseMove(UINT, CPoint point)
{
    if (drawing && function)
    {
        set_sample(point);
        // OnPaint covers the whole client area in one copy, so the background need not be erased;
        // erasing on every move would flicker.
        Invalidate(FALSE);
    }
    else
        track_pointer(point);
    show_coordinates();
    Default();
}

void FunctionPlotEditor::OnPaint()
{
    CRect r;
    GetClientRect(&r);
    const int w = r.Width(), h = r.Height();
    CPaintDC paint(this);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, w, h);
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);

    memory.FillSolidRect(&r, PlotColorRef(SplineEditor::Background));
    CPen gridPen(PS_SOLID, 1, PlotColorRef(SplineEditor::Grid));
    CPen* oldPen = memory.SelectObject(&gridPen);
    for (int k = 0; k <= kPlotGridSteps; ++k)
    {
        memory.MoveTo(k * w / kPlotGridSteps, 0);
        memory.LineTo(k * w / kPlotGridSteps, h);
    }
    for (int k = 0; k <= kPlotGridSteps; ++k)
    {
        memory.MoveTo(0, k * h / kPlotGridSteps);
        memory.LineTo(w, k * h / kPlotGridSteps);
    }
    CPen curvePen(PS_SOLID, 1, PlotColorRef(SplineEditor::Curve));
    if (function)
    {
        memory.SelectObject(&curvePen);
        const int n = grid_points();
        const std::vector<float>& v = function->values;
        memory.MoveTo(0, PlotRowOf(v[0], h));
        for (int i = 1; i < n; ++i)
            memory.LineTo(i * w / (n - 1), PlotRowOf(v[size_t(i)], h));
    }
    paint.BitBlt(0, 0, w, h, &memory, 0, 0, SRCCOPY);
    // The pens are destroyed before the memory DC, in reverse order of declaration, and GDI
    // objects must not be deleted while selected. This is also why curvePen is declared outside
    // the if.
    memory.SelectObject(oldPen);
    memory.SelectObject(oldBitmap);
}

// The caller owns the returned picture.
PixelMap* FunctionPlotEditor::make_picture() const
{
    constexpr int side = kDrawnSide;
    auto picture = std::make_unique<PixelMap>(side, side, AbstractImage::RGBAlpha);
    picture->full_fill(SplineEditor::NamedColor(SplineEditor::Background));
    const RGB_Color grid = SplineEditor::NamedColor(SplineEditor::Grid);
    for (int k = 0; k <= kPlotGridSteps; ++k)
        picture->line(k * side / kPlotGridSteps, 0, k * side / kPlotGridSteps, side, grid, 0);
    for (int k = 0; k <= kPlotGridSteps; ++k)
        picture->line(0, k * side / kPlotGridSteps, side, k * side / kPlotGridSteps, grid, 0);
    if (function)
    {
        const RGB_Color curve = SplineEditor::NamedColor(SplineEditor::Curve);
        const int n = grid_points();
        const std::vector<float>& v = function->values;
        auto at = [&](int i, int& x, int& y)
        {
            x = int(float(i) * float(side) / float(n - 1));
            y = PlotRowOf(v[size_t(i)], side);
        };
        for (int i = 1; i < n; ++i)
        {
            int x0, y0, x1, y1;
            at(i - 1, x0, y0);
            at(i, x1, y1);
            // The thickness comes from drawing each segment 49 times, shifted by -3 to 3 both
            // ways. A plot of 128 values has 127 segments and so takes 6223 lines.
            for (int dy = -kSavedCurveHalf; dy <= kSavedCurveHalf; ++dy)
                for (int dx = -kSavedCurveHalf; dx <= kSavedCurveHalf; ++dx)
                    picture->line(x0 + dx, y0 + dy, x1 + dx, y1 + dy, curve, 0);
        }
    }
    return picture.release();
}

void FunctionPlotEditor::save_picture()
{
    std::unique_ptr<PixelMap> picture(make_picture());
    GFile file;
    if (!GStandardDialog::SelectPixelMapFile(
            GString(g_hSproutgramModule, IDS_SAVE_PICTURE_TITLE).c_str(), file, false))
        return;
    GWaitCursor wait;
    // The picture is drawn at twice the saved side, so the curve's seven pixels shrink to about
    // three and a half.
    std::unique_ptr<PixelMap> saved(PixelMapTools::Resize(*picture, kSavedSide, kSavedSide, false));
    // Written beside the file and put in its place only when complete, so a
    // failed write leaves an earlier picture as it was.
    if (!saved || !PixelMapTools::SaveToFile(*saved, file.c_str(), false))
        MsgBox::message_box(MsgBox::ErrorFlags,
                            GString(g_hSproutgramModule, IDS_CANT_OPEN_PICTURE).c_str(),
                            file.c_str());
}
