/*
 * Edits a colour gradient as a row of slots, some of which are active keys. The colours between
 * neighbouring keys are blended into a band one pixel high, which painting stretches over the
 * view. The first and last slots are kept active, so each slot between them has a key on either
 * side. A drag only moves marker lines; the slots change when the left button is released, and a
 * real change is passed on as an undoable command. Without a window the slots still work and the
 * band stays empty.
 */
#include "app/nature/CGradientView.h"

#include "app/AppModule.h"
#include "app/nature/CGradientViewCommand.h"
#include "gui/pickers/GColorPicker.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxgdi.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CGradientView, CWnd)

BEGIN_MESSAGE_MAP(CGradientView, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace
{
/// A channel at most this bright gets a white marker line, else a black one.
constexpr int kInverseThreshold = 128;
/// Displays of at most this many bits per pixel stretch with halftones.
constexpr int kPaletteDisplayBits = 8;
const RGB_Color kKeyMarkerColour(0, 0, 0);
const RGB_Color kPickedKeyColour(255, 255, 255);

COLORREF GradientRef(const RGB_Color& c)
{
    return RGB(c.red, c.green, c.blue);
}

/// The view's cursors, loaded from the application library at first use.
HCURSOR GradientCursor(const char* name)
{
    return ::LoadCursorA(g_hAppModule, name);
}

// The values index the cursor table in GradientCursorOf(), so both must keep the same order.
enum GradientCursorKind
{
    PipetteCursor,
    BrushCursor,
    EraserCursor,
    ArrowCursor,
    MoveCursor,
};

// The table is filled once, on the first call. A cursor that fails to load is replaced by the
// system arrow, so the view keeps a usable pointer.
HCURSOR GradientCursorOf(GradientCursorKind kind)
{
    static const HCURSOR cursors[] = {
        GradientCursor("IDC_GE_PIPET"), GradientCursor("IDC_GE_BRUSH"),
        GradientCursor("IDC_GE_RUBER"), ::LoadCursorA(nullptr, IDC_ARROW),
        GradientCursor("IDC_GE_MOVE")};
    return cursors[kind] ? cursors[kind] : cursors[ArrowCursor];
}

bool DisplayHasPalette(CDC& dc)
{
    return dc.GetDeviceCaps(BITSPIXEL) <= kPaletteDisplayBits;
}
} // namespace

// The band has to exist before reset(), which reaches it through fill(). As there is no window
// yet, only the slots are set.
CGradientView::CGradientView() : m_band(std::make_unique<PixelMap>(0, 0, PixelMap::RGBAlpha))
{
    m_slots.assign(kDefaultSlots, Slot());
    reset();
}

CGradientView::CGradientView(int count, GColorButton* button, const RGB_Color& left,
                             const RGB_Color& right)
    : m_left(left), m_right(right), m_button(button),
      m_band(std::make_unique<PixelMap>(0, 0, PixelMap::RGBAlpha))
{
    // At least two slots are kept: one for each end key, which also keeps the divisor n - 1 above
    // zero.
    m_slots.assign(size_t(std::max(count, 2)), Slot());
    reconstruct_line();
    reset();
}

CGradientView::~CGradientView() = default;

// ---- slots and layout -------------------------------------------------------------------------

void CGradientView::setMaxN(int n)
{
    // New slots have no positions yet. Emptying the band makes the fill() inside reset() go
    // through reconstruct_line(), which lays them out again. All keys but the two ends are lost.
    m_laidOutWidth = 0;
    m_band->resize(0, 0);
    m_slots.assign(size_t(std::max(n, 2)), Slot());
    reset();
}

// Only stores the colours: end keys already set keep theirs until reset() or until delete_colors()
// removes them.
void CGradientView::setBoundsColors(const RGB_Color& left, const RGB_Color& right)
{
    m_left = left;
    m_right = right;
}

void CGradientView::getBoundsColors(RGB_Color& left, RGB_Color& right) const
{
    left = m_left;
    right = m_right;
}

// Spreads the slots evenly and puts each border halfway between two neighbours. With a client
// width of 101 and 5 slots the positions are 0, 25, 50, 75 and 100, and the borders 12, 37, 62 and
// 87. A border column belongs to the slot on its right, as fix_index() tests it.
void CGradientView::calculate_positions()
{
    CRect client;
    GetClientRect(&client);
    const int w = client.Width() - 1;
    const int n = getMaxN();
    m_slots[0].left = 0;
    m_slots[0].position = 0;
    for (int k = 1; k <= n - 2; ++k)
    {
        m_slots[size_t(k)].position = (k * w) / (n - 1);
        m_slots[size_t(k - 1)].right =
            (m_slots[size_t(k - 1)].position + m_slots[size_t(k)].position) / 2;
        m_slots[size_t(k)].left = m_slots[size_t(k - 1)].right;
    }
    Slot& last = m_slots[size_t(n - 1)];
    last.position = w;
    last.right = w;
    // The loop stops before the last slot, so the last border is set here; with two slots it is
    // the only one.
    m_slots[size_t(n - 2)].right = (m_slots[size_t(n - 2)].position + w) / 2;
    last.left = m_slots[size_t(n - 2)].right;
}

void CGradientView::reconstruct_line()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0)
    {
        // Nothing to lay out: the band stays empty until the view has a width.
        m_laidOutWidth = 0;
        m_band->resize(0, 0);
        return;
    }
    // The band gets its width before fill() runs. fill(from, to) calls back here while the band is
    // empty, so filling first would recurse without end.
    if (client.Width() != m_laidOutWidth)
    {
        m_laidOutWidth = client.Width();
        m_band->resize(m_laidOutWidth + 1, 1);
    }
    calculate_positions();
    fill();
}

