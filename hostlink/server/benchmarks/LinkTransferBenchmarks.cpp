// A rendering's depth buffer across a loopback connection of the socket
// link: a 1920 x 1080 buffer of two frames sent as a message through the
// framing (put into chunks and sent chunk by chunk) and received whole,
// beside a plain loop of send and recv that moves the same number of bytes
// over the same kind of connection. Same work: the same bytes cross one
// loopback connection from one writing thread to one reading thread, and
// both end when the last byte has arrived. Goal: at least 0.7 of the
// plain loop's speed.
//
// Beside it, Copy Object of a group of 1,000 descriptions from one client
// to another through the link server (the source's handler moves the group
// it holds ready into the answer, the server tags every name, the target
// reads the descriptions whole), against the same bytes sent by one thread
// through a relay thread to a third over two loopback connections of the
// same kind. Same work: the group's bytes cross from the source to the
// server and from the server to the target, as they cross from the sender
// to the relay and from the relay to the reader, each starting from what it
// holds ready (the source's group is made again between the copies, outside
// the timing, as the sender's bytes are made once); both end when the last
// byte has arrived and been read. Goal: at least 0.3 of the relay's speed.
// The same copy with a handler that copies its group into the answer is
// timed beside it, for the cost of that copy.
//
// And a single Get Object of one keyed camera description, asked by one
// client of another through the server, against the same bytes through a
// relay thread: the request from the asker to the relay and on to the
// answerer, the answer back the same way, over four loopback connections,
// each end a thread that lives through the run as the link's readers do.
// Same work: the same four crossings of the same bytes, each read whole
// before the next starts, as the server reads a request and an answer
// whole. Goal: at least 0.8 of the relay's speed.
#include "hostlink/client/LinkClient.h"
#include "hostlink/client/SocketTransport.h"
#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/protocol/Framing.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/server/CommServer.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 2;

const comm::CZBuffer& DepthBuffer()
{
    static const comm::CZBuffer* buffer = []
    {
        auto* b = new comm::CZBuffer(kWidth, kHeight, kFrames);
        for (int f = 0; f < kFrames; ++f)
        {
            std::vector<comm::ZBufferElement>& e = (*b)[f].Elements();
            for (std::size_t i = 0; i < e.size(); ++i)
                e[i] = {std::uint32_t(i * 2654435761u), -float(i % 4099) - 1.0f};
        }
        return b;
    }();
    return *buffer;
}

/// Both ends of one loopback connection.
struct LoopbackPair
{
    SOCKET writer = INVALID_SOCKET;
    SOCKET reader = INVALID_SOCKET;
    LoopbackPair()
    {
        hostlink::ConnectOnLoopback(writer, reader);
        // As the link's connections are.
        const DWORD on = 1;
        for (SOCKET s : {writer, reader})
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    }
    ~LoopbackPair()
    {
        closesocket(writer);
        closesocket(reader);
    }
};

void DepthBufferThroughFraming(benchmark::State& state)
{
    const comm::CZBuffer& buffer = DepthBuffer();
    LoopbackPair pair;
    hostlink::CSocketTransport out(pair.writer), in(pair.reader);
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        std::thread sender([&] { comm::WriteMessage(out, buffer); });
        std::unique_ptr<comm::CMessageArchive> received = comm::ReadMessage(in);
        sender.join();
        if (!received)
        {
            state.SkipWithError("the message did not arrive");
            break;
        }
        bytes = received->Size();
        benchmark::DoNotOptimize(received.get());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}
BENCHMARK(DepthBufferThroughFraming)->Unit(benchmark::kMillisecond)->UseRealTime();

