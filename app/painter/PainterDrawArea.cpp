/*
 * Draws the terrain greyscale, scaled into a movable rectangle of the window, and passes mouse
 * input on to the current painter tool. That rectangle, `m_info`, is shared state: the
 * conversions, the painting and the tools work from it. Callers mark stale pixels through the
 * `InvalidateCanvas` methods; `OnPaint` then redraws them over a cached bitmap, stores the result
 * back and lets the tool draw on top. The tablet context lives as long as the window and is
 * reopened by `startTablet`, its packets updating the pressure.
 */
#include "app/painter/PainterDrawArea.h"

#include "app/painter/LandscapePainter.h"
#include "app/painter/PainterContexts.h"
#include "scene3d/terrain/LandscapePictureProfileNew.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(GPainterDrawArea, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_MESSAGE(WT_PACKET, OnTabletPacket)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace
{
// The class styles of byte-aligned windows and clients (nothing to align
// on this platform).
constexpr UINT kByteAlignClient = 0x1000, kByteAlignWindow = 0x2000;

/// Columns and rows of the landscape greyscale (at least one each).
void CanvasCells(long& columns, long& rows)
{
    const GreyscaleMap* map = GLandscapePainter::getPainter()->getLandscapeGreyscale();
    // At least 1, because the conversions divide by these counts; an empty map would otherwise
    // divide by zero.
    columns = std::max(1L, map->getCols());
    rows = std::max(1L, map->getRows());
}

RGB_Color DrawAreaBackground()
{
    return GLandscapePainter::NamedColorOf(GLandscapePainter::BackgroundColor);
}
} // namespace

GPainterDrawArea::GPainterDrawArea()
{
    // The tools receive only `m_info`, so this pointer is their way back to the window.
    m_info.area = this;
}

GPainterDrawArea::~GPainterDrawArea()
{
    closeTablet();
}

