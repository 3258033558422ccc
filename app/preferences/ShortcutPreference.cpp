#include "app/preferences/ShortcutPreference.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/AbstractAction.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/Shortcuts.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
const char* const kAllActions = "All Actions";
const char* const kActionColumn = "Action";
const char* const kHotKeyColumn = "HotKey";
/// The texts whose widths, half as much again, the two columns take.
const char* const kActionWidthText = "0000000000000000000000000";
const char* const kHotKeyWidthText = "0000000000";
const char* const kShortcutsFile = "mrv.ini";
const char* const kShortcutsFilter = "INI Files (*.ini)|*.ini|All Files (*.*)|*.*||";
constexpr int kMaxHotKeyText = 255;

AbstractAction* ActionOf(AbstractShortcut* shortcut)
{
    ContextManager* manager = ContextManager::Get();
    return manager && shortcut ? manager->get_action(shortcut->action_name(nullptr)) : nullptr;
}

std::string Text(const char* text)
{
    return text ? text : "";
}
} // namespace

// ---------------------------------------------------------------- hot-key edit

BEGIN_MESSAGE_MAP(CHotKeyEdit, CEdit)
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_KILLFOCUS()
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnOwnChange)
ON_CONTROL_REFLECT_EX(EN_UPDATE, OnOwnChange)
ON_CONTROL_REFLECT_EX(EN_KILLFOCUS, OnOwnKillFocus)
END_MESSAGE_MAP()

BOOL CHotKeyEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    m_style = style;
    return CEdit::Create(style & 0xFFFF0000, rect, parent, id);
}

BOOL CHotKeyEdit::Attach(DWORD style, UINT id, CWnd* parent)
{
    m_style = style;
    return SubclassDlgItem(id, parent);
}

void CHotKeyEdit::SetHotKeyText(const CString& text, bool byControl)
{
    m_setByControl = byControl;
    m_lastText = text;
    SetWindowText(text);
}

CString CHotKeyEdit::GetHotKeyText()
{
    char text[kMaxHotKeyText + 1] = {};
    GetWindowText(text, kMaxHotKeyText + 1);
    m_lastText = text;
    return m_lastText;
}

void CHotKeyEdit::Beep()
{
    MessageBeep(MB_OK);
}

UINT CHotKeyEdit::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

void CHotKeyEdit::OnKeyDown(UINT key, UINT, UINT)
{
    const GString text = ShortcutManager::Get()->getOnKeyHotKeyString((unsigned short)key, 0);
    SetHotKeyText(text.c_str(), true);
}

void CHotKeyEdit::OnChar(UINT, UINT, UINT) {}

void CHotKeyEdit::OnKillFocus(CWnd* next)
{
    m_setByControl = true;
    char text[kMaxHotKeyText + 1] = {};
    GetWindowText(text, kMaxHotKeyText + 1);
    if (m_lastText != text)
        m_lastText = text;
    CEdit::OnKillFocus(next);
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), EN_UPDATE), LPARAM(m_hWnd));
}

BOOL CHotKeyEdit::OnOwnChange()
{
    // TRUE keeps the notification from the parent.
    if (!m_setByControl)
        return TRUE;
    m_setByControl = false;
    return FALSE;
}

BOOL CHotKeyEdit::OnOwnKillFocus()
{
    return TRUE;
}

// ---------------------------------------------------------------- page

IMPLEMENT_DYNCREATE(CEditShortcutPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CEditShortcutPage, CPropertyPage)
ON_BN_CLICKED(IDC_SHORTCUT_ASSIGN, OnAssign)
ON_BN_CLICKED(IDC_SHORTCUT_REMOVE, OnRemove)
ON_BN_CLICKED(IDC_SHORTCUT_RESET, OnResetShortcuts)
ON_BN_CLICKED(IDC_SHORTCUT_IMPORT, OnImport)
ON_BN_CLICKED(IDC_SHORTCUT_EXPORT, OnExport)
ON_CBN_SELCHANGE(IDC_SHORTCUT_CATEGORY, OnCategoryChanged)
ON_EN_UPDATE(IDC_SHORTCUT_HOTKEY, OnHotKeyUpdate)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_SHORTCUT_LIST, OnRowChanged)
END_MESSAGE_MAP()

CEditShortcutPage::CEditShortcutPage() : CPropertyPage(IDD_PREF_SHORTCUTS) {}

void CEditShortcutPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SHORTCUT_CATEGORY, m_category);
    DDX_Control(dx, IDC_SHORTCUT_LIST, m_list);
    DDX_Control(dx, IDC_SHORTCUT_ASSIGNED_TO, m_assignedTo);
    if (m_attachHotKey)
    {
        m_attachHotKey = false;
        m_hotKey.Attach(WS_CHILD | WS_VISIBLE | WS_BORDER, IDC_SHORTCUT_HOTKEY, this);
    }
}

BOOL CEditShortcutPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    EnableToolTips(TRUE);
    ShortcutManager::Get()->readRegistry();
    FillCategories();
    m_list.ModifyStyle(LVS_SORTASCENDING | LVS_SORTDESCENDING,
                       LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SORTASCENDING);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_list.InsertColumn(0, kActionColumn, LVCFMT_LEFT,
                        m_list.GetStringWidth(kActionWidthText) * 3 / 2);
    m_list.InsertColumn(1, kHotKeyColumn, LVCFMT_LEFT,
                        m_list.GetStringWidth(kHotKeyWidthText) * 3 / 2);
    BuildRows(true);
    return TRUE;
}

