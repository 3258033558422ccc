// A 1920 x 1080 depth image written through the image stream into a
// mapping and read back, in records per second, record by record and in
// runs of a row (put together in a row buffer as a renderer hands over its
// lines), each beside a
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
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kPixels = std::size_t(kWidth) * kHeight;

const std::vector<mix::ZBF_Pixel>& Pixels()
{
    // Built once, on the first call. Each benchmark calls Pixels() before its timed loop, so this
    // cost falls outside the timing, and all three write the same source pixels.
    static const std::vector<mix::ZBF_Pixel> pixels = []
    {
        std::vector<mix::ZBF_Pixel> p(kPixels);
        // The depths are whole numbers from -1 down to -4099, which a float holds exactly, and the
        // colour bytes follow the index. Pixel 5000, for example, gets depth -(5000 % 4099) - 1 =
        // -902 and the bytes 0x88, 0x13, 0x00 and 0xB8, the last being the low byte of 35000.
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = {-float(i % 4099) - 1.0f, std::uint8_t(i), std::uint8_t(i >> 8),
                    std::uint8_t(i >> 16), std::uint8_t(i * 7)};
        return p;
    }();
    return pixels;
}

std::string Name(const char* what)
{
    // The process id keeps two runs of the program at the same time from meeting in one named
    // mapping, and `what` keeps the mappings within one run apart.
    return std::string("MRV_MAX_Bench ") + what + " " + std::to_string(GetCurrentProcessId());
}

/// A depth image of the benchmark's size in a mapping of its own.
std::unique_ptr<mix::ZBF_ImageStream> Image(const char* what)
{
    mix::Image_Info info;
    info.m_Width = kWidth;
    info.m_Height = kHeight;
    info.m_MappingName = mix::CopyOf(Name(what).c_str());
    mix::FillApplicationValues(info);
    auto image = std::make_unique<mix::ZBF_ImageStream>(info, mix::FileMapStream::CreateShared);
    // Null tells the caller that Create() failed, and the benchmark is then skipped. The std::move
    // is needed because a conditional expression does not move a local by itself, and a unique_ptr
    // cannot be copied.
    return image->Create() == 0 ? std::move(image) : nullptr;
}

// Writes one record of 8 bytes at `at`. The float's bits are shifted out lowest byte first, so the
// layout does not depend on the machine's byte order: -1.0f is 0xBF800000 and becomes 00 00 80 BF.
void PutRecord(unsigned char* at, const mix::ZBF_Pixel& p)
{
    std::uint32_t bits;
    std::memcpy(&bits, &p.depth, 4);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(bits >> (8 * i));
    at[4] = p.red;
    at[5] = p.green;
    at[6] = p.blue;
    at[7] = p.transparency;
}

void TakeRecord(const unsigned char* from, mix::ZBF_Pixel& p)
{
    // Each byte is widened to 32 unsigned bits before its shift. As a plain int, a top byte of
    // 0x80 or more, such as the 0xBF of -1.0f, would be shifted into the sign bit.
    const std::uint32_t bits = std::uint32_t(from[0]) | std::uint32_t(from[1]) << 8 |
                               std::uint32_t(from[2]) << 16 | std::uint32_t(from[3]) << 24;
    std::memcpy(&p.depth, &bits, 4);
    p.red = from[4];
    p.green = from[5];
    p.blue = from[6];
    p.transparency = from[7];
}

