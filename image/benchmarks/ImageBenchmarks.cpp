/*
 * Times the BMP codec writing and reading in memory, the union of random rectangles into one
 * region, and the filling of one triangle. The two codec benchmarks share one picture builder and
 * run it before the timed loop, so that only the codec and its stream are timed. An argument is
 * the side of a square picture or the number of rectangles in a union.
 */
#include "image/BMPReaderWriter.h"
#include "image/GRegion.h"
#include "image/PixelMap.h"

#include "base/pstream.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
PixelMap Picture(int w, int h)
{
    PixelMap m(w, h, AbstractImage::RGB, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.set_rgb_direct(x, y,
                             RGB_Color(static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                       static_cast<unsigned char>(x ^ y)));
    return m;
}

void BM_BmpWrite(benchmark::State& state)
{
    const PixelMap m = Picture(int(state.range(0)), int(state.range(0)));
    BMPReaderWriter codec;
    for (auto _ : state)
    {
        ompstream out;
        codec.write_image(out, m);
        benchmark::DoNotOptimize(out.length());
    }
    state.SetBytesProcessed(state.iterations() * m.get_size());
}
BENCHMARK(BM_BmpWrite)->Arg(256)->Arg(1024);

void BM_BmpRead(benchmark::State& state)
{
    const PixelMap m = Picture(int(state.range(0)), int(state.range(0)));
    BMPReaderWriter codec;
    // The bytes are written once, before timing; every pass reads the same ones through a new
    // stream.
    ompstream out;
    codec.write_image(out, m);
    PixelMap back(0, 0, AbstractImage::RGBAlpha, nullptr);
    for (auto _ : state)
    {
        impstream in(out.buffer(), out.length());
        codec.read_image(in, back);
    }
    state.SetBytesProcessed(state.iterations() * out.length());
}
BENCHMARK(BM_BmpRead)->Arg(256)->Arg(1024);

void BM_RegionUnion(benchmark::State& state)
{
    // A fixed seed repeats the same draws in every run. The generator is not reset between passes,
    // so each pass goes on to other rectangles.
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> pos(0, 2000), size(1, 200);
    for (auto _ : state)
    {
        GRegion r;
        for (int i = 0; i < state.range(0); ++i)
        {
            // Drawn from the last argument to the first, one a statement.
            const int height = size(rng), width = size(rng), top = pos(rng), left = pos(rng);
            r |= GRect(left, top, width, height);
        }
        benchmark::DoNotOptimize(r.getIntervalCount());
    }
}
BENCHMARK(BM_RegionUnion)->Arg(100)->Arg(1000);

void BM_FillTriangle(benchmark::State& state)
{
    PixelMap m(512, 512, AbstractImage::RGBAlpha, nullptr);
    for (auto _ : state)
        m.fill_triangle(10, 5, 500, 200, 100, 505, RGB_Color(1, 2, 3), 0);
}
BENCHMARK(BM_FillTriangle);
} // namespace

BENCHMARK_MAIN();
