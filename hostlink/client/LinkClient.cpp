// The shared link client: connection, requests, detaches and the reader
// of notifications.
#include "hostlink/client/LinkClient.h"

#include "hostlink/comm/protocol/Payloads.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hostlink
{
namespace
{
constexpr const char* kLocalHost = "LOCAL_HOST";
/// How long a detach waits for the server to close the pair.
constexpr std::uint32_t kDetachPause = 30;
/// Addresses of this machine.
constexpr const char* kLoopbackNet = "127.";

SOCKET OpenConnection(const sockaddr_in& address, std::uint32_t deadline)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        throw CSockException(s, WSAGetLastError());
    // A listener that takes no connection holds the connect no longer.
    const DWORD wait = deadline;
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    {
        const int error = WSAGetLastError();
        closesocket(s);
        throw CSockException(s, error);
    }
    const DWORD none = 0, on = 1;
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&none), sizeof none);
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    return s;
}

std::string StrangerWords(DWORD user, int port)
{
    char name[256] = {};
    if (!MrvUserName(user, name, DWORD(sizeof name)))
        std::snprintf(name, sizeof name, "%lu", static_cast<unsigned long>(user));
    return "Another program of user " + std::string(name) + " holds port " + std::to_string(port) +
           "; the password was not sent.";
}
} // namespace

CStrangerServer::CStrangerServer(SOCKET socket, DWORD user, int port)
    : CSockException(socket, WSAEACCES, StrangerWords(user, port)), m_user(user)
{
}

void CheckServerOwner(SOCKET connection, int port)
{
    DWORD user = 0;
    if (!MrvLoopbackPeerOwner(connection, &user, nullptr))
        throw CSockException(connection, WSAEACCES,
                             "Who holds port " + std::to_string(port) +
                                 " cannot be found; the password was not sent.");
    if (user != MrvCurrentUserId())
        throw CStrangerServer(connection, user, port);
}

bool ResolveLinkHost(std::string& host, std::string& address)
{
    if (host.empty() || host == kLocalHost || host == "local_host" || host == comm::kLinkAddress)
    {
        host = kLocalHost;
        address = comm::kLinkAddress;
        return true;
    }
    if (!StartupSockets())
        return false;
    hostent* found = gethostbyname(host.c_str());
    if (!found || !found->h_addr_list[0])
        return false;
    in_addr first;
    std::memcpy(&first, found->h_addr_list[0], sizeof first);
    address = inet_ntoa(first);
    return true;
}

std::pair<SOCKET, SOCKET> OpenLinkSockets(const std::string& dotted, int port,
                                          std::uint32_t deadline)
{
    if (!SocketsStarted())
        throw CSockException(0, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(port));
    address.sin_addr.s_addr = std::uint32_t(inet_addr(dotted.c_str()));
    SOCKET call = OpenConnection(address, deadline);
    try
    {
        return {call, OpenConnection(address, deadline)};
    }
    catch (...)
    {
        closesocket(call);
        throw;
    }
}

std::string MachineName()
{
    char name[256] = {};
    if (!StartupSockets() || gethostname(name, int(sizeof name)) != 0)
        return std::string();
    return name;
}

int LinkServerPort()
{
    constexpr long kHighestPort = 65535;
    const char* text = std::getenv("MRV_LINK_PORT");
    if (!text || !*text)
        return comm::kLinkPort;
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    return *end == '\0' && port >= 1 && port <= kHighestPort ? int(port) : comm::kLinkPort;
}

CLinkClient::~CLinkClient()
{
    Disconnect();
}

