// A DXF drawing (named on the command line) imported through the DXF entry
// of File > Import into an empty scene, the file's units taken as the
// scene's, lit from far above and shown from above in a view port shaded
// with OpenGL. Once
// drawn it answers "OBJECT label" for each object at the top of the scene,
// then "READY", "VIEW l t r b" and "SHOWN"; "close" ends the program.
#include "app/shell/tests/app/SceneProgram.h"
#include "base/GSUSInfo.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "plugins/Dxfexchange/DXFReader.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/document/CScene.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>

namespace
{
const char* gFile = nullptr;

class ImportDrawingApp : public mrvtest::SceneProgramApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !gFile)
            return FALSE;
        m_doc = mrvtest::OpenScene(*this, "DXF import", CRect(20, 20, 700, 600), 0x7800);
        if (!m_doc)
            return FALSE;
        // No unit question: the file's units are the scene's.
        const GSUSInfo::SUSInfo units = GSUSInfo::GetInfo();
        GSUSInfo::SetInfo(units.unit, units.ratio, false);
        DXFExportImportModule::DXFImporter importer;
        G3D_Object_List imported;
        importer.import_objects(gFile, imported);
        if (imported.getCount() == 0)
            return FALSE;
        for (long i = 0; i < imported.getCount(); ++i)
            m_doc->insert(imported.at(i));
        // A light from far above, so that the faces show their colours.
        auto* light = new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(5, 5, 100),
                                               Vector3D(5, 5, 0), RGB_Color(255, 255, 255), 1.0);
        light->set_label("Sun");
        m_doc->insert(light);

        WorldViewPort* port = OpenWireframeView(WorldViewPort::WVP_Top);
        if (!port)
            return FALSE;
        port->set_renderer_type(RendererType::OpenGL);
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
                    std::printf("OBJECT %s\n", o->get_label() ? o->get_label() : "");
        std::fflush(stdout);
        SceneProgramApp::announce();
    }

private:
    CScene* m_doc = nullptr;
};

ImportDrawingApp theApp;
} // namespace

int main(int argc, char** argv)
{
    gFile = argc > 1 ? argv[1] : nullptr;
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
