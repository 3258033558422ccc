// Capturing a 640 x 480 frame of four samples a pixel, every other pixel
// partly covered, through the pixel filter and the image filter's coverage
// merge, in samples per second, beside a plain loop written here that
// appends the same fragments to per-pixel std::vectors and merges the
// application's fragments the same way. It is the same work: the same
// samples in the same order, the same ray casts answered from one table,
// the same masks, fragments and merge rules, the same output calls, on one
// thread. The goal is at least 0.8 of the plain loop's speed.
#include "hostlink/lightwave/Rendering.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{
constexpr int kWidth = 640, kHeight = 480, kGrid = 2;
// All 32 bits set: the mask of a pixel covered completely.
constexpr std::int32_t kFull = -1;
constexpr std::size_t kPixels = std::size_t(kWidth) * kHeight;

// The ray casts in the order both make them: a covered pixel's four
// corners hit; a partly covered one's left half of its sub-samples hits.
std::vector<bool> g_table;
// Place of the next answer in g_table. Both benchmarks set it back to 0 before each iteration, so
// they replay the same answers.
std::size_t g_next = 0;
// Ignores the ray and gives the next answer, 1.0 for a hit and -1.0 for a miss. The answers fit
// only if the casts come in the order BuildTable wrote them, and the table must not be empty.
double TableCast(const double[3], const double[3])
{
    return g_table[g_next++ % g_table.size()] ? 1.0 : -1.0;
}

// A covered pixel takes 4 entries and a partly covered one 32: its 4 corners and the 28 other
// sub-samples of an 8 x 4 grid. The width is even, so the odd columns are the partly covered ones.
void BuildTable()
{
    for (std::size_t p = 0; p < kPixels; ++p)
    {
        const bool partly = p % 2 == 1;
        // Columns of the four corners in the grid. In a partly covered pixel column 0 hits and
        // column 7 misses, and such mixed corners call for the remaining casts.
        const int corners[4] = {0, 7, 0, 7};
        for (int c : corners)
            g_table.push_back(!partly || c < 4);
        if (partly)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 8; ++c)
                    if (!((c == 0 || c == 7) && (r == 0 || r == 3)))
                        g_table.push_back(c < 4);
    }
}

// The samples' values as LightWave hands them.
float g_rgba[4] = {0.5f, 0.25f, 0.75f, 1.0f};
float g_depth = 5;
float g_out[4];
// Asked for four values from red on, it gives the whole colour. A count above 4 would read past
// g_rgba.
void GetVal(int type, int count, float* values)
{
    for (int i = 0; i < count; ++i)
        values[i] = type == kLWBufferDepth ? g_depth : g_rgba[i];
}
void SetRGBA(const float rgba[4])
{
    std::copy(rgba, rgba + 4, g_out);
}

// The finished frame.
std::vector<float> g_line(kWidth, 0.5f), g_depthLine(kWidth, 5.0f);
// Four floats a pixel: SetRGB writes the first three and SetAlpha the fourth. Pixel (1, 1) starts
// at 641 x 4 = 2564.
std::vector<float> g_image(kPixels * 4);
// The row is ignored, and the colour and alpha channels share one line of 0.5, so each row of the
// finished frame is the same.
const float* GetLine(int type, int)
{
    return type == kLWBufferDepth ? g_depthLine.data() : g_line.data();
}
void SetRGB(int x, int y, const float rgb[3])
{
    std::copy(rgb, rgb + 3, &g_image[(std::size_t(y) * kWidth + std::size_t(x)) * 4]);
}
void SetAlpha(int x, int y, float a)
{
    g_image[(std::size_t(y) * kWidth + std::size_t(x)) * 4 + 3] = a;
}

/// The application's fragments: one nearer, half transparent, a pixel.
const comm::CABuffer& Application()
{
    // Built at the first call and kept until the program ends. Both benchmarks make their first
    // call outside the timed part, so building it is not measured.
    static const comm::CABuffer* buffer = []
    {
        auto* b = new comm::CABuffer(kWidth, kHeight, 0);
        comm::CABufferFrame& f = b->AddFrame();
        // Depths are stored negated, so a greater one is nearer: -2 lies in front of the samples'
        // -5.
        for (comm::CABufferPixel& p : f.Pixels())
            p.Append({comm::MakeColourWord(10, 20, 30, 128), -2.0f, kFull});
        return b;
    }();
    return *buffer;
}

// Fills the camera in the shared sample cache, which the capture and the plain loop's CoverageMask
// both use, so both see the same view.
void SetUpCamera()
{
    lwlink::SampleCache& s = lwlink::Samples();
    s.width = kWidth;
    s.height = kHeight;
    s.pixelAspect = 1;
    s.zoom = 3.2;
    s.position = {0, 0, 0};
    s.forward = {0, 0, 1};
    s.right = {1, 0, 0};
    s.up = {0, 1, 0};
}