bool CLinkClient::Connect(const std::string& host, int port)
{
    if (!StartupSockets())
        throw CSockException(0, 0);
    {
        // A pair the server ended is let go; a live one stays.
        std::lock_guard<std::mutex> lock(m_stateLock);
        if (m_state.connected && m_reading)
            return false;
    }
    std::string name = host, dotted;
    if (!ResolveLinkHost(name, dotted))
        return false;
    const bool local = dotted.rfind(kLoopbackNet, 0) == 0;
    if (!local)
        m_handlers.WriteLog("the link goes to " + name + " (" + dotted +
                            "): its session password travels unencrypted");
    Disconnect();
    const auto [request, reply] = OpenLinkSockets(dotted, port, m_deadlines.connect);
    // On this machine the server is a program of this user: no password
    // goes to another's.
    try
    {
        if (local)
            CheckServerOwner(request, port);
    }
    catch (const CSockException& e)
    {
        m_handlers.WriteLog(e.what());
        closesocket(request);
        closesocket(reply);
        throw;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::lock_guard<std::mutex> state(m_stateLock);
    m_request = CSocketTransport(request);
    m_reply = CSocketTransport(reply);
    m_reply.ReadAhead(); // replies are read by it alone
    m_state.host = dotted;
    m_state.port = port;
    m_state.connected = true;
    m_state.lastReturnCode = comm::kOk;
    m_state.uiAttached = m_state.attachedAsClient = false;
    m_reading = true;
    m_reader = std::thread([this] { ReadNotifications(); });
    return true;
}

void CLinkClient::ReadNotifications()
{
    // The reader's own ends of the pair: the asking thread's requests use
    // the same sockets in the other directions.
    CSocketTransport request, reply;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        request = CSocketTransport(m_request.Socket());
        request.ReadAhead(); // notifications are read by it alone
        reply = CSocketTransport(m_reply.Socket());
    }
    bool understood = true;
    for (;;)
    {
        std::int32_t code = 0;
        if (!comm::ReadCodeWord(request, code))
            break;
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        try
        {
            understood = m_handlers.Dispatch(request, reply, code);
        }
        catch (const comm::ETransportEnded&)
        {
            break;
        }
        if (!understood)
            break;
    }
    // An unknown code or a refused message: no peer waits for an answer
    // that will not come.
    if (!understood)
    {
        shutdown(request.Socket(), SD_BOTH);
        shutdown(reply.Socket(), SD_BOTH);
    }
    std::lock_guard<std::mutex> state(m_stateLock);
    m_reading = false;
}

void CLinkClient::SetLastReturnCode(std::int32_t code, int socketError)
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_state.lastReturnCode = code;
    m_state.lastSocketError = socketError;
}

bool CLinkClient::Reading() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_reading;
}

SOCKET CLinkClient::CallSocket() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_request.Socket();
}

SOCKET CLinkClient::AnswerSocket() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_reply.Socket();
}

CClientState CLinkClient::State() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    CClientState state = m_state;
    state.reading = m_reading;
    state.replyDeferred = m_handlers.OwedAnswer() != 0;
    return state;
}

bool CLinkClient::SendOwed(std::int32_t code, bool succeeded, const comm::CStreamable* answer)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_handlers.OwedAnswer() != code)
        return false;
    CSocketTransport reply(m_reply.Socket());
    return m_handlers.SendOwedAnswer(reply, code, succeeded, answer);
}

void CLinkClient::WithLinkLock(const std::function<void()>& work)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    work();
}

bool CLinkClient::ReplyRenderZBuffer(const comm::CZBuffer* buffer)
{
    return SendOwed(comm::kRenderZBuffer, buffer != nullptr, buffer);
}

bool CLinkClient::ReplyRenderABuffer(const comm::CABuffer* buffer)
{
    return SendOwed(comm::kRenderABuffer, buffer != nullptr, buffer);
}

bool CLinkClient::ReplyRenderShadow(const std::vector<comm::CShadowProjParamSet>& sets)
{
    comm::CShadowSetList list;
    list.sets = sets;
    return SendOwed(comm::kRenderShadow, true, &list);
}

bool CLinkClient::Request(std::int32_t code, std::initializer_list<std::int32_t> operands,
                          std::initializer_list<comm::COutgoingMessage> messages,
                          comm::CReceivedMessages* reply)
{
    std::lock_guard<std::mutex> one(m_requests);
    if (!m_state.connected)
    {
        SetLastReturnCode(comm::kWeirdError);
        return false;
    }
    const bool render = code == comm::kRenderZBuffer || code == comm::kRenderABuffer;
    const std::uint32_t deadline = render ? m_deadlines.render : m_deadlines.reply;
    // The whole request and the whole reply within the deadline, however
    // slowly the server takes or gives them.
    m_request.BoundTransfer(deadline, m_deadlines.rateFloor);
    const bool sent = comm::SendCommand(m_request, code, operands, messages);
    m_request.EndBound();
    if (!sent)
    {
        SetLastReturnCode(m_request.LastError() ? comm::kWeirdError : code, m_request.LastError());
        return false;
    }
    comm::CReceivedMessages received;
    std::int32_t returned = comm::kWeirdError;
    m_reply.BoundTransfer(deadline, m_deadlines.rateFloor);
    const bool read = comm::ReadReply(m_reply, code, returned, received);
    m_reply.EndBound();
    if (!read)
    {
        SetLastReturnCode(comm::kWeirdError, m_reply.LastError());
        return false;
    }
    SetLastReturnCode(returned);
    if (reply)
        *reply = std::move(received);
    return returned == comm::kOk;
}

