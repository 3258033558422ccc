/*
 * Makes and arranges the dock bars round the main frame and lets two of them scroll under the
 * mouse. Create makes the child controls at a placeholder rectangle, and LayoutBar later gives
 * them their real places. For the top and left bars LayoutBar also works out m_extent, the length
 * that isScrollable and DragTo compare with the inner length. A drag passes from WindowProc to
 * DragTo, which changes m_offset and has the children laid out again. Pointers to these bars held
 * by MsgBox and the properties editor are cleared on WM_DESTROY.
 */
#include "app/frame/MainToolBars.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/PropertiesEditor.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/windows_ui.h"

#include <algorithm>

namespace
{
/// Where the controls are made before the first layout.
const CRect kPlaceholder(5, 5, 10, 10);
constexpr UINT kToolBarId = 59392;
// The two CCS styles stop a status control from moving to its parent's edge and choosing its own
// size; six of them share one parent, and LayoutBar sets their rectangles.
constexpr DWORD kStatusStyle = WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE;

// The pictures of the frame's own tool bars, 16 by 15 each, found by the
// bars' titles while the library is loaded.
constexpr int kMainBarImageWidth = 16, kMainBarImageHeight = 15;
GToolBarIL gMainBarsControlPanelImages(&g_hAppModule, IDS_TOOLBAR_CONTROL_PANEL,
                                       GToolBarImages(kMainBarImageWidth, kMainBarImageHeight,
                                                      IDB_TOOLBAR_CONTROL_PANEL));
GToolBarIL gMainBarsMainFrameImages(&g_hAppModule, IDS_TOOLBAR_MAIN_FRAME,
                                    GToolBarImages(kMainBarImageWidth, kMainBarImageHeight,
                                                   IDB_TOOLBAR_MAIN_FRAME));
GToolBarIL gMainBarsToolPaletteImages(&g_hAppModule, IDS_TOOLBAR_TOOL_PALETTE,
                                      GToolBarImages(kMainBarImageWidth, kMainBarImageHeight,
                                                     IDB_TOOLBAR_TOOL_PALETTE));
// The skeleton-line and landscape editors' bars.
GToolBarIL gMainBarsSkeletonLineImages(&g_hAppModule, IDS_TOOLBAR_SKELETON_LINE,
                                       GToolBarImages(kMainBarImageWidth, kMainBarImageHeight,
                                                      IDB_TOOLBAR_SKELETON_LINE));
GToolBarIL gMainBarsLandscapeImages(&g_hAppModule, IDS_TOOLBAR_LANDSCAPE,
                                    GToolBarImages(kMainBarImageWidth, kMainBarImageHeight,
                                                   IDB_TOOLBAR_LANDSCAPE));
// The plant bar's pictures go to its actions; kept by the library, the
// strip only leaves the registry once its pictures are given.
GToolBarIL gMainBarsPlantActionImages(&g_hAppModule, IDS_TOOLBAR_PLANT,
                                      GToolBarImages(kMainBarImageWidth, kMainBarImageHeight,
                                                     IDB_TOOLBAR_PLANT),
                                      true, GActionToolBarLoader::kActionStripKey);
// The frame's own bars' pictures go to their actions too, so the manager's
// bars ("Main", "Viewports", "Windows"...) show them; the page help has a
// picture of its own for the "Object" bar.
GToolBarIL gMainBarsControlPanelActionImages(&g_hAppModule, IDS_TOOLBAR_CONTROL_PANEL,
                                             GToolBarImages(kMainBarImageWidth, kMainBarImageHeight,
                                                            IDB_TOOLBAR_CONTROL_PANEL),
                                             true, GActionToolBarLoader::kActionStripKey);
GToolBarIL gMainBarsMainFrameActionImages(&g_hAppModule, IDS_TOOLBAR_MAIN_FRAME,
                                          GToolBarImages(kMainBarImageWidth, kMainBarImageHeight,
                                                         IDB_TOOLBAR_MAIN_FRAME),
                                          true, GActionToolBarLoader::kActionStripKey);
GToolBarIL gMainBarsToolPaletteActionImages(&g_hAppModule, IDS_TOOLBAR_TOOL_PALETTE,
                                            GToolBarImages(kMainBarImageWidth, kMainBarImageHeight,
                                                           IDB_TOOLBAR_TOOL_PALETTE),
                                            true, GActionToolBarLoader::kActionStripKey);
GToolBarIL gMainBarsPageHelpActionImages(&g_hAppModule, GString("Object;PEPageHelpCommand"),
                                         GToolBarImages(kMainBarImageWidth, kMainBarImageHeight,
                                                        IDB_PE_PAGE_HELP),
                                         true, GActionToolBarLoader::kActionStripKey);

void Place(CWnd& wnd, const CRect& r, bool show = true)
{
    if (!wnd.GetSafeHwnd())
        return;
    wnd.SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}
} // namespace

