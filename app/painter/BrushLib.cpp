/*
 * Draws a grid of brush shapes into an off-screen bitmap and copies the visible band of it to the
 * window on each paint. Setting a collection works out columns and rows from the client width and
 * then renders the bitmap; scrolling and selecting change only the offset or the green frame and
 * repaint from the same bitmap. A click is mapped through the scroll offset to a shape, which goes
 * to the painter's brush, and the parent is told by a button click command. The shapes are
 * borrowed, so the collection must live as long as the control uses it.
 */
#include "app/painter/BrushLib.h"

#include "app/painter/LandscapePainter.h"
#include "app/painter/PainterBrush.h"

#include <algorithm>
#include <cstdio>

namespace
{
/// The label font.
constexpr int kBrushLibFontHeight = 10;
/// How far a shape's drawing keeps inside its cell.
constexpr int kBrushLibInsetSide = 5, kBrushLibInsetTop = 1, kBrushLibInsetBottom = 10;
/// The label's top above the cell's bottom edge.
constexpr int kBrushLibLabelRise = 9;
/// The frame of the selected cell.
constexpr int kBrushLibSelectedPen = 2;
const COLORREF kBrushLibSelectedColor = RGB(0, 255, 0);
const COLORREF kBrushLibWhite = RGB(255, 255, 255);
/// The window class aligns window and client on bytes (CS_BYTEALIGNCLIENT,
/// CS_BYTEALIGNWINDOW).
constexpr UINT kBrushLibClassStyle = 0x1000 | 0x2000;
/// At this depth or below pictures are stretched with halftone.
constexpr int kBrushLibHalftoneBits = 8;
} // namespace

BEGIN_MESSAGE_MAP(GBrushLibControl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

GBrushLibControl::GBrushLibControl(int cellSize) : m_cellSize(std::max(1, cellSize)) {}

GBrushLibControl::~GBrushLibControl()
{
    // The window is destroyed here while the control's members still exist for messages that
    // arrive on the way.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL GBrushLibControl::Create(const RECT& rect, CWnd* parent, UINT id)
{
    // No background brush is given to the class; OnPaint covers the whole client area itself.
    LPCSTR windowClass = AfxRegisterWndClass(kBrushLibClassStyle);
    return CWnd::Create(windowClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, rect, parent, id);
}

int GBrushLibControl::count() const
{
    return m_shapes ? int(m_shapes->size()) : 0;
}

// Rows are rounded up: a client 170 wide with cells of 40 has 4 columns, and 10 shapes need (10 +
// 3) / 4 = 3 rows. An empty collection has 0 rows. Without a window the width counts as 0, which
// gives one column.
void GBrushLibControl::calculateResolution()
{
    if (!m_shapes)
        return;
    CRect client(0, 0, 0, 0);
    if (GetSafeHwnd())
        GetClientRect(&client);
    // A library narrower than one cell keeps one column.
    m_columns = std::max(1, client.Width() / m_cellSize);
    m_rows = (count() + m_columns - 1) / m_columns;
}

// The largest scroll offset, which brings the last row to the top of the view: 3 rows of 40 give
// 80. No rows give 0 and not a negative range.
int GBrushLibControl::lastRowStart() const
{
    return std::max(0, (m_rows - 1) * m_cellSize);
}

void GBrushLibControl::updateControl()
{
    calculateResolution();
    if (!GetSafeHwnd())
        return;
    ShowScrollBar(SB_VERT, TRUE);
    // The range is set without a redraw, as SetScrollPos below redraws the bar once for both.
    SetScrollRange(SB_VERT, 0, lastRowStart(), FALSE);
    m_scroll = 0;
    SetScrollPos(SB_VERT, 0, TRUE);
}

void GBrushLibControl::setBrushCollection(const Shapes* shapes)
{
    m_shapes = shapes;
    if (!m_shapes)
        return;
    // The rows must be known before the thumbnails are drawn, because they set the bitmap's
    // height.
    calculateResolution();
    drawThumbnails();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void GBrushLibControl::drawThumbnails()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // The old bitmap is released first, since a CBitmap must not hold a handle when a new one is
    // created in it.
    m_thumbnails.DeleteObject();
    // The extra pixel takes the bottom border of the last row, and keeps the height above zero
    // when there are no rows.
    m_thumbnailsSize = CSize(std::max(1, int(client.Width())), m_cellSize * m_rows + 1);
    CClientDC screen(this);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    m_thumbnails.CreateCompatibleBitmap(&screen, m_thumbnailsSize.cx, m_thumbnailsSize.cy);
    CBitmap* oldBitmap = dc.SelectObject(&m_thumbnails);
    const CRect all(CPoint(0, 0), m_thumbnailsSize);
    dc.FillSolidRect(&all, kBrushLibWhite);
    const RGB_Color back = GLandscapePainter::NamedColorOf(GLandscapePainter::BackgroundColor);
    dc.FillSolidRect(&all, RGB(back.red, back.green, back.blue));
    CFont font;
    font.CreateFont(kBrushLibFontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_SWISS, "Arial");
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < count(); ++i)
    {
        const int column = i % m_columns, row = i / m_columns;
        // Cells are one pixel larger than their spacing, so neighbours share a border line. With 4
        // columns of 40, index 6 is column 2, row 1 and covers 80,40 to 121,81.
        const CRect cell(column * m_cellSize, row * m_cellSize, (column + 1) * m_cellSize + 1,
                         row * m_cellSize + m_cellSize + 1);
        // The outline comes before the null check, so an empty slot still shows a cell and the
        // indices of later shapes stay in step. The context's default brush fills the cell white.
        dc.Rectangle(&cell);
        const AbstractBrushShape* shape = (*m_shapes)[size_t(i)].get();
        if (!shape)
            continue;
        shape->drawBrushForUI(
            &dc, CRect(cell.left + kBrushLibInsetSide, cell.top + kBrushLibInsetTop,
                       cell.right - kBrushLibInsetSide, cell.bottom - kBrushLibInsetBottom));
        char label[16];
        std::snprintf(label, sizeof label, "%d", shape->getInitialSize());
        const CSize extent = dc.GetTextExtent(label, int(std::char_traits<char>::length(label)));
        dc.TextOut(cell.left + (m_cellSize - extent.cx) / 2, cell.bottom - kBrushLibLabelRise,
                   label, int(std::char_traits<char>::length(label)));
    }
    // The font is a local and the bitmap is selected again by OnPaint. Both must leave this
    // context, as a bitmap can be in one context at a time.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBitmap);
}

// Reporting the background as erased avoids flicker, since OnPaint draws every pixel.
BOOL GBrushLibControl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void GBrushLibControl::OnSize(UINT, int, int) {}

void GBrushLibControl::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC work;
    work.CreateCompatibleDC(&paint);
    CBitmap picture;
    picture.CreateCompatibleBitmap(&paint, std::max(1, int(client.Width())),
                                   std::max(1, int(client.Height())));
    CBitmap* oldPicture = work.SelectObject(&picture);
    work.FillSolidRect(&client, kBrushLibWhite);
    if (m_thumbnails.GetSafeHandle())
    {
        CDC thumbs;
        thumbs.CreateCompatibleDC(&paint);
        CBitmap* oldThumbs = thumbs.SelectObject(&m_thumbnails);
        // The grid lands one pixel right and down, inside the control's border, and starts at the
        // bitmap's line m_scroll.
        work.BitBlt(1, 1, client.Width() - 2, client.Height() - 2, &thumbs, 0, m_scroll, SRCCOPY);
        thumbs.SelectObject(oldThumbs);
    }
    // With the null brush the rectangles below are outlines and leave the thumbnails visible.
    work.SelectStockObject(NULL_BRUSH);
    work.Rectangle(&client);
    if (count() > 0)
    {
        CPen green(PS_SOLID, kBrushLibSelectedPen, kBrushLibSelectedColor);
        CPen* oldPen = work.SelectObject(&green);
        // The frame adds one more pixel to the grid's shift: a cell at 80,40 in the bitmap appears
        // at 81,41 and is framed from 82,42 when the offset is 0.
        work.Rectangle(m_selectedColumn * m_cellSize + 2, m_selectedRow * m_cellSize - m_scroll + 2,
                       (m_selectedColumn + 1) * m_cellSize + 2,
                       (m_selectedRow + 1) * m_cellSize - m_scroll + 2);
        work.SelectObject(oldPen);
    }
    if (paint.GetDeviceCaps(BITSPIXEL) <= kBrushLibHalftoneBits)
        paint.SetStretchBltMode(HALFTONE);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &work, 0, 0, SRCCOPY);
    work.SelectObject(oldPicture);
}

