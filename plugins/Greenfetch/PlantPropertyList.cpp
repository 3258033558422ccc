/*
 * Runs a two-column list whose value cells are edited in place, and ties it to a plant's parameter
 * tree. Releasing the mouse over a value opens the editor and starts a command holding the row's
 * old state; when the editor loses focus, the value is checked, stored in the row and the command
 * is run. Execute, undo and redo share one path that puts a state into the row and lets the page's
 * handler read the list. The list items are bare pointers to rows owned elsewhere, so the rows
 * must stay in place while they are listed. Filling and writing back walk the tree in the same
 * order and match rows to parameters by position.
 */
#include "plugins/Greenfetch/PlantPropertyList.h"

#include "plugins/Greenfetch/GreenfetchModule.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantEngine/PlantParam.h"

#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "platform/mfc/afxdlg.h"

#include <cmath>

G_IMPLEMENT_META(PropertyListCtrlCommand, GeneralControlCommand, &g_hGreenfetchModule)
ACTION_IMPLEMENT_INFO(PropertyListCtrlCommand)

namespace
{
// Parameter kinds of the engine's tree.
constexpr int kPlantKindNum = 1;
constexpr int kPlantKindColor = 3;
constexpr int kPlantKindDir = 4;
// The editor's font.
constexpr int kPropertyFontPoints = 80;
const char* const kPropertyFontFace = "MS Sans Serif";
// Text inside a cell, and how much shorter the editor is than its row.
constexpr int kPropertyTextInset = 3;
constexpr int kPropertyEditorLift = 3;
// The first and last key swallowed while the editor is hidden: page up,
// page down, end, home and the arrows.
constexpr WPARAM kPropertyFirstMoveKey = VK_PRIOR;
constexpr WPARAM kPropertyLastMoveKey = VK_DOWN;
} // namespace

// Exact comparison without tolerance: an edit from 1 to 1.0005 is a change here, and so a command,
// although it is too small for PlantParamListCtrl::apply to report.
bool PropertyListItem::same_as(const PropertyListItem& other) const
{
    auto equal = [](double a, double b) { return !(a < b) && !(a > b); };
    return label == other.label && equal(minimum, other.minimum) && equal(maximum, other.maximum) &&
           equal(value, other.value);
}

// ---- the editor ----------------------------------------------------------------------------

BOOL PropertyListEdit::PreTranslateMessage(MSG* msg)
{
    // Both keys only move the focus to the list. The editor's kill-focus notice arrives inside
    // SetFocus and runs close_editor, which reads m_cancel, so the flag has to be set before that
    // call and cleared after it. Returning TRUE keeps the key from the dialog, where it would mean
    // the default button or Cancel.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        if (CWnd* list = GetParent())
        {
            m_cancel = msg->wParam == VK_ESCAPE;
            list->SetFocus();
            m_cancel = false;
            return TRUE;
        }
    return GNumEdit::PreTranslateMessage(msg);
}

// ---- the list ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(PropertyListCtrl, CListBox)
ON_WM_CREATE()
ON_CONTROL_REFLECT(LBN_SELCHANGE, OnSelChange)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_VSCROLL()
ON_EN_KILLFOCUS(PropertyListCtrl::kEditorId, OnEditorKillFocus)
END_MESSAGE_MAP()

PropertyListCtrl::PropertyListCtrl()
{
    m_sizing = ::LoadCursor(nullptr, IDC_SIZEWE);
    m_arrow = ::LoadCursor(nullptr, IDC_ARROW);
}

PropertyListCtrl::~PropertyListCtrl()
{
    // A command is still pending here when the list goes away during an unfinished edit.
    delete m_pending;
}

BOOL PropertyListCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CListBox::PreCreateWindow(cs))
        return FALSE;
    // Rows stay in the order they were added and share one height. This hook runs only for a
    // window created through MFC; a list subclassed from a dialog template keeps the template's
    // style.
    cs.style &= ~(LBS_SORT | LBS_OWNERDRAWVARIABLE);
    cs.style |= LBS_OWNERDRAWFIXED;
    return TRUE;
}

int PropertyListCtrl::OnCreate(LPCREATESTRUCT cs)
{
    return CListBox::OnCreate(cs);
}

