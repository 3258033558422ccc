/*
 * Asks about one library entry in a modal box. Ask runs the dialog, OnInitDialog writes the
 * entry's path and name into the text, and OnCommand ends the box with the id of the clicked
 * button as the answer.
 */
#include "app/browsers/GReplaceObjectDialog.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "platform/windows_ui.h"

BEGIN_MESSAGE_MAP(GReplaceObjectDialog, GDialog)
END_MESSAGE_MAP()

GReplaceObjectDialog::GReplaceObjectDialog(const GResourceFullName& target, CWnd* parent)
    : GDialog(unsigned(IDD_LIB_REPLACE_OBJECT), parent), m_target(target)
{
}

int GReplaceObjectDialog::Ask(const GResourceFullName& target)
{
    // The box takes the focus; it goes back afterwards unless that window has been destroyed
    // meanwhile.
    HWND focus = ::GetFocus();
    GReplaceObjectDialog dialog(target);
    const int answer = int(dialog.DoModal());
    if (focus && ::IsWindow(focus))
        ::SetFocus(focus);
    // Any other result, such as -1 from a box that could not open, counts as Cancel.
    return answer == IDYES || answer == IDNO || answer == ReplaceAll ? answer : IDCANCEL;
}

BOOL GReplaceObjectDialog::OnInitDialog()
{
    GDialog::OnInitDialog();
    const GString text = GString::Format(GString(g_hAppModule, IDS_LIB_REPLACE_OBJECT).c_str(),
                                         m_target.get_path().get_readable_form().c_str(),
                                         m_target.get_name().c_str());
    SetDlgItemText(IDC_LIB_REPLACE_TEXT, text.c_str());
    return TRUE;
}

BOOL GReplaceObjectDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // ReplaceAll is no standard dialog id, so the box has to be ended for it here.
    if (HIWORD(wParam) == BN_CLICKED &&
        (id == IDYES || id == IDNO || id == UINT(ReplaceAll) || id == IDCANCEL))
    {
        EndDialog(int(id));
        return TRUE;
    }
    return GDialog::OnCommand(wParam, lParam);
}
