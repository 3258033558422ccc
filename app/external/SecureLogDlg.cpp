/*
 * Fills the edit of a dialog template with a text copied at construction, so closing the box
 * leaves that text as it was.
 */
#include "app/external/SecureLogDlg.h"

#include "app/AppModule.h"
#include "app/AppResource.h"

BEGIN_MESSAGE_MAP(SecureLogDlg, CDialog)
END_MESSAGE_MAP()

SecureLogDlg::SecureLogDlg(const CString& text, CWnd* parent)
    : CDialog(UINT(IDD_SECURE_LOG), parent), m_text(text)
{
}

void SecureLogDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate)
        return;
    DDX_Text(dx, IDC_SECURE_LOG_TEXT, m_text);
}
