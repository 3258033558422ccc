// The frame slider shows the global movie controller's frame in its film
// by the thumb's place and its label, and changes it by dragging or
// clicking: one undoable frame change on release, none when the drag ends
// where it began or is cancelled. Call-backs from a player thread only store
// the numbers and invalidate; a slider that is gone hears nothing more.
#include "animation/MovieController.h"
#include "app/animation/GFrameSlider.h"
#include "platform/mfc/afxframe.h"
#include "platform/program/MessagePump.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/UndoBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace
{
/// A film 0 to 99 at frame 0, an undo buffer, and a slider of 300 x 24
/// pixels with a thumb of 20 x 16 in a frame: the groove runs from 4 to
/// 276, the thumb at frame 0 starts at 5, and clicks map 14..286.
struct FrameSliderTest : ::testing::Test
{
    FrameSliderTest()
    {
        MovieController::Set(&controller);
        MovieController::AnimPlayWhenDragging = false;
        controller.setFrameRange(0, 99, false);
        controller.setCurrentFrame(0, GAnimationTrack::first_field);
        frame = new CFrameWnd;
        frame->Create(nullptr, "Slider");
        slider = std::make_unique<GFrameSlider>();
        created =
            slider->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 24), frame, 114);
        slider->set_thumb_size({20, 16});
    }
    ~FrameSliderTest() override
    {
        MovieController::AnimPlayWhenDragging = playWhenDragging;
        slider.reset();
        frame->DestroyWindow();
        undo.flush();
        UndoBuffer::Set(undoBefore);
        MovieController::Set(before);
    }
    void Mouse(UINT message, int x)
    {
        slider->SendMessage(message, message == WM_RBUTTONDOWN ? MK_RBUTTON : 0, MAKELPARAM(x, 12));
    }
    long ThumbLeft() const
    {
        RECT thumb{};
        slider->get_thumb_rect(thumb);
        return thumb.left;
    }
    int Entries() const { return undo.get_current() + 1; }

    MovieController* before = MovieController::Get();
    const bool playWhenDragging = MovieController::AnimPlayWhenDragging;
    MovieController controller;
    UndoBuffer undo;
    UndoBuffer* undoBefore = UndoBuffer::Set(&undo);
    CFrameWnd* frame = nullptr;
    std::unique_ptr<GFrameSlider> slider;
    BOOL created = FALSE;
};
} // namespace

TEST_F(FrameSliderTest, TheThumbAndLabelShowTheFrameInTheFilm)
{
    ASSERT_TRUE(created);
    struct Case
    {
        long first, last, current;
        long thumbLeft;
        const char* label;
    };
    const Case cases[] = {
        {0, 99, 0, 5, "0 / 100"},
        {0, 99, 99, 275, "99 / 100"},
        {0, 99, 50, 141, "50 / 100"},
        {10, 10, 10, 5, "10 / 1"}, // one frame: the left end
    };
    for (const Case& c : cases)
    {
        controller.setFrameRange(c.first, c.last, false);
        controller.setCurrentFrame(c.current, GAnimationTrack::first_field);
        EXPECT_EQ(slider->getFirstFrame(), c.first);
        EXPECT_EQ(slider->getLastFrame(), c.last);
        EXPECT_EQ(ThumbLeft(), c.thumbLeft) << c.label;
        EXPECT_EQ(slider->get_label(), c.label);
    }
    // With one frame every place and every drag gives that frame.
    for (int x : {-10, 0, 150, 400})
        EXPECT_EQ(slider->position_to_frame(x), 10);
    Mouse(WM_LBUTTONDOWN, 200);
    Mouse(WM_MOUSEMOVE, 250);
    Mouse(WM_LBUTTONUP, 250);
    EXPECT_EQ(controller.getCurrentFrame(), 10);
    EXPECT_EQ(Entries(), 0);
    // Without a controller: frames 0 to 99 at 0.
    MovieController::Set(nullptr);
    slider->sync_range();
    EXPECT_EQ(slider->get_label(), "0 / 100");
}

