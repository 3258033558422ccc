#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/Fog.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"

#include "math/ViewportRecords.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include "base/pstream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <random>
#include <unordered_set>
#include <vector>

namespace
{
void BM_ZBufferPutPixel(benchmark::State& state)
{
    Z_Buffer z(512, 512);
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> c(0, 511);
    std::uniform_real_distribution<float> d(1.0f, 100.0f);
    for (auto _ : state)
        for (int i = 0; i < 4096; ++i)
        {
            // The depth, then the row and the column: one a statement, as
            // arguments have no order of their own.
            const float depth = d(rng);
            const int y = c(rng), x = c(rng);
            z.PutPixel(x, y, depth, RGB_Color(1, 2, 3));
        }
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_ZBufferPutPixel);

void BM_ZBufferFillTriangle(benchmark::State& state)
{
    Z_Buffer z(512, 512);
    long pixels = 0;
    for (auto _ : state)
    {
        z.FillDepth(1000.0f);
        z.FillTriangle(10, 10, 5.0f, 500, 40, 9.0f, 200, 500, 7.0f, RGB_Color(9, 9, 9), false);
        pixels += 490 * 490 / 2;
    }
    state.SetItemsProcessed(pixels);
}
BENCHMARK(BM_ZBufferFillTriangle);

void BM_ZBufferLine(benchmark::State& state)
{
    Z_Buffer z(512, 512);
    for (auto _ : state)
        for (int i = 0; i < 64; ++i)
            z.Line(0, i * 8, 1.0f, 511, 511 - i * 8, 2.0f, RGB_Color(1, 1, 1), false);
    state.SetItemsProcessed(state.iterations() * 64 * 512);
}
BENCHMARK(BM_ZBufferLine);

void BM_AALineIntoZBuffer(benchmark::State& state)
{
    Z_Buffer z(512, 512);
    GRenderer r;
    r.setProjectorInfo(rendertest::PixelAlignedView(512, 512));
    r.setIO(new GRendererZBufferInputOutput(z), true);
    const float width = float(state.range(0));
    for (auto _ : state)
        for (int i = 0; i < 32; ++i)
            r.putAALine(3.5f, 10.0f + i * 15, 2.0f, 505.25f, 400.0f - i * 9, 3.0f, width, width,
                        GFColor(1, 0.5f, 0.25f), 0.8f);
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_AALineIntoZBuffer)->Arg(1)->Arg(8);

/// Pieces of ray through a fog layer at ordinary densities, rising and
/// falling.
struct FogPiece
{
    double M, K, delta;
};

std::vector<FogPiece> FogPieces()
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> d(0.05, 8.0), h(0.05, 1.0);
    std::vector<FogPiece> v(4096);
    for (FogPiece& p : v)
        p = {d(rng), d(rng), h(rng)};
    return v;
}

/// The layer integral of volumetric two-colour fog: the scaled form
/// against the summed-series form (the anchor); a ratio of at least 1
/// means the scaled form is no slower.
void BM_LayeredFogIntegral(benchmark::State& state)
{
    const std::vector<FogPiece> pieces = FogPieces();
    double sink = 0, tScaled = 0, tSeries = 0;
    for (auto _ : state)
    {
        double T;
        auto t0 = std::chrono::steady_clock::now();
        for (const FogPiece& p : pieces)
            sink += TwoColorFogParameters::transmittanceIntegral(p.M, p.K, p.delta, T) + T;
        auto t1 = std::chrono::steady_clock::now();
        for (const FogPiece& p : pieces)
            sink += TwoColorFogParameters::transmittanceIntegral(p.M, p.K, p.delta, T, true) + T;
        auto t2 = std::chrono::steady_clock::now();
        tScaled += std::chrono::duration<double>(t1 - t0).count();
        tSeries += std::chrono::duration<double>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(sink);
    const double n = double(pieces.size()) * double(state.iterations());
    state.counters["scaled_per_s"] = n / tScaled;
    state.counters["series_per_s"] = n / tSeries;
    state.counters["scaled_vs_series"] = tSeries / tScaled;
}
BENCHMARK(BM_LayeredFogIntegral)->Unit(benchmark::kMillisecond);

/// Whole volumetric fog samples (ray splitting and the integrals).
void BM_VolumetricFogSamples(benchmark::State& state)
{
    TwoColorFogHolder fog(100.0, 0.0, 0.5, 2.0, 10.0, 0.0, GFColor(1, 1, 1),
                          GFColor(0.2f, 0.3f, 0.4f), 2000.0);
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(-300.0, 300.0), z(-5.0, 25.0);
    std::vector<Vector3D> samples(1024);
    for (Vector3D& v : samples)
    {
        // Drawn from the last coordinate to the first.
        const double vz = z(rng), vy = u(rng), vx = u(rng);
        v = Vector3D(vx, vy, vz);
    }
    const Vector3D eye(0, 0, 6);
    float sink = 0;
    for (auto _ : state)
        for (const Vector3D& s : samples)
        {
            GFColor c(1, 0, 0);
            float o;
            fog.Volumetric2ColorFogBehavior(s, c, o, eye);
            sink += c.green + o;
        }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * int64_t(samples.size()));
}
BENCHMARK(BM_VolumetricFogSamples);

