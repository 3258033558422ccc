#include "tools/skybowl/SkybowlApp.h"

#include "gui/GStandardDialog.h"
#include "gui/RegistryManager.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxids.h"
#include "platform/windows_ui.h"
#include "tools/skybowl/MainFrame.h"
#include "tools/skybowl/SkybowlDoc.h"
#include "tools/skybowl/SkybowlResource.h"
#include "tools/skybowl/SkybowlView.h"

#include <cstdio>

BEGIN_MESSAGE_MAP(CSkybowlApp, GWinApp)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_HELP, OnSkybowlHelp)
ON_COMMAND(ID_HELP_USING, CWinApp::OnHelpUsing)
END_MESSAGE_MAP()

namespace
{
constexpr const char* kHelpFile = "mv4.chm";
/// The exit status of a start without a display, which has no user.
constexpr int kNoDisplay = 2;
} // namespace

BOOL CSkybowlApp::InitInstance()
{
    RegistryManager::get().Initialize("Velmark", "Skybowl");
    SetRegistryKey(RegistryManager::get().GetRegistryKey().c_str());
    GWinApp::InitInstance();
    if (!MrvStartPresenter())
    {
        std::fprintf(stderr, "skybowl: no display to show the panorama on\n");
        m_exitStatus = kNoDisplay;
        return FALSE;
    }
    LoadStdProfileSettings(4);
    load_external_modules("*.mxi", "MXMS");
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CSkybowlDoc),
                                          RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CSkybowlView)));
    m_helpPath = GFile(m_pszHelpFilePath ? m_pszHelpFilePath : "").replace_name(kHelpFile);
    m_pszHelpFilePath = m_helpPath.c_str();
    EnableShellOpen();
    RegisterShellFileTypes(TRUE);

    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    if (!ProcessShellCommand(commandLine))
        return FALSE;
    if (m_pMainWnd)
        m_pMainWnd->DragAcceptFiles(TRUE);
    return TRUE;
}

int CSkybowlApp::ExitInstance()
{
    const int result = GWinApp::ExitInstance();
    return m_exitStatus != 0 ? m_exitStatus : result;
}

void CSkybowlApp::OnFileOpen()
{
    GFile file;
    if (GStandardDialog::SelectPixelMapFile(nullptr, file, true))
        OpenDocumentFile(file.c_str());
}

void CSkybowlApp::OnAppAbout()
{
    CDialog(IDD_ABOUTBOX, m_pMainWnd).DoModal();
}

void CSkybowlApp::OnSkybowlHelp()
{
    WinHelp(IDH_SKYBOWL, HELP_CONTEXT);
}