// The string is empty because DrawItem takes its text from the row behind the item data. The row
// must therefore outlive its item. A negative result is the list box's error code, and nothing has
// been attached then.
int PropertyListCtrl::add_item(PropertyListItem* row)
{
    const int index = AddString("");
    if (index < 0)
        return index;
    SetItemDataPtr(index, row);
    // A variable-height list asks per row; the dialog's list is one.
    SetItemHeight(index, kRowHeight);
    return index;
}

PropertyListItem* PropertyListCtrl::item(int index) const
{
    if (!m_hWnd || index < 0 || index >= GetCount())
        return nullptr;
    void* data = GetItemDataPtr(index);
    // The list box reports a failure as LB_ERR cast to a pointer, which is not null, so it is
    // turned into null here for callers that test the result.
    return data == reinterpret_cast<void*>(LB_ERR) ? nullptr : static_cast<PropertyListItem*>(data);
}

void PropertyListCtrl::reset_content()
{
    hide_editor();
    if (m_hWnd)
        ResetContent();
    // With no current row, close_editor finds nothing to write to.
    m_current = -1;
}

// IsWindowVisible also looks at the parents, so an editor on a hidden page counts as not visible.
bool PropertyListCtrl::editor_visible() const
{
    return m_editor.m_hWnd && ::IsWindowVisible(m_editor.m_hWnd);
}

void PropertyListCtrl::hide_editor()
{
    if (m_editor.m_hWnd)
        m_editor.ShowWindow(SW_HIDE);
}

void PropertyListCtrl::MeasureItem(LPMEASUREITEMSTRUCT measure)
{
    measure->itemHeight = kRowHeight;
}

void PropertyListCtrl::DrawItem(LPDRAWITEMSTRUCT draw)
{
    CRect r(draw->rcItem);
    // 0 means the divider has not been placed yet: the first draw puts it in the middle, at 100
    // for a row 200 wide. This comes before the test for item -1, which Windows passes when an
    // empty list gets the focus.
    if (m_divider == 0)
        m_divider = r.Width() / 2;
    if (int(draw->itemID) == -1)
        return;
    CDC* dc = CDC::FromHandle(draw->hDC);
    CRect name(r.left, r.top, m_divider - 1, r.bottom);
    CRect value(m_divider, r.top, r.right, r.bottom);
    dc->FillSolidRect(&name, ::GetSysColor(COLOR_BTNFACE));
    dc->DrawEdge(&name, EDGE_SUNKEN, BF_BOTTOMRIGHT);
    dc->DrawEdge(&value, EDGE_SUNKEN, BF_BOTTOM);
    const PropertyListItem* row = item(int(draw->itemID));
    if (!row)
        return;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CRect labelBox(name.left + kPropertyTextInset, r.top + kPropertyTextInset,
                   name.right - kPropertyTextInset, r.bottom + kPropertyTextInset);
    dc->DrawText(row->label, &labelBox, DT_LEFT | DT_SINGLELINE);
    CString text;
    // Only the display is rounded: a value of 0.004 shows as 0.00, while the row and the editor
    // keep the full number.
    text.Format("%.2f", row->value);
    CRect valueBox(m_divider + kPropertyTextInset, r.top + kPropertyTextInset,
                   r.right + kPropertyTextInset, r.bottom + kPropertyTextInset);
    dc->DrawText(text, &valueBox, DT_LEFT | DT_SINGLELINE);
    dc->SetBkMode(oldMode);
}

bool PropertyListCtrl::near_divider(int x) const
{
    return x >= m_divider - kDividerGrip && x <= m_divider + kDividerGrip;
}

// R2_NOT inverts the pixels, so a second call at the same x restores them. The drag relies on this
// to erase its line without repainting.
void PropertyListCtrl::invert_line(int x)
{
    CClientDC dc(this);
    const int oldMode = dc.SetROP2(R2_NOT);
    dc.MoveTo(x, m_dragTop);
    dc.LineTo(x, m_dragBottom);
    dc.SetROP2(oldMode);
}

void PropertyListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    // During the press m_current is still the row of the previous click. A selection notice acted
    // on now would open the editor on that row, hence m_pressing.
    if (!near_divider(point.x))
    {
        m_dragging = false;
        // The release reports the choice, once the value cell is known.
        m_pressing = true;
        CListBox::OnLButtonDown(flags, point);
        m_pressing = false;
        return;
    }
    ::SetCursor(m_sizing);
    // ClipCursor works in screen coordinates, as GetWindowRect does. A window from 300 to 500
    // holds the pointer between 310 and 490.
    CRect window;
    GetWindowRect(&window);
    window.left += kDividerMargin;
    window.right -= kDividerMargin;
    ::ClipCursor(&window);
    hide_editor();
    m_dragging = true;
    CRect client;
    GetClientRect(&client);
    m_dragTop = client.top;
    m_dragBottom = client.bottom;
    m_dragX = point.x;
    invert_line(m_dragX);
    SetCapture();
}

void PropertyListCtrl::OnMouseMove(UINT flags, CPoint point)
{
    if (m_dragging)
    {
        // Erases the line at its old place before m_dragX moves on, then draws it at the new one.
        invert_line(m_dragX);
        m_dragX = point.x;
        invert_line(m_dragX);
        return;
    }
    if (near_divider(point.x))
        ::SetCursor(m_sizing);
    else
        CListBox::OnMouseMove(flags, point);
}

void PropertyListCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_dragging)
    {
        m_dragging = false;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        ::ClipCursor(nullptr);
        ::SetCursor(m_arrow);
        invert_line(point.x);
        // Both columns are drawn from m_divider, so the whole list is repainted.
        m_divider = point.x;
        Invalidate();
        return;
    }
    bool outside = true;
    // The row is settled before the base class handles the release, since that may already send a
    // selection notice. The direct call of OnSelChange then also covers a click on the row already
    // selected, which changes no selection.
    const int index = item_from_point(point.x, point.y, outside);
    m_current = outside ? -1 : index;
    CListBox::OnLButtonUp(flags, point);
    OnSelChange();
}

// With no rows: 0 and outside. Otherwise the rows from the top visible one
// down, each with its left edge at the divider, until one starts below the
// client area: the row holding the point, or the last one starting at or
// above it (outside).
int PropertyListCtrl::item_from_point(int x, int y, bool& outside) const
{
    outside = true;
    const int count = m_hWnd ? GetCount() : 0;
    if (count <= 0)
        return 0;
    CRect client;
    GetClientRect(&client);
    // A point above or left of the client area is moved to its edge. Example with the divider at
    // 100, rows 20 high and row 0 at the top: (150, 45) lies in row 2, from 40 to 60, and is
    // inside; (50, 45) is left of the divider, so it also gives row 2 but stays outside, and a
    // click there selects no value cell.
    y = std::max(y, int(client.top));
    const CPoint at(std::max(x, int(client.left)), y);
    int last = -1;
    for (int i = GetTopIndex(); i < count; ++i)
    {
        CRect r;
        GetItemRect(i, &r);
        r.left = m_divider;
        if (!client.PtInRect(CPoint(m_divider, r.top)))
            break;
        if (r.PtInRect(at))
        {
            outside = false;
            return i;
        }
        if (r.top <= y)
            last = i;
    }
    return last;
}

void PropertyListCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // The editor is a child window at a fixed place and would end up over another row's value
    // after scrolling.
    hide_editor();
    CListBox::OnVScroll(code, pos, bar);
}

LRESULT PropertyListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only a mouse release sets m_current. These keys would move the list's selection without it,
    // and the selection notice would open the editor on the wrong row.
    if (message == WM_KEYDOWN && !editor_visible() && wParam >= kPropertyFirstMoveKey &&
        wParam <= kPropertyLastMoveKey)
        return 0;
    return CListBox::WindowProc(message, wParam, lParam);
}

void PropertyListCtrl::OnSelChange()
{
    if (m_pressing)
        return;
    // The click was not on a value cell. Taking the focus also ends an edit that is still open.
    if (m_current == -1)
    {
        SetFocus();
        return;
    }
    open_editor();
}

