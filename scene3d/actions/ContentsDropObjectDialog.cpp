/*
 * Carries the radio-button choice between the dialog and m_choice through MFC's data exchange.
 */
#include "scene3d/actions/ContentsDropObjectDialog.h"

ContentsDropObjectDialog::ContentsDropObjectDialog(unsigned id, CWnd* parent) : GDialog(id, parent)
{
}

void ContentsDropObjectDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_DROP_ADD_TO_CONTENTS, m_choice);
}
