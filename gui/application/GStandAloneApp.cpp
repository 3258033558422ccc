/*
 * Starts, opens and ends a stand-alone program on top of the shared application base.
 * StartStandAlone comes first, because it names the settings store that the recent-file list is
 * then read from; OpenFromCommandLine can follow once it has returned true. A start without a
 * display leaves its status in m_exitStatus, which ExitInstance hands out later.
 */
#include "gui/application/GStandAloneApp.h"

#include "gui/RegistryManager.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxids.h"
#include "platform/windows_ui.h"

#include <cstdio>

namespace
{
constexpr const char* kHelpFile = "mv4.chm";
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
} // namespace

int GStandAloneApp::ExitInstance()
{
    const int result = GWinApp::ExitInstance();
    // Our own status wins when it is nonzero: after a start without a display the result is 2,
    // whatever the framework returned.
    return m_exitStatus != 0 ? m_exitStatus : result;
}

bool GStandAloneApp::StartStandAlone(const char* program, const char* command, const char* what)
{
    RegistryManager::get().Initialize("Velmark", program);
    SetRegistryKey(RegistryManager::get().GetRegistryKey().c_str());
    GWinApp::InitInstance();
    if (!MrvStartPresenter())
    {
        std::fprintf(stderr, "%s: no display to show %s on\n", command, what);
        m_exitStatus = kNoDisplay;
        return false;
    }
    LoadStdProfileSettings(4);
    load_external_modules("*.mxi", "MXMS");
    m_helpPath = GFile(m_pszHelpFilePath ? m_pszHelpFilePath : "").replace_name(kHelpFile);
    // m_pszHelpFilePath is a bare pointer into this text, so the path lives in a member; a local
    // GFile would leave it dangling.
    m_pszHelpFilePath = m_helpPath.c_str();
    return true;
}

bool GStandAloneApp::OpenFromCommandLine(CCommandLineInfo& commandLine)
{
    ParseCommandLine(commandLine);
    if (!ProcessShellCommand(commandLine))
        return false;
    if (m_pMainWnd)
        m_pMainWnd->DragAcceptFiles(TRUE);
    return true;
}

bool GStandAloneApp::CreateFrameBars(CFrameWnd& frame, CToolBar& tools, CStatusBar& status,
                                     UINT toolBarId)
{
    if (!tools.CreateEx(&frame, TBSTYLE_FLAT,
                        WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !tools.LoadToolBar(toolBarId))
        return false;
    if (!status.Create(&frame) ||
        !status.SetIndicators(kIndicators, int(sizeof kIndicators / sizeof kIndicators[0])))
        return false;
    frame.DragAcceptFiles(TRUE);
    return true;
}
