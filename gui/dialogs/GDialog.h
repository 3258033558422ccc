// The dialog base of the system: templates from a given module, true-modal
// runs, modeless dialogs that Enter and Esc do not end, and context help
// for single controls. TrueModalMaker disables every enabled top-level
// window of the thread for the length of a modal run; GInputBoxDialog asks
// for one line of text.
#pragma once

#include "base/GRTTIObject.h"
#include "base/GString.h"
#include "platform/mfc/afxdlg.h"
#include "platform/mfc/afxdlgs.h"
#include <vector>

/// Help contexts of dialog controls: this base plus the control id.
#define GV_HID_CONTROL_BASE 0x50000

class TrueModalMaker
{
public:
    /// Disables the enabled top-level windows of the calling thread (none
    /// when the thread has no main window).
    TrueModalMaker();
    /// Re-enables exactly those, the last disabled first.
    ~TrueModalMaker();
    /// Copies touch no window.
    TrueModalMaker(const TrueModalMaker& other);
    TrueModalMaker& operator=(const TrueModalMaker& other);

    const std::vector<HWND>& disabled() const { return m_disabled; }

private:
    std::vector<HWND> m_disabled;
};

class GDialog : public CDialog
{
    DECLARE_DYNAMIC(GDialog)
    DECLARE_MESSAGE_MAP()
public:
    GDialog();
    GDialog(const char* name, CWnd* parent);
    GDialog(unsigned id, CWnd* parent);
    /// The template (and its initialisation data) from `module`.
    GDialog(HINSTANCE module, const char* name, CWnd* parent);
    GDialog(HINSTANCE module, unsigned id, CWnd* parent);
    ~GDialog() override;

    // Modeless creation; non-zero on success.
    int Create(CWnd* parent);
    int Create(const char* name, CWnd* parent);
    int Create(unsigned id, CWnd* parent);
    int Create(HINSTANCE module, CWnd* parent);
    int Create(HINSTANCE module, unsigned id, CWnd* parent);
    int Create(HINSTANCE module, const char* name, CWnd* parent);

    /// A true-modal run.
    INT_PTR DoModal() override;
    /// The enclosing frames see the message first (their accelerators work
    /// while the dialog has the focus), then the dialog's keys; nothing in
    /// Shift+F1 mode.
    BOOL PreTranslateMessage(MSG* msg) override;
    /// The standard hit test with a tool description of the older size,
    /// which every tool-tip control accepts.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* info) const override;

    void support_context_help(bool on) { m_contextHelp = on; }
    /// Also true when the window has WS_EX_CONTEXTHELP.
    bool support_context_help() const;

    /// The module the template came from; null for the framework's search.
    HINSTANCE template_module() const { return m_module; }

    // Base-library type checks.
    static const type_info gTypeInfo_;
    virtual const type_info& getTypeInfo_() const { return gTypeInfo_; }
    virtual void* cast_to_(const type_info& type) const;

    const AFX_MSGMAP* getMessageMap() const { return GetMessageMap(); }

protected:
    void OnOK() override;
    void OnCancel() override;
    void OnClose();
    LRESULT OnCommandHelpG(WPARAM wParam, LPARAM lParam);
    LRESULT OnHelpHitTestG(WPARAM wParam, LPARAM lParam);
    /// F1 on a control gives the control's help in a pop-up under it.
    BOOL OnHelpInfo(HELPINFO* info);

private:
    void init_module_based_dialog(HINSTANCE module, const char* name);
    /// Ends an in-place label edit of a tree control that has the focus;
    /// true when there was one.
    bool end_label_edit(bool cancel);

    HINSTANCE m_module = nullptr;
    bool m_contextHelp = false;
    GString m_name;
};

/// A property sheet with a true-modal run that opens again on the page that
/// was shown last.
class GPropertySheet : public CPropertySheet
{
    DECLARE_DYNAMIC(GPropertySheet)
public:
    GPropertySheet();
    GPropertySheet(unsigned captionId, CWnd* parent, unsigned startPage);
    GPropertySheet(const char* caption, CWnd* parent, unsigned startPage);

    void support_context_help(bool on) { m_contextHelp = on; }
    /// Also true when the window has WS_EX_CONTEXTHELP.
    bool support_context_help() const;
    /// A true-modal run.
    INT_PTR DoModal() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool m_contextHelp = false;
};

/// One line of text in a small dialog (template 10009 of this library).
class GInputBoxDialog : public GDialog
{
public:
    GInputBoxDialog(const char* caption, CWnd* parent);

    GString m_caption;
    CString m_text;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