// Estimates the slot by proportion, then steps to the one whose borders enclose the point. With
// width 101 and 5 slots, column 15 gives 15 * 5 / 101 = 0, but slot 0 ends at 12, so the answer is
// 1. Points beyond either side give the end slots, which keeps a captured drag in range.
int CGradientView::fix_index(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    const int n = getMaxN();
    if (point.x <= client.left || client.Width() <= 0)
        return 0;
    if (point.x >= client.right)
        return n - 1;
    const int a = point.x - client.left;
    int i = a * n / client.Width();
    while (i > 0 && a < m_slots[size_t(i)].left)
        --i;
    while (i < n - 1 && a >= m_slots[size_t(i)].right)
        ++i;
    return i;
}

// Slot 0 is returned without a test because it is kept active. For i = 0 the result is i itself,
// which set_color() checks for.
int CGradientView::get_left_activ(int i) const
{
    for (int k = i - 1; k > 0; --k)
        if (m_slots[size_t(k)].active)
            return k;
    return 0;
}

// The mirror case: the last slot needs no test, and asking from it returns it again.
int CGradientView::get_right_activ(int i) const
{
    const int n = getMaxN();
    for (int k = i + 1; k < n - 1; ++k)
        if (m_slots[size_t(k)].active)
            return k;
    return n - 1;
}

// ---- the band ---------------------------------------------------------------------------------

void CGradientView::fill(int from, int to)
{
    // Laying out fills the whole band, so this span needs no work of its own afterwards.
    if (m_band->get_width() == 0)
    {
        reconstruct_line();
        return;
    }
    const Slot& a = m_slots[size_t(from)];
    const Slot& b = m_slots[size_t(to)];
    // Counting both end columns keeps the divisor at 1 or more, even when a narrow view puts two
    // keys on one column.
    const int columns = b.position - a.position + 1;
    // The blend stops one step short of the right key: from 0 to 25 there are 26 columns and t
    // ends at 25/26. In the walk of fill() the next span starts at that column with t = 0 and
    // writes the key's exact colour.
    const float step = 1.0f / float(columns);
    float t = 0.0f;
    for (int x = a.position; x <= b.position; ++x, t += step)
    {
        auto blend = [t](unsigned char l, unsigned char r)
        { return static_cast<unsigned char>(float(l) * (1.0f - t) + float(r) * t); };
        m_band->set_pixel(x, 0,
                          RGB_Color(blend(a.color.red, b.color.red),
                                    blend(a.color.green, b.color.green),
                                    blend(a.color.blue, b.color.blue)));
    }
}

