#include "tools/clipforge/ClipforgeApp.h"

#include "gui/RegistryManager.h"
#include "platform/windows_ui.h"
#include "tools/clipforge/ClipforgeDialog.h"

#include <cstdio>

namespace
{
constexpr const char* kHelpFile = "mv4.chm";
constexpr int kNoDisplay = 2;
} // namespace

BOOL CClipforgeApp::InitInstance()
{
    RegistryManager::get().Initialize("Velmark", "Clipforge");
    SetRegistryKey(RegistryManager::get().GetRegistryKey().c_str());
    GWinApp::InitInstance();
    if (!MrvStartPresenter())
    {
        std::fprintf(stderr, "clipforge: no display to show the dialog on\n");
        m_exitStatus = kNoDisplay;
        return FALSE;
    }
    load_external_modules("*.mxi", "MXMS");
    ClipforgeDialog dialog;
    m_pMainWnd = &dialog;
    m_helpPath = GFile(m_pszHelpFilePath ? m_pszHelpFilePath : "").replace_name(kHelpFile);
    m_pszHelpFilePath = m_helpPath.c_str();
    dialog.DoModal();
    m_pMainWnd = nullptr;
    // The dialog was the program: no message loop follows.
    return FALSE;
}

int CClipforgeApp::ExitInstance()
{
    // No message loop ran: the framework's result is the last message's.
    GWinApp::ExitInstance();
    return m_exitStatus;
}
