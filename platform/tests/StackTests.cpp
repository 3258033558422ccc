/*
 * Runs a recursion of known depth on stacks supplied by MrvRunOnOwnStack and checks that all of it
 * took place. Each test hands a DeepCall through the untyped data pointer; the callback casts it
 * back and fills in its results, which are read once the call has returned. The cases are one
 * large stack, a stack opened from within another, and two threads that each use their own.
 */
#include "platform/stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
/// Recurses `depth` times with a frame of a kilobyte; the sum of the
/// frames' first bytes tells that every frame was there.
long Deep(long depth)
{
    // Volatile makes the compiler keep the reads of the frame. Each frame adds 1, the one at depth
    // 0 included, so Deep(3) is 4.
    volatile char frame[1024];
    std::memset(const_cast<char*>(frame), 1, sizeof frame);
    if (depth == 0)
        return frame[0];
    return frame[0] + Deep(depth - 1);
}

struct DeepCall
{
    long depth;
    long result = 0;
    size_t leftAtStart = 0;
    size_t leftInside = 0;
};

TEST(OwnStack, RoomForRecursionsTheThreadStackHasNot)
{
    // 64 MB of frames: eight times the room of a main thread's stack.
    DeepCall call{64 * 1024};
    // The 65537 frames take over 64 MB with their overhead, so 128 MB leaves ample room.
    const bool ran = MrvRunOnOwnStack(
        size_t(128) << 20,
        [](void* data)
        {
            auto& c = *static_cast<DeepCall*>(data);
            c.leftAtStart = MrvOwnStackLeft();
            c.result = Deep(c.depth);
        },
        &call);
    ASSERT_TRUE(ran);
    EXPECT_EQ(call.result, call.depth + 1);
    EXPECT_GT(call.leftAtStart, size_t(120) << 20);
    // Back on the thread's ordinary stack, where the room left reads as zero.
    EXPECT_EQ(MrvOwnStackLeft(), 0u);
}

TEST(OwnStack, NestedCalls)
{
    DeepCall outer{1000};
    ASSERT_TRUE(MrvRunOnOwnStack(
        size_t(16) << 20,
        [](void* data)
        {
            auto& c = *static_cast<DeepCall*>(data);
            c.leftAtStart = MrvOwnStackLeft();
            DeepCall inner{c.depth};
            // `inner` lives in the outer callback's frame, which stays in place while the inner
            // stack runs. If this call failed, its result would stay 0 and the check of
            // outer.result would catch it.
            MrvRunOnOwnStack(
                size_t(8) << 20,
                [](void* d)
                {
                    auto& i = *static_cast<DeepCall*>(d);
                    i.leftAtStart = MrvOwnStackLeft();
                    i.result = Deep(i.depth);
                },
                &inner);
            c.result = inner.result;
            c.leftInside = inner.leftAtStart;
            // Back on the outer stack.
            EXPECT_GT(MrvOwnStackLeft(), size_t(15) << 20);
        },
        &outer));
    EXPECT_EQ(outer.result, outer.depth + 1);
    EXPECT_GT(outer.leftInside, size_t(7) << 20);
    // Less than 8 MB, although the outer stack has 16, shows that the inner stack was the one
    // measured.
    EXPECT_LT(outer.leftInside, size_t(8) << 20);
}

TEST(OwnStackThreads, EachThreadHasItsOwn)
{

    long results[2] = {0, 0};
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread(
            [&results, t]
            {
                // About 20 MB of frames in each thread. Each writes only its own slot of
                // `results`, which is read after both joins.
                DeepCall call{20000};
                MrvRunOnOwnStack(
                    size_t(64) << 20,
                    [](void* d)
                    {
                        auto& c = *static_cast<DeepCall*>(d);
                        c.result = Deep(c.depth);
                    },
                    &call);
                results[t] = call.result;
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(results[0], 20001);
    EXPECT_EQ(results[1], 20001);
}
} // namespace
