/*
 * Runs the dockable bars of a frame window: their docking, floating, sizing and painting. A frame
 * lays itself out by sending WM_SIZEPARENT to its children in turn; each bar cuts its strip off a
 * shared rectangle, and the pane left over gets the rest. Tool bars sit in dock bars, either one
 * of a frame's four sides or the one inside a floating mini frame, and a dock bar places its bars
 * in rows. Moving a bar changes its style flags, its parent window and the dock bars' arrays
 * together, so it goes through the frame's docking calls, which then lay out again. The bar lists
 * hold plain pointers, which a bar takes back when its window or object goes.
 */
#include "platform/mfc/afximpl.h"

#include "platform/mfc/afxext.h"
#include "platform/mfc/afxids.h"
#include "platform/mfc/afxmodule.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CDockBar, CControlBar)
IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace
{
// Paired by index with kDockSides below: entry i of one is the window id of the side in entry i of
// the other, so both must keep the same order.
const UINT kDockIds[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                          AFX_IDW_DOCKBAR_RIGHT};
const DWORD kDockSides[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};

/// Checks that the mouse is still on a bar whose prompt shows.
constexpr UINT_PTR kFlyByTimer = 0xE001;
// A prompt can outlive the mouse's stay on the bar by about this long.
constexpr UINT kFlyByCheckMs = 200;

// An id that is no frame side, such as that of a floating dock bar, gives 0, which matches no
// bar's allowed sides in DockBarFor.
DWORD SideOf(UINT dockId)
{
    for (int i = 0; i < 4; ++i)
        if (kDockIds[i] == dockId)
            return kDockSides[i];
    return 0;
}
} // namespace

// ---- control bars ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_WM_LBUTTONDBLCLK()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

CControlBar::~CControlBar()
{
    // The dock bar keeps a plain pointer to this bar, so it has to let go before the object's
    // memory does.
    if (m_pDockBar)
        m_pDockBar->RemoveControlBar(this);
    m_pDockBar = nullptr;
}

// Default goes first, and its -1 stops the creation. The dock site is set only for a frame parent,
// so a site stored before the window was made survives under another parent. m_dwStyle must
// already hold the bar's flags here, which is why the Create methods fill it before making the
// window.
int CControlBar::OnCreate(LPCREATESTRUCT cs)
{
    if (Default() == -1)
        return -1;
    (void)cs;
    if (m_dwStyle & CBRS_TOOLTIPS)
        EnableToolTips(TRUE);
    if (CWnd* parent = GetParent())
        if (parent->IsFrameWnd())
            m_pDockSite = static_cast<CFrameWnd*>(parent);
    return 0;
}

// Both the frame's list and the dock bar's array are cleared of this bar before the window is
// gone, so a layout that follows cannot reach it.
void CControlBar::OnDestroy()
{
    if (m_pDockSite)
    {
        auto& bars = m_pDockSite->m_listControlBars;
        bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    }
    if (m_pDockBar)
        m_pDockBar->RemoveControlBar(this);
    m_pDockBar = nullptr;
    Default();
}

// Sees mouse messages before they are dispatched and turns them into a prompt on the frame. The
// message still goes on to the base class, so the bar's normal mouse handling is unchanged.
BOOL CControlBar::PreTranslateMessage(MSG* msg)
{
    if ((m_dwStyle & CBRS_FLYBY) &&
        (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE))
    {
        // Stays -1, meaning no prompt, for a move over the non-client area and while the top
        // window is disabled, as it is under a modal dialog.
        INT_PTR hit = -1;
        if (msg->message == WM_MOUSEMOVE && ::IsWindowEnabled(::GetAncestor(m_hWnd, GA_ROOT)))
        {
            POINT p = msg->pt;
            ::ScreenToClient(m_hWnd, &p);
            hit = OnToolHitTest(CPoint(p), nullptr);
        }
        SetFlyByPrompt(hit);
    }
    return CWnd::PreTranslateMessage(msg);
}

// Works only on a change of hit, so a stream of mouse moves over one button sets the message once.
// The hit is a command id and serves as the message id too; -1 brings the idle message back.
void CControlBar::SetFlyByPrompt(INT_PTR hit)
{
    if (hit == m_nFlyByHit)
        return;
    m_nFlyByHit = hit;
    CFrameWnd* frame = m_pDockSite ? m_pDockSite : GetTopLevelFrame();
    if (hit != -1)
    {
        if (frame)
            frame->SetMessageText(UINT(hit));
        // Setting the same timer id again just restarts it, so going from one button straight to
        // the next needs no KillTimer.
        SetTimer(kFlyByTimer, kFlyByCheckMs, nullptr);
        return;
    }
    KillTimer(kFlyByTimer);
    if (frame)
        frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
}

// Once the mouse has left, the bar gets no more moves that could clear the prompt, so the timer
// looks for the cursor itself. Child windows count as being on the bar. SetFlyByPrompt(-1) then
// also stops the timer.
void CControlBar::OnTimer(UINT_PTR id)
{
    if (id != kFlyByTimer)
    {
        Default();
        return;
    }
    POINT at{};
    ::GetCursorPos(&at);
    HWND under = ::WindowFromPoint(at);
    if (under != m_hWnd && !::IsChild(m_hWnd, under))
        SetFlyByPrompt(-1);
}

void CControlBar::SetBarStyle(DWORD style)
{
    // Before the window exists the style is just stored, and OnCreate picks up the tool tip flag
    // later.
    m_dwStyle = style;
    if (m_hWnd)
    {
        EnableToolTips((style & CBRS_TOOLTIPS) != 0);
        Invalidate();
    }
}

void CControlBar::EnableDocking(DWORD dockStyle)
{
    // Only the side bits are kept. With none, a double click does not move the bar, and DockBarFor
    // finds a side for it only when asked by id.
    m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY;
}

BOOL CControlBar::IsFloating() const
{
    // The flag is written by CDockBar::DockControlBar, so it follows the kind of dock bar that
    // holds the bar.
    return (m_dwStyle & CBRS_FLOATING) != 0;
}

// Tests the bar's own WS_VISIBLE bit, not whether it can be seen on screen. A bar in a mini frame
// that is still hidden counts as visible, which lets FloatControlBar size the frame before showing
// it.
BOOL CControlBar::IsVisible() const
{
    return m_hWnd && (GetStyle() & WS_VISIBLE);
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    // A floating bar reports no frame here, though m_pDockSite still names the one it docks back
    // to.
    if (IsFloating() && m_pDockBar)
        return nullptr;
    return m_pDockSite;
}

