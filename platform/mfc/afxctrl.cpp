/*
 * Wraps the standard Windows controls in classes whose methods mostly become a single message to
 * the control's window, which holds the actual state. The window therefore has to exist before
 * these methods can do anything useful. Owner-draw requests travel the other way: the parent
 * reflects them into OnChildNotify, which passes them to overridable drawing and measuring
 * methods. The check list box is the exception, since it keeps a check mark and an enabled flag
 * per line itself and watches the list messages in its window procedure to keep those records
 * beside the right items.
 */
#include "platform/mfc/afximpl.h"

#include "platform/mfc/afxctrl.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

namespace
{
// The send is synchronous, so callers may pass addresses of local variables for the control to
// fill in. The message still passes through the window procedure, which is how CCheckListBox
// notices an AddString call.
LRESULT SendToControl(const CWnd* w, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return ::SendMessageA(w->m_hWnd, message, wParam, lParam);
}

// WS_CHILD is added here for every control, so callers pass only the styles particular to theirs.
BOOL CreateControl(CWnd* control, LPCSTR className, LPCSTR text, DWORD style, const RECT& rect,
                   CWnd* parent, UINT id)
{
    return control->CreateEx(0, className, text, style | WS_CHILD, rect, parent, id);
}

/// Owner-draw requests of a control, reflected by its parent.
template <class T> BOOL OwnerDrawNotify(T* control, UINT message, LPARAM lParam, LRESULT* result)
{
    // A FALSE return means the message was not an owner-draw request, and the caller then hands it
    // to CWnd.
    switch (message)
    {
    case WM_DRAWITEM:
        control->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case WM_MEASUREITEM:
        control->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    case WM_COMPAREITEM:
        // The comparison result is a sort order, so this case returns early and keeps it from
        // being overwritten by the TRUE below.
        if (result)
            *result = control->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        return TRUE;
    case WM_DELETEITEM:
        control->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        break;
    default:
        return FALSE;
    }
    if (result)
        *result = TRUE;
    return TRUE;
}
} // namespace

// ---- static ----------------------------------------------------------------------------------

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, WC_STATIC, text, style, rect, parent, id);
}

HICON CStatic::SetIcon(HICON icon)
{
    // The control returns the icon it showed before, and nothing here destroys it; the same goes
    // for the bitmap setter.
    return reinterpret_cast<HICON>(SendToControl(this, STM_SETICON, WPARAM(icon)));
}
HICON CStatic::GetIcon() const
{
    return reinterpret_cast<HICON>(SendToControl(this, STM_GETICON));
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap)
{
    return reinterpret_cast<HBITMAP>(
        SendToControl(this, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap)));
}

HBITMAP CStatic::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(SendToControl(this, STM_GETIMAGE, IMAGE_BITMAP));
}
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

// Drawing is the only owner-draw request handled, because a static control has no items to
// measure, compare or delete.
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM)
    {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (result)
            *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// ---- button ----------------------------------------------------------------------------------

BOOL CButton::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, WC_BUTTON, text, style, rect, parent, id);
}

// The result mixes the check state with the pushed and focus bits, so test it with masks; GetCheck
// returns the check state alone.
UINT CButton::GetState() const
{
    return UINT(SendToControl(this, BM_GETSTATE));
}
// Changes only the pressed look; the check state stays as it is and no click is reported.
void CButton::SetState(BOOL highlight)
{
    SendToControl(this, BM_SETSTATE, WPARAM(highlight));
}
int CButton::GetCheck() const
{
    return int(SendToControl(this, BM_GETCHECK));
}
void CButton::SetCheck(int check)
{
    SendToControl(this, BM_SETCHECK, WPARAM(check));
}
UINT CButton::GetButtonStyle() const
{
    // The low byte holds the button type, but also flags such as BS_LEFTTEXT, so a comparison with
    // a plain type must allow for them.
    return UINT(GetWindowLongA(m_hWnd, GWL_STYLE)) & 0xFF;
}
void CButton::SetButtonStyle(UINT style, BOOL redraw)
{
    SendToControl(this, BM_SETSTYLE, style, redraw);
}
HICON CButton::SetIcon(HICON icon)
{
    // The image type goes in wParam and must match the handle, which is why icons and bitmaps have
    // separate methods over the same message.
    return reinterpret_cast<HICON>(SendToControl(this, BM_SETIMAGE, IMAGE_ICON, LPARAM(icon)));
}
HICON CButton::GetIcon() const
{
    return reinterpret_cast<HICON>(SendToControl(this, BM_GETIMAGE, IMAGE_ICON));
}

