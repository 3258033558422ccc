// The scattering plug-in's hot paths, one thread, each beside an anchor in
// the same run:
// - a cluster garden of about 100000 seedlings over a 1025 x 1025 terrain
//   area, beside a plain loop written here that draws the same three
//   streams (centres, offsets, sizes), makes the same point-in-polygon
//   tests and settles the same plain seedlings on the terrain, kept in a
//   vector: the same work without the placement part and the garden;
// - the three fractalizers at 10^6 samples, beside a bare loop of
//   NoisyEffects::fractal2D / fractal3D on the same points with the same
//   octaves (the noise alone, without the sample), and beside libnoise's
//   Perlin module with the same octave count, called once per channel as
//   our noise is;
// - a 1920 x 1080 rendering of a terrain whose area holds all three
//   fractalizers, through one strip and through as many as there are
//   processors (the speed-up).
// Prints the ratios (ours / the anchor's rate).
#include "plugins/Scatterer/PlacedContents.h"
#include "plugins/Scatterer/tests/ScattererScene.h"

#include "math/Random.h"
#include "platform/program/BenchmarkRatios.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/shaders/NoisyEffects.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <benchmark/benchmark.h>
#include <libnoise/noise.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr unsigned short kBenchClusterPower = 10; // 1025 nodes a side
constexpr long kBenchSamples = 1000000;
constexpr int kBenchDetails = 2;
constexpr int kBenchWidth = 1920, kBenchHeight = 1080;

/// The terrain, the area of a pentagon over most of it, and the clusters
/// contents that plant about 100000 seedlings there.
struct BenchClusters
{
    BenchClusters()
        : z(new ZMatrix(kBenchClusterPower, 0, 0, 1, 1)),
          area(scatterertest::ScenePolygon(
              {{0.1, 0.2}, {0.5, 0.05}, {0.9, 0.2}, {0.8, 0.9}, {0.2, 0.9}}))
    {
        for (unsigned short i = 0; i < z->get_nu(); ++i)
            for (unsigned short j = 0; j < z->get_nv(); ++j)
                z->set(i, j, float(30 + 10 * std::sin(i * 0.01) * std::cos(j * 0.013)));
        contents.set_distance(40);
        contents.set_n_obj_min(190);
        contents.set_n_obj_max(490);
        contents.set_diam_min(10);
        contents.set_diam_max(30);
    }
    ~BenchClusters()
    {
        z->shut_down();
        delete z;
    }
    ZMatrix* z;
    Area area;
    RenderableObjectsClustersInArea contents;
};

BenchClusters& Clusters()
{
    static BenchClusters clusters;
    return clusters;
}

void ClusterGarden(benchmark::State& state)
{
    BenchClusters& b = Clusters();
    long planted = 0;
    for (auto _ : state)
    {
        Garden garden(b.z, &b.contents);
        b.contents.ScatteredObjectsClusters::build_garden(&garden, b.z, &b.area,
                                                          new SeedlingGenerator);
        planted = garden.get_seedlings_count();
        benchmark::DoNotOptimize(planted);
    }
    state.counters["seedlings"] = double(planted);
    state.SetItemsProcessed(state.iterations() * planted);
}

void PlainClusterLoop(benchmark::State& state)
{
    BenchClusters& b = Clusters();
    std::unique_ptr<PointArray> P(b.area.get_region()->get_point_array());
    Vector2D min, max;
    const long n = b.contents.seedlings_number(b.z, min, max, P.get());
    const double L = b.z->bounding_box().getXlen();
    const uint32_t s = uint32_t(b.contents.get_seed());
    const double dMin = b.contents.get_diam_min(), dMax = b.contents.get_diam_max();
    const long nMin = b.contents.get_n_obj_min(), nMax = b.contents.get_n_obj_max();
    long planted = 0;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<Seedling>> kept;
        RandomVec2D centres(GardenerContents::StreamSeed(s), GardenerContents::StreamSeed(7u * s),
                            min.x, min.y, max.x, max.y);
        RandomVec2D offsets(GardenerContents::StreamSeed(7u * s),
                            GardenerContents::StreamSeed(13u * s), 1, 1, -1, -1);
        Random_Long sizes(GardenerContents::StreamSeed(s));
        for (long i = 0; i < n; ++i, centres.do_next(), sizes.do_next())
        {
            const Vector2D C = centres.current();
            if (!P->contains(float(C.x), float(C.y)))
                continue;
            const double t = double(sizes.current()) * Random_Long::S;
            const double R = (dMin + t * (dMax - dMin)) / L;
            const long m = long(nMin + t * (nMax - nMin));
            for (long j = 0; j < m; ++j, offsets.do_next())
            {
                const Vector2D w = offsets.current();
                if (w.x * w.x + w.y * w.y > 1)
                    continue;
                auto seedling = std::make_unique<Seedling>(&b.contents);
                seedling->settle(b.z, Vector2D(C.x + R * w.x, C.y + R * w.y));
                kept.push_back(std::move(seedling));
            }
        }
        planted = long(kept.size());
        benchmark::DoNotOptimize(kept.data());
    }
    state.SetItemsProcessed(state.iterations() * planted);
}