// 32767 along the bar means as much as there is; OnSizeParent cuts it to the room left. Otherwise
// the size is just the borders.
CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    CSize size(stretch && horizontal ? 32767 : 0, stretch && !horizontal ? 32767 : 0);
    CRect inside(0, 0, 0, 0);
    // Shrinking an empty rectangle by the borders leaves negative sizes, whose negation is the
    // space the borders take. With borders of 2 all round and a grip of 6, a horizontal bar gives
    // left 8 and right -2, so a width of -10 and a result of 10.
    CalcInsideRect(inside, horizontal);
    // The borders around nothing.
    size.cx = std::max(size.cx, LONG(-inside.Width()));
    size.cy = std::max(size.cy, LONG(-inside.Height()));
    return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD mode)
{
    return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

// Borders turn with the bar: on a vertical bar the left border and the grip move to the top, and
// the top border moves to the left. A floating bar has no grip, since it is dragged by the mini
// frame's caption.
void CControlBar::CalcInsideRect(CRect& rect, BOOL horizontal) const
{
    int grip = (m_dwStyle & CBRS_GRIPPER) && !(m_dwStyle & CBRS_FLOATING) ? 6 : 0;
    if (horizontal)
    {
        rect.left += m_cxLeftBorder + grip;
        rect.right -= m_cxRightBorder;
        rect.top += m_cyTopBorder;
        rect.bottom -= m_cyBottomBorder;
    }
    else
    {
        rect.left += m_cyTopBorder;
        rect.right -= m_cyBottomBorder;
        rect.top += m_cxLeftBorder + grip;
        rect.bottom -= m_cxRightBorder;
    }
}

// Takes this bar's strip from the edge it is aligned to and shrinks layout->rect by it, so
// siblings asked later share what remains. A hidden bar takes nothing. In a rectangle of
// 0,0,800,600 a stretched top bar that asks for 32767 by 28 is placed at 0,0,800,28 and leaves
// 0,28,800,600.
LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!layout || !(GetStyle() & WS_VISIBLE))
        return 0;
    DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    BOOL horizontal = (align & CBRS_ORIENT_HORZ) != 0;
    DWORD mode =
        (layout->bStretch ? LM_STRETCH : 0) | (horizontal ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK);
    CSize size = CalcDynamicLayout(-1, mode);
    CRect avail(layout->rect);
    CRect place = avail;
    // Cutting to the room left keeps the strip from going past the opposite edge and turns a
    // stretched 32767 into a real length.
    size.cx = std::min(size.cx, LONG(avail.Width()));
    size.cy = std::min(size.cy, LONG(avail.Height()));
    if (align & CBRS_ALIGN_TOP)
    {
        place.bottom = place.top + size.cy;
        layout->rect.top += size.cy;
    }
    else if (align & CBRS_ALIGN_BOTTOM)
    {
        place.top = place.bottom - size.cy;
        layout->rect.bottom -= size.cy;
    }
    else if (align & CBRS_ALIGN_LEFT)
    {
        place.right = place.left + size.cx;
        layout->rect.left += size.cx;
    }
    else if (align & CBRS_ALIGN_RIGHT)
    {
        place.left = place.right - size.cx;
        layout->rect.right -= size.cx;
    }
    else
        return 0;
    // Without stretch the bar keeps its own length instead of filling the edge; the whole strip is
    // still taken from the rectangle.
    if (horizontal && !layout->bStretch)
        place.right = place.left + size.cx;
    if (!horizontal && !layout->bStretch)
        place.bottom = place.top + size.cy;
    // RepositionBars hands these sums back for a query without stretch.
    layout->sizeTotal.cx += size.cx;
    layout->sizeTotal.cy += size.cy;
    SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

void CControlBar::DrawBorders(HDC dc, const RECT& client)
{
    if ((m_dwStyle & CBRS_GRIPPER) && !(m_dwStyle & CBRS_FLOATING))
    {
        // The grip is 3 pixels thick and starts 2 in, which fits the 6 that CalcInsideRect sets
        // aside.
        BOOL horizontal = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
        RECT g = horizontal
                     ? RECT{client.left + 2, client.top + 2, client.left + 5, client.bottom - 2}
                     : RECT{client.left + 2, client.top + 2, client.right - 2, client.top + 5};
        ::DrawEdge(dc, &g, BDR_RAISEDINNER, BF_RECT);
    }
}

void CControlBar::OnPaint()
{
    // The whole client area is filled here, so OnEraseBkgnd can report the background as done and
    // spare a second fill that would flicker.
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    DrawBorders(dc, r);
    ::EndPaint(m_hWnd, &ps);
}

BOOL CControlBar::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CControlBar::OnLButtonDblClk(UINT, CPoint)
{
    // Floats a docked bar, docks a floating one back.
    if (!m_pDockSite || !m_dwDockStyle)
        return;
    // The last dock id is the frame side the bar sat on before it floated. If it is 0 or that side
    // is gone, the frame picks one the bar allows.
    if (IsFloating())
        m_pDockSite->DockControlBar(this, m_nLastDockId);
    else
    {
        CRect r;
        GetWindowRect(&r);
        // The bar's screen position becomes the mini frame's corner, so it floats where it was
        // docked.
        m_pDockSite->FloatControlBar(this, r.TopLeft());
    }
}

// ---- dock bars ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

CDockBar::CDockBar(BOOL floating) : m_bFloating(floating)
{
    // No borders of its own, so the bars inside reach the edges and the dock bar's size is exactly
    // that of its rows.
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
}

// Controls send WM_COMMAND to their parent, which for a docked tool bar is this window, so what is
// not handled here is passed on to the frame. The sending bar's own site is tried first, as Create
// gives a site only to the dock bars on a frame's sides. A nonzero answer from the frame counts as
// handled.
BOOL CDockBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CControlBar::OnCommand(wParam, lParam))
        return TRUE;
    auto* bar = dynamic_cast<CControlBar*>(FromHandlePermanent(reinterpret_cast<HWND>(lParam)));
    CFrameWnd* site = bar && bar->m_pDockSite ? bar->m_pDockSite : m_pDockSite;
    return site && site->SendMessage(WM_COMMAND, wParam, lParam) != 0;
}

