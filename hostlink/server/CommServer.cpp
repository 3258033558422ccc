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

bool ChecksPassword(std::int32_t code)
{
    return code == comm::kAttachClient || code == comm::kAttachUI;
}

/// The processes whose wrong passwords the server remembers; beyond them
/// the one with the fewest is forgotten.
constexpr std::size_t kMostGuessingProcesses = 4096;
/// The refusals of pairs logged, a process each.
constexpr std::size_t kMostRefusalsLogged = 256;

std::string ProcessText(DWORD process)
{
    return process ? "process " + std::to_string(process) : "a process that cannot be seen";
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
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    m_accept.join(); // it ends within a tick
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        for (Pending& p : m_pending)
            closesocket(p.socket);
        m_pending.clear();
    }
    for (int i = 1; i <= comm::kMostClients; ++i)
        ShutDownEntry(i);
    // Each reader sees its connection end, frees its entry and ends.
    for (int i = 1; i <= comm::kMostClients; ++i)
    {
        std::thread reader;
        {
            std::lock_guard<std::mutex> lock(m_tableLock);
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
    PublishCounts();
}

void CCommServer::JoinFinished()
{
    std::vector<std::thread> finished;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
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
    // Looked up outside the table lock: it walks the processes. Only this
    // thread changes the pending connections.
    const DWORD process = ProcessOf(s);
    const auto partner = std::find_if(m_pending.begin(), m_pending.end(),
                                      [&](const Pending& p) { return p.process == process; });
    std::lock_guard<std::mutex> lock(m_tableLock);
    // The reply connection of the oldest pending one of the same process.
    if (partner == m_pending.end())
    {
        m_pending.push_back(Pending{s, process, Clock::now()});
        return;
    }
    const SOCKET request = partner->socket;
    m_pending.erase(partner);
    StorePair(request, s, process);
}

void CCommServer::StorePair(SOCKET request, SOCKET reply, DWORD process)
{
    int free = 0, unattached = 0;
    for (int i = 1; i <= comm::kMostClients; ++i)
    {
        const Entry& e = m_table[i];
        if (e.used && !e.attached && e.process == process)
            ++unattached;
        if (!free && !e.used && !e.reader.joinable())
            free = i;
    }
    auto refuse = [&](const std::string& why)
    {
        closesocket(request);
        closesocket(reply);
        // One line a process: a process that keeps trying floods no log.
        if (std::find(m_refusedProcesses.begin(), m_refusedProcesses.end(), process) !=
                m_refusedProcesses.end() ||
            m_refusedProcesses.size() >= kMostRefusalsLogged)
            return;
        m_refusedProcesses.push_back(process);
        Log("A client of " + ProcessText(process) + " was refused: " + why);
    };
    if (unattached >= m_settings.unattachedPairs)
        return refuse("it holds " + std::to_string(unattached) + " pairs not attached");
    if (!free)
        return refuse("every entry is in use");
    Entry& entry = m_table[free];
    entry.request = CSocketTransport(request);
    entry.reply = CSocketTransport(reply);
    entry.request.SetDeadline(m_settings.requestDeadline);
    entry.reply.SetDeadline(m_settings.requestDeadline);
    entry.used = true;
    entry.ended = false;
    entry.attached = false;
    entry.process = process;
    entry.paired = Clock::now();
    entry.reader = std::thread([this, free] { ReadRequests(free); });
}

void CCommServer::ClosePendingPastDeadline()
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    const auto now = Clock::now();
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
    Clock::time_point paired;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        connection = m_table[entry].request;
        paired = m_table[entry].paired;
    }
    const auto attachBy = paired + std::chrono::milliseconds(m_settings.attachDeadline);
    bool attached = false;
    for (;;)
    {
        // An attached client may wait as long as it likes for its next
        // request; one that is not attached only until its deadline.
        std::uint32_t wait = 0;
        if (!attached)
        {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(attachBy - Clock::now()).count();
            if (left <= 0)
            {
                Log("A client that did not attach in time was closed");
                break;
            }
            wait = std::uint32_t(left);
        }
        connection.SetReadDeadline(wait);
        std::int32_t code = 0;
        if (!comm::ReadCodeWord(connection, code))
        {
            if (!attached && connection.LastError() == WSAETIMEDOUT)
                Log("A client that did not attach in time was closed");
            break;
        }
        if (!comm::IsCommand(code))
        {
            Log("A client sent the unknown code " + std::to_string(code) + " and was closed");
            break;
        }
        comm::CReceivedCommand command;
        if (!ReadRequest(connection, code, command))
            break;
        if (ChecksPassword(code) && !WaitForGuess(entry))
            break;
        std::lock_guard<std::mutex> lock(m_lock);
        bool goOn = false;
        Entry& self = m_table[entry];
        self.reply.BoundTransfer(m_settings.requestDeadline, m_settings.rateFloor);
        try
        {
            goOn = Dispatch(entry, command);
        }
        catch (const std::exception& e)
        {
            // The server goes on; the requester gets 1 where a code comes back.
            Log(std::string("A request failed: ") + e.what());
            const comm::LinkCodeRow* row = comm::FindLinkCode(code);
            goOn = row && row->command.answered &&
                   comm::WriteCodeWord(m_table[entry].reply, comm::kWeirdError);
        }
        self.reply.EndBound();
        attached = m_registry.SessionOf(CookieOf(entry)) != nullptr;
        PublishCounts();
        std::lock_guard<std::mutex> table(m_tableLock);
        self.attached = attached;
        if (!goOn || self.ended)
            break;
    }
    if (attached)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        FreeEntry(entry, true);
    }
    else
        FreeEntry(entry, false);
}

