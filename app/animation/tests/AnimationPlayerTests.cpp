// The player thread: one player at a time, runs that end when interrupted,
// players that refuse to start, and the same player handed over again; the
// players' call-backs around a run, the end message to the animator bar,
// and the recorder's frames.
#include "animation/MovieController.h"
#include "app/AppResource.h"
#include "app/animation/CAnimationPlayer.h"
#include "app/animation/CAnimationRecorder.h"
#include "app/animation/CAnimatorBar.h"
#include "image/BMPReaderWriter.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Atomic because a run counts itself on the player thread while the test thread reads the totals.
std::atomic<int> gRuns{0};
std::atomic<int> gDeleted{0};

/// Runs until it is interrupted (at most 20 s).
class WaitingPlayer : public CAnimationPlayer
{
public:
    // The value given here is what initialize() answers, so false makes a player that refuses to
    // start.
    explicit WaitingPlayer(bool agree = true) : m_agree(agree) {}
    ~WaitingPlayer() override { ++gDeleted; }
    // Clearing m_stop lets the same player be handed over again: the interruption of its earlier
    // run left the flag set, and the next run() would otherwise return at once.
    bool initialize() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = false;
        return m_agree;
    }
    // The wait tests m_stop under the lock, so an interrupt() that comes before the wait begins is
    // not lost: the predicate is already true and run() returns at once.
    void run() override
    {
        ++gRuns;
        std::unique_lock<std::mutex> lock(m_lock);
        m_woken.wait_for(lock, std::chrono::seconds(20), [this] { return m_stop; });
    }
    void interrupt() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
        m_woken.notify_all();
    }

private:
    bool m_agree;
    bool m_stop = false;
    std::mutex m_lock;
    std::condition_variable m_woken;
};
} // namespace

TEST(AnimationPlayer, OnePlayerPlaysAtATime)
{
    gRuns = 0;
    gDeleted = 0;
    auto* first = new WaitingPlayer;
    EXPECT_TRUE(CAnimationPlayer::SetAnimationPlayer(first));
    EXPECT_EQ(CAnimationPlayer::GetAnimationPlayer(), first);
    EXPECT_TRUE(CAnimationPlayer::IsRunning());
    // A timeout of zero only polls, and the answer is false while the run still waits for its
    // interruption.
    EXPECT_FALSE(CAnimationPlayer::WaitForRun(0));

    // The same player again: its run starts anew, the player stays.
    EXPECT_TRUE(CAnimationPlayer::SetAnimationPlayer(first));
    EXPECT_TRUE(CAnimationPlayer::IsRunning());
    EXPECT_EQ(gDeleted, 0);

    // A new player ends and deletes the one before; one that refuses to
    // start is kept without a run.
    EXPECT_FALSE(CAnimationPlayer::SetAnimationPlayer(new WaitingPlayer(false)));
    EXPECT_EQ(gDeleted, 1);
    EXPECT_FALSE(CAnimationPlayer::IsRunning());
    ASSERT_TRUE(CAnimationPlayer::WaitForRun(0));
    // Both runs belong to the first player, which was handed over twice; the refusing one adds
    // none.
    EXPECT_EQ(gRuns, 2);

    // Handing over this player deletes the refusing one, the second deletion.
    CAnimationPlayer::SetAnimationPlayer(new WaitingPlayer);
    // StopRun ends the run but leaves the player in place; only the null hand-over below deletes
    // it.
    CAnimationPlayer::StopRun();
    EXPECT_FALSE(CAnimationPlayer::IsRunning());
    EXPECT_NE(CAnimationPlayer::GetAnimationPlayer(), nullptr);
    CAnimationPlayer::SetAnimationPlayer(nullptr);
    EXPECT_EQ(CAnimationPlayer::GetAnimationPlayer(), nullptr);
    // The three deleted are the first player, the refusing one and the last. The three runs are
    // two of the first and one of the last.
    EXPECT_EQ(gDeleted, 3);
    EXPECT_EQ(gRuns, 3);
}

namespace
{
/// What happened, in order, on whichever thread.
struct Log
{
    // Entries are parted by single spaces with none in front, so "run" and then "deleted" read
    // "run deleted".
    void add(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m);
        line += (line.empty() ? "" : " ") + what;
    }
    // Reads and empties the line under one lock, so no entry falls between the two steps and the
    // next case starts with an empty log.
    std::string take()
    {
        std::lock_guard<std::mutex> lock(m);
        return std::exchange(line, std::string());
    }
    std::mutex m;
    std::string line;
};
Log gLog;

// Writes the tag passed as data, the reason's number and an "r" if rendering is marked as running,
// for example "cb0r". The data must therefore point to a null-terminated string.
void Noted(GCallBackReason reason, void*, void* data)
{
    gLog.add(std::string(static_cast<const char*>(data)) + std::to_string(int(reason)) +
             (ViewPortSettings::RenderingRunning() ? "r" : ""));
}