BOOL CDockBar::Create(CWnd* parent, DWORD style, UINT id)
{
    // Stored before the window is made because the creation handler reads it.
    m_dwStyle = style & CBRS_ALL;
    // The bar flags and the low word are stripped, so they are not taken for window style bits.
    DWORD window = (style & ~DWORD(CBRS_ALL | 0xFFFF)) | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS |
                   WS_CLIPCHILDREN;
    if (!CreateEx(0, nullptr, nullptr, window, CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    // A frame's side is one of its dock bars.
    if (!m_bFloating && !(style & CBRS_FLOATING) && parent && parent->IsFrameWnd())
    {
        auto* frame = static_cast<CFrameWnd*>(parent);
        m_pDockSite = frame;
        // The frame holds a plain pointer; PostNcDestroy takes it out again. A floating dock bar
        // never joins this list, so DockBarFor cannot pick one.
        frame->m_dockBars.push_back(this);
    }
    return TRUE;
}

// Runs last in the window's life. The list entry has to go before the delete, and nothing may
// touch the object after it.
void CDockBar::PostNcDestroy()
{
    if (m_pDockSite && !m_bFloating)
    {
        auto& sides = m_pDockSite->m_dockBars;
        sides.erase(std::remove(sides.begin(), sides.end(), this), sides.end());
    }
    // A frame's sides go with their windows; a mini frame's is a member.
    if (m_bAutoDelete)
        delete this;
}

// A floating dock bar lays its rows out left to right whatever its style says.
BOOL CDockBar::IsHorizontal() const
{
    return m_bFloating || (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
}

// Null entries in the array are row ends and are not counted. Hidden bars are, so this is not the
// number of bars that take up room.
int CDockBar::GetDockedCount() const
{
    return int(std::count_if(m_arrBars.begin(), m_arrBars.end(), [](CControlBar* b) { return b; }));
}

// Puts a bar in this dock bar and makes its flags and parent window match. m_arrBars holds rows,
// each closed by a null: docking B after A turns [A, null] into [A, null, B, null]. A bar already
// here keeps its place.
void CDockBar::DockControlBar(CControlBar* bar)
{
    if (!bar)
        return;
    // Leaving the old dock bar comes first: a bar may stand in one array only, and
    // RemoveControlBar clears the m_pDockBar that is set again below.
    if (bar->m_pDockBar && bar->m_pDockBar != this)
        bar->m_pDockBar->RemoveControlBar(bar);
    if (std::find(m_arrBars.begin(), m_arrBars.end(), bar) == m_arrBars.end())
    {
        m_arrBars.push_back(bar);
        m_arrBars.push_back(nullptr);
    }
    bar->m_pDockBar = this;
    // A floating bar is marked as top aligned, so code that reads its alignment treats it as
    // horizontal.
    DWORD align = m_bFloating ? CBRS_ALIGN_TOP : (m_dwStyle & CBRS_ALIGN_ANY);
    bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | align |
                     (m_bFloating ? CBRS_FLOATING : 0);
    // Only a frame side is remembered, so the id survives floating and tells a double click where
    // to go back.
    if (!m_bFloating)
        bar->m_nLastDockId = UINT(GetDlgCtrlID());
    if (bar->GetParent() != this)
        bar->SetParent(this);
}

void CDockBar::RemoveControlBar(CControlBar* bar)
{
    auto at = std::find(m_arrBars.begin(), m_arrBars.end(), bar);
    if (at == m_arrBars.end())
        return;
    // The row ends after the bar: drop the end too when the row is empty now.
    bool rowStart = at == m_arrBars.begin() || *(at - 1) == nullptr;
    // From [A, null, B, null], removing B also drops the null after it and leaves [A, null]. From
    // [A, B, null], removing A finds B next, so the row end stays for B.
    at = m_arrBars.erase(at);
    if (rowStart && at != m_arrBars.end() && *at == nullptr)
        m_arrBars.erase(at);
    if (bar->m_pDockBar == this)
        bar->m_pDockBar = nullptr;
}

// Measures without moving anything. Sizes along a row add up and the thickest bar sets the row's
// thickness; at each null the row is folded into the total. Horizontal rows of 200 by 28 and 150
// by 26 give 200 by 54. A row without its closing null would be left out. The orientation comes
// from the dock bar itself, not from the argument.
CSize CDockBar::CalcFixedLayout(BOOL stretch, BOOL)
{
    BOOL horizontal = IsHorizontal();
    CSize total(0, 0);
    LONG rowMain = 0, rowCross = 0;
    for (CControlBar* bar : m_arrBars)
    {
        if (!bar)
        {
            total.cx = horizontal ? std::max(total.cx, rowMain) : total.cx + rowCross;
            total.cy = horizontal ? total.cy + rowCross : std::max(total.cy, rowMain);
            rowMain = rowCross = 0;
            continue;
        }
        if (!bar->IsVisible())
            continue;
        DWORD mode = horizontal ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK;
        if (m_bFloating)
            mode = LM_HORZ | LM_MRUWIDTH;
        CSize s = bar->CalcDynamicLayout(-1, mode);
        rowMain += horizontal ? s.cx : s.cy;
        rowCross = std::max(rowCross, horizontal ? s.cy : s.cx);
    }
    // The full length is asked for along the side only; across it the dock bar stays as thick as
    // its rows.
    if (stretch && !m_bFloating)
    {
        if (horizontal)
            total.cx = 32767;
        else
            total.cy = 32767;
    }
    return total;
}

// Places the bars by the same walk as CalcFixedLayout, so the two must agree on modes and on
// skipping hidden bars, or the rows would not fit the dock bar. LM_COMMIT makes each bar keep the
// layout it reports.
void CDockBar::LayoutBars()
{
    BOOL horizontal = IsHorizontal();
    LONG main = 0, cross = 0, rowCross = 0;
    for (CControlBar* bar : m_arrBars)
    {
        if (!bar)
        {
            cross += rowCross;
            main = rowCross = 0;
            continue;
        }
        if (!bar->IsVisible())
            continue;
        DWORD mode = (horizontal ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK) | LM_COMMIT;
        if (m_bFloating)
            mode = LM_HORZ | LM_MRUWIDTH | LM_COMMIT;
        CSize s = bar->CalcDynamicLayout(-1, mode);
        int x = horizontal ? int(main) : int(cross), y = horizontal ? int(cross) : int(main);
        bar->SetWindowPos(nullptr, x, y, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        main += horizontal ? s.cx : s.cy;
        rowCross = std::max(rowCross, horizontal ? s.cy : s.cx);
    }
}

// The dock bar is sized first, by its rows, and only then are the bars placed inside it. A side
// that holds only hidden bars still takes the normal road, where its rows add up to nothing.
LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam)
{
    if (GetDockedCount() == 0)
    {
        // An empty side takes nothing.
        if (GetStyle() & WS_VISIBLE)
            SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        return 0;
    }
    LRESULT r = CControlBar::OnSizeParent(wParam, lParam);
    LayoutBars();
    return r;
}

// ---- the floating frame -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CWnd)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_NCLBUTTONDBLCLK()
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() = default;

// The frame owns this popup, so the popup stays above it and goes when it goes. The window starts
// hidden at a provisional size; RecalcLayout fits it and FloatControlBar shows it.
BOOL CMiniDockFrameWnd::Create(CFrameWnd* site, DWORD barStyle)
{
    m_pSite = site;
    if (!CreateEx(WS_EX_TOOLWINDOW, nullptr, "",
                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, CRect(0, 0, 100, 40), site,
                  0))
        return FALSE;
    return m_wndDockBar.Create(this, barStyle | CBRS_FLOATING, AFX_IDW_DOCKBAR_FLOAT);
}

// Sizes from the inside out: the rows decide the client size, the caption and edges are added
// around it, and the position stays. Call it after the bar is docked in and marked visible, since
// hidden bars add nothing.
void CMiniDockFrameWnd::RecalcLayout()
{
    if (!m_wndDockBar.m_hWnd)
        return;
    CSize s = m_wndDockBar.CalcFixedLayout(FALSE, TRUE);
    // A least size keeps the frame usable when its bars are hidden or empty.
    s.cx = std::max(s.cx, LONG(30));
    s.cy = std::max(s.cy, LONG(10));
    RECT r{0, 0, s.cx, s.cy};
    ::AdjustWindowRectEx(&r, GetStyle(), FALSE, GetExStyle());
    CRect now;
    GetWindowRect(&now);
    SetWindowPos(nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_wndDockBar.SetWindowPos(nullptr, 0, 0, s.cx, s.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    m_wndDockBar.LayoutBars();
    // The caption is the bar's title.
    for (CControlBar* bar : m_wndDockBar.m_arrBars)
        if (bar)
        {
            CString title;
            bar->GetWindowText(title);
            SetWindowText(title);
            break;
        }
}

void CMiniDockFrameWnd::OnSize(UINT, int, int)
{
    Default();
    // WM_SIZE can arrive while the mini frame is still being created, before the dock bar has a
    // window.
    if (m_wndDockBar.m_hWnd)
        m_wndDockBar.LayoutBars();
}

// Default is not called, since it would destroy the window. The bars stay docked in the hidden
// mini frame, and ShowControlBar can bring both back.
void CMiniDockFrameWnd::OnClose()
{
    // Closing hides the bar; the frame keeps it.
    for (CControlBar* bar : m_wndDockBar.m_arrBars)
        if (bar && m_pSite)
            m_pSite->ShowControlBar(bar, FALSE, FALSE);
    ShowWindow(SW_HIDE);
}

void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT hitTest, CPoint point)
{
    if (hitTest == HTCAPTION && m_pSite)
        for (CControlBar* bar : m_wndDockBar.m_arrBars)
            if (bar)
            {
                // Return at once after this call: the frame destroys this mini frame once the bar
                // has moved, and PostNcDestroy deletes the object along with the array the loop
                // walks.
                m_pSite->DockControlBar(bar, bar->m_nLastDockId);
                return;
            }
    (void)point;
    Default();
}

void CMiniDockFrameWnd::PostNcDestroy()
{
    // The object goes with its window, and the dock bar inside it as a member, so a mini frame has
    // to be made with new.
    delete this;
}

// ---- the frame's side of docking --------------------------------------------------------------

void CFrameWnd::EnableDocking(DWORD dockStyle)
{
    for (int i = 0; i < 4; ++i)
    {
        // A side that already has its dock bar is skipped, so a later call can add sides without
        // doubling any.
        if (!(dockStyle & kDockSides[i]) || GetDlgItem(int(kDockIds[i])))
            continue;
        auto* dock = new CDockBar;
        // From here the dock bar's life is tied to its window: PostNcDestroy deletes it.
        dock->m_bAutoDelete = TRUE;
        if (!dock->Create(this, kDockSides[i], kDockIds[i]))
            delete dock;
    }
}

CDockBar* CFrameWnd::DockBarFor(CControlBar* bar, UINT dockId)
{
    for (CDockBar* dock : m_dockBars)
    {
        if (!::IsWindow(dock->m_hWnd))
            continue;
        UINT id = UINT(dock->GetDlgCtrlID());
        // A given id must match exactly and the bar's allowed sides are not asked. With 0, the
        // first dock bar in creation order whose side the bar allows wins: after one EnableDocking
        // call for all sides, a bar that allows left and right gets left.
        if (dockId ? id == dockId : (bar->m_dwDockStyle & SideOf(id)) != 0)
            return dock;
    }
    return nullptr;
}

// Moves a bar, docked or floating, to a frame side. An id without a dock bar falls back to a side
// the bar allows; if there is none, nothing changes.
void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT)
{
    if (!bar || !bar->m_hWnd)
        return;
    CDockBar* dock = DockBarFor(bar, dockBarId);
    if (!dock)
        dock = DockBarFor(bar, 0);
    if (!dock)
        return;
    // Looked up before the move, because docking overwrites m_pDockBar.
    CDockBar* old = bar->m_pDockBar;
    CMiniDockFrameWnd* mini =
        old && old->m_bFloating ? static_cast<CMiniDockFrameWnd*>(old->GetParent()) : nullptr;
    bar->m_pDockSite = this;
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) ==
        m_listControlBars.end())
        m_listControlBars.push_back(bar);
    dock->DockControlBar(bar);
    // Must wait until the bar has its new parent. Destroying the mini frame destroys its child
    // windows, and the bar would go with them.
    if (mini)
        mini->DestroyWindow();
    RecalcLayout();
}

// Builds a new mini frame around the bar, also when it floats already; the old mini frame is then
// dropped. The frame keeps the bar in its list, so GetControlBar still finds it.
void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point, DWORD style)
{
    if (!bar || !bar->m_hWnd)
        return;
    // The class is looked up at run time, so a frame can supply its own mini frame. A null class
    // or an object of another type leaves the bar where it is.
    CObject* made = m_pFloatingFrameClass ? m_pFloatingFrameClass->CreateObject() : nullptr;
    auto* mini = dynamic_cast<CMiniDockFrameWnd*>(made);
    if (!mini)
    {
        delete made;
        return;
    }
    if (!mini->Create(this, style & CBRS_ALIGN_ANY))
    {
        if (!mini->m_hWnd)
            delete mini;
        return;
    }
    CDockBar* old = bar->m_pDockBar;
    CMiniDockFrameWnd* oldMini =
        old && old->m_bFloating ? static_cast<CMiniDockFrameWnd*>(old->GetParent()) : nullptr;
    bar->m_pDockSite = this;
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) ==
        m_listControlBars.end())
        m_listControlBars.push_back(bar);
    // Docking comes before sizing, since RecalcLayout measures the bar through the dock bar's
    // array and needs the floating flags set by this call.
    mini->m_wndDockBar.DockControlBar(bar);
    mini->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    mini->RecalcLayout();
    // A hidden bar floats into a hidden frame; ShowControlBar shows both later.
    if (bar->GetStyle() & WS_VISIBLE)
        mini->ShowWindow(SW_SHOWNA);
    // As in docking, the old frame may go only after the bar has left it.
    if (oldMini)
        oldMini->DestroyWindow();
    RecalcLayout();
}

