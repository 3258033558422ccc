// A top view port of a river that has its left shore, in which scripted
// mouse events draw its right shore with the river's shore-drawing
// context: three nodes placed, the mouse moved on to where the fourth
// would go. It then answers "VERTICES n" for the line being drawn,
// "READY", "VIEW l t r b" (the main window) and "SHOWN"; "close" ends the
// program.
#include "plugins/Vevuz/RiverContexts.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <vector>

namespace
{
class ShoreScene : public CScene
{
    DECLARE_DYNCREATE(ShoreScene)
};
IMPLEMENT_DYNCREATE(ShoreScene, COleServerDoc)

constexpr int kViewWidth = 480, kViewHeight = 360;

class ShoreDrawingApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !g_hVevuzModule)
            return FALSE;
        ObjectSelector::Install(&m_selector);
        m_undoBefore = UndoBuffer::Set(&m_undo);
        m_contexts.Init();
        auto* main = new CMDIFrameWnd;
        if (!main->Create(nullptr, "Vevuz shore", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(0, 0, 640, 480)))
            return FALSE;
        m_pMainWnd = main;
        m_main = main->m_hWnd;
        auto* tmpl = new CSceneTemplate(0x7600, RUNTIME_CLASS(ShoreScene),
                                        RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort));
        AddDocTemplate(tmpl);
        if (!tmpl->CreateNewDocument() || !G3D_Object::Scene())
            return FALSE;
        m_river = new RiverSurface;
        G3D_Object::Scene()->insert(m_river);
        auto* left = new ProjectableBrokenLine3D;
        for (int i = 0; i <= 6; ++i)
            left->insert_last({-180.0 + 60 * i, 60 + 20.0 * (i % 2), 0});
        G3D_Object::Scene()->insert(left);
        m_river->set_left_shore(left);
        m_river->AssignSplines(0);
        WorldViewPort camera(false);
        camera.set_type(WorldViewPort::WVP_Top);
        GProjection* frame =
            GProjection::CreateFrameWindow(nullptr, SIZE{kViewWidth + 40, kViewHeight + 60},
                                           camera.getCameraInfo(), false, nullptr, false);
        m_port = frame ? frame->get_viewport() : nullptr;
        if (!m_port)
            return FALSE;
        m_port->set_renderer_type(RendererType::Wireframe);
        m_port->draw_grid(false);
        m_port->draw_axes(false);
        m_port->set_resolution(GPoint(kViewWidth, kViewHeight), true);
        m_port->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 100), Vector3D(0, 0, -1),
                                                    Vector3D(0, 1, 0), float(kViewHeight), 0.0f));
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }

    void announce() override
    {
        m_contexts.activate_context(GString("RiverShoreCreationContext"), true);
        auto* drawing =
            dynamic_cast<RiverShoreCreationContext*>(ContextManager::GetCurrentContext());
        if (drawing)
        {
            drawing->assigner.river = m_river;
            drawing->assigner.page = m_pMainWnd;
            drawing->assigner.side = RiverSurface::kRightSide;
            for (const Vector3D& p :
                 {Vector3D(-180, -60, 0), Vector3D(-120, -40, 0), Vector3D(-60, -70, 0)})
            {
                Redraw();
                m_contexts.onLButtonDown(MK_LBUTTON, Pixel(p), m_port);
                m_contexts.onLButtonUp(0, Pixel(p), m_port);
            }
            m_contexts.onMouseMove(0, Pixel(Vector3D(0, -40, 0)), m_port);
            ProjectableBrokenLine3D* line = drawing->get_current_line();
            std::printf("VERTICES %d\n", line ? int(line->points_number()) : 0);
        }
        Redraw();
        mrvtest::AnnounceView(m_main);
    }

    int ExitInstance() override
    {
        m_undo.flush();
        UndoBuffer::Set(m_undoBefore);
        ObjectSelector::Install(nullptr);
        return ScriptedWinApp::ExitInstance();
    }

private:
    GPoint Pixel(const Vector3D& world) const
    {
        return m_port->getPixel(m_port->pointFromWorldToLocal(world));
    }
    void Redraw()
    {
        m_port->reset_rendering_list(true);
        m_port->mask_redraw(0x100);
    }

    HWND m_main = nullptr;
    ObjectSelector m_selector;
    UndoBuffer m_undo;
    UndoBuffer* m_undoBefore = nullptr;
    ContextManager m_contexts;
    WorldViewPort* m_port = nullptr;
    RiverSurface* m_river = nullptr;
};

ShoreDrawingApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
