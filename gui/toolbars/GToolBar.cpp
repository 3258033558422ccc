/*
 * Runs two kinds of tool bar, the dockable GToolBar and the plain control GToolBarCtrl, through
 * shared helpers that act on the control by window messages. In GToolBar the kToolBar messages
 * trigger a relayout: CalcLayout reads the buttons into an array, wraps and measures them there,
 * and writes them back only when told to commit. UpdateAll refreshes button states, called on
 * WM_IDLEUPDATECMDUI in one class and from idle() in the other. Each bar owns its loader, which
 * unloads at WM_DESTROY while the window still exists. Controls share g_promptOwner, naming the
 * one whose hint fills the prompt line.
 */
#include "gui/toolbars/GToolBar.h"

#include "gui/GHelp.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxcmd.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxmodule.h"
#include "platform/mfc/afxwin.h"

#include <algorithm>
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(GToolBar, CToolBar)
IMPLEMENT_DYNAMIC(GToolBarCtrl, CToolBarCtrl)

namespace
{
// Null when no control has a hint showing. Only the owner resets the prompt line, so one bar does
// not wipe out another's text; the owner must clear this before it goes away.
GToolBarCtrl* g_promptOwner = nullptr;

// A null window answers 0, which the helpers read as no buttons or a failed request, so they can
// run before the window is created.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return hwnd ? ::SendMessageA(hwnd, message, wParam, lParam) : 0;
}

int ButtonCount(HWND hwnd)
{
    return int(Send(hwnd, TB_BUTTONCOUNT));
}

/// The command id of the button under the point (-1 for none, a separator
/// or id 0), with the tool when asked.
INT_PTR HitTestButtons(HWND hwnd, CPoint point, TOOLINFOA* info)
{
    int count = ButtonCount(hwnd);
    for (int i = 0; i < count; ++i)
    {
        TBBUTTON b{};
        RECT r{};
        // The control gives no rectangle for a hidden button, so hidden buttons are passed over
        // here.
        if (!Send(hwnd, TB_GETITEMRECT, WPARAM(i), LPARAM(&r)) || !::PtInRect(&r, point))
            continue;
        Send(hwnd, TB_GETBUTTON, WPARAM(i), LPARAM(&b));
        if (b.fsStyle & TBSTYLE_SEP)
            continue;
        if (info)
        {
            info->hwnd = hwnd;
            info->uId = UINT_PTR(b.idCommand);
            info->rect = r;
            // Makes the tool tip ask for its text with TTN_NEEDTEXT, which ForwardToolTipRequest
            // then answers.
            info->lpszText = LPSTR_TEXTCALLBACK;
        }
        return b.idCommand ? b.idCommand : -1;
    }
    return -1;
}

// Tells a button from the bar itself by the added base: a button with command 100 gives 0x10000 +
// 100 = 0x10064, a point off the buttons gives 0x20000 plus the bar's own id, and a bar without an
// id gives 0.
LRESULT HelpHitTest(HWND hwnd, LPARAM lParam)
{
    GHelp::PointedWindow(hwnd);
    // The casts to short keep the sign: a low word of 0xFFFF is -1, not 65535.
    CPoint point(short(LOWORD(lParam)), short(HIWORD(lParam)));
    INT_PTR id = HitTestButtons(hwnd, point, nullptr);
    if (id > 0)
        return 0x10000 + id;
    int own = ::GetDlgCtrlID(hwnd);
    return own ? 0x20000 + own : 0;
}

/// Tool-tip texts come from the application's main window.
bool ForwardToolTipRequest(LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header || header->code != UINT(TTN_NEEDTEXT))
        return false;
    // Without a main window the request counts as not handled, result stays untouched and the
    // caller passes the notification to its base class.
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd)
        return false;
    *result = ::SendMessageA(main->m_hWnd, WM_NOTIFY, header->idFrom, lParam);
    return true;
}

/// Re-inserts the command's button as a plain check button.
void MakeCheckable(HWND hwnd, unsigned id)
{
    int index = int(Send(hwnd, TB_COMMANDTOINDEX, id));
    TBBUTTON b{};
    // A button that is checkable already is left alone, so repeated command updates do not rebuild
    // it.
    if (index < 0 || !Send(hwnd, TB_GETBUTTON, WPARAM(index), LPARAM(&b)) ||
        (b.fsStyle & TBSTYLE_CHECK))
        return;
    // Replaces the whole style, so other style bits are dropped; command, image, state and data
    // come back unchanged from the copy.
    b.fsStyle = TBSTYLE_CHECK;
    Send(hwnd, TB_DELETEBUTTON, WPARAM(index));
    Send(hwnd, TB_INSERTBUTTON, WPARAM(index), LPARAM(&b));
}