// Cuts a movement so that, added to the offset, it keeps the offset between inner - extent and 0.
// It expects buttons longer than the bar; WindowProc starts a drag only then.
int AllowedScroll(int offset, int movement, int inner, int extent)
{
    // Towards the end: with inner 100, extent 160 and offset -40, a movement of -30 is cut to -20,
    // and the offset stops at -60, where the end of the buttons meets the edge.
    if (movement < 0)
        return std::max(movement, inner - extent - offset);
    // Back towards the start: from offset -40 a movement of 50 is cut to 40, so the offset stops
    // at 0.
    return std::min(movement, -offset);
}

// Takes the largest right edge, measured from the control's own origin, and not that of the last
// button, which may be hidden or on another row. No window or no buttons gives 0.
int ButtonsWidth(CToolBarCtrl& ctrl)
{
    int right = 0;
    RECT r{};
    for (int i = 0; ctrl.GetSafeHwnd() && i < ctrl.GetButtonCount(); ++i)
        if (ctrl.GetItemRect(i, &r))
            right = std::max(right, int(r.right));
    return right;
}

int ButtonsHeight(CToolBarCtrl& ctrl)
{
    int bottom = 0;
    RECT r{};
    for (int i = 0; ctrl.GetSafeHwnd() && i < ctrl.GetButtonCount(); ++i)
        if (ctrl.GetItemRect(i, &r))
            bottom = std::max(bottom, int(r.bottom));
    return bottom;
}

// ---- scrolling
// ------------------------------------------------------------------------------------

bool GScrollingDockBar::isScrollable() const
{
    // Buttons that fit exactly do not scroll. m_extent stays 0 until LayoutBar has run, so no drag
    // can start before that.
    return InnerLength() < m_extent;
}

// Sets the cursor directly, because Windows sends no WM_SETCURSOR while the mouse is captured for
// a drag.
void GScrollingDockBar::ShowScrollCursor()
{
    if (!m_hoverCursor)
        m_hoverCursor = ::LoadCursorA(g_hAppModule, MAKEINTRESOURCE(IDC_HAND_OPEN));
    if (!m_dragCursor)
        m_dragCursor = ::LoadCursorA(g_hAppModule, MAKEINTRESOURCE(IDC_HAND_CLOSED));
    ::SetCursor(m_dragging ? m_dragCursor : m_hoverCursor);
}

void GScrollingDockBar::DragTo(int position)
{
    int allowed = AllowedScroll(m_offset, position - m_last, InnerLength(), m_extent);
    if (m_dragging && allowed != 0)
    {
        m_offset += allowed;
        Relayout();
    }
    // Stored even when the movement was cut or no drag is on, so that the next call measures only
    // its own step. After a drag 30 pixels past the end, moving back 5 scrolls by 5 at once.
    m_last = position;
}

void GScrollingDockBar::Relayout()
{
    CRect client;
    GetClientRect(&client);
    LayoutBar(SIZE_RESTORED, client.Width(), client.Height());
}

LRESULT GScrollingDockBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Has a meaning only for the mouse messages. The macros keep the sign, so a captured mouse
    // left of or above the bar gives a negative position.
    const int along = isVertical() ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
    switch (message)
    {
    case WM_LBUTTONDOWN:
        if (isScrollable())
        {
            m_dragging = true;
            m_last = along;
            // With the capture, moves and the release of the button still arrive outside the bar;
            // otherwise m_dragging could stay set.
            SetCapture();
            ShowScrollCursor();
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_dragging)
        {
            // Cleared before ShowScrollCursor runs, so that it picks the hovering cursor.
            m_dragging = false;
            ::ReleaseCapture();
            if (isScrollable())
                ShowScrollCursor();
        }
        return 0;
    case WM_SETCURSOR:
        // Over a bar that does not scroll the default cursor applies.
        if (!isScrollable())
            break;
        ShowScrollCursor();
        return TRUE;
    case WM_MOUSEMOVE:
        DragTo(along);
        return 0;
    default:
        break;
    }
    return GDockBar::WindowProc(message, wParam, lParam);
}

// ---- the top bar
// ----------------------------------------------------------------------------------

BOOL GMainToolBarTop::CreateBar(CWnd* frame, GDockBar* owner)
{
    return GDockBar::CreateBar(frame, owner, kTop, m_cellSize.cx + 2 * m_margin.cx,
                               m_cellSize.cy + 2 * m_margin.cy);
}

