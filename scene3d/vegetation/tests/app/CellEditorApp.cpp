// A top view in wire frames of a small plant. Once it is shown the
// program says READY; then:
//   "pick"      clicks on the middle trunk stump's line and puts the
//               manipulator box around it, and answers "PICKED x y" (the
//               click on the screen; "NOTHING" follows when nothing was
//               picked);
//   "shot FILE" writes the composed screen to FILE and answers
//               "SHOT left top right bottom" (the view's client on the screen);
//   "close"     ends the program.
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/messages.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/editing/Manipulator.h"
#include "scene3d/tests/app/SceneWindow.h"
#include "scene3d/vegetation/CellLocalManipulator.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
class EditedScene : public CScene
{
    DECLARE_DYNCREATE(EditedScene)
};
IMPLEMENT_DYNCREATE(EditedScene, COleServerDoc)

constexpr UINT kEditorShot = WM_APP + 1;
constexpr UINT kEditorPick = WM_APP + 2;

std::string gEditorCapture;
HWND gEditorView = nullptr;

void SayEditorRect(HWND w)
{
    RECT r{};
    ::GetClientRect(w, &r);
    POINT from{r.left, r.top}, to{r.right, r.bottom};
    ::ClientToScreen(w, &from);
    ::ClientToScreen(w, &to);
    std::printf("SHOT %ld %ld %ld %ld\n", long(from.x), long(from.y), long(to.x), long(to.y));
}

class EditorFrame : public CMDIFrameWnd
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kEditorShot)
        {
            // The lists the pick made stale are dropped by now.
            port->draw_scene(true);
            mrvtest::PresentBeforeAnswering();
            if (!mrvtest::WriteComposedScreen(gEditorCapture))
                std::printf("NOFILE\n");
            SayEditorRect(gEditorView);
            std::fflush(stdout);
            return 0;
        }
        if (message == kEditorPick)
        {
            Pick();
            return 0;
        }
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }

public:
    void Pick()
    {
        const Cell* middle = plant->root->at(1);
        const GPoint pixel = port->getPixel((middle->data.origin + middle->data.apex) / 2.0);
        G3D_Object::PointedViewport(port);
        plant->in(*port, pixel);
        GEvent e;
        e.what = GEvent::evCommand;
        e.command = CellLocalManipulator::ManipulateCell;
        plant->handle_event(e);
        const bool picked = plant->getLocalManipulator()->active_cell == middle;
        port->draw_scene(true);
        POINT at{pixel.x, pixel.y};
        ::ClientToScreen(gEditorView, &at);
        std::printf("PICKED %ld %ld%s\n", long(at.x), long(at.y),
                    picked && CellLocalManipulator::manipulator ? "" : " NOTHING");
        std::fflush(stdout);
    }
    Plant* plant = nullptr;
    WorldViewPort* port = nullptr;
};

unsigned ReadEditorCommands(void* parameter)
{
    HWND main = static_cast<HWND>(parameter);
    return mrvtest::ReadCommands(
        main,
        [main](const std::string& line)
        {
            if (line == "pick")
                ::PostMessageA(main, kEditorPick, 0, 0);
            else if (mrvtest::CommandArgument(line, "shot", gEditorCapture))
                ::PostMessageA(main, kEditorShot, 0, 0);
        });
}

Cell* EditedStump(const Vector3D& along, double radius, float length)
{
    CellData d;
    d.axes.x = along;
    d.axes.y = Vector3D(0, 0, radius);
    d.axes.z = along * d.axes.y;
    d.rest_axes = d.axes;
    return new StumpCell(d, length, 1);
}

class CellEditorApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        auto* main = new EditorFrame;
        if (!mrvtest::OpenSceneWindow(*this, main, "Cell editor", CRect(40, 40, 640, 520),
                                      RUNTIME_CLASS(EditedScene)))
            return FALSE;
        G3D_Scene* scene = G3D_Object::Scene();
        if (!scene)
            return FALSE;

        // A trunk of three stumps, a branch from the first to the right.
        m_plant = new Plant;
        m_plant->set_label("Edited");
        m_plant->root = new CellSuite;
        const Vector3D up(0, 1, 0);
        for (int i = 0; i < 3; ++i)
            m_plant->root->insert(EditedStump(up, 2.0 - 0.5 * i, 20));
        m_plant->root->at(0)->branch = new CellSuite;
        m_plant->root->at(0)->branch->insert(EditedStump(Vector3D(0.8, 0.6, 0), 0.8, 18));
        // Off the grid's axes.
        m_plant->root_offset = Vector3D(12.3, 6.2, 0);
        scene->insert(m_plant);
        m_plant->updateBox();

        WorldViewPort top(false);
        top.set_type(WorldViewPort::WVP_Top);
        GChildFrame::SetCreateWithCaption(1);
        GProjection* frame = GProjection::CreateFrameWindow(
            nullptr, SIZE{400, 300}, top.getCameraInfo(), false, nullptr, false);
        if (!frame)
            return FALSE;
        frame->MoveWindow(10, 10, 420, 340);
        m_port = frame->get_viewport();
        m_port->set_renderer_type(RendererType::Wireframe);
        m_port->camera(m_port->look_overall_parameters(
            GBasicBox(Vector3D(-20, -5, -10), Vector3D(30, 65, 10)), true));
        gEditorView = m_port->GetSafeHwnd();
        main->plant = m_plant;
        main->port = m_port;
        main->UpdateWindow();
        new GWinThread(&ReadEditorCommands, main->m_hWnd);
        return TRUE;
    }

    /// Until it has said READY it never waits for a message in the idle step.
    BOOL OnIdle(LONG count) override { return ScriptedWinApp::OnIdle(announced() ? count : 0); }

private:
    Plant* m_plant = nullptr;
    WorldViewPort* m_port = nullptr;
};

CellEditorApp theCellEditorApp;
} // namespace

MRV_APPLICATION_MAIN()
