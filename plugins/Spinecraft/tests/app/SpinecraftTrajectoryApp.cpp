// A top view port of a scene with an animated box whose trajectory the
// "Trajectory Editor" action shows, its keys shown by the key-moving
// context; beside it, on a window of its own, the trajectory page of the
// line with the "Trajectory" tool bar above it. Once both are shown it
// answers "NODES n", "PAGE l t r b" (the page's window), then "READY",
// "VIEW l t r b" (the main window) and "SHOWN"; "close" ends the program.
#include "plugins/Spinecraft/tests/app/SpinecraftViewApp.h"

#include "plugins/Spinecraft/TrackSkeleton.h"
#include "plugins/Spinecraft/TrajectoryEditor.h"
#include "plugins/Spinecraft/TrajectoryPage.h"

#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/frame/ActionToolBar.h"
#include "platform/windows_ui.h"
#include "scene3d/SimpleObjects.h"

#include <cstdio>

namespace
{
constexpr int kPageLeft = 660, kPageWidth = 300, kPageHeight = 340, kBarHeight = 30;
constexpr double kUnitsPerPixel = 0.1;

class SpinecraftTrajectoryApp : public spinecraftapp::ViewApp
{
public:
    BOOL InitInstance() override
    {
        if (!OpenScene("Trajectory", kUnitsPerPixel))
            return FALSE;
        if (MovieController* movie = MovieController::Get())
            movie->setFrameRange(0, 100, false);
        return TRUE;
    }

    void announce() override
    {
        ShowTrajectory();
        OpenPage();
        std::printf("NODES %d\n", m_line ? int(m_line->points_number()) : -1);
        mrvtest::SayWindowRect("PAGE", m_host.m_hWnd);
        mrvtest::AnnounceView(m_main);
    }

    int ExitInstance() override
    {
        if (m_page)
            m_page->DestroyWindow();
        delete m_page;
        delete m_handler;
        m_bar.DestroyWindow();
        m_host.DestroyWindow();
        return ViewApp::ExitInstance();
    }

private:
    /// A box of side 2 travelling an arc through five keys, its trajectory
    /// shown and its keys as the key-moving context draws them.
    void ShowTrajectory()
    {
        auto* box = new Box3D(Vector3D(-1, -1, -1), Vector3D(2, 0, 0), Vector3D(0, 2, 0),
                              Vector3D(0, 0, 2), RGB_Color(200, 60, 40));
        box->set_label("Box");
        G3D_Object::Scene()->insert(box);
        GVector3DAnimationTrack& track = box->get_position_track();
        track.set_interpolator(new GHermitSplineVector3DInterpolator);
        const struct
        {
            long frame;
            Vector3D at;
        } keys[] = {{0, {-18, -10, 0}},
                    {25, {-10, 6, 0}},
                    {50, {0, 10, 0}},
                    {75, {10, 6, 0}},
                    {100, {18, -10, 0}}};
        for (const auto& k : keys)
            track.insert(new GVector3DAnimatableParameter(k.frame, k.at));
        track.go_to_frame(0, GAnimationTrack::first_field);
        if (ObjectSelectorItem* item = CreateObjectSelectorItemFor(box))
        {
            SelectorItemList list;
            list.insert(item);
            m_selector.new_selection(list);
        }
        m_contexts.activate_context(GString("TrackSpinecraftContext"), true);
        m_line = TrackSpinecraftContext::get_track_skeleton(box);
        m_contexts.activate_context(GString("MoveNodesSkeletonEditorContext"), true);
        Redraw();
    }
    /// The page of key 2 below the tool bar.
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

    TrackSkeleton* m_line = nullptr;
    CWnd m_host;
    GActionToolBarCtrl m_bar;
    TrajectoryEditorHandler* m_handler = nullptr;
    PEPage* m_page = nullptr;
};

SpinecraftTrajectoryApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
