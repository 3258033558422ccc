// The play-back on a real player thread: wrap-around at both ends of the
// film, the one frame change a stopped play-back enters on the GUI thread
// and its undo, a second play turning the direction, the end message of a
// replaced run, stop-and-wait, a bar destroyed during a play-back, and the
// bar's thread idle after every frame.
#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/CAnimationMoviePlayer.h"
#include "app/animation/CAnimatorBar.h"
#include "gui/NamesMapper.h"
#include "platform/messages.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/UndoBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace
{
/// The frames the controller was set to, in order, from whichever thread.
struct FrameLog
{
    void add(long frame)
    {
        {
            std::lock_guard<std::mutex> lock(m);
            frames.push_back(frame);
        }
        // A run that reaches the held frame waits there until it is let go,
        // so that it cannot come round to where it started meanwhile.
        if (frame == holdAt.load())
        {
            heldAt = frame;
            mrvtest::WaitUntil([&] { return holdAt.load() != frame; });
        }
    }
    std::vector<long> take()
    {
        std::lock_guard<std::mutex> lock(m);
        return std::exchange(frames, {});
    }
    size_t size()
    {
        std::lock_guard<std::mutex> lock(m);
        return frames.size();
    }
    /// True once a frame after the first `from` ones is one less than the
    /// frame before it.
    bool went_down_after(size_t from)
    {
        std::lock_guard<std::mutex> lock(m);
        for (size_t i = from + 1; i < frames.size(); ++i)
            if (frames[i] == frames[i - 1] - 1)
                return true;
        return false;
    }
    std::mutex m;
    std::vector<long> frames;
    std::atomic<long> holdAt{-1}, heldAt{-1};
};

void NoteFrame(GCallBackReason reason, void* info, void* data)
{
    if (reason != 0 || !info)
        return;
    static_cast<FrameLog*>(data)->add(
        static_cast<MovieController::Reason_BaseInfo*>(info)->new_frame);
}

/// Runs the messages already queued.
void Drain()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

/// A film 0 to 99 on a controller of its own, an undo buffer, a bar, and
/// the frames the controller goes to.
struct MoviePlayer : ::testing::Test
{
    MoviePlayer()
    {
        MovieController::Set(&controller);
        controller.setFrameRange(0, 99, false);
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE_ANIM_KEYS);
        EXPECT_TRUE(bar.Create(nullptr));
        MovieController::RegisterCallback(0, &NoteFrame, &log);
    }
    ~MoviePlayer() override
    {
        bar.stop_and_wait();
        MovieController::UnRegisterCallback(0, &NoteFrame, &log);
        Drain();
        undo.flush();
        UndoBuffer::Set(undoBefore);
        MovieController::Set(before);
    }
    void Start(long frame, int step)
    {
        controller.setCurrentFrame(frame, GAnimationTrack::first_field);
        log.take();
        bar.play(step);
    }
    int Entries() const { return undo.get_current() + 1; }

    MovieController* before = MovieController::Get();
    MovieController controller;
    UndoBuffer undo;
    UndoBuffer* undoBefore = UndoBuffer::Set(&undo);
    CAnimatorBar bar;
    FrameLog log;
};
} // namespace

TEST_F(MoviePlayer, PlaysOnPastEitherEndOfTheFilm)
{
    const struct
    {
        long start;
        int step;
        long first, second;
    } cases[] = {{99, 1, 0, 1}, {0, -1, 99, 98}, {40, 1, 41, 42}};
    for (const auto& c : cases)
    {
        Start(c.start, c.step);
        ASSERT_TRUE(mrvtest::WaitUntil([&] { return log.size() >= 2; })) << c.start;
        bar.stop_and_wait();
        const std::vector<long> frames = log.take();
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(frames[0], c.first) << c.start;
        EXPECT_EQ(frames[1], c.second) << c.start;
        for (size_t i = 1; i < frames.size(); ++i)
            EXPECT_EQ((frames[i - 1] + c.step + 100) % 100, frames[i]) << c.start;
        EXPECT_EQ(bar.get_shown_frame(), frames.back());
    }
}

TEST_F(MoviePlayer, StopEntersOneFrameChangeOnTheGuiThreadAndUndoGoesBack)
{
    Start(30, 1);
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return log.size() >= 3; }));
    bar.OnStop();
    // The thread ends without the GUI thread's messages: nothing entered.
    ASSERT_TRUE(CAnimationPlayer::WaitForRun(20000));
    EXPECT_EQ(Entries(), 0);
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return bar.get_animation_player() == nullptr; }));
    const long last = controller.getCurrentFrame();
    EXPECT_NE(last, 30);
    EXPECT_EQ(last, bar.get_shown_frame());
    ASSERT_EQ(Entries(), 1);
    EXPECT_EQ(undo.get_UndoCmdName().str(), "Change Frame");
    undo.Undo();
    EXPECT_EQ(controller.getCurrentFrame(), 30);
    undo.Redo();
    EXPECT_EQ(controller.getCurrentFrame(), last);

    // An empty slot handed nothing stays empty and enters nothing.
    EXPECT_FALSE(bar.set_animation_player(nullptr));
    EXPECT_EQ(bar.get_animation_player(), nullptr);
    EXPECT_EQ(Entries(), 1);
}

TEST_F(MoviePlayer, PlayDuringAPlayBackOnlyTurnsItsDirection)
{
    Start(50, 1);
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return log.size() >= 3; }));
    CAnimationPlayer* playing = bar.get_animation_player();
    const size_t before = log.size();
    bar.play(-1);
    EXPECT_EQ(bar.get_animation_player(), playing);
    EXPECT_TRUE(CAnimationPlayer::IsRunning());
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return log.went_down_after(before); }));
    bar.stop_and_wait();
}