// The list comes first because a docked bar is a child of a dock bar, and GetDlgItem searches only
// direct children. The fallback finds the frame's direct children, such as the dock bars
// themselves.
CControlBar* CFrameWnd::GetControlBar(UINT id)
{
    for (CControlBar* bar : m_listControlBars)
        if (bar->m_hWnd && UINT(bar->GetDlgCtrlID()) == id)
            return bar;
    return CWnd::FromHandleAs<CControlBar>(::GetDlgItem(m_hWnd, int(id)));
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay)
{
    if (!bar || !bar->m_hWnd)
        return;
    // The bar's visible bit changes before any layout, as the layouts skip bars without it.
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    if (bar->IsFloating() && bar->m_pDockBar)
    {
        CWnd* mini = bar->m_pDockBar->GetParent();
        // Sized again before it appears, since the size was last worked out without this bar if it
        // was hidden then.
        if (show)
            static_cast<CMiniDockFrameWnd*>(mini)->RecalcLayout();
        mini->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    }
    // With delay set the frame keeps its old layout, and the caller has to run RecalcLayout after
    // its last change.
    if (!delay)
        RecalcLayout();
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Moving the bars can send messages that ask for a layout again; the flag drops such a nested
    // call instead of letting it recurse.
    if (!m_hWnd || m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
    m_bInRecalcLayout = FALSE;
}

// Offers the client area to each child whose id is in range, in z-order, so a child higher in the
// order gets the outer edge. The leftOver child is only noted on the way and gets the remaining
// rectangle at the end, even if its id is in range too.
void CWnd::RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags, LPRECT param,
                          LPCRECT clientIn, BOOL stretch)
{
    AFX_SIZEPARENTPARAMS layout{};
    // A caller can lay out inside a rectangle of its own instead of the whole client area.
    if (clientIn)
        layout.rect = *clientIn;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    layout.bStretch = stretch;
    // A query leaves the handle null: bars that look at it stay put.
    layout.hDWP = flags == reposQuery ? nullptr : &layout;
    HWND leftOverWnd = nullptr;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        UINT id = UINT(::GetDlgCtrlID(child));
        if (id == leftOver)
            leftOverWnd = child;
        else if (id >= first && id <= last && flags != reposQuery)
            ::SendMessageA(child, WM_SIZEPARENT, 0, LPARAM(&layout));
        else if (id >= first && id <= last)
        {
            // A query only measures: bars keep their places.
            RECT saved;
            ::GetWindowRect(child, &saved);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&saved), 2);
            ::SendMessageA(child, WM_SIZEPARENT, 0, LPARAM(&layout));
            ::SetWindowPos(child, nullptr, saved.left, saved.top, saved.right - saved.left,
                           saved.bottom - saved.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (flags == reposQuery)
    {
        // With stretch a query returns the room the bars would leave; without it, a rectangle at
        // 0,0 as large as the sum of the bars' sizes.
        if (param)
        {
            if (stretch)
                *param = layout.rect;
            else
                *param = RECT{0, 0, layout.sizeTotal.cx, layout.sizeTotal.cy};
        }
        return;
    }
    if (param && flags == reposExtra)
    {
        // Here param holds four margins, not a rectangle. Margins of 2 turn 0,28,800,580 into
        // 2,30,798,578.
        layout.rect.left += param->left;
        layout.rect.top += param->top;
        layout.rect.right -= param->right;
        layout.rect.bottom -= param->bottom;
    }
    if (leftOverWnd)
        ::SetWindowPos(leftOverWnd, nullptr, layout.rect.left, layout.rect.top,
                       layout.rect.right - layout.rect.left, layout.rect.bottom - layout.rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- tool bars ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_LBUTTONDBLCLK()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CToolBar::CToolBar()
{
    m_cxLeftBorder = 2;
    m_cxRightBorder = 2;
    m_cyTopBorder = 2;
    m_cyBottomBorder = 2;
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect, UINT id)
{
    // The flags and the site are in place before the window is made, because the creation handler
    // and the layout read them.
    m_dwStyle = style & CBRS_ALL;
    if (parent && parent->IsFrameWnd())
        m_pDockSite = static_cast<CFrameWnd*>(parent);
    // The CCS flags stop the control from placing and sizing itself in its parent, which would
    // work against the dock bar's layout.
    DWORD window = (style & ~CBRS_ALL) | ctrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NORESIZE;
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAME, "Toolbar", window | WS_CHILD, CRect(0, 0, 100, 30),
                        parent, id))
        return FALSE;
    // The control needs the size of TBBUTTON before it gets its first button.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    // Moves the first button past the left border and the grip: 2 + 6 = 8 with the default border.
    SendMessage(TB_SETINDENT, WPARAM(m_cxLeftBorder + ((m_dwStyle & CBRS_GRIPPER) ? 6 : 0)));
    // Sizes set before the window existed were only stored; this sends them to the control.
    SetSizes(m_sizeButton, m_sizeImage);
    return TRUE;
}

