// The link server's listener, table, threads and dispatch.
#include "hostlink/server/CommServer.h"

#include "hostlink/comm/protocol/LinkCodes.h"

#include <algorithm>

namespace hostlink
{
namespace
{
/// Connections the system keeps for the accept thread. Beyond them a
/// client's connection is refused for a while and comes again later, so a
/// burst of clients (more than the link's backlog of 5 connections) could
/// see a client's reply connection taken before its request connection.
constexpr int kBacklog = 128;

// Tests a range, so the session commands must keep consecutive codes in LinkCodes.h. Dispatch lets
// these through for a client that is not attached; the others need a session.
bool IsSessionCommand(std::int32_t code)
{
    return code >= comm::kGetSessionList && code <= comm::kDetachUI;
}

/// The processes whose wrong passwords the server remembers; beyond them
/// the one with the fewest is forgotten.
constexpr std::size_t kMostGuessingProcesses = 4096;
/// The refusals of pairs logged, a process each.
constexpr std::size_t kMostRefusalsLogged = 256;

// Process 0 stands for a peer whose process TakeConnection could not find. Such peers of one user
// compare equal and so share their limits and their log line.
std::string ProcessText(DWORD process)
{
    return process ? "process " + std::to_string(process) : "the processes that cannot be seen";
}
} // namespace

// Starts no thread and opens no socket; Open does. The other message limits keep their defaults.
CCommServer::CCommServer(const CServerSettings& settings, LogLine log)
    : m_settings(settings), m_log(std::move(log))
{
    m_limits.largestMessage = settings.largestMessage;
}

// The threads use this object, so they have to be joined before its members go. Stop returns at
// once when the server was not opened or is already stopped.
CCommServer::~CCommServer()
{
    Stop();
}

// Called from the accept thread and from the readers, at times with m_tableLock held, as in
// StorePair and NotePassword. The function behind it must therefore take calls from several
// threads and must not call back into anything that takes that lock, such as ClientCount.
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
    // The listener's timeout is what drives the housekeeping: accept returns after each tick, and
    // the loop can join finished readers and close overdue connections even when no client comes.
    const DWORD tick = m_settings.acceptTick;
    if (setsockopt(m_listener, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&tick),
                   sizeof tick) != 0)
    {
        // Read before closesocket, which may set another error.
        if (error)
            *error = WSAGetLastError();
        closesocket(m_listener);
        m_listener = INVALID_SOCKET;
        return false;
    }
    // Cleared before the thread starts, as its loop ends on this flag. This lets a stopped server
    // be opened again.
    m_stopping = false;
    m_accept = std::thread([this] { AcceptConnections(); });
    return true;
}

// The order matters. The accept thread goes first, so that no further pair is stored; then the
// waiting connections are closed, the pairs shut down and their readers joined; the registry is
// emptied when nobody uses it any more.
void CCommServer::Stop()
{
    if (!m_accept.joinable())
        return;
    {
        // Set under the lock that WaitForGuess holds while it tests the flag. Otherwise the signal
        // could fall between its test and its sleep, and it would wait out its whole delay.
        std::lock_guard<std::mutex> lock(m_tableLock);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    // The accept thread's wait ends at once, not at its next tick.
    shutdown(m_listener, SD_BOTH);
    m_accept.join();
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        for (Pending& p : m_pending)
            closesocket(p.socket);
        m_pending.clear();
    }
    // All pairs are shut down before the first join, so the readers end side by side and not one
    // after another.
    for (int i = 1; i <= comm::kMostClients; ++i)
        ShutDownEntry(i);
    // Each reader sees its connection end, frees its entry and ends.
    for (int i = 1; i <= comm::kMostClients; ++i)
    {
        std::thread reader;
        {
            std::lock_guard<std::mutex> lock(m_tableLock);
            // Moved out under the lock but joined without it, because the reader needs the lock in
            // FreeEntry to end. FreeEntry then finds no thread to hand on.
            reader = std::move(m_table[i].reader);
        }
        if (reader.joinable())
            reader.join();
    }
    // Readers that freed their entry before the loop above reached it are waiting in m_finished.
    JoinFinished();
    closesocket(m_listener);
    m_listener = INVALID_SOCKET;
    // m_lock is taken before m_tableLock, which PublishCounts takes inside. With an empty registry
    // the published counts become empty too.
    std::lock_guard<std::mutex> lock(m_lock);
    m_registry = CSessionRegistry();
    PublishCounts();
}

