// The link server: the listener on the loopback address, the table of
// connection pairs, the accept and reader threads, and the dispatch of
// each request to its handler (sessions, relays).
//
// Threads: one accept thread takes new connections. It closes one of
// another user at once, and keeps each other one pending until a second
// connection of the same peer process comes, its reply connection; a
// connection left unpaired past the pairing deadline is closed. Each pair
// in the table has its reader thread, which waits for a code word outside
// the lock and handles the request under the server lock, so the server
// processes one request at a time. Every wait for a peer within a request
// has a deadline; a peer that misses one is closed and the requester gets
// 1. When a pair's connection ends, its reader detaches it from its
// session (the session's UI is told), closes the pair and frees its
// entry.
#pragma once

#include "hostlink/client/SocketTransport.h"
#include "hostlink/comm/protocol/Exchange.h"
#include "hostlink/server/SessionRegistry.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hostlink
{
struct CServerSettings
{
    int port = comm::kLinkPort;            // 0 takes a free port
    std::uint32_t requestDeadline = 30000; // milliseconds of one wait for a peer
    std::uint32_t renderDeadline = 600000; // of one wait for a render or a shadow
    std::uint32_t pairingDeadline = 5000;  // a request connection waits for its reply
    std::size_t largestMessage = comm::kLargestMessage;
};

class CCommServer
{
public:
    /// Writes one line to the server's log.
    using LogLine = std::function<void(const std::string&)>;

    explicit CCommServer(const CServerSettings& settings, LogLine log = nullptr);
    virtual ~CCommServer();
    CCommServer(const CCommServer&) = delete;
    CCommServer& operator=(const CCommServer&) = delete;

    /// Opens the listener on 127.0.0.1 and starts accepting. False, with
    /// the socket error, when it cannot.
    bool Open(int* error = nullptr);
    /// Shuts every connection down, ends and joins every thread, then
    /// frees the table and the registry.
    void Stop();

    /// The port listened on.
    int Port() const { return m_port; }
    const std::string& HostText() const { return m_host; }
    /// The clients attached to the session of that name.
    int ClientCount(const std::string& session);
    /// The pairs in the table and the connections waiting for a partner.
    int PairCount();
    int PendingCount();

    /// Handles one request whose code word was read from the entry's
    /// request connection, under the server lock; false when the
    /// requester is to be read no more.
    virtual bool Dispatch(int entry, std::int32_t code);

private:
    struct Entry
    {
        CSocketTransport request;
        CSocketTransport reply;
        std::thread reader;
        bool used = false;
        bool ended = false; // detached: its reader ends and frees it
    };
    struct Pending
    {
        SOCKET socket;
        DWORD process; // of this user
        std::chrono::steady_clock::time_point since;
    };

    void AcceptConnections();
    void TakeConnection(SOCKET s);
    void ClosePendingPastDeadline();
    void ReadRequests(int entry);
    /// Detaches the entry from its session, tells the UI, closes the pair
    /// and frees the entry. Under the lock.
    void FreeEntry(int entry);
    /// Shuts a peer's pair down; its reader then frees it. Under the lock.
    void ShutDownEntry(int entry);
    void JoinFinished();

    /// The entry of a cookie, or -1.
    int EntryOf(std::int32_t cookie) const;
    std::int32_t CookieOf(int entry) const { return std::int32_t(m_table[entry].request.Socket()); }
    /// A target of a relay: a client attached to the requester's session.
    int TargetOf(int requester, std::int32_t cookie) const;
    bool ReadRequest(int entry, std::int32_t code, comm::CReceivedCommand& command);

    // Sessions (100 to 106).
    bool OnGetSessionList(int entry);
    bool OnEnumConnections(int entry, comm::CReceivedCommand& command);
    bool OnCreateSession(int entry, comm::CReceivedCommand& command);
    bool OnAttachClient(int entry, comm::CReceivedCommand& command);
    bool OnDetachClient(int entry);
    bool OnAttachUI(int entry, comm::CReceivedCommand& command);
    bool OnDetachUI(int entry);
    /// 114 to the UI; false when it could not be sent.
    bool NotifySessionChanged(std::int32_t ui);

    // Relays (107 to 113, 208).
    bool OnGetObjectList(int entry, comm::CReceivedCommand& command);
    bool OnGetObject(int entry, comm::CReceivedCommand& command);
    bool OnRemoveObject(int entry, comm::CReceivedCommand& command);
    bool OnCopyObject(int entry, comm::CReceivedCommand& command);
    bool OnRender(int entry, comm::CReceivedCommand& command);
    bool OnSetKeyFrame(int entry, comm::CReceivedCommand& command);
    /// Sends a notification to a target and reads its answer within the
    /// deadline; the target's result, or 1 (and the target is closed).
    std::int32_t Relay(int target, std::int32_t code,
                       std::initializer_list<comm::COutgoingMessage> messages,
                       comm::CReceivedMessages* answer, std::uint32_t deadline);
    std::int32_t Orchestrate(int requester, std::int32_t code, const comm::CMessageArchive& request,
                             std::unique_ptr<comm::CMessageArchive>& buffer);

    void Log(const std::string& line);

    CServerSettings m_settings;
    LogLine m_log;
    comm::CReceiveLimits m_limits;
    std::string m_host = comm::kLinkAddress;
    int m_port = 0;
    SOCKET m_listener = INVALID_SOCKET;

    std::mutex m_lock; // the server lock: the table, the registry, every request
    Entry m_table[comm::kMostClients + 1];
    CSessionRegistry m_registry;
    std::vector<Pending> m_pending;
    std::vector<std::thread> m_finished;
    std::thread m_accept;
    std::atomic<bool> m_stopping{false};
};
} // namespace hostlink
