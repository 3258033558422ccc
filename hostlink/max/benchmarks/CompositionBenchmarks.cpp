// The filter's composition of a 1920 x 1080 depth-and-colour image of the
// application into a 3ds Max bitmap with depth, and the copy of that bitmap
// into a depth image for the application, in pixels per second, each
// beside a plain loop that does the same per-pixel arithmetic on the same
// arrays: the 8-byte records decoded from one buffer, the depths compared,
// the four 16-bit channels moved by the coverage into a row of pixels and
// the depth row changed (compose); the depth scaled and cut, the high
// bytes taken and the records encoded into one buffer (copy). No stream,
// no bitmap calls. The goal is at least 0.8 of each plain loop's speed.
#include "hostlink/max/DepthComposition.h"

#include "hostlink/mix/ImageStreams.h"

#include "platform/kernel.h"
#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kPixels = std::size_t(kWidth) * kHeight;
constexpr float kPerChannel = 1.52590219e-05f;
constexpr float kFarDepth = 1.0e20f;

/// The application's records: every second one nearer than 3ds Max.
mix::ZBF_Pixel Record(std::size_t i)
{
    return {i % 2 ? -6.0f : -20.0f, std::uint8_t(i), std::uint8_t(i >> 3), std::uint8_t(i >> 5),
            std::uint8_t(i * 7)};
}

BMM_Color_64 MaxPixel(std::size_t i)
{
    return {WORD(i * 13), WORD(i * 17), WORD(i * 19), WORD(0xFFFF - (i & 0xFF))};
}

float MaxDepth(std::size_t i)
{
    return -10.0f - float(i % 7);
}

std::unique_ptr<mix::ZBF_ImageStream> Image(const char* what)
{
    mix::Image_Info info;
    info.m_Width = kWidth;
    info.m_Height = kHeight;
    info.m_MappingName = mix::CopyOf(
        (std::string("MRV_MAX_Bench ") + what + " " + std::to_string(GetCurrentProcessId()))
            .c_str());
    auto image = std::make_unique<mix::ZBF_ImageStream>(info, mix::FileMapStream::CreateShared);
    return image->Create() == 0 ? std::move(image) : nullptr;
}

/// A bitmap of the benchmark's size with 3ds Max's pixels and depths.
Bitmap* MaxFrame()
{
    BitmapInfo bi;
    bi.SetWidth(kWidth);
    bi.SetHeight(kHeight);
    Bitmap* frame = TheManager->Create(&bi);
    frame->CreateChannels(BMM_CHAN_Z);
    return frame;
}

void Refill(Bitmap& frame)
{
    ULONG type = 0;
    auto* z = static_cast<float*>(frame.GetChannel(BMM_CHAN_Z, type));
    std::vector<BMM_Color_64> row(kWidth);
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            const std::size_t i = std::size_t(y) * kWidth + std::size_t(x);
            row[std::size_t(x)] = MaxPixel(i);
            z[i] = MaxDepth(i);
        }
        frame.PutPixels(0, y, kWidth, row.data());
    }
}

WORD Lerp(float a, float b, float c)
{
    return WORD(std::trunc((1.0f - c * kPerChannel) * b + (c * kPerChannel) * a));
}

void ComposeThroughTheFilter(benchmark::State& state)
{
    std::unique_ptr<mix::ZBF_ImageStream> image = Image("compose");
    if (!image)
        return state.SkipWithError("no mapping");
    image->SeekToPixel(0, 0);
    for (std::size_t i = 0; i < kPixels; ++i)
        image->WriteRecord(Record(i));
    Bitmap* frame = MaxFrame();
    for (auto _ : state)
    {
        state.PauseTiming();
        Refill(*frame);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ComposeDepthImage(*frame, *image, 0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * kPixels));
    frame->DeleteThis();
}
BENCHMARK(ComposeThroughTheFilter)->Unit(benchmark::kMillisecond);