/// Triangles of one surface rendered through the sink with both caches of
/// the first argument's size: a mesh of small cells (second argument 0) or
/// a fan of thin triangles around the centre (1), where neighbouring
/// triangles meet in the same pixels one after the other. The counters are
/// the share of elements merged in the insertion rings and of redraws
/// joined to a waiting one.
void BM_ABufferCaches(benchmark::State& state)
{
    const short saveInsert = A_Buffer::getInsertCacheSize(),
                saveDraw = A_Buffer::getDrawCacheSize();
    A_Buffer::setInsertCacheSize(short(state.range(0)));
    A_Buffer::setDrawCacheSize(short(state.range(0)));
    const int w = 128, h = 128;
    A_Buffer a(w, h);
    GFilledPolygonRenderer r;
    r.setProjectorInfo(rendertest::PixelAlignedView(w, h));
    r.setIO(new GRendererABufferInputOutput(a), true);
    r.set_antialiasing_scheme(1);
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    std::vector<std::array<Vector3D, 3>> triangles;
    for (int layer = 0; layer < 2; ++layer)
    {
        const double z = 10.0 + layer * 5.0;
        if (state.range(1) == 0)
            for (double y = 0; y < h; y += 3.0)
                for (double x = 0; x < w; x += 3.0)
                {
                    triangles.push_back({{{x, y, z}, {x + 3.0, y, z}, {x, y + 3.0, z}}});
                    triangles.push_back(
                        {{{x + 3.0, y, z}, {x + 3.0, y + 3.0, z}, {x, y + 3.0, z}}});
                }
        else
            for (int i = 0; i < 720; ++i)
            {
                const double a0 = i * 2 * M_PI / 720, a1 = (i + 1) * 2 * M_PI / 720;
                triangles.push_back({{{64.3, 64.2, z},
                                      {64.3 + 60 * std::cos(a0), 64.2 + 60 * std::sin(a0), z},
                                      {64.3 + 60 * std::cos(a1), 64.2 + 60 * std::sin(a1), z}}});
            }
    }
    A_Buffer::CacheCounts counts;
    for (auto _ : state)
    {
        a.FillDepth(Z_Buffer::EmptyDepth);
        a.initCaches();
        for (const auto& t : triangles)
        {
            GRenderablePolygon p(3);
            for (int i = 0; i < 3; ++i)
            {
                p.at(i)->position = t[size_t(i)];
                p.at(i)->normal = Vector3D(0, 0, -1);
            }
            r.putPolygon(p, GRenderer::kClipToView, GRenderer::kBothSides);
        }
        a.flushCaches(0, w - 1);
        counts = a.getCacheCounts();
    }
    state.counters["insert_merge_rate"] =
        counts.inserts ? double(counts.merged) / double(counts.inserts) : 0.0;
    state.counters["redraw_saved_rate"] =
        counts.redraws ? double(counts.redrawsSaved) / double(counts.redraws) : 0.0;
    A_Buffer::setInsertCacheSize(saveInsert);
    A_Buffer::setDrawCacheSize(saveDraw);
}
BENCHMARK(BM_ABufferCaches)
    ->Args({0, 0})
    ->Args({12, 0})
    ->Args({0, 1})
    ->Args({12, 1})
    ->Unit(benchmark::kMillisecond);

/// The anchor's sample: a packed record's head and its fields' bytes.
struct PlainLineSample
{
    int32_t head[4]; // class id (two words), body number, field bytes
    std::array<char, 64> fields;
};
using PlainLineRow = std::vector<std::vector<PlainLineSample>>;

