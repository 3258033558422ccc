// The rendering-information window: the frames it expects, its texts, one
// window at a time, a split frame counted after its last part, the window
// closing itself at the last frame or on Cancel, and progress reports from
// another thread while the window goes.
#include "app/AppResource.h"
#include "app/commands/RenderInfoContainer.h"
#include "app/commands/tests/CommandTestScene.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

using commandtest::SceneFixture;

namespace
{
std::string RenderInfoText(CWnd& w, int id)
{
    char text[128] = {};
    w.GetDlgItemText(id, text, sizeof text);
    return text;
}

struct RenderInfo : SceneFixture
{
    ~RenderInfo() override
    {
        if (RenderInfoContainer* window = RenderInfoContainer::Get())
            window->OnCloseRIWindow(1, 0);
    }
    /// A camera starts part (x, y) of a frame, then may finish the frame.
    void Part(Camera& camera, unsigned long x, unsigned long y)
    {
        Camera::PartInfo part{&camera, x, y};
        Projector_Manager::EvokeCallback(Projector_Manager::part_begins, &part);
    }
    void Finished(Camera& camera)
    {
        Projector_Manager::EvokeCallback(Projector_Manager::frame_finished, &camera);
    }
    /// Lets the posted messages arrive.
    void Settle()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
};
} // namespace

TEST(RenderInfoTexts, FramesTimesAndProjectNames)
{
    const struct
    {
        int from, to, every, mode, frames;
    } ranges[] = {
        {1, 10, 3, 2, 4}, {1, 10, 1, 2, 10}, {5, 4, 1, 2, 0}, // To before From
        {1, 5, 0, 2, 5},                                      // every 0 counts as 1
        {7, 2, 3, 1, 1},                                      // a single frame
    };
    for (const auto& r : ranges)
        EXPECT_EQ(CRenderingInfoDialog::FramesToRender(r.from, r.to, r.every, r.mode), r.frames)
            << r.from << ".." << r.to << " every " << r.every;

    const struct
    {
        long seconds;
        const char* text;
    } times[] = {{0, "00:00:00"}, {3661, "01:01:01"}, {359999, "99:59:59"}, {360000, "100:00:00"}};
    for (const auto& t : times)
        EXPECT_EQ(std::string(CRenderingInfoDialog::TimeText(t.seconds).c_str()), t.text);

    const struct
    {
        const char* path;
        const char* shown;
    } names[] = {
        {"C:\\short\\scene.mrv", "C:\\short\\scene.mrv"},
        // 45 characters: the first folder, "...", the tail from a separator.
        {"C:\\projects\\nature\\mountains\\valley\\scene.mrv", "C:\\...\\valley\\scene.mrv"},
        {"/home/user/projects/nature/mountains/scene.mrv", "/.../mountains/scene.mrv"},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "...lmnopqrstuvwxyz0123456789"},
    };
    for (const auto& n : names)
        EXPECT_EQ(std::string(CRenderingInfoDialog::ShortProjectName(n.path).c_str()), n.shown)
            << n.path;
}

TEST_F(RenderInfo, OneWindowAtATimeAndASplitFrameCountsAfterItsLastPart)
{
    Camera camera;
    camera.set_label("Cam");
    camera.set_viewport_parts_by_x(2);
    camera.set_viewport_parts_by_y(2);
    ASSERT_EQ(RenderInfoContainer::CreateRenderInfo(1, 2, 1, 2, 1, CString()), 1);
    EXPECT_TRUE(CRenderingInfoDialog::isOn());
    EXPECT_EQ(RenderInfoContainer::CreateRenderInfo(1, 10, 3, 2, 1, CString()), 0);
    RenderInfoContainer* window = RenderInfoContainer::Get();
    ASSERT_NE(window, nullptr);
    CRenderingInfoDialog& d = window->dialog();
    EXPECT_EQ(d.frames(), 2);

    const struct
    {
        unsigned long x, y;
        int done;
        const char* part;
    } parts[] = {{0, 0, 0, "( 1, 1 ) of 2 x 2"},
                 {1, 0, 0, "( 2, 1 ) of 2 x 2"},
                 {0, 1, 0, "( 1, 2 ) of 2 x 2"},
                 {1, 1, 1, "( 2, 2 ) of 2 x 2"}};
    for (const auto& p : parts)
    {
        Part(camera, p.x, p.y);
        Settle();
        EXPECT_EQ(d.done(), p.done) << p.part;
        EXPECT_EQ(RenderInfoText(d, IDC_RI_SPLIT), p.part);
    }
    EXPECT_EQ(RenderInfoText(d, IDC_RI_VIEWPORT), "Cam");
    // The first frame finished: the window stays for the second.
    Finished(camera);
    Settle();
    EXPECT_EQ(RenderInfoContainer::Get(), window);
    for (const auto& p : parts)
        Part(camera, p.x, p.y);
    Finished(camera);
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([] { return RenderInfoContainer::Get() == nullptr; }));
    EXPECT_FALSE(CRenderingInfoDialog::isOn());
}

TEST_F(RenderInfo, CancelClosesTheWindowSoThatANewOneOpens)
{
    ASSERT_EQ(RenderInfoContainer::CreateRenderInfo(0, 99, 1, 0, 1, CString()), 1);
    RenderInfoContainer* window = RenderInfoContainer::Get();
    ASSERT_NE(window, nullptr);
    window->dialog().SendDlgItemMessage(IDC_RI_CANCEL, BM_CLICK, 0, 0);
    EXPECT_EQ(RenderInfoContainer::Get(), nullptr);
    EXPECT_FALSE(CRenderingInfoDialog::isOn());
    EXPECT_EQ(RenderInfoContainer::CreateRenderInfo(0, 99, 1, 0, 1, CString()), 1);
}

TEST_F(RenderInfo, ProgressFromAnotherThreadWhileTheWindowGoes)
{
    ASSERT_EQ(RenderInfoContainer::CreateRenderInfo(0, 9, 1, 2, 1, CString()), 1);
    RenderInfoContainer* window = RenderInfoContainer::Get();
    ASSERT_NE(window, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> reports{0};
    std::thread renderer(
        [&]
        {
            RenderingProgress::Info info{0, "Rendering Ground"};
            while (!stop)
            {
                info.percent = double(reports % 99);
                RenderingProgress::EvokeCallback(
                    RenderingProgress::Reason_RenderingInformationRefresh, &info);
                ++reports;
                // Paced as a renderer reports, so that the queue never
                // outgrows what the pump can drain under a sanitizer.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    EXPECT_TRUE(mrvtest::PumpMessagesUntil(
        [&] { return RenderInfoText(window->dialog(), IDC_RI_TASK) == "Rendering Ground"; }));
    // The window goes while reports keep coming; later ones find no window.
    window->OnCloseRIWindow(1, 0);
    const int after = reports;
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return reports > after + 10; }));
    stop = true;
    renderer.join();
    EXPECT_EQ(RenderInfoContainer::Get(), nullptr);
}
