// The socket link's codes, framing, exchanges, notifications and name tags,
// over transports in memory and over a socket pair.
//
// `comm/tests` (program `comm_tests`): golden bytes, chunks, descriptions, buffers, the protocol
// over memory and over a socket pair, and hostile messages, which CTest runs once more where a
// large allocation fails the test (`ulimit -v` in the plain build, the address sanitizer's
// allocation limit in the sanitized one). `mentalray/tests` (`mentalray_tests`) runs the shaders
// through the stand-in's harness. The fuzz target `fuzz_link_messages` reads its input as the
// chunks of messages, as every record and as every notification, seeded with the golden messages;
// the server parses no record of its own.
#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/protocol/CommClientItf.h"
#include "hostlink/comm/protocol/Exchange.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/comm/protocol/RenderRequest.h"
#include "hostlink/comm/tests/RecordChecks.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace comm;

namespace
{
/// One end of a connected socket pair.
class SocketTransport : public CByteTransport
{
public:
    // Takes ownership of the descriptor: the destructor closes it, so nothing else may close the
    // same one.
    explicit SocketTransport(int fd) : m_fd(fd) {}
    ~SocketTransport() override { Close(); }
    // May be called more than once: the descriptor becomes -1 after the first closing, so the
    // destructor does nothing after an early Close and cannot close a number the system has since
    // given to something else.
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    // Loops because a stream socket may hand over fewer bytes than asked for. With n of 0 it
    // returns true without touching the socket; when it returns false, the first bytes of the
    // buffer may already have been filled.
    bool ReadExactly(void* bytes, std::size_t n) override
    {
        auto* at = static_cast<std::uint8_t*>(bytes);
        while (n > 0)
        {
            const ssize_t got = ::recv(m_fd, at, n, 0);
            // A signal that interrupts the call before any data came is no failure, so the same
            // read is tried again.
            if (got < 0 && errno == EINTR)
                continue;
            // 0 means that the peer has closed its end. Inside a read that counts as a failure
            // just like an error, since the bytes asked for will not come.
            if (got <= 0)
                return false;
            at += got;
            n -= std::size_t(got);
        }
        return true;
    }
    // The counterpart of ReadExactly: send may take only part of the bytes, so the rest is offered
    // again from where it stopped. On false, part of the bytes may already be with the peer.
    bool WriteAll(const void* bytes, std::size_t n) override
    {
        const auto* at = static_cast<const std::uint8_t*>(bytes);
        while (n > 0)
        {
            // MSG_NOSIGNAL makes a write to a peer that has closed return an error. Without it the
            // SIGPIPE signal would by default end the whole test program.
            const ssize_t put = ::send(m_fd, at, n, MSG_NOSIGNAL);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            at += put;
            n -= std::size_t(put);
        }
        return true;
    }

private:
    int m_fd;
};

// Two connected transports in one process; what is written to one is read from the other. Each
// owns its own descriptor, so one end can be closed while the other goes on reading.
struct SocketPair
{
    SocketPair()
    {
        int fds[2];
        // EXPECT and not ASSERT, because a fatal assertion returns from its function with a value
        // of type void, which a constructor does not allow.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        near = std::make_unique<SocketTransport>(fds[0]);
        far = std::make_unique<SocketTransport>(fds[1]);
    }
    std::unique_ptr<SocketTransport> near, far;
};

// Takes ints so that numbers and character literals can stand in one list without narrowing
// errors; each is cut to its low byte.
std::vector<std::uint8_t> Hex(std::initializer_list<int> bytes)
{
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

/// A client that records what its handlers were given.
class RecordingClient : public CCommClientItf
{
public:
    std::string ComputerName() const override { return "here"; }
    void OnSessionChanged() override { calls.push_back("changed"); }
    // Gives two children and names only the second, so a test can tell from the answer that both
    // the count and the order came through.
    bool OnGetObjectList(CSceneObjectNode& root) override
    {
        calls.push_back("list");
        root.desc = SceneObjectDesc(kAllObjects, "scene");
        root.children.resize(2);
        root.children[1].desc.SetName("Camera01");
        return true;
    }
    // Writes its arguments into one line, such as "get Camera01 with children 2-9", and answers
    // with a camera bearing the first name asked for. An empty name list makes at() throw.
    bool OnGetObject(const CNameList& names, CSceneObjectNode& node, bool children,
                     std::int32_t first, std::int32_t last) override
    {
        calls.push_back("get " + names.names.at(0) + (children ? " with children " : " ") +
                        std::to_string(first) + "-" + std::to_string(last));
        node.desc = SceneObjectDesc(kCamera, names.names.at(0));
        return true;
    }
    // Records the call and then fails, which lets a test tell a handler that was reached and
    // failed from one that was not reached.
    bool OnSetObject(const CSceneObjectNode& node, const CNameList& names, bool create) override
    {
        calls.push_back("set " + node.desc.Name() + (create ? " made" : " updated"));
        return false;
    }
    // Ends with an exception instead of false; Dispatch has to turn it into the same failed
    // answer.
    bool OnRemoveObject(const CNameList& names) override
    {
        throw ESceneException("a handler that throws fails");
    }
    // Marks one pixel so that the buffer can be recognized in the answer. The buffer must have a
    // face of at least 2 by 2 pixels for (1, 1) to exist.
    bool OnRenderZBuffer(const CClientRenderParams& params, CZBuffer& buffer) override
    {
        calls.push_back("render " + std::to_string(params.lastFrame));
        buffer[0].At(1, 1).colour = 0xABCDEF01u;
        if (defer)
        {
            // The buffer must be moved out before the handler returns, as it has to last until the
            // test sends the answer itself. After DeferAnswer the true returned below sends
            // nothing.
            kept = std::move(buffer);
            DeferAnswer();
        }
        return true;
    }
    // Records how many sets it was given before it changes them, then returns two, the second
    // marked with 9.
    bool OnRenderShadow(const CClientRenderParams& params,
                        std::vector<CShadowProjParamSet>& sets) override
    {
        calls.push_back("shadow " + std::to_string(sets.size()));
        sets.resize(2);
        sets[1].value = 9;
        return true;
    }
    bool OnGetRenderType(std::int32_t& type) override
    {
        type = kOneFacePerRequest;
        return true;
    }
    // Leaves no entry in calls; the frame comes back in the node, and that is where the test looks
    // for it.
    bool OnSetKeyFrame(CSceneObjectNode& node, std::int32_t frame) override
    {
        node.firstFrame = frame;
        return true;
    }
    void OnSetAnimation(const CSceneObjectNode& node) override
    {
        calls.push_back("animation " + node.desc.Name());
    }

    std::vector<std::string> calls;
    // Set by a test before the notification; it makes OnRenderZBuffer put off its answer.
    bool defer = false;
    // The rendering of a deferred call, held here until SendAnswer is given its address.
    CZBuffer kept;
};

/// The server side of one notification over memory: what the client
/// answered and the answer's messages.
struct Answered
{
    bool dispatched = false;
    bool read = false;
    // Starts at -1, a value that no test expects as a result, so an answer that was not read
    // cannot pass for a success.
    std::int32_t result = -1;
    CReceivedMessages messages;
};

// Plays both ends of one notification in order: the server sends, the client reads the code word
// and dispatches, and the server reads the answer. The two directions have a transport each, so a
// test sees only the client's bytes in the answer.
Answered Notify(RecordingClient& client, std::int32_t code,
                std::initializer_list<COutgoingMessage> messages)
{
    CMemoryTransport request, reply;
    EXPECT_TRUE(SendNotification(request, code, messages));
    // Switches the transport from being written to being read; what was sent is now what comes in.
    request.TurnAround();
    Answered a;
    std::int32_t word = 0;
    // The code word has to be taken off first: Dispatch gets it as an argument and expects the
    // transport to stand at the first message.
    EXPECT_TRUE(ReadCodeWord(request, word));
    a.dispatched = client.Dispatch(request, reply, word);
    reply.TurnAround();
    // Only a notification that has an answer is read back; for the others read stays false and
    // result -1. IsNotification is asked first, so the row is looked into only for a code that is
    // a notification.
    if (IsNotification(code) && FindLinkCode(code)->notification.answered)
        a.read = ReadAnswer(reply, code, a.result, a.messages);
    return a;
}
} // namespace

TEST(LinkProtocol, CodesAndTheirTextsAreThoseOfTheLink)
{
    std::set<std::int32_t> commands, notifications;
    for (const LinkCodeRow& row : LinkCodes())
    {
        // The two halves of a row are independent: 107 exists both as a command and as a
        // notification, 100 only as a command, 109 only as a notification. Hence two sets, and no
        // else between the tests.
        if (row.command.exists)
            commands.insert(row.code);
        if (row.notification.exists)
        {
            notifications.insert(row.code);
            EXPECT_TRUE(row.route) << row.name;
        }
    }
    EXPECT_EQ(commands, (std::set<std::int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 110,
                                                111, 112, 113, 208}));
    EXPECT_EQ(notifications,
              (std::set<std::int32_t>{107, 108, 109, 110, 112, 113, 114, 115, 116, 208, 209}));
    EXPECT_STREQ(FindLinkCode(kRenderZBuffer)->name, "Render Z-Buffer");
    EXPECT_STREQ(FindLinkCode(kSetKeyFrameCommand)->name, "Set Key Frame Command");
    EXPECT_FALSE(FindLinkCode(109)->command.exists);
    // The row exists as a command, yet its sender must not wait for a reply.
    EXPECT_FALSE(FindLinkCode(kDetachClient)->command.answered);

