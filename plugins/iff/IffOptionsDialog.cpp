/*
 * Carries two options between the dialog's controls and two public flags. The constructor seeds
 * the flags, the data exchange shows them, and on saving it stores the user's choice back for the
 * caller to read.
 */
#include "plugins/iff/IffOptionsDialog.h"

#include "plugins/iff/iffModule.h"

namespace
{
enum
{
    IDD_IFF_OPTIONS = 101,
    IDC_AMIGA = 14133,
    IDC_COMPRESSED = 14615,
    IDC_MAYA = 14622,
};
} // namespace

IffOptionsDialog::IffOptionsDialog(bool maya, bool compress, CWnd* parent)
    : GDialog(g_hiffModule, IDD_IFF_OPTIONS, parent), m_maya(maya), m_compress(compress)
{
}

void IffOptionsDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    // The two format buttons are not numbered in a row: each on its own.
    if (dx->m_bSaveAndValidate)
    {
        // Only the Maya button is asked; Amiga is taken to be its opposite.
        m_maya = IsDlgButtonChecked(IDC_MAYA) == BST_CHECKED;
        m_compress = IsDlgButtonChecked(IDC_COMPRESSED) == BST_CHECKED;
        return;
    }
    CheckDlgButton(IDC_AMIGA, m_maya ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_MAYA, m_maya ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_COMPRESSED, m_compress ? BST_CHECKED : BST_UNCHECKED);
}
