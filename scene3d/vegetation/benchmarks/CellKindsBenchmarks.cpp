// A plant of 10^5 stumps, tapes and leaves drawn at 1920 x 1080 by the
// filled-polygon renderer, in emitted triangles per second, beside the
// same renderer rasterising a uniform sample of the triangles that drawing
// emitted, recorded once, in a plain loop.
#include "math/FMatrix.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"
#include "scene3d/vegetation/TapeCell.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int kCells = 100000;
constexpr int kWidth = 1920, kHeight = 1080;
// Every this many emitted triangles one is kept for the plain loop.
constexpr long kSampleEvery = 8;
// Cells of a side branch, and the side branches' spacing on the trunk.
constexpr int kBranchCells = 49;

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Counts the triangles handed to the rasteriser and keeps a sample.
class CountingRenderer : public GFilledPolygonRenderer
{
public:
    void putPolygon(GRenderablePolygon& poly, bool clip, bool cull) override
    {
        if (recording && triangles % kSampleEvery == 0)
            sample.push_back({GRenderablePolygon(poly), clip});
        ++triangles;
        GFilledPolygonRenderer::putPolygon(poly, clip, cull);
    }
    struct Kept
    {
        GRenderablePolygon polygon;
        bool clip;
    };
    long triangles = 0;
    bool recording = false;
    std::vector<Kept> sample;
};

// Shades every sample white, keeping nothing (shareable by threads).
class White : public GRendererEvaluator
{
public:
    void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = GFColor(1, 1, 1);
    }
};

CellData Frame(double a, double scale)
{
    CellData d;
    d.axes.x = Vector3D(std::cos(a), std::sin(a), 0) * scale;
    d.axes.y = Vector3D(-std::sin(a), std::cos(a), 0) * (0.3 * scale);
    d.axes.z = Vector3D(0, 0, 0.3 * scale);
    d.rest_axes = d.axes;
    return d;
}

// A trunk of stumps winding over the screen from (x, y); each carries a
// side branch of stumps, tapes and leaves, turning as it grows.
std::unique_ptr<Plant, GStreamableDestroyer> Grown(int cells = kCells, double x = 200,
                                                   double y = 540)
{
    std::unique_ptr<Plant, GStreamableDestroyer> plant(new Plant);
    auto* trunk = new CellSuite;
    CellData start;
    start.axes.x = Vector3D(x, y, 20);
    trunk->insert(new JumpCell(start, 1));
    int made = 1;
    for (int i = 0; made < cells; ++i)
    {
        const double a = 0.02 * i;
        auto* stump = new StumpCell(Frame(a, 8.0), 1, 1);
        trunk->insert(stump);
        ++made;
        auto* side = new CellSuite;
        for (int k = 0; k < kBranchCells && made < cells; ++k, ++made)
        {
            const double b = a + 1.5 + 0.08 * k;
            const CellData d = Frame(b, 4.0 - 0.05 * k);
            if (k % 3 == 0)
                side->insert(new StumpCell(d, 1, 1));
            else if (k % 3 == 1)
                side->insert(new TapeCell(d, 1, 1, 1));
            else
            {
                auto* leaf = new HermitLeaf(d);
                leaf->Tx = 1, leaf->Vox = leaf->Vtx = 1, leaf->Woy = 1, leaf->Wty = -1;
                side->insert(leaf);
            }
        }
        stump->branch = side;
    }
    plant->root = trunk;
    plant->prepare_cell_materials();
    plant->invalidate();
    plant->bounding_box();
    return plant;
}