// A thread cannot join itself, so FreeEntry leaves its own thread in m_finished and the accept
// thread or Stop joins it here. The list is swapped out first, so that the joins keep nobody from
// the table.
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
            // A tick without a connection, or an interrupted wait. The loop goes round, tests
            // m_stopping and does its housekeeping.
            if (WSAGetLastError() == WSAETIMEDOUT || WSAGetLastError() == WSAEINTR)
                continue;
            if (m_stopping)
                break; // the listener was shut down to stop
            Log("The listener failed with socket error " + std::to_string(WSAGetLastError()));
            break;
        }
        TakeConnection(s);
    }
}

// A client makes two connections, first the one for its requests and then the one for its replies.
// The first waits in m_pending until a second from the same user and process arrives. This
// function owns the socket until it closes it, stores it there or passes it to StorePair.
void CCommServer::TakeConnection(SOCKET s)
{
    Peer peer;
    if (!MrvLoopbackPeerOwner(s, &peer.user, nullptr))
    {
        Log("A connection whose owner could not be found was closed");
        closesocket(s);
        return;
    }
    if (peer.user != MrvCurrentUserId())
    {
        Log("A connection of another user (" + std::to_string(peer.user) + ") was closed");
        closesocket(s);
        return;
    }
    // Small requests and replies go out at once instead of being held back to be joined with later
    // data.
    const DWORD on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    // Looked up outside the table lock: it walks the processes. Only this
    // thread changes the pending connections.
    if (!MrvLoopbackPeerOwner(s, nullptr, &peer.process))
        peer.process = 0;
    // New connections are added at the back, so the first match is the oldest.
    const auto partner = std::find_if(m_pending.begin(), m_pending.end(),
                                      [&](const Pending& p) { return p.peer == peer; });
    std::lock_guard<std::mutex> lock(m_tableLock);
    // The reply connection of the oldest pending one of the same process.
    if (partner == m_pending.end())
    {
        m_pending.push_back(Pending{s, peer, Clock::now()});
        return;
    }
    // Copied first, as erase ends the life of what partner points to.
    const SOCKET request = partner->socket;
    m_pending.erase(partner);
    StorePair(request, s, peer);
}

// Gives the reason to refuse another pair to this peer, or an empty string. The caller holds
// m_tableLock. With unattachedPairs at 2 and pairsPerProcess at 8, a peer with five attached and
// two unattached pairs is refused for the two, though its seven pairs are within the other limit.
std::string CCommServer::RefusalOf(const Peer& peer) const
{
    int held = 0, unattached = 0;
    for (int i = 1; i <= comm::kMostClients; ++i)
    {
        const Entry& e = m_table[i];
        if (!e.used || e.peer != peer)
            continue;
        ++held;
        unattached += !e.attached;
    }
    if (unattached >= m_settings.unattachedPairs)
        return "it holds " + std::to_string(unattached) + " pairs not attached";
    if (held >= m_settings.pairsPerProcess)
        return "it holds " + std::to_string(held) + " pairs";
    return std::string();
}

