// A rendering's depth buffer across a loopback connection of the socket
// link: a 1920 x 1080 buffer of two frames sent as a message through the
// framing (put into chunks and sent chunk by chunk) and received whole,
// beside a plain loop of send and recv that moves the same number of bytes
// over the same kind of connection. Same work: the same bytes cross one
// loopback connection from one writing thread to one reading thread, and
// both end when the last byte has arrived. Goal: at least 0.7 of the
// plain loop's speed.
#include "hostlink/client/SocketTransport.h"
#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/protocol/Framing.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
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
        int port = 0;
        SOCKET listener = hostlink::ListenOnLoopback(port, 1);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<unsigned short>(port));
        address.sin_addr.s_addr = std::uint32_t(htonl(INADDR_LOOPBACK));
        writer = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        connect(writer, reinterpret_cast<sockaddr*>(&address), sizeof address);
        reader = accept(listener, nullptr, nullptr);
        closesocket(listener);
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
    return 0;
}
