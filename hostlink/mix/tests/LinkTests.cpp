// The MIX link between two link objects, each on a thread of its own with
// its own link window: the handshake, the data exchange, the encodings of
// the commands, and partners that misbehave.
#include "hostlink/mix/MRV_Interface.h"
#include "hostlink/mix/tests/LinkThread.h"
#include "hostlink/mix/tests/MixTestSupport.h"

#include "platform/program/Headless.h"
#include "platform/program/MessageBoxAnswer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
using namespace mix;
using mixtest::LinkThread;

/// The host end, whose commands the tests send themselves.
class TestHost : public MRV_Interface
{
public:
    using MRV_Interface::Send;
    std::atomic<int> timeChanged{-1};
    void OnTimeChanged(int frame) override { timeChanged = frame; }
};

/// The application end, which records what reaches it.
class TestApp : public MRV_Interface
{
public:
    // What the handlers have received so far. The handlers run on the application's own thread, so
    // the fields are touched only under m_lock.
    struct Seen
    {
        std::vector<std::uint32_t> percent;
        std::vector<std::string> sus;
        std::string user;
        bool connected = false;
    };
    // Returns a copy made under the lock, so that a test can examine it on its own thread while
    // handlers go on recording.
    Seen seen()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_seen;
    }

    // The time range this end answers with. Tests expect exactly these two numbers back.
    int first = 5, last = 120;
    /// Opened when a handler is to return, for a partner that hangs.
    mrvtest::Latch* hang = nullptr;

    void OnConnectioOK() override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_seen.connected = true;
    }
    void OnPercentDone(int n) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_seen.percent.push_back(std::uint32_t(n));
    }
    void OnSetSUS(const int* unit, const float* scale, bool apply) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The scale is recorded by its bits, which lets the tests compare it exactly as text. A
        // null unit or scale leaves its part out, so a call that only applies is recorded as
        // "apply".
        std::uint32_t bits = 0;
        if (scale)
            std::memcpy(&bits, scale, 4);
        m_seen.sus.push_back((unit ? "unit " + std::to_string(*unit) : std::string()) +
                             (scale ? "scale " + std::to_string(bits) : std::string()) +
                             (apply ? "apply" : ""));
    }
    void OnUser(const void* bytes, std::uint32_t count) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_seen.user.assign(static_cast<const char*>(bytes), count);
    }
    void OnGetTimeRange(int& f, int& l) override
    {
        // Waiting here blocks the application's whole message loop, which is how the deadline test
        // gets a partner that does not answer.
        if (hang)
            hang->wait();
        f = first;
        l = last;
    }
    // Reads the request from the exchange, builds one light for each frame asked for, and writes
    // the list into a second mapping. Only that mapping's size and name go back through the
    // exchange. Any failure is answered with 1.
    int OnGetObjectAnim(FileMapStream& stream) override
    {
        MIX_ObjectEntry request;
        if (!request.ExtractFrom(stream))
            return 1;
        MIX_ObjectList list;
        // Both ends of the range count, so frames 3 to 5 give three entries, each carrying the
        // name from the request.
        for (int f = request.m_Object->m_FirstFrame; f <= request.m_Object->m_LastFrame; ++f)
        {
            auto light = std::make_unique<MIX_UniLight>();
            light->m_FirstFrame = light->m_LastFrame = f;
            list.m_ObjPtrArr.push_back(
                std::make_unique<MIX_ObjectEntry>(std::move(light), request.m_Name.get()));
        }
        auto anim = std::make_unique<FileMapStream>(nullptr, FileMapStream::CreateShared, 4096,
                                                    kAnimStreamName);
        if (anim->Create() != 0 || !list.WriteTo(*anim))
            return 1;
        // The stream has to outlive this handler. The host opens the mapping by its name after the
        // answer, and the name is gone once the last handle closes.
        KeepAnimStream(std::move(anim));
        // The answer goes behind the request's id, which stays at the start of the exchange for
        // the host to compare.
        stream.Seek(kAnswerOffset, 0);
        stream.WriteInt32(4096);
        stream.WriteString(kAnimStreamName);
        // Asked once at the end, this covers both writes above.
        return stream.Failed() ? 1 : 0;
    }

