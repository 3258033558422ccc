/*
 * Turns command line words into a shell command and then carries it out. CWinApp::ParseCommandLine
 * feeds the words to CCommandLineInfo in order, and what one word stores decides how later ones
 * are read. The last word settles the command and the splash, after which ProcessShellCommand acts
 * on the result and tells its caller whether to go on running.
 */
#include "platform/mfc/afxcmdline.h"

#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxids.h"
#include "platform/mfc/afxwnd.h"
#include "platform/processes.h"

#include <atomic>
#include <strings.h>

namespace
{
std::atomic<bool> gUserControl{true};

bool Is(LPCSTR param, LPCSTR flag)
{
    return strcasecmp(param, flag) == 0;
}
} // namespace

void AfxOleSetUserCtrl(BOOL userControl)
{
    gUserControl = userControl != 0;
}

BOOL AfxOleGetUserCtrl()
{
    return gUserControl ? TRUE : FALSE;
}

CCommandLineInfo::CCommandLineInfo() = default;
CCommandLineInfo::~CCommandLineInfo() = default;

// ParseLast runs after the word is stored because it looks at the file name. An override that
// handles the last word without calling this base skips that step, so a lone file name would stay
// FileNew.
void CCommandLineInfo::ParseParam(LPCSTR param, BOOL flag, BOOL last)
{
    if (flag)
        ParseParamFlag(param);
    else
        ParseParamNotFlag(param);
    ParseLast(last);
}

void CCommandLineInfo::ParseParamFlag(LPCSTR param)
{
    // Flags match as whole words, and a later command flag replaces an earlier one: "-p -dde" ends
    // as FileDDE.
    if (Is(param, "pt"))
        m_nShellCommand = FilePrintTo;
    else if (Is(param, "p"))
        m_nShellCommand = FilePrint;
    else if (Is(param, "Register") || Is(param, "Regserver"))
        m_nShellCommand = AppRegister;
    else if (Is(param, "Unregister") || Is(param, "Unregserver"))
        m_nShellCommand = AppUnregister;
    else if (Is(param, "dde"))
    {
        AfxOleSetUserCtrl(FALSE);
        m_nShellCommand = FileDDE;
    }
    else if (Is(param, "Embedding"))
    {
        AfxOleSetUserCtrl(FALSE);
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    }
    else if (Is(param, "Automation"))
    {
        AfxOleSetUserCtrl(FALSE);
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
}

// Fills the slots in order, and the printer slots only once FilePrintTo is set. "-pt a.txt lp"
// gives file a.txt and printer lp; in "a.txt lp -pt" the word lp is dropped.
void CCommandLineInfo::ParseParamNotFlag(LPCSTR param)
{
    if (m_strFileName.IsEmpty())
        m_strFileName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = param;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = param;
}

void CCommandLineInfo::ParseLast(BOOL last)
{
    if (last && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
    // Waits for the last word because either switch may come at any position.
    if (last)
        m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

// ---- CWinApp -------------------------------------------------------------------------------

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    std::vector<CString> words = m_args;
    if (words.empty() && m_lpCmdLine)
        for (const std::string& word : MrvSplitCommandLine(m_lpCmdLine))
            words.emplace_back(word.c_str());
    // With no words ParseParam is not called and info keeps its defaults, which means FileNew.
    for (size_t i = 0; i < words.size(); ++i)
    {
        LPCSTR param = words[i];
        // An empty word yields its terminator here and so counts as no flag.
        BOOL flag = param[0] == '-';
        info.ParseParam(flag ? param + 1 : param, flag, i + 1 == words.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand)
    {
    case CCommandLineInfo::FileNew:
        if (!OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // There is no printer: the document opens hidden and the program
        // ends, as it does after printing.
        m_nCmdShow = SW_HIDE;
        OpenDocumentFile(info.m_strFileName);
        return FALSE;
    case CCommandLineInfo::FileDDE:
        // The shell's request would follow by DDE: wait hidden for it.
        m_nCmdShow = SW_HIDE;
        return TRUE;
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister:
        // Nothing is registered with the desktop.
        return FALSE;
    case CCommandLineInfo::FileNothing:
    default:
        return TRUE;
    }
}
