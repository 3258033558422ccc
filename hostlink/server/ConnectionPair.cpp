// A client's connection pair in the link server: its queue, its writer and
// its turns.
#include "hostlink/server/ConnectionPair.h"

#include "hostlink/comm/protocol/LinkCodes.h"

#include <chrono>

namespace hostlink
{
namespace
{
/// Writes the code word and the records of a row's side into bytes.
bool Frame(std::vector<std::uint8_t>& bytes, std::int32_t code,
           std::initializer_list<comm::COutgoingMessage> records, std::int32_t chunkSize)
{
    comm::CMemoryTransport out;
    if (!comm::WriteCodeWord(out, code))
        return false;
    for (const comm::COutgoingMessage& record : records)
        if (!record.Send(out, chunkSize))
            return false;
    bytes = out.Written();
    return true;
}
} // namespace

COutgoing FramedReply(std::int32_t code, std::int32_t returnCode,
                      std::initializer_list<comm::COutgoingMessage> records)
{
    COutgoing piece;
    const comm::LinkCodeRow* row = comm::FindLinkCode(code);
    const int expected = row && returnCode == comm::kOk ? row->command.answerMessages : 0;
    // A reply that its row does not hold goes out as 1 alone.
    if (!row || int(records.size()) != expected ||
        !Frame(piece.bytes, returnCode, records, row->command.answerChunkSize))
        Frame(piece.bytes, comm::kWeirdError, {}, comm::kDefaultChunkSize);
    return piece;
}

COutgoing FramedReply(std::int32_t code, std::int32_t returnCode, SharedMessage message)
{
    const comm::LinkCodeRow* row = comm::FindLinkCode(code);
    if (!row || !message || returnCode != comm::kOk || row->command.answerMessages != 1)
        return FramedReply(code, returnCode == comm::kOk ? comm::kWeirdError : returnCode);
    COutgoing piece;
    Frame(piece.bytes, returnCode, {}, row->command.answerChunkSize);
    piece.messages.push_back(std::move(message)); // as it is, after the code word
    return piece;
}

COutgoing FramedNotification(std::int32_t code,
                             std::initializer_list<comm::COutgoingMessage> records,
                             std::vector<SharedMessage> messages)
{
    COutgoing piece;
    piece.onRequest = true;
    const comm::LinkCodeRow* row = comm::FindLinkCode(code);
    if (!row || !row->notification.exists ||
        int(records.size() + messages.size()) != row->notification.messages ||
        !Frame(piece.bytes, code, records, comm::kDefaultChunkSize))
    {
        piece.bytes.clear(); // nothing is sent: the pair fails the relay
        return piece;
    }
    piece.messages = std::move(messages);
    return piece;
}

CConnectionPair::CConnectionPair(SOCKET request, SOCKET reply, const Bounds& bounds, Failed failed)
    : m_request(request), m_reply(reply), m_bounds(bounds), m_failed(std::move(failed)),
      m_answers(reply)
{
    m_answers.ReadAhead(); // the relays read the answers one at a time
    m_writer = std::thread([this] { Write(); });
}

CConnectionPair::~CConnectionPair()
{
    Close(false);
    closesocket(m_request);
    closesocket(m_reply);
}

namespace
{
/// The most bytes a piece may take to be sent at once by the thread that
/// queues it.
constexpr std::size_t kAtOnce = 16384;

/// The bytes a piece takes on the wire.
std::size_t WireBytes(const COutgoing& piece)
{
    std::size_t bytes = piece.bytes.size();
    for (const SharedMessage& message : piece.messages)
        bytes += 4 + 8 * message->Stream().ChunkCount() + message->Size();
    return bytes;
}
} // namespace

bool CConnectionPair::Queue(COutgoing piece)
{
    bool atOnce = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_closing || piece.bytes.empty())
            return false;
        // A small piece with nothing before it goes out from here, as far
        // as the connection takes it without waiting; the writer stays out
        // meanwhile and sends the rest.
        atOnce = !m_writing && m_queue.empty() && WireBytes(piece) <= kAtOnce;
        if (atOnce)
            m_writing = true;
        else
            m_queue.push_back(std::move(piece));
    }
    // Told after the lock is let go, so that the writer woken does not
    // wait for it at once; nobody when a piece went out whole with nobody
    // waiting for it.
    if (!atOnce || SendAtOnce(std::move(piece)))
        m_changed.notify_all();
    return true;
}

