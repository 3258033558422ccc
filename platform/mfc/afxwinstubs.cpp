// Window-system connections of the thread and application objects.
#include "platform/mfc/afximpl.h"

#if !MRV_AFX_WINDOWS

#include "platform/mfc/afxapp.h"

#include <cstdio>

// Replaces the windowed half of the message pump, idle updates and message boxes when
// MRV_AFX_WINDOWS is off. Translation does nothing, and a message box becomes a line on stderr
// with a fixed answer.
void AfxTranslateMessage(const MSG*) {}

void AfxIdleUpdateCmdUI(CWinThread*) {}

BOOL AfxPreTranslateWindowMessage(CWinThread*, MSG*)
{
    return FALSE;
}

int AfxShowMessageBox(CWinApp*, LPCSTR text, LPCSTR caption, UINT type)
{
    fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    // Only the low four bits name the button set, so 0x24 (MB_YESNO with a question icon) gives 4
    // and answers 6, IDYES.
    switch (type & 0x0F)
    {
    case 2: // Abort, Retry, Ignore
        return 3;
    case 3: // Yes, No, Cancel
    case 4: // Yes, No
        return 6;
    case 5: // Retry, Cancel
        return 4;
    default:
        return 1;
    }
}

void AfxUpdateRecentFileMenu(CRecentFileList* list, CCmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->Enable(list && list->GetSize() > 0 && !(*list)[0].IsEmpty());
}

void AfxDeleteTempMaps() {}

BOOL AfxPumpMessage(MSG* msg)
{
    if (!::GetMessageA(msg, nullptr, 0, 0))
        return FALSE;
    if (msg->message != WM_KICKIDLE)
        ::DispatchMessageA(msg);
    return TRUE;
}

HWND AfxSetNotifyLockout(HWND)
{
    return nullptr;
}

#endif
