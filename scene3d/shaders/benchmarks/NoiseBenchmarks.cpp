// Noise samples per second beside libnoise's Perlin module (when installed)
// and a scalar improved-Perlin loop written here, with equal octave counts;
// and the sky at 1920 x 1080 on one and on all cores.
#include "image/PixelMap.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "scene3d/shaders/NoisyEffects.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/viewbase/GForkRendering.h"

#include <benchmark/benchmark.h>

#ifdef MRV_HAVE_LIBNOISE
#include <libnoise/noise.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
// A steady clock does not jump when the system time is adjusted, so differences of two calls are
// valid durations in seconds.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Ken Perlin's improved noise (2002), scalar, with a fixed permutation.
class ImprovedPerlin
{
public:
    // The fixed seed gives the same table on each run of a build, which keeps timings comparable.
    ImprovedPerlin()
    {
        std::mt19937 gen(1);
        for (int i = 0; i < 256; ++i)
            m_p[i] = i;
        std::shuffle(m_p, m_p + 256, gen);
        // The second copy saves wrapping during look-ups: a table value plus a cell number reaches
        // 255 + 255 = 510, and the neighbour beside it 511.
        for (int i = 0; i < 256; ++i)
            m_p[256 + i] = m_p[i];
    }
    double noise(double x, double y, double z) const
    {
        // Floor and mask also work below zero: -0.3 lies in cell -1, which becomes 255, with a
        // fraction of 0.7 left by the subtraction below. The pattern repeats every 256 cells.
        const int X = int(std::floor(x)) & 255, Y = int(std::floor(y)) & 255,
                  Z = int(std::floor(z)) & 255;
        x -= std::floor(x);
        y -= std::floor(y);
        z -= std::floor(z);
        const double u = fade(x), v = fade(y), w = fade(z);
        // Hashes the cell's corners one axis at a time. A and B belong to the two x sides, the
        // second letter picks the y side, and adding 1 at the look-up picks the far z side.
        const int A = m_p[X] + Y, AA = m_p[A] + Z, AB = m_p[A + 1] + Z;
        const int B = m_p[X + 1] + Y, BA = m_p[B] + Z, BB = m_p[B + 1] + Z;
        // Blends eight corner values along x, then y, then z. Each gradient gets the offset from
        // its own corner, hence the x - 1, y - 1 and z - 1. At whole-number points the result is
        // 0.
        return lerp(
            w,
            lerp(v, lerp(u, grad(m_p[AA], x, y, z), grad(m_p[BA], x - 1, y, z)),
                 lerp(u, grad(m_p[AB], x, y - 1, z), grad(m_p[BB], x - 1, y - 1, z))),
            lerp(v, lerp(u, grad(m_p[AA + 1], x, y, z - 1), grad(m_p[BA + 1], x - 1, y, z - 1)),
                 lerp(u, grad(m_p[AB + 1], x, y - 1, z - 1),
                      grad(m_p[BB + 1], x - 1, y - 1, z - 1))));
    }
    // The planar form needs two hash steps and four corners instead of three and eight, so it is
    // timed as a true 2-D noise rather than a slice of the 3-D one.
    double noise(double x, double y) const
    {
        const int X = int(std::floor(x)) & 255, Y = int(std::floor(y)) & 255;
        x -= std::floor(x);
        y -= std::floor(y);
        const double u = fade(x), v = fade(y);
        const int A = m_p[X] + Y, B = m_p[X + 1] + Y;
        return lerp(v, lerp(u, grad2(m_p[A], x, y), grad2(m_p[B], x - 1, y)),
                    lerp(u, grad2(m_p[A + 1], x, y - 1), grad2(m_p[B + 1], x - 1, y - 1)));
    }
    // The number of coordinates passed selects the 2-D or 3-D noise. Frequency doubles while
    // amplitude halves: three octaves give noise(p) + noise(2p)/2 + noise(4p)/4, and n = 0 gives
    // 0.
    template <class... P> double octaves(int n, P... p) const
    {
        double sum = 0, f = 1;
        for (int k = 0; k < n; ++k, f *= 2)
            sum += noise((p * f)...) / f;
        return sum;
    }

private:
    // Has zero slope at 0 and 1, so neighbouring cells join smoothly; 0.25 maps to about 0.104 and
    // 0.5 to 0.5.
    static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static double lerp(double t, double a, double b) { return a + t * (b - a); }
    // The low four hash bits choose two of the three offsets and their signs, which amounts to a
    // dot product without multiplications. A hash of 5 gives -x + z.
    static double grad(int hash, double x, double y, double z)
    {
        const int h = hash & 15;
        const double u = h < 8 ? x : y, v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
        return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
    }
    // Three hash bits choose among eight directions, with one axis weighted double. A hash of 5
    // gives -y + 2x.
    static double grad2(int hash, double x, double y)
    {
        const int h = hash & 7;
        const double u = h < 4 ? x : y, v = h < 4 ? y : x;
        return ((h & 1) ? -u : u) + ((h & 2) ? -2.0 * v : 2.0 * v);
    }
    int m_p[512];
};