void DepthBufferPlainSendLoop(benchmark::State& state)
{
    comm::CMessageArchive message;
    message.WriteObject(DepthBuffer());
    const std::size_t size = message.Size();
    std::vector<char> from(size, 'x'), to(size);
    LoopbackPair pair;
    constexpr int kPiece = 1 << 20;
    for (auto _ : state)
    {
        std::thread sender(
            [&]
            {
                for (std::size_t at = 0; at < size;)
                    at += std::size_t(send(pair.writer, from.data() + at,
                                           int(std::min<std::size_t>(kPiece, size - at)), 0));
            });
        for (std::size_t at = 0; at < size;)
        {
            const int got =
                recv(pair.reader, to.data() + at, int(std::min<std::size_t>(kPiece, size - at)), 0);
            if (got <= 0)
                break;
            at += std::size_t(got);
        }
        sender.join();
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * size));
}
BENCHMARK(DepthBufferPlainSendLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kGroupSize = 1000;
/// The relay's pieces: the link's chunk size.
constexpr std::size_t kRelayPiece = std::size_t(comm::kDefaultChunkSize);
constexpr std::int32_t kFirstFrame = 0, kLastFrame = 2;

/// A host's group of objects: cameras, the three kinds of light and placed
/// objects in turn, each with the standard parameters of its kind and its
/// animated ones keyed at every frame of the range, as a host describes
/// them over a frame range.
const comm::CSceneObjectNode& Group()
{
    static const comm::CSceneObjectNode* group = []
    {
        auto* g = new comm::CSceneObjectNode;
        g->desc = comm::SceneObjectDesc(comm::kNullObject, "Group");
        g->desc.DefineObject();
        const std::int32_t kinds[] = {comm::kCamera, comm::kOmniLight, comm::kSpotlight,
                                      comm::kParallelLight, comm::kNullObject};
        for (int i = 0; i < kGroupSize; ++i)
        {
            comm::CSceneObjectNode node;
            node.firstFrame = kFirstFrame;
            node.lastFrame = kLastFrame;
            node.desc = comm::SceneObjectDesc(kinds[i % 5], "Object" + std::to_string(i));
            node.desc.DefineObject();
            for (const auto& [name, standard] : node.desc.Block().Params())
            {
                if (!standard.IsAnimated())
                    continue;
                comm::SceneObjectParam& param = node.desc.Block().Param(name);
                const comm::MultiValue first = param.ValueAt(kFirstFrame);
                for (std::int32_t f = kFirstFrame; f <= kLastFrame; ++f)
                {
                    comm::MultiValue& v = param.ValueAt(f);
                    v = first;
                    if (first.Type() == comm::MultiValue::Matrix3D)
                    {
                        v.AsMatrix3DPtr()->SetIdentity();
                        v.AsMatrix3DPtr()->SetTranslation(i, f, 0.5 * i);
                    }
                }
            }
            g->children.push_back(std::move(node));
        }
        return g;
    }();
    return *group;
}

/// The camera a single Get Object brings, keyed as the group's are.
const comm::CSceneObjectNode& OneCamera()
{
    static const comm::CSceneObjectNode* camera = []
    {
        auto* c = new comm::CSceneObjectNode(Group().children[0]);
        c->desc.SetName("Camera");
        return c;
    }();
    return *camera;
}

/// The source answers Get Object with the group it holds ready, or with a
/// copy of its group (or of its camera); the target counts the objects Set
/// Object brings.
class CopyClient : public comm::CCommClientItf
{
public:
    std::string ComputerName() const override { return "bench"; }
    bool OnGetObject(const comm::CNameList&, comm::CSceneObjectNode& node, bool, std::int32_t,
                     std::int32_t) override
    {
        if (single)
            node = OneCamera();
        else if (copies)
            node = Group();
        else
            node = std::move(ready);
        return true;
    }
    bool OnSetObject(const comm::CSceneObjectNode& node, const comm::CNameList&, bool) override
    {
        received = node.children.size();
        return true;
    }
    std::atomic<std::size_t> received{0};
    bool copies = false;
    bool single = false;
    comm::CSceneObjectNode ready;
};

/// A peer of the session with its link.
struct CopyPeer
{
    CopyClient handlers;
    hostlink::CLinkClient link{handlers};
};

/// The cookie of a client of the session, or 0.
std::int32_t CookieOf(hostlink::CLinkClient& ui, const std::string& uid)
{
    comm::CEnumConnectionsRequest request;
    request.session = "bench";
    comm::CReceivedMessages reply;
    comm::CConnectionList list;
    if (ui.Request(comm::kEnumConnections, {}, {request}, &reply))
        list.Read(*reply[0]);
    for (const auto& c : list.clients)
        if (c.uid == uid)
            return c.cookie;
    return 0;
}

/// The bytes a message of the record takes on the wire.
std::size_t WireBytes(const comm::CStreamable& record)
{
    comm::CMemoryTransport wire;
    comm::WriteMessage(wire, record);
    return wire.Written().size();
}

void GroupCopiedBetweenClients(benchmark::State& state)
{
    hostlink::CServerSettings settings;
    settings.port = 0;
    hostlink::CCommServer server(settings);
    CopyPeer ui, source, target;
    if (!server.Open() || !ui.link.Connect("local_host", server.Port()) ||
        !source.link.Connect("local_host", server.Port()) ||
        !target.link.Connect("local_host", server.Port()) ||
        !ui.link.CreateSession("bench", "pw") || !ui.link.AttachUI("bench", "pw") ||
        !source.link.AttachClient("bench", "pw", "src") ||
        !target.link.AttachClient("bench", "pw", "dst"))
    {
        state.SkipWithError("the session is not set up");
        return;
    }
    const std::int32_t from = CookieOf(ui.link, "src"), to = CookieOf(ui.link, "dst");
    comm::CCopyObjectRequest copy;
    copy.source.names = {"Group"};
    copy.source.includeChildren = true;
    copy.source.firstFrame = kFirstFrame;
    copy.source.lastFrame = kLastFrame;
    copy.target = {"Scene"};
    copy.create = true;
    copy.direction = comm::kTagWithSource;
    source.handlers.copies = state.range(0) != 0;
    for (auto _ : state)
    {
        if (!source.handlers.copies)
        {
            state.PauseTiming();
            source.handlers.ready = Group();
            state.ResumeTiming();
        }
        target.handlers.received = 0;
        if (!ui.link.Request(comm::kCopyObject, {from, to}, {copy}) ||
            target.handlers.received != std::size_t(kGroupSize))
        {
            state.SkipWithError("the group was not copied");
            break;
        }
    }
    comm::CSceneObjectNode tagged = Group();
    comm::AddTag(tagged, "src");
    comm::CSetObjectNotification set;
    set.node = std::move(tagged);
    set.names = copy.target;
    set.create = true;
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(WireBytes(Group()) + WireBytes(set)));
    state.counters["objects/s"] =
        benchmark::Counter(double(state.iterations()) * kGroupSize, benchmark::Counter::kIsRate);
}
/// 0: the handler moves its ready group into the answer; 1: it copies it.
BENCHMARK(GroupCopiedBetweenClients)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The bytes of a command, notification or answer on the wire: its code
/// word, raw operands and message.
std::size_t CrossingBytes(int words, const comm::CStreamable& message)
{
    return std::size_t(4 * words) + WireBytes(message);
}

