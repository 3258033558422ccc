// An MDI application with three view-port frames of one scene: a top view
// and a disabled front view with captions, and a perspective view without
// one, which shows its in-view caption and its border. Once the screen is
// presented, "shot FILE" writes the composed screen to FILE and answers
// "SHOT x y w h" (the main window); "close" ends the program.
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/tests/app/SceneWindow.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
class AppScene : public CScene
{
    DECLARE_DYNCREATE(AppScene)
};
IMPLEMENT_DYNCREATE(AppScene, COleServerDoc)

std::string gCaptureFile;
constexpr UINT kShot = WM_APP + 1;

class MainFrame : public CMDIFrameWnd
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kShot)
        {
            mrvtest::PresentBeforeAnswering();
            RECT r{};
            GetWindowRect(&r);
            const bool written = mrvtest::WriteComposedScreen(gCaptureFile);
            std::printf("SHOT %ld %ld %ld %ld%s\n", long(r.left), long(r.top),
                        long(r.right - r.left), long(r.bottom - r.top), written ? "" : " NOFILE");
            std::fflush(stdout);
            return 0;
        }
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
};

unsigned ReadCommands(void* parameter)
{
    HWND main = static_cast<HWND>(parameter);
    return mrvtest::ReadCommands(main,
                                 [main](const std::string& line)
                                 {
                                     if (mrvtest::CommandArgument(line, "shot", gCaptureFile))
                                         ::PostMessageA(main, kShot, 0, 0);
                                 });
}

GProjection* Open(int type, SIZE size, bool caption)
{
    WorldViewPort camera(type == WorldViewPort::WVP_Perspective);
    camera.set_type(type);
    GChildFrame::SetCreateWithCaption(caption ? 1 : 0);
    return GProjection::CreateFrameWindow(nullptr, size, camera.getCameraInfo(), false, nullptr,
                                          false);
}

class ViewPortApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        auto* main = new MainFrame;
        if (!mrvtest::OpenSceneWindow(*this, main, "View ports", CRect(40, 40, 840, 600),
                                      RUNTIME_CLASS(AppScene)))
            return FALSE;
        GProjection* top = Open(WorldViewPort::WVP_Top, SIZE{240, 180}, true);
        GProjection* front = Open(WorldViewPort::WVP_Front, SIZE{240, 180}, true);
        GProjection* persp = Open(WorldViewPort::WVP_Perspective, SIZE{300, 200}, false);
        if (!top || !front || !persp)
            return FALSE;
        front->get_viewport()->disable_viewport(true);
        top->MoveWindow(10, 10, 260, 220);
        front->MoveWindow(290, 10, 260, 220);
        persp->MoveWindow(150, 250, 320, 220);
        main->UpdateWindow();
        new GWinThread(&ReadCommands, main->m_hWnd);
        return TRUE;
    }
};

ViewPortApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
