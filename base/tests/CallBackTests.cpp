/*
 * Drives callback lists with small free functions that log what they were called with, then
 * compares that log, its order and the returned counts with what was attached. One test checks the
 * list against a plain vector over random operations; others change the list from inside a
 * listener, throw from one, call while the program exits, or hold a call open on another thread.
 * The log and the pointers through which listeners reach a list are file-wide globals, so a test
 * has to set them before it calls.
 */
#include "base/CallBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct Call
{
    int reason;
    void* info;
    void* data;
};
std::vector<Call> gCalls;

void Record(GCallBackReason reason, void* info, void* data)
{
    gCalls.push_back(Call{reason, info, data});
}

// Shifts the reason by 1000 so that one log shows which function ran: reason 3 is logged as 3 by
// Record and as 1003 here.
void Other(GCallBackReason reason, void* info, void* data)
{
    gCalls.push_back(Call{reason + 1000, info, data});
}

struct Fixture : ::testing::Test
{
    void SetUp() override { gCalls.clear(); }
    GCallBackList list;
    int a = 0, b = 0, c = 0;
};
} // namespace

TEST_F(Fixture, CallsByReasonWithInfoThenData)
{
    EXPECT_TRUE(list.attach_callback(Record, 3, &a));
    EXPECT_FALSE(list.attach_callback(Record, 3, &a)) << "attached once";
    EXPECT_TRUE(list.attach_callback(Record, 4, &b));
    EXPECT_TRUE(list.attach_callback(Other, GAnyReason, &c));
    int info = 0;
    EXPECT_EQ(list.call(3, &info), 2);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].reason, 3);
    EXPECT_EQ(gCalls[0].info, &info);
    EXPECT_EQ(gCalls[0].data, &a);
    EXPECT_EQ(gCalls[1].reason, 1003) << "any-reason listener hears reason 3";
    EXPECT_EQ(gCalls[1].data, &c);
    EXPECT_EQ(list.call(7), 1);

    // GAnyReason detaches the function with that data for every reason.
    list.attach_callback(Other, 5, &c);
    list.attach_callback(Other, 5, &a);
    // Two entries pair Other with &c, one under GAnyReason and one under 5. Record under 3 and 4
    // and Other under 5 with &a remain, which gives the count of 3 below.
    EXPECT_EQ(list.detach_callback(Other, GAnyReason, &c), 2);
    EXPECT_EQ(list.getCount(), 3);
    EXPECT_TRUE(list.isAttached(Other, 5, &a));
    EXPECT_EQ(list.detach_callback(Record, 3, &b), 0) << "data must agree";
    EXPECT_EQ(list.detach_callback(Record, 3, &a), 1);
}

namespace
{
GCallBackList* gThinned = nullptr;
std::vector<int>* gThinnedData = nullptr;
/// Detaches Record with every other data, all but the first ones' turns
/// still to come.
void ThinOut(GCallBackReason, void*, void*)
{
    for (size_t i = 0; i < gThinnedData->size(); i += 2)
        gThinned->detach_callback(Record, GAnyReason, &(*gThinnedData)[i]);
}
} // namespace

