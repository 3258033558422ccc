// The scene window in four panes over a scene of one box, in wire frame
// without grid or axes, with the arc-rotate tool current, so that every
// pane shows its guide; with "menu" the first pane's caption menu is open,
// showing its views and cameras. Once drawn it answers "PANE l t r b" for each pane,
// then "READY", then "VIEW l t r b"
// (the scene window's client in screen coordinates) and "SHOWN"; "close"
// ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/frame/LayoutStruct.h"
#include "app/frame/MainFrame.h"
#include "app/frame/SplitterFrame.h"
#include "app/shell/CMRVScene.h"
#include "app/viewports/SplitterViewPort.h"
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/selection/ObjectSelector.h"

#include <cstdio>
#include <cstring>

namespace
{
/// With "menu" on the command line the first pane's caption menu is open
/// when the program answers.
bool gMenu = false;
GSplitterFrame* gScene = nullptr;

void Announce()
{
    for (int i = 0; i < GSplitterFrame::kViewPorts; ++i)
        if (SplitterViewPort* port = gScene->getViewPort(i))
        {
            CRect r;
            port->GetClientRect(&r);
            port->ClientToScreen(&r);
            std::printf("PANE %ld %ld %ld %ld\n", long(r.left), long(r.top), long(r.right),
                        long(r.bottom));
        }
    std::printf("CONTEXT %s\n", ContextManager::GetCurrentContext()
                                    ? ContextManager::GetCurrentContext()->getMetaClass()->getName()
                                    : "none");
    mrvtest::AnnounceView(gScene->m_hWnd);
}

/// Runs inside the menu's loop, once the menu is open.
void CALLBACK AnnounceOpenMenu(HWND window, UINT, UINT_PTR id, DWORD)
{
    KillTimer(window, id);
    Announce();
}

class ArcRotateApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !g_hAppModule)
            return FALSE;
        ObjectSelector::Install(&m_selector);
        auto* main = new CMainFrame;
        if (!main->LoadFrameAndMenu(IDR_MAINFRAME, IDR_MRVTYPE))
            return FALSE;
        m_pMainWnd = main;
        main->MoveWindow(0, 0, 900, 700);
        main->ShowWindow(SW_SHOW);
        auto* tmpl =
            new CSceneTemplate(0x7900, RUNTIME_CLASS(CMRVScene), RUNTIME_CLASS(GSplitterFrame),
                               RUNTIME_CLASS(SplitterViewPort));
        AddDocTemplate(tmpl);
        auto* doc = dynamic_cast<CScene*>(tmpl->CreateNewDocument());
        if (!doc)
            return FALSE;
        doc->insert(new Box3D(Vector3D(-50, -50, 0), Vector3D(100, 0, 0), Vector3D(0, 100, 0),
                              Vector3D(0, 0, 60), RGB_Color(200, 60, 40)));
        auto* camera = new Camera;
        camera->set_center(Vector3D(300, -400, 200));
        doc->insert(camera);
        doc->SetModifiedFlag(FALSE);
        m_scene = dynamic_cast<GSplitterFrame*>(tmpl->CreateNewFrame(doc, nullptr));
        if (!m_scene)
            return FALSE;
        tmpl->InitialUpdateFrame(m_scene, doc, TRUE);
        m_scene->AttachLayout(LayoutStruct::kQuad);
        for (int i = 0; i < GSplitterFrame::kViewPorts; ++i)
            if (SplitterViewPort* port = m_scene->getViewPort(i))
            {
                port->set_renderer_type(RendererType::Wireframe);
                port->draw_grid(false);
                port->draw_axes(false);
            }
        m_contexts.Init();
        m_contexts.activate_context(GString("ViewportRotateContext"), true);
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }

    bool shown() override { return m_scene && m_pMainWnd->IsWindowVisible(); }
    void announce() override
    {
        for (int i = 0; i < GSplitterFrame::kViewPorts; ++i)
            if (SplitterViewPort* port = m_scene->getViewPort(i))
            {
                port->need_redraw_scene(false);
                port->mask_redraw(0x100);
            }
        gScene = m_scene;
        if (!gMenu)
            Announce();
        else
        {
            SplitterViewPort* first = m_scene->getViewPort(0);
            CPoint at(8, 6);
            first->ClientToScreen(&at);
            SetTimer(m_pMainWnd->m_hWnd, 1, 50, &AnnounceOpenMenu);
            first->CallCaptionPopUpMenu(at);
        }
    }

    int ExitInstance() override
    {
        ObjectSelector::Install(nullptr);
        return ScriptedWinApp::ExitInstance();
    }

private:
    ObjectSelector m_selector;
    ContextManager m_contexts;
    GSplitterFrame* m_scene = nullptr;
};

ArcRotateApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    gMenu = argc > 1 && std::strcmp(argv[1], "menu") == 0;
    return AfxWinMain(argc, argv);
}
