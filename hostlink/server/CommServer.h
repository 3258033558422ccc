// The link server: the listener on the loopback address, the table of
// connection pairs, the accept and reader threads, and the dispatch of
// each request to its handler (sessions, relays).
//
// Threads: one accept thread takes new connections. It closes one of
// another user at once, and keeps each other one pending until a second
// connection of the same peer process comes, its reply connection; a
// connection left unpaired past the pairing deadline is closed, and so is
// a pair of a process that holds its most pairs, or its most pairs not
// attached. Each pair in the table has its reader thread, which reads each
// request whole, within a deadline for all of it and a floor on its rate,
// and handles it; and its writer (ConnectionPair.h), which sends what is
// queued for the pair, so that nobody waits on a client's reading. A pair
// not attached within the attach deadline is closed; a process's password
// guesses past the first few wait before they are answered, until a right
// one or a quiet while. Every wait for a peer within a request has a
// deadline; a peer that misses one is closed and the requester gets 1.
// When a pair's connection ends, its reader detaches it from its session
// (the session's UI is told), closes the pair and frees its entry.
//
// Locks: the server lock guards the registry only and is held briefly,
// never while a peer is waited for; a relay waits for its target's turn
// (ConnectionPair.h) and its answer outside it, so the requests of other
// clients are served meanwhile. The server lock is taken before the table
// lock (the table's entries, the pending connections, the password
// guesses, the counts), which is only ever held briefly; a pair's own
// locks are leaves.
//
// The server listens on 127.0.0.1 only (port 9966, or the "Port" of the settings' section "Host
// link"; no setting widens the address). Its threads: the module's server thread
// (`CommServerModule::MainThreadFunction`) opens the listener and runs a message loop until
// `StopModule` posts the quit message; the module's entry starts it when the module loads and the
// application's exit call-back stops it. One accept thread takes new connections, from a queue
// longer than the link's backlog of 5, so that a burst of clients never sees a reply connection
// taken before its request connection.
//
// A connection whose other end belongs to another user of the machine (the kernel's socket table
// says who holds it) is closed at once and logged. Every other one waits in a pending table until a
// connection of the same peer process comes, which becomes its reply connection; a connection left
// unpaired past the pairing deadline (5 s) is closed. A blocking accept never waits for a second
// connection, so a half-open client holds no one. A process holds at most 8 pairs, attached or not,
// and at most 4 that are not attached ("Unattached pairs"), so that no process, a session's owner
// among them, crowds the table's 31 entries; a further pair is closed at once, logged once a
// process. Processes that cannot be seen count as one of their user.
//
// Pairing takes only the table's own lock, never the server lock. One reader thread per pair in the
// table reads each request whole (its code word, operands and messages), within a deadline for the
// whole request (the "Deadline") and one second more for every mebibyte that came (the floor of its
// rate), and then handles it; a sender that stops, trickles or claims more bytes than it sends
// delays no one and is closed at its deadline. One writer thread per pair sends what is queued for
// it, replies to its requests and notifications of others' (ConnectionPair.h), each within the same
// bounds. Nobody waits on a client's reading: a handler queues its reply and goes on. A pair that
// lets its queue fill (8 answers) for more than 3 s, or whose writer misses its bound, is closed.
//
// A relay looks its target up under the server lock and then waits outside it: relays to one client
// take turns, one at a time and in the order they came (a host answers one request at a time on its
// connection), while requests of other clients, other sessions and relays to other clients are
// served meanwhile; a silent host holds only the relays to itself, until its deadline.
//
// An attached client may wait as long as it likes for its next request; a pair that is not attached
// within the attach deadline (30 s, "Attach deadline") is closed. After 5 wrong passwords of one
// process at a session, each further Attach Client or Attach UI of that process there waits before
// it is handled, 0.5 s and twice as long each time up to 8 s, in its own reader and outside every
// lock; the log says so once. A right password there, or 5 minutes without a wrong one, forgets
// them, and the right password still attaches while they are counted. Every wait for a peer within
// a request has a deadline (30 s, renders and shadows 10 min; the settings' "Deadline" and "Render
// deadline", in milliseconds), which bounds the whole answer, however it trickles, and each send
// bounds itself the same way.
//
// A peer that misses one is closed and the requester gets 1. When a pair's connection ends, or
// after an unknown code, its reader detaches it from its session (the session's UI gets Session
// Changed), closes both connections and frees its entry. An unattached connection is served only
// Get Session List, Create Session, the attaches and the detaches; Enum Connections lists only the
// sender's own session; the relays serve only an attached client or UI, with cookies of clients of
// its own session; anything else is answered 1 and reaches no one.
//
// A Set Key Frame Command goes to the client whose UID tags the node's name, and its result only to
// its sender, or, sent by the session's UI, to the client of the session it names. A session takes
// any number of clients up to the table's size. Exceptions never leave a reader: the requester gets
// 1 and the server goes on. Stopping shuts every connection down, joins every thread, and only then
// frees the table and the registry. The application's count of its session's clients
// (`ClientCount`) is the one the last request left and never waits for a request under way.
//
// The server passes the Get Object answer's node on with only its names retagged
// (`CopiedSetObject`, while the answer's chunks come, in the source's turn and within its
// deadline), each description that lies in one chunk as its bytes lie, the others item by
// item, where its items are as reading and writing them again would leave them; any
// other node is read and written again, so the Set Object bytes are the same either way.
#pragma once