void BM_PlantCellsDrawn(benchmark::State& state)
{
    auto plant = Grown();
    FMatrix depth(kWidth, kHeight);
    CountingRenderer drawing;
    drawing.setProjectorInfo(rendertest::PixelAlignedView(kWidth, kHeight));
    drawing.setIO(new GRendererFMatrixInputOutput(depth), true);
    White white;
    drawing.setEvaluator(&white, false);
    drawing.recording = true;
    plant->draw(drawing, RendererType::SoftwarePixel);
    drawing.recording = false;
    const long perDrawing = drawing.triangles;

    FMatrix depth2(kWidth, kHeight);
    GFilledPolygonRenderer plain;
    plain.setProjectorInfo(rendertest::PixelAlignedView(kWidth, kHeight));
    plain.setIO(new GRendererFMatrixInputOutput(depth2), true);
    plain.setEvaluator(&white, false);

    double tDraw = 0, tPlain = 0;
    long drawn = 0, rasterised = 0;
    for (auto _ : state)
    {
        double t = Now();
        drawing.triangles = 0;
        plant->draw(drawing, RendererType::SoftwarePixel);
        tDraw += Now() - t;
        drawn += drawing.triangles;
        t = Now();
        // The same work without the cells: the triangles they emit, through
        // the same rasteriser, view, output and evaluator.
        for (auto& kept : drawing.sample)
            plain.putPolygon(kept.polygon, kept.clip, GRenderer::kBothSides);
        tPlain += Now() - t;
        rasterised += long(drawing.sample.size());
    }
    state.counters["triangles_per_drawing"] = double(perDrawing);
    state.counters["cells_triangles_per_s"] = double(drawn) / tDraw;
    state.counters["raster_triangles_per_s"] = double(rasterised) / tPlain;
    state.counters["cells_vs_raster"] = (double(drawn) / tDraw) / (double(rasterised) / tPlain);
}
BENCHMARK(BM_PlantCellsDrawn)->Unit(benchmark::kMillisecond)->Iterations(5);

// Threads drawing plants, each with a renderer and picture of its own: one
// big plant that every thread draws (its lock lets one thread in at a
// time), beside as many cells in 200 small plants shared out between the
// threads. The counters are the speed-ups of all cores over one thread.
void BM_PlantThreadScaling(benchmark::State& state)
{
    constexpr int kBigCells = 10000, kSmallPlants = 200, kSmallCells = kBigCells / kSmallPlants;
    auto big = Grown(kBigCells);
    std::vector<std::unique_ptr<Plant, GStreamableDestroyer>> small;
    for (int i = 0; i < kSmallPlants; ++i)
        small.push_back(Grown(kSmallCells, 40 + 9 * (i % 200), 100 + 4 * (i % 200)));
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    White white;
    // Seconds for `threads` threads to draw: the big plant once each, or
    // their share of the small plants.
    auto timed = [&](int threads, bool one)
    {
        std::vector<std::thread> workers;
        const double t = Now();
        for (int k = 0; k < threads; ++k)
            workers.emplace_back(
                [&, k]
                {
                    FMatrix depth(kWidth, kHeight);
                    GFilledPolygonRenderer r;
                    r.setProjectorInfo(rendertest::PixelAlignedView(kWidth, kHeight));
                    r.setIO(new GRendererFMatrixInputOutput(depth), true);
                    r.setEvaluator(&white, false);
                    if (one)
                        big->draw(r, RendererType::SoftwarePixel);
                    else
                        for (int i = k; i < kSmallPlants; i += threads)
                            small[size_t(i)]->draw(r, RendererType::SoftwarePixel);
                });
        for (auto& w : workers)
            w.join();
        return Now() - t;
    };
    double big1 = 0, bigAll = 0, small1 = 0, smallAll = 0;
    for (auto _ : state)
    {
        big1 += timed(1, true);
        bigAll += timed(cores, true) / cores;
        small1 += timed(1, false);
        smallAll += timed(cores, false);
    }
    state.counters["threads"] = cores;
    state.counters["one_big_plant_speedup"] = big1 / bigAll;
    state.counters["small_plants_speedup"] = small1 / smallAll;
}
BENCHMARK(BM_PlantThreadScaling)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
