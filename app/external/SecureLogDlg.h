// The application's modal window for a text report, such as the log a
// plug-in collects while it exports a scene: the text in a read-only edit
// and "OK".
#pragma once

#include "platform/mfc/afxdlg.h"

class SecureLogDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    /// On the log dialog of the application; a null parent is the main
    /// window.
    explicit SecureLogDlg(const CString& text, CWnd* parent = nullptr);

    const CString& text() const { return m_text; }

protected:
    /// Shows the text; nothing is read back.
    void DoDataExchange(CDataExchange* dx) override;

private:
    CString m_text;
};