// A fixed seed hands the same points to each noise under test; the range includes negative
// coordinates, so the floor handling is exercised too.
std::vector<Vector3D> Points(size_t n)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> c(-100.0, 100.0);
    std::vector<Vector3D> p(n);
    for (auto& v : p)
    {
        // Drawn from the last coordinate to the first, one a statement.
        const double z = c(gen), y = c(gen), x = c(gen);
        // Drawing inside the constructor call would leave the order of the three draws to the
        // compiler, as argument evaluation order is unspecified.
        v = Vector3D(x, y, z);
    }
    return p;
}

/// Samples per second of ours (fractal sum) beside the anchors: range(0)
/// the dimension, range(1) the octaves.
void BM_Noise(benchmark::State& state)
{
    const int dim = int(state.range(0));
    const unsigned n = unsigned(state.range(1));
    // Static, so the 65536 points and the table are built once, outside the timed sections, and
    // shared by the runs with other arguments.
    static const std::vector<Vector3D> points = Points(1 << 16);
    static const ImprovedPerlin improved;
#ifdef MRV_HAVE_LIBNOISE
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(int(n));
    perlin.SetNoiseQuality(noise::QUALITY_STD);
#endif
    // Each noise has its own total, because the time the framework reports covers all the loops
    // together. The sums go into sink so that the loops have a result that is used.
    double tOurs = 0, tImproved = 0, tLib = 0, sink = 0;
    for (auto _ : state)
    {
        // The contenders take turns within one iteration, so a slow spell of the machine tends to
        // touch them alike. The dimension is tested outside the loops to keep that branch out of
        // the timing.
        double a = Now();
        if (dim == 2)
            for (const Vector3D& p : points)
                sink += NoisyEffects::fractal(Vector2D(p.x, p.y), n);
        else
            for (const Vector3D& p : points)
                sink += NoisyEffects::fractal(p, n);
        tOurs += Now() - a;
        a = Now();
        if (dim == 2)
            for (const Vector3D& p : points)
                sink += improved.octaves(int(n), p.x, p.y);
        else
            for (const Vector3D& p : points)
                sink += improved.octaves(int(n), p.x, p.y, p.z);
        tImproved += Now() - a;
#ifdef MRV_HAVE_LIBNOISE
        a = Now();
        for (const Vector3D& p : points)
            sink += perlin.GetValue(p.x, p.y, dim == 2 ? 0.0 : p.z);
        tLib += Now() - a;
#endif
    }
    benchmark::DoNotOptimize(sink);
    // With four iterations this is 65536 * 4 = 262144 samples for each contender.
    const double samples = double(points.size()) * double(state.iterations());
    state.counters["samples_per_s"] = samples / tOurs;
    // Time of the other over time of ours, so a value above 1 means ours is faster: 30 ms against
    // 10 ms gives 3.
    state.counters["ours_vs_improved_perlin"] = tImproved / tOurs;
#ifdef MRV_HAVE_LIBNOISE
    state.counters["ours_vs_libnoise"] = tLib / tOurs;
    if (dim == 2)
        state.SetLabel("libnoise has no 2-D noise: its 3-D Perlin at z = 0");
#else
    (void)tLib;
    state.SetLabel("libnoise not installed: no libnoise anchor");
#endif
}

class PlainRenderer : public GRenderer
{
};

ProjectorInfo SkyView(int w, int h)
{
    // Unit vectors at right angles, tilted 0.3 radians up from the horizontal y axis.
    const Vector3D dir(0, std::cos(0.3), std::sin(0.3)), up(0, -std::sin(0.3), std::cos(0.3));
    // Half the window height, about 0.483. At 1920 x 1080 the window is about 1.72 by 0.97;
    // multiplying by w before dividing by h keeps the aspect ratio in floating point.
    const double half = std::tan(0.45);
    GViewportInfo v(
        GViewportPlaneInfo(Vector3D(0, 0, 2) + dir, dir * -1.0, up),
        GViewportWindowInfo(Vector2D(-half * w / h, -half), Vector2D(2 * half * w / h, 2 * half)),
        1, 1.0f);
    return ProjectorInfo(v, GPoint(w, h));
}