BOOL GPainterDrawArea::Create(const CRect& rect, CWnd* parent, UINT id)
{
    LPCSTR cls = AfxRegisterWndClass(kByteAlignWindow | kByteAlignClient, nullptr, nullptr);
    return CWnd::Create(cls, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void GPainterDrawArea::convertScreenToRelative(CPoint& point) const
{
    long columns, rows;
    CanvasCells(columns, rows);
    const double cellWidth = double(m_info.width) / columns;
    const double cellHeight = double(m_info.height) / rows;
    // With 100 columns shown 400 pixels wide from left 20, a cell is 4 pixels: window x 61 gives
    // 41 / 4 = 10.25, so column 10. The result is not clamped, so a point off the canvas can give
    // a cell outside the map.
    point.x = int(double(point.x - m_info.left) / cellWidth);
    point.y = int(double(point.y - m_info.top) / cellHeight);
}

void GPainterDrawArea::convertScreenToRelative(CRect& rect) const
{
    CPoint a(rect.left, rect.top), b(rect.right, rect.bottom);
    convertScreenToRelative(a);
    convertScreenToRelative(b);
    rect = CRect(a.x, a.y, b.x, b.y);
}

void GPainterDrawArea::convertRelativeToScreen(CPoint& point) const
{
    long columns, rows;
    CanvasCells(columns, rows);
    point.x = int(double(m_info.width) / columns * point.x) + m_info.left;
    point.y = int(double(m_info.height) / rows * point.y) + m_info.top;
}

void GPainterDrawArea::convertRelativeToScreen(CRect& rect) const
{
    long columns, rows;
    CanvasCells(columns, rows);
    CPoint corner(rect.left, rect.top);
    convertRelativeToScreen(corner);
    // The size is scaled on its own, not as a second corner, so rounding does not depend on the
    // position: at 2.5 pixels per column a one-column rectangle is 2 pixels wide wherever it lies.
    const int w = int(double(m_info.width) / columns * rect.Width());
    const int h = int(double(m_info.height) / rows * rect.Height());
    rect = CRect(corner.x, corner.y, corner.x + w, corner.y + h);
}

void GPainterDrawArea::InvalidateCanvas(CRect rect)
{
    // One rectangle holds all pending changes: marking x 10 to 20 and then 50 to 60 leaves 10 to
    // 60, with the gap redrawn too. This only records the area; a paint must still be requested
    // with `Invalidate`.
    if (m_dirty)
        m_dirtyRect.UnionRect(&m_dirtyRect, &rect);
    else
        m_dirtyRect = rect;
    m_dirty = true;
}

void GPainterDrawArea::InvalidateCanvasFull()
{
    CRect client(0, 0, 1, 1);
    // Before the window exists there is no client area to ask for, and the 1 by 1 rectangle stands
    // in; the first paint has no cache and marks the whole client itself.
    if (GetSafeHwnd())
        GetClientRect(&client);
    m_dirtyRect = client;
    m_dirty = true;
}

void GPainterDrawArea::zoomExtents(double aspect)
{
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(1, 1);
    const int w = std::max(1, client.Width()), h = std::max(1, client.Height());
    if (aspect <= 0)
        aspect = 1;
    // A window wider than the aspect is limited by its height, otherwise by its width. With 800 by
    // 400 usable pixels and aspect 1, 2 > 1, so the canvas becomes 400 by 400 with left 200 and
    // top 0.
    if (double(w) / h > aspect)
    {
        m_info.height = h;
        m_info.width = int(h * aspect);
        m_info.top = 0;
        m_info.left = (w - m_info.width) / 2;
    }
    else
    {
        m_info.width = w;
        m_info.height = int(w / aspect);
        m_info.left = 0;
        m_info.top = (h - m_info.height) / 2;
    }
    Invalidate(FALSE);
}

void GPainterDrawArea::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // Each axis is centred only while the canvas is smaller than the window; a larger canvas keeps
    // the position the user panned to. A 600 pixel canvas in an 800 pixel window gets left 100.
    if (m_info.width < cx)
        m_info.left = (cx - m_info.width) / 2;
    if (m_info.height < cy)
        m_info.top = (cy - m_info.height) / 2;
    InvalidateCanvasFull();
    Invalidate(FALSE);
}

// ---------------------------------------------------------------- tablet

int GPainterDrawArea::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Opening the tablet needs the window handle, so it happens here and not in the constructor.
    startTablet();
    return 0;
}

void GPainterDrawArea::OnDestroy()
{
    // Closed while the window the context was opened for still exists. The destructor's later call
    // then finds a null handle and does nothing.
    closeTablet();
    CWnd::OnDestroy();
}

void GPainterDrawArea::startTablet()
{
    // Closing first lets this be called again after the setting changes without leaking the
    // earlier context.
    closeTablet();
    if (!ViewPortSettings::UseTabletPressure() || !TabletIsPresent())
        return;
    LONG minimum = 0, maximum = 0;
    // A device without a pressure range counts as no tablet.
    if (!TabletPressureAxis(&minimum, &maximum) || maximum - minimum <= 0)
        return;
    m_tablet = TabletOpen(GetSafeHwnd());
    // The range is stored only for an opened context and was checked to be above zero, so
    // `OnTabletPacket` can divide by it.
    if (m_tablet)
        m_pressureRange = int32_t(maximum - minimum);
}

void GPainterDrawArea::closeTablet()
{
    if (m_tablet)
        TabletClose(m_tablet);
    m_tablet = nullptr;
}

LRESULT GPainterDrawArea::OnTabletPacket(WPARAM, LPARAM context)
{
    if (!m_tablet || HTABLETCTX(context) != m_tablet)
        return 0;
    UINT oldest = 0, newest = 0;
    TABLETPACKET packet{};
    // Only the newest packet is read and the queue is then flushed, so a slow paint does not leave
    // the pressure trailing behind the pen.
    if (!TabletQueueSerials(m_tablet, &oldest, &newest) || !TabletPacket(m_tablet, newest, &packet))
        return 0;
    m_pressure = std::clamp(double(packet.normalPressure) / m_pressureRange, 0.0, 1.0);
    TabletFlushQueue(m_tablet);
    return 1;
}

