// The fake link server of the tests.
#include "hostlink/client/testing/FakeLinkServer.h"

#include "hostlink/client/SocketTransport.h"

namespace hostlink::testing
{
/// One accepted connection as a transport that logs what it carries.
class FakeLinkServer::Connection : public comm::CByteTransport
{
public:
    // The deadline sits on the socket itself, so a client that stays silent makes a read fail
    // after 10,000 ms instead of hanging the test.
    explicit Connection(SOCKET s) : m_socket(s) { SetSocketDeadline(s, kFakeServerWait); }
    ~Connection() override { Close(); }

    bool ReadExactly(void* bytes, std::size_t n) override
    {
        if (!m_socket.ReadExactly(bytes, n))
            return false;
        const auto* at = static_cast<const std::uint8_t*>(bytes);
        // Only a read that got its n bytes is logged; what a failed read had taken so far does not
        // appear in the log.
        log.fromClient.insert(log.fromClient.end(), at, at + n);
        return true;
    }
    bool WriteAll(const void* bytes, std::size_t n) override
    {
        if (!m_socket.WriteAll(bytes, n))
            return false;
        const auto* at = static_cast<const std::uint8_t*>(bytes);
        log.toClient.insert(log.toClient.end(), at, at + n);
        return true;
    }
    /// Reads until the client closes its end; false at an error or the
    /// end of the wait.
    bool ReadToEnd()
    {
        std::uint8_t byte;
        // One byte at a time, because ReadExactly fails unless it gets the full count: with a
        // larger count the last few bytes before the close would be missing from the log.
        while (ReadExactly(&byte, 1))
        {
        }
        return m_socket.LastError() == 0;
    }
    void Close()
    {
        if (m_socket.Socket() != INVALID_SOCKET)
            closesocket(m_socket.Socket());
        // The fresh transport holds INVALID_SOCKET, so a second Close, such as the destructor's
        // after FakeLinkServer::Close, does not close the descriptor again. The log is left as it
        // is.
        m_socket = CSocketTransport();
    }

    CByteLog log;

private:
    CSocketTransport m_socket;
};

FakeLinkServer::FakeLinkServer(int port) : m_port(port)
{
    // m_port goes in by reference: a 0 comes back as the free port that was taken, which Port then
    // reports.
    m_listener = ListenOnLoopback(m_port, comm::kListenBacklog);
    if (m_listener != INVALID_SOCKET)
        SetSocketDeadline(m_listener, kFakeServerWait);
}

FakeLinkServer::~FakeLinkServer()
{
    Close();
    if (m_listener != INVALID_SOCKET)
        closesocket(m_listener);
}

bool FakeLinkServer::Accept()
{
    // Nothing on the wire tells the two connections apart, so the order of arrival decides: the
    // first is the call connection, the second the answer connection. When the second does not
    // come, m_call stays set although the result is false.
    SOCKET call = Listening() ? accept(m_listener, nullptr, nullptr) : INVALID_SOCKET;
    if (call == INVALID_SOCKET)
        return false;
    m_call = std::make_unique<Connection>(call);
    SOCKET answer = accept(m_listener, nullptr, nullptr);
    if (answer == INVALID_SOCKET)
        return false;
    m_answer = std::make_unique<Connection>(answer);
    return true;
}

bool FakeLinkServer::ServeRequest(std::int32_t returnCode, comm::CReceivedCommand* request)
{
    comm::CReceivedCommand read;
    if (!m_call || comm::ReadCommand(*m_call, read) != comm::CommandRead::kRead)
        return false;
    const bool answered = comm::FindLinkCode(read.code)->command.answered;
    // A code without an answer counts as served once it is read, so a detach gives true with
    // nothing written.
    const bool sent = !answered || comm::WriteCodeWord(*m_answer, returnCode);
    // The request is handed out even when writing the return code failed.
    if (request)
        *request = std::move(read);
    return sent;
}

bool FakeLinkServer::Notify(std::int32_t code, const std::vector<comm::COutgoingMessage>& blocks)
{
    if (!m_call || !comm::WriteCodeWord(*m_call, code))
        return false;
    for (const auto& block : blocks)
        if (!block.Send(*m_call, comm::kDefaultChunkSize))
            return false;
    return true;
}

bool FakeLinkServer::SendRaw(const std::vector<std::uint8_t>& bytes)
{
    return m_call && m_call->WriteAll(bytes.data(), bytes.size());
}

bool FakeLinkServer::ReadAnswer(std::int32_t code, std::int32_t& result,
                                comm::CReceivedMessages& answer)
{
    return m_answer && comm::ReadAnswer(*m_answer, code, result, answer);
}

bool FakeLinkServer::ReadAnswerBytes(std::size_t n, std::vector<std::uint8_t>& bytes)
{
    bytes.resize(n);
    return m_answer && m_answer->ReadExactly(bytes.data(), n);
}

bool FakeLinkServer::ClientClosedBoth()
{
    return m_call && m_answer && m_call->ReadToEnd() && m_answer->ReadToEnd();
}

void FakeLinkServer::Close()
{
    if (m_call)
        m_call->Close();
    // The Connection objects stay after their sockets are closed, so CallLog and AnswerLog can
    // still be read.
    if (m_answer)
        m_answer->Close();
}

const CByteLog& FakeLinkServer::CallLog() const
{
    // Shared and empty, so that the returned reference is valid before a client is accepted.
    static const CByteLog none;
    return m_call ? m_call->log : none;
}

const CByteLog& FakeLinkServer::AnswerLog() const
{
    static const CByteLog none;
    return m_answer ? m_answer->log : none;
}
} // namespace hostlink::testing
