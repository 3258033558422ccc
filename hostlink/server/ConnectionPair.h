// One client's connection pair as the link server holds it: the two
// sockets, a queue of what goes out on them drained by a writer thread of
// the pair's own, and the turns of the relays that ask its client.
//
// Nobody waits on a peer's reading: a reply or notification is queued and
// the writer sends it within the send bound (a small one with nothing
// before it goes out at once from the thread that queues it, as far as the
// connection takes it without waiting), so a client that does not read
// holds only its own writer. A pair whose queue stays full past a
// short bound, or whose writer misses its bound, is closed. Relays to one
// client take turns in the order they came, so the client answers one
// request at a time on its connection, while relays to other clients go on.
//
// Locks: the pair's own lock (the queue) and its turns' lock are leaves:
// nothing else is taken while either is held.
#pragma once

#include "hostlink/client/SocketTransport.h"
#include "hostlink/comm/protocol/Exchange.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hostlink
{
/// A received or built message that goes out as it is, kept alive until it
/// has gone.
using SharedMessage = std::shared_ptr<const comm::CMessageArchive>;

/// What a pair's writer sends in one piece: framed bytes, then messages.
struct COutgoing
{
    bool onRequest = false; // a notification; else a reply
    std::vector<std::uint8_t> bytes;
    std::vector<SharedMessage> messages;
};

/// A command's reply: the return code and, when it is 0, the reply's
/// records, or the one message given.
COutgoing FramedReply(std::int32_t code, std::int32_t returnCode,
                      std::initializer_list<comm::COutgoingMessage> records = {});
COutgoing FramedReply(std::int32_t code, std::int32_t returnCode, SharedMessage message);
/// A notification: its code word, its records, then the messages given.
COutgoing FramedNotification(std::int32_t code,
                             std::initializer_list<comm::COutgoingMessage> records = {},
                             std::vector<SharedMessage> messages = {});

class CConnectionPair
{
public:
    struct Bounds
    {
        std::uint32_t sendDeadline = 30000; // milliseconds for one piece, and
        std::uint32_t rateFloor = 1 << 20;  // a second more for every so many bytes
        std::size_t mostQueued = 8;         // pieces queued before the queue is full
    };
    /// Tells why the pair closed itself.
    using Failed = std::function<void(const std::string&)>;

    /// Takes both sockets and starts the writer.
    CConnectionPair(SOCKET request, SOCKET reply, const Bounds& bounds, Failed failed);
    /// Ends the writer and closes both sockets.
    ~CConnectionPair();
    CConnectionPair(const CConnectionPair&) = delete;
    CConnectionPair& operator=(const CConnectionPair&) = delete;

    /// The cookie of the pair: its request socket.
    std::int32_t Cookie() const { return std::int32_t(m_request); }
    SOCKET RequestSocket() const { return m_request; }
    SOCKET ReplySocket() const { return m_reply; }
    /// The client's answers to notifications, read by the relay whose turn
    /// it is.
    CSocketTransport& Answers() { return m_answers; }

    /// Queues a piece; false, queueing nothing, once the pair is closing.
    /// It never waits, so it may be called under any lock: a small piece
    /// with nothing queued before it is sent from here as far as the
    /// connection takes it at once, the rest by the writer.
    bool Queue(COutgoing piece);
    /// Waits until the queue is not full, at most `milliseconds`; false when
    /// it stayed full or the pair closed.
    bool WaitForRoom(std::uint32_t milliseconds);
    /// Shuts both connections down: every wait on them ends at once, and
    /// nothing more is queued or sent.
    void ShutDown();
    /// Sends what is queued (within the writer's bounds), then shuts the
    /// connections down and ends the writer. The pair's reader calls it.
    void Close(bool sendQueued);
    bool Closing() const;

    /// Waits for the pair's turn: relays to the client go one at a time, in
    /// the order they came. False when the pair closed first.
    bool TakeTurn();
    void GiveTurn();

private:
    void Write();
    /// Sends what the connection takes of a piece now; the rest goes first
    /// in the queue. Called holding the writer's place (m_writing), which
    /// it gives back; true when a waiter is to be told.
    bool SendAtOnce(COutgoing piece);

    SOCKET m_request;
    SOCKET m_reply;
    Bounds m_bounds;
    Failed m_failed;
    CSocketTransport m_answers;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<COutgoing> m_queue;
    bool m_closing = false; // nothing more is queued
    bool m_shut = false;    // nothing more is sent
    bool m_writing = false;
    std::thread m_writer;

    std::mutex m_turnLock;
    std::condition_variable m_turnChanged;
    std::uint64_t m_nextTurn = 0;
    std::uint64_t m_serving = 0;
};

/// The turn of a pair while it lives.
class CTurn
{
public:
    explicit CTurn(CConnectionPair& pair) : m_pair(pair), m_taken(pair.TakeTurn()) {}
    ~CTurn()
    {
        if (m_taken)
            m_pair.GiveTurn();
    }
    CTurn(const CTurn&) = delete;
    CTurn& operator=(const CTurn&) = delete;
    explicit operator bool() const { return m_taken; }

private:
    CConnectionPair& m_pair;
    bool m_taken;
};
} // namespace hostlink