HBITMAP CButton::SetBitmap(HBITMAP bitmap)
{
    return reinterpret_cast<HBITMAP>(
        SendToControl(this, BM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap)));
}

HBITMAP CButton::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(SendToControl(this, BM_GETIMAGE, IMAGE_BITMAP));
}
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM)
    {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (result)
            *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// ---- edit ------------------------------------------------------------------------------------

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, WC_EDIT, nullptr, style, rect, parent, id);
}

BOOL CEdit::CanUndo() const
{
    return BOOL(SendToControl(this, EM_CANUNDO));
}
int CEdit::GetLineCount() const
{
    return int(SendToControl(this, EM_GETLINECOUNT));
}
BOOL CEdit::GetModify() const
{
    return BOOL(SendToControl(this, EM_GETMODIFY));
}
void CEdit::SetModify(BOOL modified)
{
    SendToControl(this, EM_SETMODIFY, WPARAM(modified));
}
void CEdit::GetRect(LPRECT rect) const
{
    SendToControl(this, EM_GETRECT, 0, LPARAM(rect));
}
// Start is packed in the low word and end in the high word, so positions beyond 65535 do not fit;
// the overload with two references has no such limit.
DWORD CEdit::GetSel() const
{
    return DWORD(SendToControl(this, EM_GETSEL));
}

void CEdit::GetSel(int& start, int& end) const
{
    // The control writes full 32-bit positions through these pointers, and the packed return value
    // is ignored.
    DWORD s = 0, e = 0;
    SendToControl(this, EM_GETSEL, WPARAM(&s), LPARAM(&e));
    start = int(s);
    end = int(e);
}

int CEdit::GetLine(int index, LPSTR buffer, int maxLength) const
{
    // The size word written below takes two bytes, so a smaller buffer is refused.
    if (!buffer || maxLength < 2)
        return 0;
    // The first word of the buffer tells the control its size.
    *reinterpret_cast<WORD*>(buffer) = WORD(maxLength);
    // The control does not add a terminating null. The caller must use the returned count, which
    // is 0 for a line that does not exist.
    return int(SendToControl(this, EM_GETLINE, WPARAM(index), LPARAM(buffer)));
}

// Restricts what the user can type; text set by the program may still be longer.
void CEdit::LimitText(int chars)
{
    SendToControl(this, EM_LIMITTEXT, WPARAM(chars));
}
UINT CEdit::GetLimitText() const
{
    return UINT(SendToControl(this, EM_GETLIMITTEXT));
}
// Passing -1 asks for the line holding the caret. A line past the end gives -1.
int CEdit::LineIndex(int line) const
{
    return int(SendToControl(this, EM_LINEINDEX, WPARAM(line)));
}
// Despite its name the argument is a character index inside the wanted line, not a line number.
// Use LineIndex to turn a line number into one.
int CEdit::LineLength(int line) const
{
    return int(SendToControl(this, EM_LINELENGTH, WPARAM(line)));
}
int CEdit::LineFromChar(int index) const
{
    return int(SendToControl(this, EM_LINEFROMCHAR, WPARAM(index)));
}
// With nothing selected the text is inserted at the caret.
void CEdit::ReplaceSel(LPCSTR text, BOOL canUndo)
{
    SendToControl(this, EM_REPLACESEL, WPARAM(canUndo), LPARAM(text));
}

void CEdit::SetSel(DWORD selection, BOOL noScroll)
{
    // The words are sign-extended so that 0xFFFF arrives as -1: a low word of 0 and a high word of
    // 0xFFFF becomes SetSel(0, -1), which selects everything. Positions above 32767 need the int
    // overload.
    SetSel(int(short(LOWORD(selection))), int(short(HIWORD(selection))), noScroll);
}

void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    SendToControl(this, EM_SETSEL, WPARAM(start), LPARAM(end));
    // Setting the selection does not bring the caret into view by itself, so that takes a second
    // message, sent after the selection has moved.
    if (!noScroll)
        SendToControl(this, EM_SCROLLCARET);
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    return BOOL(SendToControl(this, EM_SETREADONLY, WPARAM(readOnly)));
}
void CEdit::SetPasswordChar(char ch)
{
    // Going through unsigned char stops sign extension: a character of value 183 stays 183 instead
    // of turning into a huge WPARAM. Zero removes the masking.
    SendToControl(this, EM_SETPASSWORDCHAR, WPARAM((unsigned char)ch));
}
char CEdit::GetPasswordChar() const
{
    return char(SendToControl(this, EM_GETPASSWORDCHAR));
}
int CEdit::GetFirstVisibleLine() const
{
    return int(SendToControl(this, EM_GETFIRSTVISIBLELINE));
}
void CEdit::SetMargins(UINT left, UINT right)
{
    // Both widths share one value, left in the low word and right in the high word, so each has 16
    // bits.
    SendToControl(this, EM_SETMARGINS, 3, MAKELONG(left, right));
}

