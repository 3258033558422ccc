// An empty scene in a top view in wire frame with the camera creation tool
// current, and a menu bar whose Create menu the application's creators
// fill. Once drawn it answers "READY", "VIEW l t r b" and "SHOWN"; "drag"
// presses in the view and drags, holding the button, so that the live
// camera, its target and the axes show, and answers "DRAGGED x y" (the
// target's pixel on the screen); "menu" opens the Create menu and its
// "Light Source" pop-up by the keyboard and answers "MENU l t r b" (the
// pop-up's window on the screen) and the pop-up's items; "close" ends the
// program.
#include "app/external/MenuBasedClasses.h"
#include "app/shell/CMRVScene.h"
#include "app/shell/tests/app/SceneProgram.h"

#include "base/GRTTIObject.h"
#include "gui/application/GWinApp.h"
#include "platform/menus.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr UINT kEndMenu = WM_APP + 1;
std::atomic<bool> gDrag{false}, gMenu{false};
/// The drag held since "drag", let go with the right button at "close".
ContextManager* gContexts = nullptr;
WorldViewPort* gPort = nullptr;

class Frame : public CMDIFrameWnd
{
public:
    HMENU lights = nullptr;
    bool announced = false;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kEndMenu)
        {
            ::EndMenu();
            if (gContexts && gPort)
                gContexts->onRButtonDown(MK_RBUTTON, GPoint(0, 0), gPort);
            return 0;
        }
        if (message == WM_ENTERIDLE && !announced && lights && MrvActiveMenu() == lights)
        {
            announced = true;
            HWND popup = MrvMenuWindow(1);
            RECT r{};
            ::GetWindowRect(popup, &r);
            mrvtest::PresentBeforeAnswering();
            std::string items;
            for (int i = 0; i < ::GetMenuItemCount(lights); ++i)
            {
                char text[64] = {};
                ::GetMenuStringA(lights, UINT(i), text, sizeof text, MF_BYPOSITION);
                items += std::string(i ? "|" : "") + text;
            }
            std::printf("MENU %ld %ld %ld %ld\nITEMS %s\n", long(r.left), long(r.top),
                        long(r.right), long(r.bottom), items.c_str());
            std::fflush(stdout);
        }
        const LRESULT result = CMDIFrameWnd::WindowProc(message, wParam, lParam);
        // The entries are enabled, as the application's handlers leave them.
        if (message == WM_INITMENUPOPUP)
            for (int i = 0; i < ::GetMenuItemCount(HMENU(wParam)); ++i)
                ::EnableMenuItem(HMENU(wParam), UINT(i), MF_BYPOSITION | MF_ENABLED);
        return result;
    }
};

unsigned ReadCommands(void* parameter)
{
    HWND main = static_cast<HWND>(parameter);
    return mrvtest::ReadCommands(main,
                                 [main](const std::string& line)
                                 {
                                     gDrag = gDrag || line == "drag";
                                     gMenu = gMenu || line == "menu";
                                     ::PostMessageA(main, line == "close" ? kEndMenu : WM_NULL, 0,
                                                    0);
                                 });
}

class CreateCameraApp : public mrvtest::SceneProgramApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        m_main = new Frame;
        if (!m_main->Create(nullptr, "Create", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            CRect(20, 20, 700, 600)))
            return FALSE;
        m_pMainWnd = m_main;
        auto* tmpl = new CSceneTemplate(0x7800, RUNTIME_CLASS(CMRVScene),
                                        RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort));
        AddDocTemplate(tmpl);
        if (!tmpl->CreateNewDocument())
            return FALSE;
        m_contexts.Init();
        fill_create_menu();

        WorldViewPort view(false);
        view.set_type(WorldViewPort::WVP_Top);
        m_frame = GProjection::CreateFrameWindow(nullptr, SIZE{600, 440}, view.getCameraInfo(),
                                                 false, nullptr, false);
        if (!m_frame || !m_frame->get_viewport())
            return FALSE;
        m_frame->MoveWindow(10, 40, 620, 480);
        WorldViewPort* port = m_frame->get_viewport();
        port->set_renderer_type(RendererType::Wireframe);
        port->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 100), Vector3D(0, 0, -1),
                                                  Vector3D(0, 1, 0), 60.0f, 0.0f));
        m_contexts.activate_context(GString("CreateCameraContext"), true);
        gContexts = &m_contexts;
        gPort = port;
        new GWinThread(&ReadCommands, m_main->m_hWnd);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = SceneProgramApp::OnIdle(count);
        WorldViewPort* port = viewport();
        if (announced() && gDrag.exchange(false))
        {
            // Pressed left of the middle, dragged down and right, held.
            const GPoint press(200, 200), at(380, 300);
            m_contexts.onLButtonDown(MK_LBUTTON, press, port);
            m_contexts.onMouseMove(MK_LBUTTON, GPoint(300, 250), port);
            m_contexts.onMouseMove(MK_LBUTTON, at, port);
            POINT screen{at.x, at.y};
            ::ClientToScreen(port->m_hWnd, &screen);
            mrvtest::PresentBeforeAnswering();
            std::printf("DRAGGED %ld %ld\n", long(screen.x), long(screen.y));
            std::fflush(stdout);
        }
        if (announced() && m_create && gMenu.exchange(false))
        {
            // Down to "Light Source" and into it.
            for (UINT key : {UINT(VK_DOWN), UINT(VK_DOWN), UINT(VK_RIGHT)})
            {
                MrvInjectKey(key, TRUE);
                MrvInjectKey(key, FALSE);
            }
            ::TrackPopupMenu(m_create, TPM_LEFTALIGN, 60, 90, 0, m_main->m_hWnd, nullptr);
        }
        return more;
    }

    int ExitInstance() override
    {
        for (G3D_Creator* c : m_creators)
            c->getMetaClass()->destroyObject(c);
        return SceneProgramApp::ExitInstance();
    }

private:
    /// The Create menu as the application fills it from its creators.
    void fill_create_menu()
    {
        GClassDictionary classes;
        G3D_Creator::gMetaClass_.getDerivedClasses(classes, true);
        for (int i = 0; i < classes.getCount(); ++i)
        {
            GRTTIObject* built = classes.at(i)->buildObject();
            auto* creator = g_cast<G3D_Creator>(built);
            if (creator && creator->getObjectType() != G3D_Creator::HiddenCreator)
                m_creators.push_back(creator);
            else if (built)
                built->getMetaClass()->destroyObject(built);
        }
        HMENU bar = ::CreateMenu();
        m_create = ::CreatePopupMenu();
        ::AppendMenuA(m_create, MF_STRING, G3D_MenuBasedClass::kCreatorsFirstId,
                      "External creators");
        ::AppendMenuA(bar, MF_POPUP, UINT_PTR(m_create), "&Create");
        G3D_MenuBasedClass::FillMenu(
            bar, std::vector<G3D_MenuBasedClass*>(m_creators.begin(), m_creators.end()),
            G3D_MenuBasedClass::kCreatorsFirstId);
        // The lights' pop-up is the first (the water objects' follows).
        for (int i = 0; i < ::GetMenuItemCount(m_create) && !m_main->lights; ++i)
            m_main->lights = ::GetSubMenu(m_create, i);
        ::SetMenu(m_main->m_hWnd, bar);
    }

    ContextManager m_contexts;
    Frame* m_main = nullptr;
    HMENU m_create = nullptr;
    std::vector<G3D_Creator*> m_creators;
};

CreateCameraApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