// Returns 0 for an index out of range; a separator without an id gives 0 as well.
unsigned IndexToCommandOf(HWND hwnd, int index)
{
    TBBUTTON b{};
    if (index < 0 || index >= ButtonCount(hwnd) ||
        !Send(hwnd, TB_GETBUTTON, WPARAM(index), LPARAM(&b)))
        return 0;
    return unsigned(b.idCommand);
}

void DeleteAll(HWND hwnd)
{
    // Deleting at index 0 moves the rest down, so the front button is removed as many times as
    // there were buttons.
    for (int n = ButtonCount(hwnd); n > 0; --n)
        Send(hwnd, TB_DELETEBUTTON, 0);
}

int DeleteById(HWND hwnd, unsigned id)
{
    int index = int(Send(hwnd, TB_COMMANDTOINDEX, id));
    // An id that is not on the bar returns 1, like a successful deletion; 0 means the control
    // refused.
    if (index < 0)
        return 1;
    return int(Send(hwnd, TB_DELETEBUTTON, WPARAM(index)));
}

// Left and top come from the first button with a rectangle, right and bottom from the last.
// Buttons spanning 0 to 23 and 23 to 46 give 0 to 46; a bar with no such button gives an empty
// rectangle.
void RectForAll(HWND hwnd, CRect& out)
{
    out.SetRectEmpty();
    bool first = true;
    int count = ButtonCount(hwnd);
    for (int i = 0; i < count; ++i)
    {
        RECT r{};
        if (!Send(hwnd, TB_GETITEMRECT, WPARAM(i), LPARAM(&r)))
            continue;
        if (first)
        {
            out.left = r.left;
            out.top = r.top;
            first = false;
        }
        out.right = r.right;
        out.bottom = r.bottom;
    }
}

/// Command updates applied to one button of a tool-bar control.
class ToolCmdUI : public CCmdUI
{
public:
    // Must be set before DoUpdate, as a null window makes the updates below do nothing.
    HWND bar = nullptr;
    // Records that the handler chose a check state, so UpdateAll does not clear it afterwards.
    bool checkSet = false;

    void Enable(BOOL on) override
    {
        // Tells DoUpdate that a handler has decided the enabled state, so it does not apply its
        // own default for commands without a handler.
        m_bEnableChanged = TRUE;
        Send(bar, TB_ENABLEBUTTON, m_nID, MAKELPARAM(on ? 1 : 0, 0));
    }
    void SetCheck(int check) override
    {
        checkSet = true;
        // Comes before the state messages because it deletes and re-inserts the button; they then
        // act on the new one.
        if (check == 1)
            MakeCheckable(bar, m_nID);
        // Each value sets one state and clears the other: 1 is checked, 2 is indeterminate and
        // unchecked, 0 is neither.
        Send(bar, TB_CHECKBUTTON, m_nID, MAKELPARAM(check == 1 ? 1 : 0, 0));
        Send(bar, TB_INDETERMINATE, m_nID, MAKELPARAM(check == 2 ? 1 : 0, 0));
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    void SetText(LPCSTR) override {}
};

void UpdateAll(HWND hwnd, CCmdTarget* target, BOOL disableIfNoHandler)
{
    int count = ButtonCount(hwnd);
    for (int i = 0; i < count; ++i)
    {
        TBBUTTON b{};
        if (!Send(hwnd, TB_GETBUTTON, WPARAM(i), LPARAM(&b)) || b.idCommand == 0 ||
            (b.fsState & TBSTATE_HIDDEN) || (b.fsStyle & TBSTYLE_SEP))
            continue;
        ToolCmdUI ui;
        ui.bar = hwnd;
        ui.m_nID = UINT(b.idCommand);
        ui.m_nIndex = UINT(i);
        ui.m_nIndexMax = UINT(count);
        ui.DoUpdate(target, disableIfNoHandler);
        // If the handler said nothing about the check, an old check or indeterminate state must
        // not linger.
        if (!ui.checkSet)
        {
            Send(hwnd, TB_CHECKBUTTON, ui.m_nID, 0);
            Send(hwnd, TB_INDETERMINATE, ui.m_nID, 0);
        }
        // A handler may add or remove buttons, so the limit is read again before the next index.
        count = ButtonCount(hwnd);
    }
}

// A separator carries its width in iBitmap; the measured width serves for buttons and for
// separators that have none there.
int SeparatorOrButtonWidth(const TBButtonInfo& b)
{
    if ((b.tbb.fsStyle & TBSTYLE_SEP) && b.tbb.iBitmap > 0)
        return b.tbb.iBitmap;
    return b.width;
}

// A separator with a command id reserves room for a child window with the same id, which
// CalcLayout moves along with it.
bool IsPlaceHolder(const TBButtonInfo& b)
{
    return (b.tbb.fsStyle & TBSTYLE_SEP) && b.tbb.idCommand != 0;
}
} // namespace