void PropertyListCtrl::open_editor()
{
    PropertyListItem* row = item(m_current);
    if (!row)
        return;
    CRect r;
    GetItemRect(m_current, &r);
    // The editor covers the value cell only: from the divider to the right edge, and 17 high in a
    // row of 20.
    r.left = m_divider;
    r.bottom -= kPropertyEditorLift;
    if (!m_editor.m_hWnd)
    {
        // Created at the first opening and reused afterwards. Its id is the one the kill-focus
        // entry of the message map listens for, and subclassing routes its messages through
        // m_editor. The font is a member because the control uses it without owning it.
        HWND edit =
            ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                              r.left, r.top, r.Width(), r.Height(), m_hWnd,
                              reinterpret_cast<HMENU>(UINT_PTR(kEditorId)), nullptr, nullptr);
        if (!edit)
            return;
        m_editor.UseSpinner(FALSE);
        m_editor.SubclassWindow(edit);
        if (!m_font.m_hObject)
            m_font.CreatePointFont(kPropertyFontPoints, kPropertyFontFace);
        m_editor.SetFont(&m_font);
    }
    m_editor.MoveWindow(&r);
    m_editor.ShowWindow(SW_SHOW);
    m_editor.SetFocus();
    GNumEdit::set_double(m_editor, row->value);
    m_editor.set_min(row->minimum);
    m_editor.set_max(row->maximum);
    // One click can lead here twice, so an earlier pending command is replaced. The old state is
    // copied before anything is typed, and the control id is what the command later finds the list
    // by.
    delete m_pending;
    m_pending = new PropertyListCtrlCommand;
    m_pending->make_undo_data(this);
    m_pending->set_control_id(unsigned(GetDlgCtrlID()));
    m_pending->set_old_state(m_current, *row);
}

void PropertyListCtrl::OnEditorKillFocus()
{
    close_editor();
}

void PropertyListCtrl::close_editor()
{
    // Escape: the row has not been touched yet, so dropping the command is enough.
    if (m_editor.cancelling())
    {
        hide_editor();
        delete m_pending;
        m_pending = nullptr;
        return;
    }
    PropertyListItem* row = item(m_current);
    if (!row || !editor_visible())
        return;
    try
    {
        CDataExchange dx(this, TRUE);
        DDV_MinMaxNumEdit(&dx, m_editor, row->minimum, row->maximum);
    }
    catch (CUserException* e)
    {
        // A refused value keeps the edit going: the text is selected for retyping, and m_pending
        // stays with the state from the first opening.
        e->Delete();
        m_editor.ShowWindow(SW_SHOW);
        m_editor.SetFocus();
        m_editor.SetSel(0, -1);
        return;
    }
    row->value = GNumEdit::get_double(m_editor);
    if (PropertyListCtrlCommand* command = m_pending)
    {
        // Cleared before the command runs, so that neither a nested close_editor nor the
        // destructor can use or delete a command already handed over. An edit that ends on the old
        // value is deleted and leaves nothing to undo.
        m_pending = nullptr;
        command->set_new_state(m_current, *row);
        if (command->unchanged())
            delete command;
        else
            command->Do();
    }
    hide_editor();
}

// An index without a row changes nothing but still repaints. UpdateWindow paints at once instead
// of waiting for the next paint message.
void PropertyListCtrl::put_state(int index, const PropertyListItem& state)
{
    if (PropertyListItem* row = item(index))
        *row = state;
    Invalidate(TRUE);
    UpdateWindow();
}

// ---- the command ---------------------------------------------------------------------------

PropertyListCtrlCommand::PropertyListCtrlCommand()
{
    set_mask(kListMask);
}

void PropertyListCtrlCommand::set_old_state(int index, const PropertyListItem& row)
{
    m_oldIndex = index;
    m_old = row;
}

void PropertyListCtrlCommand::set_new_state(int index, const PropertyListItem& row)
{
    m_newIndex = index;
    m_new = row;
}

bool PropertyListCtrlCommand::unchanged() const
{
    return m_newIndex == m_oldIndex && m_new.same_as(m_old);
}

