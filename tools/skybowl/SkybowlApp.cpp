/*
 * Starts the program and routes its menu commands; a picture chosen in File Open or named on the
 * command line is opened through the document template that pairs CSkybowlDoc with its frame and
 * view.
 */
#include "tools/skybowl/SkybowlApp.h"

#include "gui/pickers/GStandardDialog.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxids.h"
#include "platform/windows_ui.h"
#include "tools/skybowl/MainFrame.h"
#include "tools/skybowl/SkybowlDoc.h"
#include "tools/skybowl/SkybowlResource.h"
#include "tools/skybowl/SkybowlView.h"

BEGIN_MESSAGE_MAP(CSkybowlApp, GStandAloneApp)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_HELP, OnSkybowlHelp)
ON_COMMAND(ID_HELP_USING, CWinApp::OnHelpUsing)
END_MESSAGE_MAP()

BOOL CSkybowlApp::InitInstance()
{
    if (!StartStandAlone("Skybowl", "skybowl", "the panorama"))
        return FALSE;
    // The template comes first: registering file types and opening the command line's file both
    // work through the templates added so far.
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CSkybowlDoc),
                                          RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CSkybowlView)));
    EnableShellOpen();
    RegisterShellFileTypes(TRUE);

    CCommandLineInfo commandLine;
    return OpenFromCommandLine(commandLine);
}

void CSkybowlApp::OnFileOpen()
{
    // Cancelling leaves the panorama shown as it is.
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
