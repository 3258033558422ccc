// The post filters on a 1920 x 1080 picture, one thread, beside plain loops
// of the same work written here: a two-pass 3 x 3 box on the raw rows of
// bytes (the same bytes out, checked), a 9 x 9 box as
// running sums of rows and then of columns, a 5 x 5 bell as a horizontal
// and then a vertical pass of its five weights (each the same sums of the
// same pixels the filter makes, rounded to bytes), a 256-entry table, and
// a mix of each pixel with one exp of its depth. Prints the ratios.
#include "plugins/Postfilter/BoxFilter.h"
#include "plugins/Postfilter/ColorFilters.h"
#include "plugins/Postfilter/HazeFilters.h"

#include "platform/program/BenchmarkRatios.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int W = 1920, H = 1080;

Z_Buffer Picture()
{
    Z_Buffer z(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            z.set_pixel(x, y,
                        RGB_Color((unsigned char)(x * 7 + y), (unsigned char)(y * 3),
                                  (unsigned char)(x ^ y)));
    return z;
}

void Pixels(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * int64_t(W) * H);
}

/// A copy of the picture to filter, made outside the timing.
Z_Buffer UntimedCopy(benchmark::State& state, const Z_Buffer& source)
{
    state.PauseTiming();
    Z_Buffer z(source);
    state.ResumeTiming();
    return z;
}