/// Unregisters itself when called.
void Once(GCallBackReason reason, void*, void*)
{
    gLog.add("once" + std::to_string(int(reason)));
    // The entry is removed while its own call is still in progress, with the same function and
    // data pointer it was registered with.
    CAnimationPlayer::UnRegisterCallback(reason, &Once, nullptr);
}

// Logs its run and its deletion, so the log's order shows that the player is freed only after the
// end call-backs. The bar is passed to the base class, and a throwing run logs "run" before it
// throws.
class LoggingPlayer : public CAnimationPlayer
{
public:
    LoggingPlayer(CAnimatorBar* bar, bool throws) : CAnimationPlayer(bar), m_throws(throws) {}
    ~LoggingPlayer() override { gLog.add("deleted"); }
    void run() override
    {
        gLog.add("run");
        if (m_throws)
            throw std::runtime_error("broken run");
    }

private:
    bool m_throws;
};
} // namespace

TEST(AnimationPlayer, CallbacksFrameTheRunAndTheBarDeletesTheFinishedPlayer)
{
    CAnimatorBar bar;
    ASSERT_TRUE(bar.Create(nullptr));
    EXPECT_EQ(CAnimatorBar::GetAnimatorBar(), &bar);
    // The call-backs receive this pointer at each run and unregistering names it again, so one
    // static array serves for both.
    static char tag[] = "cb";
    CAnimationPlayer::RegisterCallback(CAnimationPlayer::RunStarts, &Noted, tag);
    CAnimationPlayer::RegisterCallback(CAnimationPlayer::RunEnded, &Noted, tag);
    CAnimationPlayer::RegisterCallback(CAnimationPlayer::RunEnded, &Once, nullptr);
    // The log is global, so whatever earlier tests left in it is dropped before the comparisons.
    gLog.take();

    // The same order whether the run returns or throws; the call-back that
    // unregisters itself is called once.
    for (bool throws : {false, true})
    {
        SCOPED_TRACE(throws);
        if (throws)
        {
            // The thread object reports a thrown run; here it goes through
            // do_run directly, which passes the exception on.
            LoggingPlayer player(&bar, true);
            // do_run works on the test's own thread here, and the player is a local object, so its
            // "deleted" comes from the end of this block and not from the bar.
            EXPECT_THROW(player.do_run(), std::runtime_error);
        }
        else
        {
            // The bar takes over the player and deletes it after the run. That happens in a
            // message handler on this thread, which is why the test has to pump messages until the
            // bar holds none.
            bar.set_animation_player(new LoggingPlayer(&bar, false));
            EXPECT_TRUE(
                mrvtest::PumpMessagesUntil([&] { return bar.get_animation_player() == nullptr; }));
        }
        EXPECT_TRUE(mrvtest::PumpMessagesUntil([] { return !CAnimationPlayer::IsRunning(); }));
        // RunStarts shows as 0 and RunEnded as 1. The returning run comes first and uses up the
        // one call of Once, so the throwing run has no "once1"; its "cb1r" shows that RunEnded is
        // called despite the exception.
        EXPECT_EQ(gLog.take(), throws ? "cb0r run cb1r deleted" : "cb0r run cb1r once1 deleted");
        // The rendering mark is taken back after a thrown run as well.
        EXPECT_FALSE(ViewPortSettings::RenderingRunning());
    }
    // Registrations are not tied to the bar or a player. Left in place, they would add entries to
    // gLog during the recorder test that compares the same log word for word.
    CAnimationPlayer::UnRegisterCallback(CAnimationPlayer::RunStarts, &Noted, tag);
    CAnimationPlayer::UnRegisterCallback(CAnimationPlayer::RunEnded, &Noted, tag);

    // A player that refuses is not kept.
    bar.set_animation_player(nullptr);
    class Refusing : public LoggingPlayer
    {
    public:
        using LoggingPlayer::LoggingPlayer;
        bool initialize() override { return false; }
    };
    bar.set_animation_player(new Refusing(&bar, false));
    EXPECT_EQ(bar.get_animation_player(), nullptr);
    // Only the deletion is logged: the bar frees the refusing player itself, and run() is not
    // reached.
    EXPECT_EQ(gLog.take(), "deleted");
}