private:
    std::mutex m_lock;
    Seen m_seen;
};

/// A host and an application, connected with an open data exchange.
struct Connected
{
    // Members are built in this order, so the application's window exists before the host looks
    // for it, and the host is taken down first.
    LinkThread<TestApp> app;
    LinkThread<TestHost> host;
    Connected()
    {
        // The order matters: the partner must be found before the exchange can be offered to it,
        // and the OK comes last.
        host.Run(
            [](TestHost& h)
            {
                EXPECT_EQ(h.Connect(), 0);
                EXPECT_TRUE(h.PrepareDataExchange(kDataExchangeName));
                h.SendOK();
            });
        // Waits until the application has handled the OK, so that no test starts with a connection
        // still half made.
        EXPECT_TRUE(mrvtest::WaitUntil([&] { return app.link().seen().connected; }));
    }
};

TEST(MixLink, TheHostFindsTheApplicationByBroadcastOnce)
{
    mrvtest::MessageBoxAnswer boxes;
    {
        // The inner block ends this host before the application starts, so its window is gone when
        // the application broadcasts.
        LinkThread<TestHost> alone;
        alone.Run([](TestHost& h) { EXPECT_EQ(h.Connect(), 6); });
    }
    LinkThread<TestApp> app;
    // The application's own broadcast reaches only itself, which ignores it.
    app.Run([](TestApp& a) { EXPECT_EQ(a.Connect(), 6); });
    LinkThread<TestHost> host;
    host.Run(
        [](TestHost& h)
        {
            EXPECT_EQ(h.Connect(), 0);
            // 5 is the answer to connecting again while connected, and differs from the 6 for
            // finding nobody.
            EXPECT_EQ(h.Connect(), 5);
        });
    LinkThread<TestHost> second;
    EXPECT_EQ(host.link().PartnerWindow(), app.link().OwnWindow());
    EXPECT_EQ(app.link().PartnerWindow(), host.link().OwnWindow());
    // A second host finds nobody: the application has its partner.
    second.Run([](TestHost& h) { EXPECT_EQ(h.Connect(), 6); });
    EXPECT_EQ(app.link().PartnerWindow(), host.link().OwnWindow());

    // Before the data exchange is open every command is answered 1.
    host.Run([](TestHost& h) { EXPECT_EQ(h.Send(MIX_GET_TIME_RANGE, 0), 1u); });
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(MixLink, CommandsCarryTheirEncodings)
{
    mrvtest::MessageBoxAnswer boxes;
    Connected link;
    link.host.Run(
        [](TestHost& h)
        {
            // The last frame is in the high 16 bits and the first in the low 16: 0x78 is 120 and
            // 0x0005 is 5. GetPartnerTimeSegment takes the same answer apart again.
            EXPECT_EQ(h.Send(MIX_GET_TIME_RANGE, 0), 0x00780005u);
            int first = 0, last = 0;
            EXPECT_TRUE(h.GetPartnerTimeSegment(first, last));
            EXPECT_EQ(first, 5);
            EXPECT_EQ(last, 120);
            // The two calls reach the application as a single 10, not as 8 and 9.
            h.PercentDone(8);
            h.PercentDone(9);
            h.Send(MIX_SET_SUS_UNITS, 50);
            // The command's parameter is the bit pattern of the float, here 1.0f, and not a
            // converted number.
            h.Send(MIX_SET_SUS_SCALE, 0x3F800000);
            // Arrives as three calls: the unit, the scale, then the apply.
            h.SetPartnerSUS(61, 1.0f);
        });
    // User data lies in the exchange; its command is posted.
    link.host.Run([](TestHost& h) { EXPECT_TRUE(h.SendUserData("hello", 5)); });
    // A posted command returns before it is handled, so the test has to wait for it. The commands
    // before it were sent and have been handled by now, so one copy of the record shows
    // everything.
    EXPECT_TRUE(mrvtest::WaitUntil([&] { return !link.app.link().seen().user.empty(); }));
    const TestApp::Seen seen = link.app.link().seen();
    EXPECT_EQ(seen.user, "hello");
    EXPECT_EQ(seen.percent, (std::vector<std::uint32_t>{10}));
    // Units and scale alone are only stored; MIX_SET_SUS applies them.
    const std::string one = "scale " + std::to_string(0x3F800000u);
    EXPECT_EQ(seen.sus, (std::vector<std::string>{"unit 50", one, "unit 61", one, "apply"}));
}

TEST(MixLink, AnUnknownCodeIsAnswered0WithOneBoxPerConnection)
{
    mrvtest::MessageBoxAnswer boxes;
    Connected link;
    link.host.Run(
        [](TestHost& h)
        {
            // The code appears in the box in hexadecimal and in decimal. The second command below
            // is also answered 0 but adds no box, as the first has used up the one box of this
            // connection.
            EXPECT_EQ(h.Send(0xF0005, 7), 0u);
            EXPECT_EQ(h.Send(MIX_OBJECT_C, 0), 0u);
        });
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"message = F0005(983045), code = 7(7)"}));
}

