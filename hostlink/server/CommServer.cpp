// The link server's listener, table, threads and dispatch.
#include "hostlink/server/CommServer.h"

#include "hostlink/comm/protocol/LinkCodes.h"

#include <algorithm>

namespace hostlink
{
namespace
{
/// How often the accept thread looks at its pending connections and at
/// the stop flag.
constexpr DWORD kAcceptTick = 100;

/// Connections the system keeps for the accept thread. Beyond them a
/// client's connection is refused for a while and comes again later, so a
/// burst of clients (more than the link's backlog of 5 connections) could
/// see a client's reply connection taken before its request connection.
constexpr int kBacklog = 128;

/// A pending connection whose process was not looked up yet.
constexpr DWORD kProcessNotLookedUp = ~DWORD(0);

/// The process at the other end; 0 when it cannot be seen.
DWORD ProcessOf(SOCKET s)
{
    DWORD user = 0, process = 0;
    return MrvLoopbackPeerOwner(s, &user, &process) ? process : 0;
}

bool IsSessionCommand(std::int32_t code)
{
    return code >= comm::kGetSessionList && code <= comm::kDetachUI;
}
} // namespace

CCommServer::CCommServer(const CServerSettings& settings, LogLine log)
    : m_settings(settings), m_log(std::move(log))
{
    m_limits.largestMessage = settings.largestMessage;
}

CCommServer::~CCommServer()
{
    Stop();
}

void CCommServer::Log(const std::string& line)
{
    if (m_log)
        m_log(line);
}

bool CCommServer::Open(int* error)
{
    int port = m_settings.port;
    m_listener = ListenOnLoopback(port, kBacklog, error);
    if (m_listener == INVALID_SOCKET)
        return false;
    m_port = port;
    m_host = comm::kLinkAddress;
    const DWORD tick = kAcceptTick;
    if (setsockopt(m_listener, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&tick),
                   sizeof tick) != 0)
    {
        if (error)
            *error = WSAGetLastError();
        closesocket(m_listener);
        m_listener = INVALID_SOCKET;
        return false;
    }
    m_stopping = false;
    m_accept = std::thread([this] { AcceptConnections(); });
    return true;
}

void CCommServer::Stop()
{
    if (!m_accept.joinable())
        return;
    m_stopping = true;
    m_accept.join(); // it ends within a tick
    for (Pending& p : m_pending)
        closesocket(p.socket);
    m_pending.clear();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (int i = 1; i <= comm::kMostClients; ++i)
            if (m_table[i].used)
                ShutDownEntry(i);
    }
    // Each reader sees its connection end, frees its entry and ends.
    for (int i = 1; i <= comm::kMostClients; ++i)
    {
        std::thread reader;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            reader = std::move(m_table[i].reader);
        }
        if (reader.joinable())
            reader.join();
    }
    JoinFinished();
    closesocket(m_listener);
    m_listener = INVALID_SOCKET;
    std::lock_guard<std::mutex> lock(m_lock);
    m_registry = CSessionRegistry();
}

void CCommServer::JoinFinished()
{
    std::vector<std::thread> finished;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        finished.swap(m_finished);
    }
    for (std::thread& t : finished)
        t.join();
}

void CCommServer::AcceptConnections()
{
    while (!m_stopping)
    {
        JoinFinished();
        ClosePendingPastDeadline();
        SOCKET s = accept(m_listener, nullptr, nullptr);
        if (s == INVALID_SOCKET)
        {
            if (WSAGetLastError() == WSAETIMEDOUT || WSAGetLastError() == WSAEINTR)
                continue;
            Log("The listener failed with socket error " + std::to_string(WSAGetLastError()));
            break;
        }
        TakeConnection(s);
    }
}