    // Besides the codes with a text of their own, the table tries 5, between them, and 19, just
    // past them: both give the text of code 1. Code 0, success, gives an empty string and not a
    // null pointer.
    const struct
    {
        std::int32_t code;
        const char* text;
    } texts[] = {
        {0, ""},
        {1, "Weird error (unknown error code)"},
        {5, "Weird error (unknown error code)"},
        {10, "Invalid session name"},
        {11, "Invalid password"},
        {12, "Duplicate session name"},
        {13, "Client is already attached"},
        {14, "UI is already attached"},
        {15, "Cookie not found"},
        {16, "No available sessions"},
        {17, "UID already exists"},
        {18, "Wrong client version"},
        {19, "Weird error (unknown error code)"},
    };
    for (const auto& t : texts)
        EXPECT_STREQ(ReturnCodeText(t.code), t.text) << t.code;
}

TEST(LinkProtocol, AnEnumConnectionsRequestHasItsBytesOnBothTransports)
{
    // Little-endian words: 0x65 is 101, the command; then 1 chunk, its capacity 0x00080000 =
    // 524288 and its 0x0B = 11 bytes in use. Those are the length word 7 and the seven letters, 4
    // + 7 = 11. There is no operand, so the message follows the code word at once.
    const std::vector<std::uint8_t> expected =
        Hex({0x65, 0, 0,    0, 0x01, 0, 0,   0,   0x00, 0x00, 0x08, 0x00, 0x0B, 0,
             0,    0, 0x07, 0, 0,    0, 's', 'e', 's',  's',  'i',  'o',  'n'});
    CEnumConnectionsRequest request;
    request.session = "session";
    CMemoryTransport memory;
    ASSERT_TRUE(SendCommand(memory, kEnumConnections, {}, {request}));
    EXPECT_EQ(memory.Written(), expected);

    SocketPair pair;
    ASSERT_TRUE(SendCommand(*pair.near, kEnumConnections, {}, {request}));
    // Closing the near end first loses nothing: bytes already sent stay readable at the far end,
    // and only after them does it see the end of the connection. The request is small enough to
    // fit the socket's buffer, so no second thread is needed.
    pair.near->Close();
    CReceivedCommand command;
    ASSERT_EQ(ReadCommand(*pair.far, command), CommandRead::kRead);
    EXPECT_EQ(command.code, kEnumConnections);
    ASSERT_EQ(command.messages.size(), 1u);
    CEnumConnectionsRequest back;
    command.messages[0]->ReadObject(back);
    EXPECT_EQ(back.session, "session");
    // The connection has ended: the next code word is not there.
    EXPECT_EQ(ReadCommand(*pair.far, command), CommandRead::kConnectionEnded);
}

