// The main-thread locker on its own, built into the test program: this
// thread is 3ds Max's main thread, which the locker parks in its busy
// dialog while other threads lock and unlock it.
#include "hostlink/max/MainThreadLocker.h"
#include "hostlink/max/MaxLinkGlobals.h"
#include "hostlink/max/tests/MaxLinkTestSupport.h"

#include <memory>

HINSTANCE MaxLinkModule()
{
    return GetModuleHandleA(nullptr);
}

DWORD LinkBound()
{
    return maxtest::kBound;
}

namespace
{
using maxtest::kBound;

/// Runs `work` on a thread of its own while this thread serves 3ds Max's
/// messages (and is parked by the locker meanwhile); false when it hung.
bool WhileServed(maxsim::Host& host, const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            work();
            done = true;
        });
    const bool finished = host.Serve(kBound, [&] { return done.load(); });
    worker.join();
    return finished;
}

/// Whether `call` on another thread returns within the bound.
bool Returns(const std::function<void()>& call)
{
    HANDLE back = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread caller(
        [&]
        {
            call();
            SetEvent(back);
        });
    const bool returned = WaitForSingleObject(back, kBound) == WAIT_OBJECT_0;
    caller.join();
    CloseHandle(back);
    return returned;
}

TEST(MainThreadLocker, ASecondLockIsCountedAndTheLastUnlockFromAnyThreadResumesTheMainThread)
{
    maxsim::Host host;
    MainThreadLocker locker;
    bool first = false, second = false;
    HWND during = nullptr, afterOne = nullptr;
    ASSERT_TRUE(WhileServed(host,
                            [&]
                            {
                                first = locker.LockMainThread();
                                during = locker.Dialog();
                                // Up already: counted, not waited for.
                                EXPECT_TRUE(Returns([&] { second = locker.LockMainThread(); }));
                                EXPECT_TRUE(Returns([&] { locker.UnlockMainThread(); }));
                                afterOne = locker.Dialog();
                                EXPECT_TRUE(Returns([&] { locker.UnlockMainThread(); }));
                            }));
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    ASSERT_NE(during, nullptr);
    EXPECT_EQ(afterOne, during);
    EXPECT_EQ(locker.Dialog(), nullptr);
    EXPECT_FALSE(IsWindow(during));
    EXPECT_EQ(host.DialogsSeen(),
              std::vector<std::string>{"MV communication|Max is busy.\nPlease, do not disturb!"});
}

TEST(MainThreadLocker, DestroyedWhileTheDialogIsUpItClosesTheDialogFirst)
{
    maxsim::Host host;
    auto locker = std::make_unique<MainThreadLocker>();
    HWND dialog = nullptr;
    ASSERT_TRUE(WhileServed(host,
                            [&]
                            {
                                ASSERT_TRUE(locker->LockMainThread());
                                dialog = locker->Dialog();
                                locker.reset();
                            }));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    // The main thread runs on: a new locker parks it again.
    MainThreadLocker again;
    bool locked = false;
    ASSERT_TRUE(WhileServed(host,
                            [&]
                            {
                                locked = again.LockMainThread();
                                again.UnlockMainThread();
                            }));
    EXPECT_TRUE(locked);
}
} // namespace
