// Property sheets: a dialog with a row of tabs, one page per tab, and
// "OK" / Cancel / Apply buttons.
//
// A page is a child dialog made from its template the first time its tab is
// shown (the page is then "visited"). Switching tabs asks the page being left
// (OnKillActive, which validates its data by default); `FALSE` keeps it. "OK"
// and Apply ask the active page the same, then call OnApply of every visited
// page in order (OnApply calls OnOK); Cancel calls OnReset (OnCancel) of every
// visited page. A modal sheet ends with `IDOK` / `IDCANCEL`; a modeless one
// (Create) destroys its window on "OK" and Cancel.
//
// In wizard mode (SetWizardMode, PSH_WIZARD) there is no tab: the pages
// follow each other through Back and Next, and Finish ends the sheet with
// ID_WIZFINISH. The active page chooses the buttons (SetWizardButtons,
// usually from its OnSetActive). Next and Finish let the page validate
// (OnKillActive) before they ask it (OnWizardNext, OnWizardFinish); Back
// asks OnWizardBack, then validates. The title bar shows the active page's
// caption, or the sheet's when the page has none.
#pragma once

#include "platform/mfc/afxdlg.h"

#include <vector>

#define PSH_NOAPPLYNOW 0x00000080
#define PSH_HASHELP 0x00000200
#define PSH_WIZARD 0x00000020

#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008

/// The sheet's settings that callers change before the run.
struct PROPSHEETHEADER
{
    DWORD dwSize = sizeof(PROPSHEETHEADER);
    DWORD dwFlags = 0;
    HWND hwndParent = nullptr;
    UINT nPages = 0;
    UINT nStartPage = 0;
};

#define AFX_IDC_TAB_CONTROL 0x3020
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025

class CPropertySheet;

class CPropertyPage : public CDialog
{
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    /// The tab shows string `captionId`, or the template's title when 0.
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(LPCSTR templateName, UINT captionId = 0);
    /// Leaves its sheet, which may outlive it.
    ~CPropertyPage() override;

    /// Marks the page changed, which enables the sheet's Apply button.
    void SetModified(BOOL changed = TRUE);
    BOOL IsModified() const { return m_bChanged; }
    CString GetCaption() const;
    CPropertySheet* GetParentSheet() const { return m_pSheet; }

    /// The page is shown: UpdateData(FALSE), except the first time (its
    /// OnInitDialog did it).
    virtual BOOL OnSetActive();
    /// The page is left: UpdateData(TRUE).
    virtual BOOL OnKillActive();
    /// OK or Apply: OnOK and TRUE.
    virtual BOOL OnApply();
    /// Cancel: OnCancel.
    virtual void OnReset();
    /// Cancel pressed: TRUE lets the sheet close.
    virtual BOOL OnQueryCancel();
    /// Wizard buttons: 0 goes to the page before (after), -1 stays, a
    /// template id goes to that page.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    /// TRUE lets the wizard end.
    virtual BOOL OnWizardFinish();
    /// Do not end anything: the sheet does.
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    CString m_strCaption;

private:
    friend class CPropertySheet;
    UINT m_nIDCaption = 0;
    BOOL m_bChanged = FALSE;
    BOOL m_bFirstSetActive = TRUE;
    CPropertySheet* m_pSheet = nullptr;
};

class CPropertySheet : public CWnd
{
    DECLARE_DYNAMIC(CPropertySheet)
    DECLARE_MESSAGE_MAP()
public:
    CPropertySheet();
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT startPage = 0);
    explicit CPropertySheet(LPCSTR caption, CWnd* parent = nullptr, UINT startPage = 0);
    ~CPropertySheet() override;

    /// The sheet does not own its pages.
    void AddPage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    /// Before the run: the start page. During it: as a tab click (the page
    /// being left may refuse); FALSE when refused or out of range.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    void SetTitle(LPCSTR caption);
    CWnd* GetTabControl() const;

    /// -1 when there are no pages or the window could not be made.
    virtual INT_PTR DoModal();
    /// Modeless and visible.
    virtual BOOL Create(CWnd* parent = nullptr, DWORD style = DWORD(-1), DWORD exStyle = 0);
    virtual BOOL OnInitDialog();
    /// Ends the sheet with `result` (IDOK, IDCANCEL).
    void EndDialog(int result);
    /// Presses a button: IDOK, IDCANCEL, ID_APPLY_NOW or, in wizard mode,
    /// ID_WIZBACK, ID_WIZNEXT and ID_WIZFINISH.
    BOOL PressButton(int id);

    /// Before the run: Back, Next and Finish instead of the tab.
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    bool IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
    /// PSWIZB_* flags: Back and Next enabled as given; PSWIZB_FINISH shows
    /// Finish instead of Next (PSWIZB_DISABLEDFINISH shows it disabled).
    void SetWizardButtons(DWORD flags);

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    PROPSHEETHEADER m_psh;
    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;