CPoint CEdit::PosFromChar(UINT index) const
{
    LRESULT r = SendToControl(this, EM_POSFROMCHAR, WPARAM(index));
    // The macros read signed 16-bit halves, which keeps coordinates negative for a character
    // scrolled off to the left or above.
    return CPoint(GET_X_LPARAM(r), GET_Y_LPARAM(r));
}

// The result packs two numbers: the character index in the low word and the line index in the high
// word. Callers have to split it.
int CEdit::CharFromPos(CPoint point) const
{
    return int(SendToControl(this, EM_CHARFROMPOS, 0, MAKELPARAM(point.x, point.y)));
}
BOOL CEdit::Undo()
{
    return BOOL(SendToControl(this, EM_UNDO));
}
void CEdit::EmptyUndoBuffer()
{
    SendToControl(this, EM_EMPTYUNDOBUFFER);
}
// Deletes the selected text without touching the clipboard, unlike Cut.
void CEdit::Clear()
{
    SendToControl(this, WM_CLEAR);
}
void CEdit::Copy()
{
    SendToControl(this, WM_COPY);
}
void CEdit::Cut()
{
    SendToControl(this, WM_CUT);
}
void CEdit::Paste()
{
    SendToControl(this, WM_PASTE);
}

// ---- list box --------------------------------------------------------------------------------

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, WC_LISTBOX, nullptr, style, rect, parent, id);
}

int CListBox::GetCount() const
{
    return int(SendToControl(this, LB_GETCOUNT));
}
int CListBox::GetHorizontalExtent() const
{
    return int(SendToControl(this, LB_GETHORIZONTALEXTENT));
}
void CListBox::SetHorizontalExtent(int extent)
{
    SendToControl(this, LB_SETHORIZONTALEXTENT, WPARAM(extent));
}
int CListBox::GetTopIndex() const
{
    return int(SendToControl(this, LB_GETTOPINDEX));
}
int CListBox::SetTopIndex(int index)
{
    return int(SendToControl(this, LB_SETTOPINDEX, WPARAM(index)));
}
DWORD_PTR CListBox::GetItemData(int index) const
{
    return DWORD_PTR(SendToControl(this, LB_GETITEMDATA, WPARAM(index)));
}
int CListBox::SetItemData(int index, DWORD_PTR data)
{
    return int(SendToControl(this, LB_SETITEMDATA, WPARAM(index), LPARAM(data)));
}
void* CListBox::GetItemDataPtr(int index) const
{
    return reinterpret_cast<void*>(GetItemData(index));
}
int CListBox::SetItemDataPtr(int index, void* data)
{
    return SetItemData(index, DWORD_PTR(data));
}
int CListBox::GetItemRect(int index, LPRECT rect) const
{
    return int(SendToControl(this, LB_GETITEMRECT, WPARAM(index), LPARAM(rect)));
}
// Positive means selected, 0 not selected and LB_ERR a bad index, so the result is not a plain
// truth value.
int CListBox::GetSel(int index) const
{
    return int(SendToControl(this, LB_GETSEL, WPARAM(index)));
}
int CListBox::SetSel(int index, BOOL select)
{
    // The flag comes first in this message and the index second, the reverse of most list
    // messages. It applies to multiple-selection boxes, where index -1 addresses every item.
    return int(SendToControl(this, LB_SETSEL, WPARAM(select), LPARAM(index)));
}
int CListBox::GetCurSel() const
{
    return int(SendToControl(this, LB_GETCURSEL));
}
// For single-selection boxes. Passing -1 clears the selection and returns LB_ERR although nothing
// went wrong.
int CListBox::SetCurSel(int select)
{
    return int(SendToControl(this, LB_SETCURSEL, WPARAM(select)));
}
// A single-selection box answers LB_ERR, so check for a negative value before sizing an array for
// GetSelItems.
int CListBox::GetSelCount() const
{
    return int(SendToControl(this, LB_GETSELCOUNT));
}
int CListBox::GetSelItems(int maxItems, LPINT indexes) const
{
    return int(SendToControl(this, LB_GETSELITEMS, WPARAM(maxItems), LPARAM(indexes)));
}

int CListBox::SelItemRange(BOOL select, int first, int last)
{
    // Both ends are packed into 16 bits each, so the range can only address items up to 65535.
    return int(SendToControl(this, LB_SELITEMRANGE, WPARAM(select), MAKELPARAM(first, last)));
}