/// The filter with kernel w(i, j) of side n.
void Kernel(benchmark::State& state, int n, float (*w)(int, int))
{
    const Z_Buffer source = Picture();
    ReducingVideoFlickeringFilter filter;
    filter.set_size(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            filter.set_weight(i, j, w(i, j));
    for (auto _ : state)
    {
        Z_Buffer z = UntimedCopy(state, source);
        filter.postprocess(z, RFilterInfo{});
        benchmark::DoNotOptimize(z.get_pixels_address());
    }
    Pixels(state);
}

void BoxFilter3x3(benchmark::State& state)
{
    Kernel(state, 3, [](int, int) { return 1.0f; });
}

/// The 3 x 3 box on the picture's raw rows of bytes: each row's sums of
/// three bytes (zeros outside), then each column's sums of three rows,
/// rounded to the nearest byte of the mean (a ninth is never a half), as the
/// filter rounds; its bytes are checked to be the filter's before the
/// timing.
void PlainBox3x3OnRows(Z_Buffer& z, std::vector<int>& rows)
{
    constexpr size_t kChannels = 3;
    const size_t line = size_t(W) * kChannels;
    for (int y = 0; y < H; ++y)
    {
        const unsigned char* from = z.row_address(y);
        int* to = rows.data() + size_t(y) * line;
        for (size_t e = 0; e < kChannels; ++e)
        {
            to[e] = from[e] + from[e + kChannels];
            to[line - 1 - e] = from[line - 1 - e] + from[line - 1 - e - kChannels];
        }
        for (size_t e = kChannels; e + kChannels < line; ++e)
            to[e] = from[e - kChannels] + from[e] + from[e + kChannels];
    }
    const int* zeros = rows.data() + size_t(H) * line; // the rows outside
    for (int y = 0; y < H; ++y)
    {
        const int* mid = rows.data() + size_t(y) * line;
        const int* above = y > 0 ? mid - line : zeros;
        const int* below = y + 1 < H ? mid + line : zeros;
        unsigned char* to = z.get_pixels_address(y);
        for (size_t e = 0; e < line; ++e)
            to[e] = (unsigned char)((2 * (above[e] + mid[e] + below[e]) + 9) / 18);
    }
}

void PlainBox3x3(benchmark::State& state)
{
    const Z_Buffer source = Picture();
    std::vector<int> rows(size_t(W) * (H + 1) * 3); // a row of zeros last
    {
        // The same bytes as the filter's.
        Z_Buffer ours(source), plain(source);
        ReducingVideoFlickeringFilter filter;
        filter.set_size(3);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                filter.set_weight(i, j, 1.0f);
        filter.postprocess(ours, RFilterInfo{});
        PlainBox3x3OnRows(plain, rows);
        for (int y = 0; y < H; ++y)
            if (std::memcmp(ours.row_address(y), plain.row_address(y), size_t(W) * 3) != 0)
            {
                state.SkipWithError("the plain loop's bytes are not the filter's");
                return;
            }
    }
    for (auto _ : state)
    {
        Z_Buffer z = UntimedCopy(state, source);
        PlainBox3x3OnRows(z, rows);
        benchmark::DoNotOptimize(z.get_pixels_address());
    }
    Pixels(state);
}

constexpr int kBigBox = 9;
constexpr float kBell[5] = {0.1f, 0.7f, 1.3f, 0.7f, 0.1f};

void BoxFilter9x9(benchmark::State& state)
{
    Kernel(state, kBigBox, [](int, int) { return 1.0f; });
}

void BellFilter5x5(benchmark::State& state)
{
    Kernel(state, 5, [](int i, int j) { return kBell[i] * kBell[j]; });
}

/// The 9 x 9 box: each row's running sums of nine bytes (black outside),
/// then each column's running sums of nine of those, divided by 81 and
/// rounded.
void PlainRunningBox9x9(benchmark::State& state)
{
    const Z_Buffer source = Picture();
    const int h = kBigBox / 2;
    std::vector<int> rows(size_t(W) * H * 3);
    std::vector<int> column(size_t(W) * 3);
    for (auto _ : state)
    {
        Z_Buffer z = UntimedCopy(state, source);
        for (int y = 0; y < H; ++y)
        {
            int run[3] = {0, 0, 0};
            const auto add = [&](int x, int sign)
            {
                if (x < 0 || x >= W)
                    return;
                const RGB_Color p = z.get_rgb_direct(x, y);
                run[0] += sign * p.red, run[1] += sign * p.green, run[2] += sign * p.blue;
            };
            for (int x = -h; x < h; ++x)
                add(x, 1);
            for (int x = 0; x < W; ++x)
            {
                add(x + h, 1);
                for (int c = 0; c < 3; ++c)
                    rows[(size_t(y) * W + size_t(x)) * 3 + size_t(c)] = run[c];
                add(x - h, -1);
            }
        }
        std::fill(column.begin(), column.end(), 0);
        const auto addRow = [&](int y, int sign)
        {
            if (y < 0 || y >= H)
                return;
            for (size_t k = 0; k < column.size(); ++k)
                column[k] += sign * rows[size_t(y) * W * 3 + k];
        };
        for (int y = -h; y < h; ++y)
            addRow(y, 1);
        constexpr int area = kBigBox * kBigBox;
        for (int y = 0; y < H; ++y)
        {
            addRow(y + h, 1);
            for (int x = 0; x < W; ++x)
            {
                const int* s = &column[size_t(x) * 3];
                z.set_rgb_direct(x, y,
                                 RGB_Color((unsigned char)((2 * s[0] + area) / (2 * area)),
                                           (unsigned char)((2 * s[1] + area) / (2 * area)),
                                           (unsigned char)((2 * s[2] + area) / (2 * area))));
            }
            addRow(y - h, -1);
        }
        benchmark::DoNotOptimize(z.get_pixels_address());
    }
    Pixels(state);
}

/// The 5 x 5 bell: five weights along each row, then five down each
/// column, over the total of the weights, rounded.
void PlainSeparableBell5x5(benchmark::State& state)
{
    const Z_Buffer source = Picture();
    std::vector<float> rows(size_t(W) * H * 3);
    float total = 0;
    for (float a : kBell)
        for (float b : kBell)
            total += a * b;
    for (auto _ : state)
    {
        Z_Buffer z = UntimedCopy(state, source);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                float s[3] = {0, 0, 0};
                for (int i = 0; i < 5; ++i)
                    if (x + i - 2 >= 0 && x + i - 2 < W)
                    {
                        const RGB_Color p = z.get_rgb_direct(x + i - 2, y);
                        s[0] += kBell[i] * p.red, s[1] += kBell[i] * p.green,
                            s[2] += kBell[i] * p.blue;
                    }
                for (int c = 0; c < 3; ++c)
                    rows[(size_t(y) * W + size_t(x)) * 3 + size_t(c)] = s[c];
            }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                float s[3] = {0, 0, 0};
                for (int j = 0; j < 5; ++j)
                    if (y + j - 2 >= 0 && y + j - 2 < H)
                        for (int c = 0; c < 3; ++c)
                            s[c] += kBell[j] *
                                    rows[(size_t(y + j - 2) * W + size_t(x)) * 3 + size_t(c)];
                z.set_rgb_direct(x, y,
                                 RGB_Color((unsigned char)(s[0] / total + 0.5f),
                                           (unsigned char)(s[1] / total + 0.5f),
                                           (unsigned char)(s[2] / total + 0.5f)));
            }
        benchmark::DoNotOptimize(z.get_pixels_address());
    }
    Pixels(state);
}

template <class Filter> void ColourFilter(benchmark::State& state, Filter& filter)
{
    Z_Buffer z = Picture();
    for (auto _ : state)
    {
        filter.postprocess(z, RFilterInfo{});
        benchmark::DoNotOptimize(z.get_pixels_address());
    }
    Pixels(state);
}

void Gamma(benchmark::State& state)
{
    GammaCorrectionFilter gamma;
    gamma.set_gamma(2.2);
    ColourFilter(state, gamma);
}

