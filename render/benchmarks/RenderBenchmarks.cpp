#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"

#include "math/ViewportRecords.h"

#include "base/pstream.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
/// A parallel view in which local (x, y, z) lands on pixel (x, y), depth z.
ProjectorInfo PixelView(int w, int h)
{
    GViewportInfo v(GViewportPlaneInfo(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(0, -1, 0)),
                    GViewportWindowInfo(Vector2D(0, -h), Vector2D(w, h)), 0, 0.0f);
    v.setEyePosition(Vector3D(w / 2.0, -h / 2.0, 1.0));
    return ProjectorInfo(v, GPoint(w, h));
}

void BM_ZBufferPutPixel(benchmark::State& state)
{
    Z_Buffer z(512, 512);
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> c(0, 511);
    std::uniform_real_distribution<float> d(1.0f, 100.0f);
    for (auto _ : state)
        for (int i = 0; i < 4096; ++i)
            z.PutPixel(c(rng), c(rng), d(rng), RGB_Color(1, 2, 3));
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_ZBufferPutPixel);

void BM_ZBufferFillTriangle(benchmark::State& state)
{
    Z_Buffer z(512, 512);
    long pixels = 0;
    for (auto _ : state)
    {
        z.FillDepth(1000.0f);
        z.FillTriangle(10, 10, 5.0f, 500, 40, 9.0f, 200, 500, 7.0f, RGB_Color(9, 9, 9), false);
        pixels += 490 * 490 / 2;
    }
    state.SetItemsProcessed(pixels);
}
BENCHMARK(BM_ZBufferFillTriangle);

void BM_ZBufferLine(benchmark::State& state)
{
    Z_Buffer z(512, 512);
    for (auto _ : state)
        for (int i = 0; i < 64; ++i)
            z.Line(0, i * 8, 1.0f, 511, 511 - i * 8, 2.0f, RGB_Color(1, 1, 1), false);
    state.SetItemsProcessed(state.iterations() * 64 * 512);
}
BENCHMARK(BM_ZBufferLine);

void BM_AALineIntoZBuffer(benchmark::State& state)
{
    Z_Buffer z(512, 512);
    GRenderer r;
    r.setProjectorInfo(PixelView(512, 512));
    r.setIO(new GRendererZBufferInputOutput(z), true);
    const float width = float(state.range(0));
    for (auto _ : state)
        for (int i = 0; i < 32; ++i)
            r.putAALine(3.5f, 10.0f + i * 15, 2.0f, 505.25f, 400.0f - i * 9, 3.0f, width, width,
                        GFColor(1, 0.5f, 0.25f), 0.8f);
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_AALineIntoZBuffer)->Arg(1)->Arg(8);

void BM_ZBufferStream(benchmark::State& state)
{
    Z_Buffer z(512, 512);
    for (auto _ : state)
    {
        ompstream os;
        z.write(os);
        impstream is(os.buffer(), os.length());
        Z_Buffer back;
        back.read(is);
        benchmark::DoNotOptimize(back.GetDepth(3, 3));
    }
    state.SetBytesProcessed(state.iterations() * 512 * 512 * 7);
}
BENCHMARK(BM_ZBufferStream);
} // namespace
// main: GLComparisonBenchmarks.cpp
