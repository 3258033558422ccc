// The rendering queue of a large scene: every object queued as an element
// at its distance, then read in order. Anchor: the same elements pushed on
// a vector and stable-sorted by the same comparison, driven directly; the
// same work, since both end with the elements in the order drawing reads.
#include "render/GFilledPolygonRenderer.h"
#include "render/RenderingQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
/// A scene's worth of objects, near and far.
constexpr long kElements = 100000;

class Element : public RQueueElement
{
public:
    explicit Element(float distance) : RQueueElement(2) { set_distance(distance); }
    void perform_draw(GRenderer&) override {}
    void calculate_params(GRenderer&) override { need_calculate(false); }
};

std::vector<float> Distances()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> distance(1.0f, 5000.0f);
    std::vector<float> out(kElements);
    for (float& d : out)
        d = distance(random);
    return out;
}

void BM_RenderingQueueOrder(benchmark::State& state)
{
    const std::vector<float> distances = Distances();
    GFilledPolygonRenderer renderer;
    for (auto _ : state)
    {
        RenderingQueue queue(renderer);
        for (float d : distances)
            queue.insert_element(new Element(d));
        float last = 0;
        for (long i = 0; i < queue.getCount(); ++i)
            last = queue.at(i)->get_distance();
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kElements);
}
BENCHMARK(BM_RenderingQueueOrder)->Unit(benchmark::kMillisecond);

void BM_RenderingQueueOrderAnchor(benchmark::State& state)
{
    const std::vector<float> distances = Distances();
    for (auto _ : state)
    {
        std::vector<RQueueElement*> queue;
        for (float d : distances)
            queue.push_back(new Element(d));
        std::stable_sort(queue.begin(), queue.end(),
                         [](RQueueElement* a, RQueueElement* b) { return a->compare(b) < 0; });
        float last = 0;
        for (RQueueElement* e : queue)
            last = e->get_distance();
        benchmark::DoNotOptimize(last);
        for (RQueueElement* e : queue)
            delete e;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kElements);
}
BENCHMARK(BM_RenderingQueueOrderAnchor)->Unit(benchmark::kMillisecond);
} // namespace

// main: GLComparisonBenchmarks.cpp