// Goes from key to key, left to right. get_right_activ() returns a slot beyond i, at most the last
// one, so the walk ends.
void CGradientView::fill()
{
    const int n = getMaxN();
    for (int i = 0; i < n - 1;)
    {
        const int next = get_right_activ(i);
        fill(i, next);
        // Without a window the band stays empty and the walk ends here.
        if (m_band->get_width() == 0)
            break;
        i = next;
    }
    redraw_box();
}

RGB_Color CGradientView::band_color(int column) const
{
    return m_band->get_pixel(column, 0);
}

void CGradientView::redraw_box()
{
    // The slots may be edited before the window is created, and there is nothing to repaint then.
    if (GetSafeHwnd())
        InvalidateRect(nullptr, TRUE);
}

// ---- key edits --------------------------------------------------------------------------------

void CGradientView::set_color(int i, RGB_Color color)
{
    Slot& slot = m_slots[size_t(i)];
    slot.active = 1;
    slot.color = color;
    // Only the spans on either side of this key are blended again, as other keys and their spans
    // do not depend on it. An end slot has one such span, since the search on its outer side
    // returns the slot itself.
    const int left = get_left_activ(i);
    const int right = get_right_activ(i);
    if (left != i)
        fill(left, i);
    if (right != i)
        fill(i, right);
    redraw_box();
}

// Takes any range, even beyond the slots, but the ends cannot be lost: deleting slots 0 to 3 makes
// slot 0 a key again in the left bound colour.
void CGradientView::delete_colors(int from, int to)
{
    const int n = getMaxN();
    for (int i = std::max(from, 0); i <= std::min(to, n - 1); ++i)
        m_slots[size_t(i)].active = 0;
    if (!m_slots[0].active)
    {
        m_slots[0].active = 1;
        m_slots[0].color = m_left;
    }
    if (!m_slots[size_t(n - 1)].active)
    {
        m_slots[size_t(n - 1)].active = 1;
        m_slots[size_t(n - 1)].color = m_right;
    }
    fill();
}

// Keeps the number of slots and drops all keys but the ends, which return to the bound colours.
void CGradientView::reset()
{
    for (Slot& slot : m_slots)
        slot.active = 0;
    m_slots.front().active = 1;
    m_slots.front().color = m_left;
    m_slots.back().active = 1;
    m_slots.back().color = m_right;
    fill();
}

void CGradientView::reset_do()
{
    reset();
    redraw_box();
}

// Snaps each inner colour to its nearest slot: with 50 slots, position 0.1 gives floor(4.9 + 0.5)
// = 5. When two colours land on one slot the later one wins. The first and last colours go to the
// end slots whatever their positions, a single colour fills both ends, and an empty gradient
// leaves the keys as they were.
void CGradientView::do_set_gradient(const OrderedColorCollection& gradient)
{
    const long m = gradient.getCount();
    const int n = getMaxN();
    if (m >= 1)
    {
        for (int i = 1; i < n - 1; ++i)
            m_slots[size_t(i)].active = 0;
        for (long k = 1; k <= m - 2; ++k)
        {
            const OrderedColor* entry = gradient.at(k);
            // Written as a negation so that a NaN position is skipped too; it would otherwise
            // become an invalid slot index.
            if (!(entry->position >= 0.0 && entry->position <= 1.0))
                continue;
            const int slot = int(std::floor(entry->position * (n - 1) + 0.5));
            m_slots[size_t(slot)].active = 1;
            m_slots[size_t(slot)].color = entry->color;
        }
        // Set after the inner colours, so one that was rounded to an end slot gives way to the
        // true end colour.
        m_slots.front().active = 1;
        m_slots.front().color = gradient.at(0)->color;
        m_slots.back().active = 1;
        m_slots.back().color = gradient.at(m - 1)->color;
    }
    fill();
}

// Replaces what out held. Positions come from slot numbers, so a colour set at 0.1 in 50 slots
// returns at 5/49, about 0.102.
void CGradientView::getGradient(OrderedColorCollection& out) const
{
    out.free_all();
    const int n = getMaxN();
    for (int i = 0; i < n; ++i)
        if (m_slots[size_t(i)].active)
            out.insert(new OrderedColor(m_slots[size_t(i)].color, double(i) / double(n - 1)));
}

// ---- painting ---------------------------------------------------------------------------------

