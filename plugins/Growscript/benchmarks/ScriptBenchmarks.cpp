// The speed of scripts: a loop of assignments and built-in functions run
// through "LS_SCRIPT::Builder", against the same loop run by the CPython
// that the plant engine embeds (the same statements on the same values:
// a sine, a maximum and a sum per step over local variables). Then the
// growth of HANDLE, get_handle_for and add_string with the count of
// objects and strings: doubling the count may cost at most 2.2 times.
#include "plugins/Growscript/ScriptGrammar.h"
#include "plugins/Growscript/ScriptTranslator.h"

#include "platform/program/BenchmarkRatios.h"
#include "plugins/Grammarcore/Scanning.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"

#include <Python.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr long kLoopSteps = 1000000;
/// Statements of one step: two assignments.
constexpr long kStepStatements = 2;

const std::string kScriptLoop = "//TARGET=LS_SCRIPT\nOBJECT Loop CONSTRUCTOR\n"
                                "VAR s = 0, x = 0;\nFOR i = 1, " +
                                std::to_string(kLoopSteps) +
                                " DO\n x = SIN(i);\n s = s + MAX(x, 0.5);\nEND\nEND END\n";

const char kPythonLoop[] = "import math\n"
                           "def loop(n):\n"
                           "    s = 0.0\n"
                           "    x = 0.0\n"
                           "    for i in range(1, n + 1):\n"
                           "        x = math.sin(i)\n"
                           "        s = s + max(x, 0.5)\n"
                           "    return s\n";

void ScriptLoop(benchmark::State& state)
{
    G3D_Scene scene;
    for (auto _ : state)
    {
        std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(kScriptLoop));
        if (!target || !target->build_from(kScriptLoop.c_str(), nullptr, nullptr))
        {
            state.SkipWithError("the script did not run");
            return;
        }
    }
    state.counters["statements_per_second"] = benchmark::Counter(
        double(kLoopSteps * kStepStatements), benchmark::Counter::kIsIterationInvariantRate);
}

void PythonLoop(benchmark::State& state)
{
    bool started = Py_IsInitialized() != 0;
    if (!started)
    {
        // Isolated, as the plant engine starts it.
        PyConfig config;
        PyConfig_InitIsolatedConfig(&config);
        config.site_import = 0;
        config.install_signal_handlers = 0;
        started = !PyStatus_Exception(Py_InitializeFromConfig(&config));
        PyConfig_Clear(&config);
    }
    PyObject* globals = started ? PyDict_New() : nullptr;
    PyObject* loop = nullptr;
    if (globals)
    {
        PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
        if (PyObject* done = PyRun_String(kPythonLoop, Py_file_input, globals, globals))
            Py_DECREF(done);
        loop = PyDict_GetItemString(globals, "loop");
    }
    if (!loop)
    {
        state.SkipWithError("Python did not start");
        return;
    }
    for (auto _ : state)
    {
        PyObject* result = PyObject_CallFunction(loop, "l", kLoopSteps);
        if (!result)
        {
            state.SkipWithError("the Python loop failed");
            break;
        }
        Py_DECREF(result);
    }
    Py_DECREF(globals);
    state.counters["statements_per_second"] = benchmark::Counter(
        double(kLoopSteps * kStepStatements), benchmark::Counter::kIsIterationInvariantRate);
}

/// A scene of n labelled boxes in groups of a thousand (a responder holds
/// at most 32767 children).
struct LabelledScene
{
    static constexpr long kPerGroup = 1000;
    explicit LabelledScene(long n)
    {
        G3D_Group* group = nullptr;
        for (long i = 0; i < n; ++i)
        {
            if (i % kPerGroup == 0)
            {
                group = new G3D_Group;
                scene.insert(group);
            }
            auto* box = new Box3D(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0),
                                  Vector3D(0, 0, 1), RGB_Color(1, 0, 0));
            box->set_label(("box" + std::to_string(i)).c_str());
            group->insert(box);
        }
    }
    G3D_Scene scene;
};

