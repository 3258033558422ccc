/*
 * Turns mouse input into a brush colour, scheme end colours or a 256-entry curve, and paints the
 * state back as small framed pictures. Each paint handler builds a ControlPicture, draws into it
 * and leaves the copy to the window to its destructor, so an early return still shows what was
 * drawn so far. Mouse handlers change the state and then invalidate without erasing. The colour
 * scale works in two directions: the mouse writes the brush colour through CalculateValues, and
 * updateColor reads it back into a position. A drag holds the mouse capture from press to release.
 */
#include "app/painter/PainterControls.h"

#include "app/painter/LandscapePainter.h"
#include "app/painter/PainterBrush.h"
#include "gui/pickers/GStandardDialog.h"
#include "platform/mfc/afxgdi.h"
#include "scene3d/terrain/GreyscaleMap.h"

#include <algorithm>
#include <cstdio>

namespace
{
/// Half the width of the colour scale's marker, in pixels.
constexpr int kScaleMarkerHalf = 4;
/// The gap between the colour scale's squares and its gradient.
constexpr int kScaleGap = 2;
constexpr int kScaleLetterHeight = 17;
constexpr const char* kScaleLetter = "S";
/// The brush preview's square starts this far from the left edge, and its
/// size text this far right of the square.
constexpr int kBrushSquareLeft = 3;
constexpr int kBrushTextGap = 5;
constexpr int kBrushTextHeight = 14;
constexpr int kBrushTextDrop = 2;
constexpr int kBrushStampInset = 2;
constexpr const char* kControlFont = "Arial";
// The class styles of byte-aligned windows and clients.
constexpr UINT kControlByteAlign = 0x1000 | 0x2000;

// Dereferences the painter without a test, so it must exist before a control paints, handles a
// colour or is built with the painter's brush.
GLandscapePainter& ControlPainter()
{
    return *GLandscapePainter::getPainter();
}

// Takes a fraction of the scheme, not a height: the interval passed along is fixed at 0 to 1, so
// the result doesn't depend on the current sum height interval.
COLORREF SchemeColorOf(double t)
{
    return ControlPainter().getColorFromScheme(float(t), 0.0f, 1.0f).get_color_ref();
}

/// A picture of the client that a control draws into; it is copied to the
/// window in one transfer when the scope ends.
class ControlPicture
{
public:
    // Constructing the paint DC also validates the window's update region. A paint handler must
    // therefore build its picture before any early return, or Windows would keep sending WM_PAINT.
    explicit ControlPicture(CWnd& control) : m_paint(&control)
    {
        control.GetClientRect(&m_client);
        m_dc.CreateCompatibleDC(&m_paint);
        // The bitmap is made compatible with the window's DC, because a fresh memory DC holds a
        // monochrome bitmap and would yield another one. The minimum of 1 keeps an empty client
        // from asking for a bitmap without pixels.
        m_bitmap.CreateCompatibleBitmap(&m_paint, std::max(1, m_client.Width()),
                                        std::max(1, m_client.Height()));
        m_before = m_dc.SelectObject(&m_bitmap);
    }
    ~ControlPicture()
    {
        // The copy has to come first, while the bitmap is still selected into the memory DC.
        m_paint.BitBlt(0, 0, m_client.Width(), m_client.Height(), &m_dc, 0, 0, SRCCOPY);
        // GDI can't delete a bitmap that is selected into a DC, and m_bitmap is destroyed before
        // m_dc, so the earlier bitmap goes back in here.
        m_dc.SelectObject(m_before);
    }
    ControlPicture(const ControlPicture&) = delete;
    ControlPicture& operator=(const ControlPicture&) = delete;