// ---- GToolBar
// -------------------------------------------------------------------------------------------

GToolBar::GToolBar() : GIdler(true)
{
    m_pLoader = new GToolBarLoader(this);
}

GToolBar::~GToolBar()
{
    delete m_pLoader;
    m_pLoader = nullptr;
}

CToolBarCtrl* GToolBar::getCtrl() const
{
    // The bar's window is the tool-bar control itself.
    return reinterpret_cast<CToolBarCtrl*>(const_cast<CWnd*>(static_cast<const CWnd*>(this)));
}

// Takes ownership of the loader. Null is allowed: the uses of m_pLoader here test for it.
void GToolBar::setLoader(GToolBarLoader* loader)
{
    // Setting the current loader again must not delete it.
    if (loader == m_pLoader)
        return;
    delete m_pLoader;
    m_pLoader = loader;
}

// The window is not owned and must outlive its use here. It also replaces the frame as the target
// of command updates; null goes back to the frame.
void GToolBar::SentMessagesTo(CWnd* wnd)
{
    m_pMessageTarget = wnd;
    if (m_hWnd)
        SendMessage(TB_SETPARENT, WPARAM(wnd ? wnd->m_hWnd : nullptr));
}

HINSTANCE GToolBar::getModule() const
{
    return m_pLoader ? m_pLoader->getModule() : nullptr;
}

unsigned GToolBar::IndexToCommand(int index) const
{
    return IndexToCommandOf(m_hWnd, index);
}

void GToolBar::DeleteAllButtons()
{
    DeleteAll(m_hWnd);
}

int GToolBar::DeleteButtonByID(unsigned id)
{
    return DeleteById(m_hWnd, id);
}

void GToolBar::SetButtonCheckable(unsigned id)
{
    MakeCheckable(m_hWnd, id);
}

void GToolBar::GetRectForAllBars(CRect& r) const
{
    RectForAll(m_hWnd, r);
}

// A floating bar sits in a dock bar whose parent is the small floating frame; a docked bar gives
// null.
CWnd* GToolBar::getDockFrame() const
{
    if (!IsFloating() || !m_pDockBar)
        return nullptr;
    return m_pDockBar->GetParent();
}

INT_PTR GToolBar::OnToolHitTest(CPoint point, TOOLINFOA* info) const
{
    return HitTestButtons(m_hWnd, point, info);
}

bool GToolBar::GetButtonInfo(int index, TBButtonInfo* info) const
{
    if (!info || !Send(m_hWnd, TB_GETBUTTON, WPARAM(index), LPARAM(&info->tbb)))
        return false;
    // Starts empty because a hidden button yields no rectangle and so gets width and height 0.
    RECT r{};
    Send(m_hWnd, TB_GETITEMRECT, WPARAM(index), LPARAM(&r));
    info->rc = r;
    info->width = int(r.right - r.left);
    info->height = int(r.bottom - r.top);
    return true;
}

void GToolBar::SetButtonInfo(int index, TBButtonInfo* info)
{
    TBBUTTON now{};
    if (!info || !Send(m_hWnd, TB_GETBUTTON, WPARAM(index), LPARAM(&now)))
        return;
    const TBBUTTON& b = info->tbb;
    // Layout commits pass all buttons through here, so unchanged ones return early and cause no
    // flicker.
    if (now.iBitmap == b.iBitmap && now.idCommand == b.idCommand && now.fsState == b.fsState &&
        now.fsStyle == b.fsStyle && now.dwData == b.dwData && now.iString == b.iString)
        return;
    bool visible = (GetStyle() & WS_VISIBLE) != 0;
    // Clearing the style bit directly, without hiding the window, keeps the control from painting
    // between the deletion and the insertion.
    if (visible)
        ::SetWindowLongA(m_hWnd, GWL_STYLE, LONG(GetStyle() & ~WS_VISIBLE));
    TBBUTTON copy = b;
    Send(m_hWnd, TB_DELETEBUTTON, WPARAM(index));
    Send(m_hWnd, TB_INSERTBUTTON, WPARAM(index), LPARAM(&copy));
    if (visible)
        ::SetWindowLongA(m_hWnd, GWL_STYLE, LONG(GetStyle() | WS_VISIBLE));
    // A change between button and separator, or of a separator's width, shifts the buttons after
    // it, so the whole bar is repainted; otherwise the button's own rectangle is enough.
    bool kindChanged = ((now.fsStyle ^ b.fsStyle) & TBSTYLE_SEP) != 0;
    bool separatorWidth = (b.fsStyle & TBSTYLE_SEP) && now.iBitmap != b.iBitmap;
    if (kindChanged || separatorWidth)
        Invalidate();
    else
    {
        RECT r{};
        Send(m_hWnd, TB_GETITEMRECT, WPARAM(index), LPARAM(&r));
        ::InvalidateRect(m_hWnd, &r, TRUE);
    }
}

