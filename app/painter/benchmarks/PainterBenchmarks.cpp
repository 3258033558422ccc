// The painter's hot paths, each beside a plain loop doing the same work,
// with the ratio printed: the canvas made from a terrain of 513 × 513
// nodes without a layer (beside a plain bilinear resampling of the same
// heights into the same cells); a brush stroke of 400 segment cells with a
// size-50 stamp on a 2048 × 2048 layer in each action (beside adding the
// same stamp into a float array at the same positions); the blur at
// amount 0.25 of a 1024 × 1024 map (beside a running-sum box blur of the
// same radius in double, both passes walking rows); the median at amount
// 1 of a 256 × 256 map (beside Huang's sliding histogram over the same 256
// bins).
#include "app/painter/LandscapePainter.h"
#include "app/painter/PainterBrush.h"
#include "app/painter/PainterEffects.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/windows_ui.h"
#include "scene3d/terrain/ZMatrix.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr unsigned short kPainterPower = 9; // 513 nodes a side
constexpr int kPainterCells = 512;

/// A terrain of rolling heights that keeps them (no rebuild of its skin).
struct PainterTerrain
{
    PainterTerrain() : z(new ZMatrix(kPainterPower, 0, 0, 1, 1))
    {
        MrvSetHeadless(TRUE);
        z->set_option_rebuild_skin(0);
        for (long i = 0; i < z->getRows(); ++i)
            for (long j = 0; j < z->getCols(); ++j)
                (*z)[i][j] = float(30 * std::sin(i * 0.03) * std::cos(j * 0.02) - 5);
    }
    ~PainterTerrain()
    {
        GLandscapePainter::getPainter()->setLandscape(nullptr, false);
        z->shut_down();
        delete z;
    }
    ZMatrix* z;
};

void PainterCanvas(benchmark::State& state)
{
    PainterTerrain t;
    GLandscapePainter& painter = *GLandscapePainter::getPainter();
    painter.setLandscape(t.z, false);
    for (auto _ : state)
    {
        painter.calculateLandHeights();
        benchmark::DoNotOptimize(painter.getLandscapeGreyscale()->getMaxColor());
    }
    state.SetItemsProcessed(state.iterations() * kPainterCells * kPainterCells);
}

