/*
 * Runs the modeless dialog that edits the frame's tool bars, working directly on the shared
 * GToolBarManager, so changes take effect at once and closing has nothing to undo. Open creates
 * the dialog, OnInitDialog fills the controls and publishes it through g_open, and from then on
 * OnCommand, OnNotify and WindowProc turn control messages into manager calls. A row of the bar
 * list equals the bar's index in the manager. m_filling marks refills of the controls, so that
 * their notifications are not taken for user input. The window owns the object, which
 * PostNcDestroy deletes.
 */
#include "app/frame/ToolBarManagerDlg.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/frame/ActionToolBar.h"
#include "app/frame/MainFrame.h"
#include "app/frame/ToolBarManager.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/GFileDialog.h"
#include "gui/toolbars/GToolBar.h"
#include "platform/mfc/afxext.h"
#include "scene3d/actions/ActionManager.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// The open dialog, set in OnInitDialog and cleared on WM_DESTROY or in the destructor. It does not
// own the object.
GToolBarManagerDlg* g_open = nullptr;

const char* const kAllActions = "All Actions";
const char* const kNewName = "New Toolbar";
// Appended behind the name and its semicolon, so the first new bar gets the string "New
// Toolbar;SelectionContext;".
const char* const kNewActions = "SelectionContext;";
const char* const kIniFilter = "INI Files (*.ini)|*.ini|All Files (*.*)|*.*||";
/// The rows' item data: 1024 + the bar's index.
constexpr DWORD_PTR kRowData = 1024;
// Check-box state images count from 1. INDEXTOSTATEIMAGEMASK(2) gives 0x2000, and OnNotify shifts
// right by 12 to get the 2 back.
constexpr int kUnchecked = 1;
constexpr int kChecked = 2;

// Strips spaces and tabs at both ends and keeps those inside: for "  A b " first is 2 and last is
// 4, which leaves "A b". Text of blanks alone gives an empty string.
std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

/// A name cannot add items to a bar's string.
std::string WithoutSemicolons(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ';'), text.end());
    return text;
}

bool Contains(const std::vector<GString>& list, const GString& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The names in manager order, so that entry i belongs to bar i; FillToolBars relies on this when
// it numbers its rows.
std::vector<GString> BarNames()
{
    GToolBarManager& manager = GToolBarManager::Get();
    std::vector<GString> names;
    for (int i = 0; i < manager.getToolBarCount(); ++i)
        names.push_back(
            GToolBarManager::NameOf(manager.getToolBarAt(i)->getLoader()->getToolBarString()));
    return names;
}

/// The next floating position: +10, back to the first above the last.
void Advance(int& x, int& y)
{
    // Both coordinates move together from 100 in steps of 10. The sixteenth bar floats at 250; the
    // next step gives 260, which is past the last position, so the seventeenth starts at 100
    // again.
    x += GToolBarManagerDlg::kPositionStep;
    y += GToolBarManagerDlg::kPositionStep;
    if (y > GToolBarManagerDlg::kLastPosition)
        x = y = GToolBarManagerDlg::kFirstPosition;
}
} // namespace

IMPLEMENT_DYNAMIC(GToolBarManagerDlg, GDialog)

GToolBarManagerDlg::GToolBarManagerDlg() : GDialog(g_hAppModule, IDD_TOOLBAR_MANAGER, nullptr) {}

GToolBarManagerDlg::~GToolBarManagerDlg()
{
    // Covers an object deleted without having received WM_DESTROY; the test keeps another open
    // dialog registered.
    if (g_open == this)
        g_open = nullptr;
}

GToolBarManagerDlg* GToolBarManagerDlg::Get()
{
    return g_open;
}

// Reuses the open dialog or creates one on the heap, as PostNcDestroy requires. Returns null when
// the window cannot be created.
GToolBarManagerDlg* GToolBarManagerDlg::Open(CWnd* parent)
{
    if (!g_open)
    {
        auto* dialog = new GToolBarManagerDlg;
        if (!dialog->Create(g_hAppModule, IDD_TOOLBAR_MANAGER, parent))
        {
            delete dialog;
            return nullptr;
        }
    }
    // g_open is valid here because OnInitDialog, which runs during Create, has set it.
    g_open->CenterWindow(parent);
    g_open->ShowWindow(SW_SHOW);
    return g_open;
}

