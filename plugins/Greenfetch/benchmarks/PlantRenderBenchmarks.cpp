// The imported example tree rendered in software at 1920 x 1080, in
// triangles per second, against the same triangles put through
// GFilledPolygonRenderer in a loop written here. It is the same work: the
// loop converts the same vertices to scene axes, culls the same back faces,
// computes the same tangents and hands the same polygons to the same
// renderer on the same picture; only the plant object's own way round
// (materials, progress) is left out. Also the wind's application (bend and
// deform) for 1000 placements of one plant a frame, in vertices per second.
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"
#include "plugins/Greenfetch/PlantObject.h"
#include "plugins/Greenfetch/PlantWind.h"

#include "gui/application/ScriptConsent.h"
#include "platform/program/BenchmarkRatios.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/shaders/Shader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
constexpr int kBenchW = 1920, kBenchH = 1080;
constexpr int kPlacements = 1000;

// Built on the first call and then shared by all the benchmarks, so they measure the same
// triangles. The script passes through the engine into a memory block, which becomes the plant's
// data. An unreadable file yields an empty script, and main() finds out through is_valid().
PyPlantObject& Tree()
{
    static PyPlantObject* tree = []
    {
        std::ifstream in(GREENFETCH_ENGINE_FOLDER "/Tree.py");
        std::stringstream text;
        text << in.rdbuf();
        const std::string script = text.str();
        // Consent is given for this exact text before anything is built from it.
        ScriptConsent::TrustShipped(GString(script));
        IPlantEngine* engine = thePlantEngine();
        engine->setScript(script.data(), unsigned(script.size()));
        char* block = nullptr;
        unsigned length = 0;
        engine->saveToMemory(block, length, -1);
        auto* plant = new PyPlantObject();
        plant->set_plant_data(block, int32_t(length));
        plant->build_plant();
        return plant;
    }();
    return *tree;
}

// The tree fills the picture: x across, z upward, y into the depth.
Matrix3D BenchView(PyPlantObject& tree)
{
    const GBasicBox b = tree.bounding_box().bounds();
    // The tighter of the two fits decides, with a tenth left free. A box 10 wide and 10 high gives
    // 0.9 * min(192, 108) = 97.2 pixels a unit, so the tree is 972 pixels high.
    const double s = 0.9 * std::min(kBenchW / (b.opposite().x - b.origin().x),
                                    kBenchH / (b.opposite().z - b.origin().z));
    const double cx = kBenchW / 2.0 - s * (b.origin().x + b.opposite().x) / 2;
    // The second row is negated because picture rows grow downward: the bottom of the box lands on
    // row 1070. Depth starts at 1000 at the box's lowest y.
    return Matrix3D(s, 0, 0, cx, 0, 0, -s, kBenchH - 10 + s * b.origin().z, 0, s, 0,
                    1000 - s * b.origin().y, 0, 0, 0, 1);
}

struct BenchPicture
{
    // Declared before the renderer, so it is constructed first and destroyed last; the renderer's
    // input and output object is built on it.
    A_Buffer picture{kBenchW, kBenchH};
    GFilledPolygonRenderer r;
    BenchPicture()
    {
        r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
        const ProjectorInfo whole = rendertest::PixelAlignedView(kBenchW, kBenchH);
        r.setProjectorInfo(whole);
        r.set_full_projector_info(whole, GRenderer::PictureViewport);
        r.set_full_projector_info(whole, GRenderer::FullViewport);
        r.setIO(new GRendererABufferInputOutput(picture), true);
        r.setEvaluator(new rendertest::LambertEvaluator(GFColor(0.5f, 0.4f, 0.3f),
                                                        Vector3D(-1, -1, -1).normalized(), 0.2f),
                       true);
        // Both software benchmarks use this same view, so they cover the same pixels.
        r.setLocalCSMatrix(BenchView(Tree()));
    }
};

void ImportedTreeSoftware(benchmark::State& state)
{
    PyPlantObject& tree = Tree();
    BenchPicture p;
    for (auto _ : state)
    {
        // Clearing is kept out of the measured time, yet must happen each round, or a round would
        // draw onto what the one before left.
        state.PauseTiming();
        p.picture.ClearBuffer(RGB_Color(0, 0, 0));
        state.ResumeTiming();
        tree.draw(p.r, RendererType::SoftwarePixel);
    }
    // Culled triangles count too. The anchor uses the same number, so the ratio of the rates
    // compares times alone.
    state.SetItemsProcessed(state.iterations() * tree.triangle_count());
}
BENCHMARK(ImportedTreeSoftware)->Unit(benchmark::kMillisecond);

