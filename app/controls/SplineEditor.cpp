/*
 * Draws a spline with its grid and lets the mouse edit its points. Painting and hit tests turn
 * spline coordinates into client pixels, while mouse handlers turn pixels back. A left press on a
 * point creates a move command holding the old position, mouse moves then change the spline
 * directly, and the release either runs that command or deletes it, so a whole drag is one undo
 * step. A double click adds a point and a right click removes one, each through a command of its
 * own.
 */
#include "app/controls/SplineEditor.h"

#include "app/controls/SplineCommands.h"
#include "image/Colors.h"
#include "math/SimpleSpline.h"
#include "platform/mfc/afxgdi.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cstdio>

// The looked-up items are cached for one selector and fetched again when ObjectSelector::Get()
// returns a different one. The enumerator serves as the array index, so its values must stay
// within 0 to 2 and agree with the numbers passed to get_named_color_index. Without a selector the
// view port colour is used.
RGB_Color SplineEditor::NamedColor(NamedColorIndex which)
{
    const RGB_Color fallback = which == Background ? ViewPortSettings::BackgroundColor()
                               : which == Grid     ? ViewPortSettings::GridColor3()
                                                   : ViewPortSettings::FaceAxisColor();
    static ObjectSelector* lookedUpIn = nullptr;
    static NamedColorItem* items[3] = {};
    ObjectSelector* selector = ObjectSelector::Get();
    if (!selector)
        return fallback;
    if (selector != lookedUpIn)
    {
        lookedUpIn = selector;
        for (int i = 0; i < 3; ++i)
            items[i] = selector->get_named_color_index("SplineEditor", i);
    }
    return selector->get_named_color(items[which], fallback);
}

namespace
{
COLORREF SplineColorRef(const RGB_Color& c)
{
    return RGB(c.red, c.green, c.blue);
}
} // namespace

BEGIN_MESSAGE_MAP(SplineEditor, CStatic)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

SplineEditor::SplineEditor()
{
    set_default();
}

SplineEditor::~SplineEditor()
{
    // A command is still held here if the control goes away in the middle of a drag.
    delete m_dragCommand;
}

void SplineEditor::set_default()
{
    m_min = Vector2D(0, 0);
    m_max = Vector2D(1, 1);
    m_origin = Vector2D(0, 0);
    m_gridLines = 5;
    m_dragging = false;
    m_dragIndex = -1;
}

CRect SplineEditor::client() const
{
    CRect r;
    GetClientRect(&r);
    return r;
}

// Pixel y grows downwards, so y is measured from m_max.y. With the default range 0 to 1 and a
// client of 200 by 100, the point (0.25, 0.75) lands on pixel (50, 25). Both ranges must be wider
// than zero.
void SplineEditor::double2int(double x, double y, const CRect& r, CPoint& p) const
{
    p.x = int((x - m_min.x) / (m_max.x - m_min.x) * r.Width());
    p.y = int((m_max.y - y) / (m_max.y - m_min.y) * r.Height());
}

// The inverse of double2int: pixel (50, 25) in a 200 by 100 client gives (0.25, 0.75) again. The
// product with the range is a double before the division, so no fraction is lost to integer
// arithmetic.
void SplineEditor::int2double(int px, int py, const CRect& r, Vector2D& v) const
{
    v.x = m_min.x + (m_max.x - m_min.x) * px / r.Width();
    v.y = m_max.y - (m_max.y - m_min.y) * py / r.Height();
}

// The reach is a square around each point, its border excluded. When points overlap on screen the
// lowest index wins, and index stays untouched when nothing is hit.
bool SplineEditor::spline_point_is_near(CPoint p, int& index)
{
    if (!m_spline)
        return false;
    const CRect r = client();
    for (int i = 0; i < m_spline->get_points_num(); ++i)
    {
        double x, y;
        m_spline->get_point(i, x, y);
        CPoint q;
        double2int(x, y, r, q);
        if (std::abs(q.x - p.x) < kPointReach && std::abs(q.y - p.y) < kPointReach)
        {
            index = i;
            return true;
        }
    }
    return false;
}

