// Evaluation of long double tracks.
#include "animation/GDoubleAnimation.h"

#include <benchmark/benchmark.h>

namespace
{
// Keys stand 5 frames apart with scattered but repeatable values: key 3 has 111 % 101 = 10, halved
// to 5. Tension cycles through 0, 0.1 and 0.2.
void FillTrack(GDoubleAnimationTrack& track, int keys)
{
    for (int i = 0; i < keys; ++i)
    {
        auto* key = new GDoubleAnimatableParameter(i * 5, (i * 37 % 101) * 0.5);
        key->tension = 0.1 * (i % 3);
        track.insert_key(key);
    }
}

template <class Interpolator> void Evaluate(benchmark::State& state)
{
    GDoubleAnimationTrack track;
    track.set_interpolator(new Interpolator);
    FillTrack(track, int(state.range(0)));
    long last = track.at(track.getCount() - 1)->frame;
    GDoubleAnimatableParameter out(0, 0);
    long frame = 0;
    for (auto _ : state)
    {
        // The second field lies half a frame on, so even a frame holding a key goes through the
        // interpolator instead of being copied.
        track.get_parameter_for_frame(frame, out, GAnimationTrack::second_field);
        benchmark::DoNotOptimize(out.value);
        // Steps of 3 against a spacing of 5 visit different positions between keys.
        frame = frame >= last ? 0 : frame + 3;
    }
}

void LoopOverHermite(benchmark::State& state)
{
    GDoubleAnimationTrack track;
    track.set_interpolator(new GDoubleLoopInterpolator(new GHermitSplineDoubleInterpolator));
    FillTrack(track, int(state.range(0)));
    GDoubleAnimatableParameter out(0, 0);
    // Starts far before the first key at frame 0, so the loop interpolator is also measured at
    // negative times.
    long frame = -100000;
    for (auto _ : state)
    {
        track.get_parameter_for_frame(frame, out, GAnimationTrack::first_field);
        benchmark::DoNotOptimize(out.value);
        frame += 7;
    }
}
} // namespace

BENCHMARK_TEMPLATE(Evaluate, GLinearDoubleInterpolator)->Arg(10)->Arg(1000);
BENCHMARK_TEMPLATE(Evaluate, GHermitSplineDoubleInterpolator)->Arg(10)->Arg(1000);
BENCHMARK(LoopOverHermite)->Arg(1000);

BENCHMARK_MAIN();