// Thousands of listeners attached, detached by reason and for every reason,
// attached again and thinned out during a call: every call reaches the
// living ones in the order of attaching, as a plain list of them says.
TEST_F(Fixture, ThousandsOfListenersComeAndGoInTheOrderOfAttaching)
{
    struct Listener
    {
        GCallBackFunction f;
        int reason;
        void* data;
    };
    // Holds the expected listeners in order of attaching: new ones go to the back and remove_if
    // keeps the order of the rest.
    std::vector<Listener> model;
    // Must not be resized: list and model both keep pointers to its elements.
    std::vector<int> data(1000);
    std::mt19937 rng(5);
    const GCallBackFunction functions[] = {Record, Other};
    const int reasons[] = {1, 2, 3, GAnyReason};
    // Comparing whole vectors of pairs checks order as well as membership. An any-reason listener
    // is expected to hear the reason called, not GAnyReason.
    auto expectCalls = [&](int reason)
    {
        gCalls.clear();
        std::vector<std::pair<int, void*>> want;
        for (const Listener& l : model)
            if (l.reason == reason || l.reason == GAnyReason)
                want.emplace_back(l.f == Record ? reason : reason + 1000, l.data);
        EXPECT_EQ(list.call(reason), int(want.size()));
        std::vector<std::pair<int, void*>> got;
        for (const Call& c : gCalls)
            got.emplace_back(c.reason, c.data);
        EXPECT_EQ(got, want);
        EXPECT_EQ(list.getCount(), int(model.size()));
    };
    for (int op = 0; op < 12000; ++op)
    {
        const GCallBackFunction f = functions[rng() % 2];
        const int reason = reasons[rng() % 4];
        void* d = &data[rng() % data.size()];
        // With GAnyReason this matches every reason of the function and data, which is wider than
        // one entry. Attaching and isAttached therefore also ask for an equal reason.
        auto same = [&](const Listener& l)
        { return l.f == f && l.data == d && (reason == GAnyReason || l.reason == reason); };
        // 0 to 5 attach, 6 to 8 detach and 9 asks. There are 2 * 4 * 1000 = 8000 possible entries,
        // so 12000 operations leave room for growth as well as duplicates.
        const int kind = int(rng() % 10);
        if (kind < 6)
        {
            const bool fresh =
                std::none_of(model.begin(), model.end(),
                             [&](const Listener& l) { return same(l) && l.reason == reason; });
            ASSERT_EQ(list.attach_callback(f, reason, d), fresh) << op;
            if (fresh)
                model.push_back(Listener{f, reason, d});
        }
        else if (kind < 9)
        {
            // An exact reason, or every reason of the function and data.
            const long before = long(model.size());
            if (reason != GAnyReason)
                model.erase(std::remove_if(model.begin(), model.end(), same), model.end());
            else
                model.erase(std::remove_if(model.begin(), model.end(),
                                           [&](const Listener& l)
                                           { return l.f == f && l.data == d; }),
                            model.end());
            ASSERT_EQ(list.detach_callback(f, reason, d), before - long(model.size())) << op;
        }
        else
            ASSERT_EQ(list.isAttached(f, reason, d),
                      std::any_of(model.begin(), model.end(),
                                  [&](const Listener& l) { return same(l) && l.reason == reason; }))
                << op;
        // Runs at op 2999, 5999, 8999 and 11999. The index stops at 2, so the call is made with 1,
        // 2 or 3 and not with GAnyReason.
        if (op % 3000 == 2999)
            expectCalls(reasons[rng() % 3]);
    }
    // Thinned out during a call: the detached ones are not called after it.
    gThinned = &list;
    gThinnedData = &data;
    list.detach_all();
    model.clear();
    // ThinOut goes in first so that it runs before any Record listener has had its turn.
    ASSERT_TRUE(list.attach_callback(ThinOut, 1, nullptr));
    for (int& d : data)
        ASSERT_TRUE(list.attach_callback(Record, 1, &d));
    gCalls.clear();
    // ThinOut counts as called but does not log: 1 + 500 are returned while gCalls holds 500,
    // those with odd indices.
    EXPECT_EQ(list.call(1), 1 + int(data.size()) / 2);
    ASSERT_EQ(gCalls.size(), data.size() / 2);
    for (size_t i = 0; i < gCalls.size(); ++i)
        EXPECT_EQ(gCalls[i].data, &data[2 * i + 1]);
    EXPECT_EQ(list.detach_callback(ThinOut, 1, nullptr), 1);
    for (size_t i = 1; i < data.size(); i += 2)
        model.push_back(Listener{Record, 1, &data[i]});
    expectCalls(1);
}