// ---------------------------------------------------------------- painting

BOOL GPainterDrawArea::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, since `OnPaint` covers the whole client in one copy and a
    // separate erase would flicker.
    return TRUE;
}

CRect GPainterDrawArea::canvasRect() const
{
    return CRect(m_info.left, m_info.top, m_info.left + m_info.width, m_info.top + m_info.height);
}

void GPainterDrawArea::drawCanvas(CDC& dc)
{
    GLandscapePainter* painter = GLandscapePainter::getPainter();
    // When nothing is dirty the cached picture already in `dc` stands as it is.
    if (!painter->getLandscape() || !m_dirty)
        return;
    const RGB_Color* palette =
        painter->getShowAsHeightsMap() ? painter->getHeightsMapPalette() : painter->getPalette();
    const CRect canvas = canvasRect();
    GreyscaleMap* land = painter->getLandscapeGreyscale();
    LandscapePictureProfileNew* current = painter->getProfile();
    if (current)
    {
        CRect region;
        // A dirty area wholly beside the canvas draws no cells. Otherwise, with 4 pixel cells from
        // 0, pixels 10 to 21 become cells 2 to 5, widened to 6, and are drawn at pixels 8 to 24,
        // covering the dirty part.
        if (region.IntersectRect(&m_dirtyRect, &canvas))
        {
            convertScreenToRelative(region);
            // Partly covered cells at the far edges are drawn too.
            region.right = std::min<long>(region.right + 1, land->getCols());
            region.bottom = std::min<long>(region.bottom + 1, land->getRows());
            region.left = std::max(0, int(region.left));
            region.top = std::max(0, int(region.top));
            CRect destination = region;
            convertRelativeToScreen(destination);
            const GRect p = current->getPosition();
            land->drawSummaryImage(&dc, &current->getGreyscaleMap(), destination,
                                   CRect(p.x, p.y, p.x + p.w, p.y + p.h), region, palette);
        }
    }
    else
        land->drawImage(&dc, canvas, palette);
    if (!painter->getShowProfileBounds())
        return;
    const std::vector<LandscapePictureProfileNew*> layers = painter->getProfileCollection();
    const auto at = std::find(layers.begin(), layers.end(), current);
    // Without a fill brush `Rectangle` draws just the outline and leaves the picture inside
    // visible.
    CGdiObject* brushBefore = dc.SelectStockObject(NULL_BRUSH);
    for (auto it = layers.begin(); it != layers.end(); ++it)
    {
        // The current layer is solid, those before it in the collection dotted and those after it
        // dashed. Without a current layer `at` is the end, so all are dotted.
        const int style = it == at ? PS_SOLID : (it < at ? PS_DOT : PS_DASH);
        CPen pen(style, 1, kLayerOutline);
        CPen* before = dc.SelectObject(&pen);
        const GRect p = (*it)->getPosition();
        CRect outline(p.x, p.y, p.x + p.w, p.y + p.h);
        convertRelativeToScreen(outline);
        dc.Rectangle(&outline);
        // The pen is destroyed at the end of this pass and must not still be selected then.
        dc.SelectObject(before);
    }
    if (brushBefore)
        dc.SelectObject(brushBefore);
}

