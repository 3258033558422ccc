// The modeless "Toolbars" dialog of the tool-bar manager: the bars with
// their check boxes, the actions by category, the name of the selected
// bar, the button size, and New, Delete, Reset, Reset All, Load and Save.
// While it is open a plain click on an action tool bar drags a button.
#pragma once

#include "app/frame/ActionToolBar.h"
#include "base/GString.h"
#include "gui/dialogs/GDialog.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxctrl.h"

#include <vector>

class GToolBar;

class GToolBarManagerDlg : public GDialog
{
    DECLARE_DYNAMIC(GToolBarManagerDlg)
public:
    /// Where the first new bar floats, and the step to the next.
    static constexpr int kFirstPosition = 100;
    static constexpr int kPositionStep = 10;
    static constexpr int kLastPosition = 250;

    GToolBarManagerDlg();
    ~GToolBarManagerDlg() override;

    /// The open dialog, or null.
    static GToolBarManagerDlg* Get();
    /// Opens the dialog (when none is open), centred over `parent`.
    static GToolBarManagerDlg* Open(CWnd* parent);

    /// Refreshes the bar list and the size slider.
    void UpdateControls();

    /// "New...": a bar "New Toolbar" (or "New Toolbar n", the first free
    /// n) floating at the next position; the bar, or null.
    GToolBar* OnNewToolBar();
    void OnDeleteToolBar();
    void OnResetToolBar();
    void OnResetAll();
    /// Selects the bar's row.
    void SelectRow(int row);
    int SelectedRow() const;
    /// Types `name` into the name edit of the selected user bar.
    void TypeName(const char* name);
    /// The name edit loses the focus: the name is trimmed and made unique.
    void FinishRename();

    CListCtrl& toolBarList() { return m_toolBars; }
    CListCtrl& actionList() { return m_actions; }
    CComboBox& categories() { return m_category; }
    CEdit& nameEdit() { return m_name; }
    CSliderCtrl& sizeSlider() { return m_size; }

    /// The name the dialog gives a new bar when bars named `taken` exist.
    static GString NewToolBarName(const std::vector<GString>& taken);
    /// `name` trimmed, followed by " n" for the first n that no other of
    /// `others` bears.
    static GString UniqueName(const GString& name, const std::vector<GString>& others);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    void FillCategories();
    void FillActions();
    void FillToolBars();
    void UpdateNameControls();
    void Rename(GToolBar* bar, const GString& name);

    CListCtrl m_toolBars;
    CListCtrl m_actions;
    CComboBox m_category;
    CEdit m_name;
    CSliderCtrl m_size;
    CImageList m_actionImages;
    /// Buttons dropped on the dialog are removed from their bars.
    GActionDropTarget m_dropTarget;
    std::vector<int> m_actionImageIndex;
    bool m_filling = false;
    bool m_showing = false;
    GToolBar* m_renamed = nullptr;
    int m_renamedRow = -1;
    int m_nextX = kFirstPosition;
    int m_nextY = kFirstPosition;
};