int64_t PlainLineClassKey(int32_t first, int32_t second)
{
    return int64_t(uint64_t(uint32_t(first)) << 32 | uint32_t(second));
}

/// The anchor's packing: per pixel the count, then each sample's head and
/// fields, as packHLine lays them out.
long PlainPackLine(const PlainLineRow& row, char* out)
{
    char* at = out;
    for (const std::vector<PlainLineSample>& pixel : row)
    {
        const int16_t count = pixel.empty() ? int16_t(-1) : int16_t(pixel.size());
        std::memcpy(at, &count, 2);
        at += 2;
        for (const PlainLineSample& sample : pixel)
        {
            std::memcpy(at, sample.head, 16);
            std::memcpy(at + 16, sample.fields.data(), size_t(sample.head[3]));
            at += 16 + sample.head[3];
        }
    }
    return long(at - out);
}

/// The anchor's unpacking: each pixel's list made anew, each record's
/// class found by its id and its size checked; false on bytes it cannot
/// take.
bool PlainUnpackLine(const char* in, long available, PlainLineRow& row,
                     const std::unordered_set<int64_t>& classes)
{
    long n = 0;
    for (std::vector<PlainLineSample>& pixel : row)
    {
        pixel = std::vector<PlainLineSample>();
        int16_t count;
        if (available - n < 2)
            return false;
        std::memcpy(&count, in + n, 2);
        n += 2;
        if (count == -1)
            continue;
        if (count <= 0)
            return false;
        pixel.reserve(size_t(count));
        for (int16_t i = 0; i < count; ++i)
        {
            PlainLineSample sample;
            if (available - n < 16)
                return false;
            std::memcpy(sample.head, in + n, 16);
            const int32_t size = sample.head[3];
            if (size < 0 || size > int32_t(sample.fields.size()) || size > available - n - 16 ||
                !classes.count(PlainLineClassKey(sample.head[0], sample.head[1])))
                return false;
            std::memcpy(sample.fields.data(), in + n + 16, size_t(size));
            n += 16 + size;
            pixel.push_back(sample);
        }
    }
    return n == available;
}