TEST(AnimationPlayer, CallsHandedToTheBarRunOnItsThreadInOrder)
{
    CAnimatorBar bar;
    ASSERT_TRUE(bar.Create(nullptr));
    const DWORD gui = GetCurrentThreadId();
    // Needs no lock: the worker only hands the calls over, and the vector is filled and read on
    // the bar's thread.
    std::vector<int> order;
    std::atomic<bool> elsewhere{false};
    mrvtest::Latch handed;
    std::thread worker(
        [&]
        {
            // Each call takes its own copy of i, since the loop has moved on or ended by the time
            // the call runs.
            for (int i = 0; i < 3; ++i)
                bar.call_on_bar_thread(
                    [&, i]
                    {
                        order.push_back(i);
                        // Once true it stays true, so a single call on a wrong thread is enough to
                        // fail the test.
                        elsewhere = elsewhere || GetCurrentThreadId() != gui;
                    });
            handed.open();
        });
    // This thread pumps no messages while it waits, so the latch can open only if handing over a
    // call returns without waiting for that call to run.
    ASSERT_TRUE(handed.wait());
    worker.join();
    EXPECT_TRUE(order.empty()); // not run on the worker
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(elsewhere);
}

namespace
{
/// A camera that notes the frames it is asked to render.
class NotingCamera : public Camera
{
public:
    explicit NotingCamera(const std::string& file)
    {
        set_state(0x800, 1); // in the scene's camera list
        set_state(0x1000, 1);
        // The camera gets one output format, a bitmap file at the given path.
        CameraOutputFormatList list;
        auto* f = new CameraOutputFormat(new BMPReaderWriter);
        f->set_filename(GFile(file.c_str()), false);
        list.insert(f);
        set_output_formats(list);
    }
    // Takes the camera out of the scene's list before it is gone. The tests create new cameras for
    // each case, and a later recording must not meet one that was destroyed.
    ~NotingCamera() override { set_state(0x800, 0); }
    // Notes the frame before answering, so a cancelled frame still appears in the lists. The
    // default cancelled_at of -1 matches none of the film's frames, which start at 0.
    bool render_frame(long frame, bool, bool) override
    {
        std::lock_guard<std::mutex> lock(m);
        frames.push_back(frame);
        if (shared)
            shared->add(std::to_string(frame) + name);
        return frame != cancelled_at; // a cancelled rendering
    }
    std::mutex m;
    std::vector<long> frames;
    std::string name;
    // One log for several cameras shows the order between them, which their separate frame lists
    // cannot; null means only the camera's own list is kept.
    Log* shared = nullptr;
    long cancelled_at = -1;
};
} // namespace

TEST(AnimationPlayer, TheRecorderRendersItsFramesAndGoesBackToTheFrame)
{
    MovieController controller;
    // The global controller is kept here and put back at the end, because the one set next is
    // local to this test.
    MovieController* before = MovieController::Get();
    MovieController::Set(&controller);
    controller.setFrameRange(0, 30, false);
    CAnimatorBar bar;
    ASSERT_TRUE(bar.Create(nullptr));
    mrvtest::ScratchFolder scratch("mrv_recorder");
    // Range counts from 10 in steps of 4 and stops at 18, as 22 would pass 20. SingleFrame takes
    // only the first number, and AllFrames follows the film's range instead of the numbers given.
    const struct
    {
        int mode;
        long from, to, every;
        std::vector<long> frames;
    } cases[] = {
        {CAnimationRecorder::Range, 10, 20, 4, {10, 14, 18}},
        {CAnimationRecorder::SingleFrame, 7, 30, 1, {7}},
        {CAnimationRecorder::AllFrames, 12, 13, 5, {}}, // every frame: 0 to 30
        {9, 1, 3, 1, {}},                               // no such mode: nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        NotingCamera camera(scratch.path() + "/shot.bmp");
        // Frame 5 differs from where each recording ends, so the check after the run proves that
        // the recorder went back.
        controller.setCurrentFrame(5, GAnimationTrack::first_field, false);
        auto* recorder = new CAnimationRecorder(&bar, controller, c.mode, c.from, c.to, c.every);
        bar.set_animation_player(recorder);
        // Holds for the unknown mode too: that recorder is accepted and then ends without
        // rendering. Even a finished player stays with the bar until messages are pumped.
        ASSERT_EQ(bar.get_animation_player(), recorder);
        EXPECT_TRUE(
            mrvtest::PumpMessagesUntil([&] { return bar.get_animation_player() == nullptr; }));
        std::vector<long> expected = c.frames;
        if (c.mode == CAnimationRecorder::AllFrames)
            for (long f = 0; f <= 30; ++f)
                expected.push_back(f);
        std::lock_guard<std::mutex> lock(camera.m);
        EXPECT_EQ(camera.frames, expected);
        EXPECT_EQ(controller.getCurrentFrame(), 5);
    }
    MovieController::Set(before);
}

