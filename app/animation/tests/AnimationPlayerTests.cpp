// The player thread: one player at a time, runs that end when interrupted,
// players that refuse to start, and the same player handed over again.
#include "app/animation/CAnimationPlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace
{
std::atomic<int> gRuns{0};
std::atomic<int> gDeleted{0};

/// Runs until it is interrupted (at most 20 s).
class WaitingPlayer : public CAnimationPlayer
{
public:
    explicit WaitingPlayer(bool agree = true) : m_agree(agree) {}
    ~WaitingPlayer() override { ++gDeleted; }
    bool initialize() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = false;
        return m_agree;
    }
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
    EXPECT_EQ(gRuns, 2);

    CAnimationPlayer::SetAnimationPlayer(new WaitingPlayer);
    CAnimationPlayer::StopRun();
    EXPECT_FALSE(CAnimationPlayer::IsRunning());
    EXPECT_NE(CAnimationPlayer::GetAnimationPlayer(), nullptr);
    CAnimationPlayer::SetAnimationPlayer(nullptr);
    EXPECT_EQ(CAnimationPlayer::GetAnimationPlayer(), nullptr);
    EXPECT_EQ(gDeleted, 3);
    EXPECT_EQ(gRuns, 3);
}
