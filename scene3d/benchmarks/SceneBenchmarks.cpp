// The scene: handing out colour codes to the items of many objects, through
// the selector's index of codes in use against a scan of every item for
// each new code. The run ends with the ratio of the two.
#include "platform/program/BenchmarkRatios.h"
#include "scene3d/ObjectSelector.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{
ObjectSelectorItem* ItemWithCode(const RGB_Color& code)
{
    auto* item = new ObjectSelectorItem;
    item->add_color_attr(ColorAttr(0, RGB_Color(), code, RGB_Color()));
    return item;
}

void CodesByIndex(benchmark::State& state)
{
    const long n = long(state.range(0));
    for (auto _ : state)
    {
        ObjectSelector selector;
        for (long i = 0; i < n; ++i)
            selector.add_item(ItemWithCode(selector.get_next_color_code()));
        benchmark::DoNotOptimize(selector.getCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The same codes found by asking every item whether it uses each candidate.
void CodesByScan(benchmark::State& state)
{
    const long n = long(state.range(0));
    for (auto _ : state)
    {
        std::vector<ObjectSelectorItem*> items;
        std::uint32_t counter = 10;
        for (long i = 0; i < n; ++i)
        {
            bool used = true;
            while (used)
            {
                counter = (counter + 1) & 0xFFFFFF;
                used = false;
                for (const ObjectSelectorItem* item : items)
                    if (item->isAcceptColor(ColorFromValue(counter)))
                    {
                        used = true;
                        break;
                    }
            }
            items.push_back(ItemWithCode(ColorFromValue(counter)));
        }
        benchmark::DoNotOptimize(items.data());
        for (ObjectSelectorItem* item : items)
            delete item;
    }
    state.SetItemsProcessed(state.iterations() * n);
}
} // namespace

BENCHMARK(CodesByIndex)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(CodesByScan)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    mrvbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.ratio("CodesByIndex/100000", "CodesByScan/100000/iterations:1"))
        std::printf("%-44s %8.1f x scanning every item\n", "colour codes, 100,000 objects", r);
    benchmark::Shutdown();
    return 0;
}
