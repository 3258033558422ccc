/*
 * Turns mouse input over the painter's canvas into edits of the current layer, changes of the
 * view, or a picked height. PainterContextManager keeps one current context and passes it each
 * event together with the draw area's DrawAreaInfo. The base class turns those events into a drag:
 * a press calls start_dragging, moves and repeated idle passes call during_dragging, and a release
 * calls stop_dragging. Contexts that change an existing layer call initCommand before the first
 * change, and the release runs that command, so a whole drag becomes one undo step. Pointer
 * positions arrive in screen units of the area and go through toCanvas before they are compared
 * with layer positions.
 */
#include "app/painter/PainterContexts.h"

#include "app/AppModule.h"
#include "app/painter/LandscapePainter.h"
#include "app/painter/PainterCommands.h"
#include "app/painter/PainterCursors.h"
#include "app/painter/PainterDrawArea.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/terrain/LandscapePictureProfileNew.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>
#include <cstring>

namespace
{
GLandscapePainter& ContextPainter()
{
    return *GLandscapePainter::getPainter();
}

// The current context lives in a function-local static, built at first use, so the manager and
// getCheck read the same pointer without depending on initialisation order.
TGPointer<AbstractPainterContext>& CurrentPainterContext()
{
    static TGPointer<AbstractPainterContext> current;
    return current;
}

/// The redraw mask of the terrain's view ports after a layer change.
constexpr unsigned long kPainterRedrawMask = 0x3D;

// Right and bottom are exclusive, as PtInRect expects: a layer at x 10 with width 5 gives 10 to
// 15, and cell 15 is already outside.
CRect LayerCanvasRect(const LandscapePictureProfileNew& layer)
{
    const GRect p = layer.getPosition();
    return CRect(p.x, p.y, p.x + p.w, p.y + p.h);
}

/// Draws a rectangle outline with a solid 1-pixel pen and no fill.
void OutlineContextRect(CDC* dc, const CRect& r, COLORREF colour)
{
    CPen pen(PS_SOLID, 1, colour);
    CPen* pen0 = dc->SelectObject(&pen);
    CGdiObject* brush0 = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&r);
    // The old pen goes back before the local pen is destroyed at the end of the scope, because a
    // GDI object must not be deleted while it is selected into a device context.
    dc->SelectObject(pen0);
    if (brush0)
        dc->SelectObject(brush0);
}
} // namespace

// --- the base ------------------------------------------------------------------------------

G_IMPLEMENT_ABSTRACT_META(AbstractPainterContext, AbstractAction, &g_hAppModule)

AbstractPainterContext::AbstractPainterContext() = default;

// m_pending is left out: a pending command has one owner, so a copy starts without one and cannot
// run the same undo step a second time. m_info is copied as a pointer, so both contexts refer to
// the same draw area state.
AbstractPainterContext::AbstractPainterContext(const AbstractPainterContext& other)
    : AbstractAction(other), GIdler(other), m_last(other.m_last), m_dragging(other.m_dragging),
      m_info(other.m_info), m_flags(other.m_flags), m_repeatSpeed(other.m_repeatSpeed),
      m_idleCount(other.m_idleCount), m_mode(other.m_mode)
{
}

AbstractPainterContext& AbstractPainterContext::operator=(const AbstractPainterContext& other)
{
    AbstractAction::operator=(other);
    m_last = other.m_last;
    m_dragging = other.m_dragging;
    m_info = other.m_info;
    m_flags = other.m_flags;
    m_repeatSpeed = other.m_repeatSpeed;
    m_idleCount = other.m_idleCount;
    m_mode = other.m_mode;
    return *this;
}

AbstractPainterContext::~AbstractPainterContext() = default;

bool AbstractPainterContext::activate()
{
    PainterContextManager::Get()->activate_context(this);
    return true;
}

bool AbstractPainterContext::getCheck()
{
    return PainterContextManager::GetCurrentContext() == this;
}

// m_last changes only after during_dragging has returned, so an override sees the previous point
// in m_last and the new one in its argument, and their difference is the step of this move.
// Updating m_last earlier would make every step zero.
void AbstractPainterContext::onMouseMove(UINT flags, CPoint point, DrawAreaInfo* info)
{
    m_flags = flags;
    m_info = info;
    if (during_dragging(point))
        invalidateArea();
    m_last = point;
}

// A second button pressed during a drag is ignored, so it can't restart the drag or replace its
// snapshot.
void AbstractPainterContext::buttonDown(UINT flags, CPoint point, DrawAreaInfo* info)
{
    if (m_dragging)
        return;
    m_flags = flags;
    m_info = info;
    m_last = point;
    // The result only asks for a repaint; it can't refuse the drag, which begins either way.
    // Contexts that decline a press therefore have to test their mode again in the later steps.
    // m_dragging is still false while start_dragging runs, unless the override sets it itself.
    if (start_dragging(point))
        invalidateArea();
    setDragging(true);
}

