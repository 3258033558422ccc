// Texture look-ups per second on a seeded set of samples of an oblique
// plane over a 1024 x 1024 RGB picture: the texture shader's bilinear path
// and its pyramid path (footprint, two bilinear taps, blend), each beside a
// plain bilinear loop on the same picture and coordinates in the same run.
#include "image/PixelMapSequence.h"
#include "scene3d/shaders/PyramidalFilter.h"
#include "scene3d/shaders/TextureShader.h"
#include "scene3d/shaders/benchmarks/TextureBenchmarkScene.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace texturebench;

/// Look-ups per second through the shader's path and through the anchor,
/// interleaved in the same run.
void Measure(benchmark::State& state, TextureShader::FilteringMethod method)
{
    PixelMap& picture = Picture();
    TextureShader shader(PixelMapLocation(new MemoryPMSequence(&picture, false)), nullptr);
    shader.set_filtering_method(method);
    shader.update_filter();
    PlainRenderer r;
    Look(r);
    std::vector<SurfaceLocalParameters> samples = Samples(r);
    double shaderTime = 0, anchorTime = 0;
    GFColor sum;
    long lookups = 0;
    for (auto _ : state)
    {
        shaderTime += Seconds(
            [&]
            {
                for (SurfaceLocalParameters& s : samples)
                {
                    shader.doit(s, r);
                    sum += s.output.color;
                }
            });
        // Same work as the bilinear path: (s, t) wrapped into the unit square
        // and the four-texel bilinear colour of the same picture there.
        anchorTime += Seconds(
            [&]
            {
                for (const SurfaceLocalParameters& s : samples)
                    sum += PlainBilinear(picture, s.u, s.v);
            });
        lookups += long(samples.size());
    }
    benchmark::DoNotOptimize(sum);
    const double shaderRate = double(lookups) / shaderTime,
                 anchorRate = double(lookups) / anchorTime;
    state.counters["shader_lookups/s"] = shaderRate;
    state.counters["loop_lookups/s"] = anchorRate;
    state.counters["ratio_to_loop"] = shaderRate / anchorRate;
}

void BM_TextureBilinearAgainstLoop(benchmark::State& state)
{
    Measure(state, TextureShader::Bilinear);
}
BENCHMARK(BM_TextureBilinearAgainstLoop)->Unit(benchmark::kMillisecond);

void BM_TexturePyramidAgainstLoop(benchmark::State& state)
{
    Measure(state, TextureShader::Pyramidal);
}
BENCHMARK(BM_TexturePyramidAgainstLoop)->Unit(benchmark::kMillisecond);
} // namespace