/// Stored levels: the table pass alone.
void Levels(benchmark::State& state)
{
    RGBLevelsFilter levels;
    levels.set_autolevels(false);
    RGBLevelsFilter::Levels l = levels.get_levels();
    l.lo[0] = 0.25f;
    l.hi[2] = 0.75f;
    levels.set_levels(l);
    ColourFilter(state, levels);
}

/// Automatic levels: a measuring pass before the table pass.
void AutoLevels(benchmark::State& state)
{
    RGBLevelsFilter levels;
    ColourFilter(state, levels);
}

void PlainTable(benchmark::State& state)
{
    Z_Buffer z = Picture();
    unsigned char table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = (unsigned char)(255 - v);
    for (auto _ : state)
    {
        for (int y = H - 1; y >= 0; --y)
            for (int x = W - 1; x >= 0; --x)
            {
                const RGB_Color c = z.get_pixel(x, y);
                z.set_pixel(x, y, RGB_Color(table[c.red], table[c.green], table[c.blue]));
            }
        benchmark::DoNotOptimize(z.get_pixels_address());
    }
    Pixels(state);
}

/// A sink of a colour and a depth per pixel.
class RasterSink : public GRendererInputOutput
{
public:
    RasterSink() : colors(size_t(W) * H), depths(size_t(W) * H)
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                colors[size_t(y) * W + size_t(x)] = RGB_Color(200, (unsigned char)y, 40);
                depths[size_t(y) * W + size_t(x)] = 5.0f + 0.05f * float(x + y);
            }
    }
    RGB_Color get_color(int x, int y) override { return colors[size_t(y) * W + size_t(x)]; }
    float get_depth(int x, int y) override { return depths[size_t(y) * W + size_t(x)]; }
    void set_color(int x, int y, const RGB_Color& c) override
    {
        colors[size_t(y) * W + size_t(x)] = c;
    }
    void set_pixel(int x, int y, float, const RGB_Color& c) override { set_color(x, y, c); }

    std::vector<RGB_Color> colors;
    std::vector<float> depths;
};

void HazeDepthPass(benchmark::State& state)
{
    rendertest::TestRenderer r(1, 1);
    r.setProjectorInfo(rendertest::PixelAlignedView(W, H));
    r.setIO(new RasterSink, true);
    HazeFilter haze;
    haze.set_bottomHeight(0.0);
    haze.set_topHeight(200.0);
    for (auto _ : state)
        haze.postprocess(r, true);
    Pixels(state);
}

void PlainExpMix(benchmark::State& state)
{
    RasterSink sink;
    const GFColor k(0.8f, 0.8f, 0.8f);
    for (auto _ : state)
    {
        for (int y = H - 1; y >= 0; --y)
            for (int x = W - 1; x >= 0; --x)
            {
                const GFColor c(sink.get_color(x, y));
                const float t = 1.0f - std::exp(-sink.get_depth(x, y) / 200.0f);
                sink.set_color(x, y, RGB_Color(c * (1.0f - t) + k * t));
            }
        benchmark::DoNotOptimize(sink.colors.data());
    }
    Pixels(state);
}

BENCHMARK(BoxFilter3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainBox3x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BoxFilter9x9)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRunningBox9x9)->Unit(benchmark::kMillisecond);
BENCHMARK(BellFilter5x5)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSeparableBell5x5)->Unit(benchmark::kMillisecond);
BENCHMARK(Gamma)->Unit(benchmark::kMillisecond);
BENCHMARK(Levels)->Unit(benchmark::kMillisecond);
BENCHMARK(AutoLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainTable)->Unit(benchmark::kMillisecond);
BENCHMARK(HazeDepthPass)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainExpMix)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const auto report = [&](const char* what, const char* ours, const char* anchor, double goal)
    {
        const double ratio = reporter.ratio(ours, anchor);
        if (ratio > 0)
            std::printf("%-24s %5.2f x the plain loop (goal %.1f x)\n", what, ratio, goal);
    };
    report("3 x 3 box filter", "BoxFilter3x3", "PlainBox3x3", 1.0);
    report("9 x 9 box filter", "BoxFilter9x9", "PlainRunningBox9x9", 1.0);
    report("5 x 5 bell filter", "BellFilter5x5", "PlainSeparableBell5x5", 1.0);
    report("gamma", "Gamma", "PlainTable", 0.8);
    report("levels", "Levels", "PlainTable", 0.8);
    report("automatic levels", "AutoLevels", "PlainTable", 0.8);
    report("haze depth pass", "HazeDepthPass", "PlainExpMix", 0.5);
    benchmark::Shutdown();
    return 0;
}
