/*
 * Runs the dialog that asks for a new frame range and for what the keys, the procedural animation
 * and an imported animation do with it. SetRange records the opening range, and DoDataExchange
 * then carries every answer between members and controls, checking the range only when the dialog
 * saves for real. The radio button handlers read the controls early through read_unchecked, so
 * that dependent edits can be enabled while the range is still half typed. Nothing here touches a
 * film or a track.
 */
#include "app/animation/CMovieParametersDialog.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "base/GString.h"
#include "platform/mfc/afxdlg.h"

BEGIN_MESSAGE_MAP(CMovieParametersDialog, GDialog)
ON_BN_CLICKED(IDC_AP_KEYS_NONE, OnKeysOperation)
ON_BN_CLICKED(IDC_AP_KEYS_RESCALE, OnKeysOperation)
ON_BN_CLICKED(IDC_AP_KEYS_END, OnKeysOperation)
ON_BN_CLICKED(IDC_AP_KEYS_BEGINNING, OnKeysOperation)
ON_BN_CLICKED(IDC_AP_KEYS_INSERT, OnKeysOperation)
ON_BN_CLICKED(IDC_AP_PROC_KEEP, OnProceduralChoice)
ON_BN_CLICKED(IDC_AP_PROC_WITH_KEYS, OnProceduralChoice)
ON_BN_CLICKED(IDC_AP_PROC_MANUAL, OnProceduralChoice)
END_MESSAGE_MAP()

CMovieParametersDialog::CMovieParametersDialog(CWnd* parent)
    : GDialog(g_hAppModule, unsigned(IDD_ANIMATION_PARAMETERS), parent)
{
}

// Sets the edited range and the opening range together, because the insertion check compares the
// two. Call it before the dialog runs.
void CMovieParametersDialog::SetRange(long first, long last)
{
    m_first = m_insertFrom = m_firstAtOpening = int(first);
    m_last = m_lastAtOpening = int(last);
}

BOOL CMovieParametersDialog::OnInitDialog()
{
    const BOOL result = GDialog::OnInitDialog();
    enable_procedural_edits();
    return result;
}

void CMovieParametersDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_AP_FIRST, m_firstEdit);
    DDX_Control(dx, IDC_AP_LAST, m_lastEdit);
    DDX_Control(dx, IDC_AP_INSERT_FROM, m_insertFromEdit);
    DDX_Text(dx, IDC_AP_FIRST, m_first);
    DDX_Text(dx, IDC_AP_LAST, m_last);
    DDX_Text(dx, IDC_AP_INSERT_FROM, m_insertFrom);
    DDX_Radio(dx, IDC_AP_KEYS_NONE, m_keysOperation);
    DDX_Radio(dx, IDC_AP_VSQ_NONE, m_animationChoice);
    DDX_Radio(dx, IDC_AP_PROC_KEEP, m_proceduralChoice);
    DDX_Text(dx, IDC_AP_VSQ_TEXT, m_animationText);
    DDX_Text(dx, IDC_AP_PROC_SCALE, m_proceduralScale);
    DDX_Text(dx, IDC_AP_PROC_SHIFT, m_proceduralShift);
    // Range checks are skipped during read_unchecked, or clicking a radio button would complain
    // about a range the user has not finished.
    if (dx->m_bSaveAndValidate && !m_internalUpdate)
    {
        DDV_MinMaxNumEdit(dx, m_lastEdit, -kFrameLimit, kFrameLimit);
        // The first frame is checked against the last one just read, so the last is checked before
        // it. Equal values pass and give a film of one frame.
        DDV_MinMaxNumEdit(dx, m_firstEdit, -kFrameLimit, m_last);
        if (m_keysOperation == IntervalInserted)
        {
            // An interval is inserted only into a film that grows.
            if (m_lastAtOpening - m_firstAtOpening >= m_last - m_first)
            {
                // PrepareCtrl names the control that gets the focus when Fail throws. With 0 to
                // 100 at opening, a new 0 to 100 is refused and 0 to 120 passes, since 100 is less
                // than 120.
                dx->PrepareCtrl(IDC_AP_KEYS_INSERT);
                AfxMessageBox(GString(g_hAppModule, IDS_INSERT_NEEDS_LONGER_FILM).c_str(),
                              MB_OK | MB_ICONEXCLAMATION);
                dx->Fail();
            }
            // The limit is one past the old last frame, so a film of 0 to 100 accepts 101, an
            // interval placed after the end.
            DDV_MinMaxNumEdit(dx, m_insertFromEdit, m_firstAtOpening, m_lastAtOpening + 1);
        }
    }
    // Runs in both directions of the exchange, so the edit follows the radio button at opening and
    // after each click.
    if (CWnd* edit = GetDlgItem(IDC_AP_INSERT_FROM))
        edit->EnableWindow(m_keysOperation == IntervalInserted);
}

void CMovieParametersDialog::read_unchecked()
{
    // The flag is up only around this one exchange; left set, it would switch off the checks of
    // the final save.
    m_internalUpdate = true;
    UpdateData(TRUE);
    m_internalUpdate = false;
}

void CMovieParametersDialog::OnKeysOperation()
{
    read_unchecked();
}

void CMovieParametersDialog::enable_procedural_edits()
{
    const bool manual = m_proceduralChoice == ProceduralManual;
    for (int id :
         {IDC_AP_PROC_SHIFT, IDC_AP_PROC_SCALE, IDC_AP_PROC_SHIFT_LABEL, IDC_AP_PROC_SCALE_LABEL})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(manual);
}

void CMovieParametersDialog::OnProceduralChoice()
{
    // The choice must be read before the enabling, which looks only at the member.
    read_unchecked();
    enable_procedural_edits();
    UpdateData(FALSE);
}
