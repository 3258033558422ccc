// Persistent streams on small objects: a uniform generator (two doubles and
// an embedded whole-number generator) written and read as pointer records,
// 10^4 and 10^6 of them in one stream, against the same fields written and
// read raw. The run ends with the objects per second and the ratios (goals:
// 5 million a second at 10^4, 2 million at 10^6). The raw fields are the
// floor of the same bytes, not the same work: they keep no identities and
// name no classes.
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
using Objects_t = std::vector<std::unique_ptr<RangeRandom>>;

const Objects_t& Objects(long count)
{
    static std::map<long, Objects_t> made;
    Objects_t& v = made[count];
    if (v.empty())
        for (long i = 0; i < count; ++i)
            v.push_back(std::make_unique<RangeRandom>(1000 + i, -1.0 * i, 2.0 * i + 1));
    return v;
}

const std::string& Written(long count)
{
    static std::map<long, std::string> made;
    std::string& bytes = made[count];
    if (bytes.empty())
    {
        ompstream os;
        for (auto& o : Objects(count))
            os.writeStreamablePointer(o.get(), true);
        bytes.assign(os.buffer(), size_t(os.length()));
    }
    return bytes;
}

void StreamWriteObjects(benchmark::State& state)
{
    const long kObjects = state.range(0);
    auto& objects = Objects(kObjects);
    for (auto _ : state)
    {
        ompstream os;
        for (auto& o : objects)
            os.writeStreamablePointer(o.get(), true);
        benchmark::DoNotOptimize(os.length());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(StreamWriteObjects)->Arg(10000)->Arg(1000000);

void StreamReadObjects(benchmark::State& state)
{
    const long kObjects = state.range(0);
    const std::string& bytes = Written(kObjects);
    std::vector<RangeRandom*> read(size_t(kObjects), nullptr);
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
BENCHMARK(StreamReadObjects)->Arg(10000)->Arg(1000000);

// The anchor: the same values through the stream's primitive writes.
void RawWriteFields(benchmark::State& state)
{
    const long kObjects = state.range(0);
    auto& objects = Objects(kObjects);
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
BENCHMARK(RawWriteFields)->Arg(10000)->Arg(1000000);

void RawReadFields(benchmark::State& state)
{
    const long kObjects = state.range(0);
    std::string bytes;
    {
        ompstream os;
        for (auto& o : Objects(kObjects))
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
        for (long i = 0; i < kObjects; ++i)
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
BENCHMARK(RawReadFields)->Arg(10000)->Arg(1000000);

} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const auto report =
        [&](const char* what, const char* ours, const char* anchor, long n, double goal)
    {
        const std::string arg = "/" + std::to_string(n);
        const double rate = reporter.rate(ours + arg),
                     ratio = reporter.ratio(ours + arg, anchor + arg);
        if (ratio > 0)
            std::printf("%-16s %8ld: %6.2f million objects/s, %5.2f x raw fields, %5.2f x the "
                        "goal of %.0f million/s\n",
                        what, n, rate / 1e6, ratio, rate / goal, goal / 1e6);
    };
    for (const auto& [n, goal] : {std::pair{10000L, 5e6}, {1000000L, 2e6}})
    {
        report("objects written", "StreamWriteObjects", "RawWriteFields", n, goal);
        report("objects read", "StreamReadObjects", "RawReadFields", n, goal);
    }
    benchmark::Shutdown();
    return 0;
}
