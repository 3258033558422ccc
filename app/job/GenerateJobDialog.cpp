/*
 * The dialog takes its frame limits from the current movie when it is built, and every later step
 * goes through DoDataExchange, which checks the frames and puts them in order. Browse and OK both
 * read the controls first and stop if that fails.
 */
#include "app/job/GenerateJobDialog.h"

#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "base/GFile.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/controls.h"
#include "platform/mfc/afxdlg.h"

#include <utility>

BEGIN_MESSAGE_MAP(CGenerateJobDialog, GDialog)
ON_BN_CLICKED(IDC_JOB_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CGenerateJobDialog::CGenerateJobDialog(CWnd* parent)
    : GDialog(g_hAppModule, unsigned(IDD_GENERATE_JOB), parent)
{
    if (MovieController* mc = MovieController::Get())
    {
        m_lower = int(mc->getFirstFrame());
        // The last frame is inclusive: a first frame of 5 and a count of 20 give 24.
        m_upper = int(mc->getFirstFrame() + mc->getFrameCount() - 1);
    }
    m_first = m_lower;
    m_last = m_upper;
}

void CGenerateJobDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_JOB_FROM, m_first);
    DDV_MinMaxInt(dx, m_first, m_lower, m_upper);
    DDX_Text(dx, IDC_JOB_TO, m_last);
    DDV_MinMaxInt(dx, m_last, m_lower, m_upper);
    CString file = m_file.c_str();
    DDX_Text(dx, IDC_JOB_FILE, file);
    if (dx->m_bSaveAndValidate)
    {
        m_file = LPCSTR(file);
        // Both frames have passed the range check by now, so swapping keeps them in range: 20 to 7
        // becomes 7 to 20.
        if (m_last < m_first)
            std::swap(m_first, m_last);
    }
    else
        for (int spin : {IDC_JOB_FROM_SPIN, IDC_JOB_TO_SPIN})
            SendDlgItemMessage(spin, UDM_SETRANGE32, WPARAM(m_lower), LPARAM(m_upper));
}

void CGenerateJobDialog::OnBrowse()
{
    // Takes in what was typed, since UpdateData(FALSE) below rewrites all the controls from the
    // members.
    if (!UpdateData(TRUE))
        return;
    GFile file(m_file.c_str());
    if (MsgBox::FileBox("*.job", GString(g_hAppModule, IDS_SELECT_JOB_FILE).c_str(), file, 1) == 1)
    {
        m_file = file.c_str();
        UpdateData(FALSE);
    }
}

void CGenerateJobDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_file.isEmpty())
    {
        if (CWnd* edit = GetDlgItem(IDC_JOB_FILE))
            edit->SetFocus();
        // The base OnOK isn't reached, so the dialog stays open.
        return;
    }
    GDialog::OnOK();
}