    CDC& dc() { return m_dc; }
    const CRect& client() const { return m_client; }
    /// White, with the client framed.
    void clearFramed()
    {
        m_dc.FillSolidRect(&m_client, RGB(255, 255, 255));
        Frame(m_client);
    }
    void Frame(const CRect& r)
    {
        CBrush black;
        black.CreateSolidBrush(RGB(0, 0, 0));
        // FrameRect draws its one-pixel border inside the rectangle, which is why callers deflate
        // by 1 before they fill the interior.
        m_dc.FrameRect(&r, &black);
    }
    /// Bold text of the control font, on a transparent background.
    void Text(const char* text, CRect r, int height, COLORREF colour, UINT format)
    {
        CFont font;
        // A positive height asks for the height of the character cell, not of the glyphs alone.
        font.CreateFont(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_SWISS, kControlFont);
        CFont* before = m_dc.SelectObject(&font);
        m_dc.SetBkMode(TRANSPARENT);
        m_dc.SetTextColor(colour);
        // DT_VCENTER only works together with DT_SINGLELINE, so that flag is added here for every
        // caller. DT_NOCLIP lets text run past a rectangle that is too small for it.
        m_dc.DrawText(text, -1, &r, format | DT_SINGLELINE | DT_NOCLIP);
        // The font is a local object, so it must leave the DC before its destructor deletes it.
        m_dc.SelectObject(before);
    }

private:
    CPaintDC m_paint;
    CRect m_client;
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_before = nullptr;
};

/// A child of the painter's own class: byte-aligned, no cursor and no
/// background.
BOOL CreatePainterControl(CWnd& control, const CRect& rect, CWnd* parent, UINT id)
{
    // MFC returns the same class name for the same style, cursor and brush, so later controls
    // share the class registered by the first.
    LPCSTR cls = AfxRegisterWndClass(kControlByteAlign, nullptr, nullptr);
    return control.CWnd::Create(cls, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}
} // namespace

// ------------------------------------------------------------ colour scale

BEGIN_MESSAGE_MAP(GColorScaleControl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

BOOL GColorScaleControl::Create(const CRect& rect, CWnd* parent, UINT id)
{
    if (!CreatePainterControl(*this, rect, parent, id))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    // PreSubclassWindow already ran while the window was being created; the rectangles are set
    // again here from the finished client.
    layout(client);
    return TRUE;
}

void GColorScaleControl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    CRect client;
    GetClientRect(&client);
    layout(client);
}

// The squares are as wide as the client is high, and the gradient gets the rest. A client of 200
// by 20 gives the swatch 0 to 20, low 22 to 42, the gradient 44 to 178 and high 180 to 200. When
// the width is no more than three heights plus 6, the gradient is empty or inverted, so no press
// hits it and no column is painted.
void GColorScaleControl::layout(const CRect& c)
{
    const int h = c.Height();
    m_swatch = CRect(c.left, c.top, c.left + h, c.bottom);
    m_low = CRect(c.left + h + kScaleGap, c.top, c.left + 2 * h + kScaleGap, c.bottom);
    m_gradient = CRect(c.left + 2 * h + 2 * kScaleGap, c.top, c.right - h - kScaleGap, c.bottom);
    m_high = CRect(c.right - h, c.top, c.right, c.bottom);
}

void GColorScaleControl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    layout(CRect(0, 0, cx, cy));
}

BOOL GColorScaleControl::OnEraseBkgnd(CDC*)
{
    // TRUE reports the background as erased. OnPaint covers the whole client, so erasing first
    // would only add flicker.
    return TRUE;
}

void GColorScaleControl::OnPaint()
{
    ControlPicture picture(*this);
    CDC& dc = picture.dc();
    dc.FillSolidRect(&picture.client(), RGB(255, 255, 255));
    picture.Frame(m_gradient);
    const CRect& g = m_gradient;
    const double span = double((g.right - 1) - (g.left + 1));
    for (int x = g.left + 1; x <= g.right - 2; ++x)
    {
        const double t = span > 0 ? std::clamp((x - (g.left + 1)) / span, 0.0, 1.0) : 0.0;
        dc.FillSolidRect(x, g.top + 1, 1, g.Height() - 2, SchemeColorOf(t));
    }
    // The exact inverse of CalculateValues, so the marker sits under the pointer during a drag:
    // with a gradient from 44 to 178, position 0.5 is drawn at 111, and a press at 111 gives 67 /
    // 134 = 0.5.
    const int markerX = g.left + int(g.Width() * m_selected);
    dc.Ellipse(markerX - kScaleMarkerHalf, g.top + 1, markerX + kScaleMarkerHalf, g.bottom - 1);
    // Drawn after the marker on purpose: at position 0 the marker reaches a few pixels over the
    // low square, which then covers that part.
    const std::array<std::pair<const CRect*, double>, 3> squares{
        {{&m_swatch, m_selected}, {&m_low, 0.0}, {&m_high, 1.0}}};
    for (const auto& [square, t] : squares)
    {
        picture.Frame(*square);
        CRect inside = *square;
        inside.DeflateRect(1, 1);
        dc.FillSolidRect(&inside, SchemeColorOf(t));
    }
    // Each end square's letter takes the colour of the opposite end, so it stands out as long as
    // the two ends differ.
    picture.Text(kScaleLetter, m_high, kScaleLetterHeight, SchemeColorOf(0),
                 DT_CENTER | DT_VCENTER);
    picture.Text(kScaleLetter, m_low, kScaleLetterHeight, SchemeColorOf(1), DT_CENTER | DT_VCENTER);
}