int CToolBar::OnCreate(LPCREATESTRUCT cs)
{
    return CControlBar::OnCreate(cs);
}

void CToolBar::OnDestroy()
{
    // The control must let go of the image list before the list is deleted.
    SendMessage(TB_SETIMAGELIST, 0, 0);
    m_images.DeleteImageList();
    if (m_hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
    m_hbmImageWell = nullptr;
    CControlBar::OnDestroy();
}

void CToolBar::OnLButtonDblClk(UINT flags, CPoint point)
{
    POINT p = point;
    // TB_HITTEST gives an index of 0 or more on a button, where the double click belongs to the
    // control. On a separator or empty space the result is negative, and the base class docks or
    // floats the bar.
    if (SendMessage(TB_HITTEST, 0, LPARAM(&p)) >= 0)
    {
        Default();
        return;
    }
    CControlBar::OnLButtonDblClk(flags, point);
}

void CToolBar::OnPaint()
{
    // The control paints first, which also validates the window. The grip is then drawn over the
    // result through a plain window DC, since the paint cycle is over.
    Default();
    HDC dc = ::GetDC(m_hWnd);
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    DrawBorders(dc, r);
    ::ReleaseDC(m_hWnd, dc);
}

BOOL CToolBar::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CToolBar::OnNcPaint()
{
    Default();
}

// Usable before the window exists; CreateEx sends the stored sizes later.
void CToolBar::SetSizes(SIZE button, SIZE image)
{
    m_sizeButton = button;
    m_sizeImage = image;
    if (m_hWnd)
    {
        SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(image.cx, image.cy));
        SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(button.cx, button.cy));
        Invalidate();
    }
}

void CToolBar::SetHeight(int height)
{
    // The height is that of the whole bar: with the default borders of 2, a height of 30 makes
    // buttons 26 high.
    m_sizeButton.cy = height - m_cyTopBorder - m_cyBottomBorder;
    SetSizes(m_sizeButton, m_sizeImage);
}

BOOL CToolBar::LoadToolBar(UINT id)
{
    return LoadToolBar(MAKEINTRESOURCE(id));
}