GString GToolBarManagerDlg::NewToolBarName(const std::vector<GString>& taken)
{
    GString name(kNewName);
    // The plain name is tried first. With "New Toolbar" and "New Toolbar 1" taken, the loop tests
    // both and ends with "New Toolbar 2".
    for (int n = 1; Contains(taken, name); ++n)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%s %d", kNewName, n);
        name = text;
    }
    return name;
}

GString GToolBarManagerDlg::UniqueName(const GString& name, const std::vector<GString>& others)
{
    // Semicolons go before the trim, so blanks that stood next to one at either end are trimmed
    // too. " My;Bar " becomes "MyBar", and if another bar has that name the result is "MyBar 1".
    const std::string trimmed = Trim(WithoutSemicolons(name.c_str()));
    GString candidate(trimmed.c_str());
    for (int n = 1; Contains(others, candidate); ++n)
    {
        char text[300];
        std::snprintf(text, sizeof text, "%s %d", trimmed.c_str(), n);
        candidate = text;
    }
    return candidate;
}

BOOL GToolBarManagerDlg::OnInitDialog()
{
    GDialog::OnInitDialog();
    // The members must be attached to their controls before any of the fills below use them.
    m_toolBars.SubclassDlgItem(IDC_TBM_TOOLBARS, this);
    m_actions.SubclassDlgItem(IDC_TBM_ACTIONS, this);
    m_category.SubclassDlgItem(IDC_TBM_CATEGORY, this);
    m_name.SubclassDlgItem(IDC_TBM_NAME, this);
    m_size.SubclassDlgItem(IDC_TBM_SIZE, this);
    m_toolBars.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    m_actions.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    CRect r;
    m_toolBars.GetClientRect(&r);
    // The column leaves room for a vertical scroll bar, so its appearance does not bring up a
    // horizontal one.
    m_toolBars.InsertColumn(0, "Toolbars", LVCFMT_LEFT,
                            r.Width() - ::GetSystemMetrics(SM_CXVSCROLL) - 2);
    m_actions.GetClientRect(&r);
    m_actions.InsertColumn(0, "Actions", LVCFMT_LEFT,
                           r.Width() - ::GetSystemMetrics(SM_CXVSCROLL) - 2);
    m_actionImages.Create(16, 15, ILC_COLOR24 | ILC_MASK, 0, 16);
    ActionManager* actions = ActionManager::Get();
    // Builds one entry per action, in manager order, with -1 for an action without an icon.
    // FillActions looks pictures up by the same index, so no action may be skipped here.
    for (int i = 0; actions && i < actions->getActionCount(); ++i)
    {
        HICON icon = actions->getActionAt(i)->ai_icon(16, 15, 0, false);
        m_actionImageIndex.push_back(icon ? m_actionImages.Add(icon) : -1);
    }
    m_actions.SetImageList(&m_actionImages, LVSIL_SMALL);
    // The slider's position is an index into ButtonSizes, hence the upper end of size minus one.
    m_size.SetRange(0, int(GToolBarManager::ButtonSizes().size()) - 1);
    m_size.SetTicFreq(1);
    // Categories come first because FillActions reads the combo box's selection.
    FillCategories();
    FillActions();
    UpdateControls();
    m_dropTarget.Register(this);
    // Edit state is switched on for the life of the window; WM_DESTROY switches it off again.
    GActionToolBar::SetEditState(true);
    g_open = this;
    return TRUE;
}

void GToolBarManagerDlg::FillCategories()
{
    m_filling = true;
    m_category.ResetContent();
    m_category.AddString(kAllActions);
    ActionManager* actions = ActionManager::Get();
    for (int i = 0; actions && i < actions->getActionCount(); ++i)
    {
        const char* category = actions->getActionAt(i)->ai_category(nullptr, false);
        // Actions without a category, or in the hidden one, add no entry; FillActions leaves them
        // out of "All Actions" by the same test.
        if (!category || !*category || NamesMapper::hiddenClassesCategory == category)
            continue;
        // Many actions can share a category, so it is added just once.
        if (m_category.FindStringExact(-1, category) < 0)
            m_category.AddString(category);
    }
    // Selected by its text, since a sorting combo box need not keep it at index 0.
    m_category.SelectString(-1, kAllActions);
    m_filling = false;
}