// Measures the rows the wrap flags describe, without touching the control. A wrapping separator
// turns its width into a gap below its row. A 23 by 22 button, a wrapping separator 8 wide and 22
// high, and another such button put the second row at y = 22 + 8 = 30, for a total of 23 by 52.
CSize GToolBar::CalcSize(TBButtonInfo* buttons, int count)
{
    CSize size(0, 0);
    int x = 0, y = 0;
    for (int i = 0; i < count; ++i)
    {
        const TBButtonInfo& b = buttons[i];
        if (b.tbb.fsState & TBSTATE_HIDDEN)
            continue;
        bool separator = (b.tbb.fsStyle & TBSTYLE_SEP) != 0;
        int width = SeparatorOrButtonWidth(b);
        if (separator && (b.tbb.fsState & TBSTATE_WRAP))
            size.cy = std::max(size.cy, LONG(y + b.height + width));
        else if (separator)
            size.cx = std::max(size.cx, LONG(x + width));
        else
        {
            size.cx = std::max(size.cx, LONG(x + width));
            size.cy = std::max(size.cy, LONG(y + b.height));
        }
        x += width;
        if (b.tbb.fsState & TBSTATE_WRAP)
        {
            x = 0;
            y += b.height + (separator ? width : 0);
        }
    }
    return size;
}

// Sets the wrap flags for the given width and returns the number of rows; earlier flags are
// discarded. With width 50 and three buttons of 23, the sum reaches 69 at the third, so the second
// gets the flag and the third starts row two.
int GToolBar::WrapToolBar(TBButtonInfo* buttons, int count, int width)
{
    for (int i = 0; i < count; ++i)
        buttons[i].tbb.fsState &= BYTE(~TBSTATE_WRAP);
    int rows = 1, x = 0;
    for (int i = 0; i < count; ++i)
    {
        if (buttons[i].tbb.fsState & TBSTATE_HIDDEN)
            continue;
        x += SeparatorOrButtonWidth(buttons[i]);
        if (x <= width)
            continue;
        int wrapAt = -1;
        // A visible plain separator in the current row is the preferred break, even the current
        // item itself. The search stops at the flag that ends the previous row.
        for (int j = i; j >= 0 && !(buttons[j].tbb.fsState & TBSTATE_WRAP); --j)
            if ((buttons[j].tbb.fsStyle & TBSTYLE_SEP) && buttons[j].tbb.idCommand == 0 &&
                !(buttons[j].tbb.fsState & TBSTATE_HIDDEN))
            {
                wrapAt = j;
                break;
            }
        // With no separator, the row breaks after the nearest earlier visible button; a
        // placeholder is passed over.
        if (wrapAt < 0)
            for (int j = i - 1; j >= 0 && !(buttons[j].tbb.fsState & TBSTATE_WRAP); --j)
                if (!(buttons[j].tbb.fsState & TBSTATE_HIDDEN) && !IsPlaceHolder(buttons[j]))
                {
                    wrapAt = j;
                    break;
                }
        // An item alone in its row cannot be broken off, so it stays even if it is wider than the
        // limit.
        if (wrapAt < 0)
            continue;
        buttons[wrapAt].tbb.fsState |= TBSTATE_WRAP;
        ++rows;
        x = 0;
        // Goes back to the break, so the items after it are measured again as part of the new row.
        i = wrapAt;
    }
    return rows;
}

