// Buffers through link messages: a 1920 x 1080 depth buffer of two frames
// and a coverage buffer of two fragments per pixel, written into a
// CMessageArchive and read back from its stream, as a received message is
// read, in bytes per second. Each is set beside a plain loop that puts
// together and takes apart the same little-endian bytes in a vector: the
// same buffer in, the same bytes between, the same buffer out, on one
// thread; the loop's vector is made once and kept, where the archive makes
// its chunks anew for every message. The goal is at least half the plain
// loop's speed.
#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/WireCodec.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kDepthFrames = 2;
constexpr int kFragments = 2;

const comm::CZBuffer& DepthBuffer()
{
    static const comm::CZBuffer* buffer = []
    {
        auto* b = new comm::CZBuffer(kWidth, kHeight, kDepthFrames);
        for (int f = 0; f < kDepthFrames; ++f)
        {
            std::vector<comm::ZBufferElement>& e = (*b)[f].Elements();
            for (std::size_t i = 0; i < e.size(); ++i)
                e[i] = {std::uint32_t(i * 2654435761u), -float(i % 4099) - 1.0f};
        }
        return b;
    }();
    return *buffer;
}

const comm::CABuffer& CoverageBuffer()
{
    static const comm::CABuffer* buffer = []
    {
        auto* b = new comm::CABuffer(kWidth, kHeight, 1);
        std::uint32_t n = 0;
        for (comm::CABufferPixel& p : (*b)[0].Pixels())
            for (int k = 0; k < kFragments; ++k, ++n)
                p.Append({n * 2654435761u, -float(n % 977) - 1.0f, -1});
        return b;
    }();
    return *buffer;
}

/// Writes the buffer into a message and reads it back from its stream, as
/// a received message is read.
template <class Buffer> void ThroughArchive(benchmark::State& state, const Buffer& buffer)
{
    Buffer back;
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        comm::CMessageArchive message;
        message.WriteObject(buffer);
        message.ReadObject(back);
        bytes = 4 + message.Size();
        benchmark::DoNotOptimize(&back[0]);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}

void DepthBufferThroughArchive(benchmark::State& state)
{
    ThroughArchive(state, DepthBuffer());
}
BENCHMARK(DepthBufferThroughArchive)->Unit(benchmark::kMillisecond);

void DepthBufferPlainLoop(benchmark::State& state)
{
    const comm::CZBuffer& buffer = DepthBuffer();
    const std::size_t elements = std::size_t(kWidth) * kHeight;
    std::vector<std::vector<comm::ZBufferElement>> back(
        kDepthFrames, std::vector<comm::ZBufferElement>(elements));
    const std::size_t size = 4 + 12 + kDepthFrames * elements * 8;
    std::vector<std::uint8_t> wire(size);
    for (auto _ : state)
    {
        std::uint8_t* at = wire.data();
        comm::StoreUInt32(at, std::uint32_t(size - 4));
        comm::StoreInt32(at + 4, kDepthFrames);
        comm::StoreInt32(at + 8, kWidth);
        comm::StoreInt32(at + 12, kHeight);
        at += 16;
        for (int f = 0; f < kDepthFrames; ++f)
            for (const comm::ZBufferElement& e : buffer[f].Elements())
            {
                comm::StoreUInt32(at, e.colour);
                comm::StoreFloat(at + 4, e.depth);
                at += 8;
            }
        const std::uint8_t* from = wire.data() + 16;
        for (int f = 0; f < kDepthFrames; ++f)
            for (comm::ZBufferElement& e : back[std::size_t(f)])
            {
                e.colour = comm::LoadUInt32(from);
                e.depth = comm::LoadFloat(from + 4);
                from += 8;
            }
        benchmark::DoNotOptimize(back[1].data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * size));
}
BENCHMARK(DepthBufferPlainLoop)->Unit(benchmark::kMillisecond);

void CoverageBufferThroughArchive(benchmark::State& state)
{
    ThroughArchive(state, CoverageBuffer());
}
BENCHMARK(CoverageBufferThroughArchive)->Unit(benchmark::kMillisecond);

void CoverageBufferPlainLoop(benchmark::State& state)
{
    const comm::CABuffer& buffer = CoverageBuffer();
    const std::size_t pixels = std::size_t(kWidth) * kHeight;
    // The pixels' counts and their fragments, one after another.
    std::vector<std::uint32_t> counts(pixels);
    std::vector<comm::CABufferElement> fragments(pixels * kFragments);
    const std::size_t size = 4 + 12 + pixels * (4 + kFragments * 12);
    std::vector<std::uint8_t> wire(size);
    for (auto _ : state)
    {
        std::uint8_t* at = wire.data();
        comm::StoreUInt32(at, std::uint32_t(size - 4));
        comm::StoreInt32(at + 4, 1);
        comm::StoreInt32(at + 8, kWidth);
        comm::StoreInt32(at + 12, kHeight);
        at += 16;
        for (const comm::CABufferPixel& p : buffer[0].Pixels())
        {
            comm::StoreUInt32(at, std::uint32_t(p.Size()));
            at += 4;
            for (const comm::CABufferElement& e : p)
            {
                comm::StoreUInt32(at, e.colour);
                comm::StoreFloat(at + 4, e.depth);
                comm::StoreInt32(at + 8, e.tag);
                at += 12;
            }
        }
        const std::uint8_t* from = wire.data() + 16;
        std::size_t next = 0;
        for (std::size_t i = 0; i < pixels; ++i)
        {
            counts[i] = comm::LoadUInt32(from);
            from += 4;
            for (std::uint32_t k = 0; k < counts[i] && next < fragments.size(); ++k, from += 12)
                fragments[next++] = {comm::LoadUInt32(from), comm::LoadFloat(from + 4),
                                     comm::LoadInt32(from + 8)};
        }
        benchmark::DoNotOptimize(fragments.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * size));
}
BENCHMARK(CoverageBufferPlainLoop)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("bytes_per_second");
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const auto line = [&](const char* what, const char* ours, const char* anchor)
    {
        if (const double r = reporter.ratio(ours, anchor))
            std::printf("%-52s %6.2f x the plain loop's speed (goal 0.5)\n", what, r);
    };
    line("Depth buffer, 1920 x 1080 x 2 frames, written and read", "DepthBufferThroughArchive",
         "DepthBufferPlainLoop");
    line("Coverage buffer, 1920 x 1080, 2 fragments, written and read",
         "CoverageBufferThroughArchive", "CoverageBufferPlainLoop");
    return 0;
}