BOOL GMainToolBarTop::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                             CWnd* parent, UINT id, CCreateContext* context)
{
    if (!GDockBar::Create(className, windowName, style, rect, parent, id, context))
        return FALSE;
    for (GActionToolBarCtrl& bar : m_bars)
    {
        bar.Create(this, kPlaceholder, kToolBarId);
        bar.SentMessagesTo(parent);
    }
    m_bars[0]->LoadToolBar(g_hAppModule, IDS_TOOLBAR_MAIN_FRAME, 0);
    m_bars[1]->LoadToolBar(g_hAppModule, IDS_TOOLBAR_TOOL_PALETTE, 0);
    m_bars[2].DisableButtonWhenNoHandler(TRUE);
    return TRUE;
}

// Measures all the bars before placing one, since the offset can be judged only against the whole
// length.
void GMainToolBarTop::LayoutBar(UINT, int, int)
{
    if (!GetSafeHwnd())
        return;
    // Half a cell between the tool bars.
    const int gap = m_cellSize.cx / 2;
    const CRect inner = getInnerRect();
    // An empty bar and the last one add a gap too. With cells 24 wide the gap is 12, so widths of
    // 100, 80 and 0 give an extent of 216.
    m_extent = 0;
    for (GActionToolBarCtrl& bar : m_bars)
        m_extent += ButtonsWidth(bar) + gap;
    // Once everything fits, dragging is off, so an offset left from before could not be dragged
    // away by the user.
    if (inner.Width() >= m_extent)
        m_offset = 0;
    int x = inner.left + m_offset;
    for (GActionToolBarCtrl& bar : m_bars)
    {
        int width = ButtonsWidth(bar);
        Place(bar, CRect(x, inner.bottom - m_cellSize.cy, x + width, inner.bottom));
        x += width + gap;
    }
}

LRESULT GMainToolBarTop::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The editor may point at the third bar's loader. The comparison leaves a loader that belongs
    // to another bar in place.
    if (message == WM_DESTROY)
        if (PropertiesEditor* editor = PropertiesEditor::get_editor())
            if (editor->command_toolbar() == m_bars[2].getActionLoader())
                editor->set_command_toolbar(nullptr);
    return GScrollingDockBar::WindowProc(message, wParam, lParam);
}

// ---- the bottom bar
// -------------------------------------------------------------------------------

GMainToolBarBottom::~GMainToolBarBottom()
{
    // Repeats the clearing done on WM_DESTROY: after this destructor, a window destroyed by a base
    // class no longer reaches this WindowProc. The comparisons keep entries that another bar has
    // set.
    if (MsgBox::GetStatusBarOwner() == this)
        MsgBox::SetStatusBarOwner(nullptr);
    for (int line = 0; line < kStatusLines; ++line)
        if (MsgBox::GetInfoLine(MsgBox::InfoLineType(line)) == &m_lines[size_t(line)])
            MsgBox::SetInfoLine(MsgBox::InfoLineType(line), nullptr);
}

BOOL GMainToolBarBottom::CreateBar(CWnd* frame, GDockBar* owner)
{
    // Three rows agree with m_expanded starting as true. Cells 24 high with margins of 4 give 80
    // pixels, and one row gives 32.
    return GDockBar::CreateBar(frame, owner, kBottom, m_cellSize.cx + 2 * m_margin.cx,
                               RowsHeight(kExpandedRows));
}

BOOL GMainToolBarBottom::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                                CWnd* parent, UINT id, CCreateContext* context)
{
    if (!GDockBar::Create(className, windowName, style, rect, parent, id, context))
        return FALSE;
    for (int line = 0; line < kStatusLines; ++line)
        if (m_lines[size_t(line)].CreateEx(0, STATUSCLASSNAME, "", kStatusStyle, kPlaceholder, this,
                                           UINT(line + 1)))
            MsgBox::SetInfoLine(MsgBox::InfoLineType(line), &m_lines[size_t(line)]);
    MsgBox::SetStatusBarOwner(this);
    m_controlPanel.Create(this, kPlaceholder, kControlPanelId);
    m_controlPanel->LoadToolBar(g_hAppModule, IDS_TOOLBAR_CONTROL_PANEL, 0);
    m_controlPanel.SentMessagesTo(parent);
    m_animator.Create(this);
    m_slider.Create(nullptr, "", WS_CHILD | WS_VISIBLE, kPlaceholder, this, kSliderId);
    m_animator.add_further_window(&m_slider);
    return TRUE;
}

