// Command update of menu items and controls, the wait cursor, and the steps
// of a thread's message loop that reach windows: translation, idle update,
// the temporary maps, pre-translation and message boxes.
#include "platform/mfc/afximpl.h"

#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxwnd.h"

// ---- command update -------------------------------------------------------------------------

void CCmdUI::Enable(BOOL on)
{
    if (m_pMenu)
    {
        if (m_pSubMenu)
            return; // pop-ups are not enabled or disabled here
        m_pMenu->EnableMenuItem(m_nIndex,
                                MF_BYPOSITION | (on ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
    }
    else if (m_pOther)
    {
        // A control that loses its enabling hands the focus on first.
        if (!on && ::GetFocus() == m_pOther->m_hWnd)
        {
            HWND parent = ::GetParent(m_pOther->m_hWnd);
            ::SendMessageA(parent, WM_NEXTDLGCTL, 0, FALSE);
        }
        m_pOther->EnableWindow(on);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    if (m_pMenu)
    {
        if (!m_pSubMenu)
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    }
    else if (m_pOther)
    {
        if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)
            m_pOther->SendMessage(BM_SETCHECK, WPARAM(check));
    }
}

void CCmdUI::SetRadio(BOOL on)
{
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(LPCSTR text)
{
    if (m_pMenu)
    {
        if (m_pSubMenu)
            return;
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        state &= ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
    }
    else if (m_pOther)
        AfxSetWindowText(m_pOther->m_hWnd, text);
}

// ---- the wait cursor ------------------------------------------------------------------------

namespace
{
HCURSOR gSavedCursor = nullptr;
int gWaitCount = 0;
} // namespace

void CCmdTarget::BeginWaitCursor()
{
    if (gWaitCount++ == 0)
        gSavedCursor = ::SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

void CCmdTarget::EndWaitCursor()
{
    if (gWaitCount > 0 && --gWaitCount == 0)
        ::SetCursor(gSavedCursor ? gSavedCursor : LoadCursorA(nullptr, IDC_ARROW));
}

void CCmdTarget::RestoreWaitCursor()
{
    if (gWaitCount > 0)
        ::SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

// ---- the thread's message loop --------------------------------------------------------------

void AfxTranslateMessage(const MSG* msg)
{
    ::TranslateMessage(msg);
}

void AfxIdleUpdateCmdUI(CWinThread* thread)
{
    CWnd* main = thread ? thread->m_pMainWnd : nullptr;
    if (main && main->m_hWnd && main->IsWindowVisible())
    {
        AfxCallWndProc(main, main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
        main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
}

void AfxDeleteTempMaps()
{
    CWnd::DeleteTempMap();
    CMenu::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
}

BOOL AfxPreTranslateWindowMessage(CWinThread* thread, MSG* msg)
{
    AfxFilterToolTipMessage(msg);
    CWnd* main = thread ? thread->m_pMainWnd : nullptr;
    if (!main)
        main = AfxGetMainWnd();
    if (CWnd::WalkPreTranslateTree(AfxGetSafeHwnd(main), msg))
        return TRUE;
    // Messages of windows outside the main window (modeless dialogs, tool
    // windows) get the main window's translation last.
    if (main && main->m_hWnd && msg->hwnd)
    {
        HWND top = msg->hwnd;
        for (HWND up = AfxGetParentOwner(top); up; up = AfxGetParentOwner(top))
            top = up;
        if (top != main->m_hWnd)
            return main->PreTranslateMessage(msg);
    }
    return FALSE;
}

BOOL AfxPumpMessage(MSG* msg)
{
    if (CWinThread* thread = AfxGetThread())
    {
        BOOL r = thread->PumpMessage();
        if (msg != &thread->m_msgCur)
            *msg = thread->m_msgCur;
        return r;
    }
    if (!::GetMessageA(msg, nullptr, 0, 0))
        return FALSE;
    if (msg->message != WM_KICKIDLE && !AfxPreTranslateWindowMessage(nullptr, msg))
    {
        ::TranslateMessage(msg);
        ::DispatchMessageA(msg);
    }
    return TRUE;
}

int AfxShowMessageBox(CWinApp* app, LPCSTR text, LPCSTR caption, UINT type)
{
    // Owned by the active window of this thread, else the main window.
    HWND owner = ::GetActiveWindow();
    if (!owner || ::GetWindowThreadProcessId(owner, nullptr) != GetCurrentThreadId())
    {
        CWnd* main = AfxGetMainWnd();
        owner = main ? main->m_hWnd : nullptr;
    }
    if (owner)
        owner = ::GetAncestor(owner, GA_ROOT);
    (void)app;
    return ::MessageBoxA(owner, text, caption, type);
}

void AfxUpdateRecentFileMenu(CRecentFileList* list, CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    CMenu* menu = cmdUI->m_pMenu;
    if (!list || !menu)
    {
        cmdUI->Enable(list && list->GetSize() > 0 && !(*list)[0].IsEmpty());
        return;
    }
    if (list->m_strOriginal.IsEmpty())
        menu->GetMenuString(cmdUI->m_nID, list->m_strOriginal, MF_BYCOMMAND);
    if ((*list)[0].IsEmpty())
    {
        // No files: the original item, disabled.
        if (!list->m_strOriginal.IsEmpty())
            cmdUI->SetText(list->m_strOriginal);
        cmdUI->Enable(FALSE);
        return;
    }
    // Remove the items of the list, then put one item per file.
    for (int i = 0; i < list->GetSize(); ++i)
        menu->DeleteMenu(list->m_nStart ? list->m_nStart + UINT(i) : cmdUI->m_nID + UINT(i),
                         MF_BYCOMMAND);
    char folder[MAX_PATH] = {0};
    for (int i = 0; i < list->GetSize(); ++i)
    {
        CString name;
        if (!list->GetDisplayName(name, i, folder, 0))
            break;
        // '&' doubled so that it shows; the number is the mnemonic.
        name.Replace("&", "&&");
        CString text;
        text.Format("&%d %s", (i + 1) % 10, LPCSTR(name));
        menu->InsertMenu(cmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, cmdUI->m_nID + UINT(i),
                         text);
    }
    // The caller's loop goes on after the items put in.
    cmdUI->m_nIndex--;
    cmdUI->m_nIndexMax = menu->GetMenuItemCount();
    cmdUI->m_bEnableChanged = TRUE;
}
