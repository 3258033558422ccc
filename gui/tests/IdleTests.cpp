// Idle objects and accelerator tables.
#include "gui/tests/GuiTestSupport.h"
#include "gui/tests/data/GuiTest.h"

#include "gui/GIdler.h"
#include "platform/resources.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Probe : GIdler
{
    // Registered once whole and unregistered before it comes apart, so a
    // walk on another thread never calls a half-built probe.
    explicit Probe(std::string name, std::vector<std::string>* log)
        : GIdler(false), name(std::move(name)), log(log)
    {
        allow_idle(true);
    }
    Probe(const Probe& other) : GIdler(other), name(other.name), log(other.log) {}
    ~Probe() override { allow_idle(false); }
    void idle() override
    {
        log->push_back(name);
        if (action)
            action(this);
    }
    std::string name;
    std::vector<std::string>* log;
    std::function<void(Probe*)> action;
};
} // namespace

TEST(GIdler, RegistersOnceAndUnregistersSafely)
{
    long before = GIdler::Count();
    std::vector<std::string> log;
    {
        Probe p("p", &log);
        EXPECT_TRUE(p.allow_idle());
        p.allow_idle(true);
        EXPECT_EQ(GIdler::Count(), before + 1);
        GIdler::CallAllIdleFunctions();
        EXPECT_EQ(log, std::vector<std::string>{"p"});
        p.allow_idle(false);
        p.allow_idle(false); // not registered: nothing happens
        EXPECT_FALSE(p.allow_idle());
        EXPECT_EQ(GIdler::Count(), before);
        Probe copy(p); // a copy registers nothing
        EXPECT_FALSE(copy.allow_idle());
    }
    EXPECT_EQ(GIdler::Count(), before);
    log.clear();
    GIdler::CallAllIdleFunctions();
    EXPECT_TRUE(log.empty());
}

TEST(GIdler, IdlersMayUnregisterAndRegisterDuringTheWalk)
{
    std::vector<std::string> log;
    Probe a("a", &log), b("b", &log), c("c", &log);
    Probe* late = nullptr;
    // Every idler removes itself once called; b also registers another one.
    for (Probe* p : {&a, &c})
        p->action = [](Probe* self) { self->allow_idle(false); };
    b.action = [&](Probe* self)
    {
        self->allow_idle(false);
        late = new Probe("late", &log);
    };
    GIdler::CallAllIdleFunctions();
    std::vector<std::string> sorted = log;
    std::sort(sorted.begin(), sorted.end());
    // Each of the three once, whatever their order, and nobody skipped.
    ASSERT_GE(sorted.size(), 3u);
    EXPECT_EQ(std::count(sorted.begin(), sorted.end(), "a"), 1);
    EXPECT_EQ(std::count(sorted.begin(), sorted.end(), "b"), 1);
    EXPECT_EQ(std::count(sorted.begin(), sorted.end(), "c"), 1);
    EXPECT_FALSE(a.allow_idle() || b.allow_idle() || c.allow_idle());
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->allow_idle());

    log.clear();
    GIdler::CallAllIdleFunctions();
    EXPECT_EQ(log, std::vector<std::string>{"late"});
    delete late;
}

TEST(GIdler, OtherThreadsRegisterWhileTheWalkRuns)
{
    std::vector<std::string> log;
    Probe walker("walker", &log);
    std::vector<std::string> otherLog;
    walker.action = [&](Probe*)
    {
        // A thread that makes and destroys idlers while we hold the lock:
        // it waits for the walk to end, then goes on.
        std::thread t(
            [&]
            {
                for (int i = 0; i < 50; ++i)
                    Probe temporary("t", &otherLog);
            });
        t.detach();
        walker.action = nullptr;
    };
    GIdler::CallAllIdleFunctions();
    for (int i = 0; i < 20; ++i)
        GIdler::CallAllIdleFunctions();
    // Wait for the thread's idlers to be gone again.
    while (GIdler::Count() > 1)
        std::this_thread::yield();
    EXPECT_TRUE(walker.allow_idle());
}

TEST(GAccelerators, TranslateOnlyForTheAssignedLiveWindow)
{
    MSG msg = {};
    EXPECT_FALSE(GAccelerators::Translate(&msg));

    HWND parent = CreateWindowExA(0, "Static", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, "Static", "child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent && child);
    GAccelerators table;
    EXPECT_EQ(table.translate(&msg), 0); // nothing loaded
    EXPECT_FALSE(table.load(4712u));     // no module has such a table
    ASSERT_TRUE(table.load(unsigned(IDR_TEST_KEYS)));
    table.assign_to(parent);

    MSG key = {};
    key.message = WM_KEYDOWN;
    key.wParam = VK_F7;
    key.hwnd = child;
    EXPECT_FALSE(GAccelerators::Translate(&key)); // a child's message
    key.hwnd = parent;
    EXPECT_TRUE(GAccelerators::Translate(&key));
    {
        GAccelerators other; // asked first, translates nothing
        EXPECT_TRUE(GAccelerators::Translate(&key));
    }
    DestroyWindow(parent);
    EXPECT_FALSE(GAccelerators::Translate(&key)); // the window is gone
    guitest::Pump();
    DestroyAcceleratorTable(table.table()); // the table does not own it
}