// Takes length as the largest width, or as the wanted height when vertical, and leaves the chosen
// wrapping in the array.
void GToolBar::SizeToolBar(TBButtonInfo* buttons, int count, int length, bool vertical)
{
    if (!vertical)
    {
        int rows = WrapToolBar(buttons, count, length);
        // Width 0 gives the most rows. If the bar already needs that many, it cannot get narrower
        // and the search is skipped.
        if (rows != WrapToolBar(buttons, count, 0))
        {
            int low = 0, high = length;
            while (true)
            {
                // Bisects for the narrowest width that keeps the row count: high always gives that
                // count and low never does, until they are neighbours. Three buttons of 23 in a
                // length of 60 make two rows; 46 still does and 45 makes three, so the search ends
                // at 46.
                int mid = (low + high) / 2;
                if (WrapToolBar(buttons, count, mid) == rows)
                    high = mid;
                else if (low == mid)
                {
                    WrapToolBar(buttons, count, high);
                    break;
                }
                else
                    low = mid;
            }
        }
        WrapToolBar(buttons, count, int(CalcSize(buttons, count).cx));
        return;
    }
    WrapToolBar(buttons, count, 0);
    CSize narrow = CalcSize(buttons, count);
    WrapToolBar(buttons, count, 0x7FFF);
    CSize wide = CalcSize(buttons, count);
    // Bisects between the tallest and the widest arrangement, replacing the limits by measured
    // sizes, not by the trial width. A size equal to its limit means no arrangement lies between;
    // if that one is too tall, the wide one is taken.
    while (narrow.cx < wide.cx)
    {
        int mid = int(narrow.cx + wide.cx) / 2;
        WrapToolBar(buttons, count, mid);
        CSize s = CalcSize(buttons, count);
        if (s.cy > length)
        {
            if (s == narrow)
            {
                WrapToolBar(buttons, count, int(wide.cx));
                break;
            }
            narrow = s;
        }
        else if (s.cy < length)
        {
            if (s == wide)
                break;
            wide = s;
        }
        else
            break;
    }
}

