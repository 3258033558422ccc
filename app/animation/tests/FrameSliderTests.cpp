// The frame slider follows the global movie controller: its range and
// thumb take the controller's frames on the window's thread at once, and
// from a player thread when the window's thread reads its messages; a
// slider that is gone hears nothing more.
#include "animation/MovieController.h"
#include "app/animation/GFrameSlider.h"
#include "platform/commctrl.h"
#include "platform/mfc/afxframe.h"
#include "platform/program/MessagePump.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace
{
/// A film 5 to 24 at frame 7, and a slider over it in a frame.
struct FrameSliderThreads : ::testing::Test
{
    FrameSliderThreads()
    {
        MovieController::Set(&controller);
        controller.setFrameRange(5, 24, false);
        controller.setCurrentFrame(7, GAnimationTrack::first_field);
        frame = new CFrameWnd;
        frame->Create(nullptr, "Slider");
        slider = std::make_unique<GFrameSlider>();
        created = slider->Create(frame, CRect(0, 0, 300, 24), 114, WS_CHILD | WS_VISIBLE);
    }
    ~FrameSliderThreads() override
    {
        if (slider)
            slider->DestroyWindow();
        slider.reset();
        frame->DestroyWindow();
        MovieController::Set(before);
    }
    /// What the control shows: "first..last @ position".
    std::string Shown() const
    {
        return std::to_string(slider->GetRangeMin()) + ".." +
               std::to_string(slider->GetRangeMax()) + " @ " + std::to_string(slider->GetPos());
    }

    MovieController* before = MovieController::Get();
    MovieController controller;
    CFrameWnd* frame = nullptr;
    std::unique_ptr<GFrameSlider> slider;
    BOOL created = FALSE;
};
} // namespace

TEST_F(FrameSliderThreads, TheControllersFramesAndRangeShowAtOnceOnTheWindowsThread)
{
    ASSERT_TRUE(created);
    EXPECT_EQ(Shown(), "5..24 @ 7");
    controller.setCurrentFrame(19, GAnimationTrack::first_field);
    EXPECT_EQ(Shown(), "5..24 @ 19");
    // A new range keeps the current frame when it still lies inside.
    controller.setFrameRange(10, 49, false);
    EXPECT_EQ(Shown(), "10..49 @ 19");
    EXPECT_EQ(slider->getFirstFrame(), 10);
    EXPECT_EQ(slider->getLastFrame(), 49);
    // Without a controller: frames 0 to 99 at 0.
    MovieController::Set(nullptr);
    slider->sync_range();
    EXPECT_EQ(Shown(), "0..99 @ 0");
}

TEST_F(FrameSliderThreads, FramesSetOnAPlayerThreadShowWhenTheWindowsThreadReadsItsMessages)
{
    ASSERT_TRUE(created);
    std::thread player(
        [&]
        {
            for (long frame = 8; frame <= 20; ++frame)
                controller.setCurrentFrame(frame, GAnimationTrack::first_field);
        });
    player.join();
    // The numbers are stored; the control takes them on this thread only.
    EXPECT_EQ(slider->getFrame(), 20);
    EXPECT_EQ(slider->GetPos(), 7);
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return slider->GetPos() == 20; })) << Shown();

    // Gone, it is no longer called (the sanitizer sees any late call).
    slider->DestroyWindow();
    slider.reset();
    std::thread late([&] { controller.setCurrentFrame(3, GAnimationTrack::first_field); });
    late.join();
    controller.setFrameRange(0, 9, false);
    EXPECT_EQ(controller.getCurrentFrame(), 3);
}