// The list is looked up by its id on each run, not kept as a pointer. The row must be put back
// before get_data, which reads the list; if the handler refuses, the page is not reloaded and the
// command reports failure.
bool PropertyListCtrlCommand::apply(int index, const PropertyListItem& state)
{
    if (!check_pe_conditions(true) || !page || !handler)
        return false;
    auto* list = dynamic_cast<PropertyListCtrl*>(page->GetDlgItem(int(get_control_id())));
    if (!list)
        return false;
    list->put_state(index, state);
    if (!handler->get_data(*page))
        return false;
    page->UpdateData(FALSE);
    return true;
}

bool PropertyListCtrlCommand::execute_command()
{
    return apply(m_newIndex, m_new);
}

bool PropertyListCtrlCommand::Undo()
{
    return apply(m_oldIndex, m_old);
}

bool PropertyListCtrlCommand::Redo()
{
    return apply(m_newIndex, m_new);
}

// ---- the plant's numbers -------------------------------------------------------------------

namespace
{
/// Whether the group has a colour among its direct children: such a group
/// shows nothing of itself.
bool HoldsPlantColor(IPlantParamDir& group)
{
    for (int i = 0; i < group.count(); ++i)
        if (IPlantParam* child = group.child(i); child && child->getKind() == kPlantKindColor)
            return true;
    return false;
}

/// The public numbers below the group, in order.
void CollectPlantNumbers(IPlantParam* param, std::vector<IPlantParamNum*>& out)
{
    auto* group =
        param && param->getKind() == kPlantKindDir ? dynamic_cast<IPlantParamDir*>(param) : nullptr;
    // Leaving here skips the whole branch: a group with a number, a colour and a subgroup yields
    // neither the number nor anything from the subgroup. A colour deeper down hides only the group
    // that directly holds it.
    if (!group || HoldsPlantColor(*group))
        return;
    for (int i = 0; i < group->count(); ++i)
    {
        IPlantParam* child = group->child(i);
        if (!child)
            continue;
        if (child->getKind() == kPlantKindNum)
        {
            if (auto* number = dynamic_cast<IPlantParamNum*>(child); number && number->isPublic())
                out.push_back(number);
        }
        else if (child->getKind() == kPlantKindDir)
            CollectPlantNumbers(child, out);
    }
}
} // namespace

void PlantParamListCtrl::collect(IPlantParam* root)
{
    m_params.clear();
    CollectPlantNumbers(root, m_params);
}

void PlantParamListCtrl::fill(IPlantParam* root)
{
    // The list is emptied first because its items point into m_rows; clearing the rows before it
    // would leave those pointers dangling.
    reset_content();
    m_rows.clear();
    collect(root);
    m_rows.resize(m_params.size());
    for (size_t i = 0; i < m_params.size(); ++i)
    {
        IPlantParamNum& p = *m_params[i];
        PropertyListItem& row = m_rows[i];
        row.minimum = p.hasRange() ? double(p.getMin()) : kDefaultMinimum;
        row.maximum = p.hasRange() ? double(p.getMax()) : kDefaultMaximum;
        row.value = double(p.getValue());
        row.label = p.getLabel().c_str();
    }
    // The rows are added once the array holds them all: it does not move.
    if (m_hWnd)
        for (PropertyListItem& row : m_rows)
            add_item(&row);
    // The parameters are the engine's until its next load.
    m_params.clear();
}

bool PlantParamListCtrl::apply(IPlantParam* root)
{
    collect(root);
    bool changed = false;
    IPlantEngine* engine = thePlantEngine();
    // Rows and parameters are paired by position, the i-th with the i-th; the smaller count guards
    // against a tree that has gained or lost numbers since fill.
    const size_t n = std::min(m_rows.size(), m_params.size());
    for (size_t i = 0; i < n; ++i)
    {
        IPlantParamNum& p = *m_params[i];
        // Read before setValue overwrites it. Every parameter is written and announced to the
        // engine, moved or not; only the result depends on the distance. From 0.5, a row at 0.5005
        // does not count as changed and one at 0.502 does. The bound also absorbs the rounding of
        // a double row value to the engine's float.
        const double before = double(p.getValue());
        p.setValue(float(m_rows[i].value));
        engine->paramChanged(&p);
        changed |= std::fabs(before - m_rows[i].value) > double(kChangeBound);
    }
    m_params.clear();
    return changed;
}