bool CLinkClient::Send(std::int32_t code, std::initializer_list<comm::COutgoingMessage> messages)
{
    std::lock_guard<std::mutex> one(m_requests);
    m_request.BoundTransfer(m_deadlines.reply, m_deadlines.rateFloor);
    const bool sent = m_state.connected && comm::SendCommand(m_request, code, {}, messages);
    m_request.EndBound();
    SetLastReturnCode(sent ? comm::kOk : comm::kWeirdError);
    return sent;
}

bool CLinkClient::CreateSession(const std::string& session, const std::string& password)
{
    comm::CCreateSessionRequest request;
    request.session = session;
    request.password = password;
    return Request(comm::kCreateSession, {}, {request});
}

bool CLinkClient::AttachClient(const std::string& session, const std::string& password,
                               const std::string& uid)
{
    comm::CAttachClientRequest request;
    request.session = session;
    request.password = password;
    request.computer = m_handlers.ComputerName();
    request.application = m_handlers.ClientName();
    request.uid = uid;
    if (!Request(comm::kAttachClient, {}, {request}))
        return false;
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_state.session = session;
    m_state.password = password;
    m_state.uid = uid;
    m_state.application = request.application;
    m_state.attachedAsClient = true;
    return true;
}

bool CLinkClient::AttachUI(const std::string& session, const std::string& password)
{
    comm::CAttachUIRequest request;
    request.session = session;
    request.password = password;
    if (!Request(comm::kAttachUI, {}, {request}))
        return false;
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_state.session = session;
    m_state.password = password;
    m_state.uiAttached = true;
    return true;
}

bool CLinkClient::Detach(std::int32_t code, bool& flag)
{
    bool sent;
    {
        std::lock_guard<std::mutex> one(m_requests);
        m_request.BoundTransfer(m_deadlines.reply, m_deadlines.rateFloor);
        sent = m_state.connected && comm::SendCommand(m_request, code);
        m_request.EndBound();
    }
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        flag = false;
    }
    SetLastReturnCode(sent ? comm::kOk : comm::kWeirdError);
    ClosePair(sent);
    return sent;
}

bool CLinkClient::DetachClient()
{
    return Detach(comm::kDetachClient, m_state.attachedAsClient);
}

bool CLinkClient::DetachUI()
{
    return Detach(comm::kDetachUI, m_state.uiAttached);
}

void CLinkClient::ClosePair(bool waitForServer)
{
    if (waitForServer)
    {
        // The server closes its ends once it has taken the detach.
        char byte;
        CSocketTransport reply(m_reply.Socket());
        reply.SetReadDeadline(kDetachPause);
        while (reply.ReadExactly(&byte, 1))
        {
        }
    }
    if (m_request.Socket() != INVALID_SOCKET)
        shutdown(m_request.Socket(), SD_BOTH);
    if (m_reply.Socket() != INVALID_SOCKET)
        shutdown(m_reply.Socket(), SD_BOTH);
    if (m_reader.joinable())
        m_reader.join();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::lock_guard<std::mutex> state(m_stateLock);
    if (m_request.Socket() != INVALID_SOCKET)
        closesocket(m_request.Socket());
    if (m_reply.Socket() != INVALID_SOCKET)
        closesocket(m_reply.Socket());
    m_request = CSocketTransport();
    m_reply = CSocketTransport();
    m_state.connected = false;
    m_reading = false;
}

bool CLinkClient::Disconnect()
{
    bool result = true;
    if (m_state.attachedAsClient)
        result = DetachClient();
    if (m_state.uiAttached)
        result = DetachUI();
    if (m_state.connected || m_reader.joinable())
        ClosePair(false);
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_state.uiAttached = m_state.attachedAsClient = false;
    return result;
}
} // namespace hostlink
