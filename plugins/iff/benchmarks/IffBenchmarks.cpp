// The CIMG writer and reader on a 4096 x 4096 Z_Buffer with depth (Maya
// run-length coding, one thread, in memory) beside a plain per-plane
// run-length loop over the same bytes (four colour planes and four depth
// planes a pixel), coding and decoding. The ratios printed at the end are
// our speed over the plain loop's (1 = as fast).
#include <benchmark/benchmark.h>

#include "base/pstream.h"
#include "image/ImageReaderWriter.h"
#include "image/benchmarks/CodecBenchmarkSupport.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/program/TestSupport.h"
#include "render/Z_Buffer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kSide = 4096;
constexpr int kPlanes = 8; // alpha, blue, green, red and four bytes of depth
// A packet's first byte tells its kind: 0 to 127 means a literal of that many bytes plus one, 128
// and above a run of the value less 127. The longest run, 128, is therefore written as 255, the
// largest a byte holds.
constexpr size_t kMaxPacket = 128;

using codecbench::CodecPtr;

CodecPtr Codec()
{
    return codecbench::PluginCodec("iff.mxi", "b.iff");
}

// Built on the first call and kept until the program ends, so that all the benchmarks share one
// picture.
const Z_Buffer& Picture()
{
    static Z_Buffer* z = []
    {
        auto* m = new Z_Buffer(kSide, kSide, AbstractImage::RGB);
        for (int y = 0; y < kSide; ++y)
        {
            unsigned char* row = m->get_pixels_address(y);
            for (int x = 0; x < kSide; ++x)
            {
                // Flat areas with edges, as renderings have.
                const int cell = ((x / 37) ^ (y / 29)) & 7;
                // cell is 0 to 7, so blue reaches 210 at most, red falls no lower than 60, and y /
                // 16 ends at 255: all fit a byte.
                row[3 * x + 0] = static_cast<unsigned char>(cell * 30);
                row[3 * x + 1] = static_cast<unsigned char>(y / 16);
                row[3 * x + 2] = static_cast<unsigned char>(200 - cell * 20);
                // Cell 0 stands for empty background; its depth is above the 1e20 limit at which
                // Planes() stores zero.
                m->SetDepth(x, y, cell == 0 ? 1e30f : 10.0f + float(cell));
            }
        }
        return m;
    }();
    return *z;
}

std::string& Encoded()
{
    static std::string bytes = codecbench::Encode(*Codec(), Picture());
    return bytes;
}

/// The planes of the picture as the writer codes them, whole-picture wide.
const std::vector<unsigned char>& Planes()
{
    static std::vector<unsigned char> planes = []
    {
        const Z_Buffer& z = Picture();
        const size_t n = size_t(kSide) * kSide;
        std::vector<unsigned char> p(n * kPlanes);
        for (int y = 0; y < kSide; ++y)
        {
            const unsigned char* row = z.row_address(y);
            for (int x = 0; x < kSide; ++x)
            {
                const size_t at = size_t(y) * kSide + size_t(x);
                p[at] = 0;
                p[n + at] = row[3 * x];
                p[2 * n + at] = row[3 * x + 1];
                p[3 * n + at] = row[3 * x + 2];
                const float d = z.GetDepth(x, y);
                // Depth is coded as its negative reciprocal, with 0 for the background. At cell 6
                // the depth is 16 and the value -0.0625, whose bits are BD800000.
                const float v = d > 1e20f ? 0.0f : -1.0f / d;
                uint32_t bits;
                std::memcpy(&bits, &v, 4);
                // The most significant byte goes first: BD800000 puts BD in plane 4, 80 in plane 5
                // and 00 in planes 6 and 7.
                for (int k = 0; k < 4; ++k)
                    p[size_t(4 + k) * n + at] = static_cast<unsigned char>(bits >> (24 - 8 * k));
            }
        }
        return p;
    }();
    return planes;
}

/// The plain loop: runs of equal bytes and literals of at most 128.
void PlainEncode(const unsigned char* data, size_t n, std::vector<unsigned char>& out)
{
    size_t i = 0;
    while (i < n)
    {
        size_t run = 1;
        while (i + run < n && run < kMaxPacket && data[i + run] == data[i])
            ++run;
        if (run >= 2)
        {
            out.push_back(static_cast<unsigned char>(run + 127));
            out.push_back(data[i]);
            i += run;
            continue;
        }
        size_t lit = 1;
        // A literal stops when a byte equals the one before it, so the first byte of a coming run
        // is still taken into the literal and the run is one shorter.
        while (i + lit < n && lit < kMaxPacket && data[i + lit] != data[i + lit - 1])
            ++lit;
        out.push_back(static_cast<unsigned char>(lit - 1));
        out.insert(out.end(), data + i, data + i + lit);
        i += lit;
    }
}