/// Packing and unpacking the lines of a 256 x 256 buffer of mixed samples,
/// against the same samples kept in plain per-pixel lists (the anchor). The
/// same work: both lay out the same records in the same bytes (checked
/// before timing) and unpacking makes every pixel's list anew, finding each
/// record's class by its id; the anchor keeps a sample's fields as the
/// bytes of its record where ours builds the element from them.
void BM_ABufferLineTransfer(benchmark::State& state)
{
    const int w = 256, h = 256;
    A_Buffer a(w, h);
    a.initCaches();
    std::mt19937 rng(6);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::unordered_set<int64_t> classes;
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            for (int k = 0; k < 1 + int((x + y) % 4); ++k)
            {
                const float z = 10.0f + 50.0f * u(rng);
                // Blue drawn first, one a statement: arguments have no order.
                const float blue = u(rng), green = u(rng), red = u(rng);
                const GFColor c(red, green, blue);
                ABV_C* e = (x + k) % 3 == 0
                               ? static_cast<ABV_C*>(ABV_id::create(a.getPMR(), z, 0.4f, c, 5, x))
                               : ABV_C::create(a.getPMR(), z, z + 1, 0.5f, c, k + 1, ~0u, 1.0f, z);
                classes.insert(PlainLineClassKey(e->classID().first, e->classID().second));
                a.insert(a.getPixelInfo(x, y), e);
            }
    std::vector<std::vector<char>> lines(static_cast<size_t>(h));
    size_t bytes = 0;
    for (long y = 0; y < h; ++y)
    {
        lines[size_t(y)].resize(size_t(a.sizeOfHLine(y)));
        bytes += lines[size_t(y)].size();
    }
    A_Buffer host(w, h);
    host.initCaches();
    std::vector<PlainLineRow> plain(size_t(h), PlainLineRow(static_cast<size_t>(w)));
    std::vector<char> repacked;
    for (long y = 0; y < h; ++y)
    {
        // The anchor's lines are ours, byte for byte.
        std::vector<char>& line = lines[size_t(y)];
        a.packHLine(y, line.data());
        repacked.assign(line.size(), 0);
        if (!PlainUnpackLine(line.data(), long(line.size()), plain[size_t(y)], classes) ||
            PlainPackLine(plain[size_t(y)], repacked.data()) != long(line.size()) ||
            repacked != line)
        {
            state.SkipWithError("the plain lists do not pack the A-buffer's lines");
            return;
        }
    }
    double tPack = 0, tUnpack = 0, tPlainPack = 0, tPlainUnpack = 0;
    bool unpacked = true;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        for (long y = 0; y < h; ++y)
            a.packHLine(y, lines[size_t(y)].data());
        auto t1 = std::chrono::steady_clock::now();
        for (long y = 0; y < h; ++y)
            host.unpackHLine(y, lines[size_t(y)].data(), long(lines[size_t(y)].size()));
        auto t2 = std::chrono::steady_clock::now();
        for (long y = 0; y < h; ++y)
            PlainPackLine(plain[size_t(y)], lines[size_t(y)].data());
        benchmark::DoNotOptimize(lines.data());
        auto t3 = std::chrono::steady_clock::now();
        for (long y = 0; y < h; ++y)
            unpacked &= PlainUnpackLine(lines[size_t(y)].data(), long(lines[size_t(y)].size()),
                                        plain[size_t(y)], classes);
        auto t4 = std::chrono::steady_clock::now();
        tPack += std::chrono::duration<double>(t1 - t0).count();
        tUnpack += std::chrono::duration<double>(t2 - t1).count();
        tPlainPack += std::chrono::duration<double>(t3 - t2).count();
        tPlainUnpack += std::chrono::duration<double>(t4 - t3).count();
    }
    if (!unpacked)
        state.SkipWithError("the plain lists refused a line");
    const double mb = double(bytes) * double(state.iterations()) / 1e6;
    state.counters["pack_MB_per_s"] = mb / tPack;
    state.counters["unpack_MB_per_s"] = mb / tUnpack;
    state.counters["plain_pack_MB_per_s"] = mb / tPlainPack;
    state.counters["plain_unpack_MB_per_s"] = mb / tPlainUnpack;
    state.counters["pack_vs_plain"] = tPlainPack / tPack;
    state.counters["unpack_vs_plain"] = tPlainUnpack / tUnpack;
}
BENCHMARK(BM_ABufferLineTransfer)->Unit(benchmark::kMillisecond);

void BM_ZBufferStream(benchmark::State& state)
{
    Z_Buffer z(512, 512);
    for (auto _ : state)
    {
        ompstream os;
        z.write(os);
        impstream is(os.buffer(), os.length());
        Z_Buffer back;
        back.read(is);
        benchmark::DoNotOptimize(back.GetDepth(3, 3));
    }
    state.SetBytesProcessed(state.iterations() * 512 * 512 * 7);
}
BENCHMARK(BM_ZBufferStream);

// --- A-buffer against a sorted fragment list that honours coverage masks ----------------

/// The anchor's fragment: the fields the A-buffer's samples are given.
struct NaiveFragment
{
    float zmin, zmax, opacity;
    GFColor color;
    uint32_t mask;
    int32_t surface;
    float area, depth;
};

constexpr int kSubsamples = 32;

