/*
 * Covers start-up arguments, DDE messages and file prompts. The parser records its own flags and
 * then hands every argument to the base class. The DDE window routes three messages to handlers
 * and leaves the rest to its base. The document manager wraps the standard file prompt in a change
 * of the process's current directory, and the order of its template list decides the default file
 * pattern.
 */
#include "app/shell/ShellCommand.h"

#include "base/CLog.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GPreference.h"
#include "platform/dde.h"
#include "platform/fileapi.h"
#include "platform/globalmem.h"
#include "platform/mfc/afxapp.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace
{
bool SameWord(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b))
            return false;
    // Equal only if both words end together: "job" against "jobstatus" stops at the terminator and
    // 's', so it does not match.
    return *a == *b;
}
} // namespace

// ---------------------------------------------------------------- command line

void CMRVCommandLineInfo::ParseParam(LPCSTR param, BOOL flag, BOOL last)
{
    if (flag && param)
    {
        if (SameWord(param, "job"))
            m_nJob = 1;
        else if (SameWord(param, "jobstatus"))
            m_nJobStatus = 1;
        else if (SameWord(param, "uselog"))
        {
            CLog::get();
            CLog::setEnabled(true);
        }
    }
    // The base class gets the application's own flags too, because it also needs to see which
    // argument is the last.
    CCommandLineInfo::ParseParam(param, flag, last);
}

// ---------------------------------------------------------------- DDE window

BOOL CDDEServerWnd::CreateHidden()
{
    const char* className = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
    return CreateEx(0, className, "MV DDE Server", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr,
                    nullptr);
}

LRESULT CDDEServerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_DDE_INITIATE:
        return OnDDEInitiate(wParam, lParam);
    case WM_DDE_EXECUTE:
        return OnDDEExecute(wParam, lParam);
    case WM_DDE_TERMINATE:
        return OnDDETerminate(wParam, lParam);
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

LRESULT CDDEServerWnd::OnDDEInitiate(WPARAM client, LPARAM atoms)
{
    // Without an application object there are no atoms to compare, and the request goes
    // unanswered.
    if (CWinApp* app = AfxGetApp())
        ::MrvDdeAnswerInitiate(m_hWnd, reinterpret_cast<HWND>(client), atoms, app->m_atomApp,
                               app->m_atomSystemTopic);
    return 0;
}

LRESULT CDDEServerWnd::OnDDEExecute(WPARAM client, LPARAM command)
{
    // The command is taken up to 520 characters.
    char text[521] = {0};
    // Taken before the checks below, so the client's command is dealt with even when it is then
    // dropped.
    const std::string command_text =
        ::MrvDdeTakeExecute(m_hWnd, reinterpret_cast<HWND>(client), command);
    // std::string::copy adds no terminator; the zeroed 521st byte ends a command cut at 520
    // characters.
    command_text.copy(text, 520);
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pMainWnd || !app->m_pMainWnd->GetSafeHwnd() || !m_acceptCommands)
        return 0;
    app->m_pMainWnd->EnableWindow(TRUE);
    app->OnDDECommand(text);
    return 0;
}

// DDE ends a conversation with a terminate message from each side, so this one is returned with
// our window as the sender. The window itself stays open.
LRESULT CDDEServerWnd::OnDDETerminate(WPARAM client, LPARAM parameter)
{
    ::PostMessageA(reinterpret_cast<HWND>(client), WM_DDE_TERMINATE, WPARAM(m_hWnd), parameter);
    return 0;
}

// ---------------------------------------------------------------- document manager

BOOL CMRVDocManager::DoPromptFileName(CString& fileName, UINT titleId, DWORD flags,
                                      BOOL openFileDialog, CDocTemplate* docTemplate)
{
    CString pattern = fileName;
    // With no name given, an extension such as ".abc" makes the pattern "*.abc". When opening
    // without a template, the first in the list supplies it.
    if (pattern.IsEmpty())
    {
        CDocTemplate* t = docTemplate;
        if (!t && openFileDialog && !m_templateList.empty())
            t = m_templateList.front();
        CString extension;
        if (t && t->GetDocString(extension, CDocTemplate::filterExt) && !extension.IsEmpty())
            pattern = "*" + extension;
    }
    char remembered[MAX_PATH] = {0};
    bool restore = false;
    if (!pattern.IsEmpty())
    {
        CString folder = RegistryManager::get().GetProfileString(GPreference::AdvancedUserTopic,
                                                                 "Project directory", "");
        if (folder.IsEmpty())
            folder = GFile(fpbase::RedirectedName(pattern, 1).c_str()).get_directory().c_str();
        restore = ::GetCurrentDirectoryA(sizeof remembered, remembered) > 0;
        if (!folder.IsEmpty())
            ::SetCurrentDirectoryA(folder);
    }
    const BOOL result =
        CDocManager::DoPromptFileName(fileName, titleId, flags, openFileDialog, docTemplate);
    // The folder is read back after the dialog and before the restore, or the old directory would
    // be stored instead. The result is not consulted, so a cancelled dialog stores its folder too.
    char now[MAX_PATH] = {0};
    if (::GetCurrentDirectoryA(sizeof now, now) > 0)
        RegistryManager::get().WriteProfileString(GPreference::AdvancedUserTopic,
                                                  "Project directory", now);
    if (restore)
        ::SetCurrentDirectoryA(remembered);
    return result;
}

void CMRVDocManager::MoveToHead(CDocTemplate* docTemplate)
{
    auto at = std::find(m_templateList.begin(), m_templateList.end(), docTemplate);
    if (at == m_templateList.end())
        return;
    // The others keep their order: moving C in A, B, C gives C, A, B. The erase invalidates the
    // iterator, so the insert asks for a new one.
    m_templateList.erase(at);
    m_templateList.insert(m_templateList.begin(), docTemplate);
}