/// The samples, shifted in place by the fractalizers (the noise costs the
/// same wherever it is read).
std::vector<SurfaceLocalParameters>& BenchSamples()
{
    static std::vector<SurfaceLocalParameters> samples = []
    {
        std::vector<SurfaceLocalParameters> v(static_cast<size_t>(kBenchSamples));
        RangeRandom r(4711);
        for (SurfaceLocalParameters& p : v)
        {
            p.u = float(r.get_next());
            p.v = float(r.get_next());
            p.normal = Vector3D(0, 0, 1);
        }
        return v;
    }();
    return samples;
}

template <class Fractalizer> void TimeFractalizer(benchmark::State& state)
{
    Fractalizer f;
    f.set_details(kBenchDetails);
    auto& samples = BenchSamples();
    for (auto _ : state)
    {
        double sink = 0;
        for (SurfaceLocalParameters& p : samples)
        {
            f.apply(p);
            sink += p.u;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * kBenchSamples);
}

void BoundaryFractalizer(benchmark::State& state)
{
    TimeFractalizer<AreaFractalizer>(state);
}
void AltitudeFractalizer(benchmark::State& state)
{
    TimeFractalizer<LocationFractalizer>(state);
}
void ExposureFractalizer(benchmark::State& state)
{
    TimeFractalizer<NormalFractalizer>(state);
}

/// The noise alone at the points the fractalizers read (their default
/// scale of 100), `channels` 2 or 3.
template <int channels> void BareNoise(benchmark::State& state)
{
    const auto& samples = BenchSamples();
    const double scale = AreaFractalizer().get_scale();
    for (auto _ : state)
    {
        double sink = 0;
        for (const SurfaceLocalParameters& p : samples)
        {
            const Vector2D at(double(p.u) * scale, double(p.v) * scale);
            if constexpr (channels == 2)
                sink += NoisyEffects::fractal2D(at, kBenchDetails).x;
            else
                sink += NoisyEffects::fractal3D(at, kBenchDetails).z;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * kBenchSamples);
}

/// libnoise's Perlin module of the same octave count, one call a channel.
template <int channels> void LibnoisePerlin(benchmark::State& state)
{
    const auto& samples = BenchSamples();
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(kBenchDetails);
    const double scale = AreaFractalizer().get_scale();
    for (auto _ : state)
    {
        double sink = 0;
        for (const SurfaceLocalParameters& p : samples)
        {
            const double x = double(p.u) * scale, y = double(p.v) * scale;
            for (int c = 0; c < channels; ++c)
                sink += perlin.GetValue(x + 17.3 * c, y - 5.1 * c, 0);
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * kBenchSamples);
}

/// The fractalized terrain in a view port of a scene, rendered in software.
struct BenchRendering
{
    BenchRendering()
    {
        G3D_Object::SetScene(&scene);
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
        port.setProjectorInfo(scatterertest::SceneView(kBenchWidth, kBenchHeight));
        port.UseABuffer(false);
        port.set_renderer_type(RendererType::SoftwarePixel);
        port.background_rendering(true);
        port.rendering_list().insert(terrain.z);
    }
    ~BenchRendering()
    {
        port.rendering_list().remove_all();
        G3D_Object::SetScene(nullptr);
    }
    void render(int strips)
    {
        GForkRendering::m_CPUNumber = strips;
        port.draw_list(port.rendering_list(), true);
        port.wait_rendering();
    }
    scenetest::Tree<G3D_Scene> scene;
    scatterertest::FractalizedTerrain terrain;
    WorldViewPort port;
};

void FractalizedRendering(benchmark::State& state)
{
    const int strips = state.range(0) > 0 ? int(state.range(0))
                                          : int(std::max(1u, std::thread::hardware_concurrency()));
    BenchRendering stage;
    stage.render(strips); // once untimed
    for (auto _ : state)
        stage.render(strips);
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(ClusterGarden)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainClusterLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BoundaryFractalizer)->Unit(benchmark::kMillisecond);
BENCHMARK(AltitudeFractalizer)->Unit(benchmark::kMillisecond);
BENCHMARK(ExposureFractalizer)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BareNoise, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BareNoise, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(LibnoisePerlin, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(LibnoisePerlin, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(FractalizedRendering)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const struct
    {
        const char *ours, *anchor, *label;
        double goal;
    } lines[] = {
        {"ClusterGarden", "PlainClusterLoop", "cluster garden beside the plain loop", 0.8},
        {"BoundaryFractalizer", "BareNoise<2>", "boundary fractalizer beside fractal2D", 0.9},
        {"AltitudeFractalizer", "BareNoise<3>", "altitude fractalizer beside fractal3D", 0.9},
        {"ExposureFractalizer", "BareNoise<3>", "exposure fractalizer beside fractal3D", 0.9},
        {"BoundaryFractalizer", "LibnoisePerlin<2>", "boundary fractalizer beside libnoise", 0},
        {"AltitudeFractalizer", "LibnoisePerlin<3>", "altitude fractalizer beside libnoise", 0},
        {"ExposureFractalizer", "LibnoisePerlin<3>", "exposure fractalizer beside libnoise", 0},
        {"FractalizedRendering/0/real_time", "FractalizedRendering/1/real_time",
         "1920 x 1080 rendering, all strips over one", 0},
    };
    for (const auto& l : lines)
        if (const double r = reporter.ratio(l.ours, l.anchor))
        {
            if (l.goal > 0)
                std::printf("%-44s %6.3f x the anchor's rate (goal %.1f x)\n", l.label, r, l.goal);
            else
                std::printf("%-44s %6.3f x the anchor's rate\n", l.label, r);
        }
    benchmark::Shutdown();
    return 0;
}
