// The rendering-information window during a rendering of four frames, fed
// as a rendering feeds it: the camera finishes its first frame, and a
// rendering thread reports its task at 40 %. Once the window shows both it
// answers "BAR l t r b" for the task's and the frames' progress bars (in
// that order, on the screen), "TEXT <task>", then "READY", "VIEW l t r b"
// (the window on the screen) and "SHOWN"; "close" ends the program.
#include "app/AppResource.h"
#include "app/commands/RenderInfoContainer.h"

#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/module.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace
{
constexpr int kFirstFrame = 1, kLastFrame = 4, kEvery = 1, kRangeMode = 2, kCameras = 1;
constexpr double kTaskPercent = 40;
constexpr char kTask[] = "Rendering Ground";

std::string Text(CWnd& w, int id)
{
    char text[128] = {};
    w.GetDlgItemText(id, text, sizeof text);
    return text;
}

class RenderInfoApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        auto* main = new CMDIFrameWnd;
        if (!main->Create(nullptr, "Rendering", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(0, 0, 1000, 700)))
            return FALSE;
        m_pMainWnd = main;
        m_camera = std::make_unique<Camera>();
        m_camera->set_label("Camera01");
        m_camera->set_viewport_resolution(640, 480);
        if (!RenderInfoContainer::CreateRenderInfo(kFirstFrame, kLastFrame, kEvery, kRangeMode,
                                                   kCameras, CString("/scenes/valley/demo.mrv")))
            return FALSE;
        // The first frame is done.
        Camera::PartInfo part{m_camera.get(), 0, 0};
        Projector_Manager::EvokeCallback(Projector_Manager::part_begins, &part);
        Projector_Manager::EvokeCallback(Projector_Manager::frame_finished, m_camera.get());
        // A rendering thread reports its task while the GUI thread goes on.
        m_renderer = std::thread(
            []
            {
                RenderingProgress::Info info{kTaskPercent, kTask};
                RenderingProgress::EvokeCallback(
                    RenderingProgress::Reason_RenderingInformationRefresh, &info);
            });
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }

    bool shown() override
    {
        RenderInfoContainer* window = RenderInfoContainer::Get();
        if (!window || !window->IsWindowVisible())
            return false;
        CRenderingInfoDialog& d = window->dialog();
        if (Text(d, IDC_RI_TASK) == kTask && d.done() >= 1)
            return true;
        askAgain(); // not yet
        return false;
    }
    void announce() override
    {
        RenderInfoContainer* window = RenderInfoContainer::Get();
        CRenderingInfoDialog& d = window->dialog();
        mrvtest::SayWindowRect("BAR", d.GetDlgItem(IDC_RI_TASK_PROGRESS)->GetSafeHwnd());
        mrvtest::SayWindowRect("BAR", d.GetDlgItem(IDC_RI_TOTAL_PROGRESS)->GetSafeHwnd());
        std::printf("TEXT %s\n", Text(d, IDC_RI_TASK).c_str());
        mrvtest::AnnounceView(window->m_hWnd);
    }

    int ExitInstance() override
    {
        if (m_renderer.joinable())
            m_renderer.join();
        if (RenderInfoContainer* window = RenderInfoContainer::Get())
            window->OnCloseRIWindow(1, 0);
        m_camera.reset();
        return ScriptedWinApp::ExitInstance();
    }

private:
    std::unique_ptr<Camera> m_camera;
    std::thread m_renderer;
};

RenderInfoApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