TEST(MixLink, TheHostReadsAnAnimationFromTheApplicationsMapping)
{
    mrvtest::MessageBoxAnswer boxes;
    Connected link;
    link.host.Run(
        [](TestHost& h)
        {
            auto request = std::make_unique<MIX_Object>();
            // The request is a plain MIX_Object that serves only to carry the id, the name and the
            // range of frames.
            request->m_ObjectId = -1;
            request->m_FirstFrame = 3;
            request->m_LastFrame = 5;
            ASSERT_TRUE(h.GetObjectAnim(MIX_ObjectEntry(std::move(request), "Light01")));
            ASSERT_TRUE(h.AnimStream());
            MIX_ObjectList list;
            ASSERT_TRUE(list.ExtractFrom(*h.AnimStream()));
            ASSERT_EQ(list.m_ObjPtrArr.size(), 3u);
            for (int k = 0; k < 3; ++k)
            {
                // The entries were written as lights and must come back as lights, so the type has
                // to travel with the data and not only the fields of the base class.
                EXPECT_STREQ(list.m_ObjPtrArr[std::size_t(k)]->m_Object->TypeName(),
                             "MIX_UniLight");
                EXPECT_EQ(list.m_ObjPtrArr[std::size_t(k)]->m_Object->m_FirstFrame, 3 + k);
                EXPECT_STREQ(list.m_ObjPtrArr[std::size_t(k)]->m_Name.get(), "Light01");
            }
        });
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(MixLink, AnAnimationRequestCarriesItsIdAndOneWhosePayloadIsAnothersIsRefused)
{
    mrvtest::MessageBoxAnswer boxes;
    Connected link;
    link.host.Run(
        [](TestHost& h)
        {
            // The payload of request 7, as a late answer may leave it
            // under another request's command.
            const auto write = [&]
            {
                // The same layout that GetObjectAnim's handler expects: the id first, then the
                // entry. Writing it by hand lets the test give the command a different id.
                FileMapStream& s = *h.DataStream();
                s.Seek(0, 0);
                s.WriteInt32(7);
                auto request = std::make_unique<MIX_Object>();
                request->m_FirstFrame = request->m_LastFrame = 4;
                MIX_ObjectEntry(std::move(request), "Light01").WriteTo(s);
            };
            write();
            // The command says 8 and the payload says 7, so the application refuses with 1 before
            // its handler can answer.
            EXPECT_EQ(h.Send(MIX_GET_OBJECT_ANIM, 8), 1u);
            // The payload is written afresh, so the second attempt does not depend on what the
            // refused one left in the exchange.
            write();
            ASSERT_EQ(h.Send(MIX_GET_OBJECT_ANIM, 7), 0u);
            // The answer goes with its request's id.
            std::int32_t id = 0, size = 0;
            h.DataStream()->Seek(0, 0);
            ASSERT_TRUE(h.DataStream()->ReadInt32(id) && h.DataStream()->ReadInt32(size));
            EXPECT_EQ(id, 7);
            EXPECT_EQ(size, 4096);
        });
    EXPECT_EQ(boxes.count(), 0u);
}

/// Hands the application a WM_COPYDATA of the host's making.
LRESULT CopyData(LinkThread<TestHost>& host, HWND app, ULONG_PTR size, const char* name,
                 DWORD count)
{
    // 99 is neither of the answers 0 and 1 that the tests expect, so it cannot pass for one of
    // them.
    LRESULT answer = 99;
    host.Run(
        [&](TestHost& h)
        {
            // The claimed size of the exchange travels in dwData, and the name with its byte count
            // as the copied data. The cast is there because lpData is not const.
            COPYDATASTRUCT cd{size, count, const_cast<char*>(name)};
            DWORD_PTR r = 99;
            SendMessageTimeoutA(app, WM_COPYDATA, WPARAM(h.OwnWindow()), LPARAM(&cd), SMTO_BLOCK,
                                2000, &r);
            answer = LRESULT(r);
        });
    return answer;
}

TEST(MixLink, AHostileDataExchangeIsRefusedOrKeptWithinItsMapping)
{
    mrvtest::MessageBoxAnswer boxes;
    Connected link;
    HWND app = link.app.link().OwnWindow();
    // Far more than the mapping holds: the mapping is used at its size.
    EXPECT_EQ(CopyData(link.host, app, 0xFFFFFFF0u, kDataExchangeName, 16), 0);
    // The exchange is reopened at its real size. The claimed size was close to 4 GB, and trusting
    // it would let reads and writes run past the end of the view.
    ASSERT_TRUE(link.app.link().DataStream());
    EXPECT_EQ(link.app.link().DataStream()->Size(), kDataExchangeSize);
    link.host.Run([](TestHost& h) { EXPECT_EQ(h.Send(MIX_GET_TIME_RANGE, 0), 0x00780005u); });

    // The byte counts in the table include the terminating null, so the 12 letters of
    // "SomebodyElse" give 13. These four bytes have none, and reading them as a string would run
    // on past the data.
    const char unterminated[4] = {'M', 'R', 'V', '_'};
    struct Case
    {
        const char* what;
        ULONG_PTR size;
        const char* name;
        DWORD count;
    } cases[] = {
        {"a name of another program", kDataExchangeSize, "SomebodyElse", 13},
        {"a name without its end", kDataExchangeSize, unterminated, 4},
        {"a size of 0", 0, kDataExchangeName, 16},
        {"a mapping that is not there", kDataExchangeSize, "MRV_MAX_Nothing", 16},
    };
    for (const Case& c : cases)
    {
        boxes.clear();
        EXPECT_EQ(CopyData(link.host, app, c.size, c.name, c.count), 1) << c.what;
        EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Data exchange stream error"}))
            << c.what;
        // A refused offer also closes the exchange that was open before it. From the second case
        // on there is none left to close, and the check shows that no new one was opened.
        EXPECT_FALSE(link.app.link().DataStream()) << c.what;
    }
}

TEST(MixLink, APartnerThatStopsAnsweringIsDroppedAfterTheDeadline)
{
    mrvtest::MessageBoxAnswer boxes;
    // Declared before the link, so it still exists while the application's thread may be waiting
    // on it.
    mrvtest::Latch release;
    Connected link;
    link.app.link().hang = &release;
    link.host.Run(
        [](TestHost& h)
        {
            // 100 milliseconds in place of LinkThread's 2000 keeps the test short.
            h.SetDeadline(100);
            // A command that times out returns 0, the same number as some real answers, so the
            // dropped partner shows only in PartnerWindow().
            EXPECT_EQ(h.Send(MIX_GET_TIME_RANGE, 0), 0u);
            EXPECT_FALSE(h.PartnerWindow());
            EXPECT_FALSE(h.DataStream());
            // With the partner gone, a further call fails at once and does not wait for the
            // deadline again.
            EXPECT_FALSE(h.SetObjectAnim(MIX_ObjectEntry(std::make_unique<MIX_Object>(), "x")));
        });
    // Must come before the link is destroyed: the destructor joins the application's thread, which
    // cannot leave its message loop while the handler is still waiting.
    release.open();
    link.app.link().hang = nullptr;
}
} // namespace