// Expects packets as PlainEncode makes them, adding up to exactly n bytes; the input has no end
// pointer to test against.
void PlainDecode(const unsigned char* p, unsigned char* out, size_t n)
{
    size_t done = 0;
    while (done < n)
    {
        const unsigned char h = *p++;
        if (h >= kMaxPacket)
        {
            // A header of 129 fills 2 bytes and 255 fills 128.
            std::memset(out + done, *p++, h - 127u);
            done += h - 127u;
        }
        else
        {
            std::memcpy(out + done, p, h + 1u);
            p += h + 1u;
            done += h + 1u;
        }
    }
}

std::vector<unsigned char>& PlainEncoded()
{
    static std::vector<unsigned char> coded;
    if (coded.empty())
    {
        const size_t n = size_t(kSide) * kSide;
        // Each plane is coded apart, so no packet crosses a plane boundary, yet the packets follow
        // one another and a single PlainDecode call restores all eight planes.
        for (int k = 0; k < kPlanes; ++k)
            PlainEncode(Planes().data() + size_t(k) * n, n, coded);
    }
    return coded;
}

void BM_WriteCimg(benchmark::State& state)
{
    CodecPtr codec = Codec();
    const unsigned char options[10] = {1, 0, 1, 0, 0, 0, 1, 0, 0, 0}; // Maya, compressed
    impstream in(options, 10);
    // The codec takes its options from a stream, once, before the timed loop.
    codec->read(in);
    const Z_Buffer& picture = Picture(); // made once, outside the timing
    for (auto _ : state)
    {
        // A new stream for each pass, so every write starts from empty output.
        ompstream out;
        if (!codec->write_image(out, picture))
            state.SkipWithError("write_image failed");
        benchmark::DoNotOptimize(out.length());
    }
    // Items are pixels in all four benchmarks, which makes the rates of the codec and the plain
    // loop comparable.
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_PlainEncode(benchmark::State& state)
{
    // Fetched before the loop so that building the planes is not timed.
    const std::vector<unsigned char>& planes = Planes();
    const size_t n = size_t(kSide) * kSide;
    std::vector<unsigned char> out;
    for (auto _ : state)
    {
        // clear() keeps the capacity, so later passes do not pay for growing the buffer again.
        out.clear();
        for (int k = 0; k < kPlanes; ++k)
            PlainEncode(planes.data() + size_t(k) * n, n, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_ReadCimg(benchmark::State& state)
{
    CodecPtr codec = Codec();
    // The file is encoded here, outside the timing, by a codec that has not been given the options
    // BM_WriteCimg sets.
    const std::string& bytes = Encoded();
    Z_Buffer z(kSide, kSide, AbstractImage::RGB);
    for (auto _ : state)
    {
        // The stream is made anew so that each pass reads from the first byte; the target picture
        // is reused.
        impstream in(bytes.data(), long(bytes.size()));
        if (!codec->read_image(in, z))
            state.SkipWithError("read_image failed");
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_PlainDecode(benchmark::State& state)
{
    // Coding happens on this first call and stays out of the measured time.
    const std::vector<unsigned char>& coded = PlainEncoded();
    std::vector<unsigned char> planes(size_t(kSide) * kSide * kPlanes);
    for (auto _ : state)
    {
        PlainDecode(coded.data(), planes.data(), planes.size());
        benchmark::DoNotOptimize(planes.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

BENCHMARK(BM_WriteCimg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCimg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDecode)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Tested up front because the benchmarks use the codec pointer without checking it.
    if (!Codec())
    {
        std::fprintf(stderr, "iff.mxi is not loaded\n");
        return 1;
    }
    mrvbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios are looked up by name, so these strings must match the functions registered
    // above. The reporter must have seen the runs first.
    std::printf("\nCIMG write with depth: ours / plain loop = %.3f (goal >= 0.7)\n",
                reporter.ratio("BM_WriteCimg", "BM_PlainEncode"));
    std::printf("CIMG read with depth: ours / plain loop = %.3f (goal >= 0.7)\n",
                reporter.ratio("BM_ReadCimg", "BM_PlainDecode"));
    benchmark::Shutdown();
    return 0;
}