void ObjectGotThroughTheServer(benchmark::State& state)
{
    hostlink::CServerSettings settings;
    settings.port = 0;
    hostlink::CCommServer server(settings);
    CopyPeer ui, source;
    if (!server.Open() || !ui.link.Connect("local_host", server.Port()) ||
        !source.link.Connect("local_host", server.Port()) ||
        !ui.link.CreateSession("bench", "pw") || !ui.link.AttachUI("bench", "pw") ||
        !source.link.AttachClient("bench", "pw", "src"))
    {
        state.SkipWithError("the session is not set up");
        return;
    }
    source.handlers.single = true;
    const std::int32_t from = CookieOf(ui.link, "src");
    comm::CGetObjectRequest get;
    get.names = {"Camera"};
    get.firstFrame = kFirstFrame;
    get.lastFrame = kLastFrame;
    for (auto _ : state)
    {
        comm::CReceivedMessages reply;
        comm::CSceneObjectNode node;
        if (!ui.link.Request(comm::kGetObject, {from}, {get}, &reply) || reply.empty() ||
            (node.Read(*reply[0]), node.desc.Name() != "Camera"))
        {
            state.SkipWithError("the object did not come");
            break;
        }
    }
    // Asked with a code word and a cookie, passed on with a code word,
    // answered and replied with a result or return code.
    const std::size_t bytes = 2 * CrossingBytes(2, get) - 4 + 2 * CrossingBytes(1, OneCamera());
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}
BENCHMARK(ObjectGotThroughTheServer)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// Reads exactly `n` bytes; false when the connection ended.
bool ReadAll(SOCKET s, char* bytes, std::size_t n)
{
    for (std::size_t at = 0; at < n;)
    {
        const int got = recv(s, bytes + at, int(n - at), 0);
        if (got <= 0)
            return false;
        at += std::size_t(got);
    }
    return true;
}

/// Sends all `n` bytes, in pieces of at most the link's chunk size.
bool SendAll(SOCKET s, const char* bytes, std::size_t n)
{
    for (std::size_t at = 0; at < n;)
    {
        const int sent = send(s, bytes + at, int(std::min(kRelayPiece, n - at)), 0);
        if (sent <= 0)
            return false;
        at += std::size_t(sent);
    }
    return true;
}

