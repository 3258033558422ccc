// The depth-of-field filter at 1920 x 1080: a picture all in the
// intermediate zones (kernels of every radius up to R) beside one all in the
// far blur zone (the full kernel), and a plain Gaussian blur of the same
// radius as the anchor.
#include "render/Z_Buffer.h"
#include "scene3d/cameras/CameraFocusEffectFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kWidth = 1920, kHeight = 1080;

// Zones: near intermediate 136 .. 200, focus 200 .. 300, far intermediate
// 300 .. 364.
void Configure(CameraFocusEffectFilter& f, int radius)
{
    f.set_destination(200);
    f.set_InFocusInterval(100);
    f.set_NearInterZone(64);
    f.set_FarInterZone(64);
    f.set_EffectPowerCoeff(radius);
}

Z_Buffer& Picture(bool intermediate)
{
    static Z_Buffer* pictures[2] = {};
    Z_Buffer*& z = pictures[intermediate];
    if (!z)
    {
        z = new Z_Buffer(kWidth, kHeight);
        for (long y = 0; y < kHeight; ++y)
            for (long x = 0; x < kWidth; ++x)
            {
                z->SetPixel(x, y,
                            RGB_Color((unsigned char)(x * 7), (unsigned char)(y * 3),
                                      (unsigned char)(x ^ y)));
                // Left half near, right half far, through the whole zone.
                const double s = double(x % (kWidth / 2)) / (kWidth / 2);
                const double d = x < kWidth / 2 ? 137 + 63 * s : 300 + 64 * s;
                z->SetDepth(x, y, float(intermediate ? d : 500.0));
            }
    }
    return *z;
}

void Focus(benchmark::State& state, bool intermediate)
{
    CameraFocusEffectFilter f;
    Configure(f, int(state.range(0)));
    Z_Buffer& z = Picture(intermediate);
    const RFilterInfo info{};
    // The pass keeps the depths, so it runs again on its own output.
    for (auto _ : state)
        f.postprocess(z, info);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void FocusIntermediate(benchmark::State& state)
{
    Focus(state, true);
}

void FocusFarBlur(benchmark::State& state)
{
    Focus(state, false);
}

// Every pixel the Gaussian mean of its (2R + 1)² neighbourhood.
void GaussianBlur(benchmark::State& state)
{
    const int R = int(state.range(0));
    const double sigma = 2.0 * R / 3.0;
    std::vector<float> k(size_t(2 * R + 1) * (2 * R + 1));
    for (int i = -R; i <= R; ++i)
        for (int j = -R; j <= R; ++j)
            k[size_t(i + R) * (2 * R + 1) + (j + R)] =
                float(std::exp(-(i * i + j * j) / (2 * sigma * sigma)));
    const Z_Buffer& z = Picture(false);
    std::vector<float> in(size_t(kWidth) * kHeight * 3), out(in.size());
    for (long y = 0; y < kHeight; ++y)
        for (long x = 0; x < kWidth; ++x)
        {
            const RGB_Color c = z.GetPixel(x, y);
            float* p = &in[size_t(y * kWidth + x) * 3];
            p[0] = c.red, p[1] = c.green, p[2] = c.blue;
        }
    for (auto _ : state)
    {
        for (long y = 0; y < kHeight; ++y)
            for (long x = 0; x < kWidth; ++x)
            {
                float r = 0, g = 0, b = 0, wsum = 0;
                for (long dy = -R; dy <= R; ++dy)
                {
                    const long sy = y + dy;
                    if (sy < 0 || sy >= kHeight)
                        continue;
                    const float* kr = &k[size_t(dy + R) * (2 * R + 1) + R];
                    for (long dx = -R; dx <= R; ++dx)
                    {
                        const long sx = x + dx;
                        if (sx < 0 || sx >= kWidth)
                            continue;
                        const float* p = &in[size_t(sy * kWidth + sx) * 3];
                        const float kw = kr[dx];
                        r += kw * p[0], g += kw * p[1], b += kw * p[2], wsum += kw;
                    }
                }
                float* o = &out[size_t(y * kWidth + x) * 3];
                o[0] = r / wsum, o[1] = g / wsum, o[2] = b / wsum;
            }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
} // namespace

BENCHMARK(FocusIntermediate)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(FocusFarBlur)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(GaussianBlur)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);
