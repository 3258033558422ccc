// The scene: handing out colour codes to the items of many objects, through
// the selector's index of codes in use against a scan of every item for
// each new code, and project files written and read. The run ends with the
// ratio of the two ways to hand out codes and the project rates.
#include "base/pstream.h"
#include "platform/program/BenchmarkRatios.h"
#include "platform/windows.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/document/CScene.h"
#include "scene3d/selection/ObjectSelector.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The item comes from the heap with one colour attribute, numbered 0, that carries the code. The
// caller has to hand it on: CodesByIndex gives it to a selector, CodesByScan deletes it itself.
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
        // A new selector in each pass starts without the previous pass's items, so every pass does
        // the same work; making and destroying it counts in the time.
        ObjectSelector selector;
        // Each item is added before the next code is asked for. The selector has to know the codes
        // already given out, or it could hand out the same one again.
        for (long i = 0; i < n; ++i)
            selector.add_item(ItemWithCode(selector.get_next_color_code()));
        benchmark::DoNotOptimize(selector.getCount());
    }
    // Counting codes rather than passes gives a rate in codes per second, the same unit as in
    // CodesByScan, so that main() can divide one by the other.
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
                // The counter moves before the first test, so the first candidate is 11. The mask
                // keeps it within 24 bits: 0xFFFFFF is followed by 0. The search ends only while
                // some code is free, so n must stay well below 16,777,216.
                counter = (counter + 1) & 0xFFFFFF;
                used = false;
                // A candidate counts as free once the whole list has been passed, so item i costs
                // at least i tests. For 100,000 items that is at least 4,999,950,000 tests, which
                // is why this benchmark is registered for a single iteration.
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
constexpr int kProjectObjects = 10000;

// The scene is built on the first call and kept until the program ends, so saving, loading and the
// size taken in main() all work on the same project.
CScene& Project()
{
    static CScene* doc = []
    {
        auto* d = new CScene;
        for (int i = 0; i < kProjectObjects; ++i)
        {
            auto* p = new Point3D(Vector3D(i, i % 13, -i), RGB_Color(1, 2, 3));
            // Every tenth point also gets one position key, 1,000 keys for the 10,000 points, so
            // the project holds animated and still objects.
            if (i % 10 == 0)
                p->get_position_track().insert_key(
                    new GVector3DAnimatableParameter(7, Vector3D(i, 0, 1)));
            d->insert(p);
        }
        return d;
    }();
    return *doc;
}

std::string SavedProject()
{
    ompstream os;
    Project().save_desktop(os);
    // The length is passed explicitly because the bytes are binary and may hold zeros. The string
    // is a copy, as the buffer belongs to a stream that goes out of scope here.
    return std::string(os.buffer(), size_t(os.length()));
}

void ProjectSave(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state)
        bytes = SavedProject().size();
    state.SetItemsProcessed(state.iterations() * kProjectObjects);
    state.SetBytesProcessed(state.iterations() * long(bytes));
}

void ProjectLoad(benchmark::State& state)
{
    // The project is saved once, before the timed loop, so that the loop measures reading alone.
    const std::string bytes = SavedProject();
    CScene target;
    for (auto _ : state)
    {
        // A new stream in each pass starts again at the first byte, while the same target scene
        // takes each load.
        impstream is(bytes.data(), long(bytes.size()));
        if (!target.loadProjectFromStream(is))
            state.SkipWithError("the project was refused");
    }
    state.SetItemsProcessed(state.iterations() * kProjectObjects);
    state.SetBytesProcessed(state.iterations() * long(bytes.size()));
}
} // namespace

BENCHMARK(ProjectSave)->Unit(benchmark::kMillisecond);
BENCHMARK(ProjectLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(CodesByIndex)->Arg(100000)->Unit(benchmark::kMillisecond);
// The argument and the fixed iteration count become part of the benchmark's name,
// "CodesByScan/100000/iterations:1". The names looked up in main() must change with them.
BENCHMARK(CodesByScan)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    mrvbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio of zero counts as false, so no line is printed for it; the blocks below rely on the
    // same test.
    if (const double r = reporter.ratio("CodesByIndex/100000", "CodesByScan/100000/iterations:1"))
        std::printf("%-44s %8.1f x scanning every item\n", "colour codes, 100,000 objects", r);
    if (const double r =
            reporter.ratio("BM_ReplayDrawArrays/real_time", "BM_ViewPortDraw/real_time"))
        std::printf("%-44s %8.2f x one glDrawArrays replay (frame time)\n",
                    "view port, 100,000 triangles, 800 x 600", r);
    if (const double r = reporter.ratio("BM_ViewPortDraw/real_time", "BM_ComposeLayers/real_time"))
        std::printf("%-44s %8.2f ms, %.2f of a frame\n", "composing the layers on the window",
                    1000.0 / reporter.rate("BM_ComposeLayers/real_time"), r);
    const double size = double(SavedProject().size());
    // Objects per second over objects per project gives projects per second, and times the size
    // gives bytes. At 200,000 objects/s and 1,500,000 bytes a project, that is 20 projects and 30
    // MB/s.
    for (const char* name : {"ProjectSave", "ProjectLoad"})
        if (const double objects = reporter.rate(name))
            std::printf("%-44s %10.0f objects/s %8.1f MB/s\n", name, objects,
                        objects / kProjectObjects * size / 1e6);
    for (const char* radius : {"4", "10"})
    {
        const std::string r = radius;
        const double blur = reporter.rate("GaussianBlur/" + r);
        const double inter = reporter.rate("FocusIntermediate/" + r);
        const double far = reporter.rate("FocusFarBlur/" + r);
        // Rates are inverse to times, so far / inter is the intermediate step's time in far blur
        // times: rates of 50 and 200 give 4. The other two figures divide rate by rate, so above 1
        // means faster than the Gaussian blur. The test keeps zeros out of the divisions.
        if (blur > 0 && inter > 0 && far > 0)
            std::printf("%-44s %8.2f x far blur time; intermediate %.2f x, far blur %.2f x "
                        "a Gaussian blur\n",
                        ("depth of field, intermediate, R = " + r).c_str(), far / inter,
                        inter / blur, far / blur);
    }
    benchmark::Shutdown();
    return 0;
}