namespace
{
/// A transport in memory that counts the writes it is given.
struct CountedWrites : CMemoryTransport
{
    // Counts the call and not the bytes. The qualified call below reaches the base's version; an
    // unqualified one would call this function again without end.
    bool WriteAll(const void* bytes, std::size_t n) override
    {
        ++writes;
        return CMemoryTransport::WriteAll(bytes, n);
    }
    int writes = 0;
};
} // namespace

// An exchange of small items crosses the connection in one write; a large
// one in its chunks' heads and bytes, the bytes the same.
TEST(LinkProtocol, AnExchangeOfSmallItemsIsOneWrite)
{
    CGetObjectRequest get;
    get.names = {"Group", "Camera01"};
    CountedWrites small;
    ASSERT_TRUE(SendCommand(small, kGetObject, {42}, {get}));
    EXPECT_EQ(small.writes, 1);
    CountedWrites notified;
    ASSERT_TRUE(SendNotification(notified, kGetObject, {get}));
    EXPECT_EQ(notified.writes, 1);

    // 300 * 200 = 60,000 pixels in one face, too much to be worth gathering with the small items
    // but still within one chunk of 524288 bytes.
    CZBuffer buffer(300, 200, 1); // one chunk of 480,000 bytes and more
    CountedWrites large;
    ASSERT_TRUE(SendReply(large, kRenderZBuffer, kOk, {buffer}));
    EXPECT_LE(large.writes, 3);
    CMessageArchive message;
    message.WriteObject(buffer);
    CMemoryTransport plain;
    // The reference: the same code word and message written without SendReply's gathering. However
    // few writes the reply takes, its bytes must equal these.
    ASSERT_TRUE(WriteCodeWord(plain, kOk) && WriteMessage(plain, message));
    EXPECT_EQ(large.Written(), plain.Written());
}

TEST(LinkProtocol, MessagesTravelAsTheirChunksAndArriveWhole)
{
    // An empty message, one that exactly fills a chunk, one a single byte longer, and one with
    // several full chunks and a short last one.
    for (std::size_t size :
         {std::size_t(0), std::size_t(524288), std::size_t(524289), std::size_t(3 * 524288 + 17)})
    {
        SCOPED_TRACE(size);
        CMessageArchive message;
        std::vector<std::uint8_t> bytes(size);
        // The low byte of i alone repeats every 256 bytes. Mixing in i >> 9 changes the pattern
        // from one block of 512 to the next, so bytes misplaced by such a block show: byte 0 is 0,
        // byte 512 is 1.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = std::uint8_t(i ^ (i >> 9));
        message.WriteRaw(bytes.data(), size);
        CMemoryTransport memory;
        ASSERT_TRUE(WriteMessage(memory, message));
        const std::vector<std::uint8_t>& wire = memory.Written();
        // Rounds up: 524289 gives (524289 + 524287) / 524288 = 2, and 3 * 524288 + 17 gives 4. An
        // empty message still has one chunk, with nothing in it.
        const std::size_t chunks = size ? (size + 524287) / 524288 : 1;
        // A word with the count of chunks, 8 bytes of head for each chunk, and the data. An empty
        // message therefore takes 4 + 8 = 12 bytes.
        ASSERT_EQ(wire.size(), 4 + 8 * chunks + size);
        EXPECT_EQ(LoadInt32(wire.data()), std::int32_t(chunks));
        EXPECT_EQ(LoadInt32(wire.data() + 4), 524288);
        // Where the last chunk's head begins: past the count word and the full chunks before it.
        // For 524289 bytes that is 4 + 524296 = 524300, and the head's second word, the bytes in
        // use, is 1.
        const std::size_t last = 4 + (chunks - 1) * (8 + 524288);
        EXPECT_EQ(LoadInt32(wire.data() + last + 4), std::int32_t(size - (chunks - 1) * 524288));

        // Across a socket the bytes come in pieces; a thread sends them.
        SocketPair pair;
        // The larger messages may not fit the socket's buffer, and then the sender blocks until
        // the other end reads; doing both in one thread could hang.
        std::thread sender([&] { EXPECT_TRUE(WriteMessage(*pair.near, message)); });
        std::unique_ptr<CMessageArchive> received = ReadMessage(*pair.far);
        // Joined before the fatal assertion: should that return from the test while the thread was
        // still joinable, the thread's destructor would end the program.
        sender.join();
        ASSERT_TRUE(received);
        std::vector<std::uint8_t> back(size);
        received->ReadRaw(back.data(), size);
        EXPECT_EQ(back, bytes);
        EXPECT_EQ(received->Remaining(), 0u);
    }
}

