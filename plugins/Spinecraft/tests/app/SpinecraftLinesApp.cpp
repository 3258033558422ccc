// A top view port of a scene with a small terrain, in which scripted mouse
// events draw a free skeleton line, a line stuck to the terrain and a road
// template; then the right button opens the creation context's menu. Once
// the menu is shown it answers "ITEM text" for each of its entries, then
// "READY", "VIEW l t r b" (the main window) and "SHOWN"; "close" ends the
// program.
#include "plugins/Spinecraft/SkeletonCreationContexts.h"
#include "plugins/Spinecraft/SpinecraftModule.h"

#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/menus.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/lines/Abstract_BrokenLine3D.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
class LinesScene : public CScene
{
    DECLARE_DYNCREATE(LinesScene)
};
IMPLEMENT_DYNCREATE(LinesScene, COleServerDoc)

constexpr int kViewWidth = 480, kViewHeight = 360;
constexpr double kUnitsPerPixel = 1.0;

/// A square of ground at z = -2, 16 units across about (4, -4), drawn as a
/// green grid and hit by rays analytically.
class GroundPatch : public RenderableMesh
{
public:
    static constexpr double kHeight = -20, kHalf = 80, kCentreX = 40, kCentreY = -40;

    bool ray_intersects_mesh(const Vector3D& o, const Vector3D& d, Vector3D& hit, float& u,
                             float& v) override
    {
        if (d.z == 0)
            return false;
        const double t = (kHeight - o.z) / d.z;
        const Vector3D at = o + d * t;
        if (t < 0 || std::fabs(at.x - kCentreX) > kHalf || std::fabs(at.y - kCentreY) > kHalf)
            return false;
        hit = at;
        u = v = 0;
        return true;
    }
    void draw(GRenderer& renderer, RendererType) override
    {
        const RGB_Color green(40, 150, 40);
        for (int i = 0; i <= 8; ++i)
        {
            const double s = -kHalf + 20 * i;
            renderer.putLine(Vector3D(kCentreX + s, kCentreY - kHalf, kHeight),
                             Vector3D(kCentreX + s, kCentreY + kHalf, kHeight), green);
            renderer.putLine(Vector3D(kCentreX - kHalf, kCentreY + s, kHeight),
                             Vector3D(kCentreX + kHalf, kCentreY + s, kHeight), green);
        }
    }
};

HWND gMain = nullptr;

/// Runs inside the menu's loop once it is open.
void CALLBACK AnnounceRightButtonMenu(HWND window, UINT, UINT_PTR id, DWORD)
{
    KillTimer(window, id);
    if (HMENU open = MrvActiveMenu())
        for (int i = 0; i < GetMenuItemCount(open); ++i)
        {
            char text[128] = {0};
            GetMenuStringA(open, UINT(i), text, sizeof text, MF_BYPOSITION);
            if (text[0])
                std::printf("ITEM %s\n", text);
        }
    mrvtest::AnnounceView(gMain);
}

class SpinecraftLinesApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !g_hSpinecraftModule)
            return FALSE;
        ObjectSelector::Install(&m_selector);
        m_undoBefore = UndoBuffer::Set(&m_undo);
        NamesMapper::InitializeFromMXM(g_hSpinecraftModule, 64500);
        m_contexts.Init();
        auto* main = new CMDIFrameWnd;
        if (!main->Create(nullptr, "Skeleton lines", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(0, 0, 640, 480)))
            return FALSE;
        m_pMainWnd = main;
        gMain = main->m_hWnd;
        auto* tmpl = new CSceneTemplate(0x7500, RUNTIME_CLASS(LinesScene),
                                        RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort));
        AddDocTemplate(tmpl);
        if (!tmpl->CreateNewDocument() || !G3D_Object::Scene())
            return FALSE;
        G3D_Object::Scene()->insert(new GroundPatch);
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
                                                    Vector3D(0, 1, 0),
                                                    float(kViewHeight * kUnitsPerPixel), 0.0f));
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }

    void announce() override
    {
        DrawLines();
        mrvtest::PresentBeforeAnswering();
        SetTimer(gMain, 1, 50, &AnnounceRightButtonMenu);
        m_contexts.onRButtonDown(MK_RBUTTON, Pixel(Vector3D(120, 160, 0)), m_port);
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
    void Line(const char* context, const std::vector<Vector3D>& points)
    {
        m_contexts.activate_context(GString(context), true);
        for (const Vector3D& p : points)
        {
            Redraw();
            m_contexts.onLButtonDown(MK_LBUTTON, Pixel(p), m_port);
            m_contexts.onLButtonUp(0, Pixel(p), m_port);
        }
        m_contexts.onRButtonDown(MK_RBUTTON, Pixel(points.back()), m_port);
    }
    void DrawLines()
    {
        Line("SkeletonCreationContext",
             {{-200, 120, 0}, {-140, 40, 0}, {-80, 100, 0}, {-20, 20, 0}});
        Line("StuckSkeletonCreationContext",
             {{-20, -100, 0}, {30, -20, 0}, {80, -90, 0}, {100, -10, 0}});
        Line("RoadTemplateCreationContext", {{-200, -140, 0}, {-120, -60, 0}, {-60, -140, 0}});
        // The lines show their nodes.
        for (G3D_Object_Iterator it(G3D_Object::Scene()); it(); ++it)
            if (auto* line = g_cast<Abstract_BrokenLine3D>(it.object()))
                line->set_drawPoints(1);
        Redraw();
    }

    ObjectSelector m_selector;
    UndoBuffer m_undo;
    UndoBuffer* m_undoBefore = nullptr;
    ContextManager m_contexts;
    WorldViewPort* m_port = nullptr;
};

SpinecraftLinesApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