/// The anchor: every fragment kept by value in a sorted vector per pixel,
/// resolved as a plain implementation resolves coverage masks: front to
/// back over groups of the 32 subsamples that every fragment so far covered
/// alike (a fragment splits a group it covers in part), each group's colour
/// and transmittance made "over" as one subsample's would be, a group shut
/// by an opaque fragment kept aside, over the buffer's fill, the groups
/// weighed by their subsamples.
struct NaiveBuffer
{
    std::vector<std::vector<NaiveFragment>> pixels;
    explicit NaiveBuffer(size_t n) : pixels(n) {}
    void insert(size_t i, const NaiveFragment& f)
    {
        std::vector<NaiveFragment>& v = pixels[i];
        v.insert(std::upper_bound(v.begin(), v.end(), f,
                                  [](const NaiveFragment& a, const NaiveFragment& b)
                                  { return a.zmin < b.zmin; }),
                 f);
    }
    GFColor resolve(size_t i, const GFColor& fill, float fillOpacity, float& opacity) const
    {
        struct Group
        {
            uint32_t mask;
            float r, g, b, t;
        };
        Group open[kSubsamples]; // disjoint, so never more than the subsamples
        int n = 1;
        open[0] = {~0u, 0.0f, 0.0f, 0.0f, 1.0f};
        float r = 0.0f, g = 0.0f, b = 0.0f, o = 0.0f; // the shut groups, weighed
        for (const NaiveFragment& f : pixels[i])
        {
            for (int k = 0, groups = n; k < groups; ++k)
            {
                Group& gk = open[k];
                const uint32_t in = gk.mask & f.mask;
                if (in == 0)
                    continue;
                if (in != gk.mask)
                {
                    open[n] = gk;
                    open[n++].mask = gk.mask & ~f.mask;
                    gk.mask = in;
                }
                const float a = f.opacity * gk.t;
                gk.r += f.color.red * a;
                gk.g += f.color.green * a;
                gk.b += f.color.blue * a;
                gk.t *= 1.0f - f.opacity;
            }
            if (f.opacity >= 1.0f)
            {
                for (int k = 0; k < n;)
                {
                    if (open[k].t == 0.0f)
                    {
                        const float w = float(ABE_BitCount(open[k].mask));
                        r += w * open[k].r;
                        g += w * open[k].g;
                        b += w * open[k].b;
                        o += w;
                        open[k] = open[--n];
                    }
                    else
                        ++k;
                }
            }
            if (n == 0)
                break;
        }
        for (int k = 0; k < n; ++k)
        {
            const Group& gk = open[k];
            const float w = float(ABE_BitCount(gk.mask));
            r += w * (gk.r + fill.red * gk.t);
            g += w * (gk.g + fill.green * gk.t);
            b += w * (gk.b + fill.blue * gk.t);
            o += w * (1.0f - gk.t * (1.0f - fillOpacity));
        }
        const float w = 1.0f / kSubsamples;
        opacity = o * w;
        return GFColor(r * w, g * w, b * w);
    }
    size_t bytes() const
    {
        size_t b = pixels.size() * sizeof(std::vector<NaiveFragment>);
        for (const auto& v : pixels)
            b += v.capacity() * sizeof(NaiveFragment);
        return b;
    }
};

struct Fragment
{
    size_t pixel;
    NaiveFragment f;
};

/// `depth` layers over the picture, each drawn in raster order as a
/// renderer draws, at random depths: a quarter of the fragments opaque and
/// covering, the rest translucent with partial masks, each fragment's area
/// its mask's share. The fragments are thin (no two interpenetrate), as a
/// sorted list assumes.
std::vector<Fragment> MakeFragments(int w, int h, int depth, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> z(1.0f, 100.0f), u(0.0f, 1.0f);
    std::vector<Fragment> out;
    for (int i = 0; i < depth; ++i)
        for (int p = 0; p < w * h; ++p)
        {
            const bool opaque = rng() % 4 == 0;
            const float zmin = z(rng);
            const float opacity = opaque ? 1.0f : 0.3f + 0.5f * u(rng);
            // Blue drawn first, one a statement: arguments have no order.
            const float blue = u(rng), green = u(rng), red = u(rng);
            const GFColor color(red, green, blue);
            const uint32_t mask = opaque ? ~0u : uint32_t(rng());
            out.push_back({size_t(p),
                           {zmin, zmin, opacity, color, mask, i + 1,
                            float(ABE_BitCount(mask)) / kSubsamples, zmin}});
        }
    return out;
}