void GColorScaleControl::CalculateValues(CPoint point)
{
    const int width = std::max(1, m_gradient.Width());
    // Capture delivers points beyond the gradient, and the clamp pins those to an end. The width
    // of at least 1 avoids a division by zero.
    m_selected = std::clamp(double(point.x - m_gradient.left) / width, 0.0, 1.0);
    float low, high;
    ControlPainter().getSumHeightInterval(&low, &high);
    // With a sum interval of 10 to 50, position 0.25 sets the brush to 20.
    ControlPainter().getBrush()->setColor(float(low + (high - low) * m_selected));
}

void GColorScaleControl::OnLButtonDown(UINT, CPoint point)
{
    if (m_gradient.PtInRect(point))
    {
        m_leftDown = true;
        CalculateValues(point);
        SetCapture();
        Invalidate(FALSE);
    }
    else if (m_low.PtInRect(point))
        chooseEndColor(false);
    else if (m_high.PtInRect(point))
        chooseEndColor(true);
}

// Both ends are read first because setColorScheme takes them as a pair; the dialog edits just the
// chosen one in place. If it returns false, the scheme stays as it was.
void GColorScaleControl::chooseEndColor(bool high)
{
    GLandscapePainter& painter = ControlPainter();
    RGB_Color low = painter.getColorFromScheme(0.0f, 0.0f, 1.0f);
    RGB_Color top = painter.getColorFromScheme(1.0f, 0.0f, 1.0f);
    if (!GStandardDialog::SelectColor(high ? top : low))
        return;
    painter.setColorScheme(low, top);
    Invalidate(FALSE);
}

void GColorScaleControl::OnLButtonUp(UINT, CPoint)
{
    if (!m_leftDown)
        return;
    m_leftDown = false;
    // Releases the capture only if this control holds it, so another window's capture isn't cut
    // off.
    if (GetCapture() == this)
        ReleaseCapture();
}

void GColorScaleControl::OnRButtonDown(UINT, CPoint)
{
    m_rightDown = true;
    SetCapture();
    Invalidate(FALSE);
}

void GColorScaleControl::OnRButtonUp(UINT, CPoint)
{
    m_rightDown = false;
    if (GetCapture() == this)
        ReleaseCapture();
}

void GColorScaleControl::OnMouseMove(UINT, CPoint point)
{
    if (!m_leftDown)
        return;
    CalculateValues(point);
    Invalidate(FALSE);
}