// A message read as it comes takes each chunk when its reader reaches it;
// one cut short or refused on the way ends where it is.
TEST(LinkProtocol, AMessageReadAsItComesTakesEachChunkWhenItsReaderReachesIt)
{
    // A small chunk keeps the message short while giving it four chunks: three full ones and a
    // last one of 100 bytes.
    constexpr std::size_t kChunk = 16384;
    const std::size_t size = 3 * kChunk + 100;
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(i * 7 + (i >> 8));
    CMessageArchive message{std::int32_t(kChunk)};
    message.WriteRaw(bytes.data(), size);
    CMemoryTransport wire;
    ASSERT_TRUE(WriteMessage(wire, message));
    // Copied before the transport is read, since the cases below build their shortened transports
    // from these bytes.
    const std::vector<std::uint8_t> sent = wire.Written();
    wire.TurnAround();
    {
        CArrivingMessage incoming(wire);
        ASSERT_TRUE(incoming.Start());
        // Start has taken the count word, the first head and the first chunk, 4 + 8 + 16384 =
        // 16396 bytes, and has not gone on to the second.
        EXPECT_EQ(wire.BytesRead(), 4 + 8 + kChunk);
        std::vector<std::uint8_t> back(size);
        // One byte more than the first chunk holds, so the whole second chunk is fetched for it: 4
        // + 2 * 16392 = 32788 bytes read.
        incoming.Message().ReadRaw(back.data(), kChunk + 1);
        EXPECT_EQ(wire.BytesRead(), 4 + 2 * (8 + kChunk));
        incoming.Message().ReadRaw(back.data() + kChunk + 1, size - kChunk - 1);
        // Succeeds only for a message that arrived whole. With all four chunks in, 4 + 4 * 8 +
        // 49252 = 49288 bytes have been read, which is everything sent.
        EXPECT_TRUE(incoming.Finish());
        EXPECT_EQ(back, bytes);
        EXPECT_EQ(wire.BytesRead(), sent.size());
    }

    // Cut inside the third chunk, or its second refused by the limit.
    struct Case
    {
        const char* what;
        std::size_t kept;
        // The cut case keeps two whole chunks, the third's head and 10 of its bytes, under the
        // usual limit. The refused case has all the bytes but a limit of 16394: the first chunk of
        // 16384 fits, and the second would bring the message to 32768.
        std::size_t largest;
    } cases[] = {{"cut", 4 + 2 * (8 + kChunk) + 8 + 10, kLargestMessage},
                 {"refused", sent.size(), kChunk + 10}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMemoryTransport cut(std::vector<std::uint8_t>(sent.begin(), sent.begin() + c.kept));
        CReceiveLimits limits;
        limits.largestMessage = c.largest;
        CArrivingMessage incoming(cut, limits);
        // Succeeds in both cases, because the first chunk is whole and within the limit; the
        // trouble lies further on and must show while reading.
        ASSERT_TRUE(incoming.Start());
        std::vector<std::uint8_t> back(size);
        // The reader asks for more than can come, so the failure reaches it as an exception in the
        // middle of its reading; Failed and Finish then report it to whoever owns the exchange.
        EXPECT_THROW(incoming.Message().ReadRaw(back.data(), size), ESceneException);
        EXPECT_TRUE(incoming.Failed());
        EXPECT_FALSE(incoming.Finish());
        // Read in one go, the same bytes under the same limit give a null pointer and no
        // exception, so the two ways of reading refuse the same messages.
        EXPECT_EQ(ReadMessage(*std::make_unique<CMemoryTransport>(
                                  std::vector<std::uint8_t>(sent.begin(), sent.begin() + c.kept)),
                              limits),
                  nullptr);
    }
}

// The chunks of a message of small chunks cross several to a write, their
// bytes those the chunks give one by one.
TEST(LinkProtocol, TheChunksOfAMessageOfSmallChunksCrossSeveralToAWrite)
{
    CSceneObjectNode group;
    group.desc = SceneObjectDesc(kNullObject, "Group");
    // Enough children, each with its parameters defined, that the message runs to more than eight
    // chunks of 16384 bytes; with fewer, the bound on writes below would prove little.
    for (int i = 0; i < 600; ++i)
    {
        CSceneObjectNode child;
        child.desc = SceneObjectDesc(kCamera, "Camera" + std::to_string(i));
        child.desc.DefineObject();
        group.children.push_back(std::move(child));
    }
    constexpr std::int32_t kChunk = 16384;
    CountedWrites gathered;
    {
        CGatheringTransport out(gathered);
        // Flush hands on what is still gathered when the message ends, and its result counts too:
        // a failure may show only there.
        ASSERT_TRUE(WriteCodeWord(out, kOk) && WriteMessage(out, group, kChunk) && out.Flush());
    }
    CMemoryTransport plain;
    ASSERT_TRUE(WriteCodeWord(plain, kOk) && WriteMessage(plain, group, kChunk));
    EXPECT_EQ(gathered.Written(), plain.Written());
    // The chunk count stands at byte 4, after the code word.
    const std::int32_t chunks = LoadInt32(plain.Written().data() + 4);
    EXPECT_GT(chunks, 8);
    // Asks for at least 64 KiB to a write on average, plus one write for the rest. For instance,
    // 200,000 bytes would be 13 chunks but at most 200000 / 65536 + 1 = 4 writes.
    EXPECT_LE(gathered.writes, int(plain.Written().size() / 65536) + 1);
}

TEST(LinkProtocol, CommandsRepliesAndNotificationsKeepToTheirRows)
{
    CMemoryTransport t;
    CNameList names{"Camera01"};
    // Wrong counts of operands or messages send nothing.
    EXPECT_FALSE(SendCommand(t, kGetObject, {}, {names}));
    EXPECT_FALSE(SendCommand(t, kGetSessionList, {}, {names}));
    EXPECT_FALSE(SendCommand(t, kSetObject, {}, {names})); // a notification only
    EXPECT_FALSE(SendNotification(t, kEnumConnections, {names}));
    EXPECT_FALSE(SendReply(t, kDetachClient, kOk));   // never answered
    EXPECT_FALSE(SendReply(t, kGetSessionList, kOk)); // its session list is missing
    // Each refusal above came before its first byte. A code word sent alone would leave the reader
    // waiting for operands or messages that do not follow.
    EXPECT_TRUE(t.Written().empty());

    // A failed Get Session List is its return code alone.
    ASSERT_TRUE(SendReply(t, kGetSessionList, kNoAvailableSessions));
    CSessionList sessions;
    sessions.names = {"session", "other"};
    // Sent straight after the failed reply on the same transport. The reader has to see from the
    // return code that the first has no message, or it would take this reply's code word for the
    // start of one.
    ASSERT_TRUE(SendReply(t, kGetSessionList, kOk, {sessions}));
    t.TurnAround();
    std::int32_t code = 0;
    CReceivedMessages reply;
    ASSERT_TRUE(ReadReply(t, kGetSessionList, code, reply));
    EXPECT_EQ(code, kNoAvailableSessions);
    EXPECT_TRUE(reply.empty());
    // The same list is used again for the second reply and must hold that reply's message alone.
    ASSERT_TRUE(ReadReply(t, kGetSessionList, code, reply));
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0]->Stream().Chunk(0).Capacity(), 384); // the server's chunk size
    CSessionList back;
    reply[0]->ReadObject(back);
    EXPECT_EQ(back, sessions);

    // Copy Object carries two cookies; a code that is no command stops the
    // server's reading.
    CMemoryTransport copy;
    CCopyObjectRequest request;
    request.source.names = names;
    request.direction = kRemoveTargetTag;
    // The operands follow the code word in the order given. Two different values are used so that
    // an exchange of the two would show below.
    ASSERT_TRUE(SendCommand(copy, kCopyObject, {17, 23}, {request}));
    // 109 exists as a notification only. ReadCommand must tell this from a connection that has
    // ended: a word was there, but it does not say how much follows, so reading cannot go on.
    WriteCodeWord(copy, 109);
    copy.TurnAround();
    CReceivedCommand received;
    ASSERT_EQ(ReadCommand(copy, received), CommandRead::kRead);
    EXPECT_EQ(received.operands, (std::vector<std::int32_t>{17, 23}));
    CCopyObjectRequest requestBack;
    received.messages[0]->ReadObject(requestBack);
    EXPECT_EQ(requestBack.source.names, names);
    EXPECT_EQ(requestBack.direction, kRemoveTargetTag);
    EXPECT_EQ(ReadCommand(copy, received), CommandRead::kNotACommand);
}

