// Persistent streams on small objects: a uniform generator (two doubles and
// an embedded whole-number generator) written and read as pointer records,
// against the same fields written and read raw. The run ends with the
// objects per second and the ratios.
#include "math/Random.h"

#include "base/pstream.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kObjects = 10000;

std::vector<std::unique_ptr<RangeRandom>>& Objects()
{
    static std::vector<std::unique_ptr<RangeRandom>> objects = []
    {
        std::vector<std::unique_ptr<RangeRandom>> v;
        for (int i = 0; i < kObjects; ++i)
            v.push_back(std::make_unique<RangeRandom>(1000 + i, -1.0 * i, 2.0 * i + 1));
        return v;
    }();
    return objects;
}

const std::string& Written()
{
    static const std::string bytes = []
    {
        ompstream os;
        for (auto& o : Objects())
            os.writeStreamablePointer(o.get(), true);
        return std::string(os.buffer(), size_t(os.length()));
    }();
    return bytes;
}

void StreamWriteObjects(benchmark::State& state)
{
    auto& objects = Objects();
    for (auto _ : state)
    {
        ompstream os;
        for (auto& o : objects)
            os.writeStreamablePointer(o.get(), true);
        benchmark::DoNotOptimize(os.length());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(StreamWriteObjects);

void StreamReadObjects(benchmark::State& state)
{
    const std::string& bytes = Written();
    std::vector<RangeRandom*> read(kObjects);
    for (auto _ : state)
    {
        impstream is(bytes.data(), long(bytes.size()));
        for (RangeRandom*& r : read)
            r = is.readPointer<RangeRandom>();
        state.PauseTiming();
        for (RangeRandom* r : read)
        {
            if (!r)
                state.SkipWithError("an object did not come back");
            delete r;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(StreamReadObjects);

// The anchor: the same values through the stream's primitive writes.
void RawWriteFields(benchmark::State& state)
{
    auto& objects = Objects();
    for (auto _ : state)
    {
        ompstream os;
        for (auto& o : objects)
        {
            os.writeByte(0);
            os.writeByte(0);
            os.writeDWord(uint32_t(o->generator().get_seed()));
            os.writeDWord(uint32_t(o->generator().current()));
            os << o->get_min() << o->current();
        }
        benchmark::DoNotOptimize(os.length());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(RawWriteFields);

void RawReadFields(benchmark::State& state)
{
    std::string bytes;
    {
        ompstream os;
        for (auto& o : Objects())
        {
            os.writeByte(0);
            os.writeByte(0);
            os.writeDWord(uint32_t(o->generator().get_seed()));
            os.writeDWord(uint32_t(o->generator().current()));
            os << o->get_min() << o->current();
        }
        bytes.assign(os.buffer(), size_t(os.length()));
    }
    for (auto _ : state)
    {
        impstream is(bytes.data(), long(bytes.size()));
        double sum = 0;
        for (int i = 0; i < kObjects; ++i)
        {
            is.readByte();
            is.readByte();
            sum += is.readDWord();
            sum += is.readDWord();
            double a, b;
            is >> a >> b;
            sum += a + b;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(RawReadFields);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    mrvbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto report = [&](const char* what, const std::string& ours, const std::string& anchor) {
        const double rate = reporter.rate(ours), ratio = reporter.ratio(ours, anchor);
        if (ratio > 0)
            std::printf("%-22s %6.2f million objects/s, %5.2f x raw fields, %5.2f x 5 million/s\n",
                        what, rate / 1e6, ratio, rate / 5e6);
    };
    report("objects written", "StreamWriteObjects", "RawWriteFields");
    report("objects read", "StreamReadObjects", "RawReadFields");
    benchmark::Shutdown();
    return 0;
}