bool SplineEditor::spline_is_near(CPoint p, double& x)
{
    if (!m_spline)
        return false;
    const CRect r = client();
    Vector2D v;
    int2double(p.x, p.y, r, v);
    int hint = 0;
    const double y = m_spline->get(v.x, hint);
    // kUnset has to be caught before double2int, because a value that large does not fit the int
    // conversion. It means the mouse is left or right of the spline's points.
    if (y == AddPointSimpleSplineCommand::kUnset)
        return false;
    CPoint q;
    double2int(v.x, y, r, q);
    if (std::abs(q.x - p.x) < kPointReach && std::abs(q.y - p.y) < kPointReach)
    {
        x = v.x;
        return true;
    }
    return false;
}

void SplineEditor::indicate(const Vector2D& v)
{
    if (!m_xIndicator || !m_yIndicator)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%3.2f", v.x);
    m_xIndicator->SetWindowText(text);
    std::snprintf(text, sizeof text, "%3.2f", v.y);
    m_yIndicator->SetWindowText(text);
    m_xIndicator->Invalidate(TRUE);
    m_yIndicator->Invalidate(TRUE);
}

// Keeps the points in order while one is dragged, so m_dragIndex goes on naming the same point.
// The first and last are pinned to the range edges; an inner one stays a share of the neighbours'
// distance away from both. With neighbours at 0.2 and 0.6 and a share g, x is held within 0.2 +
// 0.4g and 0.6 - 0.4g. The share must not exceed one half, or std::clamp would get crossed bounds.
double SplineEditor::drag_x(int index, double x) const
{
    const int last = m_spline->get_points_num() - 1;
    if (index == 0)
        return m_min.x;
    if (index == last)
        return m_max.x;
    double before, after, y;
    m_spline->get_point(index - 1, before, y);
    m_spline->get_point(index + 1, after, y);
    const double gap = (after - before) * kNeighbourGap;
    return std::clamp(x, before + gap, after - gap);
}

void SplineEditor::OnPaint()
{
    const CRect r = client();
    CPaintDC paint(this);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, r.Width(), r.Height());
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);

    memory.FillSolidRect(&r, SplineColorRef(NamedColor(Background)));
    CPen gridPen(PS_SOLID, 1, SplineColorRef(NamedColor(Grid)));
    CPen* oldPen = memory.SelectObject(&gridPen);
    // m_gridLines counts the lines on both edges: 5 lines over the range 0 to 1 are 0.25 apart. It
    // must be greater than 1 to avoid a division by zero.
    const double stepX = (m_max.x - m_min.x) / (m_gridLines - 1);
    const double stepY = (m_max.y - m_min.y) / (m_gridLines - 1);
    CPoint p;
    for (int i = 0; i <= m_gridLines; ++i)
    {
        double2int(m_min.x + i * stepX, m_min.y, r, p);
        memory.MoveTo(p.x, 0);
        memory.LineTo(p.x, r.Height());
    }
    for (int i = 0; i <= m_gridLines; ++i)
    {
        double2int(m_min.x, m_min.y + i * stepY, r, p);
        memory.MoveTo(0, p.y);
        memory.LineTo(r.Width(), p.y);
    }
    CPen curvePen(PS_SOLID, 1, SplineColorRef(NamedColor(Curve)));
    memory.SelectObject(&curvePen);
    double2int(m_origin.x, m_origin.y, r, p);
    memory.MoveTo(0, p.y);
    memory.LineTo(r.Width(), p.y);
    memory.MoveTo(p.x, 0);
    memory.LineTo(p.x, r.Height());

    if (m_spline)
    {
        const int count = m_spline->get_points_num();
        for (int i = 0; i < count; ++i)
        {
            double x, y;
            m_spline->get_point(i, x, y);
            double2int(x, y, r, p);
            memory.MoveTo(p.x - kMarkerHalf, p.y - kMarkerHalf);
            memory.LineTo(p.x + kMarkerHalf, p.y - kMarkerHalf);
            memory.LineTo(p.x + kMarkerHalf, p.y + kMarkerHalf);
            memory.LineTo(p.x - kMarkerHalf, p.y + kMarkerHalf);
            memory.LineTo(p.x - kMarkerHalf, p.y - kMarkerHalf);
        }
        double x, y, lastX, lastY;
        m_spline->get_point(0, x, y);
        m_spline->get_point(count - 1, lastX, lastY);
        double2int(x, y, r, p);
        memory.MoveTo(p);
        // The curve is sampled at equal x steps, starting from the first point. It stops beyond
        // the last point, where get() has no value to give. The hint is passed by reference and
        // carried from one sample to the next.
        const double step = (m_max.x - m_min.x) / kCurveSteps;
        int hint = 0;
        for (int k = 1; k <= kCurveSteps; ++k)
        {
            x += step;
            if (x > lastX)
                break;
            double2int(x, m_spline->get(x, hint), r, p);
            memory.LineTo(p);
        }
        paint.BitBlt(0, 0, r.Width(), r.Height(), &memory, 0, 0, SRCCOPY);
    }
    // The original pen and bitmap go back in before the local ones are destroyed, since GDI does
    // not delete an object that is still selected into a device context.
    memory.SelectObject(oldPen);
    memory.SelectObject(oldBitmap);
}