// The control is not told the buffer's size; it must hold GetTextLen(index) characters plus the
// terminating null.
int CListBox::GetText(int index, LPSTR buffer) const
{
    return int(SendToControl(this, LB_GETTEXT, WPARAM(index), LPARAM(buffer)));
}

void CListBox::GetText(int index, CString& text) const
{
    int n = GetTextLen(index);
    // A bad index has no length, and the caller gets an empty string rather than the old contents.
    if (n < 0)
    {
        text.Empty();
        return;
    }
    // GetBuffer(n) leaves room for the null as well. For "Red" n is 3, four bytes are written and
    // 3 is returned, which ReleaseBuffer then takes as the length; a failed read releases the
    // buffer as empty.
    int got = GetText(index, text.GetBuffer(n));
    text.ReleaseBuffer(got < 0 ? 0 : got);
}

int CListBox::GetTextLen(int index) const
{
    return int(SendToControl(this, LB_GETTEXTLEN, WPARAM(index)));
}
void CListBox::SetTabStops()
{
    SendToControl(this, LB_SETTABSTOPS, 0, 0);
}
BOOL CListBox::SetTabStops(const int& eachStop)
{
    // A single stop is repeated at equal distances across the line, whereas the array overload
    // places each stop separately.
    return BOOL(SendToControl(this, LB_SETTABSTOPS, 1, LPARAM(&eachStop)));
}
BOOL CListBox::SetTabStops(int count, LPINT stops)
{
    return BOOL(SendToControl(this, LB_SETTABSTOPS, WPARAM(count), LPARAM(stops)));
}
// The index matters only in a box with variable item heights; elsewhere it should be 0.
int CListBox::SetItemHeight(int index, UINT height)
{
    return int(SendToControl(this, LB_SETITEMHEIGHT, WPARAM(index), MAKELPARAM(height, 0)));
}
int CListBox::GetItemHeight(int index) const
{
    return int(SendToControl(this, LB_GETITEMHEIGHT, WPARAM(index)));
}
// Matches the beginning of items without regard to case. The search starts after startAfter and
// wraps round to the top, so -1 covers the list from its first item.
int CListBox::FindString(int startAfter, LPCSTR item) const
{
    return int(SendToControl(this, LB_FINDSTRING, WPARAM(startAfter), LPARAM(item)));
}
int CListBox::FindStringExact(int startAfter, LPCSTR item) const
{
    return int(SendToControl(this, LB_FINDSTRINGEXACT, WPARAM(startAfter), LPARAM(item)));
}
int CListBox::SelectString(int startAfter, LPCSTR item)
{
    return int(SendToControl(this, LB_SELECTSTRING, WPARAM(startAfter), LPARAM(item)));
}
// A sorted box chooses the position itself, so use the returned index, not the old count, for a
// following SetItemData.
int CListBox::AddString(LPCSTR item)
{
    return int(SendToControl(this, LB_ADDSTRING, 0, LPARAM(item)));
}
// Does not sort, even in a sorted box; index -1 appends.
int CListBox::InsertString(int index, LPCSTR item)
{
    return int(SendToControl(this, LB_INSERTSTRING, WPARAM(index), LPARAM(item)));
}
// Returns the number of items left. Later items move up by one, so delete several from the highest
// index downwards.
int CListBox::DeleteString(UINT index)
{
    return int(SendToControl(this, LB_DELETESTRING, WPARAM(index)));
}
void CListBox::ResetContent()
{
    SendToControl(this, LB_RESETCONTENT);
}
int CListBox::GetCaretIndex() const
{
    return int(SendToControl(this, LB_GETCARETINDEX));
}
int CListBox::SetCaretIndex(int index, BOOL scroll)
{
    return int(SendToControl(this, LB_SETCARETINDEX, WPARAM(index), MAKELPARAM(scroll, 0)));
}
int CListBox::GetAnchorIndex() const
{
    return int(SendToControl(this, LB_GETANCHORINDEX));
}
void CListBox::SetAnchorIndex(int index)
{
    SendToControl(this, LB_SETANCHORINDEX, WPARAM(index));
}

UINT CListBox::ItemFromPoint(CPoint point, BOOL& outside) const
{
    // The control reports the nearest item even when the point lies beyond the items, so the index
    // means a hit only when outside is zero.
    DWORD r = DWORD(SendToControl(this, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y)));
    outside = BOOL(HIWORD(r));
    return LOWORD(r);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    // Zero declares any two items equal; a sorted owner-drawn box that stores no strings needs an
    // override to get an order.
    return 0;
}
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (OwnerDrawNotify(this, message, lParam, result))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// ---- check list box --------------------------------------------------------------------------