void GMainToolBarBottom::set_expanded(bool expanded)
{
    // Set before the height changes, because the layout that follows reads it to choose between
    // the two arrangements.
    m_expanded = expanded;
    setHeight(RowsHeight(expanded ? kExpandedRows : kCollapsedRows));
    if (CWnd* frame = GetParent())
        if (CFrameWnd* f = dynamic_cast<CFrameWnd*>(frame))
            f->RecalcLayout();
}

void GMainToolBarBottom::LayoutBar(UINT, int, int)
{
    if (!GetSafeHwnd())
        return;
    const CRect inner = getInnerRect();
    const int row = m_cellSize.cy;
    const int f = m_margin.cy / 2;
    const int panelWidth = ButtonsWidth(m_controlPanel);
    const CRect panel(inner.right - panelWidth, inner.bottom - row, inner.right, inner.bottom);
    Place(m_controlPanel, panel);
    if (!m_expanded)
    {
        m_animator.ShowWindow(SW_HIDE);
        Place(m_slider, CRect(), false);
        for (int line = 2; line < kStatusLines; ++line)
            Place(m_lines[size_t(line)], CRect(), false);
        const int half = (panel.left - f - inner.left) / 2;
        Place(m_lines[0], CRect(inner.left, panel.top, inner.left + half, panel.bottom));
        Place(m_lines[1], CRect(inner.left + half + f, panel.top, panel.left - f, panel.bottom));
        return;
    }
    const int animatorWidth = CAnimatorBar::GetButtonsWidth() + 2 * m_margin.cx;
    const CRect animator(inner.right - animatorWidth, inner.top, inner.right,
                         inner.top + 2 * row - 1);
    m_animator.Adjust(animator);
    m_slider.set_thumb_size({kThumbUnits * m_cellSize.cx, row - 2 * m_margin.cy});
    Place(m_slider, CRect(inner.left, inner.top, animator.left - f, inner.top + row));
    int x = animator.left - f;
    const int top = inner.top + row;
    for (int line = kStatusLines - 1; line >= 2; --line)
    {
        const int width = kLineUnits[line] * m_cellSize.cx;
        Place(m_lines[size_t(line)], CRect(x - width, top, x, top + row));
        x -= width + f;
    }
    Place(m_lines[1], CRect(inner.left, top, x, top + row));
    Place(m_lines[0], CRect(inner.left, inner.top + 2 * row, panel.left - f, inner.top + 3 * row));
}

LRESULT GMainToolBarBottom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GV_UPDATE_INFO_LINE)
        return MsgBox::ProseedUpdateSBMessage(unsigned(wParam));
    // A parent gets WM_DESTROY before its children do, so the status lines still have their
    // windows while MsgBox lets go of them.
    if (message == WM_DESTROY)
    {
        for (int line = 0; line < kStatusLines; ++line)
            if (MsgBox::GetInfoLine(MsgBox::InfoLineType(line)) == &m_lines[size_t(line)])
                MsgBox::SetInfoLine(MsgBox::InfoLineType(line), nullptr);
        if (MsgBox::GetStatusBarOwner() == this)
            MsgBox::SetStatusBarOwner(nullptr);
    }
    return GDockBar::WindowProc(message, wParam, lParam);
}

// ---- the left bar
// ---------------------------------------------------------------------------------

BOOL GMainToolBarLeft::CreateBar(CWnd* frame, GDockBar* owner)
{
    return GDockBar::CreateBar(frame, owner, kLeft, m_cellSize.cx + 2 * m_margin.cx,
                               m_cellSize.cy + 2 * m_margin.cy);
}

BOOL GMainToolBarLeft::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                              CWnd* parent, UINT id, CCreateContext* context)
{
    if (!GDockBar::Create(className, windowName, style, rect, parent, id, context))
        return FALSE;
    m_bar.Create(this, kPlaceholder, kToolBarId);
    m_bar->setSizes(SIZE{20, 20}, SIZE{0, 0});
    m_bar.DisableButtonWhenNoHandler(TRUE);
    m_bar.SentMessagesTo(parent);
    m_bar->LoadToolBar(GString());
    return TRUE;
}

void GMainToolBarLeft::LayoutBar(UINT, int, int)
{
    if (!GetSafeHwnd())
        return;
    const CRect inner = getInnerRect();
    const int width = ButtonsWidth(m_bar), height = ButtonsHeight(m_bar);
    // No gap is added here, unlike in the top bar. Buttons 320 high in an inner height of 200 let
    // the offset run from 0 down to -120.
    m_extent = height;
    if (inner.Height() >= m_extent)
        m_offset = 0;
    // Centres the buttons across the bar: a width of 20 in an inner width of 24 starts 2 pixels
    // in.
    const int left = inner.left + (inner.Width() - width) / 2;
    Place(m_bar, CRect(left, inner.top + m_offset, left + width, inner.top + m_offset + height));
}