namespace
{
struct Script
{
    GCallBackList* list;
    std::vector<std::string> log;
};
Script gScript;

void DetachSelf(GCallBackReason, void*, void* data)
{
    gScript.log.push_back("self");
    gScript.list->detach_callback(DetachSelf, 1, data);
}
void DetachLater(GCallBackReason, void*, void*)
{
    gScript.log.push_back("detacher");
    gScript.list->detach_callback(Record, 1, nullptr);
}
void AttachNew(GCallBackReason, void*, void*)
{
    gScript.log.push_back("attacher");
    gScript.list->attach_callback(Other, 1, nullptr);
}
void Nested(GCallBackReason reason, void*, void*)
{
    gScript.log.push_back("nested");
    if (reason == 1)
        gScript.list->call(2);
}
void DetachAll(GCallBackReason, void*, void*)
{
    gScript.log.push_back("all");
    gScript.list->detach_all();
}
void Throw(GCallBackReason, void*, void*)
{
    throw std::runtime_error("listener failed");
}
} // namespace

TEST_F(Fixture, ChangesDuringACallAreSafe)
{
    gScript = Script{&list, {}};
    list.attach_callback(DetachSelf, 1, &a);
    list.attach_callback(DetachLater, 1, nullptr);
    list.attach_callback(Record, 1, nullptr); // detached before its turn
    list.attach_callback(AttachNew, 1, nullptr);
    list.attach_callback(Nested, 1, nullptr);
    list.attach_callback(DetachAll, 2, nullptr); // runs inside the nested call

    // Counts self, detacher, attacher and nested. DetachAll ran in the inner call, whose count
    // Nested drops; Record was gone before its turn and Other came too late.
    EXPECT_EQ(list.call(1), 4);
    EXPECT_EQ(gScript.log,
              (std::vector<std::string>{"self", "detacher", "attacher", "nested", "all"}));
    EXPECT_TRUE(gCalls.empty()) << "Record was detached, Other attached only for later calls";
    EXPECT_EQ(list.getCount(), 0) << "the nested call detached everything";

    // A second round: the function attached during a call is heard next time.
    gScript.log.clear();
    list.attach_callback(AttachNew, 1, nullptr);
    list.call(1);
    // AttachNew ran and added Other, but this call did not reach it. In the next call AttachNew
    // tries again, which adds no second entry, and Other is heard once.
    EXPECT_TRUE(gCalls.empty());
    list.call(1);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].reason, 1001);
}

TEST_F(Fixture, AListenerThatThrowsLeavesTheListWhole)
{
    gScript = Script{&list, {}};
    list.attach_callback(DetachSelf, 1, &a);
    list.attach_callback(Throw, 1, nullptr);
    list.attach_callback(Record, 1, nullptr);
    EXPECT_THROW(list.call(1), std::runtime_error);
    // DetachSelf removed itself before the throw, which leaves Throw and Record.
    EXPECT_EQ(list.getCount(), 2) << "the detached entry is gone once the call ended";
    EXPECT_EQ(list.detach_callback(Throw, 1, nullptr), 1);
    // The list can be called again after the exception. Record did not run in the call that threw,
    // so the log holds one entry.
    EXPECT_EQ(list.call(1), 1);
    EXPECT_EQ(gCalls.size(), 1u);
}

TEST(GCallBackReason, MakesFreshReasonsAtLoad)
{
    static const GCallBackReason first = GCallBackReason::Unique();
    static const GCallBackReason second;
    std::set<int> values = {first, second, GCallBackReason::Unique(), GCallBackReason()};
    EXPECT_EQ(values.size(), 4u);
    for (int v : values)
    {
        // Fresh reasons lie above 65535, apart from small fixed numbers such as the 3 used below.
        EXPECT_GT(v, 0xFFFF);
        EXPECT_NE(v, int(GAnyReason));
    }
    GCallBackReason three(3);
    EXPECT_TRUE(three == 3);
    EXPECT_FALSE(three == GAnyReason);
    switch (three)
    {
    case 3:
        SUCCEED();
        break;
    default:
        ADD_FAILURE();
    }
}