namespace
{
// The box is drawn as buttons draw theirs, with a margin around it.
constexpr int kCheckBoxSize = 13;
// Used both to the left of the box and between the box and the text area.
constexpr int kCheckMargin = 2;
} // namespace

BOOL CCheckListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Records left from an earlier window must not show up on the new window's lines.
    m_lines.clear();
    // LBS_HASSTRINGS makes the control store the texts that DrawItem later reads with GetText, and
    // the owner-draw style is what causes DrawItem to be called at all.
    return CreateControl(this, WC_LISTBOX, nullptr, style | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                         rect, parent, id);
}

void CCheckListBox::PreSubclassWindow()
{
    CListBox::PreSubclassWindow();
    // An attached control may already contain items. Clearing before sync gives each a fresh
    // record; with an equal item count, sync alone would leave the old marks in place.
    m_lines.clear();
    sync();
}

// Makes the number of records equal the number of items. It can only add or drop records at the
// end, so changes in the middle are handled in WindowProc. Without a window the count is 0, and a
// failed count leaves the records alone.
void CCheckListBox::sync() const
{
    const int n = m_hWnd ? GetCount() : 0;
    if (n >= 0 && size_t(n) != m_lines.size())
        m_lines.resize(size_t(n));
}

void CCheckListBox::SetCheckStyle(UINT style)
{
    // Any other style is ignored and the current one stays in force.
    if (style == BS_CHECKBOX || style == BS_AUTOCHECKBOX || style == BS_3STATE ||
        style == BS_AUTO3STATE)
        m_style = style;
}

void CCheckListBox::SetCheck(int index, int check)
{
    sync();
    if (index < 0 || size_t(index) >= m_lines.size())
        return;
    // A two-state style cannot show the third state, so it is stored as checked.
    if (check == BST_INDETERMINATE && m_style != BS_3STATE && m_style != BS_AUTO3STATE)
        check = BST_CHECKED;
    m_lines[size_t(index)].check = check;
    RECT r;
    // Only the affected line is repainted, and without erasing, because DrawItem fills the whole
    // line itself.
    if (GetItemRect(index, &r) != LB_ERR)
        InvalidateRect(&r, FALSE);
}

int CCheckListBox::GetCheck(int index) const
{
    sync();
    // An index without a record reads as unchecked.
    return index >= 0 && size_t(index) < m_lines.size() ? m_lines[size_t(index)].check : 0;
}

void CCheckListBox::Enable(int index, BOOL enabled)
{
    sync();
    if (index < 0 || size_t(index) >= m_lines.size())
        return;
    m_lines[size_t(index)].enabled = enabled != FALSE;
    RECT r;
    if (GetItemRect(index, &r) != LB_ERR)
        InvalidateRect(&r, FALSE);
}

BOOL CCheckListBox::IsEnabled(int index) const
{
    sync();
    // An index out of range counts as disabled, which is what makes toggle ignore it.
    return index >= 0 && size_t(index) < m_lines.size() && m_lines[size_t(index)].enabled;
}

RECT CCheckListBox::BoxOf(const RECT& line)
{
    // Centres the box vertically. A line from 100 to 117 gives a top of 100 + (17 - 13) / 2 = 102,
    // and with left 0 the box spans 2..15 by 102..115.
    const int top = line.top + (line.bottom - line.top - kCheckBoxSize) / 2;
    return RECT{line.left + kCheckMargin, top, line.left + kCheckMargin + kCheckBoxSize,
                top + kCheckBoxSize};
}

void CCheckListBox::toggle(int index)
{
    if (!IsEnabled(index))
        return;
    // Only the automatic styles change state here. With the others the parent is just notified and
    // has to call SetCheck itself.
    if (m_style == BS_AUTOCHECKBOX || m_style == BS_AUTO3STATE)
    {
        const int states = m_style == BS_AUTO3STATE ? 3 : 2;
        // Three states cycle 0, 1, 2, 0; two states alternate between 0 and 1.
        SetCheck(index, (GetCheck(index) + 1) % states);
    }
    // Sent after the change, so a handler that calls GetCheck sees the new state.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), LPARAM(m_hWnd));
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    // Raises the height to at least 15 so the box fits, and keeps a larger height already
    // requested.
    item->itemHeight = std::max<UINT>(item->itemHeight, kCheckBoxSize + kCheckMargin);
}