void SplineEditor::OnLButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    int index = -1;
    if (m_spline && spline_point_is_near(point, index))
    {
        double x, y;
        m_spline->get_point(index, x, y);
        m_dragging = true;
        m_dragIndex = index;
        // A command may be left from a press whose release never arrived here.
        delete m_dragCommand;
        // The position is taken before any mouse move alters the spline, as this is where undo
        // returns the point.
        m_dragCommand = new SetPointSimpleSplineCommand(m_spline, index, x, y);
    }
    Default();
}

void SplineEditor::OnMouseMove(UINT flags, CPoint point)
{
    const CRect r = client();
    // The index is checked on every move because the number of points can change during a drag,
    // for example through a right click.
    const bool dragging =
        m_dragging && m_spline && m_dragIndex >= 0 && m_dragIndex < m_spline->get_points_num();
    Vector2D v;
    int2double(point.x, point.y, r, v);
    // x is limited before indicate() runs, so the indicators show where the point really goes, not
    // where the mouse is. y is not limited.
    if (dragging)
        v.x = drag_x(m_dragIndex, v.x);
    indicate(v);
    if (dragging)
    {
        m_spline->set_point(m_dragIndex, v.x, v.y);
        m_spline->coeff();
        Invalidate(FALSE);
    }
    Default();
}

void SplineEditor::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_dragging)
    {
        m_dragging = false;
        if (m_dragCommand && m_spline && m_dragIndex >= 0 &&
            m_dragIndex < m_spline->get_points_num())
        {
            double x, y;
            m_spline->get_point(m_dragIndex, x, y);
            // A press and release without a real move counts as a plain click, so it leaves no
            // undo step.
            if (std::abs(x - m_dragCommand->m_oldX) < kUnmoved &&
                std::abs(y - m_dragCommand->m_oldY) < kUnmoved)
                delete m_dragCommand;
            else
            {
                // The end position comes from the spline, not from the mouse, so the command
                // records x as drag_x limited it. After Do() this control gives up its pointer
                // without deleting the command.
                m_dragCommand->m_x = x;
                m_dragCommand->m_y = y;
                m_dragCommand->Do();
            }
        }
        else
            delete m_dragCommand;
        m_dragCommand = nullptr;
        m_dragIndex = -1;
        Invalidate(FALSE);
    }
    Default();
}

void SplineEditor::OnLButtonDblClk(UINT flags, CPoint point)
{
    int index = -1;
    // A double click on an existing point adds nothing. Elsewhere the new point takes the mouse's
    // own y, so the curve bends to it; an x outside the spline's points is refused by the command.
    if (m_spline && !spline_point_is_near(point, index))
    {
        Vector2D v;
        int2double(point.x, point.y, client(), v);
        (new AddPointSimpleSplineCommand(m_spline, v.x, v.y))->Do();
        Invalidate(FALSE);
    }
    Default();
}

void SplineEditor::OnRButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    if (m_spline)
    {
        int index = -1;
        // The two end points cannot be removed, since they hold the curve to the edges of the
        // range: of 4 points only 1 and 2 qualify.
        if (spline_point_is_near(point, index) && index > 0 &&
            index < m_spline->get_points_num() - 1)
            (new RemovePointSimpleSplineCommand(m_spline, index))->Do();
        Invalidate(FALSE);
    }
    Default();
}
