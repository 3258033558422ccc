// Curves of a plant evaluated by the engine: a PE.Spline through its cached
// native evaluator, against the anchor of the same curve called in Python
// at the same points (what each sample would cost without the cache). The
// run ends with the samples per second and their ratio.
//
// `greenfetch_benchmarks` measures a plant's curve samples through the engine's cached evaluator
// against the same PE.Spline called in Python. `greenfetch_sweep_benchmarks` builds the example
// tree to levels 1 to 4 (tube mode, lod 1, leaves) against a plain tube sweep of the same rings and
// points around a cached curve, and prints the ratio, the nanoseconds per triangle per level, the
// share of the build in the script's model call, the triangulation's insertions per second for 10^5
// random points and the weld's triangle tests per child with and without its window.
// `greenfetch_deform_benchmarks` measures `deform` at 100,000 vertices and 8, 64 and 512 joints
// against a plain linear-blend loop over the same data in structure of arrays, after checking that
// both give the same positions.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"
#include "plugins/Greenfetch/PlantEngine/PyValues.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{
constexpr int kSamples = 1000;

const char* const kScript = "class M(PE.Group):\n"
                            "    def __call__(self):\n"
                            "        return PE.Ball()\n"
                            "model = M()\n"
                            "model.f = PE.Spline(((0, 0.1), (0.2, 0.7), (0.5, 0.4), (0.8, 0.9), "
                            "(1, 0.2)))\n";

/// The model's curve (a new reference); compiles the plant once.
PyObjectRef curve()
{
    PlantEngine& engine = PlantEngine::instance();
    if (!engine.isCompiled())
    {
        const std::string script = kScript;
        engine.setSearchPath(GREENFETCH_ENGINE_FOLDER);
        engine.setScript(script.data(), unsigned(script.size()));
        if (!engine.compile("benchmark"))
            return PyObjectRef();
    }
    PlantEngine::Session session;
    return pyvalues::attribute(engine.model(), "f", pyvalues::Site{"benchmark", 0});
}

void NativeCurve(benchmark::State& state)
{
    PyObjectRef f = curve();
    if (!f)
        return state.SkipWithError("the plant did not compile");
    PlantEngine::Session session;
    for (auto _ : state)
    {
        float sum = 0;
        for (int i = 0; i < kSamples; ++i)
            sum += evaluateCurve(f.get(), float(i) / kSamples);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(NativeCurve);

void PythonCurve(benchmark::State& state)
{
    PyObjectRef f = curve();
    if (!f)
        return state.SkipWithError("the plant did not compile");
    PlantEngine::Session session;
    for (auto _ : state)
    {
        double sum = 0;
        for (int i = 0; i < kSamples; ++i)
        {
            PyObject* y = PyObject_CallFunction(f.get(), "f", double(float(i) / kSamples));
            sum += y ? PyFloat_AsDouble(y) : 0;
            Py_XDECREF(y);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(PythonCurve);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const double ratio = reporter.ratio("NativeCurve", "PythonCurve");
    if (ratio > 0)
        std::printf("curve samples: %.2f million/s natively, %.1f x the same curve called in "
                    "Python\n",
                    reporter.rate("NativeCurve") / 1e6, ratio);
    benchmark::Shutdown();
    return 0;
}
