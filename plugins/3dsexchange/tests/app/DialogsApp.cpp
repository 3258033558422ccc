// The 3DS plug-in's dialogs on a screen of their own: "import" shows "Load
// 3DS file" as a first import of the run finds it, "nomapping" shows
// "Warning!" over two meshes labelled b and a, and "log" shows the log
// dialog with the writer's warnings of an export of a mesh of 70,000
// vertices. Once shown it answers "READY", then "VIEW l t r b" (the
// dialog's client in screen coordinates) and "SHOWN"; "close" ends the
// program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/external/SecureLogDlg.h"
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "plugins/3dsexchange/3ds/Writer3DS.h"
#include "plugins/3dsexchange/Exchange3DS.h"
#include "plugins/3dsexchange/ExchangeModule.h"
#include "plugins/3dsexchange/ExchangeResource.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace _3DSExportImport;

namespace
{
std::string gWhich = "import";

/// A mesh of one face; with `vertices` that many points along x.
Emulated3DSMesh* Mesh(const char* label, long vertices = 3)
{
    auto* mesh = new Emulated3DSMesh;
    mesh->set_vertex_count(vertices);
    for (long i = 0; i < vertices; ++i)
        mesh->ivector(i) = Vector3D(double(i), double(i % 2), 0);
    mesh->set_face_count(1);
    for (short k = 0; k < 3; ++k)
        mesh->ivertex(0, k, k);
    mesh->set_label(label);
    return mesh;
}

/// The warnings of an export of a mesh of 70,000 vertices.
std::string ExportLog()
{
    std::unique_ptr<Emulated3DSMesh, void (*)(Emulated3DSMesh*)> big(
        Mesh("Ribbon", 70000), [](Emulated3DSMesh* m) { GStreamable::destroy(m); });
    std::ostringstream log;
    const std::string file = (std::filesystem::temp_directory_path() / "dialogs-app.3ds").string();
    {
        G3D_Object_List list;
        list.insert(big.get());
        Writer3DS writer(file.c_str(), &log);
        writer.write(list, {}, false);
    }
    std::remove(file.c_str());
    return log.str();
}

class DialogsApp : public mrvtest::ScriptedDialogApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !g_hAppModule)
            return FALSE;
        auto* main = new CFrameWnd;
        if (!main->Create(nullptr, "3DS", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 700, 500)))
            return FALSE;
        m_pMainWnd = main;
        if (gWhich == "nomapping")
        {
            m_meshes = {Mesh("b"), Mesh("a")};
            auto* warning = new NoMappingWarningDialog;
            warning->m_meshes = &m_meshes;
            m_dialog.reset(warning);
            if (!warning->Create(g_h3DSExchangeModule, IDD_3DS_NO_MAPPING, main))
                return FALSE;
        }
        else if (gWhich == "log")
        {
            auto* log = new SecureLogDlg(CString(ExportLog().c_str()), main);
            m_dialog.reset(log);
            if (!log->Create(UINT(IDD_SECURE_LOG), main))
                return FALSE;
        }
        else
        {
            auto* options = new Load3DSDialog;
            m_dialog.reset(options);
            if (!options->Create(g_h3DSExchangeModule, IDD_LOAD_3DS, main))
                return FALSE;
        }
        present();
        return TRUE;
    }
    int ExitInstance() override
    {
        // The warning lists the meshes: it goes before them.
        if (m_dialog && m_dialog->m_hWnd)
            m_dialog->DestroyWindow();
        m_dialog.reset();
        for (Emulated3DSMesh* m : m_meshes)
            GStreamable::destroy(m);
        return ScriptedDialogApp::ExitInstance();
    }

private:
    std::vector<Emulated3DSMesh*> m_meshes;
};

DialogsApp theApp;
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        gWhich = argv[1];
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
