/*
 * Lets an MDI child window run either with the system caption or with a thin border that it
 * measures, hit-tests and paints itself. WithOutCaption decides between the two: the non-client
 * handlers ask it first and pass to the base class when it says no. Dragging is started from
 * outside through StartDraging; from then on the frame holds the mouse capture and its own mouse
 * handlers carry the move through to StopDraging. The creation flag and the two mode flags are
 * shared by all frames, and idle compares the modes with what was last painted to decide on a
 * repaint.
 */
#include "scene3d/viewports/GChildFrame.h"

#include "platform/mfc/afxgdi.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>

namespace
{
// Read only while a window is being created, so a change affects later frames and leaves existing
// ones as they are.
int gCreateWithCaption = 0;
// The two modes only select the border colour of the active frame. Setting them paints nothing;
// the change shows at the next idle or non-client paint.
bool gAnimation = false;
bool gManualKeys = false;

// OnNcCalcSize reserves this many pixels on each side and PaintBorder fills them with three
// one-pixel rings, so a new width needs a matching number of rings.
constexpr int kBorder = 3;
constexpr int kCorner = 23;

COLORREF ToRef(const RGB_Color& c)
{
    return COLORREF(c.get_color_ref());
}
} // namespace

IMPLEMENT_DYNCREATE(GChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(GChildFrame, CMDIChildWnd)
ON_WM_NCRBUTTONDOWN()
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_WM_NCHITTEST()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_COMMAND(ID_CAPTION_SHOW_CAPTION, OnCaption)
END_MESSAGE_MAP()

GChildFrame::GChildFrame() = default;

GChildFrame::~GChildFrame() = default;

void GChildFrame::SetCreateWithCaption(int on)
{
    gCreateWithCaption = on;
}

int GChildFrame::IsCreateWithCaption()
{
    return gCreateWithCaption;
}

void GChildFrame::SetModes(bool animation, bool manualKeys)
{
    gAnimation = animation;
    gManualKeys = manualKeys;
}

BOOL GChildFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // The style is settled before the base class sees it. Both branches are needed because cs may
    // arrive with or without the caption bits.
    if (gCreateWithCaption)
        cs.style |= WS_CAPTION;
    else
        cs.style &= ~WS_CAPTION;
    return CMDIChildWnd::PreCreateWindow(cs);
}

bool GChildFrame::WithOutCaption() const
{
    if (!GetSafeHwnd() || IsIconic() || IsZoomed())
        return false;
    // WS_CAPTION is made of two bits, one of which is WS_BORDER. Comparing with the full mask
    // keeps a window that has only a plain border from counting as captioned.
    return (GetStyle() & WS_CAPTION) != WS_CAPTION;
}

void GChildFrame::SetCaptionStyle(int withCaption)
{
    if (!GetSafeHwnd() || IsIconic() || IsZoomed())
        return;
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again, so the client area is recomputed
    // for the new style. The other flags keep position, size, stacking order and activation as
    // they were.
    const UINT swp = SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    if (withCaption)
        ModifyStyle(0, WS_CAPTION, swp);
    else
        ModifyStyle(WS_CAPTION, 0, swp);
}

void GChildFrame::OnCaption()
{
    // Works as a toggle: a frame without caption passes true and gains one, a captioned frame
    // passes false and loses it. For a minimised or maximised frame SetCaptionStyle returns
    // without a change.
    SetCaptionStyle(WithOutCaption());
}

void GChildFrame::GetCaptionText(CString& text)
{
    GetWindowText(text);
}

COLORREF GChildFrame::GetCaptionColor()
{
    return RGB(245, 245, 245);
}

int GChildFrame::CallCaptionPopUpMenu(CPoint)
{
    return 0;
}

int GChildFrame::OnCaptionDoubleClick(unsigned, CPoint)
{
    return 0;
}

// --- dragging ---------------------------------------------------------------------------

