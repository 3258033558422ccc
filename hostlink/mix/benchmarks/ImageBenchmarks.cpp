// A 1920 x 1080 depth image written record by record through the image
// stream into a mapping and read back, in records per second, beside a
// plain loop that writes and reads the same 8-byte records (float depth,
// then four colour bytes, little-endian) over one mapped view of a mapping
// of the same size: the same pixels in, the same bytes in shared memory,
// the same pixels out, on one thread, both mappings made once and kept.
// The goal is at least half the plain loop's speed.
#include "hostlink/mix/ImageStreams.h"

#include "platform/filemap.h"
#include "platform/kernel.h"
#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kPixels = std::size_t(kWidth) * kHeight;

const std::vector<mix::ZBF_Pixel>& Pixels()
{
    static const std::vector<mix::ZBF_Pixel> pixels = []
    {
        std::vector<mix::ZBF_Pixel> p(kPixels);
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = {-float(i % 4099) - 1.0f, std::uint8_t(i), std::uint8_t(i >> 8),
                    std::uint8_t(i >> 16), std::uint8_t(i * 7)};
        return p;
    }();
    return pixels;
}

std::string Name(const char* what)
{
    return std::string("MRV_MAX_Bench ") + what + " " + std::to_string(GetCurrentProcessId());
}

void ZbfImageThroughStream(benchmark::State& state)
{
    mix::Image_Info info;
    info.m_Width = kWidth;
    info.m_Height = kHeight;
    const std::string name = Name("stream");
    info.m_MappingName = mix::CopyOf(name.c_str());
    mix::FillApplicationValues(info);
    mix::ZBF_ImageStream image(info, mix::FileMapStream::CreateShared);
    if (image.Create() != 0)
    {
        state.SkipWithError("no mapping");
        return;
    }
    const std::vector<mix::ZBF_Pixel>& pixels = Pixels();
    std::vector<mix::ZBF_Pixel> back(kPixels);
    for (auto _ : state)
    {
        image.WriteFileHeader();
        image.WriteInfoHeader();
        for (const mix::ZBF_Pixel& p : pixels)
            image.WriteRecord(p);
        image.SeekToPixel(0, 0);
        for (mix::ZBF_Pixel& p : back)
            image.ReadRecord(p);
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * kPixels));
}
BENCHMARK(ZbfImageThroughStream)->Unit(benchmark::kMillisecond);

void ZbfImagePlainLoop(benchmark::State& state)
{
    const std::uint32_t size = mix::ImageStream::kRecordsAt + std::uint32_t(kPixels) * 8;
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size,
                                        Name("plain").c_str());
    auto* view = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size));
    if (!view)
    {
        state.SkipWithError("no mapping");
        return;
    }
    const std::vector<mix::ZBF_Pixel>& pixels = Pixels();
    std::vector<mix::ZBF_Pixel> back(kPixels);
    for (auto _ : state)
    {
        std::memset(view, 0, mix::ImageStream::kRecordsAt);
        unsigned char* at = view + mix::ImageStream::kRecordsAt;
        for (const mix::ZBF_Pixel& p : pixels)
        {
            std::uint32_t bits;
            std::memcpy(&bits, &p.depth, 4);
            for (int i = 0; i < 4; ++i)
                at[i] = static_cast<unsigned char>(bits >> (8 * i));
            at[4] = p.red;
            at[5] = p.green;
            at[6] = p.blue;
            at[7] = p.transparency;
            at += 8;
        }
        const unsigned char* from = view + mix::ImageStream::kRecordsAt;
        for (mix::ZBF_Pixel& p : back)
        {
            const std::uint32_t bits = std::uint32_t(from[0]) | std::uint32_t(from[1]) << 8 |
                                       std::uint32_t(from[2]) << 16 | std::uint32_t(from[3]) << 24;
            std::memcpy(&p.depth, &bits, 4);
            p.red = from[4];
            p.green = from[5];
            p.blue = from[6];
            p.transparency = from[7];
            from += 8;
        }
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * kPixels));
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}
BENCHMARK(ZbfImagePlainLoop)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter("items_per_second");
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    if (const double r = reporter.ratio("ZbfImageThroughStream", "ZbfImagePlainLoop"))
        std::printf("%-52s %6.2f x the plain loop's speed (goal 0.5)\n",
                    "ZBF image, 1920 x 1080, written and read", r);
    return 0;
}
