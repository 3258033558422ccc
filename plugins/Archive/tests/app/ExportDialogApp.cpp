// "Archive exporting" on a screen of its own, as it opens at first: "Save
// as archive" and "Include objects from standard libraries" checked. Once
// shown it answers "READY", then "VIEW l t r b" (the dialog's client in
// screen coordinates) and "SHOWN"; "close" ends the program.
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/windows_ui.h"
#include "plugins/Archive/ArchiveExportImport.h"
#include "plugins/Archive/ArchiveModule.h"

using namespace ArchiveExportImportModule;

namespace
{
constexpr unsigned kExportDialog = 101;

class ExportDialogApp : public mrvtest::ScriptedDialogApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        auto* main = new CFrameWnd;
        if (!main->Create(nullptr, "Archive", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(0, 0, 500, 300)))
            return FALSE;
        m_pMainWnd = main;
        auto* dialog = new ArchiveExportDialog(main);
        m_dialog.reset(dialog);
        if (!dialog->Create(g_hArchiveModule, kExportDialog, main))
            return FALSE;
        dialog->UpdateData(FALSE);
        present();
        return TRUE;
    }
};

ExportDialogApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