// Returns the outer size for the mode and changes the control only with LM_COMMIT, so it can be
// called freely to try out sizes.
CSize GToolBar::CalcLayout(DWORD mode, int length)
{
    CSize size(0, 0);
    int count = m_hWnd ? ButtonCount(m_hWnd) : 0;
    if (count > 0)
    {
        std::vector<TBButtonInfo> b(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            GetButtonInfo(i, &b[size_t(i)]);
        TBButtonInfo* data = b.data();
        // A bar of fixed size keeps the wrap flags read from the control.
        if (!(m_dwStyle & CBRS_SIZE_FIXED))
        {
            bool dynamic = (m_dwStyle & CBRS_SIZE_DYNAMIC) != 0;
            if (!dynamic)
                WrapToolBar(data, count, (mode & LM_HORZ) ? 0x7FFF : 0);
            else if (mode & LM_MRUWIDTH)
                SizeToolBar(data, count, m_nMRUWidth, false);
            else if (mode & LM_HORZDOCK)
                SizeToolBar(data, count, 0x7FFF, false);
            else if (mode & LM_VERTDOCK)
                SizeToolBar(data, count, 0, false);
            else if (length != -1)
            {
                CRect inside(0, 0, 0, 0);
                // Starting from an empty rectangle, the borders come out as negative extents: 8
                // pixels in total give a width of -8. Adding it turns the outer length into room
                // for buttons, and subtracting it at the end adds the borders back.
                CalcInsideRect(inside, (mode & LM_HORZ) != 0);
                bool vertical = (mode & LM_LENGTHY) != 0;
                SizeToolBar(data, count, length + int(vertical ? inside.Height() : inside.Width()),
                            vertical);
            }
            else if (m_dwStyle & CBRS_FLOATING)
                SizeToolBar(data, count, m_nMRUWidth, false);
            else
                SizeToolBar(data, count, (mode & LM_HORZ) ? 0x7FFF : 0, false);
        }
        size = CalcSize(data, count);
        if (mode & LM_COMMIT)
        {
            // Where a placeholder was on the screen before the buttons are rewritten; its child
            // window must follow it afterwards.
            struct Holder
            {
                int index;
                int id;
                CRect screen;
            };
            std::vector<Holder> holders;
            for (int i = 0; i < count; ++i)
                if (IsPlaceHolder(b[size_t(i)]))
                {
                    CRect r = b[size_t(i)].rc;
                    ClientToScreen(&r);
                    holders.push_back({i, b[size_t(i)].tbb.idCommand, r});
                }
            // The width is remembered only for a floating, resizable bar, so docking does not
            // overwrite it.
            if ((m_dwStyle & CBRS_FLOATING) && (m_dwStyle & CBRS_SIZE_DYNAMIC))
                m_nMRUWidth = int(size.cx);
            bool delayed = m_bDelayedButtonLayout;
            for (int i = 0; i < count; ++i)
                SetButtonInfo(i, &b[size_t(i)]);
            m_bDelayedButtonLayout = delayed;
            for (const Holder& h : holders)
            {
                RECT now{};
                if (!Send(m_hWnd, TB_GETITEMRECT, WPARAM(h.index), LPARAM(&now)))
                    continue;
                CRect moved(now);
                ClientToScreen(&moved);
                HWND child = ::GetDlgItem(m_hWnd, h.id);
                if (!child)
                    continue;
                RECT place{};
                ::GetWindowRect(child, &place);
                // Moves the child by the same distance as its placeholder, keeping its offset:
                // from 100 to 60 on the screen takes a child at 102 to 62.
                POINT at{place.left + (moved.left - h.screen.left),
                         place.top + (moved.top - h.screen.top)};
                ::ScreenToClient(m_hWnd, &at);
                ::SetWindowPos(child, nullptr, at.x, at.y, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
    }
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, (mode & LM_HORZ) != 0);
    size.cx -= inside.Width();
    size.cy -= inside.Height();
    // Qualified to reach the base class version; the override here would call CalcLayout again
    // without end. Its result is a lower limit, which lets a stretched bar fill its side.
    CSize fixed = CControlBar::CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
    size.cx = std::max(size.cx, fixed.cx);
    size.cy = std::max(size.cy, fixed.cy);
    return size;
}

CSize GToolBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    // No LM_COMMIT here, so this only measures.
    return CalcLayout((stretch ? LM_STRETCH : 0) | (horizontal ? LM_HORZ : 0));
}

CSize GToolBar::CalcDynamicLayout(int length, DWORD mode)
{
    // A request just to measure a docked bar goes to the fixed layout; commits and requests for
    // the remembered width do not.
    if (length == -1 && !(mode & (LM_MRUWIDTH | LM_COMMIT)) && (mode & (LM_HORZDOCK | LM_VERTDOCK)))
        return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZDOCK) != 0);
    CSize size = CalcLayout(mode, length);
    if (length > 0 && mode == (LM_COMMIT | LM_HORZ))
    {
        CSize button = GetToolBarCtrl().GetButtonSize();
        // A height of at most one and a half buttons counts as a single row and is kept as
        // unlimited width, so the bar stays on one row when buttons are loaded later. With buttons
        // 22 high the limit is 33, as 3 * 22 = 2 * 33.
        m_nRestoreWidth = 3 * int(button.cy) >= 2 * int(size.cy) ? 0x7FFF : m_nMRUWidth;
    }
    return size;
}

// Commits the layout that fits the bar's present place: the remembered width when floating, one
// row when docked horizontally, one column otherwise.
void GToolBar::RecalcButtonLayout()
{
    if (!m_hWnd)
        return;
    m_bDelayedButtonLayout = true;
    DWORD mode = LM_COMMIT;
    if (IsFloating())
        mode |= LM_HORZ | LM_MRUWIDTH;
    else if (m_dwStyle & CBRS_ORIENT_HORZ)
        mode |= LM_HORZ | LM_HORZDOCK;
    else
        mode |= LM_VERTDOCK;
    CalcLayout(mode);
    m_bDelayedButtonLayout = false;
}

// Call after RecalcButtonLayout, as the frame arranges itself around the bar's new size.
void GToolBar::RecalcFrameLayout()
{
    if (!m_hWnd)
        return;
    if (IsFloating() && m_pDockBar)
    {
        char title[260] = {};
        ::GetWindowTextA(m_hWnd, title, sizeof title);
        m_pDockBar->SetWindowText(title);
        if (CWnd* frame = getDockFrame())
        {
            // The parent is checked before the cast because getDockFrame promises only a CWnd.
            if (frame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
                static_cast<CMiniDockFrameWnd*>(frame)->RecalcLayout();
            frame->SetWindowText(title);
            frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }
    }
    else if (m_pDockSite)
        m_pDockSite->RecalcLayout();
}

void GToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL)
{
    CCmdTarget* to = m_pMessageTarget ? static_cast<CCmdTarget*>(m_pMessageTarget)
                                      : static_cast<CCmdTarget*>(target);
    if (to && m_hWnd)
        UpdateAll(m_hWnd, to, m_bDisableIfNoHandler);
}

