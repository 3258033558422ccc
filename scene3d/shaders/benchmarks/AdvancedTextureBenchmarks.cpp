// Super-sampled look-ups per second of the advanced texture shader, with
// soft borders of 0.2 on both axes, at rates 1 and 2 on one thread, beside
// a plain bilinear loop making the same look-ups (4·n + 1 for each sample,
// at the jittered places the shader looks, recorded beforehand) on the
// same picture in the same run.
#include "image/PixelMapSequence.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/benchmarks/TextureBenchmarkScene.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace texturebench;

constexpr float kSoftBorder = 0.2f;

/// Records where the shader looks, for the anchor to look there too.
class RecordingShader : public AdvancedTextureShader
{
public:
    using AdvancedTextureShader::AdvancedTextureShader;
    GFColor get_texture_color_at_ratio(SurfaceLocalParameters& s, GRenderer& r, float u, float v,
                                       float& alpha, float ratio) override
    {
        places.emplace_back(u, v);
        return AdvancedTextureShader::get_texture_color_at_ratio(s, r, u, v, alpha, ratio);
    }
    std::vector<std::pair<float, float>> places;
};

template <class Shader> void Prepare(Shader& shader, double rate)
{
    shader.set_filtering_method(TextureShader::BoxFiltered);
    shader.set_supersampling(rate);
    shader.set_x_soft_border(kSoftBorder);
    shader.set_y_soft_border(kSoftBorder);
    shader.update_internal_parameters();
    shader.update_filter();
}

void Measure(benchmark::State& state, double rate)
{
    PixelMap& picture = Picture();
    const auto location = [&] { return PixelMapLocation(new MemoryPMSequence(&picture, false)); };
    const auto mapping = [] { return new AdvancedMappingParameters(1, 1, 0, 0, 0); };
    AdvancedTextureShader shader(location(), mapping());
    Prepare(shader, rate);
    PlainRenderer r;
    Look(r);
    std::vector<SurfaceLocalParameters> samples = Samples(r);

    // Where each sample looks.
    RecordingShader recording(location(), mapping());
    Prepare(recording, rate);
    for (SurfaceLocalParameters s : samples)
        recording.doit(s, r);
    const std::vector<std::pair<float, float>>& places = recording.places;
    const long perPass = long(places.size());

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
        // Same work as the shader's look-ups: a four-texel bilinear colour
        // of the same picture at each place the shader looked.
        anchorTime += Seconds(
            [&]
            {
                for (const auto& [u, v] : places)
                    sum += PlainBilinear(picture, u, v);
            });
        lookups += perPass;
    }
    benchmark::DoNotOptimize(sum);
    const double shaderRate = double(lookups) / shaderTime,
                 anchorRate = double(lookups) / anchorTime;
    state.counters["lookups_per_sample"] = double(perPass) / double(samples.size());
    state.counters["shader_lookups/s"] = shaderRate;
    state.counters["loop_lookups/s"] = anchorRate;
    state.counters["ratio_to_loop"] = shaderRate / anchorRate;
}

void BM_SuperSampledSoftBordersRate1AgainstLoop(benchmark::State& state)
{
    Measure(state, 1.0);
}
BENCHMARK(BM_SuperSampledSoftBordersRate1AgainstLoop)->Unit(benchmark::kMillisecond);

void BM_SuperSampledSoftBordersRate2AgainstLoop(benchmark::State& state)
{
    Measure(state, 2.0);
}
BENCHMARK(BM_SuperSampledSoftBordersRate2AgainstLoop)->Unit(benchmark::kMillisecond);
} // namespace