/// The calling thread's processor time: the machine's other load does not
/// count.
struct ThreadClock
{
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<ThreadClock, duration>;
    static time_point now()
    {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(int64_t(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

double Seconds(ThreadClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

/// Inserts and resolves per pixel at a depth complexity, beside the sorted
/// list; ratios above 1 favour the A-buffer. The same work: both take the
/// same fragments in the same order and resolve them to the same colours
/// over the same coverage masks, each by groups of the subsamples that the
/// masks cover alike (the A-buffer's parts of the mask, the list's groups),
/// which is checked before the timing.
void BM_ABufferDepthComplexity(benchmark::State& state)
{
    const int w = 64, h = 64, depth = int(state.range(0));
    const std::vector<Fragment> frags = MakeFragments(w, h, depth, 5);
    A_Buffer buffer(w, h);
    buffer.initCaches();
    NaiveBuffer naive(size_t(w * h));
    double tA = 0, tN = 0, rA = 0, rN = 0;
    size_t bytesA = 0, bytesN = 0;
    float sink = 0;
    using clock = ThreadClock;
    auto insertA = [&]
    {
        const auto t = clock::now();
        for (const Fragment& f : frags)
        {
            ABV_C* e = ABV_C::create(buffer.getPMR(), f.f.zmin, f.f.zmax, f.f.opacity, f.f.color,
                                     f.f.surface, f.f.mask, f.f.area, f.f.depth);
            buffer.insert(buffer.getPixelInfo(long(f.pixel % w), long(f.pixel / w)), e);
        }
        tA += Seconds(clock::now() - t);
    };
    auto insertN = [&]
    {
        const auto t = clock::now();
        for (const Fragment& f : frags)
            naive.insert(f.pixel, f.f);
        tN += Seconds(clock::now() - t);
    };
    {
        // The anchor's colours are ours: one filling of each, compared.
        insertA();
        insertN();
        float worst = 0.0f;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x)
            {
                float oA, oN;
                const GFColor a = buffer.Look(buffer.getPixelInfo(x, y), x, y, oA);
                const GFColor n = naive.resolve(size_t(y * w + x), buffer.getFillColor(),
                                                buffer.getFillOpacity(), oN);
                for (float d : {a.red - n.red, a.green - n.green, a.blue - n.blue, oA - oN})
                    worst = std::max(worst, std::fabs(d));
            }
        state.counters["max_colour_difference"] = worst;
        if (!(worst <= 1e-4f))
        {
            state.SkipWithError("the sorted list resolves to other colours than the A-buffer");
            return;
        }
        tA = tN = 0;
    }
    bool aFirst = true;
    for (auto _ : state)
    {
        // Both start from empty lists, as a rendering does, and take turns
        // at going first, so that neither inherits the caches' state.
        buffer.FillDepth(Z_Buffer::EmptyDepth);
        naive = NaiveBuffer(size_t(w * h));
        if (aFirst)
        {
            insertA();
            insertN();
        }
        else
        {
            insertN();
            insertA();
        }
        aFirst = !aFirst;
        auto t2 = clock::now();
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x)
            {
                float o;
                sink += buffer.Look(buffer.getPixelInfo(x, y), x, y, o).red;
            }
        auto t3 = clock::now();
        const GFColor fill = buffer.getFillColor();
        const float fillOpacity = buffer.getFillOpacity();
        for (size_t i = 0; i < size_t(w * h); ++i)
        {
            float o;
            sink += naive.resolve(i, fill, fillOpacity, o).red;
        }
        auto t4 = clock::now();
        rA += Seconds(t3 - t2);
        rN += Seconds(t4 - t3);
        size_t b = sizeof(pixelInfo) * size_t(w * h);
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x)
            {
                const pixelInfo* p = buffer.getPixelInfo(x, y);
                b += size_t(p->allocated) * sizeof(ABV_C*) + size_t(p->count) * sizeof(ABV_C);
            }
        bytesA = b;
        bytesN = naive.bytes();
    }
    benchmark::DoNotOptimize(sink);
    const double n = double(frags.size()) * double(state.iterations());
    const double pixels = double(w * h) * double(state.iterations());
    state.counters["abuf_inserts_per_s"] = n / tA;
    state.counters["naive_inserts_per_s"] = n / tN;
    state.counters["insert_ratio"] = tN / tA;
    state.counters["abuf_bytes_per_pixel"] = double(bytesA) / (w * h);
    state.counters["naive_bytes_per_pixel"] = double(bytesN) / (w * h);
    state.counters["abuf_resolve_ns_per_pixel"] = rA / pixels * 1e9;
    state.counters["naive_resolve_ns_per_pixel"] = rN / pixels * 1e9;
    state.counters["resolve_ratio"] = rN / rA;
}
BENCHMARK(BM_ABufferDepthComplexity)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);

/// Thousands of translucent surfaces on one pixel (grass, leaves, spray),
/// inserted in depth order front to back, back to front and at random,
/// beside the anchor: the same fragments kept by value in one sorted vector
/// (`NaiveBuffer::insert`). The same work: no two fragments share a surface
/// or touch and none is opaque, so the A-buffer glues, hides and cuts
/// nothing and holds the anchor's list, which is checked; the time per
/// insert stays flat as the count grows when insertion is linear.
void BM_ABufferSurfacesOnOnePixel(benchmark::State& state)
{
    const int n = int(state.range(0)), order = int(state.range(1));
    std::vector<int> depths(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        depths[size_t(i)] = order == 1 ? n - i : i;
    if (order == 2)
        std::shuffle(depths.begin(), depths.end(), std::mt19937(11));
    std::vector<NaiveFragment> frags;
    for (int i = 0; i < n; ++i)
    {
        const float z = float(depths[size_t(i)]);
        frags.push_back({z + 0.25f, z + 0.5f, 0.3f, GFColor(0.5f, 0.25f, float(i & 255) / 255), ~0u,
                         i + 1, 1.0f, z + 0.25f});
    }
    using clock = ThreadClock;
    double tA = 0, tN = 0;
    bool same = true;
    for (auto _ : state)
    {
        A_Buffer buffer(1, 1);
        buffer.initCaches();
        pixelInfo* p = buffer.getPixelInfo(0, 0);
        NaiveBuffer naive(1);
        const auto t0 = clock::now();
        for (const NaiveFragment& f : frags)
            buffer.insert(p, ABV_C::create(buffer.getPMR(), f.zmin, f.zmax, f.opacity, f.color,
                                           f.surface, f.mask, f.area, f.depth));
        const auto t1 = clock::now();
        for (const NaiveFragment& f : frags)
            naive.insert(0, f);
        const auto t2 = clock::now();
        tA += Seconds(t1 - t0);
        tN += Seconds(t2 - t1);
        same = same && p->count == n;
        for (short k = 0; same && k < p->count; ++k)
            same = p->elements[k]->surf_id == naive.pixels[0][size_t(k)].surface;
        benchmark::DoNotOptimize(naive.pixels[0].data());
    }
    if (!same)
        state.SkipWithError("the A-buffer's list is not the sorted vector's");
    const double inserts = double(n) * double(state.iterations());
    state.counters["abuf_ns_per_insert"] = tA / inserts * 1e9;
    state.counters["naive_ns_per_insert"] = tN / inserts * 1e9;
    state.counters["insert_ratio"] = tN / tA;
}
BENCHMARK(BM_ABufferSurfacesOnOnePixel)
    ->ArgNames({"surfaces", "order"})
    ->ArgsProduct({{1000, 8000, 32000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

/// A pixel of twenty interpenetrating translucent elements against one of
/// twenty separate ones (the anchor); the argument is the depth to which
/// pairs are blended in both orders (4 is the default bound).
void BM_ABufferInterpenetratingPixel(benchmark::State& state)
{
    const short saved = A_Buffer::getPairBlendDepth();
    A_Buffer::setPairBlendDepth(short(state.range(0)));
    A_Buffer tangled(1, 1), separate(1, 1);
    tangled.initCaches();
    separate.initCaches();
    for (int i = 0; i < 20; ++i)
    {
        const GFColor c(float(i % 3 == 0), float(i % 3 == 1), float(i % 3 == 2));
        tangled.insert(tangled.getPixelInfo(0, 0),
                       ABV_C::create(tangled.getPMR(), i * 0.1f, 10.0f - i * 0.05f, 0.3f, c, i + 1,
                                     ~0u, 1.0f, i * 0.1f));
        separate.insert(separate.getPixelInfo(0, 0),
                        ABV_C::create(separate.getPMR(), float(i), i + 0.5f, 0.3f, c, i + 1, ~0u,
                                      1.0f, float(i)));
    }
    using clock = ThreadClock;
    double tT = 0, tS = 0;
    float sink = 0;
    for (auto _ : state)
    {
        float o;
        auto t0 = clock::now();
        sink += tangled.Look(tangled.getPixelInfo(0, 0), 0, 0, o).red;
        auto t1 = clock::now();
        for (int k = 0; k < 16; ++k)
            sink += separate.Look(separate.getPixelInfo(0, 0), 0, 0, o).red;
        auto t2 = clock::now();
        tT += Seconds(t1 - t0);
        tS += Seconds(t2 - t1) / 16;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["tangled_us"] = tT / double(state.iterations()) * 1e6;
    state.counters["separate_us"] = tS / double(state.iterations()) * 1e6;
    state.counters["cost_ratio"] = tT / tS;
    A_Buffer::setPairBlendDepth(saved);
}
BENCHMARK(BM_ABufferInterpenetratingPixel)->Arg(4)->Arg(8)->Arg(12)->Unit(benchmark::kMicrosecond);
} // namespace
// main: GLComparisonBenchmarks.cpp
