// A vista point of 8 sectors at the origin looking along +x (its active
// sector 0) in an MDI frame, with a red box straight ahead, a blue box
// 15 degrees to its left and a green box behind it; the vista point opens
// the view port of its active sector. Once it is shown the program says
// READY; "shot FILE" writes the composed screen to FILE and answers
// "SHOT left top right bottom" (the view port's client area on the screen);
// "close" ends the program.
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "math/GBox.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/cameras/TessinVistaPoint.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/tests/app/SceneWindow.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

namespace
{
class VistaScene : public CScene
{
    DECLARE_DYNCREATE(VistaScene)
};
IMPLEMENT_DYNCREATE(VistaScene, COleServerDoc)

std::string gVistaCapture;
constexpr UINT kVistaShot = WM_APP + 1;
HWND gSectorView = nullptr;

// A cube of side 2 about a point 10 away at the azimuth (degrees).
Box3D* VistaCube(double azimuth, const RGB_Color& colour)
{
    const double a = azimuth * std::numbers::pi / 180;
    const Vector3D c(10 * std::cos(a), 10 * std::sin(a), 0);
    return new Box3D(c - Vector3D(1, 1, 1), Vector3D(2, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 2),
                     colour);
}

class VistaFrame : public CMDIFrameWnd
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kVistaShot)
        {
            mrvtest::PresentBeforeAnswering();
            RECT client{};
            ::GetClientRect(gSectorView, &client);
            POINT from{client.left, client.top}, to{client.right, client.bottom};
            ::ClientToScreen(gSectorView, &from);
            ::ClientToScreen(gSectorView, &to);
            const bool written = mrvtest::WriteComposedScreen(gVistaCapture);
            std::printf("SHOT %ld %ld %ld %ld%s\n", long(from.x), long(from.y), long(to.x),
                        long(to.y), written ? "" : " NOFILE");
            std::fflush(stdout);
            return 0;
        }
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
};

unsigned ReadVistaCommands(void* parameter)
{
    HWND main = static_cast<HWND>(parameter);
    return mrvtest::ReadCommands(main,
                                 [main](const std::string& line)
                                 {
                                     if (mrvtest::CommandArgument(line, "shot", gVistaCapture))
                                         ::PostMessageA(main, kVistaShot, 0, 0);
                                 });
}

class VistaSectorApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        auto* main = new VistaFrame;
        if (!mrvtest::OpenSceneWindow(*this, main, "Vista point", CRect(40, 40, 640, 540),
                                      RUNTIME_CLASS(VistaScene)))
            return FALSE;
        G3D_Scene* scene = G3D_Object::Scene();
        if (!scene)
            return FALSE;
        scene->insert(VistaCube(0, RGB_Color(255, 0, 0)));
        scene->insert(VistaCube(15, RGB_Color(0, 0, 255)));
        scene->insert(VistaCube(180, RGB_Color(0, 255, 0)));
        auto* vista = new TessinVistaPoint;
        vista->set_picture_height(200);
        vista->set_sector_width(200);
        vista->set_active_sector(0);
        vista->update_parameters();
        scene->insert(vista);
        WorldViewPort* port = vista->open_viewport();
        if (!port)
            return FALSE;
        gSectorView = port->GetSafeHwnd();
        main->UpdateWindow();
        new GWinThread(&ReadVistaCommands, main->m_hWnd);
        return TRUE;
    }
};

VistaSectorApp theVistaApp;
} // namespace

MRV_APPLICATION_MAIN()