BOOL GToolBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Once the main window has been asked, the base class is not.
    if (ForwardToolTipRequest(lParam, result))
        return TRUE;
    return CToolBar::OnNotify(wParam, lParam, result);
}

LRESULT GToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case kToolBarLoaded:
    case kToolBarImagesReloaded:
        m_nCount = ButtonCount(m_hWnd);
        // Must come before the layout, which wraps a floating bar at this width.
        m_nMRUWidth = m_nRestoreWidth;
        RecalcButtonLayout();
        RecalcFrameLayout();
        return 0;
    case kToolBarUnloaded:
        m_nCount = ButtonCount(m_hWnd);
        // The emptied bar is laid out again, but unlike loading this leaves the frame's layout
        // alone and refreshes just the titles.
        RecalcButtonLayout();
        if (IsFloating() && m_pDockBar)
        {
            char title[260] = {};
            ::GetWindowTextA(m_hWnd, title, sizeof title);
            m_pDockBar->SetWindowText(title);
            if (CWnd* frame = getDockFrame())
                frame->SetWindowText(title);
        }
        return 0;
    case kToolBarRelayout:
        RecalcButtonLayout();
        RecalcFrameLayout();
        return 0;
    case kToolBarReload:
        return m_pLoader ? m_pLoader->ReloadToolBar(false) : 0;
    case WM_IDLEUPDATECMDUI:
        // A hidden bar skips the update.
        if (GetStyle() & WS_VISIBLE)
            OnUpdateCmdUI(m_pDockSite, BOOL(wParam));
        return 0;
    case WM_HELPHITTEST:
        return HelpHitTest(m_hWnd, lParam);
    case WM_DESTROY:
        // Runs before the base class handles the message, so the loader can still reach the
        // buttons.
        if (m_pLoader)
            m_pLoader->UnloadToolBar();
        break;
    default:
        break;
    }
    return CToolBar::WindowProc(message, wParam, lParam);
}

// ---- GToolBarCtrl
// -------------------------------------------------------------------------------------

GToolBarCtrl::GToolBarCtrl() : GIdler(true)
{
    m_pLoader = new GToolBarLoader(static_cast<CToolBarCtrl*>(this));
}

GToolBarCtrl::~GToolBarCtrl()
{
    allow_idle(false);
    // Keeps PromptOwner from returning a pointer to a destroyed control.
    if (g_promptOwner == this)
        g_promptOwner = nullptr;
    delete m_pLoader;
    m_pLoader = nullptr;
}

GToolBarCtrl* GToolBarCtrl::PromptOwner()
{
    return g_promptOwner;
}

void GToolBarCtrl::setLoader(GToolBarLoader* loader)
{
    if (loader == m_pLoader)
        return;
    delete m_pLoader;
    m_pLoader = loader;
}