int GChildFrame::StartDraging(CPoint point)
{
    CWnd* parent = GetParent();
    if (!parent)
        return 0;
    // The press happened in the view, so the frame must take the capture to receive the following
    // moves and the button release.
    SetCapture();
    m_dragging = true;
    // The limit is kept in screen coordinates, like m_last and the points given to DuringDrag. It
    // is read once, at the start of the drag.
    parent->GetClientRect(&m_limit);
    parent->ClientToScreen(&m_limit);
    m_last = point;
    return 1;
}

void GChildFrame::DuringDrag(CPoint point)
{
    // The cursor is held inside the limit, not the frame's edges, so part of the frame can still
    // slide out of the parent. With a right limit of 800 and m_last.x at 700, a move to 850 counts
    // as 800 and shifts the frame by 100.
    CPoint p(std::clamp(point.x, m_limit.left, m_limit.right),
             std::clamp(point.y, m_limit.top, m_limit.bottom));
    if (p != point)
        SetCursorPos(p.x, p.y);
    // Putting the cursor back can cause another mouse move at the clamped position; it has no
    // offset and ends here.
    if (p == m_last)
        return;
    CRect r;
    GetWindowRect(&r);
    r.OffsetRect(p.x - m_last.x, p.y - m_last.y);
    // MoveWindow places a child in its parent's client coordinates, while GetWindowRect gave
    // screen coordinates.
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&r);
    MoveWindow(&r, TRUE);
    m_last = p;
}

void GChildFrame::StopDraging()
{
    m_dragging = false;
    // Releases the capture only if this frame still holds it, so another window's capture is not
    // taken away.
    if (GetCapture() == this)
        ReleaseCapture();
}

void GChildFrame::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_dragging)
        StopDraging();
    else
        CMDIChildWnd::OnLButtonUp(flags, point);
}

void GChildFrame::OnMouseMove(UINT flags, CPoint point)
{
    if (m_dragging)
    {
        // The message gives client coordinates, whose origin travels with the frame during the
        // drag. Screen coordinates stay comparable from one move to the next.
        ClientToScreen(&point);
        DuringDrag(point);
    }
    else
        CMDIChildWnd::OnMouseMove(flags, point);
}

// --- the border -------------------------------------------------------------------------

void GChildFrame::OnNcRButtonDown(UINT hitTest, CPoint point)
{
    // BorderHitTest does not return HTCAPTION, so this branch serves frames with a system caption.
    // Without one, the view calls CallCaptionPopUpMenu itself.
    if (hitTest == HTCAPTION && !IsIconic() && !IsZoomed())
        CallCaptionPopUpMenu(point);
    else
        CMDIChildWnd::OnNcRButtonDown(hitTest, point);
}

void GChildFrame::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params)
{
    if (!WithOutCaption())
    {
        CMDIChildWnd::OnNcCalcSize(calcValidRects, params);
        return;
    }
    // On entry the first rectangle is the proposed window; on return it must be the client area.
    // It is saved because the base call overwrites it, then shrunk by the border: a 200 by 100
    // window gets a 194 by 94 client area.
    RECT window = params->rgrc[0];
    CMDIChildWnd::OnNcCalcSize(calcValidRects, params);
    params->rgrc[0] = window;
    InflateRect(&params->rgrc[0], -kBorder, -kBorder);
}

LRESULT GChildFrame::OnNcHitTest(CPoint point)
{
    if (!WithOutCaption())
        return CMDIChildWnd::OnNcHitTest(point);
    CRect r;
    GetWindowRect(&r);
    return BorderHitTest(r, point);
}

LRESULT GChildFrame::BorderHitTest(const RECT& r, POINT p)
{
    if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom)
        return HTNOWHERE;
    const bool left = p.x >= r.left && p.x <= r.left + kBorder;
    const bool right = p.x >= r.right - kBorder && p.x <= r.right;
    const bool top = p.y >= r.top && p.y <= r.top + kBorder;
    const bool bottom = p.y >= r.bottom - kBorder && p.y <= r.bottom;
    const bool nearLeft = p.x <= r.left + kCorner, nearRight = p.x >= r.right - kCorner;
    const bool nearTop = p.y <= r.top + kCorner, nearBottom = p.y >= r.bottom - kCorner;
    // Corners are tested before plain edges, since a corner point also lies on an edge. In a
    // window from (0,0) to (200,100), (2,20) gives HTTOPLEFT, (2,50) gives HTLEFT and (100,50)
    // gives HTCLIENT.
    if ((left && nearTop) || (top && nearLeft))
        return HTTOPLEFT;
    if ((left && nearBottom) || (bottom && nearLeft))
        return HTBOTTOMLEFT;
    if ((right && nearTop) || (top && nearRight))
        return HTTOPRIGHT;
    if ((right && nearBottom) || (bottom && nearRight))
        return HTBOTTOMRIGHT;
    if (left)
        return HTLEFT;
    if (right)
        return HTRIGHT;
    if (top)
        return HTTOP;
    if (bottom)
        return HTBOTTOM;
    return HTCLIENT;
}

