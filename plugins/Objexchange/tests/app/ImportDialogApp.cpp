// "OBJ Import" on a screen of its own, as a user leaves it for a file of
// three groups: "as multiple objects" chosen and the groups a and c
// selected. Once shown it answers "READY", then "VIEW l t r b" (the
// dialog's client in screen coordinates) and "SHOWN"; "close" ends the
// program.
#include "gui/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "plugins/Objexchange/OBJImport.h"
#include "plugins/Objexchange/ObjexchangeModule.h"
#include "plugins/Objexchange/ObjexchangeResource.h"

#include <memory>

using namespace OBJExportImport;

namespace
{
class ImportDialogApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        auto* main = new CFrameWnd;
        if (!main->Create(nullptr, "OBJ", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 700, 500)))
            return FALSE;
        m_pMainWnd = main;
        m_dialog = std::make_unique<GOBJImportDlg>(g_hObjexchangeModule, main);
        m_dialog->m_groupNames = {"a", "b", "c"};
        m_dialog->m_entireObject = 0;
        m_dialog->m_multiple = 1;
        m_dialog->m_normals = m_dialog->m_textureCoordinates = 1;
        if (!m_dialog->Create(g_hObjexchangeModule, IDD_OBJ_IMPORT, main))
            return FALSE;
        for (int entry : {0, 2})
            m_dialog->SendDlgItemMessage(IDC_OBJ_GROUPS, LB_SETSEL, TRUE, LPARAM(entry));
        m_dialog->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_dialog->ShowWindow(SW_SHOW);
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }
    bool shown() override { return m_dialog && m_dialog->m_hWnd && m_dialog->IsWindowVisible(); }
    void announce() override { mrvtest::AnnounceView(m_dialog->m_hWnd); }
    int ExitInstance() override
    {
        if (m_dialog && m_dialog->m_hWnd)
            m_dialog->DestroyWindow();
        m_dialog.reset();
        return ScriptedWinApp::ExitInstance();
    }

private:
    std::unique_ptr<GOBJImportDlg> m_dialog;
};

ImportDialogApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
