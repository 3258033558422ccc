// The A-buffer's fragment store: 10^6 fragments of a 640 x 480 frame (four
// objects, both sides, mixed transparencies) recorded and resolved into
// the application's frame, in fragments per second. Beside it, a plain
// loop that keeps the same fragments in per-pixel std::vectors of the
// system heap, made anew for every frame as the pools are, and resolves
// each object's side with the same sums and rounding into the same frame
// through the same filing: the same fragments in, the same frame out. The
// goal is 1.5 x the plain loop's speed.
#include "hostlink/maya/FragmentStore.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFragments = 1000000;
constexpr int kObjects = 4;

struct Sample
{
    std::int32_t x, y, id;
    int side;
    std::uint32_t colour;
    float depth;
};

const std::vector<Sample>& Samples()
{
    static const std::vector<Sample> samples = []
    {
        std::vector<Sample> made;
        made.reserve(kFragments);
        std::uint32_t n = 12345;
        for (int i = 0; i < kFragments; ++i)
        {
            n = n * 1664525u + 1013904223u;
            const int pixel = int(n % (kWidth * kHeight));
            const std::uint32_t transparency = (n >> 8) % 3 == 0 ? 0 : (n >> 12) & 255u;
            made.push_back({pixel % kWidth, pixel / kWidth, int((n >> 20) % kObjects),
                            int((n >> 24) & 1),
                            comm::MakeColourWord(n >> 3, n >> 11, n >> 19, transparency),
                            -1.0f - float((n >> 5) % 1000)});
        }
        return made;
    }();
    return samples;
}

void EmptyFrame(comm::CABufferFrame& frame)
{
    for (comm::CABufferPixel& pixel : frame.Pixels())
        pixel.Clear();
}

void FragmentPools(benchmark::State& state)
{
    comm::CABufferFrame frame(kWidth, kHeight);
    maya::CFragmentGrid& grid = maya::FragmentGrid();
    for (auto _ : state)
    {
        EmptyFrame(frame);
        grid.Reset(kWidth, kHeight);
        for (const Sample& s : Samples())
            grid.AddSample(s.x, s.y, s.id, s.side, s.colour, s.depth);
        grid.ReadOut(frame);
        benchmark::DoNotOptimize(frame.Pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * kFragments);
}
BENCHMARK(FragmentPools)->Unit(benchmark::kMillisecond);

/// One object's fragments of a pixel in the plain loop.
struct PlainBucket
{
    std::int32_t id;
    std::vector<std::uint32_t> colours[2];
    float nearest[2] = {comm::kNoDepth, comm::kNoDepth};
};

std::uint32_t PlainResolve(const std::vector<std::uint32_t>& colours)
{
    const std::uint32_t n = std::uint32_t(colours.size());
    std::uint64_t t = 0, b = 0, g = 0, r = 0;
    for (std::uint32_t c : colours)
    {
        t += comm::FourthOf(c);
        b += comm::BlueOf(c);
        g += comm::GreenOf(c);
        r += comm::RedOf(c);
    }
    auto mean = [n](std::uint64_t sum) { return std::min(unsigned(double(sum) / n + 0.5), 255u); };
    const double opacity = std::clamp(1 - double(t) / (double(n) * 255), 0.0, 1.0);
    return comm::MakeColourWord(mean(r), mean(g), mean(b),
                                std::min(unsigned((1 - opacity) * 255), 255u));
}

void PlainVectors(benchmark::State& state)
{
    comm::CABufferFrame frame(kWidth, kHeight);
    for (auto _ : state)
    {
        EmptyFrame(frame);
        std::vector<std::vector<PlainBucket>> cells(std::size_t(kWidth) * kHeight);
        for (const Sample& s : Samples())
        {
            std::vector<PlainBucket>& cell = cells[std::size_t(s.x) + std::size_t(s.y) * kWidth];
            auto bucket = std::find_if(cell.begin(), cell.end(),
                                       [&](const PlainBucket& b) { return b.id == s.id; });
            if (bucket == cell.end())
                bucket = cell.insert(cell.begin(), PlainBucket{s.id});
            bucket->colours[s.side].push_back(s.colour);
            bucket->nearest[s.side] = std::max(bucket->nearest[s.side], s.depth);
        }
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y)
                for (const PlainBucket& bucket : cells[std::size_t(x) + std::size_t(y) * kWidth])
                    for (int side = 0; side < 2; ++side)
                        if (!bucket.colours[side].empty())
                            maya::InsertResolved(
                                frame,
                                {PlainResolve(bucket.colours[side]), bucket.nearest[side], -1}, x,
                                y);
        benchmark::DoNotOptimize(frame.Pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * kFragments);
}
BENCHMARK(PlainVectors)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    if (const double r = reporter.ratio("FragmentPools", "PlainVectors"))
        std::printf("%-52s %6.2f x the plain loop's speed (goal 1.5)\n",
                    "10^6 fragments of 640 x 480, recorded and resolved", r);
    return 0;
}