// Reads a tool bar resource: four words with the version, image width, image height and item
// count, then one command id per item. The bitmap of the same name supplies the images.
BOOL CToolBar::LoadToolBar(LPCSTR name)
{
    HINSTANCE module = AfxFindResourceHandle(name, RT_TOOLBAR);
    HRSRC res = ::FindResourceA(module, name, RT_TOOLBAR);
    if (!res)
        return FALSE;
    HGLOBAL data = ::LoadResource(module, res);
    auto* words = static_cast<const WORD*>(::LockResource(data));
    DWORD size = ::SizeofResource(module, res);
    if (!words || size < 8 || words[0] != 1)
        return FALSE;
    int count = words[3];
    // Checked before the ids are read: 8 bytes of header and 2 for each id, so 5 items need 18
    // bytes.
    if (size < DWORD(8 + 2 * count))
        return FALSE;
    std::vector<UINT> ids(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        ids[size_t(i)] = words[4 + i];
    // A button is 7 larger than its image both ways, so 16 by 15 images give 23 by 22 buttons.
    // This must precede LoadBitmap, which cuts the bitmap by the image width.
    SetSizes(CSize(words[1] + 7, words[2] + 7), CSize(words[1], words[2]));
    if (!SetButtons(ids.data(), count))
        return FALSE;
    return LoadBitmap(name);
}

BOOL CToolBar::LoadBitmap(UINT id)
{
    return LoadBitmap(MAKEINTRESOURCE(id));
}

// Cuts the bitmap into images of the current width, with light grey as the transparent colour. If
// loading fails, the old images stay in use.
BOOL CToolBar::LoadBitmap(LPCSTR name)
{
    HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
    HIMAGELIST list =
        ImageList_LoadImageA(module, name, m_sizeImage.cx, 4, RGB(192, 192, 192), IMAGE_BITMAP, 0);
    if (!list)
        return FALSE;
    // The old list is detached before it is deleted, so the control never holds a dead handle.
    // m_images owns the new one.
    SendMessage(TB_SETIMAGELIST, 0, 0);
    m_images.DeleteImageList();
    m_images.Attach(list);
    SendMessage(TB_SETIMAGELIST, 0, LPARAM(list));
    return TRUE;
}

// Replaces all buttons. A null id array makes every item a separator, which SetButtonInfo can turn
// into buttons later.
BOOL CToolBar::SetButtons(const UINT* ids, int count)
{
    while (SendMessage(TB_BUTTONCOUNT) > 0)
        SendMessage(TB_DELETEBUTTON, 0);
    // Separators use up no image: for a button, a separator and a button the images are 0 and 1,
    // so the bitmap holds pictures for real buttons only.
    int image = 0;
    for (int i = 0; i < count; ++i)
    {
        TBBUTTON b{};
        b.iString = -1;
        if (ids && ids[i] != ID_SEPARATOR)
        {
            b.idCommand = int(ids[i]);
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = TBSTYLE_BUTTON;
            b.iBitmap = image++;
        }
        else
        {
            b.fsStyle = TBSTYLE_SEP;
            // For a separator this field is its width in pixels, and Widths reads it back as such.
            b.iBitmap = 6;
        }
        if (!SendMessage(TB_ADDBUTTONSA, 1, LPARAM(&b)))
            return FALSE;
    }
    m_nCount = count;
    return TRUE;
}

int CToolBar::CommandToIndex(UINT id) const
{
    return int(::SendMessageA(m_hWnd, TB_COMMANDTOINDEX, id, 0));
}

UINT CToolBar::GetItemID(int index) const
{
    // Cleared first, so an index the control does not know gives id 0.
    TBBUTTON b{};
    ::SendMessageA(m_hWnd, TB_GETBUTTON, WPARAM(index), LPARAM(&b));
    return UINT(b.idCommand);
}

void CToolBar::GetItemRect(int index, LPRECT rect) const
{
    ::SendMessageA(m_hWnd, TB_GETITEMRECT, WPARAM(index), LPARAM(rect));
}

// Packs the style in the low word and the state in the high word; an enabled separator, style 1
// and state 4, gives 0x00040001. SetButtonStyle takes the same form.
UINT CToolBar::GetButtonStyle(int index) const
{
    TBBUTTON b{};
    ::SendMessageA(m_hWnd, TB_GETBUTTON, WPARAM(index), LPARAM(&b));
    return UINT(b.fsStyle) | (UINT(b.fsState) << 16);
}

// Style and state are both replaced. A value with an empty high word clears every state bit, the
// enabled one included, so start from GetButtonStyle to change one part.
void CToolBar::SetButtonStyle(int index, UINT style)
{
    TBBUTTONINFOA bi{};
    bi.cbSize = sizeof bi;
    bi.dwMask = TBIF_BYINDEX | TBIF_STYLE | TBIF_STATE;
    bi.fsStyle = BYTE(style);
    bi.fsState = BYTE(style >> 16);
    SendMessage(TB_SETBUTTONINFOA, WPARAM(index), LPARAM(&bi));
}

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const
{
    TBBUTTON b{};
    ::SendMessageA(m_hWnd, TB_GETBUTTON, WPARAM(index), LPARAM(&b));
    id = UINT(b.idCommand);
    style = UINT(b.fsStyle) | (UINT(b.fsState) << 16);
    image = b.iBitmap;
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image)
{
    TBBUTTONINFOA bi{};
    bi.cbSize = sizeof bi;
    // All four parts are written at once; read them with GetButtonInfo first to keep those that
    // should not change.
    bi.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE | TBIF_STATE | TBIF_IMAGE;
    bi.idCommand = int(id);
    bi.fsStyle = BYTE(style);
    bi.fsState = BYTE(style >> 16);
    bi.iImage = image;
    SendMessage(TB_SETBUTTONINFOA, WPARAM(index), LPARAM(&bi));
}

BOOL CToolBar::SetButtonText(int index, LPCSTR text)
{
    TBBUTTONINFOA bi{};
    bi.cbSize = sizeof bi;
    bi.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    bi.pszText = const_cast<LPSTR>(text);
    return BOOL(SendMessage(TB_SETBUTTONINFOA, WPARAM(index), LPARAM(&bi)));
}

CString CToolBar::GetButtonText(int index) const
{
    char buffer[256] = {};
    TBBUTTONINFOA bi{};
    bi.cbSize = sizeof bi;
    bi.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    bi.pszText = buffer;
    bi.cchText = sizeof buffer;
    ::SendMessageA(m_hWnd, TB_GETBUTTONINFOA, WPARAM(index), LPARAM(&bi));
    return CString(buffer);
}

CToolBarCtrl& CToolBar::GetToolBarCtrl() const
{
    return *CWnd::FromHandleAs<CToolBarCtrl>(m_hWnd);
}

// Gives the command id, not the index, of the button under the point, since the fly-by prompt uses
// the result as a message id. Separators and buttons with command 0 count as no hit.
INT_PTR CToolBar::OnToolHitTest(CPoint point, TOOLINFOA* info) const
{
    int count = int(::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        TBBUTTON b{};
        RECT r{};
        ::SendMessageA(m_hWnd, TB_GETBUTTON, WPARAM(i), LPARAM(&b));
        if (!::SendMessageA(m_hWnd, TB_GETITEMRECT, WPARAM(i), LPARAM(&r)) ||
            !::PtInRect(&r, point) || (b.fsStyle & TBSTYLE_SEP))
            continue;
        if (info)
        {
            info->hwnd = m_hWnd;
            info->uId = UINT_PTR(b.idCommand);
            info->rect = r;
            // The tip text is not supplied here; the tool tip asks for it by a notification when
            // it shows.
            info->lpszText = LPSTR_TEXTCALLBACK;
        }
        return b.idCommand ? b.idCommand : -1;
    }
    return -1;
}

// Hidden buttons get an entry too, so the indexes match those of the button array.
std::vector<int> CToolBar::Widths(TBBUTTON* buttons, int count) const
{
    std::vector<int> w(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        w[size_t(i)] =
            (buttons[i].fsStyle & TBSTYLE_SEP) ? buttons[i].iBitmap : int(m_sizeButton.cx);
    return w;
}

// Works out the size the buttons take with their present wrap flags; a flagged item is the last in
// its row. A wrapped separator becomes a gap between rows. With buttons of 23 by 22, A, B, a
// wrapped separator 6 wide and C give 46 by 50: two buttons across, and 22 + 6 + 22 down.
CSize CToolBar::CalcSize(TBBUTTON* buttons, int count)
{
    CSize size(0, 0);
    int x = 0, y = 0;
    std::vector<int> w = Widths(buttons, count);
    int height = m_sizeButton.cy;
    for (int i = 0; i < count; ++i)
    {
        const TBBUTTON& b = buttons[i];
        if (b.fsState & TBSTATE_HIDDEN)
            continue;
        bool sep = (b.fsStyle & TBSTYLE_SEP) != 0;
        if (sep && (b.fsState & TBSTATE_WRAP))
            size.cy = std::max(size.cy, LONG(y + height + w[size_t(i)]));
        else if (sep)
            size.cx = std::max(size.cx, LONG(x + w[size_t(i)]));
        else
        {
            size.cx = std::max(size.cx, LONG(x + w[size_t(i)]));
            size.cy = std::max(size.cy, LONG(y + height));
        }
        x += w[size_t(i)];
        if (b.fsState & TBSTATE_WRAP)
        {
            x = 0;
            y += height + (sep ? w[size_t(i)] : 0);
        }
    }
    return size;
}

// Sets wrap flags so that rows fit the width, and returns the number of rows. It changes only the
// array it is given, not the control. A width of 0 puts each button on a row of its own, and 32767
// makes one row. For a width of 50 with buttons of 23, A, B, a separator of 6, C and D reach 52 at
// the separator, so the break falls there and C and D make the second row.
int CToolBar::WrapToolBar(TBBUTTON* buttons, int count, int width)
{
    std::vector<int> w = Widths(buttons, count);
    int rows = 1, x = 0;
    for (int i = 0; i < count; ++i)
        buttons[i].fsState &= ~TBSTATE_WRAP;
    for (int i = 0; i < count; ++i)
    {
        if (buttons[i].fsState & TBSTATE_HIDDEN)
            continue;
        x += w[size_t(i)];
        if (x <= width)
            continue;
        int wrapAt = -1;
        // A plain separator back to the last wrap...
        for (int j = i; j >= 0 && !(buttons[j].fsState & TBSTATE_WRAP); --j)
            if ((buttons[j].fsStyle & TBSTYLE_SEP) && buttons[j].idCommand == 0 &&
                !(buttons[j].fsState & TBSTATE_HIDDEN))
            {
                wrapAt = j;
                break;
            }
        // ...else the button before, unless hidden or a place holder.
        if (wrapAt < 0)
            for (int j = i - 1; j >= 0 && !(buttons[j].fsState & TBSTATE_WRAP); --j)
            {
                bool holder = (buttons[j].fsStyle & TBSTYLE_SEP) && buttons[j].idCommand != 0;
                if (!(buttons[j].fsState & TBSTATE_HIDDEN) && !holder)
                {
                    wrapAt = j;
                    break;
                }
            }
        // An item too wide for the row has nothing before it to break at, so it stays and sticks
        // out. This also lets a width of 0 come to an end.
        if (wrapAt < 0)
            continue;
        buttons[wrapAt].fsState |= TBSTATE_WRAP;
        ++rows;
        x = 0;
        // Goes back to just after the break, since the items between it and the overflow now start
        // the new row. The searches above stop at the last wrap, so each break lies further on.
        i = wrapAt;
    }
    return rows;
}

// Wraps to fit a length: a width, or a height when vertical is set. For a width it finds the
// narrowest bar with the same number of rows. Six buttons of 23 at a length of 100 make two rows
// of four and two; the result is 69, with three in each.
void CToolBar::SizeToolBar(TBBUTTON* buttons, int count, int length, BOOL vertical)
{
    if (!vertical)
    {
        int rows = WrapToolBar(buttons, count, length);
        // If a width of 0 gives as many rows, the buttons are as narrow as they can be and there
        // is nothing to search.
        if (rows != WrapToolBar(buttons, count, 0))
        {
            int lo = 0, hi = length;
            while (true)
            {
                // Throughout the search hi gives the wanted rows and lo does not. Once they are
                // neighbours mid equals lo, and hi is the answer. The flags hold the last trial,
                // so hi has to be wrapped again.
                int mid = (lo + hi) / 2;
                if (WrapToolBar(buttons, count, mid) == rows)
                    hi = mid;
                else if (lo == mid)
                {
                    WrapToolBar(buttons, count, hi);
                    break;
                }
                else
                    lo = mid;
            }
        }
        WrapToolBar(buttons, count, int(CalcSize(buttons, count).cx));
        return;
    }
    // The height search runs between the narrowest layout, a column, and the widest, a single row.
    // Six buttons of 23 by 22 with a length of 70 go from 138 by 22 over 69 by 44 to 46 by 66; the
    // next try is the full column, 132 high, so 46 by 66 stays.
    WrapToolBar(buttons, count, 0);
    CSize small = CalcSize(buttons, count);
    WrapToolBar(buttons, count, 32767);
    CSize large = CalcSize(buttons, count);
    while (small.cx < large.cx)
    {
        int mid = int(small.cx + large.cx) / 2;
        WrapToolBar(buttons, count, mid);
        CSize s = CalcSize(buttons, count);
        if (s.cy > length)
        {
            // No progress on the tall side means no layout lies between the two, so the last one
            // that fitted is restored.
            if (s == small)
            {
                WrapToolBar(buttons, count, int(large.cx));
                break;
            }
            small = s;
        }
        else if (s.cy < length)
        {
            if (s == large)
                break;
            large = s;
        }
        else
            break;
    }
}

CSize CToolBar::CalcLayout(DWORD mode, int length)
{
    CSize result(0, 0);
    int count = int(SendMessage(TB_BUTTONCOUNT));
    if (count > 0)
    {
        // The layout is tried on copies, so a pure size query leaves the control's buttons alone.
        std::vector<TBBUTTON> b(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            SendMessage(TB_GETBUTTON, WPARAM(i), LPARAM(&b[size_t(i)]));
        // A fixed-size bar keeps the wraps its buttons already have. Otherwise the mode picks the
        // width: the remembered one when floating, one row on a horizontal side, one column on a
        // vertical side.
        if (!(m_dwStyle & CBRS_SIZE_FIXED))
        {
            bool dynamic = (m_dwStyle & CBRS_SIZE_DYNAMIC) != 0;
            if (dynamic && (mode & LM_MRUWIDTH))
                SizeToolBar(b.data(), count, m_nMRUWidth);
            else if (dynamic && (mode & LM_HORZDOCK))
                SizeToolBar(b.data(), count, 32767);
            else if (dynamic && (mode & LM_VERTDOCK))
                SizeToolBar(b.data(), count, 0);
            else if (dynamic && length != -1)
            {
                CRect inside(0, 0, 0, 0);
                CalcInsideRect(inside, (mode & LM_HORZ) != 0);
                bool vertical = (mode & LM_LENGTHY) != 0;
                SizeToolBar(b.data(), count,
                            length + (vertical ? -inside.Height() : -inside.Width()), vertical);
            }
            else if (dynamic && (m_dwStyle & CBRS_FLOATING))
                SizeToolBar(b.data(), count, m_nMRUWidth);
            else
                SizeToolBar(b.data(), count, (mode & LM_HORZ) ? 32767 : 0);
        }
        result = CalcSize(b.data(), count);
        if (mode & LM_COMMIT)
        {
            // Kept without borders, as SizeToolBar expects it, so the next LM_MRUWIDTH layout
            // comes out the same.
            if ((m_dwStyle & CBRS_FLOATING) && (m_dwStyle & CBRS_SIZE_DYNAMIC))
                m_nMRUWidth = int(result.cx);
            for (int i = 0; i < count; ++i)
            {
                int state = int(SendMessage(TB_GETSTATE, WPARAM(b[size_t(i)].idCommand)));
                // TB_SETSTATE finds a button by its command id, so items with id 0, such as plain
                // separators, have their wrap flag set by index instead.
                if (b[size_t(i)].idCommand == 0 || state < 0)
                {
                    TBBUTTONINFOA bi{};
                    bi.cbSize = sizeof bi;
                    bi.dwMask = TBIF_BYINDEX | TBIF_STATE;
                    bi.fsState = b[size_t(i)].fsState;
                    SendMessage(TB_SETBUTTONINFOA, WPARAM(i), LPARAM(&bi));
                }
                else
                    SendMessage(TB_SETSTATE, WPARAM(b[size_t(i)].idCommand),
                                MAKELPARAM(b[size_t(i)].fsState, 0));
            }
        }
    }
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, (mode & LM_HORZ) != 0);
    // The inside of an empty rectangle is negative, so subtracting adds the borders: 46 by 50
    // becomes 56 by 54 on a horizontal bar with a grip.
    result.cx -= inside.Width();
    result.cy -= inside.Height();
    CSize fixed = CControlBar::CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
    result.cx = std::max(result.cx, fixed.cx);
    result.cy = std::max(result.cy, fixed.cy);
    return result;
}

CSize CToolBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    return CalcLayout((stretch ? LM_STRETCH : 0) | (horizontal ? LM_HORZ : 0));
}

CSize CToolBar::CalcDynamicLayout(int length, DWORD mode)
{
    // A plain question about a docked size takes the simple road. LayoutBars asks again with
    // LM_COMMIT and goes through CalcLayout; for a docked bar both use 32767 or 0 as the wrap
    // width, so the sizes agree.
    if (length == -1 && !(mode & LM_MRUWIDTH) && !(mode & LM_COMMIT) &&
        (mode & (LM_HORZDOCK | LM_VERTDOCK)))
        return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZDOCK) != 0);
    return CalcLayout(mode, length);
}