void ObjectBytesThroughARelay(benchmark::State& state)
{
    comm::CGetObjectRequest get;
    get.names = {"Camera"};
    get.firstFrame = kFirstFrame;
    get.lastFrame = kLastFrame;
    const std::size_t asked = CrossingBytes(2, get), passed = CrossingBytes(1, get);
    const std::size_t answered = CrossingBytes(1, OneCamera());
    const std::vector<char> request(asked, 'r'), answer(answered, 'a');
    auto toRelay = std::make_unique<LoopbackPair>(), toAnswerer = std::make_unique<LoopbackPair>();
    auto fromAnswerer = std::make_unique<LoopbackPair>(), back = std::make_unique<LoopbackPair>();
    std::thread relay(
        [&]
        {
            std::vector<char> bytes(std::max(asked, answered));
            while (ReadAll(toRelay->reader, bytes.data(), asked) &&
                   SendAll(toAnswerer->writer, bytes.data(), passed) &&
                   ReadAll(fromAnswerer->reader, bytes.data(), answered) &&
                   SendAll(back->writer, bytes.data(), answered))
            {
            }
            shutdown(toAnswerer->writer, SD_SEND);
        });
    std::thread answerer(
        [&]
        {
            std::vector<char> bytes(passed);
            while (ReadAll(toAnswerer->reader, bytes.data(), passed) &&
                   SendAll(fromAnswerer->writer, answer.data(), answered))
            {
            }
        });
    std::vector<char> got(answered);
    for (auto _ : state)
        if (!SendAll(toRelay->writer, request.data(), asked) ||
            !ReadAll(back->reader, got.data(), answered))
        {
            state.SkipWithError("the bytes did not come back");
            break;
        }
    shutdown(toRelay->writer, SD_SEND);
    relay.join();
    answerer.join();
    state.SetBytesProcessed(std::int64_t(state.iterations() * (asked + passed + 2 * answered)));
}
BENCHMARK(ObjectBytesThroughARelay)->Unit(benchmark::kMicrosecond)->UseRealTime();

void GroupBytesThroughARelay(benchmark::State& state)
{
    comm::CSceneObjectNode tagged = Group();
    comm::AddTag(tagged, "src");
    comm::CSetObjectNotification set;
    set.node = std::move(tagged);
    set.names = {"Scene"};
    set.create = true;
    const std::size_t in = WireBytes(Group()), out = WireBytes(set);
    LoopbackPair first, second;
    std::vector<char> from(in, 'x'), passing(kRelayPiece), to(out);
    for (auto _ : state)
    {
        std::thread sender([&] { SendAll(first.writer, from.data(), in); });
        std::thread relay(
            [&]
            {
                for (std::size_t at = 0; at < in;)
                {
                    const int got =
                        recv(first.reader, passing.data(), int(std::min(kRelayPiece, in - at)), 0);
                    if (got <= 0 || !SendAll(second.writer, passing.data(), std::size_t(got)))
                        return;
                    at += std::size_t(got);
                }
                // The tags the server adds.
                std::fill(passing.begin(), passing.end(), 't');
                SendAll(second.writer, passing.data(), out - in);
            });
        for (std::size_t at = 0; at < out;)
        {
            const int got =
                recv(second.reader, to.data() + at, int(std::min(kRelayPiece, out - at)), 0);
            if (got <= 0)
                break;
            at += std::size_t(got);
        }
        sender.join();
        relay.join();
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in + out));
}
BENCHMARK(GroupBytesThroughARelay)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("bytes_per_second");
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    if (const double r = reporter.ratio("DepthBufferThroughFraming/real_time",
                                        "DepthBufferPlainSendLoop/real_time"))
        std::printf("%-60s %6.2f x the plain loop's speed (goal 0.7)\n",
                    "Depth buffer, 1920 x 1080 x 2 frames, across a loopback connection", r);
    if (const double r = reporter.ratio("GroupCopiedBetweenClients/0/real_time",
                                        "GroupBytesThroughARelay/real_time"))
        std::printf("%-60s %6.2f x the relay's speed (goal 0.3)\n",
                    "A group of 1,000 descriptions copied between two clients", r);
    if (const double r = reporter.ratio("GroupCopiedBetweenClients/1/real_time",
                                        "GroupBytesThroughARelay/real_time"))
        std::printf("%-60s %6.2f x the relay's speed\n",
                    "The same, the source's handler copying its group", r);
    if (const double r = reporter.ratio("ObjectGotThroughTheServer/real_time",
                                        "ObjectBytesThroughARelay/real_time"))
        std::printf("%-60s %6.2f x the relay's speed (goal 0.8)\n",
                    "A single Get Object of one keyed camera", r);
    return 0;
}