TEST(LinkProtocol, NotificationsReachTheirHandlersAndAreAnswered)
{
    RecordingClient client;
    CGetObjectRequest get;
    get.names = CNameList{"Camera01"};
    // Flag and frames all differ from one another, so the line the handler records shows that each
    // reached its own argument.
    get.includeChildren = true;
    get.firstFrame = 2;
    get.lastFrame = 9;
    Answered a = Notify(client, kGetObject, {get});
    EXPECT_TRUE(a.dispatched);
    ASSERT_TRUE(a.read);
    EXPECT_EQ(a.result, kOk);
    CSceneObjectNode node;
    a.messages.at(0)->ReadObject(node);
    EXPECT_EQ(node.desc.Type(), kCamera);
    EXPECT_EQ(client.calls.back(), "get Camera01 with children 2-9");

    a = Notify(client, kGetObjectList, {});
    CObjectList list;
    ASSERT_EQ(a.messages.size(), 1u);
    // The answer to Get Object List has chunks of 1048576 bytes, twice the 524288 that the request
    // of a command has.
    EXPECT_EQ(a.messages[0]->Stream().Chunk(0).Capacity(), 1048576);
    a.messages[0]->ReadObject(list);
    EXPECT_EQ(list.root.desc.Name(), "scene");
    ASSERT_EQ(list.root.children.size(), 2u);
    EXPECT_EQ(list.root.children[1].desc.Name(), "Camera01");

    // A handler that fails, or throws, answers 1 and nothing more.
    CSetObjectNotification set;
    set.node.desc.SetName("Light");
    set.create = true;
    // The handler returns false: the notification still counts as dispatched, and only the answer
    // tells of the failure.
    a = Notify(client, kSetObject, {set});
    EXPECT_TRUE(a.dispatched);
    EXPECT_EQ(a.result, kWeirdError);
    EXPECT_EQ(client.calls.back(), "set Light made");
    // The name list is itself the message here. The handler's exception must stay inside Dispatch,
    // or it would leave Notify and end the test.
    a = Notify(client, kRemoveObject, {get.names});
    EXPECT_TRUE(a.dispatched);
    EXPECT_EQ(a.result, kWeirdError);
    EXPECT_TRUE(a.messages.empty());

    CClientRenderParams params;
    params.lastFrame = 12;
    // The smallest buffer that has the pixel (1, 1) the handler writes.
    CZBuffer buffer(2, 2, 1);
    a = Notify(client, kRenderZBuffer, {params, buffer});
    // Fatal, since after a failed answer there is no message to read the buffer from.
    ASSERT_EQ(a.result, kOk);
    CZBuffer rendered;
    a.messages.at(0)->ReadObject(rendered);
    EXPECT_EQ(rendered[0].At(1, 1).colour, 0xABCDEF01u);
    EXPECT_EQ(client.calls.back(), "render 12");

    // Render Shadow's second message is read and not used.
    CShadowSetList one;
    one.sets.resize(1);
    a = Notify(client, kRenderShadow, {params, one});
    // One set was sent, yet the handler counted 0: it starts from an empty list, and the answer
    // holds only the two sets it made.
    EXPECT_EQ(client.calls.back(), "shadow 0");
    CShadowSetList sets;
    a.messages.at(0)->ReadObject(sets);
    ASSERT_EQ(sets.sets.size(), 2u);
    EXPECT_EQ(sets.sets[1].value, 9);

    a = Notify(client, kGetRenderType, {});
    CRenderTypeAnswer type;
    a.messages.at(0)->ReadObject(type);
    EXPECT_EQ(type.renderType, kOneFacePerRequest);

    CSetKeyFrameNotification key;
    key.frame = 33;
    a = Notify(client, kSetKeyFrameCommand, {key});
    // The node still holds what the Get Object answer put there, a first frame other than 33, so
    // the check below passes only if this read replaces it.
    a.messages.at(0)->ReadObject(node);
    EXPECT_EQ(node.firstFrame, 33);

    // Session Changed and Set Animation get no answer.
    CSceneObjectNode animated;
    animated.desc.SetName("Spot");
    EXPECT_TRUE(Notify(client, kSessionChanged, {}).dispatched);
    EXPECT_TRUE(Notify(client, kSetAnimationCommand, {animated}).dispatched);
    EXPECT_EQ(client.calls.back(), "animation Spot");
    // The handlers for the render type and the key frame record nothing, so the last two entries
    // belong to these two notifications, in the order sent.
    EXPECT_EQ(client.calls.end()[-2], "changed");
}