// ---- dialog bars --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

namespace
{
INT_PTR CALLBACK DialogBarProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}
} // namespace

CDialogBar::CDialogBar()
{
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
}

CDialogBar::~CDialogBar()
{
    // The window goes while the object is still a CDialogBar. Destroying it also takes the bar out
    // of the frame's lists.
    DestroyWindow();
}

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id)
{
    return Create(parent, MAKEINTRESOURCE(templateId), style, id);
}

BOOL CDialogBar::Create(CWnd* parent, LPCSTR templateName, UINT style, UINT id)
{
    // An object holds one window, so a second Create is refused until the first is gone.
    if (m_hWnd || !parent || !templateName)
        return FALSE;
    HINSTANCE module = AfxFindResourceHandle(templateName, RT_DIALOG);
    HRSRC resource = ::FindResourceA(module, templateName, RT_DIALOG);
    auto* dialogTemplate =
        resource ? static_cast<LPCDLGTEMPLATE>(::LockResource(::LoadResource(module, resource)))
                 : nullptr;
    if (!dialogTemplate)
        return FALSE;
    m_dwStyle = style & CBRS_ALL;
    HWND hwnd;
    bool attached;
    {
        AfxWindowCreation creation(this);
        hwnd =
            ::CreateDialogIndirectParamA(module, dialogTemplate, parent->m_hWnd, &DialogBarProc, 0);
        attached = creation.Attached(this);
    }
    if (!hwnd)
        return FALSE;
    // When creation did not tie the new window to this object, subclassing does it now, so the
    // bar's handlers see its messages.
    if (!attached)
        SubclassWindow(hwnd);
    // A template may describe a popup. The popup bit must be cleared and the child bit set before
    // SetParent, which does not change these styles itself.
    const DWORD window = (style & ~CBRS_ALL) | WS_CHILD;
    ::SetWindowLongA(hwnd, GWL_STYLE,
                     LONG((::GetWindowLongA(hwnd, GWL_STYLE) & ~WS_POPUP) | window));
    if (::GetParent(hwnd) != parent->m_hWnd)
        ::SetParent(hwnd, parent->m_hWnd);
    ::SetWindowLongPtrA(hwnd, GWLP_ID, LONG_PTR(id));
    CRect r;
    ::GetWindowRect(hwnd, &r);
    // The size the template gives in pixels becomes the bar's natural size, and CalcFixedLayout
    // reports it from then on.
    m_sizeDefault = r.Size();
    if (parent->IsFrameWnd())
        m_pDockSite = static_cast<CFrameWnd*>(parent);
    if (window & WS_VISIBLE)
        ::ShowWindow(hwnd, SW_SHOWNA);
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    // Only the length stretches; the thickness stays that of the template.
    if (!stretch)
        return m_sizeDefault;
    return horizontal ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
}