// stop_dragging runs while m_dragging is still true, and m_last still holds the point of the last
// move, not the point of the release. An override that needs the release point in m_last has to
// store it there.
void AbstractPainterContext::buttonUp(UINT flags, CPoint point, DrawAreaInfo* info)
{
    if (!m_dragging)
        return;
    m_flags = flags;
    m_info = info;
    if (stop_dragging(point))
        invalidateArea();
    setDragging(false);
}

void AbstractPainterContext::onLButtonDown(UINT f, CPoint p, DrawAreaInfo* i)
{
    buttonDown(f, p, i);
}
void AbstractPainterContext::onLButtonUp(UINT f, CPoint p, DrawAreaInfo* i)
{
    buttonUp(f, p, i);
}
void AbstractPainterContext::onRButtonDown(UINT f, CPoint p, DrawAreaInfo* i)
{
    buttonDown(f, p, i);
}
void AbstractPainterContext::onRButtonUp(UINT f, CPoint p, DrawAreaInfo* i)
{
    buttonUp(f, p, i);
}
void AbstractPainterContext::onMButtonDown(UINT f, CPoint p, DrawAreaInfo* i)
{
    buttonDown(f, p, i);
}
void AbstractPainterContext::onMButtonUp(UINT f, CPoint p, DrawAreaInfo* i)
{
    buttonUp(f, p, i);
}

BOOL AbstractPainterContext::onMouseWheel(UINT flags, short, CPoint, DrawAreaInfo* info)
{
    m_flags = flags;
    m_info = info;
    return TRUE;
}

BOOL AbstractPainterContext::onSetCursor(CPoint, DrawAreaInfo* info)
{
    m_info = info;
    return FALSE;
}

void AbstractPainterContext::onDraw(CDC*) {}

void AbstractPainterContext::onDraw(CDC* dc, DrawAreaInfo* info)
{
    m_info = info;
    onDraw(dc);
}

bool AbstractPainterContext::start_dragging(CPoint)
{
    return false;
}

// release() empties m_pending before Do runs, so the context no longer owns the command and a
// later release of a button can't run it again. A drag that never called initCommand leaves no
// undo step here.
bool AbstractPainterContext::stop_dragging(CPoint)
{
    if (m_pending)
        m_pending.release()->Do();
    return true;
}

bool AbstractPainterContext::during_dragging(CPoint)
{
    return false;
}

// Repeats the drag step at the last point while the button is held still. With m_repeatSpeed at 4,
// passes one to three only count and the fourth calls during_dragging and starts the count again.
// Since the point equals m_last, steps built on the difference come out as zero, while the brush
// stamps once more. The result is dropped, so a repeat asks for no repaint through it.
void AbstractPainterContext::idle()
{
    if (!isIdleProceeding())
        return;
    if (++m_idleCount >= m_repeatSpeed)
    {
        m_idleCount = 0;
        if (m_dragging)
            during_dragging(m_last);
    }
}

void AbstractPainterContext::setDragging(bool on)
{
    m_dragging = on;
    m_idleCount = 0;
}

// The snapshot is taken at this moment, so the call has to come before the layer is touched;
// otherwise undo would return to a state that is already changed. A command still pending from
// before is destroyed without being run.
void AbstractPainterContext::initCommand(LandscapePictureProfileNew* layer)
{
    m_pending = std::make_unique<BaseGreyscaleModifyCommand>();
    m_pending->Set(layer);
}