// The same cells from the same heights: node (i, j) spaced one unit apart,
// column c at x = c · 512 / 512 and row r at y = 511 - r, mixed bilinearly.
void PlainResampling(benchmark::State& state)
{
    PainterTerrain t;
    const FMatrix& h = *t.z;
    const long n = h.getRows();
    std::vector<float> cells(size_t(kPainterCells) * kPainterCells);
    const double extent = double(n - 1);
    for (auto _ : state)
    {
        for (int r = 0; r < kPainterCells; ++r)
        {
            const double y = double(kPainterCells - 1 - r) * extent / kPainterCells;
            const long j = std::min(long(y), n - 2);
            const double fy = y - double(j);
            for (int c = 0; c < kPainterCells; ++c)
            {
                const double x = double(c) * extent / kPainterCells;
                const long i = std::min(long(x), n - 2);
                const double fx = x - double(i);
                const double top = h[i][j] + fx * (h[i + 1][j] - h[i][j]);
                const double bottom = h[i][j + 1] + fx * (h[i + 1][j + 1] - h[i][j + 1]);
                cells[size_t(r) * kPainterCells + size_t(c)] = float(top + fy * (bottom - top));
            }
        }
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetItemsProcessed(state.iterations() * kPainterCells * kPainterCells);
}

constexpr int kStrokeLayer = 2048;
constexpr int kStrokeCells = 400;
constexpr int kStrokeSize = 50;
constexpr int kStrokeRow = 1000, kStrokeStart = 800;

/// A brush of a soft circle of size 50 over a 2048 × 2048 layer.
struct StrokeSetup
{
    StrokeSetup()
        : layer(kStrokeLayer, kStrokeLayer, 0.0f, 100.0f),
          coverage(kStrokeLayer, kStrokeLayer, 0.0f, 1.0f),
          base(kStrokeLayer, kStrokeLayer, 0.0f, 100.0f)
    {
        brush.collect_shapes("");
        brush.setBrushShape(brush.getBrushCollection().front().get());
        brush.setSize(kStrokeSize);
        brush.setHardness(0.3);
        brush.setColor(4);
        for (long r = 0; r < kStrokeLayer; ++r)
            for (long c = 0; c < kStrokeLayer; ++c)
                layer[r][c] = coverage[r][c] = base[r][c] = 0;
    }
    /// A stroke starts on fresh coverage: the band the stamps touch.
    void freshCoverage()
    {
        const int half = brush.getRealSize() / 2 + 1;
        for (int r = kStrokeRow - half; r <= kStrokeRow + half; ++r)
            std::fill(coverage[r] + kStrokeStart - half,
                      coverage[r] + kStrokeStart + kStrokeCells + half, 0.0f);
    }
    GPainterBrush brush;
    GreyscaleMap layer, coverage, base;
};

void PainterStroke(benchmark::State& state, BrushAction action)
{
    StrokeSetup setup;
    setup.brush.setAction(action);
    const CPoint from(kStrokeStart, kStrokeRow), to(kStrokeStart + kStrokeCells - 1, kStrokeRow);
    for (auto _ : state)
    {
        setup.freshCoverage();
        setup.brush.draw(&setup.layer, &setup.coverage, &from, &to, &setup.base, CPoint(0, 0), 4,
                         4);
        benchmark::DoNotOptimize(setup.layer[kStrokeRow][kStrokeStart]);
    }
    const long n = setup.brush.getRealSize();
    state.SetItemsProcessed(state.iterations() * kStrokeCells * n * n);
}

// The same stamp added at the same 400 positions of a float array, with
// neither coverage, base nor clipping.
void PlainStamping(benchmark::State& state)
{
    StrokeSetup setup;
    const GreyscaleMap& stamp = setup.brush.getStamp();
    const long n = stamp.getRows();
    std::vector<float> cells(size_t(kStrokeLayer) * kStrokeLayer);
    for (auto _ : state)
    {
        for (int i = 0; i < kStrokeCells; ++i)
        {
            const long x0 = kStrokeStart + i - n / 2, y0 = kStrokeRow - n / 2;
            for (long r = 0; r < n; ++r)
            {
                const float* s = stamp[r];
                float* out = &cells[size_t(y0 + r) * kStrokeLayer + size_t(x0)];
                for (long c = 0; c < n; ++c)
                    out[c] += (1 - s[c]) * 4.0f;
            }
        }
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetItemsProcessed(state.iterations() * kStrokeCells * n * n);
}

/// A map of uneven values in 0..100.
GreyscaleMap EffectMap(int side)
{
    GreyscaleMap map(side, side, 0.0f, 100.0f);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            map[r][c] = float((r * 37 + c * 91 + r * c * 13) % 101);
    return map;
}

constexpr int kBlurSide = 1024;
constexpr float kBlurAmount = 0.25f; // radius 1024 / 8 · 0.25 + 1 = 33
constexpr int kBlurRadius = 33;

void PainterBlur(benchmark::State& state)
{
    const GreyscaleMap source = EffectMap(kBlurSide);
    GreyscaleMap map = source;
    BlurPainterEffect blur;
    for (auto _ : state)
    {
        state.PauseTiming();
        map = source;
        state.ResumeTiming();
        blur.applyEffect(&map, kBlurAmount);
        benchmark::DoNotOptimize(map[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kBlurSide * kBlurSide);
}

// A box mean of the same radius by running sums in double, along the rows
// and then down the columns, both walking the rows (the columns' sums kept
// side by side).
void PlainBoxBlur(benchmark::State& state)
{
    const GreyscaleMap source = EffectMap(kBlurSide);
    const int n = kBlurSide, w = kBlurRadius;
    std::vector<double> rows(size_t(n) * n), sums(static_cast<size_t>(n));
    std::vector<float> out(size_t(n) * n);
    const double area = double((2 * w + 1) * (2 * w + 1));
    for (auto _ : state)
    {
        for (int r = 0; r < n; ++r)
        {
            const float* in = source[r];
            double sum = 0;
            for (int c = 0; c <= std::min(w, n - 1); ++c)
                sum += in[c];
            for (int c = 0; c < n; ++c)
            {
                rows[size_t(r) * n + size_t(c)] = sum;
                if (c + w + 1 < n)
                    sum += in[c + w + 1];
                if (c - w >= 0)
                    sum -= in[c - w];
            }
        }
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int r = 0; r <= std::min(w, n - 1); ++r)
            for (int c = 0; c < n; ++c)
                sums[size_t(c)] += rows[size_t(r) * n + size_t(c)];
        for (int r = 0; r < n; ++r)
        {
            float* line = &out[size_t(r) * n];
            for (int c = 0; c < n; ++c)
                line[c] = float(sums[size_t(c)] / area);
            if (r + w + 1 < n)
                for (int c = 0; c < n; ++c)
                    sums[size_t(c)] += rows[size_t(r + w + 1) * n + size_t(c)];
            if (r - w >= 0)
                for (int c = 0; c < n; ++c)
                    sums[size_t(c)] -= rows[size_t(r - w) * n + size_t(c)];
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlurSide * kBlurSide);
}

constexpr int kMedianSide = 256;
constexpr int kMedianRadius = 17; // amount 1: 256 / 16 + 1

void PainterMedian(benchmark::State& state)
{
    const GreyscaleMap source = EffectMap(kMedianSide);
    GreyscaleMap map = source;
    MedianFilterPainterEffect median;
    for (auto _ : state)
    {
        state.PauseTiming();
        map = source;
        state.ResumeTiming();
        median.applyEffect(&map, 1.0f);
        benchmark::DoNotOptimize(map[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kMedianSide * kMedianSide);
}

// Huang's sliding histogram, the standard median of a window: the values
// put into 256 bins of the map's range as the painter bins them, each row's
// window sliding along the row (a column of it in, one out), its median the
// bin where the running count reaches half the window.
void PlainSlidingMedian(benchmark::State& state)
{
    const GreyscaleMap source = EffectMap(kMedianSide);
    const int n = kMedianSide, w = kMedianRadius, kBins = 256;
    const double lowest = source.getMinColor();
    const double bin = (double(source.getMaxColor()) - lowest) / kBins;
    std::vector<uint8_t> bins(size_t(n) * n);
    std::vector<float> out(size_t(n) * n);
    for (auto _ : state)
    {
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                bins[size_t(r) * n + size_t(c)] =
                    uint8_t(std::clamp(int((double(source[r][c]) - lowest) / bin), 0, kBins - 1));
        for (int r = 0; r < n; ++r)
        {
            const int top = std::max(0, r - w), bottom = std::min(n - 1, r + w);
            int32_t histogram[kBins] = {};
            int32_t count = 0;
            auto column = [&](int c, int sign)
            {
                for (int i = top; i <= bottom; ++i)
                    histogram[bins[size_t(i) * n + size_t(c)]] += sign;
                count += sign * (bottom - top + 1);
            };
            for (int c = 0; c <= std::min(w, n - 1); ++c)
                column(c, 1);
            for (int c = 0; c < n; ++c)
            {
                int32_t sum = 0;
                int k = 0;
                while (k < kBins - 1 && (sum += histogram[k]) < count / 2)
                    ++k;
                out[size_t(r) * n + size_t(c)] = float(k * bin + lowest);
                if (c + w + 1 < n)
                    column(c + w + 1, 1);
                if (c - w >= 0)
                    column(c - w, -1);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kMedianSide * kMedianSide);
}
} // namespace

BENCHMARK(PainterCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainResampling)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PainterStroke, Drawing, BrushAction::Drawing)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PainterStroke, Elevation, BrushAction::Elevation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PainterStroke, Digging, BrushAction::Digging)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PainterStroke, Eraser, BrushAction::Eraser)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainStamping)->Unit(benchmark::kMillisecond);
BENCHMARK(PainterBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainBoxBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(PainterMedian)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSlidingMedian)->Unit(benchmark::kMillisecond);

const mrvbench::RatioLine kPainterCanvasLine("painter canvas, 513 x 513 nodes into 512 x 512 cells",
                                             "PainterCanvas", "PlainResampling");
const mrvbench::RatioLine kStrokeDrawingLine("stroke of 400 cells, size-50 stamp, Drawing",
                                             "PainterStroke/Drawing", "PlainStamping");
const mrvbench::RatioLine kStrokeElevationLine("stroke of 400 cells, size-50 stamp, Elevation",
                                               "PainterStroke/Elevation", "PlainStamping");
const mrvbench::RatioLine kStrokeDiggingLine("stroke of 400 cells, size-50 stamp, Digging",
                                             "PainterStroke/Digging", "PlainStamping");
const mrvbench::RatioLine kStrokeEraserLine("stroke of 400 cells, size-50 stamp, Eraser",
                                            "PainterStroke/Eraser", "PlainStamping");
const mrvbench::RatioLine kBlurLine("blur of 1024 x 1024 at radius 33", "PainterBlur",
                                    "PlainBoxBlur");
const mrvbench::RatioLine kMedianLine("median of 256 x 256 at radius 17", "PainterMedian",
                                      "PlainSlidingMedian");