TEST_F(MoviePlayer, StopAndWaitEndsTheThreadEmptiesTheSlotAndEntersNothing)
{
    Start(10, 1);
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return log.size() >= 2; }));
    bar.stop_and_wait();
    EXPECT_FALSE(CAnimationPlayer::IsRunning());
    EXPECT_EQ(bar.get_animation_player(), nullptr);
    Drain(); // the end message finds nothing to do
    EXPECT_EQ(Entries(), 0);
    EXPECT_EQ(bar.get_animation_player(), nullptr);
}

TEST_F(MoviePlayer, TheEndOfAReplacedRunLeavesTheNewRunAlone)
{
    // Each run is held a few frames from where it starts, so that both have
    // moved when they end.
    log.holdAt = 12;
    Start(10, 1);
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return log.heldAt.load() == 12; }));
    log.holdAt = 8;
    // The first run ends and posts its end; the second one runs meanwhile.
    auto* second = new CAnimationMoviePlayer(&bar, -1);
    ASSERT_TRUE(bar.set_animation_player(second));
    EXPECT_EQ(Entries(), 1); // the first play-back's change
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return log.heldAt.load() == 8; }));
    Drain();
    EXPECT_EQ(bar.get_animation_player(), second);
    EXPECT_TRUE(CAnimationPlayer::IsRunning());
    log.holdAt = -1;
    bar.OnStop();
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return bar.get_animation_player() == nullptr; }));
    EXPECT_EQ(Entries(), 2);
}

TEST_F(MoviePlayer, AGuiThreadWaitingForTheRunServesTheCallsItHandsToTheBar)
{
    // The run waits for each frame's redraw on the bar's thread; that
    // thread, waiting for the run, still serves what the run hands it: a
    // call made at frame 13 that ends the play-back runs, and so the run
    // ends. (A wait that served only sent messages left the calls queued
    // and the run going on.)
    struct Ender
    {
        CAnimatorBar* bar;
        std::atomic<bool> handed{false};
        static void At(GCallBackReason reason, void* info, void* data)
        {
            auto& self = *static_cast<Ender*>(data);
            if (reason != 0 || !info ||
                static_cast<MovieController::Reason_BaseInfo*>(info)->new_frame != 13 ||
                self.handed.exchange(true))
                return;
            CAnimatorBar* bar = self.bar;
            bar->call_on_bar_thread(
                [bar]
                {
                    if (auto* player = g_cast<CAnimationMoviePlayer>(bar->get_animation_player()))
                        player->set_step(0);
                });
        }
    } ender{&bar};
    MovieController::RegisterCallback(0, &Ender::At, &ender);
    Start(10, 1);
    const bool ended =
        CAnimationPlayer::WaitForRun(DWORD(std::chrono::milliseconds(mrvtest::kWaitBound).count()));
    MovieController::UnRegisterCallback(0, &Ender::At, &ender);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ender.handed.load());
    const std::vector<long> frames = log.take();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(bar.get_shown_frame(), frames.back());
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return bar.get_animation_player() == nullptr; }));
}

TEST_F(MoviePlayer, ABarDestroyedDuringAPlayBackEndsItFirst)
{
    auto* other = new CAnimatorBar;
    ASSERT_TRUE(other->Create(nullptr));
    log.take();
    other->play(1);
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return log.size() >= 2; }));
    // The run must not go on showing frames on a bar that is gone (the
    // address sanitizer would catch it).
    delete other;
    EXPECT_FALSE(CAnimationPlayer::IsRunning());
    CAnimationPlayer::SetAnimationPlayer(nullptr);
    Drain();
}

namespace
{
/// The frames the bar showed when its thread went idle.
const CAnimatorBar* gIdleBar = nullptr;
DWORD gIdleThread = 0;
std::set<long> gIdleFrames;

void NoteIdleFrame()
{
    if (gIdleBar && GetCurrentThreadId() == gIdleThread)
        gIdleFrames.insert(gIdleBar->get_shown_frame());
}
} // namespace

TEST_F(MoviePlayer, TheBarsThreadGoesIdleAfterEveryFrame)
{
    // The bar's thread runs a message loop as the program does; the run
    // leaves it an idle moment after every frame, whatever the threads'
    // timing.
    gIdleBar = &bar;
    gIdleThread = GetCurrentThreadId();
    gIdleFrames.clear();
    MrvSetIdleHook(&NoteIdleFrame);
    constexpr UINT kTickMs = 50; // wakes the loop to look at the bound
    const UINT_PTR tick = SetTimer(nullptr, 0, kTickMs, nullptr);
    constexpr size_t kFrames = 8;
    const auto until = std::chrono::steady_clock::now() + mrvtest::kWaitBound;
    const auto loop = [&](const std::function<bool()>& done)
    {
        MSG msg;
        while (!done() && std::chrono::steady_clock::now() < until &&
               GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
    };
    Start(20, 1);
    loop([&] { return log.size() >= kFrames; });
    bar.OnStop();
    loop([&] { return bar.get_animation_player() == nullptr; });
    KillTimer(nullptr, tick);
    MrvSetIdleHook(nullptr);
    gIdleBar = nullptr;
    const std::vector<long> frames = log.take();
    ASSERT_GE(frames.size(), kFrames);
    EXPECT_EQ(bar.get_animation_player(), nullptr);
    // The last frame may have been stopped before its idle moment.
    for (size_t i = 0; i + 1 < frames.size(); ++i)
        EXPECT_EQ(gIdleFrames.count(frames[i]), 1u) << "no idle moment at frame " << frames[i];
}