protected:
    /// Makes the window, its tab, buttons and start page; hidden.
    BOOL CreateSheet(CWnd* parent, DWORD style, DWORD exStyle);
    /// WM_COMMANDHELP goes to the active page.
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);

private:
    friend class CPropertyPage;
    void OnPageModified();
    void ShowPage(int index);
    BOOL Apply();
    /// The buttons under the pages, laid out from the right at `y`.
    void CreateButtons(HFONT font, const RECT& pages, int y, SIZE button, SIZE gap);
    /// Back, Next and Finish of wizard mode.
    BOOL PressWizardButton(int id);
    /// The page of a wizard answer (0: the one `step` away, -1: none).
    int WizardTarget(LRESULT answer, int step) const;
    void ShowWizardTitle();
    std::vector<CPropertyPage*> m_pages;
    int m_nActive = -1;
    HWND m_hTab = nullptr;
    BOOL m_bModeless = FALSE;
    DWORD m_wizardButtons = PSWIZB_BACK | PSWIZB_NEXT;
};

// ---- colour dialog ----------------------------------------------------------------------
//
// Runs from the template m_cc.lpTemplateName (CC_ENABLETEMPLATE; from module
// m_cc.hInstance, else through the framework's resource search), which holds
// the full layout's edits for hue, saturation and luminosity (COLOR_HUE ..
// COLOR_LUM, 0..240) and red, green and blue (COLOR_RED .. COLOR_BLUE); the
// two groups follow each other and the sample (COLOR_CURRENT) shows the
// colour. Without a template DoModal returns -1 (no built-in layout yet).
#include "platform/commdlg.h"

class CColorDialog : public CDialog
{
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);

    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    /// While the dialog runs: shows the colour in every edit.
    void SetCurrentColor(COLORREF color);

    CHOOSECOLOR m_cc;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowColor(COLORREF color, bool rgbEdits, bool hlsEdits);

    COLORREF m_current = 0;
    bool m_updating = false;
    HBRUSH m_sample = nullptr;
};

// ---- file dialog ------------------------------------------------------------------------
#ifndef MRV_AFX_POSITION
#define MRV_AFX_POSITION
struct __POSITION;
typedef __POSITION* POSITION;
#endif
#include <string>
//
// The platform's file dialog (GetOpenFileNameA / GetSaveFileNameA) with this
// object as its child dialog: while it runs m_hWnd is the child, GetParent()
// the dialog's frame, and the CDN_* notifications arrive as OnInitDone,
// OnFileNameChange, OnFolderChange, OnTypeChange and OnFileNameOK. A child
// template is m_ofn.lpTemplateName with OFN_ENABLETEMPLATE (module
// m_ofn.hInstance, else through the framework's resource search). The
// filter is given in the framework's form: "text|patterns|...|".
class CFileDialog : public CDialog
{
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCSTR filter = nullptr, CWnd* parent = nullptr);

    /// IDOK or IDCANCEL (also on failure: see CommDlgExtendedError).
    INT_PTR DoModal() override;

    /// While running: the frame's view of the name; afterwards the result.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    /// Walks the chosen files of a multiple selection.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    /// While running: the frame's controls.
    void SetControlText(int id, LPCSTR text);
    void HideControl(int id);
    void SetDefExt(LPCSTR ext);

    OPENFILENAMEA m_ofn;
    BOOL m_bOpenFileDialog;

protected:
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    virtual void OnInitDone();
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    virtual void OnTypeChange();
    /// TRUE keeps the dialog open (the name is refused).
    virtual BOOL OnFileNameOK();
    void OnOK() override;
    void OnCancel() override;

    char m_szFileTitle[64];
    char m_szFileName[MAX_PATH];

private:
    static UINT_PTR CALLBACK HookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    std::string m_filter;
};
