/*
 * Collects which frames a recording renders and accepts only what fits the film. The controls pass
 * through one data exchange, which checks them against the controller's frames when reading and
 * sets which edits are enabled when writing. A click on a mode button runs the reading half, so
 * the edits follow the mode before OK is pressed.
 */
#include "app/animation/CFrameRangeDialog.h"

#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/CAnimationRecorder.h"
#include "platform/mfc/afxdlg.h"

BEGIN_MESSAGE_MAP(CFrameRangeDialog, GDialog)
ON_BN_CLICKED(IDC_RO_ALL, OnMode)
ON_BN_CLICKED(IDC_RO_SINGLE, OnMode)
ON_BN_CLICKED(IDC_RO_RANGE, OnMode)
END_MESSAGE_MAP()

CFrameRangeDialog::CFrameRangeDialog(MovieController& controller, CWnd* parent)
    : GDialog(g_hAppModule, unsigned(IDD_RECORD_RANGE), parent), m_controller(controller)
{
    m_from = m_to = int(controller.getFirstFrame());
}

void CFrameRangeDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_RO_FROM, m_fromEdit);
    DDX_Control(dx, IDC_RO_TO, m_toEdit);
    DDX_Control(dx, IDC_RO_EVERY, m_everyEdit);
    DDX_Text(dx, IDC_RO_FROM, m_from);
    DDX_Text(dx, IDC_RO_TO, m_to);
    DDX_Text(dx, IDC_RO_EVERY, m_every);
    DDX_Radio(dx, IDC_RO_ALL, m_mode);
    if (dx->m_bSaveAndValidate)
    {
        const int first = int(m_controller.getFirstFrame());
        const int last = int(m_controller.getLastFrame());
        // The step is checked in every mode, the frame fields only in the modes that use them.
        DDV_MinMaxNumEdit(dx, m_everyEdit, 1, m_controller.getFrameCount());
        // A single frame has no end to lie before; all frames need none.
        if (m_mode == CAnimationRecorder::SingleFrame)
            DDV_MinMaxNumEdit(dx, m_fromEdit, first, last);
        else if (m_mode == CAnimationRecorder::Range)
        {
            // Each end bounds the other, so both must be read before this point. In a film of
            // frames 0 to 100 with 10 and 20 entered, from is checked against 0 to 20 and to
            // against 10 to 100.
            DDV_MinMaxNumEdit(dx, m_fromEdit, first, m_to);
            DDV_MinMaxNumEdit(dx, m_toEdit, m_from, last);
        }
    }
    else
        enable_edits();
}

void CFrameRangeDialog::enable_edits()
{
    const struct
    {
        int id;
        bool on;
    } edits[] = {{IDC_RO_FROM,
                  m_mode == CAnimationRecorder::SingleFrame || m_mode == CAnimationRecorder::Range},
                 {IDC_RO_TO, m_mode == CAnimationRecorder::Range},
                 {IDC_RO_EVERY, m_mode == CAnimationRecorder::Range}};
    for (const auto& edit : edits)
        if (CWnd* control = GetDlgItem(edit.id))
            control->EnableWindow(edit.on);
}

void CFrameRangeDialog::OnMode()
{
    // The clicked button reaches m_mode only through this read; if it fails, the edits stay
    // enabled as they were.
    if (UpdateData(TRUE))
        enable_edits();
}

void CFrameRangeDialog::OnOK()
{
    // Nothing is recorded before a mode is chosen.
    if (!UpdateData(TRUE) || m_mode < CAnimationRecorder::AllFrames)
        return;
    GDialog::OnOK();
}