// Takes over both sockets: they are closed on a refusal and otherwise belong to the new pair. The
// caller holds m_tableLock.
void CCommServer::StorePair(SOCKET request, SOCKET reply, const Peer& peer)
{
    // Entries count from 1, so 0 means that none is free. An entry whose thread object is still
    // joinable is passed over, because assigning a new thread to it would end the program.
    int free = 0;
    for (int i = 1; i <= comm::kMostClients && !free; ++i)
        if (!m_table[i].used && !m_table[i].reader.joinable())
            free = i;
    std::string why = RefusalOf(peer);
    if (why.empty() && !free)
        why = "every entry is in use";
    if (!why.empty())
    {
        closesocket(request);
        closesocket(reply);
        // One line a process: a process that keeps trying floods no log.
        if (std::find(m_refusedPeers.begin(), m_refusedPeers.end(), peer) != m_refusedPeers.end() ||
            m_refusedPeers.size() >= kMostRefusalsLogged)
            return;
        m_refusedPeers.push_back(peer);
        Log("A client of " + ProcessText(peer.process) + " was refused: " + why);
        return;
    }
    SetSocketDeadline(request, m_settings.requestDeadline);
    SetSocketDeadline(reply, m_settings.requestDeadline);
    CConnectionPair::Bounds bounds;
    bounds.sendDeadline = m_settings.requestDeadline;
    bounds.rateFloor = m_settings.rateFloor;
    bounds.mostQueued = m_settings.mostQueued;
    // Captured by value in the callback below, which lives as long as the pair and may outlast
    // this call and the entry.
    const std::string who = "The client " + std::to_string(std::int32_t(request));
    Entry& entry = m_table[free];
    entry.pair = std::make_shared<CConnectionPair>(request, reply, bounds,
                                                   [this, who](const std::string& why)
                                                   { Log(who + " " + why + " and was closed"); });
    entry.used = true;
    entry.ended = false;
    entry.attached = false;
    entry.peer = peer;
    entry.paired = Clock::now();
    // Started last. The new thread first waits for m_tableLock, which is still held here, and so
    // finds the entry filled in.
    entry.reader = std::thread([this, free] { ReadRequests(free); });
}

// Runs once in every round of the accept loop, so a connection is closed in the first round after
// its deadline and not at the very moment.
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

// The body of an entry's reader thread. It reads and handles one request at a time; every break
// leads to FreeEntry, which gives the entry back.
void CCommServer::ReadRequests(int entry)
{
    PairPtr pair;
    Clock::time_point paired;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        pair = m_table[entry].pair;
        paired = m_table[entry].paired;
    }
    CSocketTransport connection(pair->RequestSocket());
    connection.ReadAhead(); // the client's requests are read here alone
    // Counted from the pairing, so requests sent without attaching, such as for the session list,
    // do not extend it.
    const auto attachBy = paired + std::chrono::milliseconds(m_settings.attachDeadline);
    bool attached = false, detached = false;
    for (;;)
    {
        // An attached client may wait as long as it likes for its next
        // request; one that is not attached only until its deadline.
        std::uint32_t wait = 0;
        if (!attached)
        {
            // Rounded up, because a wait of 0 means no deadline: with 0.4 ms left the wait is 1
            // ms, where rounding down would let the client wait for ever.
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
        // A connection that simply ends is the usual way out and is not logged.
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
        // After a request that could not be read whole, the start of the next one is unknown, so
        // the connection is given up.
        comm::CReceivedCommand command;
        if (!ReadRequest(connection, code, command))
            break;
        // A client that does not take its answers holds nobody but itself.
        if (!pair->WaitForRoom(m_settings.fullQueueBound))
        {
            // A pair that is already closing did not fail for want of room, so it gets no such
            // line.
            if (!pair->Closing())
                Log("A client that did not read its answers was closed");
            break;
        }
        const bool goOn = Handle(entry, command);
        {
            // Asked anew after each request, since the request may have attached or detached the
            // client. This lock is released before m_tableLock is taken.
            std::lock_guard<std::mutex> lock(m_lock);
            attached = m_registry.SessionOf(pair->Cookie()) != nullptr;
        }
        std::lock_guard<std::mutex> table(m_tableLock);
        // RefusalOf counts the unattached pairs by this copy, without needing the registry.
        m_table[entry].attached = attached;
        detached = m_table[entry].ended;
        if (!goOn || detached)
            break;
    }
    // Both flags are those after the last request handled. A break further up in the loop keeps
    // what the round before had found.
    FreeEntry(entry, attached, detached);
}

// An exception that left the reader's thread function would end the whole process, so it stops
// here. For a command without an answer the result is false, which closes the client.
bool CCommServer::Handle(int entry, comm::CReceivedCommand& command)
{
    try
    {
        return Dispatch(entry, command);
    }
    catch (const std::exception& e)
    {
        // The server goes on; the requester gets 1 where a code comes back.
        Log(std::string("A request failed: ") + e.what());
        const comm::LinkCodeRow* row = comm::FindLinkCode(command.code);
        return row && row->command.answered &&
               Reply(entry, FramedReply(command.code, comm::kWeirdError));
    }
}