void CaptureThroughTheFilters(benchmark::State& state)
{
    SetUpCamera();
    const LWImageFilterAccess frame{kWidth, kHeight, 1, 0.0, GetLine, SetRGB, SetAlpha, nullptr};
    for (auto _ : state)
    {
        // A new frame and the application's buffer, outside the timing.
        state.PauseTiming();
        lwlink::CaptureState& c = lwlink::Capture();
        c.params = std::make_unique<comm::CClientRenderParams>();
        c.coverageResult = std::make_unique<comm::CABuffer>(kWidth, kHeight, 0);
        // Points into coverageResult, so it has to be set again whenever that buffer is replaced.
        c.coverageFrame = &c.coverageResult->AddFrame();
        // A new copy for each iteration, so the merge starts from the same fragments and the
        // shared buffer stays as it was built.
        c.secondCoverage = std::make_unique<comm::CABuffer>(Application());
        c.finished = true; // no end of the rendering: nothing to send
        // Clears each pixel's sample count and mask. Old counts would suppress the ray casts and
        // throw the table out of step.
        lwlink::Samples().pixels.assign(kPixels, {0, 0});
        g_next = 0;
        state.ResumeTiming();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int j = 0; j < kGrid * kGrid; ++j)
                {
                    // Sample points at the middles of the 2 x 2 cells: j = 0 to 3 gives the
                    // offsets (0.25, 0.25), (0.75, 0.25), (0.25, 0.75) and (0.75, 0.75).
                    const LWPixelAccess sample{x + (j % kGrid + 0.5) / kGrid,
                                               y + (j / kGrid + 0.5) / kGrid, GetVal, SetRGBA,
                                               TableCast};
                    lwlink::CaptureSample(sample);
                }
        // Has to follow the samples: it merges the fragments they left with the application's.
        lwlink::CaptureFrame(frame);
        benchmark::DoNotOptimize(c.coverageFrame->At(1, 1).Size());
    }
    // 307200 pixels of four samples make 1228800 items an iteration. PlainLoop counts the same, so
    // the two rates can be divided.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kPixels) * kGrid *
                            kGrid);
}
BENCHMARK(CaptureThroughTheFilters)->Unit(benchmark::kMillisecond);

std::uint8_t Byte(double f)
{
    // Cuts the fraction off and does not round: 0.5 gives 127, 0.25 gives 63, and 1 or more gives
    // 255.
    return f < 0 ? 0 : f >= 1 ? 255 : std::uint8_t(f * 255);
}

