// The codec beside libtiff's own scanline API on the same 4096 x 4096 RGB
// picture, LZW strips of about 8 KB, one thread, all in memory: writing
// from a PixelMap, and reading into one. The ratios printed at the end are
// our speed over libtiff's (1 = as fast).
#include <benchmark/benchmark.h>

#include "base/pstream.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "image/benchmarks/CodecBenchmarkSupport.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/program/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <tiffio.h>

namespace
{
// 8192 / (3 * 4096) is 0 in integer division, so the fallback gives 1 row per strip here: 12288
// bytes of samples before compression.
constexpr int kSide = 4096;
constexpr uint32_t kRowsPerStrip = 8192 / (3 * kSide) > 0 ? 8192 / (3 * kSide) : 1;

using codecbench::CodecPtr;

// The options travel as a stream: two bytes of version, low byte first, then one byte each for
// compression, separate alpha, depth and transparency.
CodecPtr Codec()
{
    const unsigned char options[6] = {2, 0, 1, 0, 0, 0}; // LZW, no extra samples
    return codecbench::PluginCodec("Tiffcodec.mxi", "b.tif", options, 6);
}

const PixelMap& Picture()
{
    return codecbench::PhotoPicture(kSide);
}

// Encoded on the first call and kept, so both reading benchmarks decode the same bytes, written by
// our codec.
std::string& Encoded()
{
    static std::string bytes = codecbench::Encode(*Codec(), Picture());
    return bytes;
}

/// libtiff's own I/O over memory: a file written into `bytes`, or read in
/// place from `in` (as ours reads the same bytes, without a copy).
struct Memory
{
    std::string bytes;
    const std::string* in = nullptr;
    toff_t at = 0;
    const std::string& data() const { return in ? *in : bytes; }
};

// Gives what is left when less than n remains: with 100 bytes held and the position at 90, a
// request for 20 copies 10. At or past the end the inner min makes the remainder 0 instead of
// letting the unsigned subtraction wrap.
tmsize_t MemRead(thandle_t h, void* data, tmsize_t n)
{
    Memory& m = *static_cast<Memory*>(h);
    const std::string& bytes = m.data();
    const tmsize_t k =
        std::min<tmsize_t>(n, tmsize_t(bytes.size() - std::min<size_t>(m.at, bytes.size())));
    std::memcpy(data, bytes.data() + m.at, size_t(k));
    m.at += toff_t(k);
    return k;
}

// Grows the string when the write passes its end. Going back to overwrite earlier bytes, as
// libtiff does to fill in the header's directory offset, keeps the length.
tmsize_t MemWrite(thandle_t h, void* data, tmsize_t n)
{
    Memory& m = *static_cast<Memory*>(h);
    if (m.at + toff_t(n) > m.bytes.size())
        m.bytes.resize(size_t(m.at + toff_t(n)));
    std::memcpy(&m.bytes[size_t(m.at)], data, size_t(n));
    m.at += toff_t(n);
    return n;
}

// The position is not clamped to the size: a later write past the end extends the string, and a
// later read there gets 0 bytes.
toff_t MemSeek(thandle_t h, toff_t offset, int whence)
{
    Memory& m = *static_cast<Memory*>(h);
    m.at = whence == SEEK_SET   ? offset
           : whence == SEEK_CUR ? m.at + offset
                                : m.data().size() + offset;
    return m.at;
}

// Nothing to release: the Memory belongs to the caller and must outlive the TIFF handle, which
// holds its address.
int MemClose(thandle_t)
{
    return 0;
}

toff_t MemSize(thandle_t h)
{
    return static_cast<Memory*>(h)->data().size();
}

// The two null pointers are the map and unmap callbacks, which libtiff allows to be absent; the
// "m" in the modes used below turns mapping off as well.
TIFF* MemOpen(Memory& m, const char* mode)
{
    return TIFFClientOpen("memory", mode, &m, MemRead, MemWrite, MemSeek, MemClose, MemSize,
                          nullptr, nullptr);
}

// Codec and picture are fetched before the loop and stay out of the time. A new stream per pass
// keeps output from piling up. Items are pixels, so the rates compare directly with libtiff's.
void BM_WriteImage(benchmark::State& state)
{
    CodecPtr codec = Codec();
    const PixelMap& map = Picture();
    for (auto _ : state)
    {
        ompstream out;
        if (!codec->write_image(out, map))
            state.SkipWithError("write_image failed");
        benchmark::DoNotOptimize(out.length());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_LibtiffWrite(benchmark::State& state)
{
    const PixelMap& map = Picture();
    std::vector<unsigned char> row(size_t(kSide) * 3);
    for (auto _ : state)
    {
        Memory m;
        // "l" forces little-endian output, whatever the machine.
        TIFF* tif = MemOpen(m, "wlm");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(kSide));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(kSide));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
        for (int y = 0; y < kSide; ++y)
        {
            // The picture's rows are blue, green, red, as ours are fetched.
            const unsigned char* p = map.row_address(y);
            // The swap to red, green, blue is part of the measured time, because the codec too has
            // to start from the map's byte order.
            for (int x = 0; x < kSide; ++x)
            {
                row[size_t(3 * x)] = p[3 * x + 2];
                row[size_t(3 * x + 1)] = p[3 * x + 1];
                row[size_t(3 * x + 2)] = p[3 * x];
            }
            TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
        }
        // Closing writes the pending strip and the directory, so it belongs inside the timed loop
        // and before the size is taken.
        TIFFClose(tif);
        benchmark::DoNotOptimize(m.bytes.size());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// One map serves all passes, while the stream is made anew so that decoding starts at the first
// byte again.
void BM_ReadImage(benchmark::State& state)
{
    CodecPtr codec = Codec();
    const std::string& bytes = Encoded();
    PixelMap map(kSide, kSide, AbstractImage::RGB, nullptr);
    for (auto _ : state)
    {
        impstream in(bytes.data(), long(bytes.size()));
        if (!codec->read_image(in, map))
            state.SkipWithError("read_image failed");
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_LibtiffRead(benchmark::State& state)
{
    PixelMap map(kSide, kSide, AbstractImage::RGB, nullptr);
    std::vector<unsigned char> row(size_t(kSide) * 3);
    for (auto _ : state)
    {
        Memory m;
        m.in = &Encoded();
        // Opening parses the directory, so that cost is counted in each pass, as it is for the
        // codec, which gets a fresh stream.
        TIFF* tif = MemOpen(m, "rm");
        for (int y = 0; y < kSide; ++y)
        {
            TIFFReadScanline(tif, row.data(), uint32_t(y), 0);
            unsigned char* p = map.get_pixels_address(y);
            for (int x = 0; x < kSide; ++x)
            {
                p[3 * x] = row[size_t(3 * x + 2)];
                p[3 * x + 1] = row[size_t(3 * x + 1)];
                p[3 * x + 2] = row[size_t(3 * x)];
            }
        }
        TIFFClose(tif);
        benchmark::DoNotOptimize(map.get_pixels_address(0));
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

BENCHMARK(BM_WriteImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibtiffWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibtiffRead)->Unit(benchmark::kMillisecond);
} // namespace

// Checks the plug-in before any benchmark runs, since they use the codec pointer without testing
// it. The goals are printed, not enforced: the exit code is 0 whatever the ratios are.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!Codec())
    {
        std::fprintf(stderr, "Tiffcodec.mxi is not loaded\n");
        return 1;
    }
    // The ratios are looked up by benchmark name, so the strings below must match the registered
    // function names.
    mrvbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nwrite_image: ours / libtiff = %.3f (goal >= 0.9)\n",
                reporter.ratio("BM_WriteImage", "BM_LibtiffWrite"));
    std::printf("read_image: ours / libtiff = %.3f (goal >= 0.9)\n",
                reporter.ratio("BM_ReadImage", "BM_LibtiffRead"));
    benchmark::Shutdown();
    return 0;
}