bool CConnectionPair::SendAtOnce(COutgoing piece)
{
    comm::CMemoryTransport framed;
    framed.WriteAll(piece.bytes.data(), piece.bytes.size());
    for (const SharedMessage& message : piece.messages)
        comm::WriteMessage(framed, *message);
    const std::vector<std::uint8_t>& bytes = framed.Written();
    const SOCKET to = piece.onRequest ? m_request : m_reply;
    std::size_t sent = 0;
    while (sent < bytes.size())
    {
        const int n = MrvSendWithoutWaiting(to, reinterpret_cast<const char*>(bytes.data() + sent),
                                            int(bytes.size() - sent));
        if (n <= 0)
            break; // the writer sends the rest within its bound, or fails as it does
        sent += std::size_t(n);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_writing = false;
    if (sent < bytes.size() && !m_shut)
    {
        COutgoing rest;
        rest.onRequest = piece.onRequest;
        rest.bytes.assign(bytes.begin() + std::ptrdiff_t(sent), bytes.end());
        m_queue.push_front(std::move(rest));
    }
    // The writer waits for what is queued, Close for the writer's place.
    return !m_queue.empty() || m_closing;
}

bool CConnectionPair::WaitForRoom(std::uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [&] { return m_closing || m_queue.size() < m_bounds.mostQueued; }) &&
           !m_closing;
}

void CConnectionPair::ShutDown()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_closing = m_shut = true;
        m_queue.clear();
        m_changed.notify_all();
    }
    shutdown(m_request, SD_BOTH);
    shutdown(m_reply, SD_BOTH);
    std::lock_guard<std::mutex> turns(m_turnLock);
    m_turnChanged.notify_all();
}

void CConnectionPair::Close(bool sendQueued)
{
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_closing = true;
        m_changed.notify_all();
        // The writer's bounds end the wait.
        if (sendQueued)
            m_changed.wait(lock, [&] { return m_shut || (m_queue.empty() && !m_writing); });
    }
    ShutDown();
    if (m_writer.joinable())
        m_writer.join();
}

bool CConnectionPair::Closing() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_closing;
}

void CConnectionPair::Write()
{
    CSocketTransport request(m_request), reply(m_reply);
    for (;;)
    {
        COutgoing piece;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // Not while a piece goes out from the thread that queued it.
            m_changed.wait(lock, [&] { return m_shut || (!m_queue.empty() && !m_writing); });
            if (m_shut)
                return;
            piece = std::move(m_queue.front());
            m_queue.pop_front();
            m_writing = true;
        }
        m_changed.notify_all(); // there is room
        // The bound holds for the whole piece, however slowly it is taken.
        CSocketTransport& to = piece.onRequest ? request : reply;
        to.BoundTransfer(m_bounds.sendDeadline, m_bounds.rateFloor);
        // A code word and a small message cross in one write.
        comm::CGatheringTransport gathered(to);
        bool sent = gathered.WriteAll(piece.bytes.data(), piece.bytes.size());
        for (const SharedMessage& message : piece.messages)
            sent = sent && comm::WriteMessage(gathered, *message);
        sent = sent && gathered.Flush();
        const int error = to.LastError();
        to.EndBound();
        bool shut = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_writing = false;
            shut = m_shut;
            m_changed.notify_all();
        }
        if (!sent)
        {
            if (!shut && m_failed)
                m_failed(error == WSAETIMEDOUT ? "did not take what was sent to it in time"
                                               : "ended its connection");
            ShutDown();
            return;
        }
    }
}

bool CConnectionPair::TakeTurn()
{
    std::unique_lock<std::mutex> lock(m_turnLock);
    const std::uint64_t mine = m_nextTurn++;
    m_turnChanged.wait(lock, [&] { return m_serving == mine || Closing(); });
    if (m_serving == mine && !Closing())
        return true;
    // Closed first: the turn passes on, so that those after it end too.
    if (m_serving == mine)
        ++m_serving;
    m_turnChanged.notify_all();
    return false;
}

void CConnectionPair::GiveTurn()
{
    std::lock_guard<std::mutex> lock(m_turnLock);
    ++m_serving;
    m_turnChanged.notify_all();
}
} // namespace hostlink
