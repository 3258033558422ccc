// The motion-blur filter's blend and soften beside a plain loop: both blend
// the same nine 1920 x 1080 frames with the same weights and soften the
// result with the same pixel sizes, on one thread, into pictures of the same
// size; the loop does the same floating-point arithmetic on the same arrays
// written the direct way.
#include "image/Colors.h"
#include "image/PixelMap.h"
#include "platform/program/BenchmarkRatios.h"
#include "tools/rasterlook/batch/MotionBlur.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int kWidth = 1920, kHeight = 1080, kFrames = 9;
constexpr float kWeights[kFrames] = {0.1f, 0.2f, 0.3f, 0.5f, 1, 0.5f, 0.3f, 0.2f, 0.1f};
// kSum is the total of kWeights, so the blend keeps the overall brightness.
constexpr float kSum = 3.2f, kPixelX = 1.05f, kPixelY = 1.15f, kToUnit = 0.003921569f;

// Built on the first call and then shared, so both benchmarks read the same memory. Run fetches
// the frames before its timed loop, which keeps their creation out of the measurement.
const std::vector<std::unique_ptr<PixelMap>>& Frames()
{
    static const auto frames = []
    {
        std::vector<std::unique_ptr<PixelMap>> made;
        for (int f = 0; f < kFrames; ++f)
        {
            auto map = std::make_unique<PixelMap>(kWidth, kHeight, AbstractImage::RGBAlpha);
            unsigned char* p = map->get_pixels_address();
            // A repeatable pattern that differs between frames: byte 100 of frame 1 is (700 + 31)
            // >> 3 = 91. The cast keeps the low eight bits.
            for (long i = 0; i < map->get_size(); ++i)
                p[i] = (unsigned char)((i * 7 + f * 31) >> 3);
            made.push_back(std::move(map));
        }
        return made;
    }();
    return frames;
}

void PlainBlendAndSoften(const std::vector<const PixelMap*>& frames, PixelMap& blended,
                         PixelMap& out)
{
    const long pixels = long(kWidth) * kHeight;
    // Sums for the whole picture, 1920 * 1080 * 3 = 6,220,800 floats, where MotionBlur::Blend
    // keeps a single row. The allocation is part of the timed work.
    std::vector<float> sum(size_t(pixels) * 3);
    for (size_t f = 0; f < frames.size(); ++f)
    {
        const float w = kWeights[f] * kToUnit;
        // Rows are stored bottom-up, so the last row has the lowest address and one running index
        // covers the picture. This relies on 32-bit rows having no padding.
        const unsigned char* p = frames[f]->row_address(kHeight - 1);
        for (long i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c)
                sum[size_t(3 * i + c)] += w * p[4 * i + c];
    }
    unsigned char* q = blended.get_pixels_address();
    for (long i = 0; i < pixels; ++i)
    {
        for (int c = 0; c < 3; ++c)
            q[4 * i + c] = GFColor::FloatToUChar(sum[size_t(3 * i + c)] / kSum);
        q[4 * i + 3] = 0;
    }
    out.copy(blended);
    const float a = kPixelY - 1, b = kPixelX - 1, norm = 1 + 2 * a + 2 * b + 4 * a * b;
    const long stride = blended.get_stride();
    const unsigned char* in = blended.row_address(kHeight - 1);
    unsigned char* o = out.get_pixels_address();
    // Here y counts rows in memory, from the bottom. The filter weighs the rows above and below
    // alike, so the result matches a top-down pass. The border keeps the copied pixels.
    for (int y = 1; y + 1 < kHeight; ++y)
        for (int x = 1; x + 1 < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const long i = y * stride + 4 * x + c;
                const float s = in[i] + b * (in[i - 4] + in[i + 4]) +
                                a * (in[i - stride] + in[i + stride]) +
                                a * b *
                                    (in[i - stride - 4] + in[i + stride + 4] + in[i - stride + 4] +
                                     in[i + stride - 4]);
                o[i] = GFColor::FloatToUChar(s * kToUnit / norm);
            }
}

template <class Work> void Run(benchmark::State& state, Work work)
{
    std::vector<const PixelMap*> frames;
    for (const auto& f : Frames())
        frames.push_back(f.get());
    // Allocated once and reused, so the loop times the filters rather than the creation of the
    // pictures.
    PixelMap blended(kWidth, kHeight, AbstractImage::RGBAlpha),
        out(kWidth, kHeight, AbstractImage::RGBAlpha);
    for (auto _ : state)
    {
        work(frames, blended, out);
        // Makes the result count as used, so the compiler cannot drop the work.
        benchmark::DoNotOptimize(out.row_address(0)[0]);
    }
    // Items are pixels, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void MotionBlurBlendAndSoften(benchmark::State& state)
{
    Run(state,
        [](const std::vector<const PixelMap*>& frames, PixelMap& blended, PixelMap& out)
        {
            MotionBlur::Blend(frames, kWeights, kSum, blended);
            MotionBlur::Soften(blended, kPixelX, kPixelY, out);
        });
}
BENCHMARK(MotionBlurBlendAndSoften)->Unit(benchmark::kMillisecond);

void PlainBlendAndSoftenLoop(benchmark::State& state)
{
    // The plain loop takes weights, sum and pixel sizes from the constants above, the same ones
    // the filter's benchmark passes as arguments.
    Run(state, PlainBlendAndSoften);
}
BENCHMARK(PlainBlendAndSoftenLoop)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    // The names must match the registered benchmark functions. A ratio of zero prints nothing, and
    // a ratio below the goal does not change the exit code.
    if (const double ratio = reporter.ratio("MotionBlurBlendAndSoften", "PlainBlendAndSoftenLoop"))
        std::printf("motion-blur blend and soften: %.2f x the plain loop's speed (goal >= 0.8)\n",
                    ratio);
    benchmark::Shutdown();
    return 0;
}