// Does nothing while realtime application is off. Otherwise the landscape is marked dirty before
// the scene is asked to redraw, so that the redraw finds the marks set. The painter's own area is
// repainted at once through RDW_UPDATENOW instead of waiting for the next paint message.
void AbstractPainterContext::invlidateSceneViews()
{
    GLandscapePainter& painter = ContextPainter();
    if (!painter.getApplyInRealtime())
        return;
    if (ZMatrix* landscape = painter.getLandscape())
    {
        landscape->gl_set_dirty();
        landscape->set_need_make_map(true);
    }
    if (ContextManager* scene = ContextManager::Get())
        scene->MaskRedraw(kPainterRedrawMask, false);
    if (m_info && m_info->area && m_info->area->GetSafeHwnd())
        m_info->area->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Works on its own copy of the point. Without a draw area the point comes back unconverted, so
// callers that need canvas cells check m_info first or run after an event has set it.
CPoint AbstractPainterContext::toCanvas(CPoint point) const
{
    if (m_info && m_info->area)
        m_info->area->convertScreenToRelative(point);
    return point;
}

void AbstractPainterContext::invalidateArea() const
{
    if (m_info && m_info->area && m_info->area->GetSafeHwnd())
        m_info->area->Invalidate(FALSE);
}

void AbstractPainterContext::setCursor(const GCursor& cursor) const
{
    if (HCURSOR handle = cursor)
        ::SetCursor(handle);
}

// --- select, move and resize -------------------------------------------------------------------

APP_ACTION_IMPLEMENT(SelectionPainterContext, AbstractPainterContext)
APP_ACTION_IMPLEMENT_HELP(SelectionPainterContext, 40026)

namespace
{
// Opposite handles share a cursor, since k and k + 4 stretch along the same line: 0 is the top
// left corner and 4 the bottom right.
const GCursor& SelectionCursor(int mode)
{
    switch (mode)
    {
    case 0:
    case 4:
        return PainterCursors::ResizeD2();
    case 1:
    case 5:
        return PainterCursors::ResizeY();
    case 2:
    case 6:
        return PainterCursors::ResizeD1();
    case 3:
    case 7:
        return PainterCursors::ResizeX();
    case SelectionPainterContext::OverLayer:
        return PainterCursors::Move();
    case SelectionPainterContext::OverOtherLayer:
        return PainterCursors::Select();
    default:
        return PainterCursors::Forbidden();
    }
}
} // namespace

// The handles run clockwise from the top left corner: 0 top left, 1 top, 2 top right, up to 7 on
// the left side. The cursor choice and the edge switch in during_dragging rely on this order, so
// the three must change together. For a rectangle from (100,100) to (200,180), handle 1 is centred
// on (150,100) and spans 147 to 153 by 97 to 103.
void SelectionPainterContext::calculateManipRects(const CRect& r)
{
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    const CPoint centres[8] = {{r.left, r.top},    {mx, r.top},         {r.right, r.top},
                               {r.right, my},      {r.right, r.bottom}, {mx, r.bottom},
                               {r.left, r.bottom}, {r.left, my}};
    for (int k = 0; k < 8; ++k)
        m_handles[size_t(k)] =
            RECT{centres[k].x - 3, centres[k].y - 3, centres[k].x + 3, centres[k].y + 3};
}

// Handles are tested first and in screen units, so they keep their size at any zoom and can be
// grabbed where they stick out of the layer. The layer itself is tested in canvas cells. The
// handle rectangles are computed anew here, so a zoom or pan since the last paint doesn't leave
// stale ones.
void SelectionPainterContext::hover(CPoint point)
{
    LandscapePictureProfileNew* layer = ContextPainter().getProfile();
    if (!layer || !m_info || !m_info->area)
        return;
    CRect screen = LayerCanvasRect(*layer);
    m_info->area->convertRelativeToScreen(screen);
    calculateManipRects(screen);
    m_mode = Nowhere;
    // Counting down makes the higher index win where handles of a very small layer overlap.
    for (int k = 7; k >= 0; --k)
        if (CRect(m_handles[size_t(k)]).PtInRect(point))
        {
            m_mode = k;
            break;
        }
    if (m_mode == Nowhere)
    {
        const CPoint cell = toCanvas(point);
        if (LayerCanvasRect(*layer).PtInRect(cell))
            m_mode = OverLayer;
        else if (ContextPainter().getProfileByPos(cell.x, cell.y))
            m_mode = OverOtherLayer;
    }
    setCursor(SelectionCursor(m_mode));
}

BOOL SelectionPainterContext::onSetCursor(CPoint, DrawAreaInfo* info)
{
    m_info = info;
    setCursor(SelectionCursor(m_mode));
    return TRUE;
}

// A press on another layer makes it current and takes its snapshot. The second hover then replaces
// OverOtherLayer with OverLayer or a handle of the new layer, so the same drag can go on to move
// or resize it. For a layer that is already current, the snapshot waits for the first move.
bool SelectionPainterContext::start_dragging(CPoint point)
{
    if (m_mode == OverOtherLayer)
    {
        const CPoint cell = toCanvas(point);
        if (LandscapePictureProfileNew* layer = ContextPainter().getProfileByPos(cell.x, cell.y))
        {
            initCommand(layer);
            ContextPainter().setProfile(layer);
            hover(point);
        }
    }
    return true;
}

bool SelectionPainterContext::during_dragging(CPoint point)
{
    if (!m_dragging)
    {
        hover(point);
        return false;
    }
    GLandscapePainter& painter = ContextPainter();
    LandscapePictureProfileNew* layer = painter.getProfile();
    // Modes below OverOtherLayer are the eight handles and OverLayer, the ones that can drag, so
    // the comparison depends on the order of the mode values.
    if (!layer || m_mode >= OverOtherLayer)
        return false;
    if (!m_pending)
        initCommand(layer);
    // Both points are converted before subtracting, so the step is in whole canvas cells. When
    // zoomed in, several pixels can fall into one cell, and such a move changes nothing.
    const CPoint from = toCanvas(m_last), to = toCanvas(point);
    if (from == to)
        return false;
    const int dx = to.x - from.x, dy = to.y - from.y;
    // Read before restoreLayerState below, because the rectangle builds up step by step from the
    // current position while the picture starts again from the snapshot. Reading it after the
    // restore would lose the earlier steps of the drag.
    CRect r = LayerCanvasRect(*layer);
    const int w = r.Width(), h = r.Height();
    switch (m_mode)
    {
    case 0:
        r.left += dx, r.top += dy;
        break;
    case 1:
        r.top += dy;
        break;
    case 2:
        r.right += dx, r.top += dy;
        break;
    case 3:
        r.right += dx;
        break;
    case 4:
        r.right += dx, r.bottom += dy;
        break;
    case 5:
        r.bottom += dy;
        break;
    case 6:
        r.left += dx, r.bottom += dy;
        break;
    case 7:
        r.left += dx;
        break;
    default:
        r.OffsetRect(dx, dy);
        break;
    }
    const GPoint canvas = layer->getResolution();
    // The clamps run in this order so that the rectangle ends inside the canvas and at least one
    // cell wide and high. With left at 10, pulling the right edge from 40 by -50 gives -10, which
    // becomes 11. The later checks on left and top repair what cutting right and bottom to the
    // canvas may have turned round.
    r.left = std::max(0, int(r.left));
    r.top = std::max(0, int(r.top));
    if (r.right <= r.left)
        r.right = r.left + 1;
    if (r.bottom <= r.top)
        r.bottom = r.top + 1;
    if (r.right > canvas.x)
        r.right = canvas.x;
    if (r.left >= r.right)
        r.left = r.right - 1;
    if (r.bottom > canvas.y)
        r.bottom = canvas.y;
    if (r.top >= r.bottom)
        r.top = r.bottom - 1;
    // A move must keep the size that the clamps may have cut, so the side opposite the touched
    // border is set again from the old width or height. On a canvas 100 wide, a layer from 70 to
    // 100 moved by 30 is first cut to 99 to 100, then put back to 70 to 100.
    if (m_mode == OverLayer)
    {
        if (r.left == 0)
            r.right = w;
        if (r.right == canvas.x)
            r.left = canvas.x - w;
        if (r.top == 0)
            r.bottom = h;
        if (r.bottom == canvas.y)
            r.top = canvas.y - h;
    }
    // Every move resamples from the layer as it was at the press.
    if (m_pending)
        m_pending->restoreLayerState();
    layer->setPosition(GRect(r.left, r.top, r.Width(), r.Height()));
    if (painter.getApplyInRealtime())
    {
        layer->reapply();
        invlidateSceneViews();
    }
    if (m_info && m_info->area)
        m_info->area->InvalidateCanvasFull();
    return true;
}

void SelectionPainterContext::onDraw(CDC* dc)
{
    LandscapePictureProfileNew* layer = ContextPainter().getProfile();
    if (!dc || !layer || !m_info || !m_info->area)
        return;
    CRect screen = LayerCanvasRect(*layer);
    m_info->area->convertRelativeToScreen(screen);
    calculateManipRects(screen);
    const COLORREF colour = RGB(0, 100, 200);
    OutlineContextRect(dc, screen, colour);
    for (const RECT& handle : m_handles)
        OutlineContextRect(dc, CRect(handle), colour);
}

// --- pan and zoom --------------------------------------------------------------------------

APP_ACTION_IMPLEMENT(MovePainterContext, AbstractPainterContext)
APP_ACTION_IMPLEMENT_HELP(MovePainterContext, 40027)

BOOL MovePainterContext::onSetCursor(CPoint, DrawAreaInfo* info)
{
    m_info = info;
    setCursor(PainterCursors::Shift());
    return TRUE;
}

// The mouse capture keeps move messages coming to the area after the pointer leaves its window, so
// the pan doesn't stop at the border.
bool MovePainterContext::start_dragging(CPoint)
{
    if (m_info && m_info->area && m_info->area->GetSafeHwnd())
        m_info->area->SetCapture();
    setCursor(PainterCursors::ShiftDrag());
    return false;
}

bool MovePainterContext::during_dragging(CPoint point)
{
    if (!m_info || !m_info->area || !m_dragging)
        return false;
    CRect client;
    m_info->area->GetClientRect(&client);
    // An axis pans only if the canvas is larger than the window less 2 pixels; this also keeps the
    // lower bound of std::clamp below the upper, as it requires. With a client width of 402 and a
    // canvas 1000 wide, left stays between -600 and 0, so no gap opens at either side.
    if (m_info->width > client.Width() - 2)
        m_info->left = std::clamp(m_info->left + (point.x - m_last.x),
                                  int32_t(client.Width() - 2 - m_info->width), int32_t(0));
    if (m_info->height > client.Height() - 2)
        m_info->top = std::clamp(m_info->top + (point.y - m_last.y),
                                 int32_t(client.Height() - 2 - m_info->height), int32_t(0));
    m_info->area->InvalidateCanvasFull();
    return true;
}

APP_ACTION_IMPLEMENT(ZoomPainterContext, AbstractPainterContext)
APP_ACTION_IMPLEMENT_HELP(ZoomPainterContext, 40028)

BOOL ZoomPainterContext::onSetCursor(CPoint, DrawAreaInfo* info)
{
    m_info = info;
    setCursor(PainterCursors::Unzoom());
    return TRUE;
}

bool ZoomPainterContext::during_dragging(CPoint point)
{
    if (!m_info || !m_info->area || !m_dragging)
        return false;
    // Dragging up enlarges. Moving up by 20 pixels adds 20 to both sides and shifts left and top
    // by -10, so the canvas grows around its centre.
    int a = m_last.y - point.y;
    // The shorter side stops at the smallest canvas.
    const int shorter = std::min(m_info->width, m_info->height);
    // A negative step is cut to the distance the shorter side has left to kMinCanvasSide, and the
    // longer side gets the same cut step.
    a = std::max(a, kMinCanvasSide - shorter);
    m_info->left -= a / 2;
    m_info->top -= a / 2;
    m_info->width += a;
    m_info->height += a;
    m_info->area->InvalidateCanvasFull();
    return true;
}

// --- the brush -------------------------------------------------------------------------------

APP_ACTION_IMPLEMENT(BrushPainterContext, AbstractPainterContext)
APP_ACTION_IMPLEMENT_HELP(BrushPainterContext, 40029)

BrushPainterContext::BrushPainterContext() : m_coverage(10, 10, 0.0f, 1.0f)
{
    m_mode = 1;
}

// stop_dragging writes the saved size and colour back even after a press that painted nothing, so
// they need valid values before the first move. Mode 1 means outside the layer and holds until a
// move finds the pointer over it.
void BrushPainterContext::onActivate()
{
    GPainterBrush* brush = ContextPainter().getBrush();
    m_savedSize = brush->getSize();
    m_savedColor = brush->getColor();
    m_mode = 1;
}

BOOL BrushPainterContext::onSetCursor(CPoint, DrawAreaInfo* info)
{
    m_info = info;
    setCursor(m_mode == 0 ? PainterCursors::Brush() : PainterCursors::Forbidden());
    return TRUE;
}

BOOL BrushPainterContext::onMouseWheel(UINT flags, short delta, CPoint point, DrawAreaInfo* info)
{
    AbstractPainterContext::onMouseWheel(flags, delta, point, info);
    GPainterBrush* brush = ContextPainter().getBrush();
    brush->setRotation(brush->getRotation() + double(delta) * kWheelTurn);
    invalidateArea();
    return TRUE;
}

// The action follows the button that is down, with the left button taking precedence; other
// buttons leave the last action in place. Outside the layer, or without one, nothing is
// snapshotted and m_pending stays empty, which during_dragging takes as a sign not to paint.
bool BrushPainterContext::start_dragging(CPoint point)
{
    GLandscapePainter& painter = ContextPainter();
    GPainterBrush* brush = painter.getBrush();
    if (m_flags & MK_LBUTTON)
        brush->setAction(BrushAction(painter.getLBMouseAction()));
    else if (m_flags & MK_RBUTTON)
        brush->setAction(BrushAction(painter.getRBMouseAction()));
    if (m_mode == 1)
        return true;
    m_savedSize = brush->getSize();
    m_savedColor = brush->getColor();
    LandscapePictureProfileNew* layer = painter.getProfile();
    if (!layer)
        return true;
    initCommand(layer);
    GreyscaleMap& map = layer->getGreyscaleMap();
    // The coverage gets the size of the layer's map and is zeroed for every stroke, so nothing
    // carries over from the stroke before. All segments of one stroke share it.
    m_coverage.resize(map.getRows(), map.getCols(), false);
    for (long r = 0; r < m_coverage.getRows(); ++r)
        std::fill(m_coverage[r], m_coverage[r] + m_coverage.getCols(), 0.0f);
    // buttonDown sets the flag only after this method returns, but during_dragging paints only
    // while it is set; without this line the press would be handled as a hover. m_last already
    // equals the point, so a plain click leaves one stamp.
    setDragging(true);
    during_dragging(point);
    return true;
}

bool BrushPainterContext::during_dragging(CPoint point)
{
    GLandscapePainter& painter = ContextPainter();
    GPainterBrush* brush = painter.getBrush();
    // Hovering keeps the saved size and colour up to date, so changes made between strokes survive
    // the restore at the next release. It returns true so that the brush outline follows the
    // pointer. The mode isn't changed during a drag, so a stroke may leave the layer and come
    // back.
    if (!m_dragging)
    {
        m_savedSize = brush->getSize();
        m_savedColor = brush->getColor();
        LandscapePictureProfileNew* layer = painter.getProfile();
        const CPoint cell = toCanvas(point);
        m_mode = layer && LayerCanvasRect(*layer).PtInRect(cell) ? 0 : 1;
        setCursor(m_mode == 0 ? PainterCursors::Brush() : PainterCursors::Forbidden());
        return true;
    }
    LandscapePictureProfileNew* layer = painter.getProfile();
    if (m_mode != 0 || !layer || !m_pending)
        return false;
    const CPoint from = toCanvas(m_last), to = toCanvas(point);
    float colour = brush->getColor();
    if (painter.isTabletPresent() && m_info && m_info->area)
    {
        // Pressure scales the values saved before the stroke, not the current ones, so it doesn't
        // compound from move to move. A saved size of 20 at pressure 0.5 gives 10, and at 0.25
        // gives 5. Pressure mode 0 changes the size, 1 the colour, 2 both. The size is written to
        // the brush, at least 1, while the colour is only passed to draw.
        const double p = m_info->area->getPressure();
        const int size = int(double(m_savedSize) * p);
        const float pressed = float(double(m_savedColor) * p);
        if (size > 0 || pressed > 0)
        {
            const int mode = painter.getPressureMode();
            if (mode == 0 || mode == 2)
                brush->setSize(std::max(1, size));
            if (mode == 1 || mode == 2)
                colour = pressed;
        }
    }
    const GRect position = layer->getPosition();
    const CPoint offset(position.x, position.y);
    // The layer's map starts at its own corner: with the layer at (30,40), canvas cell (35,42) is
    // (5,2) in the map. The offset goes along to draw next to the landscape heights, which are
    // indexed by canvas cells.
    const CPoint a(from.x - offset.x, from.y - offset.y), b(to.x - offset.x, to.y - offset.y);
    brush->draw(&layer->getGreyscaleMap(), &m_coverage, &a, &b, painter.getLandscapeGreyscale(),
                offset, colour, colour);
    // The canvas under the segment, with room for the stamp.
    const int half = brush->getRealSize() / 2, odd = brush->getRealSize() % 2;
    CRect dirty(std::min(from.x, to.x) - half, std::min(from.y, to.y) - half,
                std::max(from.x, to.x) + half + odd, std::max(from.y, to.y) + half + odd);
    if (m_info && m_info->area)
    {
        m_info->area->convertRelativeToScreen(dirty);
        m_info->area->InvalidateCanvas(dirty);
    }
    if (painter.getApplyInRealtime())
    {
        // Applied at the next idle pass, once for all the moves before it.
        m_reapplyPending = true;
        if (m_info && m_info->area && m_info->area->GetSafeHwnd())
            m_info->area->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        // The area has just been repainted synchronously, so no further invalidation is requested.
        return false;
    }
    return true;
}

// The flag is cleared first, so a request is used up even if there is no current layer.
void BrushPainterContext::reapplyLayer()
{
    m_reapplyPending = false;
    LandscapePictureProfileNew* layer = ContextPainter().getProfile();
    if (!layer)
        return;
    PainterLongWork work;
    layer->reapply();
    ++m_reapplies;
    invlidateSceneViews();
}

// The base pass comes first because it may repeat the stamp and set the flag again, which this
// same pass then applies. Holding the button still in realtime mode thus keeps updating the
// terrain.
void BrushPainterContext::idle()
{
    AbstractPainterContext::idle();
    if (m_reapplyPending && m_dragging)
        reapplyLayer();
}

// Undoes the size that pen pressure may have left in the brush. The last segment is applied before
// the base call, because that call empties m_pending, which tells here whether the stroke painted
// anything.
bool BrushPainterContext::stop_dragging(CPoint point)
{
    GPainterBrush* brush = ContextPainter().getBrush();
    brush->setSize(m_savedSize);
    brush->setColor(m_savedColor);
    if (m_pending && ContextPainter().getApplyInRealtime())
        reapplyLayer();
    return AbstractPainterContext::stop_dragging(point);
}

void BrushPainterContext::onDraw(CDC* dc)
{
    if (!dc || m_mode != 0 || !m_info || !m_info->area)
        return;
    GPainterBrush* brush = ContextPainter().getBrush();
    const int n = brush->getRealSize();
    const CPoint cell = toCanvas(m_last);
    CRect r(cell.x - n / 2, cell.y - n / 2, cell.x + n / 2 + n % 2, cell.y + n / 2 + n % 2);
    m_info->area->convertRelativeToScreen(r);
    CPen pen(PS_SOLID, 1, RGB(10, 100, 150));
    CPen* pen0 = dc->SelectObject(&pen);
    brush->drawBrushCursor(dc, r);
    dc->SelectObject(pen0);
}

// --- pick a height ----------------------------------------------------------------------------

APP_ACTION_IMPLEMENT(PickColorPainterContext, AbstractPainterContext)
APP_ACTION_IMPLEMENT_HELP(PickColorPainterContext, 40030)

bool PickColorPainterContext::pick(CPoint point)
{
    GLandscapePainter& painter = ContextPainter();
    const CPoint cell = toCanvas(point);
    LandscapePictureProfileNew* layer = painter.getProfileByPos(cell.x, cell.y);
    if (!layer)
        return false;
    const GRect position = layer->getPosition();
    GreyscaleMap& map = layer->getGreyscaleMap();
    const GreyscaleMap* land = painter.getLandscapeGreyscale();
    const long r = cell.y - position.y, c = cell.x - position.x;
    if (r < 0 || r >= map.getRows() || c < 0 || c >= map.getCols() || cell.y >= land->getRows() ||
        cell.x >= land->getCols() || cell.x < 0 || cell.y < 0)
        return false;
    // The picked colour is the layer's value plus the landscape's value at the same spot. The
    // layer is indexed relative to its corner and the landscape by canvas cell: for a layer at
    // (30,40) and cell (35,42), that is map[2][5] plus land[42][35]. Both maps are range-checked
    // above, as a layer may reach beyond the landscape's map.
    painter.getBrush()->setColor(map[r][c] + (*land)[cell.y][cell.x]);
    painter.updateDialogsAndControls();
    return true;
}

bool PickColorPainterContext::start_dragging(CPoint point)
{
    pick(point);
    return false;
}

// Picks again at each move while the button is held, so the colour follows the pointer. No layer
// changes, so initCommand isn't called and the release makes no undo step.
bool PickColorPainterContext::during_dragging(CPoint point)
{
    const CPoint cell = toCanvas(point);
    if (!ContextPainter().getProfileByPos(cell.x, cell.y))
    {
        m_mode = 1;
        setCursor(PainterCursors::Forbidden());
        return false;
    }
    m_mode = 0;
    setCursor(PainterCursors::PickColor());
    if (m_dragging)
        pick(point);
    return false;
}

// --- create a layer -----------------------------------------------------------------------------

APP_ACTION_IMPLEMENT(CreateProfilePainterContext, AbstractPainterContext)
APP_ACTION_IMPLEMENT_HELP(CreateProfilePainterContext, 40031)

bool CreateProfilePainterContext::during_dragging(CPoint point)
{
    if (m_dragging)
        return true;
    const bool inside = m_info && point.x >= m_info->left &&
                        point.x < m_info->left + m_info->width && point.y >= m_info->top &&
                        point.y < m_info->top + m_info->height;
    m_mode = inside ? 0 : 1;
    setCursor(inside ? PainterCursors::Plus() : PainterCursors::Forbidden());
    return false;
}

bool CreateProfilePainterContext::start_dragging(CPoint point)
{
    if (m_mode == 1)
        return false;
    m_start = point;
    return true;
}

// Puts the corners in order, whichever way the drag went, and clips them to the canvas. With the
// canvas starting at x 50 and 200 wide, a drag from 120 to 40 gives 50 to 120. The casts to LONG
// give std::max and std::min the same type on both sides. A drag lying wholly off the canvas can
// yield a negative size, which stop_dragging rejects.
CRect CreateProfilePainterContext::creationRect() const
{
    if (!m_info)
        return CRect();
    return CRect(std::max(std::min(m_start.x, m_last.x), LONG(m_info->left)),
                 std::max(std::min(m_start.y, m_last.y), LONG(m_info->top)),
                 std::min(std::max(m_start.x, m_last.x), LONG(m_info->left + m_info->width)),
                 std::min(std::max(m_start.y, m_last.y), LONG(m_info->top + m_info->height)));
}

bool CreateProfilePainterContext::stop_dragging(CPoint point)
{
    if (point == m_start || !m_info || !m_info->area || m_mode == 1)
        return true;
    // buttonUp doesn't update m_last, and creationRect reads the second corner from it.
    m_last = point;
    CRect r = creationRect();
    if (r.Width() <= 0 || r.Height() <= 0)
        return true;
    CPoint a = r.TopLeft(), b = r.BottomRight();
    m_info->area->convertScreenToRelative(a);
    m_info->area->convertScreenToRelative(b);
    // Checked again after conversion, since a few pixels can fall into a single canvas cell when
    // zoomed out, leaving an empty rectangle.
    if (b.x <= a.x || b.y <= a.y)
        return true;
    ContextPainter().createNewGreyscale(CRect(a, b));
    return true;
}

void CreateProfilePainterContext::onDraw(CDC* dc)
{
    if (dc && m_dragging && m_mode == 0)
        OutlineContextRect(dc, creationRect(), RGB(0, 200, 0));
}

// --- the manager ---------------------------------------------------------------------------

PainterContextManager* PainterContextManager::Get()
{
    static PainterContextManager manager;
    return &manager;
}

AbstractPainterContext* PainterContextManager::GetCurrentContext()
{
    return CurrentPainterContext().get();
}

void PainterContextManager::Init()
{
    collect_contexts();
}

void PainterContextManager::Reset()
{
    collect_contexts();
}

// The list is emptied before the scene is looked up, so without a ContextManager it ends up empty
// rather than stale. An action is taken if it is of any of the three kinds; a kind whose name
// isn't found is skipped, and the break keeps an action that fits two kinds from being listed
// twice.
void PainterContextManager::collect_contexts()
{
    m_actions.clear();
    ContextManager* scene = ContextManager::Get();
    if (!scene)
        return;
    const GMetaClass* kinds[] = {GMetaClass::FindByName("AbstractPainterContext"),
                                 GMetaClass::FindByName("GeneralPainterCommand"),
                                 GMetaClass::FindByName("PainterComboBoxCtrlOwner")};
    for (int i = 0; i < scene->getActionCount(); ++i)
    {
        AbstractAction* action = scene->getActionAt(i);
        if (!action)
            continue;
        for (const GMetaClass* kind : kinds)
            if (kind && action->isKindOf(*kind))
            {
                m_actions.emplace_back(action);
                break;
            }
    }
}

std::vector<AbstractAction*> PainterContextManager::getActions() const
{
    std::vector<AbstractAction*> live;
    for (const auto& action : m_actions)
        if (action.get())
            live.push_back(action.get());
    return live;
}

// The name has to match the metaclass name exactly. An unknown name leaves no context active. The
// cast at the end picks the overload, because a bare nullptr would fit both.
void PainterContextManager::activate_context(const char* name)
{
    for (AbstractAction* action : getActions())
        if (std::strcmp(action->getMetaClass()->getName(), name) == 0)
        {
            activate_context(g_cast<AbstractPainterContext>(action));
            return;
        }
    activate_context(static_cast<AbstractPainterContext*>(nullptr));
}

// The context becomes current before onActivate runs, so code called from there already sees it as
// the current one. The context it replaces gets no call.
void PainterContextManager::activate_context(AbstractPainterContext* context)
{
    CurrentPainterContext() = context;
    if (!context)
        CurrentPainterContext().reset();
    else
        context->onActivate();
}

// The first action in collection order that accepts the id wins. Running a command and updating
// its control both look it up here, so they reach the same action.
AbstractAction* PainterContextManager::actionFor(unsigned id) const
{
    for (AbstractAction* action : getActions())
        if (action->isAcceptID(id))
            return action;
    return nullptr;
}

void PainterContextManager::ProcessCommand(unsigned id)
{
    if (AbstractAction* action = actionFor(id))
        action->activate();
}

void PainterContextManager::UpdateCommand(CCmdUI* ui)
{
    if (!ui)
        return;
    if (AbstractAction* action = actionFor(ui->m_nID))
        action->UpdateCmdUI(ui);
}

// Without a current context, the event is dropped.
#define PAINTER_FORWARD(Name)                                                                      \
    void PainterContextManager::Name(UINT flags, CPoint point, DrawAreaInfo* info)                 \
    {                                                                                              \
        if (AbstractPainterContext* context = GetCurrentContext())                                 \
            context->Name(flags, point, info);                                                     \
    }
PAINTER_FORWARD(onMouseMove)
PAINTER_FORWARD(onLButtonDown)
PAINTER_FORWARD(onLButtonUp)
PAINTER_FORWARD(onRButtonDown)
PAINTER_FORWARD(onRButtonUp)
PAINTER_FORWARD(onMButtonDown)
PAINTER_FORWARD(onMButtonUp)
#undef PAINTER_FORWARD

BOOL PainterContextManager::onMouseWheel(UINT flags, short delta, CPoint point, DrawAreaInfo* info)
{
    AbstractPainterContext* context = GetCurrentContext();
    // Without a context the wheel counts as handled, whereas onSetCursor below answers FALSE,
    // leaving the cursor to the caller.
    return context ? context->onMouseWheel(flags, delta, point, info) : TRUE;
}

BOOL PainterContextManager::onSetCursor(CPoint point, DrawAreaInfo* info)
{
    AbstractPainterContext* context = GetCurrentContext();
    return context ? context->onSetCursor(point, info) : FALSE;
}

void PainterContextManager::onDraw(CDC* dc, DrawAreaInfo* info)
{
    if (AbstractPainterContext* context = GetCurrentContext())
        context->onDraw(dc, info);
}