void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    // An empty list can request drawing with item -1, for instance to show focus; there is no line
    // to paint then.
    if (int(item->itemID) < 0)
        return;
    sync();
    HDC dc = item->hDC;
    const RECT line = item->rcItem;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const bool enabled = IsEnabled(int(item->itemID)) && !(item->itemState & ODS_DISABLED);
    RECT box = BoxOf(line);
    RECT back{box.right + kCheckMargin, line.top, line.right, line.bottom};
    // The strip under the box keeps the window colour even when the line is selected. For a line
    // starting at 0 it covers 0..17, and the highlighted text area begins at 17.
    RECT front{line.left, line.top, back.left, line.bottom};
    FillRect(dc, &front, GetSysColorBrush(COLOR_WINDOW));
    FillRect(dc, &back, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    MrvDrawCheckBox(dc, &box, UINT(GetCheck(int(item->itemID))), !enabled);
    CString text;
    GetText(int(item->itemID), text);
    RECT t = back;
    t.left += kCheckMargin;
    // Keeps the text from painting its own background over the fill made above.
    SetBkMode(dc, TRANSPARENT);
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    if (!enabled)
        MrvDrawDisabledText(dc, text, -1, &t, format);
    else
    {
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawTextA(dc, text, -1, &t, format);
    }
    // Drawn last, because the fills would cover it. The rectangle is inverted onto the surface, so
    // it relies on the line having just been repainted.
    if (item->itemState & ODS_FOCUS)
        DrawFocusRect(dc, &back);
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    {
        // The records must match the old item count before the list changes, since the insertion
        // position refers to that state.
        sync();
        const LRESULT at = CListBox::WindowProc(message, wParam, lParam);
        // A failed insertion is negative and adds no record. Otherwise later records shift with
        // their items: inserting at 0 above a checked line leaves 0 unchecked and moves the mark
        // to 1.
        if (at >= 0 && size_t(at) <= m_lines.size())
            m_lines.insert(m_lines.begin() + at, Line());
        // Painting during the call above may already have added a record at the end; this trims
        // any surplus.
        sync();
        return at;
    }
    case LB_DELETESTRING:
    {
        sync();
        const LRESULT left = CListBox::WindowProc(message, wParam, lParam);
        // Removes exactly the deleted line's record, so the marks below move up together with
        // their items.
        if (left != LB_ERR && wParam < m_lines.size())
            m_lines.erase(m_lines.begin() + long(wParam));
        sync();
        return left;
    }
    case LB_RESETCONTENT:
        m_lines.clear();
        return CListBox::WindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        // The list handles the click first, so selection and focus have already moved when the
        // parent hears of a toggle. Double clicks take the same path, so a quick second click
        // toggles again.
        const LRESULT done = CListBox::WindowProc(message, wParam, lParam);
        BOOL outside = TRUE;
        const CPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        const int index = int(ItemFromPoint(p, outside));
        RECT line;
        if (!outside && GetItemRect(index, &line) != LB_ERR)
        {
            const RECT box = BoxOf(line);
            // The active area is the strip DrawItem paints for the box, margins included; a click
            // on the text only selects.
            if (p.x >= line.left && p.x < box.right + kCheckMargin)
                toggle(index);
        }
        return done;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
        {
            // Space acts on the caret item and is not passed on, so the list does not also treat
            // it as a selection key.
            if (const int caret = GetCaretIndex(); caret >= 0)
                toggle(caret);
            return 0;
        }
        break;
    case WM_CHAR:
        // The same key press also produces a character, which the list would otherwise take as a
        // search for an item starting with a space.
        if (wParam == ' ')
            return 0;
        break;
    default:
        break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

// ---- combo box -------------------------------------------------------------------------------

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, WC_COMBOBOX, nullptr, style, rect, parent, id);
}