void CGradientView::OnPaint()
{
    CRect client;
    GetClientRect(&client);
    // A change of width is noticed here. The layout invalidates the window, so it has to run
    // before CPaintDC, whose start clears the update region; done later, it would ask for another
    // paint each time.
    if (client.Width() != m_laidOutWidth)
        reconstruct_line();
    CPaintDC dc(this);
    const int oldMode = dc.SetStretchBltMode(DisplayHasPalette(dc) ? HALFTONE : COLORONCOLOR);
    // A view no taller than the strip below the band has no room for it, so the stretch is
    // skipped.
    const int bandHeight = client.Height() - kStripRows;
    if (m_band->get_width() > 0 && bandHeight > 0)
        m_band->stretch(dc.m_hDC, 0, 0, m_laidOutWidth, 1, 0, 0, client.Width(), bandHeight);
    dc.SetStretchBltMode(oldMode);
    dc.FillSolidRect(0, client.bottom - kMarkerRows, client.Width(), kMarkerRows,
                     ::GetSysColor(COLOR_BTNFACE));
    for (int i = 0; i < getMaxN(); ++i)
        if (m_slots[size_t(i)].active)
            draw_active_marker(i, client, kKeyMarkerColour, &dc);
}

// The triangle points up at the key's column. At the first and last slots the outer half is
// dropped, as it would lie outside the view.
void CGradientView::draw_active_marker(int i, const CRect& client, RGB_Color color, CDC* dc)
{
    const int x = m_slots[size_t(i)].position;
    const int base = client.bottom - 1;
    const int left = i == 0 ? x : x - kMarkerHalf;
    const int right = i == getMaxN() - 1 ? x : x + kMarkerHalf;
    const POINT triangle[] = {{x, client.bottom - kMarkerRows}, {right, base}, {left, base}};
    CBrush brush(GradientRef(color));
    CPen pen(PS_SOLID, 1, GradientRef(color));
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->Polygon(triangle, 3);
    // The old pen and brush go back before the new ones are destroyed, since GDI must not delete
    // objects that are still selected.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// Each channel is judged alone: (200, 100, 50) gives (0, 255, 255).
RGB_Color CGradientView::get_inverse_color(RGB_Color color)
{
    auto inverse = [](unsigned char c)
    { return static_cast<unsigned char>(c <= kInverseThreshold ? 255 : 0); };
    return RGB_Color(inverse(color.red), inverse(color.green), inverse(color.blue));
}

// Draws a line at each outer border of the slots from i to j, in either order. With erase set it
// paints the band's colours back. A null dc means a client DC of its own, released on return.
void CGradientView::draw_marker(int i, int j, CDC* dc, int erase)
{
    if (!GetSafeHwnd())
        return;
    std::unique_ptr<CClientDC> own;
    if (!dc)
    {
        own = std::make_unique<CClientDC>(this);
        dc = own.get();
    }
    CRect client;
    GetClientRect(&client);
    const int bandHeight = client.Height() - kStripRows;
    const int columns[] = {m_slots[size_t(std::min(i, j))].left,
                           m_slots[size_t(std::max(i, j))].right};
    for (int x : columns)
    {
        // The colour is read from the band and not from the screen, so a line can be redrawn or
        // erased without saving what was under it.
        const RGB_Color under = band_color(x);
        // Here the band is shown with halftones, which a solid pen could not match, so its column
        // is stretched again in the same mode.
        if (erase && DisplayHasPalette(*dc))
        {
            const int oldMode = dc->SetStretchBltMode(HALFTONE);
            m_band->stretch(dc->m_hDC, x, 0, 1, 1, x, 0, 1, bandHeight);
            dc->SetStretchBltMode(oldMode);
            continue;
        }
        CPen pen(PS_SOLID, 1, GradientRef(erase ? under : get_inverse_color(under)));
        CPen* oldPen = dc->SelectObject(&pen);
        dc->MoveTo(x, 0);
        dc->LineTo(x, bandHeight);
        dc->SelectObject(oldPen);
    }
}

void CGradientView::un_draw_marker(int i, int j, CDC* dc)
{
    draw_marker(i, j, dc, 1);
}

// ---- the mouse --------------------------------------------------------------------------------

bool CGradientView::in_band(CPoint point) const
{
    // Only the height is tested: a point above or beside the view counts as in the band, which
    // matters while the mouse is captured.
    CRect client;
    GetClientRect(&client);
    return point.y < client.bottom - kStripRows;
}

// Finds the key a click below the band refers to, or -1. The nearer neighbour is chosen by pixels
// between the point and the facing borders, with a tie going right; its distance in slots must
// then be within kPipetteReach. The other neighbour is not tried if that fails.
int CGradientView::pipette_key(CPoint point, int i) const
{
    if (m_slots[size_t(i)].active)
        return i;
    CRect client;
    GetClientRect(&client);
    const int a = point.x - client.left;
    const int l = get_left_activ(i);
    const int r = get_right_activ(i);
    const int toLeft = a - m_slots[size_t(l)].right;
    const int toRight = m_slots[size_t(r)].left - a;
    if (toLeft < toRight)
        return i - l <= kPipetteReach ? l : -1;
    return r - i <= kPipetteReach ? r : -1;
}

void CGradientView::MouseShape(CPoint point)
{
    CRect client;
    GetClientRect(&client);
    HCURSOR cursor = nullptr;
    switch (m_state)
    {
    case Brush:
        cursor = GradientCursorOf(in_band(point) ? BrushCursor : MoveCursor);
        break;
    case Eraser:
        cursor = GradientCursorOf(EraserCursor);
        break;
    case Pipette:
        // Below the band the pipette is shown only where a click would find a key; elsewhere in
        // that strip the arrow says there is nothing to pick.
        if (!client.PtInRect(point) || in_band(point))
            cursor = GradientCursorOf(PipetteCursor);
        else
            cursor = GradientCursorOf(pipette_key(point, fix_index(point)) >= 0 ? PipetteCursor
                                                                                : ArrowCursor);
        break;
    }
    if (cursor)
        ::SetCursor(cursor);
}

BOOL CGradientView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // TRUE stops Windows from putting back the class cursor, which would undo what MouseShape()
    // set.
    if (hitTest == HTCLIENT && wnd == this && m_state >= Brush && m_state <= Eraser)
        return TRUE;
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CGradientView::OnLButtonDown(UINT, CPoint point)
{
    MouseShape(point);
    const int i = fix_index(point);
    switch (m_state)
    {
    case Brush:
        passBrushStart(point, i);
        break;
    case Pipette:
        passPipetMouseEvent(point, i);
        break;
    case Eraser:
        passRuberStart(point, i);
        break;
    }
}

void CGradientView::OnMouseMove(UINT, CPoint point)
{
    MouseShape(point);
    // The pipette works on the press alone and starts no drag, so only the brush and the eraser
    // have moves to follow.
    if (!m_dragging)
        return;
    if (m_state == Brush)
        passBrushMove(point, fix_index(point));
    else if (m_state == Eraser)
        passRuberMove(point, fix_index(point));
}

// The right button acts only during a drag, which it abandons.
void CGradientView::OnRButtonDown(UINT, CPoint point)
{
    MouseShape(point);
    if (!m_dragging)
        return;
    if (m_state == Brush)
        passBrushCancel(point, fix_index(point));
    else if (m_state == Eraser)
        passRuberCancel(point, fix_index(point));
}

// The undo data and the old gradient are taken before the edit, as accepting it changes the slots
// at once.
void CGradientView::OnLButtonUp(UINT, CPoint point)
{
    OrderedColorCollection before;
    getGradient(before);
    auto* command = new CGradientViewCommand;
    command->make_undo_data(this);
    command->set_control_id(unsigned(GetDlgCtrlID()));
    command->set_prev_grad(before);

    MouseShape(point);
    if (m_dragging)
    {
        if (m_state == Brush)
            passBrushAccept(point, fix_index(point));
        else if (m_state == Eraser)
            passRuberAccept(point, fix_index(point));
    }

    OrderedColorCollection after;
    getGradient(after);
    // A pipette click, a cancelled drag or a key dropped where it was changes nothing, so the
    // command is discarded and no empty undo step arises.
    if (after == before)
    {
        delete command;
        return;
    }
    command->set_curr_grad(after);
    command->Do();
}

// Releases the mouse only if this view still holds it, so another window's capture is left alone.
void CGradientView::end_drag()
{
    m_dragging = 0;
    if (GetCapture() == this)
        ReleaseCapture();
}

// Starts one of two drags, told apart by m_source: -1 in the band, where a new key takes the
// button's colour, or a slot number below it, where that key is moved with its own colour.
void CGradientView::passBrushStart(CPoint point, int i)
{
    m_current = i;
    if (in_band(point))
    {
        m_source = -1;
        m_dragColor = m_button ? m_button->get_color() : m_right;
        draw_marker(i, i, nullptr, 0);
    }
    else
    {
        int picked = -1;
        // Tries the slot under the pointer first, then kKeyReach pixels to the left and to the
        // right, so a near miss still takes the key. If none is active, no drag begins.
        for (int candidate : {i, fix_index(CPoint(point.x - kKeyReach, point.y)),
                              fix_index(CPoint(point.x + kKeyReach, point.y))})
            if (m_slots[size_t(candidate)].active)
            {
                picked = candidate;
                break;
            }
        if (picked < 0)
            return;
        m_source = picked;
        // The picked slot may differ from the one under the pointer; the marker is drawn there, so
        // the next move has to erase it there.
        m_current = picked;
        m_dragColor = m_slots[size_t(picked)].color;
        draw_marker(picked, picked, nullptr, 0);
        if (GetSafeHwnd())
        {
            CClientDC dc(this);
            CRect client;
            GetClientRect(&client);
            draw_active_marker(picked, client, kPickedKeyColour, &dc);
        }
    }
    SetCapture();
    m_dragging = 1;
}

void CGradientView::passBrushMove(CPoint, int i)
{
    if (i == m_current)
        return;
    // The old lines go first: neighbouring slots share a border, and erasing afterwards would wipe
    // the new line there.
    if (m_current >= 0)
        un_draw_marker(m_current, m_current, nullptr);
    draw_marker(i, i, nullptr, 0);
    m_current = i;
}

void CGradientView::passBrushAccept(CPoint, int i)
{
    end_drag();
    // The moved key is removed before the new one is set, so dropping it on its own slot keeps it.
    // Moving an end key, say from slot 0 to 5, leaves slot 0 in its bound colour.
    if (m_source >= 0)
        delete_colors(m_source, m_source);
    set_color(i, m_dragColor);
    redraw_box();
}

void CGradientView::passBrushCancel(CPoint, int)
{
    end_drag();
    // The slots were not touched during the drag, so a repaint is enough to remove the markers.
    redraw_box();
}

void CGradientView::passRuberStart(CPoint, int i)
{
    SetCapture();
    m_dragging = 1;
    // The fixed end of the range to erase; m_current follows the pointer on either side of it.
    m_source = i;
    m_current = i;
    draw_marker(i, i, nullptr, 0);
}

void CGradientView::passRuberMove(CPoint, int i)
{
    if (i == m_current)
        return;
    // Erases the lines of the old range before drawing the new one, as both can share the border
    // at m_source.
    un_draw_marker(m_source, m_current, nullptr);
    draw_marker(m_source, i, nullptr, 0);
    m_current = i;
}

void CGradientView::passRuberAccept(CPoint, int i)
{
    end_drag();
    // The drag may have gone left, so the ends are put in order for delete_colors(), whose loop
    // runs upwards.
    delete_colors(std::min(m_source, i), std::max(m_source, i));
    redraw_box();
}

void CGradientView::passRuberCancel(CPoint point, int i)
{
    passBrushCancel(point, i);
}

void CGradientView::passPipetMouseEvent(CPoint point, int i)
{
    CRect client;
    GetClientRect(&client);
    // Inside the client area the column is sure to lie within the band, so the lookup below cannot
    // run past it.
    if (!m_button || !client.PtInRect(point))
        return;
    if (in_band(point))
    {
        m_button->set_color(band_color(point.x - client.left));
        return;
    }
    // Below the band the key's own stored colour is taken, not a blended one; with no key in reach
    // the button keeps its colour.
    const int key = pipette_key(point, i);
    if (key >= 0)
        m_button->set_color(m_slots[size_t(key)].color);
}