// ---- the status bar ----

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_MESSAGE(WM_GETTEXT, OnGetText)
END_MESSAGE_MAP()

namespace
{
/// How often the keyboard indicators look at their keys.
constexpr UINT kIndicatorTimer = 0xE001, kIndicatorPeriodMs = 250;
constexpr int kPaneGap = 2, kPanePadding = 8, kStatusHeight = 20;
} // namespace

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    m_dwStyle = style & CBRS_ALL;
    if (parent && parent->IsFrameWnd())
        m_pDockSite = static_cast<CFrameWnd*>(parent);
    // The window is made with a provisional width; the frame's layout gives it the real one.
    DWORD window = (style & ~DWORD(CBRS_ALL)) | WS_CHILD | WS_CLIPSIBLINGS;
    if (!CreateEx(0, nullptr, "Status", window, CRect(0, 0, 100, kStatusHeight), parent, id))
        return FALSE;
    // A status bar is never docked, so it joins the frame's list here. The search keeps a bar that
    // is already listed from being entered twice.
    if (m_pDockSite &&
        std::find(m_pDockSite->m_listControlBars.begin(), m_pDockSite->m_listControlBars.end(),
                  this) == m_pDockSite->m_listControlBars.end())
        m_pDockSite->m_listControlBars.push_back(this);
    return TRUE;
}

int CStatusBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CControlBar::OnCreate(cs) == -1)
        return -1;
    // The timer lets the bar notice lock keys pressed while another window has the focus, as it
    // gets no key messages itself.
    SetTimer(kIndicatorTimer, kIndicatorPeriodMs, nullptr);
    return 0;
}

void CStatusBar::OnDestroy()
{
    KillTimer(kIndicatorTimer);
    CControlBar::OnDestroy();
}

// Replaces all panes and their texts; a negative count leaves none. An indicator is as wide as its
// full label plus the padding, so its width stays the same while its key is off and it shows
// nothing.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    m_panes.assign(size_t(std::max(count, 0)), Pane{});
    HDC dc = ::GetDC(m_hWnd);
    // The font must be the one OnPaint uses, or the widths would not fit the drawn text.
    HGDIOBJ old = dc ? ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT)) : nullptr;
    for (int i = 0; i < count; ++i)
    {
        Pane& pane = m_panes[size_t(i)];
        pane.id = ids ? ids[i] : ID_SEPARATOR;
        if (pane.id != ID_SEPARATOR)
        {
            CString label;
            label.LoadString(pane.id);
            SIZE extent{0, 0};
            if (dc)
                ::GetTextExtentPoint32A(dc, label, label.GetLength(), &extent);
            pane.width = int(extent.cx) + kPanePadding;
        }
    }
    if (dc)
    {
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    if (!m_panes.empty() && m_panes.front().id == ID_SEPARATOR)
        m_panes.front().text.LoadString(AFX_IDS_IDLEMESSAGE);
    Invalidate();
    return TRUE;
}

// With several panes of one id, as with separators, the first is found.
int CStatusBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id)
            return int(i);
    return -1;
}

UINT CStatusBar::GetItemID(int index) const
{
    return index >= 0 && size_t(index) < m_panes.size() ? m_panes[size_t(index)].id : 0;
}

BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL update)
{
    if (index < 0 || size_t(index) >= m_panes.size())
        return FALSE;
    // A null text empties the pane. Without update the text is stored but shows only at the next
    // repaint.
    m_panes[size_t(index)].text = text ? text : "";
    if (update && m_hWnd)
    {
        RECT r;
        GetItemRect(index, &r);
        InvalidateRect(&r);
    }
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const
{
    return index >= 0 && size_t(index) < m_panes.size() ? m_panes[size_t(index)].text : CString();
}

// An unknown index gives an empty rectangle. In a client area of 400 by 20 with fixed panes 40 and
// 50 wide, the last runs from 348 to 398, the one before from 306 to 346, and the first fills 2 to
// 304.
void CStatusBar::GetItemRect(int index, LPRECT rect) const
{
    RECT client{0, 0, 0, 0};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    // The fixed panes from the right, the first taking what is left.
    int right = int(client.right) - kPaneGap;
    *rect = RECT{0, 0, 0, 0};
    for (int i = int(m_panes.size()) - 1; i >= 0; --i)
    {
        const int left = i == 0 ? kPaneGap : right - m_panes[size_t(i)].width;
        if (i == index)
        {
            *rect = RECT{LONG(left), LONG(kPaneGap), LONG(std::max(left, right)),
                         LONG(client.bottom - kPaneGap)};
            return;
        }
        right = left - kPaneGap;
    }
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    // Asks for the full width whatever the arguments say; OnSizeParent cuts it to the room there
    // is.
    return CSize(32767, kStatusHeight);
}

// A lock key pane takes its label from its id and shows it only while the low bit of the key
// state, the toggle, is set. Text given to such a pane by SetPaneText does not show.
CString CStatusBar::IndicatorText(const Pane& pane) const
{
    const int key = pane.id == ID_INDICATOR_CAPS   ? VK_CAPITAL
                    : pane.id == ID_INDICATOR_NUM  ? VK_NUMLOCK
                    : pane.id == ID_INDICATOR_SCRL ? VK_SCROLL
                                                   : 0;
    if (!key)
        return pane.text;
    CString label;
    if (::GetKeyState(key) & 1)
        label.LoadString(pane.id);
    return label;
}

void CStatusBar::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    // The old font goes back before the DC is released, and the stock font needs no deleting.
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    for (size_t i = 0; i < m_panes.size(); ++i)
    {
        RECT r;
        GetItemRect(int(i), &r);
        ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        RECT text = r;
        ::InflateRect(&text, -kPaneGap, 0);
        const CString shown = IndicatorText(m_panes[i]);
        ::DrawTextA(dc, shown, shown.GetLength(), &text,
                    DT_SINGLELINE | DT_VCENTER | (i == 0 ? DT_LEFT : DT_CENTER));
    }
    ::SelectObject(dc, old);
    ::EndPaint(m_hWnd, &ps);
}

void CStatusBar::OnTimer(UINT_PTR id)
{
    if (id != kIndicatorTimer)
        return;
    // Repaints an indicator whose key has changed since it was drawn.
    const SHORT keys =
        SHORT((::GetKeyState(VK_CAPITAL) & 1) | (::GetKeyState(VK_NUMLOCK) & 1) << 1 |
              (::GetKeyState(VK_SCROLL) & 1) << 2);
    // The three toggles are packed into bits 0 to 2, so caps lock and scroll lock together give 5.
    // Comparing with the last value avoids a repaint on every tick.
    if (keys != m_keys)
    {
        m_keys = keys;
        Invalidate();
    }
}

// The first pane serves as the window's text, so setting the window text changes the message
// shown. Without panes there is nowhere to put it, and the call reports failure.
LRESULT CStatusBar::OnSetText(WPARAM, LPARAM text)
{
    if (m_panes.empty())
        return FALSE;
    SetPaneText(0, reinterpret_cast<LPCSTR>(text));
    return TRUE;
}

LRESULT CStatusBar::OnGetText(WPARAM size, LPARAM text)
{
    const CString pane = GetPaneText(0);
    auto* out = reinterpret_cast<char*>(text);
    // A size of 0 has to be turned away before size - 1 is worked out, which would wrap round to a
    // huge count.
    if (!out || size == 0)
        return 0;
    // Leaves room for the end mark: with a size of 5, "Ready" is copied as "Read" and the result
    // is 4, the count without the mark.
    const size_t n = std::min(size_t(pane.GetLength()), size_t(size) - 1);
    std::memcpy(out, LPCSTR(pane), n);
    out[n] = '\0';
    return LRESULT(n);
}