void CCommServer::TakeConnection(SOCKET s)
{
    DWORD user = 0;
    if (!MrvLoopbackPeerOwner(s, &user, nullptr))
    {
        Log("A connection whose owner could not be found was closed");
        closesocket(s);
        return;
    }
    if (user != MrvCurrentUserId())
    {
        Log("A connection of another user (" + std::to_string(user) + ") was closed");
        closesocket(s);
        return;
    }
    const DWORD on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    SetSocketDeadline(s, m_settings.requestDeadline);
    std::lock_guard<std::mutex> lock(m_lock);
    // The reply connection of the oldest pending one of the same process;
    // processes are looked up only when a connection is pending.
    auto partner = m_pending.end();
    if (!m_pending.empty())
    {
        const DWORD process = ProcessOf(s);
        partner = std::find_if(m_pending.begin(), m_pending.end(),
                               [&](Pending& p)
                               {
                                   if (p.process == kProcessNotLookedUp)
                                       p.process = ProcessOf(p.socket);
                                   return p.process == process;
                               });
    }
    if (partner == m_pending.end())
    {
        m_pending.push_back(Pending{s, kProcessNotLookedUp, std::chrono::steady_clock::now()});
        return;
    }
    const SOCKET request = partner->socket;
    m_pending.erase(partner);
    int free = 0;
    for (int i = 1; i <= comm::kMostClients && !free; ++i)
        if (!m_table[i].used && !m_table[i].reader.joinable())
            free = i;
    if (!free)
    {
        Log("A client was refused: every entry is in use");
        closesocket(request);
        closesocket(s);
        return;
    }
    Entry& entry = m_table[free];
    entry.request = CSocketTransport(request);
    entry.reply = CSocketTransport(s);
    entry.used = true;
    entry.ended = false;
    entry.reader = std::thread([this, free] { ReadRequests(free); });
}

void CCommServer::ClosePendingPastDeadline()
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto now = std::chrono::steady_clock::now();
    const auto deadline = std::chrono::milliseconds(m_settings.pairingDeadline);
    for (auto p = m_pending.begin(); p != m_pending.end();)
    {
        if (now - p->since < deadline)
        {
            ++p;
            continue;
        }
        Log("A connection without its reply connection was closed");
        closesocket(p->socket);
        p = m_pending.erase(p);
    }
}

void CCommServer::ReadRequests(int entry)
{
    CSocketTransport connection;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        connection = m_table[entry].request;
    }
    for (;;)
    {
        // An idle client may wait as long as it likes for its next request.
        connection.SetReadDeadline(0);
        std::int32_t code = 0;
        if (!comm::ReadCodeWord(connection, code))
            break;
        connection.SetReadDeadline(m_settings.requestDeadline);
        std::lock_guard<std::mutex> lock(m_lock);
        bool goOn = false;
        try
        {
            goOn = Dispatch(entry, code);
        }
        catch (const std::exception& e)
        {
            // The server goes on; the requester gets 1 where a code comes back.
            Log(std::string("A request failed: ") + e.what());
            const comm::LinkCodeRow* row = comm::FindLinkCode(code);
            goOn = row && row->command.answered &&
                   comm::WriteCodeWord(m_table[entry].reply, comm::kWeirdError);
        }
        if (!goOn || m_table[entry].ended)
            break;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    FreeEntry(entry);
}

void CCommServer::ShutDownEntry(int entry)
{
    Entry& e = m_table[entry];
    if (!e.used)
        return;
    e.ended = true;
    shutdown(e.request.Socket(), SD_BOTH);
    shutdown(e.reply.Socket(), SD_BOTH);
}

void CCommServer::FreeEntry(int entry)
{
    Entry& e = m_table[entry];
    if (!e.used)
        return;
    const std::int32_t cookie = CookieOf(entry);
    std::int32_t ui = 0;
    const bool hadUI =
        m_registry.UIForClient(cookie, ui) == RegistryResult::kOk && ui != cookie && ui != 0;
    if (m_registry.DetachClient(cookie) == RegistryResult::kOk && hadUI)
        NotifySessionChanged(ui);
    m_registry.DetachUI(cookie);
    closesocket(e.request.Socket());
    closesocket(e.reply.Socket());
    e.request = CSocketTransport();
    e.reply = CSocketTransport();
    e.used = false;
    e.ended = false;
    if (e.reader.joinable())
        m_finished.push_back(std::move(e.reader));
}