void CEditShortcutPage::FillCategories()
{
    m_category.ResetContent();
    m_category.AddString(kAllActions);
    ShortcutManager* manager = ShortcutManager::Get();
    for (int i = 0; i < manager->getShortcutCount(); ++i)
        if (AbstractAction* action = ActionOf(manager->getShortcutAt(i)))
        {
            const std::string category = Text(action->ai_category(nullptr, false));
            if (!category.empty() && m_category.FindStringExact(-1, category.c_str()) < 0)
                m_category.AddString(category.c_str());
        }
    m_category.SetCurSel(0);
}

void CEditShortcutPage::BuildRows(bool anew)
{
    std::string filter = kAllActions;
    if (const int row = m_category.GetCurSel(); row >= 0)
    {
        CString text;
        m_category.GetLBText(row, text);
        filter = LPCSTR(text);
    }
    ShortcutManager* manager = ShortcutManager::Get();
    if (!anew)
    {
        for (int row = 0; row < m_list.GetItemCount(); ++row)
        {
            auto* shortcut = reinterpret_cast<AbstractShortcut*>(m_list.GetItemData(row));
            m_list.SetItemText(row, 1, shortcut->getHotKeyString().c_str());
        }
        return;
    }
    // Byte-wise ascending by the action's menu text.
    std::vector<std::pair<std::string, AbstractShortcut*>> rows;
    for (int i = 0; i < manager->getShortcutCount(); ++i)
    {
        AbstractShortcut* shortcut = manager->getShortcutAt(i);
        AbstractAction* action = ActionOf(shortcut);
        if (!action ||
            (filter != kAllActions && Text(action->ai_category(nullptr, false)) != filter))
            continue;
        rows.emplace_back(Text(action->ai_menuitem(nullptr, false)), shortcut);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b)
                     { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });
    m_list.DeleteAllItems();
    for (int row = 0; row < int(rows.size()); ++row)
    {
        // The list sorts too: the row lands where its text belongs.
        const int at =
            m_list.InsertItem(LVIF_TEXT | LVIF_PARAM, row, rows[size_t(row)].first.c_str(), 0, 0, 0,
                              LPARAM(rows[size_t(row)].second));
        m_list.SetItemText(at, 1, rows[size_t(row)].second->getHotKeyString().c_str());
    }
}

AbstractShortcut* CEditShortcutPage::SelectedShortcut() const
{
    if (m_list.GetItemCount() == 0)
        return nullptr;
    int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        row = 0;
    return reinterpret_cast<AbstractShortcut*>(m_list.GetItemData(row));
}

void CEditShortcutPage::OnRowChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    AbstractShortcut* shortcut = SelectedShortcut();
    if (!shortcut)
        return;
    int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        row = 0;
    m_assignedTo.SetWindowText(m_list.GetItemText(row, 0));
    m_hotKey.SetHotKeyText(shortcut->getHotKeyString().c_str(), false);
}

void CEditShortcutPage::OnAssign()
{
    const CString hotKey = m_hotKey.GetHotKeyText();
    AbstractShortcut* shortcut = SelectedShortcut();
    if (hotKey.IsEmpty() || !shortcut)
        return;
    GString line = (std::string(shortcut->action_name(nullptr)) + " " + LPCSTR(hotKey)).c_str();
    ShortcutManager::Get()->addShortcat(line);
    BuildRows(false);
}

void CEditShortcutPage::OnRemove()
{
    const CString hotKey = m_hotKey.GetHotKeyText();
    if (hotKey.IsEmpty())
        return;
    AbstractShortcut* holder = ShortcutManager::Get()->getShortcutByHotKeyString(hotKey);
    if (!holder)
        return;
    holder->set_key(0, 0);
    BuildRows(false);
    ShowOwnerOfHotKey();
}

void CEditShortcutPage::OnResetShortcuts()
{
    ShortcutManager::Get()->RestoreDefaults();
    BuildRows(false);
}

void CEditShortcutPage::OnReset()
{
    ShortcutManager::Get()->readRegistry();
}

void CEditShortcutPage::OnImport()
{
    CFileDialog dialog(TRUE, "ini", kShortcutsFile,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER, kShortcutsFilter,
                       this);
    if (dialog.DoModal() != IDOK)
        return;
    ShortcutManager::Get()->readINI(LPCSTR(dialog.GetPathName()));
    BuildRows(true);
}

void CEditShortcutPage::OnExport()
{
    CFileDialog dialog(FALSE, "ini", kShortcutsFile,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER, kShortcutsFilter,
                       this);
    if (dialog.DoModal() == IDOK && !ShortcutManager::Get()->writeINI(LPCSTR(dialog.GetPathName())))
        AfxMessageBox(LPCSTR("The shortcuts could not be written to " + dialog.GetPathName()));
}

void CEditShortcutPage::OnCategoryChanged()
{
    BuildRows(true);
}

void CEditShortcutPage::OnHotKeyUpdate()
{
    ShowOwnerOfHotKey();
}

void CEditShortcutPage::ShowOwnerOfHotKey()
{
    const CString hotKey = m_hotKey.GetHotKeyText();
    if (hotKey.IsEmpty())
        return;
    AbstractShortcut* holder = ShortcutManager::Get()->getShortcutByHotKeyString(hotKey);
    m_assignedTo.SetWindowText(holder ? holder->action_name(nullptr) : "");
}

// ---------------------------------------------------------------- preference

void ShortcutPreference::data_to_page(CPropertyPage&)
{
    ShortcutManager::Get()->readRegistry();
}

void ShortcutPreference::data_from_page(CPropertyPage&)
{
    ShortcutManager::Get()->writeRegistry();
}

void ShortcutPreference::save()
{
    ShortcutManager::Get()->writeRegistry();
}

void ShortcutPreference::load()
{
    ShortcutManager::Get()->readRegistry();
}

G_IMPLEMENT_META(ShortcutPreference, GPreference, &g_hAppModule)
