// A connection of the socket link as its framing's transport: messages
// read through what it reads ahead, however their bytes come, and the
// waits of a bound, which the socket keeps from one transfer to the next.
#include "hostlink/client/SocketTransport.h"
#include "hostlink/comm/protocol/Payloads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

/// Both ends of one loopback connection.
struct Loopback
{
    SOCKET writer = INVALID_SOCKET;
    SOCKET reader = INVALID_SOCKET;
    Loopback() { EXPECT_TRUE(hostlink::ConnectOnLoopback(writer, reader)); }
    ~Loopback()
    {
        closesocket(writer);
        closesocket(reader);
    }
};

/// The bytes of a message of the record.
std::vector<std::uint8_t> Framed(const comm::CStreamable& record)
{
    comm::CMemoryTransport wire;
    comm::WriteMessage(wire, record);
    return wire.Written();
}

comm::CEnumConnectionsRequest Request(const std::string& session)
{
    comm::CEnumConnectionsRequest request;
    request.session = session;
    return request;
}

TEST(LinkSocketTransport, ReadsMessagesWholeThroughWhatItReadsAheadHoweverTheyCome)
{
    // Small messages, one of many chunks and one word beside them, sent in
    // pieces of every size across the read-ahead's edges.
    const std::vector<std::string> sessions = {"a", std::string(70000, 's'), "b",
                                               std::string(5000, 'm'), ""};
    std::vector<std::uint8_t> bytes;
    for (const std::string& s : sessions)
    {
        const std::vector<std::uint8_t> message = Framed(Request(s));
        bytes.insert(bytes.end(), message.begin(), message.end());
    }
    const std::uint8_t word[4] = {7, 0, 0, 0};
    bytes.insert(bytes.end(), word, word + 4);
    for (const std::size_t piece :
         {std::size_t(1), std::size_t(5), std::size_t(4095), std::size_t(4097), bytes.size()})
    {
        SCOPED_TRACE(piece);
        Loopback pair;
        std::thread sender(
            [&]
            {
                for (std::size_t at = 0; at < bytes.size(); at += piece)
                {
                    const int n = int(std::min(piece, bytes.size() - at));
                    for (int sent = 0; sent < n;)
                    {
                        const int s = send(pair.writer,
                                           reinterpret_cast<const char*>(bytes.data() + at) + sent,
                                           n - sent, 0);
                        if (s <= 0)
                            return;
                        sent += s;
                    }
                }
                shutdown(pair.writer, SD_SEND);
            });
        hostlink::CSocketTransport in(pair.reader);
        in.ReadAhead();
        for (const std::string& s : sessions)
        {
            comm::CEnumConnectionsRequest got;
            ASSERT_TRUE(comm::ReadMessage(in, got));
            EXPECT_EQ(got.session, s);
        }
        std::int32_t code = 0;
        EXPECT_TRUE(comm::ReadCodeWord(in, code));
        EXPECT_EQ(code, 7);
        // Then the end, told as the end.
        EXPECT_FALSE(comm::ReadCodeWord(in, code));
        EXPECT_EQ(in.LastError(), 0);
        sender.join();
    }
}

TEST(LinkSocketTransport, AWaitOutsideABoundIsNotCutByTheBoundBeforeIt)
{
    Loopback pair;
    hostlink::CSocketTransport in(pair.reader);
    ASSERT_TRUE(in.SetReadDeadline(0));
    const std::uint32_t bound = 50;
    ASSERT_EQ(send(pair.writer, "x", 1, 0), 1);
    in.BoundTransfer(bound, 0);
    char byte = 0;
    ASSERT_TRUE(in.ReadExactly(&byte, 1));
    in.EndBound();
    // The next byte comes well after the bound would have ended, or as
    // soon as the wait for it ends.
    std::mutex lock;
    std::condition_variable changed;
    bool ended = false;
    std::thread sender(
        [&]
        {
            std::unique_lock<std::mutex> l(lock);
            changed.wait_for(l, std::chrono::milliseconds(6 * bound), [&] { return ended; });
            send(pair.writer, "y", 1, 0);
        });
    const bool read = in.ReadExactly(&byte, 1);
    {
        std::lock_guard<std::mutex> l(lock);
        ended = true;
    }
    changed.notify_all();
    sender.join();
    EXPECT_TRUE(read) << "error " << in.LastError();
    EXPECT_EQ(byte, 'y');
}

TEST(LinkSocketTransport, ABoundLastsAsLongAsItsBytesEarnThoughTheWaitWasArmedBefore)
{
    Loopback pair;
    hostlink::CSocketTransport in(pair.reader);
    // 30 ms and a second for every 1,000 bytes: the 1,000 bytes that came
    // make it 1,030 ms, though the wait was armed for 30 before they came.
    const std::uint32_t bound = 30, rate = 1000;
    const std::string thousand(rate, 't');
    ASSERT_EQ(send(pair.writer, thousand.data(), int(thousand.size()), 0), int(rate));
    const auto start = Clock::now();
    in.BoundTransfer(bound, rate);
    std::vector<char> got(rate);
    ASSERT_TRUE(in.ReadExactly(got.data(), got.size()));
    char byte = 0;
    EXPECT_FALSE(in.ReadExactly(&byte, 1));
    const auto waited = Clock::now() - start;
    EXPECT_EQ(in.LastError(), WSAETIMEDOUT);
    EXPECT_GE(waited, std::chrono::milliseconds(bound + 1000 - 20));
    EXPECT_LT(waited, std::chrono::milliseconds(bound + 1000 + 5000));
    in.EndBound();
    // A bound after it has its own wait.
    const auto again = Clock::now();
    in.BoundTransfer(bound, 0);
    EXPECT_FALSE(in.ReadExactly(&byte, 1));
    EXPECT_EQ(in.LastError(), WSAETIMEDOUT);
    EXPECT_LT(Clock::now() - again, std::chrono::milliseconds(bound + 1000));
}
} // namespace