void GToolBarManagerDlg::FillActions()
{
    m_filling = true;
    m_actions.DeleteAllItems();
    CString selected;
    if (m_category.GetCurSel() >= 0)
        m_category.GetLBText(m_category.GetCurSel(), selected);
    // No selection counts as "All Actions".
    const bool all = selected.IsEmpty() || selected == kAllActions;
    ActionManager* actions = ActionManager::Get();
    // Runs from the last action to the first while appending rows, so the list shows the manager's
    // order reversed. Without a manager i starts at -1 and the list stays empty.
    for (int i = actions ? actions->getActionCount() - 1 : -1; i >= 0; --i)
    {
        AbstractAction* action = actions->getActionAt(i);
        const char* category = action->ai_category(nullptr, false);
        std::string c = category ? category : "";
        bool take = all ? !c.empty() && NamesMapper::hiddenClassesCategory != c.c_str()
                        : c == LPCSTR(selected);
        if (!take)
            continue;
        const char* text = action->ai_menuitem(nullptr, false);
        int image = i < int(m_actionImageIndex.size()) ? m_actionImageIndex[size_t(i)] : -1;
        int row = m_actions.InsertItem(m_actions.GetItemCount(), text ? text : "", image);
        // The row carries the action's pointer, which OnNotify reads back when a drag begins. The
        // dialog does not own the action.
        m_actions.SetItemData(row, reinterpret_cast<DWORD_PTR>(action));
    }
    m_filling = false;
}

// Brings the rows in line with the manager's bars. Existing rows are overwritten in place, missing
// ones appended and surplus ones removed from the end, so the selection is not lost as it would be
// by clearing the list.
void GToolBarManagerDlg::FillToolBars()
{
    m_filling = true;
    GToolBarManager& manager = GToolBarManager::Get();
    std::vector<GString> names = BarNames();
    for (int i = 0; i < int(names.size()); ++i)
    {
        if (i >= m_toolBars.GetItemCount())
            m_toolBars.InsertItem(i, names[size_t(i)].c_str());
        else
            m_toolBars.SetItemText(i, 0, names[size_t(i)].c_str());
        m_toolBars.SetItemData(i, kRowData + DWORD_PTR(i));
        bool visible = manager.getToolBarAt(i)->IsVisible();
        // Setting the check mark sends LVN_ITEMCHANGED; without m_filling, OnNotify would answer
        // it with a ShowToolBar call.
        m_toolBars.SetItemState(i, INDEXTOSTATEIMAGEMASK(visible ? kChecked : kUnchecked),
                                LVIS_STATEIMAGEMASK);
    }
    while (m_toolBars.GetItemCount() > int(names.size()))
        m_toolBars.DeleteItem(m_toolBars.GetItemCount() - 1);
    m_filling = false;
    // Must follow the end of the fill: m_filling is a plain flag, not a counter, and
    // UpdateNameControls clears it on its way out.
    UpdateNameControls();
}

void GToolBarManagerDlg::UpdateNameControls()
{
    GToolBarManager& manager = GToolBarManager::Get();
    int row = SelectedRow();
    // Standard bars occupy the first rows, so an index from their count upwards is a user bar.
    // With no selection the row is -1 and this is false. Only user bars can be renamed or deleted.
    bool user = row >= manager.getStdToolBarCount();
    m_filling = true;
    m_name.SetWindowText(row >= 0 ? LPCSTR(m_toolBars.GetItemText(row, 0)) : "");
    m_filling = false;
    m_name.SendMessage(EM_SETREADONLY, row < 0 || !user, 0);
    if (CWnd* button = GetDlgItem(IDC_TBM_DELETE))
        button->EnableWindow(row >= 0 && user);
    if (CWnd* button = GetDlgItem(IDC_TBM_RESET))
        button->EnableWindow(row >= 0);
}

void GToolBarManagerDlg::UpdateControls()
{
    // While m_showing is set, OnNotify is inside ShowToolBar for a clicked check box; a refresh
    // requested from there would rewrite the list in the middle of its own notification.
    if (m_showing || !m_hWnd)
        return;
    FillToolBars();
    m_size.SetPos(
        GToolBarManager::NearestButtonSize(int(GToolBarManager::Get().getImageSize().cx)));
}

int GToolBarManagerDlg::SelectedRow() const
{
    return m_toolBars.GetNextItem(-1, LVNI_SELECTED);
}

void GToolBarManagerDlg::SelectRow(int row)
{
    m_toolBars.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateNameControls();
}