bool CCommServer::ReadRequest(CSocketTransport& connection, std::int32_t code,
                              comm::CReceivedCommand& command)
{
    // The table tells how many operands and messages follow the code word. The row is used without
    // a test, so the caller must let through only codes that IsCommand accepts.
    const comm::LinkCodeRow* row = comm::FindLinkCode(code);
    command = comm::CReceivedCommand();
    command.code = code;
    // One bound covers the operands and messages together, so a client cannot start a new deadline
    // with each part. It is lifted on both ways out, as the wait for the next request has its own
    // deadline.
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
        // Stored before it is tested; on failure the last element is null and the caller drops the
        // whole command.
        command.messages.push_back(comm::ReadMessage(connection, m_limits, &error));
        if (!command.messages.back())
            return failed(connection.LastError() == WSAETIMEDOUT ? ended() : error);
    }
    connection.EndBound();
    return true;
}

// Holds up the calling reader, and so this one client, before its password is answered. False
// means that the server is stopping or the entry has ended, and no answer is due.
bool CCommServer::WaitForGuess(int entry, const std::string& session)
{
    std::unique_lock<std::mutex> lock(m_tableLock);
    // Kept by peer and session, not by entry, so a process does not get rid of its count by
    // connecting again.
    const auto found = m_wrongPasswords.find({m_table[entry].peer, session});
    if (found == m_wrongPasswords.end())
        return !m_stopping;
    // Wrong passwords long ago are forgotten.
    if (Clock::now() - found->second.last >= std::chrono::milliseconds(m_settings.guessesForgotten))
    {
        m_wrongPasswords.erase(found);
        return !m_stopping;
    }
    const int wrong = found->second.wrong;
    if (wrong < m_settings.freeGuesses)
        return !m_stopping;
    // Doubling from the first delay up to the longest.
    std::uint64_t delay = m_settings.firstGuessDelay;
    for (int i = m_settings.freeGuesses; i < wrong && delay < m_settings.longestGuessDelay; ++i)
        delay *= 2;
    delay = std::min<std::uint64_t>(delay, m_settings.longestGuessDelay);
    // The lock is released during the wait, so other threads may change the map; found is not used
    // after this point. The wait gives true when it was cut short, hence the negation.
    return !m_stopSignal.wait_for(lock, std::chrono::milliseconds(delay),
                                  [&] { return m_stopping.load() || m_table[entry].ended; });
}

void CCommServer::NotePassword(int entry, const std::string& session, bool right)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    const Peer peer = m_table[entry].peer;
    const GuessKey key{peer, session};
    if (right)
    {
        // A right password clears the count for this session alone.
        m_wrongPasswords.erase(key);
        return;
    }
    // Makes room only when a new key would be added; a key already in the map keeps its place and
    // its count.
    if (m_wrongPasswords.size() >= kMostGuessingProcesses && !m_wrongPasswords.count(key))
        m_wrongPasswords.erase(std::min_element(m_wrongPasswords.begin(), m_wrongPasswords.end(),
                                                [](const auto& a, const auto& b)
                                                { return a.second.wrong < b.second.wrong; }));
    Guesses& guesses = m_wrongPasswords[key];
    guesses.last = Clock::now();
    // Equality, not at least, so the line is logged once as the count reaches the limit. It is the
    // same count at which WaitForGuess begins to delay.
    if (++guesses.wrong == m_settings.freeGuesses)
        Log("The password guesses of " + ProcessText(peer.process) +
            " at a session are answered slowly from now on");
}

// Sets the flag and leaves the sockets open. PairOf no longer finds the entry, and its reader
// stops after the request in hand.
void CCommServer::MarkEnded(int entry)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    m_table[entry].ended = true;
}

void CCommServer::ShutDownEntry(int entry)
{
    PairPtr pair;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        Entry& e = m_table[entry];
        if (!e.used)
            return;
        e.ended = true;
        // The copy keeps the pair alive for the call below, which is made without the lock while
        // the reader may already be freeing the entry.
        pair = e.pair;
        // Wakes a reader that sits in WaitForGuess, which then sees that its entry has ended.
        m_stopSignal.notify_all();
    }
    pair->ShutDown();
}

