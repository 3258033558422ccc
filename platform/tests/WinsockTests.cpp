// Windows Sockets over loopback connections: the calls, their Winsock
// errors, the waits with deadlines, and who holds a connection's other end.
#include "platform/winsock2.h"

#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace
{
class Winsock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0);
        EXPECT_EQ(data.wVersion, MAKEWORD(2, 0));
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ASSERT_NE(listener, INVALID_SOCKET);
        sockaddr_in address = Loopback(0);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        int length = sizeof address;
        ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port = ntohs(address.sin_port);
        ASSERT_EQ(listen(listener, 5), 0);
    }
    void TearDown() override
    {
        closesocket(listener);
        EXPECT_EQ(WSACleanup(), 0);
    }

    static sockaddr_in Loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<unsigned short>(port));
        address.sin_addr.s_addr = std::uint32_t(inet_addr("127.0.0.1"));
        return address;
    }

    /// A connected pair: ours and the one the listener accepted.
    void Connect(SOCKET& client, SOCKET& served)
    {
        client = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(port);
        ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        served = accept(listener, nullptr, nullptr);
        ASSERT_NE(served, INVALID_SOCKET);
    }

    SOCKET listener = INVALID_SOCKET;
    int port = 0;
};

TEST_F(Winsock, CarriesBytesBothWaysAndTellsTheEnd)
{
    SOCKET client, served;
    Connect(client, served);
    EXPECT_EQ(send(client, "hello", 5, 0), 5);
    char got[8] = {};
    EXPECT_EQ(recv(served, got, sizeof got, 0), 5);
    EXPECT_STREQ(got, "hello");
    EXPECT_EQ(shutdown(client, SD_SEND), 0);
    EXPECT_EQ(recv(served, got, sizeof got, 0), 0);
    closesocket(client);
    // Sending to a peer that has gone fails without a signal.
    int result = 0;
    for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i)
        result = send(served, "x", 1, 0);
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    closesocket(served);
}

TEST_F(Winsock, GivesWinsockErrors)
{
    SOCKET refused = socket(AF_INET, SOCK_STREAM, 0);
    SOCKET probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in free = Loopback(0);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&free), sizeof free), 0);
    int length = sizeof free;
    getsockname(probe, reinterpret_cast<sockaddr*>(&free), &length);
    closesocket(probe);
    EXPECT_EQ(connect(refused, reinterpret_cast<sockaddr*>(&free), sizeof free), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(refused);

    SOCKET second = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in taken = Loopback(port);
    EXPECT_EQ(bind(second, reinterpret_cast<sockaddr*>(&taken), sizeof taken), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
    closesocket(second);

    char name[2];
    EXPECT_EQ(gethostname(name, int(sizeof name)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    char whole[256];
    EXPECT_EQ(gethostname(whole, int(sizeof whole)), 0);
    EXPECT_EQ(inet_addr("300.1.1.1"), INADDR_NONE);
    in_addr loopback{std::uint32_t(inet_addr("127.0.0.1"))};
    EXPECT_STREQ(inet_ntoa(loopback), "127.0.0.1");
    hostent* local = gethostbyname("127.0.0.1");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(std::memcmp(local->h_addr_list[0], &loopback, sizeof loopback), 0);
}

TEST_F(Winsock, EndsAWaitAtItsDeadlineAndWakesAWaiterWhenClosed)
{
    SOCKET client, served;
    Connect(client, served);
    const DWORD deadline = 50;
    ASSERT_EQ(setsockopt(served, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&deadline),
                         sizeof deadline),
              0);
    char byte;
    EXPECT_EQ(recv(served, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);

    const DWORD forever = 0;
    setsockopt(served, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&forever),
               sizeof forever);
    int got = 1;
    std::thread waiter([&] { got = recv(served, &byte, 1, 0); });
    shutdown(served, SD_BOTH);
    waiter.join();
    EXPECT_LE(got, 0);
    closesocket(served);
    closesocket(client);
}

TEST_F(Winsock, SendsWithoutWaitingWhatTheConnectionTakesAtOnce)
{
    SOCKET client, served;
    Connect(client, served);
    // Whatever the send wait, a peer that reads nothing fills the
    // connection and the next send takes nothing at once.
    const DWORD forever = 0;
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&forever),
               sizeof forever);
    std::string piece(65536, 'p');
    std::size_t sent = 0;
    int result = 0;
    for (int i = 0; i < 10000 && result != SOCKET_ERROR; ++i)
    {
        for (std::size_t k = 0; k < piece.size(); ++k)
            piece[k] = char('a' + (sent + k) % 26);
        result = MrvSendWithoutWaiting(client, piece.data(), int(piece.size()));
        if (result > 0)
            sent += std::size_t(result);
    }
    ASSERT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    ASSERT_GT(sent, 0u);
    // Every byte taken arrives, in order.
    shutdown(client, SD_SEND);
    std::size_t got = 0;
    bool inOrder = true;
    char bytes[65536];
    for (int n; (n = recv(served, bytes, int(sizeof bytes), 0)) > 0;)
        for (int k = 0; k < n; ++k, ++got)
            inOrder = inOrder && bytes[k] == char('a' + got % 26);
    EXPECT_EQ(got, sent);
    EXPECT_TRUE(inOrder);
    // A connection its peer has left fails as send does.
    closesocket(served);
    result = 0;
    for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i)
        result = MrvSendWithoutWaiting(client, "x", 1);
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_NE(WSAGetLastError(), WSAEWOULDBLOCK);
    closesocket(client);
}

TEST_F(Winsock, NamesTheUserAndProcessAtTheOtherEnd)
{
    SOCKET client, served;
    Connect(client, served);
    DWORD user = ~0u, process = 0;
    ASSERT_TRUE(MrvLoopbackPeerOwner(served, &user, &process));
    EXPECT_EQ(user, MrvCurrentUserId());
    EXPECT_EQ(process, GetCurrentProcessId());
    EXPECT_TRUE(MrvLoopbackPeerIsThisUser(served));
    closesocket(served);
    closesocket(client);
}
} // namespace