GToolBar* GToolBarManagerDlg::OnNewToolBar()
{
    GToolBarManager& manager = GToolBarManager::Get();
    CMainFrame* frame = manager.getOwner();
    if (!frame)
        return nullptr;
    GString string = NewToolBarName(BarNames());
    string += ";";
    string += kNewActions;
    GToolBar* bar = nullptr;
    {
        // The layout lock covers the creation alone and is released before the bar is floated and
        // the frame laid out.
        CLayoutLocker lock(frame);
        bar = manager.CreateToolBar(string, ActionToolBarType);
    }
    if (!bar)
        return nullptr;
    bar->EnableDocking(CBRS_ALIGN_ANY);
    frame->FloatControlBar(bar, CPoint(m_nextX, m_nextY), CBRS_ALIGN_TOP);
    frame->RecalcLayout();
    // Reached only when a bar was created, so a failed attempt uses up no position.
    Advance(m_nextX, m_nextY);
    FillToolBars();
    return bar;
}

void GToolBarManagerDlg::OnDeleteToolBar()
{
    int row = SelectedRow();
    GToolBarManager& manager = GToolBarManager::Get();
    // Also rejects the -1 of an empty selection.
    if (row >= manager.getStdToolBarCount())
        manager.DestroyToolBar(row);
    FillToolBars();
}

void GToolBarManagerDlg::OnResetToolBar()
{
    int row = SelectedRow();
    GToolBarManager& manager = GToolBarManager::Get();
    // Only standard bars are reset; for other rows the list is merely refilled.
    if (row >= 0 && row < manager.getStdToolBarCount())
        manager.ResetToolBar(row);
    FillToolBars();
}

void GToolBarManagerDlg::OnResetAll()
{
    GToolBarManager::Get().ResetToolBars();
    FillToolBars();
}

// Puts the new name into the bar's string, its window title and, when it has a dock frame, that
// frame's title. The name must hold no semicolon, which both callers ensure.
void GToolBarManagerDlg::Rename(GToolBar* bar, const GString& name)
{
    GToolBarLoader* loader = bar->getLoader();
    // Item 0 is the name: the string keeps its items behind the new one.
    std::string string = loader->getToolBarString().c_str();
    size_t end = string.find(';');
    // "Old;A;B" has its first semicolon at 3, so ";A;B" is kept and the result is "New;A;B". A
    // string without one becomes "New;".
    string = std::string(name.c_str()) + (end == std::string::npos ? ";" : string.substr(end));
    loader->setToolBarString(GString(string.c_str()));
    bar->SetWindowText(name.c_str());
    if (CWnd* floating = bar->getDockFrame())
        floating->SetWindowText(name.c_str());
}

// Applies the text to the bar while it is being typed. Semicolons are dropped here, but trimming
// and the search for a free name wait for FinishRename, so a blank can be typed between two words.
void GToolBarManagerDlg::TypeName(const char* name)
{
    m_name.SetWindowText(name);
    int row = SelectedRow();
    GToolBarManager& manager = GToolBarManager::Get();
    // Standard bars keep their names, and -1 for no selection ends here as well.
    if (row < manager.getStdToolBarCount())
        return;
    GToolBar* bar = manager.getToolBarAt(row);
    if (!bar)
        return;
    GString text(WithoutSemicolons(name).c_str());
    Rename(bar, text);
    m_toolBars.SetItemText(row, 0, text.c_str());
    // Remembers what was renamed, because the selection may have changed by the time FinishRename
    // runs.
    m_renamed = bar;
    m_renamedRow = row;
}

void GToolBarManagerDlg::FinishRename()
{
    if (!m_renamed || m_renamedRow < 0)
        return;
    std::vector<GString> others;
    // The renamed row is left out; otherwise its name would clash with itself and gain a number
    // each time.
    for (int i = 0; i < m_toolBars.GetItemCount(); ++i)
        if (i != m_renamedRow)
            others.emplace_back(LPCSTR(m_toolBars.GetItemText(i, 0)));
    GString current(LPCSTR(m_toolBars.GetItemText(m_renamedRow, 0)));
    GString unique = UniqueName(current, others);
    if (!(unique == current))
    {
        Rename(m_renamed, unique);
        m_toolBars.SetItemText(m_renamedRow, 0, unique.c_str());
        if (SelectedRow() == m_renamedRow)
        {
            // The edit is changed by the dialog here, so its EN_CHANGE must not count as typing.
            m_filling = true;
            m_name.SetWindowText(unique.c_str());
            m_filling = false;
        }
    }
    m_renamed = nullptr;
    m_renamedRow = -1;
}

