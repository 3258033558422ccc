// A new scene in a wire parallel view with one selected waterfall at the
// origin, both its arrows shown (gravity straight down, wind along +Y), so
// that the context layer draws the two arrows from the waterfall's position
// with their heads. With the argument "particles" the waterfall is not
// selected, shows no arrows and draws the particles of frame 0, after its
// run-in, as points in the wire view. Once drawn it answers "READY",
// "VIEW l t r b" (the view port's client in screen coordinates) and
// "SHOWN"; "close" ends the program.
#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/WaterFall2.h"

#include "app/shell/CMRVScene.h"
#include "app/viewports/SelectionCommands.h"

#include "gui/GWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <cstring>

namespace
{
bool gShowParticles = false;

unsigned ReadArrowCommands(void* parameter)
{
    HWND main = static_cast<HWND>(parameter);
    char line[512];
    while (std::fgets(line, sizeof line, stdin))
        if (std::strncmp(line, "close", 5) == 0)
        {
            ::PostMessageA(main, WM_CLOSE, 0, 0);
            return 0;
        }
    return 1;
}

class CataractArrowsApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        auto* main = new CMDIFrameWnd;
        if (!main->Create(nullptr, "Waterfall", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(20, 20, 700, 600)))
            return FALSE;
        m_pMainWnd = main;
        auto* tmpl = new CSceneTemplate(0x7800, RUNTIME_CLASS(CMRVScene),
                                        RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort));
        AddDocTemplate(tmpl);
        auto* doc = dynamic_cast<CScene*>(tmpl->CreateNewDocument());
        if (!doc)
            return FALSE;
        m_contexts.Init();

        auto* w = new WaterFall2;
        doc->insert(w);
        for (DirArrow* a : {w->getGravObj(), w->getWindObj()})
            doc->insert(a);
        w->getGravObj()->set_pos({0, 0, -200});
        w->getWindObj()->set_pos({0, 200, 0});
        if (gShowParticles)
            w->m_wireframe = 1;
        else
        {
            w->setDrawGrav(1);
            w->setDrawWind(1);
            auto* select = new SelectionCommand;
            G3D_Object* selected = w;
            select->Set(selected, SelectionCommand::NewSelection);
            if (!select->Do())
                return FALSE;
        }

        WorldViewPort view(true);
        m_frame = GProjection::CreateFrameWindow(nullptr, SIZE{600, 440}, view.getCameraInfo(),
                                                 false, nullptr, false);
        if (!m_frame || !m_frame->get_viewport())
            return FALSE;
        m_frame->MoveWindow(10, 10, 620, 480);
        WorldViewPort* port = m_frame->get_viewport();
        port->set_renderer_type(RendererType::Wireframe);
        // From the front right and above, 600 units of scene across the
        // view's height.
        const double third = 1.0 / 3.0;
        port->setCameraInfo(CameraParameters_Info(Vector3D(600, -600, 300),
                                                  Vector3D(-2 * third, 2 * third, -third),
                                                  Vector3D(0, 0, 1), 600.0f, 0.0f));
        new GWinThread(&ReadArrowCommands, main->m_hWnd);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(count);
        WorldViewPort* port = m_frame ? m_frame->get_viewport() : nullptr;
        if (!m_ready && port && m_pMainWnd->IsWindowVisible())
        {
            m_ready = true;
            port->need_redraw_scene(false);
            port->mask_redraw(0x100);
            mrvtest::AnnounceView(port->m_hWnd);
        }
        return more;
    }

    int ExitInstance() override
    {
        std::printf("CLOSED\n");
        std::fflush(stdout);
        return GWinApp::ExitInstance();
    }

private:
    ContextManager m_contexts;
    GProjection* m_frame = nullptr;
    bool m_ready = false;
};

CataractArrowsApp theApp;
} // namespace

// The test programs' suppressions (Mesa keeps what its first make-current
// allocates until the process ends) and the session bus connection that the
// presenter's first window may open, which libdbus also keeps to the end.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libglapi.so\n"
           "leak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    MrvInitModules();
    gShowParticles = argc > 1 && std::strcmp(argv[1], "particles") == 0;
    return AfxWinMain(argc, argv);
}