TEST_F(FrameSliderTest, AClickJumpsAtOnceAndTheReleaseIsOneUndoableFrameChange)
{
    ASSERT_TRUE(created);
    // Right of the thumb: 99 / 272 frames a pixel from 14.
    Mouse(WM_LBUTTONDOWN, 150);
    EXPECT_TRUE(slider->isDragging());
    EXPECT_EQ(slider->getFrame(), 49);
    EXPECT_EQ(controller.getCurrentFrame(), 0); // the scene waits for the release
    // The drag that the click starts keeps the grabbed point within a frame.
    Mouse(WM_LBUTTONUP, 150);
    EXPECT_EQ(controller.getCurrentFrame(), 48);
    EXPECT_EQ(Entries(), 1);
    undo.Undo();
    EXPECT_EQ(controller.getCurrentFrame(), 0);
    EXPECT_EQ(slider->getFrame(), 0);

    // Grabbed on the thumb and let go on the start frame: no change.
    undo.flush();
    Mouse(WM_LBUTTONDOWN, 8);
    Mouse(WM_MOUSEMOVE, 200);
    EXPECT_EQ(slider->getFrame(), 69);
    Mouse(WM_LBUTTONUP, 8);
    EXPECT_EQ(controller.getCurrentFrame(), 0);
    EXPECT_EQ(Entries(), 0);
}

TEST_F(FrameSliderTest, DragsClampAtTheEndsAndARightClickPutsThumbAndSceneBack)
{
    ASSERT_TRUE(created);
    // The thumb keeps the point where it was grabbed.
    Mouse(WM_LBUTTONDOWN, 8);
    Mouse(WM_MOUSEMOVE, 1000);
    EXPECT_EQ(slider->getFrame(), 99);
    Mouse(WM_MOUSEMOVE, -1000);
    EXPECT_EQ(slider->getFrame(), 0);
    Mouse(WM_MOUSEMOVE, 8 + 136);
    EXPECT_EQ(slider->getFrame(), 49);
    Mouse(WM_RBUTTONDOWN, 8 + 136);
    EXPECT_FALSE(slider->isDragging());
    EXPECT_EQ(slider->getFrame(), 0);
    EXPECT_EQ(ThumbLeft(), 5);
    Mouse(WM_LBUTTONUP, 8 + 136); // after the cancel, a release does nothing
    EXPECT_EQ(controller.getCurrentFrame(), 0);
    EXPECT_EQ(Entries(), 0);

    // A scene that follows the drag goes back with the thumb.
    MovieController::AnimPlayWhenDragging = true;
    Mouse(WM_LBUTTONDOWN, 8);
    Mouse(WM_MOUSEMOVE, 8 + 136);
    EXPECT_EQ(controller.getCurrentFrame(), 49);
    Mouse(WM_RBUTTONDOWN, 8 + 136);
    EXPECT_EQ(controller.getCurrentFrame(), 0);
    EXPECT_EQ(slider->getFrame(), 0);
    // Let go on the start frame, it goes back too.
    Mouse(WM_LBUTTONDOWN, 8);
    Mouse(WM_MOUSEMOVE, 8 + 136);
    Mouse(WM_LBUTTONUP, 8);
    EXPECT_EQ(controller.getCurrentFrame(), 0);
    EXPECT_EQ(Entries(), 0);
    // Let go elsewhere, the scene stays there with one entry.
    Mouse(WM_LBUTTONDOWN, 8);
    Mouse(WM_MOUSEMOVE, 8 + 136);
    Mouse(WM_LBUTTONUP, 8 + 136);
    EXPECT_EQ(controller.getCurrentFrame(), 49);
    EXPECT_EQ(Entries(), 1);
    undo.Undo();
    EXPECT_EQ(controller.getCurrentFrame(), 0);
}

TEST_F(FrameSliderTest, FramesSetOnAPlayerThreadAreStoredAndOnlyInvalidate)
{
    ASSERT_TRUE(created);
    frame->ShowWindow(SW_SHOW);
    ASSERT_TRUE(mrvtest::PumpMessagesUntil(
        [&] { return !::GetUpdateRect(slider->GetSafeHwnd(), nullptr, FALSE); }));
    std::thread player(
        [&]
        {
            for (long frame = 8; frame <= 20; ++frame)
                controller.setCurrentFrame(frame, GAnimationTrack::first_field);
        });
    player.join();
    EXPECT_EQ(slider->getFrame(), 20);
    EXPECT_EQ(slider->get_label(), "20 / 100");
    // Invalidated, and painted once this thread reads its messages.
    EXPECT_TRUE(::GetUpdateRect(slider->GetSafeHwnd(), nullptr, FALSE));
    EXPECT_TRUE(mrvtest::PumpMessagesUntil(
        [&] { return !::GetUpdateRect(slider->GetSafeHwnd(), nullptr, FALSE); }));

    // Gone, it is no longer called (the sanitizer sees any late call).
    slider.reset();
    std::thread late([&] { controller.setCurrentFrame(3, GAnimationTrack::first_field); });
    late.join();
    controller.setFrameRange(0, 9, false);
    EXPECT_EQ(controller.getCurrentFrame(), 3);
}
