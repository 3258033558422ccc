// FakeLinkServer: the application's side of the socket link towards one
// client, for the tests of the link client and of every host plug-in. It
// listens on the loopback address, accepts the client's call connection
// and then its answer connection, answers the session requests with the
// return codes the test gives, sends notifications with blocks built with
// the link library, and reads the client's result codes and answer
// blocks. It keeps a log of the bytes that went each way on each
// connection. Every wait it makes has a bound and fails at its end.
#pragma once

#include "hostlink/comm/protocol/Exchange.h"
#include "platform/winsock2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hostlink::testing
{
/// How long a wait of the fake server lasts at most.
constexpr std::uint32_t kFakeServerWait = 10000;

/// The bytes that went each way on one connection, in order.
struct CByteLog
{
    std::vector<std::uint8_t> fromClient;
    std::vector<std::uint8_t> toClient;
};

class FakeLinkServer
{
public:
    /// Listens on the port; 0 takes a free one (Port).
    explicit FakeLinkServer(int port = 0);
    ~FakeLinkServer();
    FakeLinkServer(const FakeLinkServer&) = delete;
    FakeLinkServer& operator=(const FakeLinkServer&) = delete;

    bool Listening() const { return m_listener != INVALID_SOCKET; }
    int Port() const { return m_port; }

    /// Takes the client's call connection, then its answer connection.
    bool Accept();
    /// Reads one request of the client (its code, operands and blocks) and
    /// answers it with `returnCode` when the code is answered (102, 103,
    /// 105); Detach Client and Detach UI get nothing. False when the
    /// client sent no request it could read.
    bool ServeRequest(std::int32_t returnCode, comm::CReceivedCommand* request = nullptr);

    /// Sends a notification's code word and blocks on the call connection.
    bool Notify(std::int32_t code, const std::vector<comm::COutgoingMessage>& blocks = {});
    /// Sends bytes as they are on the call connection.
    bool SendRaw(const std::vector<std::uint8_t>& bytes);
    /// Reads the client's result code and, after 0, its answer blocks.
    bool ReadAnswer(std::int32_t code, std::int32_t& result, comm::CReceivedMessages& answer);
    /// Reads exactly `n` bytes from the answer connection.
    bool ReadAnswerBytes(std::size_t n, std::vector<std::uint8_t>& bytes);

    /// Whether the client closed its call and its answer connection,
    /// reading what it still sent until then.
    bool ClientClosedBoth();
    /// Closes both connections, as a server that goes away.
    void Close();

    const CByteLog& CallLog() const;
    const CByteLog& AnswerLog() const;

private:
    class Connection;
    SOCKET m_listener = INVALID_SOCKET;
    int m_port = 0;
    std::unique_ptr<Connection> m_call;
    std::unique_ptr<Connection> m_answer;
};
} // namespace hostlink::testing