void ComposePlainLoop(benchmark::State& state)
{
    std::vector<unsigned char> records(kPixels * 8);
    for (std::size_t i = 0; i < kPixels; ++i)
    {
        const mix::ZBF_Pixel p = Record(i);
        std::memcpy(&records[i * 8], &p.depth, 4);
        records[i * 8 + 4] = p.red;
        records[i * 8 + 5] = p.green;
        records[i * 8 + 6] = p.blue;
        records[i * 8 + 7] = p.transparency;
    }
    std::vector<BMM_Color_64> pixels(kPixels);
    std::vector<float> depths(kPixels);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (std::size_t i = 0; i < kPixels; ++i)
        {
            pixels[i] = MaxPixel(i);
            depths[i] = MaxDepth(i);
        }
        state.ResumeTiming();
        const unsigned char* from = records.data();
        for (std::size_t i = 0; i < kPixels; ++i, from += 8)
        {
            float depth;
            std::memcpy(&depth, from, 4);
            const float d = depth + 1.0f;
            BMM_Color_64& p = pixels[i];
            const float r = float(from[4] * 256u), g = float(from[5] * 256u),
                        b = float(from[6] * 256u), a = float((255u - from[7]) * 256u);
            if (std::fabs(d) < std::fabs(depths[i]))
            {
                depths[i] = -std::fabs(d);
                p = BMM_Color_64{Lerp(r, p.r, a), Lerp(g, p.g, a), Lerp(b, p.b, a),
                                 Lerp(a, p.a, a)};
            }
            else
            {
                const float f = p.a;
                p = BMM_Color_64{Lerp(p.r, r, f), Lerp(p.g, g, f), Lerp(p.b, b, f),
                                 Lerp(p.a, a, f)};
            }
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * kPixels));
}
BENCHMARK(ComposePlainLoop)->Unit(benchmark::kMillisecond);

void CopyThroughTheStream(benchmark::State& state)
{
    std::unique_ptr<mix::ZBF_ImageStream> image = Image("copy");
    if (!image)
        return state.SkipWithError("no mapping");
    Bitmap* frame = MaxFrame();
    Refill(*frame);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(CopyBitmapToDepthImage(*frame, *image, -1.0, 1.0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * kPixels));
    frame->DeleteThis();
}
BENCHMARK(CopyThroughTheStream)->Unit(benchmark::kMillisecond);

void CopyPlainLoop(benchmark::State& state)
{
    std::vector<BMM_Color_64> pixels(kPixels);
    std::vector<float> depths(kPixels);
    for (std::size_t i = 0; i < kPixels; ++i)
    {
        pixels[i] = MaxPixel(i);
        depths[i] = MaxDepth(i);
    }
    std::vector<unsigned char> records(kPixels * 8);
    // The sign and the unit come at run time, as the filter's do: the same
    // multiplication and division a pixel.
    double sign = -1.0, unit = 1.0;
    benchmark::DoNotOptimize(sign);
    benchmark::DoNotOptimize(unit);
    for (auto _ : state)
    {
        unsigned char* at = records.data();
        for (std::size_t i = 0; i < kPixels; ++i, at += 8)
        {
            const float written = float(std::min(sign * depths[i] / unit, double(kFarDepth)));
            std::memcpy(at, &written, 4);
            at[4] = std::uint8_t(pixels[i].r >> 8);
            at[5] = std::uint8_t(pixels[i].g >> 8);
            at[6] = std::uint8_t(pixels[i].b >> 8);
            at[7] = std::uint8_t(255 - (pixels[i].a >> 8));
        }
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * kPixels));
}
BENCHMARK(CopyPlainLoop)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("items_per_second");
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const auto line = [&](const char* what, const char* ours, const char* anchor)
    {
        if (const double r = reporter.ratio(ours, anchor))
            std::printf("%-58s %6.2f x the plain loop's speed (goal 0.8)\n", what, r);
    };
    line("CompozeZBuffer, 1920 x 1080 into a bitmap with depth", "ComposeThroughTheFilter",
         "ComposePlainLoop");
    line("CopyToStream, 1920 x 1080 bitmap into a depth image", "CopyThroughTheStream",
         "CopyPlainLoop");
    return 0;
}