TEST(LinkProtocol, AnUnknownCodeEndsTheReadingAndAWholeMessageThatDoesNotReadFailsItsNotification)
{
    RecordingClient client;
    CMemoryTransport request, reply;
    // The request is empty here: a code that is not a notification is turned down by its number,
    // before a message is looked for and without an answer.
    EXPECT_FALSE(client.Dispatch(request, reply, 100)); // a command, not a notification
    EXPECT_FALSE(client.Dispatch(request, reply, 117));
    EXPECT_TRUE(reply.Written().empty());

    // A Get Object whose message ends inside its name list: answered 1,
    // and the reading goes on.
    CMessageArchive cut;
    // Announces two names and holds one. The framing is intact, so the whole message can be taken
    // off the transport and the next code word would still be found; only its contents fail.
    cut.WriteInt32(2).WriteString("only one");
    WriteMessage(request, cut);
    request.TurnAround();
    EXPECT_TRUE(client.Dispatch(request, reply, kGetObject));
    // The result 1 as one little-endian word, with no message after it.
    EXPECT_EQ(reply.Written(), (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_TRUE(client.calls.empty());

    // A Set Object cut off inside its chunks, after its node or inside it,
    // is read while it comes: it reaches no handler, is not answered, and
    // ends the reading, as a message refused before it was read.
    CSetObjectNotification set;
    set.node.desc = SceneObjectDesc(kCamera, "Camera01");
    set.node.desc.DefineObject();
    set.names = {"Scene"};
    // Chunks of 64 bytes spread this small message over several, so that a cut can fall in a later
    // chunk after the first has arrived whole.
    CMessageArchive whole(64);
    whole.WriteObject(set);
    CMemoryTransport wire;
    ASSERT_TRUE(WriteMessage(wire, whole));
    // One length lacks only the last byte, the other about half the message. Within the loop, cut
    // is this length and hides the archive of the same name above.
    for (const std::size_t cut : {wire.Written().size() - 1, wire.Written().size() / 2})
    {
        SCOPED_TRACE(cut);
        CMemoryTransport part(
            std::vector<std::uint8_t>(wire.Written().begin(), wire.Written().begin() + cut));
        CMemoryTransport answers;
        // Unlike the short name list above, this returns false: with bytes missing from the
        // framing there is no telling where the next code word begins.
        EXPECT_FALSE(client.Dispatch(part, answers, kSetObject));
        EXPECT_TRUE(answers.Written().empty());
        EXPECT_TRUE(client.calls.empty());
    }
}

TEST(LinkProtocol, ADeferredRenderingIsAnsweredLater)
{
    RecordingClient client;
    client.defer = true;
    CMemoryTransport request, reply;
    CClientRenderParams params;
    ASSERT_TRUE(SendNotification(request, kRenderZBuffer, {params, CZBuffer(2, 2, 1)}));
    request.TurnAround();
    std::int32_t code = 0;
    ASSERT_TRUE(ReadCodeWord(request, code));
    EXPECT_TRUE(client.Dispatch(request, reply, code));
    // The handler returned true, but having deferred, it leaves the transport untouched; a result
    // word here would be taken for the answer.
    EXPECT_TRUE(reply.Written().empty());
    // Sends the result and the kept buffer in the form an immediate answer has, so the server
    // reads both alike. It must come after Dispatch, which filled kept.
    ASSERT_TRUE(client.SendAnswer(reply, kRenderZBuffer, true, &client.kept));
    reply.TurnAround();
    std::int32_t result = -1;
    CReceivedMessages answer;
    ASSERT_TRUE(ReadAnswer(reply, kRenderZBuffer, result, answer));
    EXPECT_EQ(result, kOk);
    CZBuffer buffer;
    answer.at(0)->ReadObject(buffer);
    EXPECT_EQ(buffer[0].At(1, 1).colour, 0xABCDEF01u);
}

TEST(LinkProtocol, ObjectsAreTaggedWithTheirOwnersIdentifier)
{
    // A name that begins with "[" is left as it is by tagging, whether the tag is its own,
    // another's or unfinished. Untagging takes off only the identifier given, and the blank after
    // it if there is one: "[mv4]" becomes empty, while "[xsi] Camera01" keeps its tag. An empty
    // name is tagged to "[mv4] ", blank included.
    const struct
    {
        std::string name, uid, tagged, untagged;
    } cases[] = {
        {"Camera01", "mv4", "[mv4] Camera01", "Camera01"},
        {"[mv4] Camera01", "mv4", "[mv4] Camera01", "Camera01"},
        {"[xsi] Camera01", "mv4", "[xsi] Camera01", "[xsi] Camera01"},
        {"[mv4]", "mv4", "[mv4]", ""},
        {"[mv", "mv4", "[mv", "[mv"},
        {"", "mv4", "[mv4] ", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(TaggedName(c.name, c.uid), c.tagged) << c.name;
        EXPECT_EQ(UntaggedName(c.name, c.uid), c.untagged) << c.name;
    }

    // A copied tree is tagged all the way down, a child also under a parent
    // that began with "[".
    CSceneObjectNode root;
    root.desc.SetName("[grp] Group");
    root.children.resize(1);
    root.children[0].desc.SetName("Mesh");
    root.children[0].children.resize(1);
    root.children[0].children[0].desc.SetName("Leaf");
    AddTag(root, "xsi");
    EXPECT_EQ(root.desc.Name(), "[grp] Group");
    EXPECT_EQ(root.children[0].desc.Name(), "[xsi] Mesh");
    EXPECT_EQ(root.children[0].children[0].desc.Name(), "[xsi] Leaf");
    // Goes down the whole tree as AddTag does; the grandchild shows that the walk does not stop at
    // the first level.
    RemoveTag(root, "xsi");
    EXPECT_EQ(root.children[0].children[0].desc.Name(), "Leaf");
}

namespace
{
/// A node's wire items put together by hand: a description of `type`,
/// `name` and the block's entries, then the children.
struct NodeBytes
{
    CMessageArchive items;
    // Begins a node. The caller must then append as many entries as it announced and end with
    // Children, unless the case is meant to be broken: nothing here checks the count. The name
    // goes out as a length and raw bytes, so one with a zero inside is written whole.
    NodeBytes& Head(const std::string& name, std::int32_t entries, std::int32_t type = kMesh)
    {
        items.WriteInt32(1).WriteInt32(3).WriteInt32(type);
        items.WriteInt32(std::int32_t(name.size())).WriteRaw(name.data(), name.size());
        items.WriteInt32(entries);
        return *this;
    }
    // An entry with one fixed value: a flag byte of 0 after the name, then the value.
    NodeBytes& Static(const std::string& name, const MultiValue& value)
    {
        items.WriteString(name).WriteByte(0).WriteObject(value);
        return *this;
    }
    // An entry with keys: a nonzero flag, the count, then each frame with its own number as the
    // value, so a value parted from its frame shows. The frames are written as given, in any order
    // or twice, and the flag can be set to try values other than 1.
    NodeBytes& Keys(const std::string& name, std::initializer_list<std::int32_t> frames,
                    std::uint8_t flag = 1)
    {
        items.WriteString(name).WriteByte(flag).WriteInt32(std::int32_t(frames.size()));
        for (std::int32_t f : frames)
            items.WriteInt32(f).WriteObject(MultiValue::OfNumber(MultiValue::Double, f));
        return *this;
    }
    // Closes a node's own items. The children's items follow directly, depth first, so the calls
    // must come in the order of the tree.
    NodeBytes& Children(std::int32_t n)
    {
        items.WriteInt32(n);
        return *this;
    }
};

/// The Set Object message that reading the node, tagging it and writing
/// it gives, or the exception's text.
std::string ReadTaggedAndWritten(CMessageArchive& answer, const std::string& uid, bool remove,
                                 std::vector<std::uint8_t>& bytes)
{
    // The slow way that the copy is measured against: read into a node, change the names, write it
    // out. When the reading is refused, bytes is left as it was and the returned text is not
    // empty.
    CSetObjectNotification set;
    try
    {
        set.node.Read(answer);
    }
    catch (const ESceneException& e)
    {
        return e.what();
    }
    remove ? RemoveTag(set.node, uid) : AddTag(set.node, uid);
    // These names and the flag must match the arguments given to CopiedSetObject in the test
    // below, or all the accepted cases would differ.
    set.names = {"Scene", "Here"};
    set.create = true;
    CMessageArchive out;
    out.WriteObject(set);
    bytes.resize(out.Size());
    out.ReadRaw(bytes.data(), bytes.size());
    return std::string();
}
} // namespace

TEST(LinkProtocol, ACopiedNodeHasTheBytesOfTheNodeReadTaggedAndWritten)
{
    uniMatrix3D m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i * 4 + j - 7.5; // element (3, 3) arrives as 1
    std::vector<uniPoint3D> points(3);
    points[1][2] = 4.5;
    std::vector<uniTriangle> triangles(2);
    triangles[1][0] = 7;
    const auto every = [&](NodeBytes& n) -> NodeBytes&
    {
        // Adds nine entries, A to I, so the Head before it must announce 9. They cover a number, a
        // matrix, a vector, points, triangles, both kinds of integers, a value without a payload,
        // and keys.
        return n.Static("A", MultiValue::OfNumber(MultiValue::Dimension, 2.5))
            .Static("B", MultiValue::OfMatrix(m))
            .Static("C", MultiValue::OfVector(uniVector3D(1, 2, 3)))
            .Static("D", MultiValue::OfPoints(points))
            .Static("E", MultiValue::OfTriangles(triangles))
            .Static("F", MultiValue::OfInt(-4))
            .Static("G", MultiValue::OfUInt(9))
            .Static("H", MultiValue(42)) // a kind without a payload
            .Keys("I", {1, 5, 9});
    };
    struct Case
    {
        const char* what;
        // Appends the case's items to an empty NodeBytes. The table does not say whether a node is
        // accepted: ReadTaggedAndWritten decides that, and the copy has to give the same bytes or
        // the same refusal.
        std::function<void(NodeBytes&)> make;
    } cases[] = {
        {"every kind, tagged children",
         [&](NodeBytes& n)
         {
             every(n.Head("Group", 9)).Children(2);
             n.Head("Camera01", 0).Children(0);
             n.Head("[mv4] Light", 1).Keys("K", {}).Children(1);
             n.Head("Leaf", 0).Children(0);
         }},
        {"a flag byte of 2",
         [](NodeBytes& n)
         {
             // Both the flag of an entry and the payload of a Bool are 2 here. Whatever reading
             // makes of such a byte and writes again, the copy must write too, so passing it on
             // unexamined is not enough.
             n.Head("Box", 2).Keys("A", {2}, 2);
             n.items.WriteString("B").WriteByte(0).WriteInt32(MultiValue::Bool).WriteByte(2);
             n.Children(0);
         }},
        {"names out of order",
         [](NodeBytes& n) { n.Head("Box", 2).Keys("B", {1}).Keys("A", {1}).Children(0); }},
        {"a name twice",
         [](NodeBytes& n) { n.Head("Box", 2).Keys("A", {1}).Keys("A", {2}).Children(0); }},
        {"frames out of order",
         [](NodeBytes& n) {
             n.Head("Box", 1).Keys("A", {3, 1}).Children(0);
         }},
        {"a frame twice",
         [](NodeBytes& n) {
             n.Head("Box", 1).Keys("A", {3, 3}).Children(0);
         }},
        {"a name with a zero",
         [](NodeBytes& n) { n.Head(std::string("Bo\0x", 4), 0).Children(0); }},
        {"a parameter's name with a zero",
         [](NodeBytes& n) { n.Head("Box", 1).Keys(std::string("A\0b", 3), {1}).Children(0); }},
        {"the message ends inside", [](NodeBytes& n) { n.Head("Box", 2).Keys("A", {1}); }},
        {"a count past the bytes",
         [](NodeBytes& n) { n.Head("Box", 1).Keys("A", {1}).Children(5); }},
        {"a negative count", [](NodeBytes& n) { n.Head("Box", -1); }},
        {"nodes nested too deep",
         [](NodeBytes& n)
         {
             // The loop nests kMostNodeDepth + 1 nodes and the line after it adds a leaf below
             // them. Were the limit 3, this would be four parents and a leaf, five levels.
             for (int depth = 0; depth <= kMostNodeDepth; ++depth)
                 n.Head("Deep", 0).Children(1);
             n.Head("Deep", 0).Children(0);
         }},
        {"descriptions over the ends of chunks, the largest beyond what is gathered",
         [&](NodeBytes& n)
         {
             // Six children: for each of the three counts, one node of points and one with an
             // entry of every kind. The small node after each large one shows that the copy finds
             // its place again.
             n.Head("Group", 0).Children(6);
             for (const std::size_t count : {std::size_t(1), std::size_t(700), std::size_t(4000)})
             {
                 n.Head("Points" + std::to_string(count), 2)
                     .Static("P", MultiValue::OfPoints(std::vector<uniPoint3D>(count)))
                     .Keys("T", {0, 1, 2})
                     .Children(0);
                 every(n.Head("Every", 9)).Children(0);
             }
         }},
        {"names at the edges of the tag, children under a tagged parent",
         [&](NodeBytes& n)
         {
             // The six children run from "[mv4]" to "[xsi] Light"; the last node is Light's child
             // and not the group's. It has no tag although its parent has one, so it must be
             // tagged on its own account.
             every(n.Head("[mv4] Group", 9)).Children(6);
             n.Head("[mv4]", 0).Children(0);
             n.Head("[mv4]x", 0).Children(0);
             n.Head("[mv4]  Two blanks", 0).Children(0);
             n.Head("[mv", 0).Children(0);
             n.Head("", 0).Children(0);
             n.Head("[xsi] Light", 1).Keys("K", {2}).Children(1);
             n.Head("Leaf under a tagged parent", 0).Children(0);
         }},
    };
    for (const Case& c : cases)
        for (const bool remove : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.what << (remove ? ", untagged" : ", tagged"));
            // Built anew for each pass, because reading takes the items out of the archive.
            NodeBytes node;
            c.make(node);
            std::vector<std::uint8_t> expected;
            const std::string refusal = ReadTaggedAndWritten(node.items, "mv4", remove, expected);
            // The reference reading has used up the items, perhaps only as far as its refusal;
            // from the start again, they are taken out as plain bytes to be cut into chunks of
            // other sizes.
            node.items.Rewind();
            std::vector<std::uint8_t> bytes(node.items.Size());
            node.items.ReadRaw(bytes.data(), bytes.size());
            // In one chunk the descriptions are copied in place, over the
            // ends of chunks gathered, and past what is gathered item by
            // item; read whole, or while its chunks come.
            for (const std::size_t piece :
                 {bytes.size() + 1, std::size_t(5), std::size_t(333), std::size_t(16384)})
                for (const bool arriving : {false, true})
                {
                    SCOPED_TRACE(testing::Message()
                                 << "chunks of " << piece << (arriving ? ", arriving" : ""));
                    CMessageArchive sent{std::int32_t(piece)};
                    sent.WriteRaw(bytes.data(), bytes.size());
                    CMemoryTransport wire;
                    ASSERT_TRUE(WriteMessage(wire, sent));
                    const std::size_t wireBytes = wire.Written().size();
                    wire.TurnAround();
                    // Made and started in both modes. When the copy reads from the whole archive
                    // instead, Finish still takes the rest off the wire, so the checks on the
                    // transport hold either way.
                    CArrivingMessage incoming(wire);
                    ASSERT_TRUE(incoming.Start());
                    const std::unique_ptr<CMessageArchive> whole =
                        arriving ? nullptr : commtest::InPieces(bytes, piece);
                    // whole is null while arriving, so it is looked into only in the other branch.
                    CMessageArchive& answer = arriving ? incoming.Message() : *whole;
                    std::vector<std::uint8_t> got;
                    try
                    {
                        const std::unique_ptr<CMessageArchive> copied =
                            CopiedSetObject(answer, "mv4", remove, {"Scene", "Here"}, true);
                        got.resize(copied->Size());
                        copied->ReadRaw(got.data(), got.size());
                    }
                    catch (const ESceneException& e)
                    {
                        // Also fails when only the copy refuses, as refusal is then empty and the
                        // exception's text is not.
                        EXPECT_EQ(e.what(), refusal);
                        // A refusal concerns the node's contents and not the framing: Finish must
                        // still take the remaining chunks, so that the next word on the connection
                        // is the start of the next exchange.
                        EXPECT_TRUE(incoming.Finish());
                        EXPECT_EQ(wire.BytesRead(), wireBytes);
                        continue;
                    }
                    EXPECT_TRUE(incoming.Finish());
                    EXPECT_EQ(wire.BytesRead(), wireBytes);
                    // The copy went through, so the reference must have been accepted too;
                    // otherwise the copy let pass a node that reading refuses.
                    EXPECT_EQ(refusal, "");
                    EXPECT_EQ(got, expected);
                }
        }
}

TEST(LinkProtocol, ARenderRequestCarriesItsTargetsAndTheObjectsOfTheirOwners)
{
    CRenderRequest request;
    request.renderType = kRenderPicture;
    request.targets = {5, 6};
    request.owners = {7};
    request.objects = {CNameList{"Group", "Camera01"}};
    CMessageArchive out;
    out.WriteObject(request);
    // The block now belongs to this pointer. It is declared before the archive that reads from it
    // and therefore outlives it.
    std::unique_ptr<std::uint8_t[]> block = out.TakeBlock();

    CRenderRequest back;
    // Filled beforehand with three targets and two lights: reading must replace what is there. If
    // it appended, the targets would be five instead of two and the lights would not be empty.
    back.targets = {1, 2, 3};
    back.lights.resize(2);
    CMessageArchive in(block.get(), BlockSize(block.get()));
    in.ReadObject(back);
    EXPECT_EQ(back.targets, request.targets);
    EXPECT_EQ(back.owners, request.owners);
    ASSERT_EQ(back.objects.size(), 1u);
    EXPECT_EQ(back.objects[0], request.objects[0]);
    EXPECT_TRUE(back.lights.empty());
    // Nothing left over means that the reader took as many items as the writer put in.
    EXPECT_EQ(in.Remaining(), 0u);
}