namespace
{
struct Watched
{
    G_DECLARE_CLASS_CALLBACKS()
};
struct LateRaiser
{
    ~LateRaiser() { Watched::EvokeCallback(7); }
};
void SayCalled(GCallBackReason reason, void*, void*)
{
    // Goes to stderr because the death test matches its pattern against what the child process
    // writes there.
    std::fprintf(stderr, "[called %d]\n", int(reason));
}
} // namespace

G_IMPLEMENT_CLASS_CALLBACKS(Watched)

TEST_F(Fixture, ClassCallBacksAnswerAttachedDetachedAndCalled)
{
    EXPECT_TRUE(Watched::RegisterCallback(3, Record, &a));
    EXPECT_FALSE(Watched::RegisterCallback(3, Record, &a)) << "registered once";
    EXPECT_TRUE(Watched::RegisterCallback(4, Record, &a));
    EXPECT_TRUE(Watched::RegisterCallback(GAnyReason, Other, &b));
    EXPECT_EQ(Watched::EvokeCallback(3), 2);
    EXPECT_EQ(Watched::EvokeCallback(5), 1);
    EXPECT_EQ(Watched::UnRegisterCallback(GAnyReason, Record, &a), 2);
    EXPECT_EQ(Watched::UnRegisterCallback(3, Record, &a), 0);
    // The class's list outlives the test, unlike the fixture's, so everything registered here is
    // taken off again.
    EXPECT_EQ(Watched::UnRegisterCallback(GAnyReason, Other, &b), 1);
    EXPECT_EQ(Watched::EvokeCallback(3), 0);
    ASSERT_EQ(gCalls.size(), 3u);
    EXPECT_EQ(gCalls[2].reason, 1005);
}

TEST(GClassCallBacks, StaticObjectsStillCallBackWhileTheProgramEnds)
{
    // The raiser is made before the list, so it is destroyed after it
    // would be if the list were an ordinary static.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program anew for this statement. The body runs in that
    // child only, so raiser is not created in the parent, and std::exit destroys it, which raises
    // reason 7. The exit code must be 0 and the listener's line must appear.
    EXPECT_EXIT(
        {
            static LateRaiser raiser;
            Watched::RegisterCallback(7, SayCalled, nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "\\[called 7\\]");
}

namespace
{
// A call that stays inside until released.
struct Gate
{
    // Set by Hold on entry. A promise takes a value once, so a gate serves a single call of Hold.
    std::promise<void> inside;
    std::shared_future<void> release;
    static void Hold(GCallBackReason, void*, void* data)
    {
        auto* gate = static_cast<Gate*>(data);
        gate->inside.set_value();
        gate->release.wait();
    }
};
} // namespace

TEST(GClassCallBacks, OneAtATimeHoldsOtherCallsAndDetachingUntilACallEnds)
{
    using namespace std::chrono_literals;
    GClassCallBacks list(GClassCallBacks::OneAtATime);
    std::promise<void> release;
    Gate gate{{}, release.get_future().share()};
    ASSERT_TRUE(list.attach(1, Gate::Hold, &gate));
    ASSERT_TRUE(list.attach(2, Record, nullptr));
    auto first = std::async(std::launch::async, [&] { return list.call(1, nullptr); });
    // The other two threads start only once Hold is running, so the first call is sure to be
    // inside the list before them.
    gate.inside.get_future().wait();
    auto second = std::async(std::launch::async, [&] { return list.call(2, nullptr); });
    auto detach = std::async(std::launch::async, [&] { return list.detach(1, Gate::Hold, &gate); });
    // Neither may end while the first call is inside (a late start only
    // lets a fault pass, never fails a sound list).
    EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout);
    EXPECT_EQ(detach.wait_for(0ms), std::future_status::timeout);
    // Has to come before the get calls, since Hold waits for it and the first call cannot end
    // without it.
    release.set_value();
    EXPECT_EQ(first.get(), 1);
    EXPECT_EQ(second.get(), 1);
    EXPECT_EQ(detach.get(), 1);
}