// The index is not checked here; both callers pass one inside the collection. The division is
// sound because m_columns is at least 1.
void GBrushLibControl::select(int index)
{
    m_selected = index;
    m_selectedColumn = index % m_columns;
    m_selectedRow = index / m_columns;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void GBrushLibControl::selectShape(const AbstractBrushShape* shape)
{
    for (int i = 0; i < count(); ++i)
        if ((*m_shapes)[size_t(i)].get() == shape)
        {
            select(i);
            return;
        }
}

void GBrushLibControl::OnLButtonDown(UINT, CPoint point)
{
    const int column = point.x / m_cellSize;
    // A negative x needs its own test, because -5 / 40 is rounded to column 0. The space right of
    // the last column is ignored.
    if (point.x < 0 || column >= m_columns)
        return;
    // With an offset of 80, a click at y = 50 falls in row 130 / 40 = 3.
    const int row = (point.y + m_scroll) / m_cellSize;
    const int index = column + row * m_columns;
    if (index != m_selected && index >= 0 && index < count())
    {
        select(index);
        if (GLandscapePainter* painter = GLandscapePainter::getPainter())
            painter->getBrush()->setBrushShape((*m_shapes)[size_t(index)].get());
    }
    // The parent hears of a click on the selected cell or below the last shape too, though the
    // brush is not set again then.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED),
                            LPARAM(GetSafeHwnd()));
}

void GBrushLibControl::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    // A bar is passed for a scroll bar control; the window's own bar comes as null.
    if (bar)
        return;
    int offset = m_scroll;
    switch (code)
    {
    case SB_LINEUP:
        offset -= m_cellSize;
        break;
    case SB_LINEDOWN:
        offset += m_cellSize;
        break;
    case SB_THUMBTRACK:
        offset = int(position);
        break;
    default:
        return;
    }
    // A line down from offset 80 with 3 rows of 40 asks for 120 and stays at 80.
    m_scroll = std::clamp(offset, 0, lastRowStart());
    SetScrollPos(SB_VERT, m_scroll, TRUE);
    Invalidate(FALSE);
}