bool CCommServer::ReadRequest(CSocketTransport& connection, std::int32_t code,
                              comm::CReceivedCommand& command)
{
    const comm::LinkCodeRow* row = comm::FindLinkCode(code);
    command = comm::CReceivedCommand();
    command.code = code;
    connection.BoundTransfer(m_settings.requestDeadline, m_settings.rateFloor);
    auto failed = [&](const std::string& why)
    {
        Log("A request " + std::to_string(code) + " could not be read: " + why);
        connection.EndBound();
        return false;
    };
    auto ended = [&]
    {
        return connection.LastError() == WSAETIMEDOUT ? "it missed its deadline"
                                                      : "the connection ended";
    };
    for (int i = 0; i < row->command.operands; ++i)
    {
        std::int32_t operand = 0;
        if (!comm::ReadCodeWord(connection, operand))
            return failed(ended());
        command.operands.push_back(operand);
    }
    for (int i = 0; i < row->command.messages; ++i)
    {
        std::string error;
        command.messages.push_back(comm::ReadMessage(connection, m_limits, &error));
        if (!command.messages.back())
            return failed(connection.LastError() == WSAETIMEDOUT ? ended() : error);
    }
    connection.EndBound();
    return true;
}

bool CCommServer::WaitForGuess(int entry)
{
    std::unique_lock<std::mutex> lock(m_tableLock);
    const auto found = m_wrongPasswords.find(m_table[entry].process);
    const int wrong = found == m_wrongPasswords.end() ? 0 : found->second;
    if (wrong < m_settings.freeGuesses)
        return !m_stopping;
    // Doubling from the first delay up to the longest.
    std::uint64_t delay = m_settings.firstGuessDelay;
    for (int i = m_settings.freeGuesses; i < wrong && delay < m_settings.longestGuessDelay; ++i)
        delay *= 2;
    delay = std::min<std::uint64_t>(delay, m_settings.longestGuessDelay);
    return !m_stopSignal.wait_for(lock, std::chrono::milliseconds(delay),
                                  [&] { return m_stopping.load() || m_table[entry].ended; });
}

void CCommServer::NoteWrongPassword(int entry)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    const DWORD process = m_table[entry].process;
    if (m_wrongPasswords.size() >= kMostGuessingProcesses && !m_wrongPasswords.count(process))
        m_wrongPasswords.erase(std::min_element(m_wrongPasswords.begin(), m_wrongPasswords.end(),
                                                [](const auto& a, const auto& b)
                                                { return a.second < b.second; }));
    if (++m_wrongPasswords[process] == m_settings.freeGuesses)
        Log("The password guesses of " + ProcessText(process) + " are answered slowly from now on");
}

void CCommServer::MarkEnded(int entry)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    m_table[entry].ended = true;
}

void CCommServer::ShutDownEntry(int entry)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    Entry& e = m_table[entry];
    if (!e.used)
        return;
    e.ended = true;
    shutdown(e.request.Socket(), SD_BOTH);
    shutdown(e.reply.Socket(), SD_BOTH);
    m_stopSignal.notify_all();
}

void CCommServer::FreeEntry(int entry, bool attached)
{
    // Only an attached pair is known to the registry, and relays reach
    // only attached pairs: it goes under the server lock.
    if (attached)
    {
        const std::int32_t cookie = CookieOf(entry);
        std::int32_t ui = 0;
        const bool hadUI =
            m_registry.UIForClient(cookie, ui) == RegistryResult::kOk && ui != cookie && ui != 0;
        if (m_registry.DetachClient(cookie) == RegistryResult::kOk && hadUI)
            NotifySessionChanged(ui);
        m_registry.DetachUI(cookie);
        PublishCounts();
    }
    std::lock_guard<std::mutex> lock(m_tableLock);
    Entry& e = m_table[entry];
    if (!e.used)
        return;
    closesocket(e.request.Socket());
    closesocket(e.reply.Socket());
    e.request = CSocketTransport();
    e.reply = CSocketTransport();
    e.used = false;
    e.ended = false;
    e.attached = false;
    if (e.reader.joinable())
        m_finished.push_back(std::move(e.reader));
}

int CCommServer::EntryOf(std::int32_t cookie)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    for (int i = 1; i <= comm::kMostClients; ++i)
        if (m_table[i].used && !m_table[i].ended && CookieOf(i) == cookie)
            return i;
    return -1;
}

int CCommServer::TargetOf(int requester, std::int32_t cookie)
{
    const CSession* session = m_registry.SessionOf(CookieOf(requester));
    if (!session || !CSessionRegistry::IsClientOf(*session, cookie))
        return -1;
    return EntryOf(cookie);
}

void CCommServer::PublishCounts()
{
    std::map<std::string, int> counts;
    std::vector<std::string> names;
    if (m_registry.ListSessions(names) == RegistryResult::kOk)
        for (const std::string& name : names)
        {
            std::vector<CClientEntry> clients;
            m_registry.Enumerate(name, clients);
            counts[name] = int(clients.size());
        }
    std::lock_guard<std::mutex> lock(m_tableLock);
    m_clientCounts.swap(counts);
}

int CCommServer::ClientCount(const std::string& session)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    const auto found = m_clientCounts.find(session);
    return found == m_clientCounts.end() ? 0 : found->second;
}

int CCommServer::PairCount()
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    return int(std::count_if(std::begin(m_table), std::end(m_table),
                             [](const Entry& e) { return e.used; }));
}

int CCommServer::PendingCount()
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    return int(m_pending.size());
}

bool CCommServer::Dispatch(int entry, comm::CReceivedCommand& command)
{
    const std::int32_t code = command.code;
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
