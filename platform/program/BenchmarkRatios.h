// The console report of a benchmark program, keeping one counter of each
// benchmark so that main can print ratios against anchors of the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace mrvbench
{
class RateReporter : public benchmark::ConsoleReporter
{
public:
    /// Keeps `counter` as each run's rate and, apart, each of `also`.
    explicit RateReporter(std::string counter = "items_per_second",
                          std::vector<std::string> also = {})
        : m_counter(std::move(counter))
    {
        for (std::string& name : also)
            kept[std::move(name)];
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            auto it = run.counters.find(m_counter);
            if (it != run.counters.end())
                rates[run.benchmark_name()] = it->second.value;
            for (auto& [name, values] : kept)
                if (auto k = run.counters.find(name); k != run.counters.end())
                    values[run.benchmark_name()] = k->second.value;
        }
    }

    /// The counter of `name`, or 0 when it did not run.
    double rate(const std::string& name) const
    {
        auto it = rates.find(name);
        return it == rates.end() ? 0.0 : it->second;
    }

    /// ours / anchor, or 0 when either did not run.
    double ratio(const std::string& ours, const std::string& anchor) const
    {
        const double a = rate(ours), b = rate(anchor);
        return a > 0 && b > 0 ? a / b : 0.0;
    }

    std::map<std::string, double> rates;
    /// The other counters kept, by counter and run.
    std::map<std::string, std::map<std::string, double>> kept;

private:
    std::string m_counter;
};

/// A line that a program of several benchmark files prints after its run:
/// the label and how many times the anchor's time `ours` took. A file
/// registers its lines with a static RatioLine.
struct RatioLine
{
    RatioLine(const char* label, const char* ours, const char* anchor)
        : label(label), ours(ours), anchor(anchor)
    {
        Lines().push_back(this);
    }
    static std::vector<const RatioLine*>& Lines()
    {
        static std::vector<const RatioLine*> lines;
        return lines;
    }
    /// Prints the registered lines whose two benchmarks ran.
    static void PrintAll(const RateReporter& reporter)
    {
        for (const RatioLine* line : Lines())
            if (const double r = reporter.ratio(line->anchor, line->ours))
                std::printf("%-44s %8.2f x the plain loop's time\n", line->label, r);
    }
    const char* label;
    const char* ours;
    const char* anchor;
};

/// A line that compares one counter of two runs of a program of several
/// benchmark files: the label, then how many times `base`'s value `ours`
/// has, and what that means. A file registers its lines with a static
/// CounterLine; the program's reporter keeps their counters.
struct CounterLine
{
    CounterLine(const char* label, const char* counter, const char* ours, const char* base,
                const char* meaning)
        : label(label), counter(counter), ours(ours), base(base), meaning(meaning)
    {
        Lines().push_back(this);
    }
    static std::vector<const CounterLine*>& Lines()
    {
        static std::vector<const CounterLine*> lines;
        return lines;
    }
    /// The counters the registered lines compare.
    static std::vector<std::string> Counters()
    {
        std::vector<std::string> counters;
        for (const CounterLine* line : Lines())
            counters.push_back(line->counter);
        return counters;
    }
    /// Prints the registered lines whose two runs reported the counter.
    static void PrintAll(const RateReporter& reporter)
    {
        for (const CounterLine* line : Lines())
        {
            const auto kept = reporter.kept.find(line->counter);
            if (kept == reporter.kept.end())
                continue;
            const auto ours = kept->second.find(line->ours);
            const auto base = kept->second.find(line->base);
            if (ours != kept->second.end() && base != kept->second.end() && base->second != 0)
                std::printf("%-44s %8.2f %s\n", line->label, ours->second / base->second,
                            line->meaning);
        }
    }
    const char* label;
    const char* counter;
    const char* ours;
    const char* base;
    const char* meaning;
};

/// Runs the benchmarks the command line selects, reporting to `reporter`;
/// false, after saying so, when the command line holds other arguments.
inline bool RunSelected(int& argc, char** argv, RateReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return true;
}
} // namespace mrvbench