TEST(AnimationPlayer, EachFrameGoesThroughTheMarkedCamerasInOrderUntilOneIsCancelled)
{
    MovieController controller;
    MovieController* before = MovieController::Get();
    MovieController::Set(&controller);
    controller.setFrameRange(0, 30, false);
    CAnimatorBar bar;
    ASSERT_TRUE(bar.Create(nullptr));

    // No camera marked: nothing starts and nothing is kept.
    EXPECT_FALSE(bar.set_animation_player(
        new CAnimationRecorder(&bar, controller, CAnimationRecorder::Range, 10, 20, 4)));
    EXPECT_EQ(bar.get_animation_player(), nullptr);
    EXPECT_FALSE(CAnimationPlayer::IsRunning());

    mrvtest::ScratchFolder scratch("mrv_recorder_cameras");
    // With A cancelling at 14, its own "14A" is still noted, but B does not get frame 14 and
    // neither camera gets 18.
    const struct
    {
        long cancelled_at; // by camera A
        const char* log;
    } cases[] = {{-1, "10A 10B 14A 14B 18A 18B"}, {14, "10A 10B 14A"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cancelled_at);
        // A is created before B, and the expected logs have A render each frame first.
        NotingCamera a(scratch.path() + "/a.bmp");
        NotingCamera b(scratch.path() + "/b.bmp");
        a.name = "A";
        b.name = "B";
        a.shared = b.shared = &gLog;
        a.cancelled_at = c.cancelled_at;
        gLog.take();
        controller.setCurrentFrame(3, GAnimationTrack::first_field, false);
        ASSERT_TRUE(bar.set_animation_player(
            new CAnimationRecorder(&bar, controller, CAnimationRecorder::Range, 10, 20, 4)));
        EXPECT_TRUE(
            mrvtest::PumpMessagesUntil([&] { return bar.get_animation_player() == nullptr; }));
        EXPECT_EQ(gLog.take(), c.log);
        // Holds for the cancelled recording as well as the complete one.
        EXPECT_EQ(controller.getCurrentFrame(), 3); // back where it was
    }
    MovieController::Set(before);
}

TEST(AnimationPlayer, RecordAsksForTheFramesAndRecordsThemOnOkOnly)
{
    MovieController controller;
    MovieController* before = MovieController::Get();
    MovieController::Set(&controller);
    controller.setFrameRange(0, 30, false);
    CAnimatorBar bar;
    ASSERT_TRUE(bar.Create(nullptr));
    mrvtest::ScratchFolder scratch("mrv_record_button");
    // One camera serves both answers, so its frames are cleared before each case; otherwise the
    // frames recorded on OK would still be there after Cancel.
    NotingCamera camera(scratch.path() + "/shot.bmp");

    const struct
    {
        int button;
        std::vector<long> frames;
    } cases[] = {{IDOK, {10, 14, 18}}, {IDCANCEL, {}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        {
            std::lock_guard<std::mutex> lock(camera.m);
            camera.frames.clear();
        }
        // A user who waits until the dialog shows (filled by then), asks for
        // frames 10 to 20 every 4 and answers. Should the dialog stay open
        // after the answer, it is cancelled, so the test fails and goes on.
        std::atomic<bool> answered{false};
        // The user needs a thread of its own, because the record command sent below does not
        // return until the dialog has been answered.
        std::thread user(
            [&]
            {
                HWND dialog = nullptr;
                if (!mrvtest::WaitUntil(
                        [&]
                        {
                            // The title is matched as a whole, so this text has to be spelled
                            // exactly as the dialog's caption is.
                            dialog = ::FindWindowA(nullptr, "Record Animaton");
                            return dialog && ::IsWindowVisible(dialog);
                        }))
                {
                    if (dialog)
                        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                    return;
                }
                ::SendMessageA(::GetDlgItem(dialog, IDC_RO_RANGE), BM_CLICK, 0, 0);
                ::SetDlgItemInt(dialog, IDC_RO_FROM, 10, TRUE);
                ::SetDlgItemInt(dialog, IDC_RO_TO, 20, TRUE);
                ::SetDlgItemInt(dialog, IDC_RO_EVERY, 4, TRUE);
                ::SendMessageA(::GetDlgItem(dialog, c.button), BM_CLICK, 0, 0);
                // The answer counts only once the window is gone; a click that leaves the dialog
                // open keeps this false.
                answered = mrvtest::WaitUntil([&] { return !::IsWindow(dialog); });
                if (!answered)
                    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            });
        ::SendMessageA(bar.GetSafeHwnd(), WM_COMMAND, ID_ANIM_RECORD, 0);
        // Joined before the assertion, since leaving the test with the thread still joinable would
        // terminate the program.
        user.join();
        ASSERT_TRUE(answered);
        EXPECT_TRUE(
            mrvtest::PumpMessagesUntil([&] { return bar.get_animation_player() == nullptr; }));
        std::lock_guard<std::mutex> lock(camera.m);
        // On Cancel the bar gets no player, so the wait above ends at once and the list stays
        // empty.
        EXPECT_EQ(camera.frames, c.frames);
    }
    MovieController::Set(before);
}
