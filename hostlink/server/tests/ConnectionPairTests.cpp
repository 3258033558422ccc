// A client's connection pair in the server: what is queued reaches the
// client whole and in order, whether it went out at once from the thread
// that queued it or later from the pair's writer, and queueing never waits
// on a client that does not read.
#include "hostlink/client/SocketTransport.h"
#include "hostlink/server/ConnectionPair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

/// A connection on loopback: the server's end and the client's.
struct Connection
{
    SOCKET server = INVALID_SOCKET;
    SOCKET client = INVALID_SOCKET;
    Connection() { EXPECT_TRUE(hostlink::ConnectOnLoopback(client, server)); }
};

/// A piece of `size` bytes, each the low byte of `index` plus its place.
hostlink::COutgoing Piece(bool onRequest, std::uint32_t index, std::size_t size)
{
    hostlink::COutgoing piece;
    piece.onRequest = onRequest;
    piece.bytes.resize(size);
    std::memcpy(piece.bytes.data(), &index, sizeof index);
    std::memcpy(piece.bytes.data() + 4, &size, sizeof(std::uint32_t));
    for (std::size_t i = 8; i < size; ++i)
        piece.bytes[i] = std::uint8_t(index + i);
    return piece;
}

constexpr std::uint32_t kQueueingThreads = 2;

/// Reads the pieces of one connection until it ends; false at a piece
/// with other bytes or out of the order its thread queued it in (the
/// threads' indices count up from their number by their count).
bool ReadPieces(SOCKET s, std::vector<std::uint32_t>& indices)
{
    hostlink::CSocketTransport in(s);
    std::uint32_t last[kQueueingThreads] = {};
    for (;;)
    {
        std::uint32_t head[2];
        if (!in.ReadExactly(head, sizeof head))
            return true;
        if (head[1] < 8 || head[1] > (1u << 20))
            return false;
        std::vector<std::uint8_t> rest(head[1] - 8);
        if (!in.ReadExactly(rest.data(), rest.size()))
            return false;
        for (std::size_t i = 0; i < rest.size(); ++i)
            if (rest[i] != std::uint8_t(head[0] + i + 8))
                return false;
        std::uint32_t& before = last[head[0] % kQueueingThreads];
        if (head[0] <= before)
            return false;
        before = head[0];
        indices.push_back(head[0]);
    }
}

TEST(LinkConnectionPair, SendsWhatIsQueuedWholeAndInOrderAtOnceOrByItsWriter)
{
    // Small pieces go out at once until the connections are full, large
    // ones and those behind them by the writer; two threads queue at once
    // while nobody reads, then the client reads it all. Pairs in turn, so
    // that a piece that fills a connection often has another queued behind
    // it while it goes out.
    const std::size_t sizes[] = {12, 600, 20000, 40, 9000, 16384, 16385, 100};
    constexpr int kRounds = 60, kPairs = 8;
    for (int p = 0; p < kPairs; ++p)
    {
        SCOPED_TRACE(p);
        Connection request, reply;
        hostlink::CConnectionPair::Bounds bounds;
        bounds.mostQueued = 1 << 20;
        auto pair = std::make_unique<hostlink::CConnectionPair>(request.server, reply.server,
                                                                bounds, nullptr);
        std::size_t queued[kQueueingThreads] = {};
        std::vector<std::thread> queueing;
        for (std::uint32_t t = 0; t < kQueueingThreads; ++t)
            queueing.emplace_back(
                [&, t]
                {
                    std::uint32_t index = t;
                    for (int round = 0; round < kRounds; ++round)
                        for (const std::size_t size : sizes)
                        {
                            index += kQueueingThreads;
                            queued[t] += pair->Queue(Piece(index % 3 == 0, index, size));
                        }
                });
        for (std::thread& t : queueing)
            t.join();
        std::vector<std::uint32_t> gotRequest, gotReply;
        bool requestsInOrder = false, repliesInOrder = false;
        std::thread readRequests([&] { requestsInOrder = ReadPieces(request.client, gotRequest); });
        std::thread readReplies([&] { repliesInOrder = ReadPieces(reply.client, gotReply); });
        pair->Close(true); // sends what is queued, then shuts both down
        readRequests.join();
        readReplies.join();
        pair.reset();
        closesocket(request.client);
        closesocket(reply.client);
        EXPECT_TRUE(requestsInOrder);
        EXPECT_TRUE(repliesInOrder);
        for (const std::size_t n : queued)
            EXPECT_EQ(n, kRounds * std::size(sizes));
        EXPECT_EQ(gotRequest.size() + gotReply.size(),
                  kQueueingThreads * kRounds * std::size(sizes));
        for (const std::uint32_t i : gotRequest)
            EXPECT_EQ(i % 3, 0u);
        for (const std::uint32_t i : gotReply)
            EXPECT_NE(i % 3, 0u);
    }
}

TEST(LinkConnectionPair, QueuesForAClientThatDoesNotReadWithoutWaiting)
{
    Connection request, reply;
    hostlink::CConnectionPair::Bounds bounds;
    bounds.sendDeadline = 20000;
    bounds.mostQueued = 1 << 20;
    auto pair =
        std::make_unique<hostlink::CConnectionPair>(request.server, reply.server, bounds, nullptr);
    // Far more small pieces than the connection holds: those it does not
    // take at once wait in the queue, none in the queueing thread.
    const auto start = Clock::now();
    for (std::uint32_t i = 1; i <= 20000; ++i)
        ASSERT_TRUE(pair->Queue(Piece(false, i, 1000)));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(bounds.sendDeadline / 2));
    pair->ShutDown();
    pair.reset();
    closesocket(request.client);
    closesocket(reply.client);
}
} // namespace
