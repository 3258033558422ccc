// A top view port of a scene with an animated box whose trajectory the
// "Trajectory Editor" action shows, its keys chosen with the key-moving
// context; beside it, on a window of its own, the trajectory page of the
// line with the "Trajectory" tool bar above it. Once both are shown it
// answers "NODES n", "PAGE l t r b" (the page's window), then "READY",
// "VIEW l t r b" (the main window) and "SHOWN"; "close" ends the program.
#include "plugins/Spinecraft/SpinecraftModule.h"
#include "plugins/Spinecraft/TrackSkeleton.h"
#include "plugins/Spinecraft/TrajectoryEditor.h"
#include "plugins/Spinecraft/TrajectoryPage.h"

#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/shell/ActionToolBar.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>

namespace
{
class TrajectoryScene : public CScene
{
    DECLARE_DYNCREATE(TrajectoryScene)
};
IMPLEMENT_DYNCREATE(TrajectoryScene, COleServerDoc)

constexpr int kViewWidth = 480, kViewHeight = 360;
constexpr int kPageLeft = 660, kPageWidth = 300, kPageHeight = 340, kBarHeight = 30;
constexpr double kUnitsPerPixel = 0.1;

/// A box of side 2 drawn by its edges.
class Box : public Box3D
{
public:
    Box()
        : Box3D(Vector3D(-1, -1, -1), Vector3D(2, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 2),
                RGB_Color(200, 60, 40))
    {
    }
    void draw(GRenderer& renderer, RendererType) override
    {
        static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                         {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        const GBox box = bounding_box();
        for (const auto& e : edges)
            renderer.putLine(box.get_vertex(e[0]), box.get_vertex(e[1]), RGB_Color(200, 60, 40));
    }
};

HWND gMain = nullptr;

class SpinecraftTrajectoryApp : public mrvtest::ScriptedWinApp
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
        if (!main->Create(nullptr, "Trajectory", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(0, 0, 640, 480)))
            return FALSE;
        m_pMainWnd = main;
        gMain = main->m_hWnd;
        auto* tmpl =
            new CSceneTemplate(0x7500, RUNTIME_CLASS(TrajectoryScene), RUNTIME_CLASS(GProjection),
                               RUNTIME_CLASS(WorldViewPort));
        AddDocTemplate(tmpl);
        if (!tmpl->CreateNewDocument() || !G3D_Object::Scene())
            return FALSE;
        if (MovieController* movie = MovieController::Get())
            movie->setFrameRange(0, 100, false);
        if (!OpenView())
            return FALSE;
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }

    void announce() override
    {
        ShowTrajectory();
        OpenPage();
        std::printf("NODES %d\n", m_line ? int(m_line->points_number()) : -1);
        mrvtest::SayWindowRect("PAGE", m_host.m_hWnd);
        mrvtest::AnnounceView(gMain);
    }

    int ExitInstance() override
    {
        if (m_page)
            m_page->DestroyWindow();
        delete m_page;
        delete m_handler;
        m_bar.DestroyWindow();
        m_host.DestroyWindow();
        m_undo.flush();
        UndoBuffer::Set(m_undoBefore);
        ObjectSelector::Install(nullptr);
        return ScriptedWinApp::ExitInstance();
    }

private:
    bool OpenView()
    {
        WorldViewPort camera(false);
        camera.set_type(WorldViewPort::WVP_Top);
        GProjection* frame =
            GProjection::CreateFrameWindow(nullptr, SIZE{kViewWidth + 40, kViewHeight + 60},
                                           camera.getCameraInfo(), false, nullptr, false);
        m_port = frame ? frame->get_viewport() : nullptr;
        if (!m_port)
            return false;
        m_port->set_renderer_type(RendererType::Wireframe);
        m_port->draw_grid(false);
        m_port->draw_axes(false);
        m_port->set_resolution(GPoint(kViewWidth, kViewHeight), true);
        m_port->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 100), Vector3D(0, 0, -1),
                                                    Vector3D(0, 1, 0),
                                                    float(kViewHeight * kUnitsPerPixel), 0.0f));
        return true;
    }
    /// A box travelling an arc through five keys, its trajectory shown and
    /// its keys as the key-moving context draws them.
    void ShowTrajectory()
    {
        auto* box = new Box;
        box->set_label("Box");
        G3D_Object::Scene()->insert(box);
        GVector3DAnimationTrack& track = box->get_position_track();
        track.set_interpolator(new GHermitSplineVector3DInterpolator);
        const struct
        {
            long frame;
            Vector3D at;
        } keys[] = {{0, {-18, -10, 0}}, {25, {-10, 6, 0}}, {50, {0, 10, 0}},
                    {75, {10, 6, 0}},   {100, {18, -10, 0}}};
        for (const auto& k : keys)
            track.insert(new GVector3DAnimatableParameter(k.frame, k.at));
        track.go_to_frame(0, GAnimationTrack::first_field);
        m_selector.new_selection(SelectorItemList());
        G3D_Object_List chosen;
        chosen.insert(box);
        if (ObjectSelectorItem* item = CreateObjectSelectorItemFor(box))
        {
            SelectorItemList list;
            list.insert(item);
            m_selector.new_selection(list);
        }
        m_contexts.activate_context(GString("TrackSpinecraftContext"), true);
        m_line = TrackSpinecraftContext::get_track_skeleton(box);
        m_contexts.activate_context(GString("MoveNodesSkeletonEditorContext"), true);
        m_port->reset_rendering_list(true);
        m_port->mask_redraw(0x100);
    }
    void OpenPage()
    {
        if (!m_line || !m_host.CreateEx(0, nullptr, "Track of Box", WS_POPUP | WS_VISIBLE,
                                        kPageLeft, 0, kPageWidth, kPageHeight, nullptr, nullptr))
            return;
        m_handler = new TrajectoryEditorHandler;
        m_handler->set_object(m_line);
        m_line->set_current_key(2);
        if (m_bar.Create(&m_host, CRect(0, 0, kPageWidth, kBarHeight), 1000))
            m_handler->load_toolbar(*m_bar.getLoader());
        m_page = m_handler->get_editor(&m_host);
        if (!m_page)
            return;
        m_page->SetWindowPos(nullptr, 0, kBarHeight, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_page->ShowWindow(SW_SHOW);
        m_handler->set_data(*m_page);
    }

    ObjectSelector m_selector;
    UndoBuffer m_undo;
    UndoBuffer* m_undoBefore = nullptr;
    ContextManager m_contexts;
    WorldViewPort* m_port = nullptr;
    TrackSkeleton* m_line = nullptr;
    CWnd m_host;
    GActionToolBarCtrl m_bar;
    TrajectoryEditorHandler* m_handler = nullptr;
    PEPage* m_page = nullptr;
};

SpinecraftTrajectoryApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
