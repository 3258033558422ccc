// The painter's canvas made from a terrain of 513 × 513 nodes without a
// layer (512 × 512 cells, its height intervals and heights-map palette),
// beside a plain bilinear resampling of the same heights into the same
// cells; the program prints the ratio, which shows what the painter adds to
// the resampling itself.
#include "app/painter/LandscapePainter.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/windows_ui.h"
#include "scene3d/terrain/ZMatrix.h"

#include <benchmark/benchmark.h>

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
} // namespace

BENCHMARK(PainterCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainResampling)->Unit(benchmark::kMillisecond);

const mrvbench::RatioLine kPainterCanvasLine("painter canvas, 513 x 513 nodes into 512 x 512 cells",
                                             "PainterCanvas", "PlainResampling");