void ZbfImageThroughStream(benchmark::State& state)
{
    std::unique_ptr<mix::ZBF_ImageStream> stream = Image("records");
    if (!stream)
    {
        state.SkipWithError("no mapping");
        return;
    }
    mix::ZBF_ImageStream& image = *stream;
    const std::vector<mix::ZBF_Pixel>& pixels = Pixels();
    // Allocated ahead of the loop, so that neither the allocation nor the first clearing of its
    // memory is timed.
    std::vector<mix::ZBF_Pixel> back(kPixels);
    for (auto _ : state)
    {
        image.WriteFileHeader();
        image.WriteInfoHeader();
        for (const mix::ZBF_Pixel& p : pixels)
            image.WriteRecord(p);
        // Writing leaves the stream behind the last record, so reading has to go back to the first
        // pixel.
        image.SeekToPixel(0, 0);
        for (mix::ZBF_Pixel& p : back)
            image.ReadRecord(p);
        // Nothing looks at `back` afterwards. These two calls make the compiler treat its contents
        // as used, so that it cannot drop the reads.
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    // One item is a pixel both written and read, 2,073,600 in each iteration. All three benchmarks
    // count this way, which makes the quotient of two rates a fair comparison of speed.
    state.SetItemsProcessed(std::int64_t(state.iterations() * kPixels));
}
BENCHMARK(ZbfImageThroughStream)->Unit(benchmark::kMillisecond);

void ZbfImageRowsThroughStream(benchmark::State& state)
{
    std::unique_ptr<mix::ZBF_ImageStream> image = Image("rows");
    if (!image)
    {
        state.SkipWithError("no mapping");
        return;
    }
    const std::vector<mix::ZBF_Pixel>& pixels = Pixels();
    std::vector<mix::ZBF_Pixel> back(kPixels);
    // One row of 1920 * 8 = 15,360 bytes, used first for writing and then again for reading.
    std::vector<unsigned char> row(std::size_t(kWidth) * 8);
    for (auto _ : state)
    {
        image->WriteFileHeader();
        image->WriteInfoHeader();
        for (int y = 0; y < kHeight; ++y)
        {
            // Pixels lie row after row, so row 2 starts at index 3840.
            const mix::ZBF_Pixel* p = &pixels[std::size_t(y) * kWidth];
            for (int x = 0; x < kWidth; ++x)
                PutRecord(&row[std::size_t(x) * 8], p[x]);
            // The run starts at x = 0 and is exactly one row long, the longest run that stays
            // within a row.
            image->WritePixels(row.data(), 0, y, kWidth);
        }
        for (int y = 0; y < kHeight; ++y)
        {
            image->ReadPixels(row.data(), 0, y, kWidth);
            mix::ZBF_Pixel* p = &back[std::size_t(y) * kWidth];
            for (int x = 0; x < kWidth; ++x)
                TakeRecord(&row[std::size_t(x) * 8], p[x]);
        }
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * kPixels));
}
BENCHMARK(ZbfImageRowsThroughStream)->Unit(benchmark::kMillisecond);

void ZbfImagePlainLoop(benchmark::State& state)
{
    // The records take 16,588,800 bytes. With the header space the sum fits easily in 32 bits, so
    // the high half of the mapping's size below can be 0.
    const std::uint32_t size = mix::ImageStream::kRecordsAt + std::uint32_t(kPixels) * 8;
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size,
                                        Name("plain").c_str());
    // FILE_MAP_WRITE on a PAGE_READWRITE mapping allows reading as well, which the second half of
    // the loop needs.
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
        // Takes the place of the two header writes in the stream benchmarks, so that the bytes in
        // front of the records are written here too.
        std::memset(view, 0, mix::ImageStream::kRecordsAt);
        unsigned char* at = view + mix::ImageStream::kRecordsAt;
        for (const mix::ZBF_Pixel& p : pixels)
        {
            PutRecord(at, p);
            at += 8;
        }
        const unsigned char* from = view + mix::ImageStream::kRecordsAt;
        for (mix::ZBF_Pixel& p : back)
        {
            TakeRecord(from, p);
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
    const auto line = [&](const char* what, const char* ours)
    {
        // A ratio of 0 prints nothing. A printed 0.50 means that the stream handles one record in
        // the time the plain loop handles two.
        if (const double r = reporter.ratio(ours, "ZbfImagePlainLoop"))
            std::printf("%-52s %6.2f x the plain loop's speed (goal 0.5)\n", what, r);
    };
    // The second argument must match the name of the benchmark function, since BENCHMARK registers
    // it under that name.
    line("ZBF image, 1920 x 1080, record by record", "ZbfImageThroughStream");
    line("ZBF image, 1920 x 1080, in runs of a row", "ZbfImageRowsThroughStream");
    return 0;
}
