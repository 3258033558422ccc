// A 3DS file (named on the command line) imported through the 3DS entry of
// File > Import, its options dialog answered with OK as a first import of
// the run finds it, into an empty scene shown in a top view port
// in wire frame that looks down on what came in. Once drawn it answers
// "OBJECT label in parent" for each object the scene holds (depth first;
// "in scene" for those at the top), then "READY", "VIEW l t r b" and
// "SHOWN"; "close" ends the program.
#include "app/shell/tests/app/SceneProgram.h"
#include "base/GSUSInfo.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/DialogUser.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "plugins/3dsexchange/Exchange3DS.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/document/CScene.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <string>

namespace
{
const char* gFile = nullptr;

void SayObjects(G3D_Object& object, const char* parent)
{
    const char* label = object.get_label() ? object.get_label() : "";
    std::printf("OBJECT %s in %s\n", label, parent);
    for (short i = 0; i < object.getCount(); ++i)
        if (G3D_Object* child = object.at(i))
            SayObjects(*child, label);
}

class ImportSceneApp : public mrvtest::SceneProgramApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !gFile)
            return FALSE;
        m_doc = mrvtest::OpenScene(*this, "3DS import", CRect(20, 20, 700, 600), 0x7800);
        if (!m_doc)
            return FALSE;

        // No unit question: the file's units are the scene's.
        const GSUSInfo::SUSInfo units = GSUSInfo::GetInfo();
        GSUSInfo::SetInfo(units.unit, units.ratio, false);
        _3DSExportImport::_3DSImporter importer;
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
            m_doc->insert(imported.at(i));

        WorldViewPort view(false);
        view.set_type(WorldViewPort::WVP_Top);
        m_frame = GProjection::CreateFrameWindow(nullptr, SIZE{600, 440}, view.getCameraInfo(),
                                                 false, nullptr, false);
        if (!m_frame || !m_frame->get_viewport())
            return FALSE;
        m_frame->MoveWindow(10, 10, 620, 480);
        WorldViewPort* port = m_frame->get_viewport();
        port->set_renderer_type(RendererType::Wireframe);
        port->look_at_group(imported, true, false);
        new GWinThread(&mrvtest::CloseOnCommand, m_pMainWnd->m_hWnd);
        return TRUE;
    }

protected:
    void announce() override
    {
        if (G3D_Object* root = G3D_Object::Scene())
            for (short i = 0; i < root->getCount(); ++i)
                if (G3D_Object* o = root->at(i))
                    SayObjects(*o, "scene");
        std::fflush(stdout);
        SceneProgramApp::announce();
    }

private:
    CScene* m_doc = nullptr;
};

ImportSceneApp theApp;
} // namespace

int main(int argc, char** argv)
{
    gFile = argc > 1 ? argv[1] : nullptr;
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