COLORREF GChildFrame::BorderColor(int index)
{
    static const RGB_Color kDefaults[] = {RGB_Color(255, 255, 255), RGB_Color(0, 0, 255),
                                          RGB_Color(255, 0, 0), RGB_Color(255, 0, 0),
                                          RGB_Color(255, 0, 0)};
    // An index outside the table falls back to the inactive colour, which also keeps the kDefaults
    // access in bounds.
    if (index < 0 || index > 4)
        index = 0;
    return ToRef(
        ObjectSelector::Get()->get_named_color("WorldViewPort_Border", index, kDefaults[index]));
}

void GChildFrame::BorderShades(COLORREF c, COLORREF& threeQuarters, COLORREF& half)
{
    // Both shades round to whole channel values: 255 becomes 191 at three quarters and 128 at
    // half, and 0 stays 0 in both.
    auto q = [](int v) { return BYTE(int(v * 0.75 + 0.5)); };
    auto h = [](int v) { return BYTE(int((v + 1) * 0.5)); };
    threeQuarters = RGB(q(GetRValue(c)), q(GetGValue(c)), q(GetBValue(c)));
    half = RGB(h(GetRValue(c)), h(GetGValue(c)), h(GetBValue(c)));
}

bool GChildFrame::IsActiveChild() const
{
    CMDIFrameWnd* frame = GetMDIFrame();
    return frame && frame->MDIGetActive() == this;
}

void GChildFrame::OnNcPaint()
{
    if (!WithOutCaption())
    {
        CMDIChildWnd::OnNcPaint();
        return;
    }
    PaintBorder();
}

void GChildFrame::PaintBorder()
{
    const bool active = IsActiveChild();
    int index = 0;
    if (active)
    {
        // Manual keys take precedence over animation when both modes are on. An inactive frame
        // keeps index 0 whatever the modes are.
        index = gManualKeys ? 4 : gAnimation ? 2 : 1;
        // The animation plays in the view port that is active.
        ViewPortSettings::SetActiveWVPForPlayback(WorldViewPort::GetFirst());
    }
    const COLORREF full = BorderColor(index);
    COLORREF quarters, half;
    BorderShades(full, quarters, half);
    CWindowDC dc(this);
    CRect r;
    GetWindowRect(&r);
    // A window DC has its origin at the window's top-left corner, so the screen rectangle is moved
    // to start at (0,0).
    r.OffsetRect(-r.left, -r.top);
    // The outer ring is full on the top and left and half on the bottom and right; the innermost
    // ring swaps them, which gives the bevel.
    dc.Draw3dRect(&r, full, half);
    r.DeflateRect(1, 1);
    dc.Draw3dRect(&r, quarters, quarters);
    r.DeflateRect(1, 1);
    dc.Draw3dRect(&r, half, full);
    // Recorded on every own paint, so idle repaints once for a change and then stays quiet.
    m_paintedActive = active;
    m_paintedAnimation = gAnimation;
    m_paintedManual = gManualKeys;
}

void GChildFrame::idle()
{
    if (!GetSafeHwnd() || !WithOutCaption())
        return;
    const bool active = IsActiveChild();
    bool changed = active != m_paintedActive;
    // Modes matter only for the active frame, because an inactive border does not depend on them.
    if (active && !changed)
        changed = m_paintedAnimation != gAnimation || m_paintedManual != gManualKeys;
    if (changed)
        PaintBorder();
}