// The reverse of CalculateValues: with an interval of 10 to 50, brush colour 20 gives 0.25. A
// colour outside the interval moves the marker to an end, but the brush keeps its colour.
void GColorScaleControl::updateColor()
{
    float low, high;
    ControlPainter().getSumHeightInterval(&low, &high);
    const float colour = ControlPainter().getBrush()->getColor();
    // A flat interval would divide by zero, so the marker goes to the top end for a colour above
    // it and to the bottom end otherwise.
    if (high == low)
        m_selected = colour > low ? 1.0 : 0.0;
    else
        m_selected = std::clamp((double(colour) - low) / (double(high) - low), 0.0, 1.0);
    // The position may be updated before the window exists; only the repaint needs a handle.
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// ----------------------------------------------------------- brush preview

BEGIN_MESSAGE_MAP(GPainterBrushControl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

GPainterBrushControl::GPainterBrushControl() : m_brush(ControlPainter().getBrush()) {}

BOOL GPainterBrushControl::Create(const CRect& rect, CWnd* parent, UINT id)
{
    // The three-parameter Create hides the base's, hence the qualified call. A null class name
    // selects MFC's default window class rather than the one CreatePainterControl registers.
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

BOOL GPainterBrushControl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void GPainterBrushControl::OnPaint()
{
    ControlPicture picture(*this);
    CDC& dc = picture.dc();
    picture.clearFramed();
    CRect inside = picture.client();
    inside.DeflateRect(1, 1);
    dc.FillSolidRect(
        &inside,
        GLandscapePainter::NamedColorOf(GLandscapePainter::BrushPaletteStart).get_color_ref());
    if (!m_brush)
        return;
    const int h = picture.client().Height();
    // With the size shown, a client 40 high puts the square at x 3 to 43, the stamp at 5 to 41 and
    // the text from x 48. Without it, the stamp gets the whole client less the inset.
    CRect area =
        m_showSize ? CRect(kBrushSquareLeft, 0, h + kBrushSquareLeft, h) : picture.client();
    CRect stamp = area;
    stamp.DeflateRect(kBrushStampInset, kBrushStampInset);
    m_brush->drawBrushForUI(&dc, stamp);
    if (!m_showSize)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%d pt", int(m_brush->getSize()));
    CRect where(area.right + kBrushTextGap, kBrushTextDrop, picture.client().right,
                h + kBrushTextDrop);
    picture.Text(
        text, where, kBrushTextHeight,
        GLandscapePainter::NamedColorOf(GLandscapePainter::BrushPreviewText).get_color_ref(),
        DT_LEFT | DT_VCENTER);
}

void GPainterBrushControl::OnLButtonDown(UINT, CPoint)
{
    // Notification code 0 equals BN_CLICKED, so the parent can handle this like a button click. It
    // is sent on the press, and SendMessage returns only after the parent has handled it.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), LPARAM(GetSafeHwnd()));
}

// ---------------------------------------------------------- greyscale view

BEGIN_MESSAGE_MAP(GPainterGreyscaleView, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL GPainterGreyscaleView::Create(const CRect& rect, CWnd* parent, UINT id)
{
    return CreatePainterControl(*this, rect, parent, id);
}

BOOL GPainterGreyscaleView::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void GPainterGreyscaleView::OnPaint()
{
    ControlPicture picture(*this);
    picture.clearFramed();
    // Without a map, or with one that has no cells, the control stays a white framed box. The
    // pointer isn't owned here, so the owner must clear it before the map goes away.
    if (!m_greyscale || m_greyscale->getRows() <= 0 || m_greyscale->getCols() <= 0)
        return;
    CRect inside = picture.client();
    inside.DeflateRect(1, 1);
    m_greyscale->drawImage(&picture.dc(), inside, ControlPainter().getPalette());
}

// ------------------------------------------------------------ filter curve

BEGIN_MESSAGE_MAP(GPainterFilterControl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

GPainterFilterControl::GPainterFilterControl()
{
    // Dividing by 255 rather than 256 makes the last entry exactly 1, and the cast before the
    // division keeps it from being an integer division.
    for (int i = 0; i < kEntries; ++i)
        m_heights[size_t(i)] = float(i) / (kEntries - 1);
}

BOOL GPainterFilterControl::Create(const CRect& rect, CWnd* parent, UINT id)
{
    return CreatePainterControl(*this, rect, parent, id);
}

void GPainterFilterControl::resetHeights()
{
    for (int i = 0; i < kEntries; ++i)
        m_heights[size_t(i)] = float(i) / (kEntries - 1);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void GPainterFilterControl::smoothHeights()
{
    constexpr int kReach = 2;
    // The means are taken from a copy; in place, entries already smoothed would feed into their
    // neighbours.
    const std::array<float, kEntries> before = m_heights;
    for (int i = 0; i < kEntries; ++i)
    {
        // The window shrinks at the ends, so the divisor below varies: entry 0 averages three
        // entries and entry 1 four. On the identity curve entry 0 becomes 1/255, while the inner
        // entries keep their values.
        const int from = std::max(0, i - kReach), to = std::min(kEntries - 1, i + kReach);
        double sum = 0;
        for (int j = from; j <= to; ++j)
            sum += before[size_t(j)];
        m_heights[size_t(i)] = float(sum / (to - from + 1));
    }
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// Called first by the paint, press and move handlers, so the scales follow the current client size
// without a size handler. The x scale is entries per pixel, the y scale the fraction per pixel.
void GPainterFilterControl::updateScales()
{
    CRect client;
    GetClientRect(&client);
    m_area = client;
    // One pixel beyond the client still counts as inside, so a captured drag can run just over an
    // edge.
    m_area.InflateRect(1, 1);
    m_xScale = double(kEntries - 1) / std::max(1, client.Width());
    m_yScale = 1.0 / std::max(1, client.Height());
}

int GPainterFilterControl::entryAt(double x) const
{
    // In a client 128 wide, column 10 maps to int(19.92) = 19 and column 11 to 21. The clamp also
    // catches the columns just outside the client.
    return std::clamp(int(x * m_xScale), 0, kEntries - 1);
}

BOOL GPainterFilterControl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void GPainterFilterControl::OnLButtonDown(UINT, CPoint point)
{
    updateScales();
    if (!m_area.PtInRect(point))
        return;
    // Values are fractions of the layer's range: a press above the top
    // reaches 1, not beyond.
    m_heights[size_t(entryAt(point.x - 1))] =
        float(std::clamp((m_area.bottom - (point.y - 1)) * m_yScale, 0.0, 1.0));
    // Stored with the same shift of one pixel that OnMouseMove applies, so the first segment
    // starts exactly where the press was.
    m_last = CPoint(point.x - 1, point.y - 1);
    m_dragging = true;
    SetCapture();
    Invalidate(FALSE);
}

void GPainterFilterControl::OnLButtonUp(UINT, CPoint)
{
    m_dragging = false;
    if (GetCapture() == this)
        ReleaseCapture();
}

void GPainterFilterControl::OnMouseMove(UINT, CPoint point)
{
    updateScales();
    // A move outside the area leaves m_last alone, so on its return the pointer is joined by a
    // straight line to the last point inside.
    if (!m_dragging || !m_area.PtInRect(point))
        return;
    const CPoint current(point.x - 1, point.y - 1);
    // Both names may refer to m_last itself, so m_last mustn't change until the loop below is
    // done.
    const CPoint& left = current.x < m_last.x ? current : m_last;
    const CPoint& right = current.x < m_last.x ? m_last : current;
    // The columns of both ends are drawn, so a drag sets the same entries
    // whichever way it runs; a column sets every entry up to the next
    // column's, so a control narrower than the curve leaves no entry out.
    if (left.x != right.x)
    {
        const double rise = right.y - left.y, run = right.x - left.x;
        for (int i = left.x; i <= right.x; ++i)
        {
            // Interpolates the row in pixels: from (10, 80) to (20, 30), column 15 gets row 55,
            // which in a client 100 high is (101 - 55) * 0.01 = 0.46.
            const int y = int(left.y + rise * (i - left.x) / run);
            const float value = float(std::clamp((m_area.bottom - y) * m_yScale, 0.0, 1.0));
            const int first = entryAt(i);
            // In a client 128 wide, column 10 starts at entry 19 and column 11 at 21, so column 10
            // also fills 20. In a wide client neighbouring columns can share an entry, and max
            // keeps the range from being empty. The rightmost column stops at its own entry, since
            // the next column isn't part of the segment.
            const int last = i < right.x ? std::max(first, entryAt(i + 1) - 1) : first;
            for (int e = first; e <= last; ++e)
                m_heights[size_t(e)] = value;
        }
    }
    m_last = current;
    Invalidate(FALSE);
}

void GPainterFilterControl::OnPaint()
{
    updateScales();
    ControlPicture picture(*this);
    picture.clearFramed();
    const CRect& c = picture.client();
    for (int x = c.left + 1; x <= c.right - 2; ++x)
    {
        const int a = entryAt(x);
        const float value = m_heights[size_t(a)];
        // In a client 100 high, value 0.5 starts the bar at row 49 and makes it 50 pixels tall;
        // value 0 gives it no height. For value 1 the formula yields -1, and max holds the bar
        // below the top frame line.
        const int top = std::max(c.top + 1, c.bottom - int(value / m_yScale) - 1);
        const double t = m_curveColors ? value : a / double(kEntries - 1);
        picture.dc().FillSolidRect(x, top, 1, (c.bottom - 1) - top, SchemeColorOf(t));
    }
}