/// Seconds for one picture drawn by `threads` strips.
double DrawSky(NewSkyWithClouds& sky, PixelMap& map, int threads)
{
    // The map passed in supplies only the picture size; the strips draw into maps of their own,
    // which are not put together afterwards.
    const ProjectorInfo whole = SkyView(map.get_width(), map.get_height());
    // One thread's private renderer, pixels and output. Members are destroyed in reverse order, so
    // the output goes before the map it was built on, and the renderer goes last.
    struct Strip
    {
        PlainRenderer r;
        std::unique_ptr<PixelMap> map;
        std::unique_ptr<GRendererPixelMapInputOutput> io;
    };
    std::vector<std::unique_ptr<Strip>> strips;
    for (int i = 0; i < threads; ++i)
    {
        int start, width;
        GForkRendering::StripOf(whole.getXResolution(), threads, i, start, width);
        auto s = std::make_unique<Strip>();
        s->map = std::make_unique<PixelMap>(width, whole.getYResolution());
        s->io = std::make_unique<GRendererPixelMapInputOutput>(*s->map, false);
        s->r.setProjectorInfo(GForkRendering::StripInfo(whole, start, width));
        // The renderer itself covers a strip, but both full viewports get the whole picture, which
        // tells it where the strip lies.
        s->r.set_full_projector_info(whole, GRenderer::PictureViewport);
        s->r.set_full_projector_info(whole, GRenderer::FullViewport);
        s->r.setIO(s->io.get(), false);
        strips.push_back(std::move(s));
    }
    // The clock starts after the strips are set up, so allocation is left out, while starting and
    // joining the threads is counted.
    const double a = Now();
    std::vector<std::thread> pool;
    // Capturing s by reference is sound here: it names the element in the vector, which outlives
    // the loop step and is not resized while the threads run.
    for (auto& s : strips)
        pool.emplace_back([&sky, &s] { sky.draw(s->r, RendererType::SoftwarePixel); });
    for (auto& t : pool)
        t.join();
    const double t = Now() - a;
    // The renderers outlive their outputs during destruction, so they let go of them first.
    for (auto& s : strips)
        s->r.setIO(nullptr, false);
    return t;
}

/// range(0): 0 gradient, 1 with stars, 2 with clouds; range(1): threads
/// (0 for all cores).
void BM_Sky(benchmark::State& state)
{
    const int layer = int(state.range(0));
    // hardware_concurrency may return 0 when the count is unknown; the maximum then leaves one
    // thread.
    const int threads = state.range(1) ? int(state.range(1))
                                       : int(std::max(1u, std::thread::hardware_concurrency()));
    const int W = 1920, H = 1080;
    NewSkyWithClouds sky(1000.0f, 90.0f);
    // The layers build up: 2 draws stars as well as clouds.
    sky.setStarsDrawState(layer >= 1);
    sky.set_draw_clouds_state(layer == 2);
    PixelMap map(W, H);
    double t = 0;
    for (auto _ : state)
        t += DrawSky(sky, map, threads);
    state.counters["threads"] = threads;
    // Uses the sum of DrawSky's own times, not the framework's. Two pictures of 2.07 megapixels in
    // 0.5 s give about 8.3.
    state.counters["megapixels_per_s"] = double(W) * H * double(state.iterations()) / t / 1e6;
    if (layer == 2)
    {
        // The clouds' share beside three 2-D noise evaluations per pixel,
        // on as many threads.
        sky.set_draw_clouds_state(false);
        sky.setStarsDrawState(false);
        const double base = DrawSky(sky, map, threads);
        std::vector<std::thread> pool;
        std::vector<double> sums(size_t(threads), 0.0);
        const double a = Now();
        // The index is captured by value because the loop changes i while earlier threads may
        // still be starting.
        for (int i = 0; i < threads; ++i)
            pool.emplace_back(
                [&, i]
                {
                    int start, width;
                    GForkRendering::StripOf(W, threads, i, start, width);
                    double s = 0;
                    for (int y = 0; y < H; ++y)
                        for (int x = start; x < start + width; ++x)
                            for (int k = 0; k < 3; ++k)
                                s += NoisyEffects::noise(Vector2D(x * 0.013 + k, y * 0.017));
                    // Each thread adds up in a local and writes its own slot once, so the threads
                    // neither race nor contend for a cache line in the inner loop.
                    sums[size_t(i)] = s;
                });
        for (auto& th : pool)
            th.join();
        const double noise3 = Now() - a;
        // Keeps the sums in use, so that the noise loop cannot be dropped as dead work.
        benchmark::DoNotOptimize(sums);
        state.counters["clouds_vs_3_noises"] = (t / double(state.iterations()) - base) / noise3;
    }
}
} // namespace

// Six runs, both dimensions with 1, 3 and 6 octaves, at a fixed iteration count instead of one the
// framework picks.
BENCHMARK(BM_Noise)
    ->ArgsProduct({{2, 3}, {1, 3, 6}})
    ->ArgNames({"dim", "octaves"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
// Six runs, each layer on one thread and then on all cores, where the argument 0 stands for the
// latter.
BENCHMARK(BM_Sky)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->ArgNames({"layer", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
