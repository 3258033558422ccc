/*
 * Exchanges a whole number between a dialog page and a numeric edit.
 */
#include "app/shell/PreferencePages.h"

#include "platform/mfc/afxdlg.h"

void DDX_WholeNumber(CDataExchange* dx, int id, GNumEdit& edit, long& value, long min, long max)
{
    // An edit that already has a window must not be subclassed again.
    if (!edit.m_hWnd)
        DDX_Control(dx, id, edit);
    edit.floating_number(FALSE);
    DDX_Text(dx, id, value);
    DDV_MinMaxNumEdit(dx, edit, double(min), double(max));
}