int CComboBox::GetCount() const
{
    return int(SendToControl(this, CB_GETCOUNT));
}
int CComboBox::GetCurSel() const
{
    return int(SendToControl(this, CB_GETCURSEL));
}
// Passing -1 clears the selection and the edit field, and CB_ERR is then the expected result.
int CComboBox::SetCurSel(int select)
{
    return int(SendToControl(this, CB_SETCURSEL, WPARAM(select)));
}
int CComboBox::GetTopIndex() const
{
    return int(SendToControl(this, CB_GETTOPINDEX));
}
int CComboBox::SetTopIndex(int index)
{
    return int(SendToControl(this, CB_SETTOPINDEX, WPARAM(index)));
}
// Packed like the edit control's selection, start in the low word and end in the high word.
DWORD CComboBox::GetEditSel() const
{
    return DWORD(SendToControl(this, CB_GETEDITSEL));
}
BOOL CComboBox::SetEditSel(int start, int end)
{
    // Each position has 16 bits. An end of -1 extends the selection to the end of the text, and a
    // start of -1 removes it.
    return BOOL(SendToControl(this, CB_SETEDITSEL, 0, MAKELPARAM(start, end)));
}
BOOL CComboBox::LimitText(int chars)
{
    return BOOL(SendToControl(this, CB_LIMITTEXT, WPARAM(chars)));
}
DWORD_PTR CComboBox::GetItemData(int index) const
{
    return DWORD_PTR(SendToControl(this, CB_GETITEMDATA, WPARAM(index)));
}
int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    return int(SendToControl(this, CB_SETITEMDATA, WPARAM(index), LPARAM(data)));
}
void* CComboBox::GetItemDataPtr(int index) const
{
    return reinterpret_cast<void*>(GetItemData(index));
}
int CComboBox::SetItemDataPtr(int index, void* data)
{
    return SetItemData(index, DWORD_PTR(data));
}
int CComboBox::GetLBText(int index, LPSTR buffer) const
{
    return int(SendToControl(this, CB_GETLBTEXT, WPARAM(index), LPARAM(buffer)));
}

void CComboBox::GetLBText(int index, CString& text) const
{
    int n = GetLBTextLen(index);
    // Same handling as the list box: a bad index empties the string instead of leaving stale text
    // behind.
    if (n < 0)
    {
        text.Empty();
        return;
    }
    int got = GetLBText(index, text.GetBuffer(n));
    text.ReleaseBuffer(got < 0 ? 0 : got);
}

int CComboBox::GetLBTextLen(int index) const
{
    return int(SendToControl(this, CB_GETLBTEXTLEN, WPARAM(index)));
}
void CComboBox::ShowDropDown(BOOL show)
{
    SendToControl(this, CB_SHOWDROPDOWN, WPARAM(show));
}
BOOL CComboBox::GetDroppedState() const
{
    return BOOL(SendToControl(this, CB_GETDROPPEDSTATE));
}
void CComboBox::GetDroppedControlRect(LPRECT rect) const
{
    SendToControl(this, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(rect));
}
// Index -1 addresses the selection field, while 0 and above address items in the list.
int CComboBox::SetItemHeight(int index, UINT height)
{
    return int(SendToControl(this, CB_SETITEMHEIGHT, WPARAM(index), LPARAM(height)));
}
int CComboBox::GetItemHeight(int index) const
{
    return int(SendToControl(this, CB_GETITEMHEIGHT, WPARAM(index)));
}
// Sets a minimum: the list is never narrower than the combo box itself.
int CComboBox::SetDroppedWidth(UINT width)
{
    return int(SendToControl(this, CB_SETDROPPEDWIDTH, WPARAM(width)));
}
int CComboBox::GetDroppedWidth() const
{
    return int(SendToControl(this, CB_GETDROPPEDWIDTH));
}
int CComboBox::AddString(LPCSTR item)
{
    return int(SendToControl(this, CB_ADDSTRING, 0, LPARAM(item)));
}
int CComboBox::InsertString(int index, LPCSTR item)
{
    return int(SendToControl(this, CB_INSERTSTRING, WPARAM(index), LPARAM(item)));
}
int CComboBox::DeleteString(UINT index)
{
    return int(SendToControl(this, CB_DELETESTRING, WPARAM(index)));
}
void CComboBox::ResetContent()
{
    SendToControl(this, CB_RESETCONTENT);
}
int CComboBox::FindString(int startAfter, LPCSTR item) const
{
    return int(SendToControl(this, CB_FINDSTRING, WPARAM(startAfter), LPARAM(item)));
}
int CComboBox::FindStringExact(int startAfter, LPCSTR item) const
{
    return int(SendToControl(this, CB_FINDSTRINGEXACT, WPARAM(startAfter), LPARAM(item)));
}
// Unlike the find methods this also selects the match and copies it to the edit field; without a
// match the selection stays unchanged.
int CComboBox::SelectString(int startAfter, LPCSTR item)
{
    return int(SendToControl(this, CB_SELECTSTRING, WPARAM(startAfter), LPARAM(item)));
}
// Acts on the selected text of the edit field, not on the items; ResetContent removes those.
void CComboBox::Clear()
{
    SendToControl(this, WM_CLEAR);
}
void CComboBox::Copy()
{
    SendToControl(this, WM_COPY);
}
void CComboBox::Cut()
{
    SendToControl(this, WM_CUT);
}
void CComboBox::Paste()
{
    SendToControl(this, WM_PASTE);
}
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Owner-draw requests are tried first, and whatever is not one goes on to the base class.
    if (OwnerDrawNotify(this, message, lParam, result))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

