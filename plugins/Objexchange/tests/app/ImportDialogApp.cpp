// "OBJ Import" on a screen of its own, as a user leaves it for a file of
// three groups: "as multiple objects" chosen and the groups a and c
// selected. Once shown it answers "READY", then "VIEW l t r b" (the
// dialog's client in screen coordinates) and "SHOWN"; "close" ends the
// program.
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/windows_ui.h"
#include "plugins/Objexchange/OBJImport.h"
#include "plugins/Objexchange/ObjexchangeModule.h"
#include "plugins/Objexchange/ObjexchangeResource.h"

using namespace OBJExportImport;

namespace
{
class ImportDialogApp : public mrvtest::ScriptedDialogApp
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
        auto* options = new GOBJImportDlg(g_hObjexchangeModule, main);
        m_dialog.reset(options);
        options->m_groupNames = {"a", "b", "c"};
        options->m_entireObject = 0;
        options->m_multiple = 1;
        options->m_normals = options->m_textureCoordinates = 1;
        if (!options->Create(g_hObjexchangeModule, IDD_OBJ_IMPORT, main))
            return FALSE;
        for (int entry : {0, 2})
            options->SendDlgItemMessage(IDC_OBJ_GROUPS, LB_SETSEL, TRUE, LPARAM(entry));
        present();
        return TRUE;
    }
};

ImportDialogApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