/// HANDLE of a name no object carries: one walk over all n objects.
void HandleOfTheLast(benchmark::State& state)
{
    LabelledScene labelled(state.range(0));
    const std::string text = "//TARGET=LS_SCRIPT\nOBJECT H CONSTRUCTOR VAR h = HANDLE(\"none\"); "
                             "END END\n";
    for (auto _ : state)
    {
        std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(text));
        benchmark::DoNotOptimize(target->build_from(text.c_str(), nullptr, nullptr));
    }
    state.counters["runs_per_second"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

/// get_handle_for of every object twice: n handles made, n found.
void HandlesForAll(benchmark::State& state)
{
    std::vector<std::unique_ptr<GObject>> objects;
    for (long i = 0; i < state.range(0); ++i)
        objects.push_back(std::make_unique<GObject>());
    for (auto _ : state)
    {
        ScriptTranslator run;
        for (int pass = 0; pass < 2; ++pass)
            for (auto& object : objects)
                benchmark::DoNotOptimize(run.get_handle_for(object.get()));
    }
    state.counters["runs_per_second"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

/// add_string of n different strings, then of each once more.
void AddStrings(benchmark::State& state)
{
    std::vector<GString> texts;
    for (long i = 0; i < state.range(0); ++i)
        texts.emplace_back("line " + std::to_string(i));
    for (auto _ : state)
    {
        // The table of a run, as the script target makes it.
        GStringSuite table(0);
        ScriptTranslator run;
        run.strings = &table;
        for (int pass = 0; pass < 2; ++pass)
            for (const GString& text : texts)
                benchmark::DoNotOptimize(run.add_string(text));
    }
    state.counters["runs_per_second"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(ScriptLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PythonLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HandleOfTheLast)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(HandlesForAll)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AddStrings)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
} // namespace

/// The drawing services' lines (DrawingBenchmarks.cpp).
void PrintDrawingRatios(const mrvbench::RateReporter& reporter);
/// The shaping commands' lines (ShapingBenchmarks.cpp).
void PrintShapingRatios(const mrvbench::RateReporter& reporter);

int main(int argc, char** argv)
{
    // The script module's classes are found by name: keep it linked.
    if (!GMetaClass::FindByName(ScriptLSystemTarget::gMetaClass_.getName()))
        return 1;
    mrvbench::RateReporter reporter("statements_per_second",
                                    {"runs_per_second", "draws_per_second", "pixels_per_second",
                                     "vertices_per_second", "vertex_sites_per_second"});
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const double ours = reporter.rate("ScriptLoop/iterations:3");
    const double python = reporter.rate("PythonLoop/iterations:3");
    std::printf("script loop: %.0f statements/s, CPython %.0f: %.2f x (goal 0.5 x)\n", ours, python,
                python > 0 ? ours / python : 0.0);
    // The cost of n against n / 10, as the doubling bound allows over ten
    // times the count: 2.2 ^ log2(10).
    const double allowed = std::pow(2.2, std::log2(10.0));
    for (const char* name : {"HandleOfTheLast", "HandlesForAll", "AddStrings"})
    {
        const auto& runs = reporter.kept["runs_per_second"];
        double previous = 0;
        for (long n : {1000L, 10000L, 100000L})
        {
            const auto it = runs.find(std::string(name) + "/" + std::to_string(n));
            if (it == runs.end() || it->second <= 0)
                continue;
            const double us = 1e6 / it->second;
            std::printf("%-16s %6ld: %12.1f us", name, n, us);
            if (previous > 0)
                std::printf(", %5.2f x the tenth (at most %.1f x: doubling at most 2.2 x)",
                            us / previous, allowed);
            std::printf("\n");
            previous = us;
        }
    }
    PrintDrawingRatios(reporter);
    PrintShapingRatios(reporter);
    if (Py_IsInitialized())
        Py_FinalizeEx();
    benchmark::Shutdown();
    return 0;
}
