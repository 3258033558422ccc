// The demo project (the file named on the command line) in a perspective
// view in wire frame, with a box of its own selected in the move tool (or
// the tool named second on the command line), so that the gizmo shows its
// heads (arrows, cubes or balls) and pivot square; for a camera or
// spot-light tool a camera or a spot light looking at the box is selected
// instead, so that the tool's cross shows at the box. Once drawn it
// answers "READY", "VIEW l t r b" (the view port's client in screen
// coordinates) and "SHOWN"; "band" starts a rubber band from (10, 10) to
// (200, 120) of the view port and answers "BANDED"; "close" ends the
// program.
#include "app/shell/CMRVScene.h"
#include "app/shell/tests/app/SceneProgram.h"
#include "app/viewports/SelectionCommands.h"

#include "gui/application/GWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CScene.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
const char* gProject = nullptr;
const char* gTool = "MoveContext";
std::atomic<bool> gBand{false};

unsigned ReadCommands(void* parameter)
{
    HWND main = static_cast<HWND>(parameter);
    return mrvtest::ReadCommands(main,
                                 [main](const std::string& line)
                                 {
                                     if (line != "band")
                                         return;
                                     gBand = true;
                                     ::PostMessageA(main, WM_NULL, 0, 0);
                                 });
}

class MoveGizmoApp : public mrvtest::SceneProgramApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        CScene* doc =
            mrvtest::OpenProjectScene(*this, "Move", CRect(20, 20, 700, 600), 0x7800, gProject);
        if (!doc)
            return FALSE;
        m_contexts.Init();

        G3D_Object* box = new Box3D(Vector3D(-5, -5, 0), Vector3D(10, 0, 0), Vector3D(0, 10, 0),
                                    Vector3D(0, 0, 10), RGB_Color(200, 60, 40));
        doc->insert(box);
        if (!Select(box))
            return FALSE;

        WorldViewPort* port = OpenWireframeView(WorldViewPort::WVP_Perspective, true);
        if (!port)
            return FALSE;
        port->look_at_selected(false);
        // The camera and light tools work on a camera or light looking at
        // the box's centre from beside it.
        const Vector3D eye(-40, -30, 15), at(0, 0, 5);
        G3D_Object* viewer = nullptr;
        if (std::strncmp(gTool, "ProjectorManager", 16) == 0)
            viewer = new Camera(eye, at, 0.0f, float(M_PI / 6), 1.0f, 320, 240);
        else if (std::strncmp(gTool, "SpotLight", 9) == 0)
        {
            auto* light = new UniformLightSource3D(UniformLightSource3D::Spot, eye, at,
                                                   RGB_Color(255, 255, 255), 1.0);
            light->setFalloff(M_PI / 5);
            light->setHotspot(M_PI / 8);
            viewer = light;
        }
        if (viewer)
        {
            doc->insert(viewer);
            if (!Select(viewer))
                return FALSE;
        }
        m_contexts.activate_context(GString(gTool), true);
        new GWinThread(&ReadCommands, m_pMainWnd->m_hWnd);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = SceneProgramApp::OnIdle(count);
        WorldViewPort* port = viewport();
        if (announced() && gBand.exchange(false))
        {
            // A press on empty space and a move: the band follows the mouse.
            m_contexts.onLButtonDown(MK_LBUTTON, GPoint(10, 10), port);
            m_contexts.onMouseMove(MK_LBUTTON, GPoint(200, 120), port);
            mrvtest::PresentBeforeAnswering();
            std::printf("BANDED\n");
            std::fflush(stdout);
        }
        return more;
    }

private:
    static bool Select(G3D_Object* object)
    {
        auto* select = new SelectionCommand;
        select->Set(object, SelectionCommand::NewSelection);
        return select->Do();
    }

    ContextManager m_contexts;
};

MoveGizmoApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    gProject = argc > 1 ? argv[1] : nullptr;
    if (argc > 2)
        gTool = argv[2];
    return AfxWinMain(argc, argv);
}
