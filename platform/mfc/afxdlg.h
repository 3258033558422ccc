// Dialogs and dialog data exchange.
//
// A dialog class overrides DoDataExchange with one DDX_ call per control
// (and DDV_ checks right after the DDX_ call of the same control):
//
//     void CStepDlg::DoDataExchange(CDataExchange* dx)
//     {
//         CDialog::DoDataExchange(dx);
//         DDX_Text(dx, IDC_STEPS, m_steps);
//         DDV_MinMaxInt(dx, m_steps, 1, 100);
//         DDX_Check(dx, IDC_SMOOTH, m_smooth);
//         DDX_Control(dx, IDC_LIST, m_list);
//     }
//
// UpdateData(`FALSE`) (OnInitDialog does it) writes members into controls,
// UpdateData(`TRUE`) (OnOK does it) reads them back and checks them. A text
// that is not a number, or a value outside its range, shows the framework's
// prompt through AfxMessageBox (strings AFX_IDP_PARSE_INT 61712,
// AFX_IDP_PARSE_REAL 61713, AFX_IDP_PARSE_INT_RANGE 61714,
// AFX_IDP_PARSE_REAL_RANGE 61715, AFX_IDP_PARSE_STRING_SIZE 61716), puts the
// focus back on the control (selecting an edit's text) and ends the
// exchange with CUserException (CDataExchange::Fail); UpdateData then
// returns `FALSE` and the members after the failing control keep their values.
#pragma once

#include "platform/mfc/afxctrl.h"
#include "platform/mfc/afxwnd.h"

class CDataExchange
{
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);

    /// The control of the exchange from now on; throws
    /// CNotSupportedException when the dialog has no such control.
    HWND PrepareCtrl(int id);
    /// The same for an edit control (its text is selected on failure).
    HWND PrepareEditCtrl(int id);
    /// Refocuses the last prepared control and throws CUserException.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl;
    BOOL m_bEditLastControl;
};

// Text of edit controls (and any window text).
void DDX_Text(CDataExchange* dx, int id, BYTE& value);
void DDX_Text(CDataExchange* dx, int id, short& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, unsigned long& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
/// Check boxes: 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* dx, int id, int& value);
/// A group of radio buttons starting at `id`: the index of the checked one
/// (-1 when none).
void DDX_Radio(CDataExchange* dx, int id, int& value);
/// Subclasses the control into `control` (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, CString& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);

// Range checks (only when saving).
void DDV_MinMaxByte(CDataExchange* dx, BYTE value, BYTE min, BYTE max);
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min, UINT max);
void DDV_MinMaxLong(CDataExchange* dx, long value, long min, long max);
void DDV_MinMaxDWord(CDataExchange* dx, DWORD value, DWORD min, DWORD max);
void DDV_MinMaxFloat(CDataExchange* dx, float value, float min, float max);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double min, double max);
/// Saving: at most `count` characters; loading: limits the edit control.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
    DECLARE_MESSAGE_MAP()
public:
    CDialog();
    /// A template found through the framework's resource search (or in
    /// m_hTemplateModule when set).
    explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr);
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    /// Modeless.
    BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    /// Modeless from a template in memory; `module` holds the resources the
    /// template names (icons, menus), the resource handle when null.
    BOOL CreateIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent = nullptr,
                        void* dialogInit = nullptr, HINSTANCE module = nullptr);
    BOOL CreateIndirect(HGLOBAL dialogTemplate, CWnd* parent = nullptr, HINSTANCE module = nullptr);
    /// Prepares DoModal with a template in memory.
    BOOL InitModalIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent = nullptr,
                           void* dialogInit = nullptr);
    BOOL InitModalIndirect(HGLOBAL dialogTemplate, CWnd* parent = nullptr);

    /// Runs the dialog: the parent's top-level window is disabled, messages
    /// are pumped through PreTranslateMessage (dialog keys, accelerators)
    /// with WM_KICKIDLE sent to the dialog and WM_ENTERIDLE to the parent
    /// when idle, until EndDialog. Returns EndDialog's value; -1 when the
    /// dialog could not be made (no template).
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    /// Applies the template's initialisation data and UpdateData(FALSE);
    /// TRUE lets the dialog put the focus on its first control.
    virtual BOOL OnInitDialog();
    virtual void OnSetFont(CFont* font);
    /// UpdateData(TRUE), then EndDialog(IDOK) when it succeeded.
    virtual void OnOK();
    virtual void OnCancel();

    BOOL PreTranslateMessage(MSG* msg) override;
    /// Its own map, then commands (ids from 0x8000 below 0xF000) to the
    /// thread object.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT rect) const;
    BOOL IsModal() const { return (m_nFlags & WF_MODALLOOP) != 0; }

    LPCSTR m_lpszTemplateName;
    UINT m_nIDHelp;
    LPCDLGTEMPLATE m_lpDialogTemplate;
    HGLOBAL m_hDialogTemplate;
    void* m_lpDialogInit;
    CWnd* m_pParentWnd;
    /// The module to take the template (and its initialisation data) from;
    /// null: the framework's resource search.
    HINSTANCE m_hTemplateModule;

protected:
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT HandleSetFont(WPARAM wParam, LPARAM lParam);
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
    BOOL CreateDlgIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent, HINSTANCE module);
    /// The window to disable and to own a modal run.
    HWND PreModal();
    void PostModal();

private:
    void CommonConstruct();
    HINSTANCE TemplateModule(LPCSTR name) const;
    CString m_strTemplateName; // keeps a text name alive
};
