// The shell within the framework: dropped files and the DDE conversation of
// EnableShellOpen. Nothing reaches the desktop.
//
// Nothing reaches the desktop. Global atoms are counted names of the process.
// `CWinApp::EnableShellOpen` makes the atoms of the program's name and "system"; a frame answers
// `WM_DDE_INITIATE` for them with `WM_DDE_ACK` (adding a reference to each atom for the client),
// acknowledges `WM_DDE_EXECUTE` with `DDE_FACK` in the reused parameter and hands the text to
// `CWinApp::OnDDECommand`, which carries out `[open("path")]` only (no printer);
// `RegisterShellFileTypes` registers nothing. A window that accepts files (`DragAcceptFiles`) is
// posted `WM_DROPFILES` with a `DROPFILES` block when files are dropped on it or on a child that
// does not accept them (the presenter drops the desktop's files at the mouse);
// `CFrameWnd::OnDropFiles` activates the frame and opens each file through the application.
#include "platform/dde.h"
#include "platform/globalmem.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxdoc.h"
#include "platform/mfc/afxframe.h"
#include "platform/shellapi.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

// ---- CWnd ------------------------------------------------------------------------

void CWnd::DragAcceptFiles(BOOL accept)
{
    if (m_hWnd)
        ::DragAcceptFiles(m_hWnd, accept);
}

void CWnd::OnDropFiles(HDROP drop)
{
    Default();
    ::DragFinish(drop);
}

BOOL AfxThunk_v_HDROP(CCmdTarget* t, AFX_PMSG p, AFX_CALL& c)
{
    (t->*AfxFromPmsg<void(HDROP)>(p))(reinterpret_cast<HDROP>(c.wParam));
    return TRUE;
}

// ---- CFrameWnd -------------------------------------------------------------------

void CFrameWnd::OnDropFiles(HDROP drop)
{
    ::SetActiveWindow(m_hWnd);
    CWinApp* app = AfxGetApp();
    UINT count = ::DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count && app; ++i)
    {
        std::vector<char> name(::DragQueryFileA(drop, i, nullptr, 0) + 1);
        if (::DragQueryFileA(drop, i, name.data(), UINT(name.size())) > 0)
            app->OpenDocumentFile(name.data());
    }
    ::DragFinish(drop);
}

LRESULT CFrameWnd::OnDDEInitiate(WPARAM client, LPARAM atoms)
{
    if (CWinApp* app = AfxGetApp())
        ::MrvDdeAnswerInitiate(m_hWnd, reinterpret_cast<HWND>(client), atoms, app->m_atomApp,
                               app->m_atomSystemTopic);
    return 0;
}

LRESULT CFrameWnd::OnDDEExecute(WPARAM client, LPARAM command)
{
    std::string text = ::MrvDdeTakeExecute(m_hWnd, reinterpret_cast<HWND>(client), command);
    if (!IsWindowEnabled() || text.empty())
        return 0;
    if (CWinApp* app = AfxGetApp())
        app->OnDDECommand(text.data());
    return 0;
}

LRESULT CFrameWnd::OnDDETerminate(WPARAM client, LPARAM)
{
    ::PostMessageA(reinterpret_cast<HWND>(client), WM_DDE_TERMINATE, WPARAM(m_hWnd), 0);
    return 0;
}

// ---- CWinApp ---------------------------------------------------------------------

void CWinApp::EnableShellOpen()
{
    if (m_atomApp || m_atomSystemTopic)
        return;
    CString name = m_pszExeName ? m_pszExeName : (m_pszAppName ? m_pszAppName : "");
    int slash = name.ReverseFind('/');
    if (slash >= 0)
        name = name.Mid(slash + 1);
    if (name.IsEmpty())
        name = "program";
    m_atomApp = ::GlobalAddAtomA(name);
    m_atomSystemTopic = ::GlobalAddAtomA("system");
}

void CWinApp::RegisterShellFileTypes(BOOL) {}

void CWinApp::UnregisterShellFileTypes() {}

namespace
{
/// "[verb(argument)]": the verb and the argument (quotes taken off); false
/// for anything else.
bool ParseDdeCommand(const char* text, std::string& verb, std::string& argument)
{
    const char* p = text;
    auto skip = [&]
    {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
    };
    skip();
    if (*p++ != '[')
        return false;
    skip();
    const char* start = p;
    while (*p && std::isalpha(static_cast<unsigned char>(*p)))
        ++p;
    verb.assign(start, p);
    skip();
    if (verb.empty() || *p++ != '(')
        return false;
    skip();
    if (*p == '"')
    {
        const char* end = std::strchr(++p, '"');
        if (!end)
            return false;
        argument.assign(p, end);
        p = end + 1;
        // Further arguments (printto's printer) are not used.
        while (*p && *p != ')')
            ++p;
    }
    else
    {
        start = p;
        while (*p && *p != ')')
            ++p;
        argument.assign(start, p);
        while (!argument.empty() && std::isspace(static_cast<unsigned char>(argument.back())))
            argument.pop_back();
    }
    if (*p++ != ')')
        return false;
    skip();
    if (*p++ != ']')
        return false;
    skip();
    return *p == 0;
}
} // namespace

BOOL CWinApp::OnDDECommand(LPSTR command)
{
    std::string verb, argument;
    if (!command || !ParseDdeCommand(command, verb, argument) || argument.empty())
        return FALSE;
    if (strcasecmp(verb.c_str(), "open") != 0)
        return FALSE;
    if (!OpenDocumentFile(argument.c_str()))
        return FALSE;
    if (m_pMainWnd && m_pMainWnd->m_hWnd && !m_pMainWnd->IsWindowVisible())
        m_pMainWnd->ShowWindow(SW_SHOW);
    return TRUE;
}