// ---- scroll bar ------------------------------------------------------------------------------

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, WC_SCROLLBAR, nullptr, style, rect, parent, id);
}

int CScrollBar::GetScrollPos() const
{
    // The leading :: reaches the system function rather than this method, and SB_CTL says that the
    // window is itself the scroll bar, not a window with bars at its edges.
    return ::GetScrollPos(m_hWnd, SB_CTL);
}
int CScrollBar::SetScrollPos(int pos, BOOL redraw)
{
    return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw);
}
void CScrollBar::GetScrollRange(LPINT min, LPINT max) const
{
    ::GetScrollRange(m_hWnd, SB_CTL, min, max);
}
void CScrollBar::SetScrollRange(int min, int max, BOOL redraw)
{
    ::SetScrollRange(m_hWnd, SB_CTL, min, max, redraw);
}
void CScrollBar::ShowScrollBar(BOOL show)
{
    ::ShowScrollBar(m_hWnd, SB_CTL, show);
}
BOOL CScrollBar::EnableScrollBar(UINT arrows)
{
    return ::EnableScrollBar(m_hWnd, SB_CTL, arrows);
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL redraw)
{
    // The system checks this size, so it is filled in here; the caller supplies fMask and the
    // matching fields. The new position the system returns is dropped.
    info->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask)
{
    info->cbSize = sizeof(SCROLLINFO);
    // Overwrites the caller's fMask, so only the parts named by mask are fetched.
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, info);
}

int CScrollBar::GetScrollLimit()
{
    SCROLLINFO info{};
    if (!GetScrollInfo(&info, SIF_RANGE | SIF_PAGE))
        return 0;
    // The thumb covers a page, so the last reachable position lies page - 1 below the maximum: 100
    // with a page of 10 gives 91. A page of 0 would give -1 and is treated as no reduction.
    int page = int(info.nPage) - 1;
    return info.nMax - (page > 0 ? page : 0);
}

// ---- up-down ---------------------------------------------------------------------------------

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, UPDOWN_CLASS, nullptr, style, rect, parent, id);
}

BOOL CSpinButtonCtrl::SetAccel(int count, UDACCEL* accel)
{
    return BOOL(SendToControl(this, UDM_SETACCEL, WPARAM(count), LPARAM(accel)));
}
// Copies at most count entries into accel and returns how many the control has set.
UINT CSpinButtonCtrl::GetAccel(int count, UDACCEL* accel) const
{
    return UINT(SendToControl(this, UDM_GETACCEL, WPARAM(count), LPARAM(accel)));
}
// The control accepts 10 or 16 and returns the previous base, or 0 when the value is refused.
int CSpinButtonCtrl::SetBase(int base)
{
    return int(SendToControl(this, UDM_SETBASE, WPARAM(base)));
}
UINT CSpinButtonCtrl::GetBase() const
{
    return UINT(SendToControl(this, UDM_GETBASE));
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    return CWnd::FromHandle(
        reinterpret_cast<HWND>(SendToControl(this, UDM_SETBUDDY, WPARAM(AfxGetSafeHwnd(buddy)))));
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendToControl(this, UDM_GETBUDDY)));
}
int CSpinButtonCtrl::SetPos(int pos)
{
    // The previous position comes back in the low word, and the cast through short restores its
    // sign: 0xFFFB becomes -5. The new position is likewise limited to 16 bits.
    return int(short(LOWORD(SendToControl(this, UDM_SETPOS, 0, MAKELPARAM(pos, 0)))));
}
int CSpinButtonCtrl::GetPos() const
{
    return int(SendToControl(this, UDM_GETPOS));
}
void CSpinButtonCtrl::SetRange(int lower, int upper)
{
    // This message wants the upper limit in the low word, hence the swapped order. Limits beyond
    // 16 bits need SetRange32. A lower limit above the upper one reverses the direction of the
    // arrows.
    SendToControl(this, UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
}
void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    SendToControl(this, UDM_SETRANGE32, WPARAM(lower), LPARAM(upper));
}
DWORD CSpinButtonCtrl::GetRange() const
{
    return DWORD(SendToControl(this, UDM_GETRANGE));
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    DWORD r = GetRange();
    // Undoes the packing of SetRange with the signs kept: -10..100 arrives as 0xFFF60064, whose
    // high word gives -10 and low word 100.
    lower = short(HIWORD(r));
    upper = short(LOWORD(r));
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    // The control writes both full 32-bit limits through the pointers, so no unpacking is needed.
    SendToControl(this, UDM_GETRANGE32, WPARAM(&lower), LPARAM(&upper));
}
