// Persistent streams on small objects: a uniform generator (two doubles and
// an embedded whole-number generator) written and read as pointer records,
// 10^4 and 10^6 of them in one stream, against the same records written and
// read by a plain loop. The run ends with the objects per second and the
// ratios (goals: 5 million a second at 10^4, 2 million at 10^6).
#include "math/Random.h"

#include "base/CRC.h"
#include "base/pstream.h"

#include "platform/program/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
using Objects_t = std::vector<std::unique_ptr<RangeRandom>>;

// Builds the objects for a count on the first call and hands out the same ones afterwards, so all
// benchmarks of one size work on equal data. References stay valid when another count is added,
// because std::map does not move its elements. Object 3 has seed 1003 and the range -3 to 7.
const Objects_t& Objects(long count)
{
    static std::map<long, Objects_t> made;
    Objects_t& v = made[count];
    if (v.empty())
        for (long i = 0; i < count; ++i)
            v.push_back(std::make_unique<RangeRandom>(1000 + i, -1.0 * i, 2.0 * i + 1));
    return v;
}

// The stream's bytes for a count, made once. They are copied into the string because the stream
// and its buffer end with the block.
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
        // The stream is created and destroyed inside the timed loop, so its setup and teardown
        // count, as those of the plain writer do.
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
    // Sized before the loop so that growing this vector is not part of the reading time.
    std::vector<RangeRandom*> read(size_t(kObjects), nullptr);
    for (auto _ : state)
    {
        impstream is(bytes.data(), long(bytes.size()));
        for (RangeRandom*& r : read)
            r = is.readPointer<RangeRandom>();
        // Checking and deleting are kept out of the timing. The pointers are owned here and must
        // be deleted before the next iteration overwrites them; deleting a null one after a failed
        // read does nothing.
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

// The anchor: the same records written and read by a plain loop. It is the
// same work: each object and its embedded generator get an identity kept in
// a std::unordered_map by address, each record carries its class name,
// identity, length and span with the same fields and a CRC over its bytes;
// reading checks each CRC, finds the class by name, builds the object and
// keeps it by identity. The stream's bytes are what it reads, and what it
// writes has their length, both checked before timing.
constexpr uint8_t kPlainObjectTag = 0xB2, kPlainEmbeddedTag = 0xB3;
// The reader multiplies a stored scale by this to get the width of the range: a scale of 2^-31
// with min 0 gives max 1.
constexpr double kPlainTwoTo31 = 2147483648.0;

// Appends records to one byte vector. An object is known by its address, so it must stay alive and
// in place as long as the writer is used. Identities start at 1 and follow the order in which
// record heads are written.
struct PlainRecordWriter
{
    std::vector<uint8_t> bytes;
    std::unordered_map<const void*, uint32_t> ids;
    uint32_t nextId = 1;

    void put(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    // The lowest byte goes first whatever the machine's own order: 0x01020304 is stored as 04 03
    // 02 01.
    void dword(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        put(b, 4);
    }
    void real(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        dword(uint32_t(bits));
        dword(uint32_t(bits >> 32));
    }
    // Overwrites four bytes that are already there, so at + 4 must not exceed the current size.
    void patch(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
    /// The head of a record; returns where its length goes.
    size_t head(uint8_t tag, const void* object, const char* name)
    {
        const uint32_t id = nextId++;
        ids.emplace(object, id);
        bytes.push_back(tag);
        const size_t n = std::strlen(name);
        dword(uint32_t(n));
        put(name, n);
        dword(id);
        const size_t at = bytes.size();
        // Two placeholders, length and then span; close fills them in once the body is written.
        dword(0);
        dword(0);
        return at;
    }
    // The length leaves out the two fields themselves, hence the 8. The span counts the identities
    // given out inside the record: with firstId 1 and nextId 3 it is 1, the embedded generator.
    void close(size_t at, uint32_t firstId)
    {
        patch(at, uint32_t(bytes.size() - at - 8));
        patch(at + 4, nextId - firstId - 1);
    }
    void write(const RangeRandom& o)
    {
        // An object written before becomes a five-byte reference, a tag and its identity, instead
        // of a second record.
        if (auto known = ids.find(&o); known != ids.end())
        {
            bytes.push_back(0xB1);
            dword(known->second);
            return;
        }
        const size_t start = bytes.size();
        // Taken before head advances nextId, because close needs the record's own identity.
        const uint32_t first = nextId;
        const size_t at = head(kPlainObjectTag, &o, "RangeRandom");
        bytes.push_back(0);
        const uint32_t inner = nextId;
        const size_t innerAt = head(kPlainEmbeddedTag, &o.generator(), "Random_Long");
        bytes.push_back(0);
        dword(uint32_t(o.generator().get_seed()));
        dword(uint32_t(o.generator().current()));
        // The inner record must be closed before the outer fields follow, or its length would
        // include them. It is 9: a version byte and two dwords.
        close(innerAt, inner);
        real(o.get_min());
        real(o.current());
        close(at, first);
        // The CRC runs from the tag to the end of the body, so it has to come after close has
        // patched the length and span. A whole record takes 86 bytes: 28 of head, 54 of body and 4
        // of CRC.
        dword(g_mem_CRC32(bytes.data() + start, bytes.size() - start));
    }
};

// Walks p through the bytes, one record for each call of read. The objects belong to the caller;
// byId only points at them. After a null result p is not put back to the start of the record.
struct PlainRecordReader
{
    const uint8_t* p;
    const uint8_t* end;
    // Slot 0 is filled in advance because identities start at 1.
    std::vector<RangeRandom*> byId{nullptr};
    // The numbers are what head returns for a known class, which leaves 0 free for an unknown one.
    std::unordered_map<std::string, int> classes{{"RangeRandom", 1}, {"Random_Long", 2}};
    std::string name;

    // Compares with what is left instead of forming p + n, which could point past the end. dword
    // and real do not check, so has must be asked first.
    bool has(size_t n) const { return size_t(end - p) >= n; }
    uint32_t dword()
    {
        const uint32_t v =
            uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
        return v;
    }
    double real()
    {
        // Both halves are widened to 64 bits here, so the shift by 32 below is valid. The
        // declarations run left to right, which reads the low half first.
        const uint64_t lo = dword(), hi = dword();
        const uint64_t bits = lo | hi << 32;
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    /// A record's head after its tag: the class found by name, or 0.
    int head(uint32_t& id, uint32_t& length)
    {
        if (!has(4))
            return 0;
        const uint32_t n = dword();
        // The 12 bytes are the identity, length and span that follow the name.
        if (!has(size_t(n) + 12))
            return 0;
        name.assign(reinterpret_cast<const char*>(p), n);
        p += n;
        const auto known = classes.find(name);
        id = dword();
        length = dword();
        dword(); // span
        return known == classes.end() ? 0 : known->second;
    }
    /// One pointer record; null when the bytes are not one.
    RangeRandom* read()
    {
        const uint8_t* start = p;
        if (!has(1) || *p++ != kPlainObjectTag)
            return nullptr;
        uint32_t id, length;
        // The 4 extra bytes are the CRC behind the body.
        if (head(id, length) != 1 || !has(size_t(length) + 4))
            return nullptr;
        const uint8_t* payload = p;
        const uint32_t crc = g_mem_CRC32(start, size_t(payload + length - start));
        p = payload + length;
        // The CRC is compared before any object is built, so a damaged record allocates nothing.
        if (dword() != crc)
            return nullptr;
        p = payload + 1; // version
        uint32_t innerId, innerLength;
        if (*p++ != kPlainEmbeddedTag || head(innerId, innerLength) != 2 || innerLength != 9)
            return nullptr;
        // 9 bytes of embedded body, then the two doubles of the outer object.
        if (!has(9 + 16))
            return nullptr;
        ++p; // version
        const int32_t seed = int32_t(dword());
        dword(); // the generator's state
        const double min = real(), scale = real();
        // Goes to the end of the record by its length, past the CRC, ready for the next call.
        p = payload + length + 4;
        auto* object = new RangeRandom(seed, min, min + scale * kPlainTwoTo31);
        // Embedded generators use up identities too, so with the plain writer's numbering objects
        // get 1, 3, 5 and the slots between them stay null.
        if (byId.size() <= id)
            byId.resize(size_t(id) + 1, nullptr);
        byId[id] = object;
        return object;
    }
};

void PlainWriteRecords(benchmark::State& state)
{
    const long kObjects = state.range(0);
    auto& objects = Objects(kObjects);
    {
        PlainRecordWriter w;
        for (auto& o : objects)
            w.write(*o);
        // Equal length shows that both writers produce the same amount of data; otherwise the
        // ratio would compare different work.
        if (w.bytes.size() != Written(kObjects).size())
        {
            state.SkipWithError("the plain records are not the stream's length");
            return;
        }
    }
    for (auto _ : state)
    {
        PlainRecordWriter w;
        for (auto& o : objects)
            w.write(*o);
        benchmark::DoNotOptimize(w.bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(PlainWriteRecords)->Arg(10000)->Arg(1000000);

void PlainReadRecords(benchmark::State& state)
{
    const long kObjects = state.range(0);
    const std::string& bytes = Written(kObjects);
    std::vector<RangeRandom*> read(size_t(kObjects), nullptr);
    for (auto _ : state)
    {
        PlainRecordReader r{reinterpret_cast<const uint8_t*>(bytes.data()),
                            reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size()};
        for (RangeRandom*& o : read)
            o = r.read();
        state.PauseTiming();
        for (size_t i = 0; i < read.size(); ++i)
        {
            // Object i has the minimum -i, so a record that comes back out of order is noticed as
            // well as a missing one.
            if (!read[i] || read[i]->get_min() != Objects(kObjects)[i]->get_min())
                state.SkipWithError("the plain reader did not read the stream's records");
            delete read[i];
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(PlainReadRecords)->Arg(10000)->Arg(1000000);

} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    const auto report =
        [&](const char* what, const char* ours, const char* anchor, long n, double goal)
    {
        // Google Benchmark names a run with its argument after a slash, as in
        // StreamWriteObjects/10000.
        const std::string arg = "/" + std::to_string(n);
        const double rate = reporter.rate(ours + arg),
                     ratio = reporter.ratio(ours + arg, anchor + arg);
        if (ratio > 0)
            std::printf("%-16s %8ld: %6.2f million objects/s, %5.2f x plain records, %5.2f x the "
                        "goal of %.0f million/s\n",
                        what, n, rate / 1e6, ratio, rate / goal, goal / 1e6);
    };
    // The first pair fixes the element type, which the second brace list then takes on.
    for (const auto& [n, goal] : {std::pair{10000L, 5e6}, {1000000L, 2e6}})
    {
        report("objects written", "StreamWriteObjects", "PlainWriteRecords", n, goal);
        report("objects read", "StreamReadObjects", "PlainReadRecords", n, goal);
    }
    benchmark::Shutdown();
    return 0;
}