int CCommServer::EntryOf(std::int32_t cookie) const
{
    for (int i = 1; i <= comm::kMostClients; ++i)
        if (m_table[i].used && !m_table[i].ended && CookieOf(i) == cookie)
            return i;
    return -1;
}

int CCommServer::TargetOf(int requester, std::int32_t cookie) const
{
    const CSession* session = m_registry.SessionOf(CookieOf(requester));
    if (!session || !CSessionRegistry::IsClientOf(*session, cookie))
        return -1;
    return EntryOf(cookie);
}

int CCommServer::ClientCount(const std::string& session)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<CClientEntry> clients;
    return m_registry.Enumerate(session, clients) == RegistryResult::kOk ? int(clients.size()) : 0;
}

int CCommServer::PairCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return int(std::count_if(std::begin(m_table), std::end(m_table),
                             [](const Entry& e) { return e.used; }));
}

int CCommServer::PendingCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return int(m_pending.size());
}

bool CCommServer::ReadRequest(int entry, std::int32_t code, comm::CReceivedCommand& command)
{
    const comm::LinkCodeRow* row = comm::FindLinkCode(code);
    command = comm::CReceivedCommand();
    command.code = code;
    CSocketTransport& connection = m_table[entry].request;
    for (int i = 0; i < row->command.operands; ++i)
    {
        std::int32_t operand = 0;
        if (!comm::ReadCodeWord(connection, operand))
            return false;
        command.operands.push_back(operand);
    }
    for (int i = 0; i < row->command.messages; ++i)
    {
        std::string error;
        command.messages.push_back(comm::ReadMessage(connection, m_limits, &error));
        if (!command.messages.back())
        {
            Log("A request " + std::to_string(code) + " could not be read: " + error);
            return false;
        }
    }
    return true;
}

bool CCommServer::Dispatch(int entry, std::int32_t code)
{
    if (!comm::IsCommand(code))
    {
        Log("A client sent the unknown code " + std::to_string(code) + " and was closed");
        return false;
    }
    comm::CReceivedCommand command;
    if (!ReadRequest(entry, code, command))
        return false;
    const std::int32_t cookie = CookieOf(entry);
    const bool attached = m_registry.SessionOf(cookie) != nullptr;
    if (!IsSessionCommand(code) && !attached)
    {
        // Relays are served only for a client or UI of a session.
        return code == comm::kSetKeyFrameCommand ||
               comm::SendReply(m_table[entry].reply, code, comm::kWeirdError);
    }
    switch (code)
    {
    case comm::kGetSessionList:
        return OnGetSessionList(entry);
    case comm::kEnumConnections:
        return OnEnumConnections(entry, command);
    case comm::kCreateSession:
        return OnCreateSession(entry, command);
    case comm::kAttachClient:
        return OnAttachClient(entry, command);
    case comm::kDetachClient:
        return OnDetachClient(entry);
    case comm::kAttachUI:
        return OnAttachUI(entry, command);
    case comm::kDetachUI:
        return OnDetachUI(entry);
    case comm::kGetObjectList:
        return OnGetObjectList(entry, command);
    case comm::kGetObject:
        return OnGetObject(entry, command);
    case comm::kRemoveObject:
        return OnRemoveObject(entry, command);
    case comm::kCopyObject:
        return OnCopyObject(entry, command);
    case comm::kRenderZBuffer:
    case comm::kRenderABuffer:
        return OnRender(entry, command);
    case comm::kSetKeyFrameCommand:
        return OnSetKeyFrame(entry, command);
    default:
        return false;
    }
}
} // namespace hostlink
