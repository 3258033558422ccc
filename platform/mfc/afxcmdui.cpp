#include "platform/mfc/afxcmd.h"
#include "platform/mfc/afximpl.h"

#if !MRV_AFX_WINDOWS

void CCmdUI::Enable(BOOL)
{
    m_bEnableChanged = TRUE;
}
void CCmdUI::SetCheck(int) {}
void CCmdUI::SetRadio(BOOL on)
{
    SetCheck(on ? 1 : 0);
}
void CCmdUI::SetText(LPCSTR) {}

void CCmdTarget::BeginWaitCursor() {}
void CCmdTarget::EndWaitCursor() {}
void CCmdTarget::RestoreWaitCursor() {}

#endif