void GPainterDrawArea::OnPaint()
{
    // Constructed before any return, because it validates the update region; without that Windows
    // would keep sending paint messages.
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CDC work, cache;
    work.CreateCompatibleDC(&paint);
    cache.CreateCompatibleDC(&paint);
    CBitmap workBitmap;
    workBitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* workBefore = work.SelectObject(&workBitmap);
    bool cacheUsable = false;
    if (m_cache)
    {
        BITMAP info{};
        m_cache->GetBitmap(&info);
        // A cache of another size, as after a resize, cannot be reused and forces a full redraw
        // below.
        cacheUsable = info.bmWidth == client.Width() && info.bmHeight == client.Height();
    }
    CBitmap* cacheBefore = nullptr;
    if (cacheUsable)
    {
        cacheBefore = cache.SelectObject(m_cache.get());
        work.BitBlt(0, 0, client.Width(), client.Height(), &cache, 0, 0, SRCCOPY);
    }
    else
    {
        work.FillSolidRect(&client, RGB(255, 255, 255));
        m_dirtyRect = client;
        m_dirty = true;
    }
    // The background is filled only for a full redraw; in a partial one the margins come from the
    // cache.
    if (m_dirty && m_dirtyRect == client)
    {
        const RGB_Color b = DrawAreaBackground();
        work.FillSolidRect(&client, RGB(b.red, b.green, b.blue));
    }
    drawCanvas(work);
    if (!cacheUsable)
    {
        if (cacheBefore)
            cache.SelectObject(cacheBefore);
        m_cache = std::make_unique<CBitmap>();
        m_cache->CreateCompatibleBitmap(&paint, client.Width(), client.Height());
        cacheBefore = cache.SelectObject(m_cache.get());
    }
    // Saved before the tool draws, otherwise its marks would stay in the picture on later paints.
    cache.BitBlt(0, 0, client.Width(), client.Height(), &work, 0, 0, SRCCOPY);
    // The current tool draws over the canvas, outside the cached picture.
    PainterContextManager::Get()->onDraw(&work, &m_info);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &work, 0, 0, SRCCOPY);
    m_dirty = false;
    if (cacheBefore)
        cache.SelectObject(cacheBefore);
    work.SelectObject(workBefore);
}

void GPainterDrawArea::OnMouseMove(UINT flags, CPoint point)
{
    PainterContextManager::Get()->onMouseMove(flags, point, &m_info);
}

void GPainterDrawArea::OnLButtonDown(UINT flags, CPoint point)
{
    // With the capture held, a drag that leaves the window still delivers its moves and the button
    // release here.
    SetCapture();
    PainterContextManager::Get()->onLButtonDown(flags, point, &m_info);
}

void GPainterDrawArea::OnLButtonUp(UINT flags, CPoint point)
{
    PainterContextManager::Get()->onLButtonUp(flags, point, &m_info);
    // Released only if this window still holds it, as the tool may have moved the capture
    // elsewhere.
    if (GetCapture() == this)
        ::ReleaseCapture();
}

void GPainterDrawArea::OnRButtonDown(UINT flags, CPoint point)
{
    SetCapture();
    PainterContextManager::Get()->onRButtonDown(flags, point, &m_info);
}

void GPainterDrawArea::OnRButtonUp(UINT flags, CPoint point)
{
    PainterContextManager::Get()->onRButtonUp(flags, point, &m_info);
    if (GetCapture() == this)
        ::ReleaseCapture();
}

void GPainterDrawArea::OnMButtonDown(UINT flags, CPoint point)
{
    SetCapture();
    PainterContextManager::Get()->onMButtonDown(flags, point, &m_info);
}

void GPainterDrawArea::OnMButtonUp(UINT flags, CPoint point)
{
    PainterContextManager::Get()->onMButtonUp(flags, point, &m_info);
    if (GetCapture() == this)
        ::ReleaseCapture();
}

BOOL GPainterDrawArea::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // Unlike the other mouse messages, the wheel reports screen coordinates, while the tools
    // expect client ones.
    ScreenToClient(&point);
    return PainterContextManager::Get()->onMouseWheel(flags, delta, point, &m_info);
}

BOOL GPainterDrawArea::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (wnd == this && hitTest == HTCLIENT)
    {
        // The cursor message carries no position, so it is asked for. A tool that sets no cursor
        // leaves the choice to the base class.
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        if (PainterContextManager::Get()->onSetCursor(point, &m_info))
            return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}