// Each pixel has a list of fragments, nearest first, and a cache entry holding the number of
// samples taken and the coverage mask. The first pass fills the lists from the samples; the second
// puts in the finished colours and merges the application's fragments.
void PlainLoop(benchmark::State& state)
{
    SetUpCamera();
    const lwlink::SampleCache& camera = lwlink::Samples();
    std::vector<std::vector<comm::CABufferElement>> lists(kPixels);
    std::vector<std::array<std::int32_t, 2>> cache(kPixels);
    const comm::CABufferFrame& application = Application()[0];
    for (auto _ : state)
    {
        state.PauseTiming();
        // clear() keeps each list's memory, so later iterations mostly append without allocating.
        for (auto& list : lists)
            list.clear();
        std::fill(cache.begin(), cache.end(), std::array<std::int32_t, 2>{0, 0});
        g_next = 0;
        state.ResumeTiming();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int j = 0; j < kGrid * kGrid; ++j)
                {
                    float rgba[4], d;
                    GetVal(kLWBufferRed, 4, rgba);
                    GetVal(kLWBufferDepth, 1, &d);
                    if (d > lwlink::kBackgroundDepth)
                    {
                        SetRGBA(rgba);
                        continue;
                    }
                    auto& pixel = cache[std::size_t(y) * kWidth + std::size_t(x)];
                    // The rays are cast for a pixel's first sample only; the other three reuse the
                    // mask. This is the order of casts the table was built for.
                    if (pixel[0] == 0)
                        pixel[1] = lwlink::CoverageMask(camera, x, y, TableCast);
                    if (pixel[1] == 0)
                    {
                        SetRGBA(rgba);
                        continue;
                    }
                    // The fourth byte holds transparency, not alpha: an alpha of 1 is stored as 0,
                    // which means opaque.
                    const comm::CABufferElement n{comm::MakeColourWord(Byte(rgba[0]), Byte(rgba[1]),
                                                                       Byte(rgba[2]),
                                                                       Byte(1.0 - rgba[3])),
                                                  -d, pixel[1]};
                    auto& list = lists[std::size_t(y) * kWidth + std::size_t(x)];
                    // Goes to the end if it is no nearer than the last fragment and that one lets
                    // light through. Behind an opaque last fragment it falls to the branches
                    // below.
                    if (list.empty() ||
                        (n.depth <= list.back().depth && comm::FourthOf(list.back().colour) != 0))
                        list.push_back(n);
                    else if (n.tag == kFull)
                    {
                        // Inserted before the first fragment it is nearer than. An opaque one
                        // hides what lies behind it, so the list is cut after it. At equal depth
                        // nothing is inserted, as happens to the later samples of the covered
                        // pixels here.
                        for (std::size_t i = 0; i < list.size(); ++i)
                            if (n.depth > list[i].depth)
                            {
                                list.insert(list.begin() + std::ptrdiff_t(i), n);
                                if (comm::FourthOf(n.colour) == 0)
                                    list.resize(i + 1);
                                break;
                            }
                    }
                    else if (pixel[0] == 0)
                    {
                        if (n.depth > list.front().depth)
                            list.insert(list.begin(), n);
                    }
                    else
                        for (comm::CABufferElement& e : list)
                            if (e.tag == n.tag)
                            {
                                // Running mean over the k samples already taken: with k = 3, a =
                                // 100 and b = 200 the result is (300 + 200) / 4 = 125.
                                const auto k = unsigned(pixel[0]);
                                const auto mix = [k](unsigned a, unsigned b)
                                { return std::min((a * k + b) / (k + 1), 255u); };
                                e.colour = comm::MakeColourWord(
                                    mix(comm::RedOf(e.colour), comm::RedOf(n.colour)),
                                    mix(comm::GreenOf(e.colour), comm::GreenOf(n.colour)),
                                    mix(comm::BlueOf(e.colour), comm::BlueOf(n.colour)),
                                    mix(comm::FourthOf(e.colour), comm::FourthOf(n.colour)));
                                if (n.depth > e.depth)
                                    e.depth = n.depth;
                                break;
                            }
                    // Raised after the mixing, which needs the count without this sample. Samples
                    // that left no fragment count too.
                    ++pixel[0];
                    SetRGBA(rgba);
                }
        for (int y = 0; y < kHeight; ++y)
        {
            const float* r = GetLine(kLWBufferRed, y);
            const float* g = GetLine(kLWBufferGreen, y);
            const float* b = GetLine(kLWBufferBlue, y);
            const float* a = GetLine(kLWBufferAlpha, y);
            const float* depth = GetLine(kLWBufferDepth, y);
            for (int x = 0; x < kWidth; ++x)
            {
                auto& list = lists[std::size_t(y) * kWidth + std::size_t(x)];
                // Fully covered fragments take the finished picture's colour and depth, while
                // partly covered ones keep the mean of their samples. It comes before the merge,
                // so the application's fragments are compared with the finished depths.
                for (comm::CABufferElement& e : list)
                    if (e.tag == kFull)
                    {
                        e.colour = comm::MakeColourWord(Byte(r[x]), Byte(g[x]), Byte(b[x]),
                                                        Byte(1.0 - a[x]));
                        e.depth = -depth[x];
                    }
                for (const comm::CABufferElement& f : application.At(x, y))
                {
                    // Unlike in the first pass, an opaque last fragment blocks what lies behind it
                    // only if its mask is full, because a partly covered pixel still shows it.
                    if (list.empty() ||
                        (f.depth <= list.back().depth &&
                         (comm::FourthOf(list.back().colour) != 0 || list.back().tag != kFull)))
                    {
                        list.push_back(f);
                        continue;
                    }
                    // With this data each application fragment, at -2, goes in before the one at
                    // -5. Its fourth byte is 128, so nothing is cut and each pixel ends with two
                    // fragments.
                    for (std::size_t i = 0; i < list.size(); ++i)
                        if (f.depth > list[i].depth)
                        {
                            list.insert(list.begin() + std::ptrdiff_t(i), f);
                            if (comm::FourthOf(f.colour) == 0)
                                list.resize(i + 1);
                            break;
                        }
                }
                const float rgb[3] = {r[x], g[x], b[x]};
                SetRGB(x, y, rgb);
                SetAlpha(x, y, a[x]);
            }
        }
        benchmark::DoNotOptimize(lists[kWidth + 1].size());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kPixels) * kGrid *
                            kGrid);
}
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Must come before the benchmarks run, since TableCast takes the remainder by the table's
    // size.
    BuildTable();
    mrvbench::RateReporter reporter("items_per_second");
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    // A ratio of 0 prints nothing. The goal is only shown beside the result; missing it does not
    // change the exit code.
    if (const double r = reporter.ratio("CaptureThroughTheFilters", "PlainLoop"))
        std::printf("%-60s %6.2f x the plain loop's speed (goal 0.8)\n",
                    "Capture of 640 x 480 x 4 samples, half partly covered, merged", r);
    return 0;
}