#include "hostlink/client/SocketTransport.h"
#include "hostlink/comm/protocol/Exchange.h"
#include "hostlink/server/ConnectionPair.h"
#include "hostlink/server/SessionRegistry.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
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
    std::uint32_t attachDeadline = 30000;  // a pair attaches as a client or UI
    int unattachedPairs = 4;               // the most pairs of a process not attached
    int pairsPerProcess = 8;               // the most pairs of a process, attached or not
    std::uint32_t rateFloor = 1 << 20;     // bytes a second a message earns beyond its deadline
    int freeGuesses = 5;                   // wrong passwords of a process answered at once
    std::uint32_t firstGuessDelay = 500;   // milliseconds the next answer waits, doubling
    std::uint32_t longestGuessDelay = 8000;
    std::uint32_t guessesForgotten = 300000; // a process's wrong passwords, after so long quiet
    std::size_t mostQueued = 8;              // answers a pair's queue holds before it is full
    std::uint32_t fullQueueBound = 3000;     // milliseconds a pair's queue may stay full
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
    /// The clients attached to the session of that name, as the last
    /// request left them; it never waits for a request under way.
    int ClientCount(const std::string& session);
    /// The pairs in the table and the connections waiting for a partner.
    int PairCount();
    int PendingCount();

    /// Handles one request read whole from the entry's request
    /// connection, on the entry's reader thread; false when the requester
    /// is to be read no more.
    virtual bool Dispatch(int entry, comm::CReceivedCommand& command);

