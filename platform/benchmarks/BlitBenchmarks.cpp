/*
 * Times BitBlt and StretchBlt between memory bitmaps that are created before the timed loop, so
 * only the blits are measured.
 */
#include "platform/gdi.h"

#include <benchmark/benchmark.h>

namespace
{
struct Layer
{
    HDC dc;
    HBITMAP bitmap;
    Layer(int width, int height, int bits)
    {
        BITMAPINFO info{};
        info.bmiHeader = {
            sizeof(BITMAPINFOHEADER), width, height, 1, WORD(bits), BI_RGB, 0, 0, 0, 0, 0};
        void* pixels = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
    }
    ~Layer()
    {
        // The DC goes first because the bitmap is still selected into it, and GDI does not delete
        // a selected bitmap.
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

/// A view-port sized blit: args are the source depth and the raster operation.
void Blit(benchmark::State& state)
{
    Layer target(1024, 768, 32);
    Layer source(1024, 768, int(state.range(0)));
    const DWORD rop = DWORD(state.range(1));
    for (auto _ : state)
        BitBlt(target.dc, 0, 0, 1024, 768, source.dc, 0, 0, rop);
    // Items are pixels, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
// The target stays at 32 bits, so the 24- and 8-bit sources add a depth conversion.
BENCHMARK(Blit)->Args({32, SRCCOPY})->Args({24, SRCCOPY})->Args({32, SRCPAINT})->Args({8, SRCCOPY});

void StretchHalftone(benchmark::State& state)
{
    Layer target(512, 384, 32);
    Layer source(1024, 768, 24);
    SetStretchBltMode(target.dc, HALFTONE);
    for (auto _ : state)
        StretchBlt(target.dc, 0, 0, 512, 384, source.dc, 0, 0, 1024, 768, SRCCOPY);
    // Counts target pixels, a quarter of the source pixels read.
    state.SetItemsProcessed(state.iterations() * 512 * 384);
}
BENCHMARK(StretchHalftone);
} // namespace

BENCHMARK_MAIN();
