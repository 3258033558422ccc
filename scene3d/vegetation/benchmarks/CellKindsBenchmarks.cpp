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

#include <chrono>
#include <cmath>
#include <memory>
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

CellData Frame(double a, double scale)
{
    CellData d;
    d.axes.x = Vector3D(std::cos(a), std::sin(a), 0) * scale;
    d.axes.y = Vector3D(-std::sin(a), std::cos(a), 0) * (0.3 * scale);
    d.axes.z = Vector3D(0, 0, 0.3 * scale);
    d.rest_axes = d.axes;
    return d;
}

// A trunk of stumps winding over the screen; each carries a side branch
// of stumps, tapes and leaves, turning as it grows.
std::unique_ptr<Plant, GStreamableDestroyer> Grown()
{
    std::unique_ptr<Plant, GStreamableDestroyer> plant(new Plant);
    auto* trunk = new CellSuite;
    CellData start;
    start.axes.x = Vector3D(200, 540, 20);
    trunk->insert(new JumpCell(start, 1));
    int made = 1;
    for (int i = 0; made < kCells; ++i)
    {
        const double a = 0.02 * i;
        auto* stump = new StumpCell(Frame(a, 8.0), 1, 1);
        trunk->insert(stump);
        ++made;
        auto* side = new CellSuite;
        for (int k = 0; k < kBranchCells && made < kCells; ++k, ++made)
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
    rendertest::ConstantEvaluator white;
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
            plain.putPolygon(kept.polygon, kept.clip, false);
        tPlain += Now() - t;
        rasterised += long(drawing.sample.size());
    }
    state.counters["triangles_per_drawing"] = double(perDrawing);
    state.counters["cells_triangles_per_s"] = double(drawn) / tDraw;
    state.counters["raster_triangles_per_s"] = double(rasterised) / tPlain;
    state.counters["cells_vs_raster"] = (double(drawn) / tDraw) / (double(rasterised) / tPlain);
}
BENCHMARK(BM_PlantCellsDrawn)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