// Puts the bar in the place of an existing child window and takes over its id when newId is 0. A
// missing placeholder fails with nothing changed, but once found it is destroyed even if creating
// the bar then fails.
BOOL GToolBarCtrl::Create(CWnd* parent, unsigned placeholderId, unsigned newId, DWORD style)
{
    if (!parent || !parent->m_hWnd)
        return FALSE;
    HWND holder = ::GetDlgItem(parent->m_hWnd, int(placeholderId));
    if (!holder)
        return FALSE;
    RECT r{};
    ::GetWindowRect(holder, &r);
    ::MapWindowPoints(nullptr, parent->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::DestroyWindow(holder);
    return Create(parent, CRect(r), newId ? newId : placeholderId, style);
}

BOOL GToolBarCtrl::Create(CWnd* parent, const CRect& rect, unsigned id, DWORD style)
{
    // Style 0 keeps the stored style; another value replaces it for good.
    if (style)
        m_dwBarStyle = style;
    if (!CToolBarCtrl::Create(m_dwBarStyle, rect, parent, id))
        return FALSE;
    // The control needs the structure size before it accepts buttons, so this precedes any
    // loading.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    if (m_dwBarStyle & CBRS_TOOLTIPS)
        EnableToolTips(TRUE);
    return TRUE;
}

void GToolBarCtrl::SentMessagesTo(CWnd* wnd)
{
    m_pMessageTarget = wnd;
    if (m_hWnd)
        SendMessage(TB_SETPARENT, WPARAM(wnd ? wnd->m_hWnd : nullptr));
}

HINSTANCE GToolBarCtrl::getModule() const
{
    return m_pLoader ? m_pLoader->getModule() : nullptr;
}

unsigned GToolBarCtrl::IndexToCommand(int index) const
{
    return IndexToCommandOf(m_hWnd, index);
}

void GToolBarCtrl::DeleteAllButtons()
{
    DeleteAll(m_hWnd);
}

int GToolBarCtrl::DeleteButtonByID(unsigned id)
{
    return DeleteById(m_hWnd, id);
}

void GToolBarCtrl::SetButtonCheckable(unsigned id)
{
    MakeCheckable(m_hWnd, id);
}

void GToolBarCtrl::GetRectForAllBars(CRect& r) const
{
    RectForAll(m_hWnd, r);
}

INT_PTR GToolBarCtrl::OnToolHitTest(CPoint point, TOOLINFOA* info) const
{
    return HitTestButtons(m_hWnd, point, info);
}

// Without a message target nothing is updated; unlike GToolBar there is no frame to fall back on.
void GToolBarCtrl::UpdateButtons(BOOL disableIfNoHandler)
{
    if (m_pMessageTarget && m_hWnd)
        UpdateAll(m_hWnd, m_pMessageTarget, disableIfNoHandler);
}

void GToolBarCtrl::idle()
{
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    // A hidden bar shows nothing: its buttons are brought up to date at the
    // first idle time it is seen.
    if (!::IsWindowVisible(m_hWnd))
    {
        // A bar hidden while its hint is showing has to give up the prompt line itself.
        if (g_promptOwner == this)
        {
            g_promptOwner = nullptr;
            MsgBox::PutInfoSpecial(MsgBox::PromptLine);
        }
        return;
    }
    POINT screen{};
    ::GetCursorPos(&screen);
    POINT client = screen;
    ::ScreenToClient(m_hWnd, &client);
    INT_PTR id = HitTestButtons(m_hWnd, CPoint(client), nullptr);
    bool counts = false;
    if (id > 0)
    {
        HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
        HWND under = ::WindowFromPoint(screen);
        // The hint counts only if the user can really point at the button: the top-level window is
        // enabled, as it is not behind a modal dialog, no window has captured the mouse, and no
        // other window covers the spot.
        counts = top && ::IsWindowEnabled(top) && !::GetCapture() &&
                 (under == m_hWnd || (under && ::IsChild(m_hWnd, under)));
    }
    if (counts)
    {
        g_promptOwner = this;
        CWnd* main = AfxGetMainWnd();
        if (main && main->IsFrameWnd())
        {
            CString prompt;
            static_cast<CFrameWnd*>(main)->GetMessageString(UINT(id), prompt);
            // Passed through "%s" so that a percent sign in the prompt is not read as a format.
            MsgBox::PutInfoSpecial(MsgBox::PromptLine, "%s", LPCSTR(prompt));
        }
    }
    else if (g_promptOwner == this)
    {
        g_promptOwner = nullptr;
        MsgBox::PutInfoSpecial(MsgBox::PromptLine);
    }
    UpdateButtons(m_bDisableIfNoHandler);
    // Updates ordinary child controls placed on the bar, which UpdateAll does not reach.
    if (m_pMessageTarget)
        UpdateDialogControls(m_pMessageTarget, m_bDisableIfNoHandler);
}

BOOL GToolBarCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ForwardToolTipRequest(lParam, result))
        return TRUE;
    return CToolBarCtrl::OnNotify(wParam, lParam, result);
}

LRESULT GToolBarCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_HELPHITTEST:
        return HelpHitTest(m_hWnd, lParam);
    case WM_DESTROY:
        if (m_pLoader)
            m_pLoader->UnloadToolBar();
        // The window can go before the object does, so ownership ends here as well as in the
        // destructor.
        if (g_promptOwner == this)
            g_promptOwner = nullptr;
        break;
    default:
        break;
    }
    return CToolBarCtrl::WindowProc(message, wParam, lParam);
}

// ---- CButtonsControl
// --------------------------------------------------------------------------------------

void CButtonsControl::Enable(unsigned id, bool on)
{
    // Empty entries are skipped, and a bar without the command is left as it is.
    for (long i = getCount() - 1; i >= 0; --i)
        if (CToolBarCtrl* ctrl = at(i))
            ctrl->EnableButton(int(id), on);
}

void CButtonsControl::Check(unsigned id, bool on)
{
    for (long i = getCount() - 1; i >= 0; --i)
        if (CToolBarCtrl* ctrl = at(i))
            if (ctrl->CheckButton(int(id), on))
                MakeCheckable(ctrl->m_hWnd, id);
}
