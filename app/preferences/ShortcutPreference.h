// The keyboard shortcuts in the registry and their page: every action with
// its hot key by category, a hot-key edit that shows the combination typed
// into it, and assigning, removing, resetting, importing and exporting.
//
// - `ShortcutPreference` (`CEditShortcutPage`, "Shortcut") — "Shortcuts" (through
//   `ShortcutManager`); the live shortcuts, reloaded when the sheet opens: rows by category sorted
//   by menu text, Assign takes the key from its holder, Remove, Reset (stored only on OK),
//   Import/Export of the "Shortcut" topic of an `.ini` file; -; .
#pragma once

#include "gui/dialogs/GPreference.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxdlgs.h"
#include "scene3d/module/Forward.h"

/// An edit that turns each key press into the text of the hot key, with
/// the modifiers held; typed characters never enter it.
class CHotKeyEdit : public CEdit
{
public:
    CHotKeyEdit() = default;
    /// An "EDIT" window of the style's high word; the style is kept.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    /// Takes over the parent's control of that id, keeping the style.
    BOOL Attach(DWORD style, UINT id, CWnd* parent);

    /// `byControl`: the control sets it itself, so its change notification
    /// reaches the parent.
    void SetHotKeyText(const CString& text, bool byControl);
    /// The window's text (at most 255 characters), kept as the last one.
    CString GetHotKeyText();
    /// The simple beep.
    virtual void Beep();

protected:
    UINT OnGetDlgCode();
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnKillFocus(CWnd* next);
    BOOL OnOwnChange();
    BOOL OnOwnKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    CString m_lastText;
    bool m_setByControl = false;
    DWORD m_style = 0;
};

class CEditShortcutPage : public CPropertyPage
{
    DECLARE_DYNCREATE(CEditShortcutPage)
public:
    CEditShortcutPage();
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    /// The shortcut of the first selected row, else of the first row.
    AbstractShortcut* SelectedShortcut() const;

    CComboBox m_category;
    CListCtrl m_list;
    CHotKeyEdit m_hotKey;
    CEdit m_assignedTo;

    /// Cancel of the sheet: the shortcuts as the registry keeps them, so
    /// that changes made on the page are dropped.
    void OnReset() override;

protected:
    void OnAssign();
    void OnRemove();
    /// The Reset button: every shortcut at its default.
    void OnResetShortcuts();
    void OnImport();
    void OnExport();
    void OnCategoryChanged();
    void OnHotKeyUpdate();
    void OnRowChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void FillCategories();
    /// Rows anew for the category shown, or only their hot keys.
    void BuildRows(bool anew);
    void ShowOwnerOfHotKey();

    bool m_attachHotKey = true;
};

class ShortcutPreference : public GPreference
{
public:
    CPropertyPage* get_page() override { return new CEditShortcutPage; }
    /// Reloads the live shortcuts from the registry.
    void data_to_page(CPropertyPage& page) override;
    void data_from_page(CPropertyPage& page) override;
    void save() override;
    void load() override;
    G_DECLARE_META()
};