private:
    using Clock = std::chrono::steady_clock;
    using PairPtr = std::shared_ptr<CConnectionPair>;
    /// Who holds the other end: a process of a user, or the user's
    /// processes that cannot be seen (process 0).
    struct Peer
    {
        DWORD user = 0;
        DWORD process = 0;
        auto operator<=>(const Peer&) const = default;
    };
    struct Entry
    {
        PairPtr pair;
        std::thread reader;
        bool used = false;
        bool ended = false;    // detached: its reader ends and frees it
        bool attached = false; // a client or the UI of a session
        Peer peer;
        Clock::time_point paired;
    };
    struct Pending
    {
        SOCKET socket;
        Peer peer; // of this user
        Clock::time_point since;
    };
    /// Wrong passwords are counted by peer and session, so that a right
    /// one of the peer's own session forgets none of another.
    using GuessKey = std::pair<Peer, std::string>;
    struct Guesses
    {
        int wrong = 0;
        Clock::time_point last;
    };

    void AcceptConnections();
    void TakeConnection(SOCKET s);
    /// Puts a pair into a free entry and starts its reader; under the
    /// table lock.
    void StorePair(SOCKET request, SOCKET reply, const Peer& peer);
    /// Why a peer may not store another pair; empty when it may. Under
    /// the table lock.
    std::string RefusalOf(const Peer& peer) const;
    void ClosePendingPastDeadline();
    void ReadRequests(int entry);
    /// Reads what follows a command's code word, within the bound of a
    /// whole request.
    bool ReadRequest(CSocketTransport& connection, std::int32_t code,
                     comm::CReceivedCommand& command);
    /// Handles a request read whole; false when the requester is to be
    /// read no more.
    bool Handle(int entry, comm::CReceivedCommand& command);
    /// Waits as long as the peer's wrong passwords of the session ask
    /// before a password is checked; false when the server stops meanwhile.
    bool WaitForGuess(int entry, const std::string& session);
    /// Counts a wrong password of the entry's peer at the session, or
    /// forgets its wrong ones there after a right one.
    void NotePassword(int entry, const std::string& session, bool right);
    /// Detaches the entry from its session, tells the UI, closes the pair
    /// (after what is queued for it, once it detached) and frees the entry.
    void FreeEntry(int entry, bool attached, bool detached);
    /// Shuts a peer's pair down; its reader then frees it.
    void ShutDownEntry(int entry);
    void ShutDown(const PairPtr& pair);
    /// Its reader reads no more and frees it (a detach).
    void MarkEnded(int entry);
    void JoinFinished();
    /// Keeps the sessions' client counts for ClientCount. Under the
    /// server lock.
    void PublishCounts();

    /// The pair of the entry, on its own reader thread.
    CConnectionPair& Self(int entry) { return *m_table[entry].pair; }
    /// Queues the requester's reply; false when its pair closes.
    bool Reply(int entry, COutgoing reply) { return Self(entry).Queue(std::move(reply)); }
    std::int32_t CookieOf(int entry) const { return m_table[entry].pair->Cookie(); }
    /// The pair of a cookie, or null.
    PairPtr PairOf(std::int32_t cookie);
    /// A target of a relay: a client attached to the requester's session;
    /// null for any other cookie. Takes the server lock.
    PairPtr TargetOf(int requester, std::int32_t cookie);

    // Sessions (100 to 106), each under the server lock.
    bool OnGetSessionList(int entry);
    bool OnEnumConnections(int entry, comm::CReceivedCommand& command);
    bool OnCreateSession(int entry, comm::CReceivedCommand& command);
    bool OnAttachClient(int entry, comm::CReceivedCommand& command);
    bool OnDetachClient(int entry);
    bool OnAttachUI(int entry, comm::CReceivedCommand& command);
    bool OnDetachUI(int entry);
    /// Queues 114 for the UI; false when it cannot.
    bool NotifySessionChanged(std::int32_t ui);

    // Relays (107 to 113, 208), outside the server lock.
    bool OnGetObjectList(int entry, comm::CReceivedCommand& command);
    bool OnGetObject(int entry, comm::CReceivedCommand& command);
    bool OnRemoveObject(int entry, comm::CReceivedCommand& command);
    bool OnCopyObject(int entry, comm::CReceivedCommand& command);
    bool OnRender(int entry, comm::CReceivedCommand& command);
    bool OnSetKeyFrame(int entry, comm::CReceivedCommand& command);
    /// Sends a notification to a target in its turn and reads its whole
    /// answer within the deadline; the target's result, or 1 (and the
    /// target is closed).
    std::int32_t Relay(const PairPtr& target, std::int32_t code, COutgoing notification,
                       comm::CReceivedMessages* answer, std::uint32_t deadline);
    /// The same for an answer of one message, which `whileItComes` reads
    /// while it arrives, in the target's turn; its exception comes out
    /// after the answer has been read.
    std::int32_t Relay(const PairPtr& target, std::int32_t code, COutgoing notification,
                       const std::function<void(comm::CMessageArchive&)>& whileItComes,
                       std::uint32_t deadline);
    std::int32_t RelayReading(const PairPtr& target, std::int32_t code, COutgoing notification,
                              std::uint32_t deadline,
                              const std::function<bool(CSocketTransport&, std::int32_t&)>& read);
    std::int32_t Orchestrate(int requester, std::int32_t code, const comm::CMessageArchive& request,
                             SharedMessage& buffer);
    /// The UID of a client, empty when it is none. Takes the server lock.
    std::string UIDOf(std::int32_t cookie);

    void Log(const std::string& line);

    CServerSettings m_settings;
    LogLine m_log;
    comm::CReceiveLimits m_limits;
    std::string m_host = comm::kLinkAddress;
    int m_port = 0;
    SOCKET m_listener = INVALID_SOCKET;

    std::mutex m_lock; // the server lock: the registry
    CSessionRegistry m_registry;

    std::mutex m_tableLock; // the table, the pending connections, the guesses, the counts
    std::condition_variable m_stopSignal;
    Entry m_table[comm::kMostClients + 1];
    std::vector<Pending> m_pending;
    std::vector<std::thread> m_finished;
    std::map<GuessKey, Guesses> m_wrongPasswords;
    std::vector<Peer> m_refusedPeers; // whose refusal was logged
    std::map<std::string, int> m_clientCounts;
    std::thread m_accept;
    std::atomic<bool> m_stopping{false};
};
} // namespace hostlink