BOOL GToolBarManagerDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id)
    {
    case IDC_TBM_NEW:
        OnNewToolBar();
        return TRUE;
    case IDC_TBM_DELETE:
        OnDeleteToolBar();
        return TRUE;
    case IDC_TBM_RESET:
        OnResetToolBar();
        return TRUE;
    case IDC_TBM_RESET_ALL:
        OnResetAll();
        return TRUE;
    case IDC_TBM_LOAD:
    case IDC_TBM_SAVE:
    {
        const bool load = id == IDC_TBM_LOAD;
        GFileDialog dialog(load, "ini", "mrv.ini",
                           OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER, kIniFilter, this);
        // Cancelling the file dialog leaves bars and files as they are, yet the command counts as
        // handled.
        if (dialog.DoModal() != IDOK)
            return TRUE;
        CString path = dialog.GetPathName();
        if (load)
        {
            GToolBarManager::Get().readINI(path);
            FillToolBars();
        }
        else
            GToolBarManager::Get().writeINI(path);
        return TRUE;
    }
    case IDC_TBM_CATEGORY:
        if (code == CBN_SELCHANGE && !m_filling)
            FillActions();
        break;
    case IDC_TBM_NAME:
        if (m_filling)
            break;
        // Only a change made while the edit has the focus counts as typing. At most 255 characters
        // are taken.
        if (code == EN_CHANGE && ::GetFocus() == m_name.m_hWnd)
        {
            char text[256] = {};
            m_name.GetWindowText(text, sizeof text);
            TypeName(text);
        }
        else if (code == EN_KILLFOCUS)
            FinishRename();
        else if (code == EN_SETFOCUS)
            m_renamed = nullptr;
        break;
    default:
        break;
    }
    return GDialog::OnCommand(wParam, lParam);
}

BOOL GToolBarManagerDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->idFrom == IDC_TBM_ACTIONS && header->code == LVN_BEGINDRAG)
    {
        // An action dragged out of the list onto a bar.
        auto* begin = reinterpret_cast<NMLISTVIEW*>(lParam);
        ActionDragData drag;
        drag.action = reinterpret_cast<AbstractAction*>(m_actions.GetItemData(begin->iItem));
        if (drag.action)
            drag.name = drag.action->getClassName();
        DragAction(&m_actions, drag);
        return TRUE;
    }
    if (header && header->idFrom == IDC_TBM_TOOLBARS && header->code == LVN_ITEMCHANGED &&
        !m_filling)
    {
        auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
        // The exclusive or leaves the bits that changed, so a selection change and a check-box
        // click are told apart even though both arrive as LVN_ITEMCHANGED.
        if ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)
            UpdateNameControls();
        if ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK)
        {
            bool show = ((change->uNewState & LVIS_STATEIMAGEMASK) >> 12) != kUnchecked;
            m_showing = true;
            GToolBarManager::Get().ShowToolBar(change->iItem, show);
            m_showing = false;
        }
    }
    return GDialog::OnNotify(wParam, lParam, result);
}

LRESULT GToolBarManagerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == m_size.m_hWnd)
    {
        const auto& sizes = GToolBarManager::ButtonSizes();
        // The clamp keeps the index inside the table, which must have at least one entry.
        int pos = std::clamp(m_size.GetPos(), 0, int(sizes.size()) - 1);
        const auto& row = sizes[size_t(pos)];
        SIZE now = GToolBarManager::Get().getImageSize();
        // Dragging the slider sends many messages for one position; the bars are resized only when
        // the image size really differs.
        if (row.image.cx != now.cx || row.image.cy != now.cy)
            GToolBarManager::Get().setSizes(row.image, row.button);
        return 0;
    }
    if (message == WM_DESTROY)
    {
        // Get returns null from here on, although the object lives until PostNcDestroy. The drop
        // target is revoked while the window handle still exists.
        if (g_open == this)
            g_open = nullptr;
        GActionToolBar::SetEditState(false);
        m_dropTarget.Revoke();
    }
    return GDialog::WindowProc(message, wParam, lParam);
}

// A modeless dialog is closed by destroying its window. DestroyWindow ends in PostNcDestroy, so no
// member may be touched after it.
void GToolBarManagerDlg::OnOK()
{
    ShowWindow(SW_HIDE);
    DestroyWindow();
}

void GToolBarManagerDlg::OnCancel()
{
    OnOK();
}

void GToolBarManagerDlg::PostNcDestroy()
{
    // Requires an object made with new; this is the last use of it.
    delete this;
}