// For callers that hold a pair but not its entry. Comparing the pairs means that an entry freed
// and used again in the meantime is not ended by mistake. The pair must not be null.
void CCommServer::ShutDown(const PairPtr& pair)
{
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        for (int i = 1; i <= comm::kMostClients; ++i)
            if (m_table[i].pair == pair)
                m_table[i].ended = true;
        m_stopSignal.notify_all();
    }
    pair->ShutDown();
}

// Called by the entry's own reader as its last step. The registry forgets the client first, then
// the pair is closed, and the entry becomes free at the end, so no new pair can be stored in it
// before that.
void CCommServer::FreeEntry(int entry, bool attached, bool detached)
{
    PairPtr pair = m_table[entry].pair;
    // Only an attached pair is known to the registry.
    if (attached)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const std::int32_t cookie = pair->Cookie();
        // The UI is looked up before the client is detached and told afterwards. A client that is
        // its own UI, or has none (0), leaves nobody to tell.
        std::int32_t ui = 0;
        const bool hadUI =
            m_registry.UIForClient(cookie, ui) == RegistryResult::kOk && ui != cookie && ui != 0;
        if (m_registry.DetachClient(cookie) == RegistryResult::kOk && hadUI)
            NotifySessionChanged(ui);
        m_registry.DetachUI(cookie);
        PublishCounts();
    }
    // A pair that detached gets what was queued for it first; relays that
    // still hold it fail at once, and its sockets close with the last.
    pair->Close(detached);
    std::lock_guard<std::mutex> lock(m_tableLock);
    Entry& e = m_table[entry];
    e.pair.reset();
    e.used = false;
    e.ended = false;
    e.attached = false;
    // When Stop has already taken the thread to join it, nothing is left to hand on.
    if (e.reader.joinable())
        m_finished.push_back(std::move(e.reader));
}

// An ended entry counts as gone even while its reader still runs. The shared pointer keeps the
// pair alive for the caller after the entry is freed.
CCommServer::PairPtr CCommServer::PairOf(std::int32_t cookie)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    for (int i = 1; i <= comm::kMostClients; ++i)
        if (m_table[i].used && !m_table[i].ended && CookieOf(i) == cookie)
            return m_table[i].pair;
    return nullptr;
}

// A requester reaches only clients of its own session. Null covers a requester without a session,
// a cookie outside it and a pair that has ended. PairOf takes m_tableLock while m_lock is held, so
// no code may take the two the other way round.
CCommServer::PairPtr CCommServer::TargetOf(int requester, std::int32_t cookie)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const CSession* session = m_registry.SessionOf(CookieOf(requester));
    if (!session || !CSessionRegistry::IsClientOf(*session, cookie))
        return nullptr;
    return PairOf(cookie);
}

// Empty when the client is not known. Takes m_lock, so it must not be called with that lock held.
std::string CCommServer::UIDOf(std::int32_t cookie)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::string uid;
    return m_registry.UIDOfClient(cookie, uid) == RegistryResult::kOk ? uid : std::string();
}

// The caller holds m_lock, which guards the registry. The counts are copied to the table's lock so
// that ClientCount need not wait for the registry; they must be published again after a change to
// the sessions.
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

// The count as last published; 0 for a session that is not known.
int CCommServer::ClientCount(const std::string& session)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    const auto found = m_clientCounts.find(session);
    return found == m_clientCounts.end() ? 0 : found->second;
}

int CCommServer::PairCount()
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    // Covers entry 0 as well, which StorePair does not fill and which therefore adds nothing.
    return int(std::count_if(std::begin(m_table), std::end(m_table),
                             [](const Entry& e) { return e.used; }));
}

int CCommServer::PendingCount()
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    return int(m_pending.size());
}

// False closes the client. The lock is held only to look up the session and is released before a
// handler runs.
bool CCommServer::Dispatch(int entry, comm::CReceivedCommand& command)
{
    const std::int32_t code = command.code;
    bool attached = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        attached = m_registry.SessionOf(CookieOf(entry)) != nullptr;
    }
    if (!IsSessionCommand(code) && !attached)
    {
        // Relays are served only for a client or UI of a session.
        return code == comm::kSetKeyFrameCommand ||
               Reply(entry, FramedReply(code, comm::kWeirdError));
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
    // Both image kinds share a handler, which can tell them apart by the command's code.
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
