// The codec beside libjpeg-turbo's own API on the same 4096 x 4096 picture
// (quality 90, 4:2:0, standard tables, accurate transform, one thread):
// writing from a PixelMap into memory, and reading into one. The ratios
// printed at the end are libjpeg's fastest time over ours (1 = as fast).
// The reading anchor is TurboJPEG's tjDecompress2, the whole picture in one
// call, opened at run time (its header is not installed here); it is the
// same work: the same bytes into the same BGR rows with the accurate
// transform and plain upsampling as ours, which is checked before timing.
#include <benchmark/benchmark.h>

#include "base/pstream.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "image/benchmarks/CodecBenchmarkSupport.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"
#include "platform/program/TurboJpegAnchor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace
{
constexpr int kSide = 4096;
constexpr int kQuality = 90;

using codecbench::CodecPtr;

CodecPtr Codec()
{
    const unsigned char options[4] = {0, 0, kQuality, 0}; // standard tables
    return codecbench::PluginCodec("Jpegcodec.mxi", "b.jpg", options, 4);
}

const PixelMap& Picture()
{
    return codecbench::PhotoPicture(kSide);
}

std::string& Encoded()
{
    static std::string bytes = codecbench::Encode(*Codec(), Picture());
    return bytes;
}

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

void BM_LibjpegCompress(benchmark::State& state)
{
    const PixelMap& map = Picture();
    for (auto _ : state)
    {
        jpeg_compress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = kSide;
        info.image_height = kSide;
        info.input_components = 3;
        info.in_color_space = JCS_EXT_BGR;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, kQuality, TRUE);
        info.dct_method = JDCT_ISLOW;
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height)
        {
            JSAMPROW row = const_cast<unsigned char*>(map.row_address(int(info.next_scanline)));
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        benchmark::DoNotOptimize(size);
        std::free(buffer);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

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

const mrvbench::TurboJpeg& Turbo()
{
    static const mrvbench::TurboJpeg turbo;
    return turbo;
}

void BM_TurboDecompress(benchmark::State& state)
{
    const mrvbench::TurboJpeg& turbo = Turbo();
    if (!turbo.loaded())
    {
        state.SkipWithError("libturbojpeg.so.0 is not installed: no anchor");
        return;
    }
    const std::string& bytes = Encoded();
    std::vector<unsigned char> pixels(size_t(kSide) * kSide * 3);
    {
        // The anchor's pixels are ours.
        CodecPtr codec = Codec();
        PixelMap map(kSide, kSide, AbstractImage::RGB, nullptr);
        impstream in(bytes.data(), long(bytes.size()));
        if (!codec->read_image(in, map) || !turbo.decode(bytes, pixels.data(), kSide, kSide))
        {
            state.SkipWithError("decoding failed");
            return;
        }
        for (int y = 0; y < kSide; ++y)
            if (std::memcmp(map.row_address(y), pixels.data() + size_t(y) * kSide * 3,
                            size_t(kSide) * 3) != 0)
            {
                state.SkipWithError("tjDecompress2 decodes other pixels than ours");
                return;
            }
    }
    for (auto _ : state)
    {
        if (!turbo.decode(bytes, pixels.data(), kSide, kSide))
            state.SkipWithError("tjDecompress2 failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// Each pair alternates in repetitions; the ratios take the fastest run of
// each, which a busy machine disturbs least.
BENCHMARK(BM_WriteImage)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_LibjpegCompress)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_ReadImage)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_TurboDecompress)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

/// Keeps each benchmark's fastest time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
            {
                const std::string name = run.benchmark_name();
                const std::string key = name.substr(0, name.find('/'));
                const double t = run.GetAdjustedRealTime();
                if (!times.count(key) || t < times[key])
                    times[key] = t;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!Codec())
    {
        std::fprintf(stderr, "Jpegcodec.mxi is not loaded\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* ours, const char* anchor, const char* what)
    {
        if (reporter.times.count(ours) && reporter.times.count(anchor))
            std::printf("\n%s: libjpeg-turbo / ours = %.3f\n", what,
                        reporter.times[anchor] / reporter.times[ours]);
    };
    ratio("BM_WriteImage", "BM_LibjpegCompress", "write_image");
    ratio("BM_ReadImage", "BM_TurboDecompress", "read_image");
    benchmark::Shutdown();
    return 0;
}
