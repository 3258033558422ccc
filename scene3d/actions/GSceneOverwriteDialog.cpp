/*
 * Ties m_choice to the radio group beginning at IDC_SCENE_OVERWRITE, as a zero-based button index.
 */
#include "scene3d/actions/GSceneOverwriteDialog.h"

GSceneOverwriteDialog::GSceneOverwriteDialog(CWnd* parent) : GDialog(IDD_SCENE_OVERWRITE, parent) {}

void GSceneOverwriteDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_SCENE_OVERWRITE, m_choice);
}