void PolygonLoopAnchor(benchmark::State& state)
{
    PyPlantObject& tree = Tree();
    BenchPicture p;
    PlantGeom& g = *tree.geometry();
    const PlantVertex* v = g.getVertices();
    for (auto _ : state)
    {
        state.PauseTiming();
        p.picture.ClearBuffer(RGB_Color(0, 0, 0));
        state.ResumeTiming();
        p.r.set_smoothed_normal(true);
        // One polygon serves all triangles, which is why each corner is reset before it is filled.
        GRenderablePolygon polygon(3);
        for (int o = 0; o < g.getObjCount(); ++o)
        {
            IPlantObj* obj = g.getObj(o);
            const uint32_t* index = obj->getIndices();
            // The condition drops an incomplete triangle at the end of the index list.
            for (int t = 0; t + 2 < obj->getIndexCount(); t += 3)
            {
                // Starts false for two-sided objects, which are thus not culled. Otherwise it
                // stays true only if all three corner normals face away; one corner turned to the
                // eye keeps the triangle.
                bool back = !obj->isTwoSided();
                for (int k = 0; k < 3; ++k)
                {
                    const PlantVertex& q = v[index[t + k]];
                    SurfaceLocalParameters& s = *polygon.at(k);
                    s = SurfaceLocalParameters();
                    // Engine axes have y upward, scene axes z: the point (1, 2, 3) becomes (1, -3,
                    // 2). Normals turn the same way.
                    s.position = Vector3D(q.x, -double(q.z), q.y);
                    s.normal = Vector3D(q.nx, -double(q.nz), q.ny);
                    s.u = q.u;
                    s.v = q.v;
                    if (back)
                        back = (s.normal & p.r.fromLocalPointToEye(s.position)) <= 0;
                }
                if (back)
                    continue;
                // Needs all three corners filled, so it follows the corner loop, and culled
                // triangles do not pay for it.
                RenderableMesh::TriangleTangents(polygon);
                p.r.putPolygon(polygon, GRenderer::kClipToView, GRenderer::kBothSides);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * tree.triangle_count());
}
BENCHMARK(PolygonLoopAnchor)->Unit(benchmark::kMillisecond);

// One frame of a garden: each placement restores the plant's rest pose,
// takes its phase and bends.
void WindPlacements(benchmark::State& state)
{
    PyPlantObject& tree = Tree();
    auto* wind = new PyPlantWind();
    // Strength 1 gives the largest amplitude unit, 0.1.
    wind->set_strength(1);
    tree.attach_modifier(wind);
    for (auto _ : state)
        for (int i = 0; i < kPlacements; ++i)
        {
            // This deforms all vertices once and apply() does so again, so a placement costs two
            // deformations while its vertices are counted once below.
            wind->restore_rest_pose();
            // The offsets spread the placements evenly over one main period: with the default of 2
            // seconds, placement 500 runs 1 second ahead.
            wind->set_time_offset(double(i) / kPlacements * wind->main_period());
            wind->apply();
        }
    state.SetItemsProcessed(state.iterations() * kPlacements * tree.vertex_count());
    // The tree is shared, so the wind must not stay on it for a benchmark that follows.
    tree.detach_modifier(wind);
}
BENCHMARK(WindPlacements)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Calling Tree() here also builds the plant before any timing starts, and stops the run before
    // a benchmark could use missing geometry.
    if (!Tree().is_valid())
    {
        std::fprintf(stderr, "the example tree did not build\n");
        return 1;
    }
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    // A ratio of 0.8 means that the plant object draws at 80 percent of the plain loop's rate.
    // Nothing is printed unless the ratio is positive.
    const double ratio = reporter.ratio("ImportedTreeSoftware", "PolygonLoopAnchor");
    if (ratio > 0)
        std::printf("imported tree at %d x %d: %.2f million triangles/s, %.2f x the plain "
                    "polygon loop (goal 0.8)\n",
                    kBenchW, kBenchH, reporter.rate("ImportedTreeSoftware") / 1e6, ratio);
    if (const double wind = reporter.rate("WindPlacements"); wind > 0)
        std::printf("wind of %d placements a frame: %.1f million vertices/s\n", kPlacements,
                    wind / 1e6);
    benchmark::Shutdown();
    return 0;
}
