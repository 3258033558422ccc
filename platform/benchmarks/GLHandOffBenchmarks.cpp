// OpenGL's frame handed to a DIB section at glFinish (24- and 32-bit
// layers of 1280 x 960, the whole frame changed each time) beside Mesa's own
// glReadPixels of the same frame into BGR rows of a memory context. Same
// work: a cleared frame of the same size leaves OpenGL as BGR rows in
// memory the program reads; the run ends with the anchor's time over ours.
#include "platform/gdi.h"
#include "platform/opengl.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/program/GLAnchors.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 1280, kHeight = 960;

/// A DIB section of `bits` bits a pixel with a single-buffered context.
struct GLLayer
{
    explicit GLLayer(int bits)
    {
        BITMAPINFO info{};
        info.bmiHeader = {
            sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, WORD(bits), BI_RGB, 0, 0, 0, 0, 0};
        void* pixels = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        PIXELFORMATDESCRIPTOR p{};
        p.nSize = sizeof p;
        p.nVersion = 1;
        p.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
        p.iPixelType = PFD_TYPE_RGBA;
        p.cColorBits = BYTE(bits);
        p.cDepthBits = 24;
        const int format = ChoosePixelFormat(dc, &p);
        if (format && SetPixelFormat(dc, format, &p))
            rc = wglCreateContext(dc);
        current = rc && wglMakeCurrent(dc, rc);
    }
    ~GLLayer()
    {
        if (current)
            wglMakeCurrent(nullptr, nullptr);
        if (rc)
            wglDeleteContext(rc);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    HGLRC rc = nullptr;
    bool current = false;
};

void HandOff(benchmark::State& state)
{
    GLLayer layer(int(state.range(0)));
    if (!layer.current)
    {
        state.SkipWithError("no context");
        return;
    }
    glViewport(0, 0, kWidth, kHeight);
    int k = 0;
    for (auto _ : state)
    {
        glClearColor(float(k & 1), 0.5f, 0.25f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish(); // MrvGLFinish: the frame reaches the DIB section
        ++k;
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(HandOff)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadPixels(benchmark::State& state)
{
    mrvbench::GLMemoryTarget target(kWidth, kHeight);
    if (!target.ready())
    {
        state.SkipWithError("no context");
        return;
    }
    glViewport(0, 0, kWidth, kHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<unsigned char> rows(size_t((kWidth * 3 + 3) & ~3) * kHeight);
    int k = 0;
    for (auto _ : state)
    {
        glClearColor(float(k & 1), 0.5f, 0.25f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glReadPixels(0, 0, kWidth, kHeight, GL_BGR, GL_UNSIGNED_BYTE, rows.data());
        ++k;
    }
    benchmark::DoNotOptimize(rows.data());
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ReadPixels)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    MrvGLSetRenderThreads(1);
    mrvbench::RateReporter reporter("frames/s");
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    for (const char* bits : {"24", "32"})
    {
        const double ratio =
            reporter.ratio(std::string("HandOff/") + bits + "/real_time", "ReadPixels/real_time");
        if (ratio > 0)
            std::printf("hand-off to a %s-bit layer against glReadPixels: %.2fx\n", bits, ratio);
    }
    benchmark::Shutdown();
    return 0;
}
