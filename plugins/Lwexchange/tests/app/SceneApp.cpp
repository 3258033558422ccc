// The LightWave scene entry on a screen of its own. "dialog" shows "LightWave
// Scene" of an import as a first import of the run finds it; "import" and a
// scene file import that file through File > Import "LightWave scene...",
// its dialog answered with OK, into an empty scene shown in a top view port
// in wire frame that looks at what came in, and says "OBJECT label" for each
// object at the scene's top. Once shown it answers "READY", "VIEW l t r b"
// and "SHOWN"; "close" ends the program.
#include "app/shell/tests/app/SceneProgram.h"
#include "base/GSUSInfo.h"
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/DialogUser.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "plugins/Lwexchange/LWExchange.h"
#include "plugins/Lwexchange/LwexchangeModule.h"
#include "plugins/Lwexchange/LwexchangeResource.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/document/CScene.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{
std::string gWhich = "dialog";
const char* gFile = nullptr;

class DialogApp : public mrvtest::ScriptedDialogApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        auto* main = new CFrameWnd;
        if (!main->Create(nullptr, "LightWave", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(0, 0, 700, 500)))
            return FALSE;
        m_pMainWnd = main;
        auto* dialog = new LightWave::LWSLoadDialog;
        m_dialog.reset(dialog);
        if (!dialog->Create(g_hLwexchangeModule, IDD_LWS_LOAD, main))
            return FALSE;
        present();
        return TRUE;
    }
};

class ImportApp : public mrvtest::SceneProgramApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !gFile)
            return FALSE;
        m_doc = mrvtest::OpenScene(*this, "LightWave import", CRect(20, 20, 700, 600), 0x7800);
        if (!m_doc)
            return FALSE;
        // No unit question: the file's units are the scene's.
        const GSUSInfo::SUSInfo units = GSUSInfo::GetInfo();
        GSUSInfo::SetInfo(units.unit, units.ratio, false);
        LightWave::LWSImporter importer;
        G3D_Object_List imported;
        const mrvtest::DialogRun run = mrvtest::ActInDialogs(
            {[](HWND options) { ::PostMessageA(options, WM_COMMAND, IDOK, 0); }},
            [&]
            {
                importer.import_objects(gFile, imported);
                return true;
            });
        if (!run.opened || imported.getCount() == 0)
            return FALSE;
        for (long i = 0; i < imported.getCount(); ++i)
        {
            m_doc->insert(imported.at(i));
            std::printf("OBJECT %s\n", imported.at(i)->get_label());
        }
        std::fflush(stdout);
        WorldViewPort* port = OpenWireframeView(WorldViewPort::WVP_Top);
        if (!port)
            return FALSE;
        port->look_at_group(imported, true, false);
        new GWinThread(&mrvtest::CloseOnCommand, m_pMainWnd->m_hWnd);
        return TRUE;
    }

private:
    CScene* m_doc = nullptr;
};

std::unique_ptr<CWinApp> gApp;
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        gWhich = argv[1];
    gFile = argc > 2 ? argv[2] : nullptr;
    if (gWhich == "import")
        gApp = std::make_unique<ImportApp>();
    else
        gApp = std::make_unique<DialogApp>();
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
