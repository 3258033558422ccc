// The value noise beside libnoise's value noise, the planar cracks and the
// compound material beside plain loops doing the same work, the ripple
// slope and caustics beside libnoise calls of as many lattice layers, and
// the bumping and the caustics shader beside the calls they make; each on
// one thread and on all, each printing its ratio.
#include "plugins/Patterna/Caustics.h"
#include "plugins/Patterna/CompoundMaterial.h"
#include "plugins/Patterna/Indicators.h"
#include "plugins/Patterna/PlanarCracks.h"
#include "plugins/Patterna/SharpRipples.h"
#include "plugins/Patterna/ValueNoise.h"

#include "math/Math.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/NoisyEffects.h"
#include "scene3d/shaders/StockShaders.h"

#include <benchmark/benchmark.h>
#include <libnoise/module/perlin.h>
#include <libnoise/noisegen.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// The points are built once, inside a static initialiser, and then only read, so worker threads
// share them without a lock. The benchmarks call this before starting a clock, because otherwise
// the first timed pass would also pay for a million draws.
const std::vector<Vector2D>& Points()
{
    static const std::vector<Vector2D> points = []
    {
        std::vector<Vector2D> p;
        // A fixed seed gives the two sides of each ratio, and each run of the program, the same
        // points.
        Math::SetRand(12345);
        for (int i = 0; i < 1000000; ++i)
        {
            // y drawn before x, one a statement: arguments have no order.
            const double y = Math::Rand(500.0), x = Math::Rand(500.0);
            p.emplace_back(x, y);
        }
        return p;
    }();
    return points;
}

int Cores()
{
    // hardware_concurrency may return 0 when the count is unknown; the floor of 1 keeps Timed from
    // dividing by zero.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

/// The shortest of the times seen: the least disturbed by other load.
void Least(double& best, double t)
{
    // A best of 0.0 means that no time has been taken yet, so callers must start from zero. Times
    // of 5, 3 and 4 leave 5, 3 and 3.
    best = best > 0.0 ? std::min(best, t) : t;
}

/// Wall time of `work(begin, end)` over n items split among threads.
template <class Work> double Timed(int threads, size_t n, Work work)
{
    // Each thread writes only its own slot, so the results need no lock. The vector keeps its size
    // while the threads run.
    std::vector<double> sinks(size_t(threads), 0.0);
    // The clock runs from before the first thread starts until the last has joined, so thread
    // start-up counts on both sides of a ratio.
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(
            [&, t]
            {
                // Neighbouring ranges share a bound, so no item is lost or done twice when n does
                // not divide evenly. With n = 10 and 3 threads they are 0 to 3, 3 to 6 and 6 to
                // 10. The lambda copies t because the loop goes on changing it.
                const size_t b = n * size_t(t) / size_t(threads),
                             e = n * size_t(t + 1) / size_t(threads);
                sinks[size_t(t)] = work(b, e);
            });
    // The threads hold references to locals of this function, so all must be joined before it
    // returns.
    for (auto& th : pool)
        th.join();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Without a visible use of the sums the compiler could drop the work that was timed.
    benchmark::DoNotOptimize(sinks.data());
    return s;
}

// The anchor for the noise: one three-dimensional call per point at z = 0 with seed 7, the seed
// NoiseOver passes too. Returning the sum keeps the calls alive.
double LibnoiseOver(size_t b, size_t e)
{
    const auto& p = Points();
    double sum = 0.0;
    for (size_t i = b; i < e; ++i)
        sum += noise::ValueCoherentNoise3D(p[i].x, p[i].y, 0.0, 7, noise::QUALITY_STD);
    return sum;
}

// The order matters. BM_ValueNoise counts two lattices for each form from TwoLayerValue on, so a
// new single-lattice form must stand before it.
enum NoiseForm
{
    LatticeValue,
    LatticeValueAndGrad,
    TwoLayerValue,
    DriftingValueAndGrad,
};

// The form is chosen inside the loop, so that small switch is part of the time measured for each
// point.
double NoiseOver(NoiseForm form, size_t b, size_t e)
{
    const auto& p = Points();
    double sum = 0.0, v;
    Vector2D g;
    for (size_t i = b; i < e; ++i)
        switch (form)
        {
        case LatticeValue:
            sum += LatticeVNoise2D::value(p[i].x, p[i].y, 7, 1.0);
            break;
        case LatticeValueAndGrad:
            LatticeVNoise2D::get_value_and_grad(p[i].x, p[i].y, 7, v, g, 1.0);
            // Adding a gradient component as well as the value gives the gradient a use, so its
            // computation cannot simply be left out.
            sum += v + g.x;
            break;
        case TwoLayerValue:
            sum += VNoise2D::value(p[i].x, p[i].y, 7, 1.0);
            break;
        case DriftingValueAndGrad:
            VNoise2D::get_value_and_grad(0.5, p[i].x, p[i].y, 7, v, g, 1.0);
            sum += v + g.x;
            break;
        }
    return sum;
}

// Compares one noise form with libnoise, by the shortest pass of each. The first argument picks
// the form, the second one thread or all cores.
void BM_ValueNoise(benchmark::State& state)
{
    Points(); // made before anything is timed
    const auto form = NoiseForm(state.range(0));
    const int threads = state.range(1) ? Cores() : 1;
    // The anchor evaluates one lattice per point, so its time is multiplied by the number of
    // lattices in the form. If a two-layer form takes 20 ms and the anchor 10 ms, the ratio is 10
    // * 2 / 20 = 1, equal speed per lattice.
    const double lattices = form >= TwoLayerValue ? 2.0 : 1.0;
    const size_t n = Points().size();
    double ours = 0.0, anchor = 0.0;
    for (auto _ : state)
    {
        // Both sides are timed within the same iteration, so a slow change in the machine's load
        // touches both.
        Least(ours,
              Timed(threads, n, [form](size_t b, size_t e) { return NoiseOver(form, b, e); }));
        Least(anchor, Timed(threads, n, LibnoiseOver));
    }
    state.counters["threads"] = threads;
    state.counters["ratio_per_lattice_to_libnoise"] = anchor * lattices / ours;
}
// Four forms by two thread settings make eight runs. Real time is asked for because the work runs
// on threads of Timed's own, whose CPU time the main thread's clock would miss.
BENCHMARK(BM_ValueNoise)
    ->ArgsProduct({{LatticeValue, LatticeValueAndGrad, TwoLayerValue, DriftingValueAndGrad},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// Overrides nothing; it only supplies the renderer that doit asks for. Each worker range makes its
// own, so the threads share none.
class PlainRenderer : public GRenderer
{
};

// Far fewer samples than there are points, since each may visit every plane: 20000 samples over
// 450 planes are 9 million visits, and PlainCracks goes through the planes twice. It must not
// exceed the size of Points(), which is indexed without a check.
constexpr size_t CrackSamples = 20000;

/// What the cracks compute, written as a loop over the same planes.
double PlainCracks(const CrackPlaneSet& set, const Fractalizer3D& fr, double fading,
                   double amplitude, long seed, size_t b, size_t e)
{
    const auto& pts = Points();
    const auto& planes = set.planes();
    double sum = 0.0;
    for (size_t i = b; i < e; ++i)
    {
        // The third coordinate is x - y, so the samples lie on a slanted plane rather than at one
        // height. TextureCracks builds the same position, and the two must stay alike.
        const Vector3D q(pts[i].x, pts[i].y, pts[i].x - pts[i].y);
        const double sc = fr.get_scale();
        const unsigned k = unsigned(fr.get_details());
        // Each coordinate is displaced by a fractal of the other two, and the planes are then
        // measured from the displaced point p.
        const Vector3D p = q + Vector3D(NoisyEffects::fractal(Vector2D(sc * q.y, sc * q.z), k),
                                        NoisyEffects::fractal(Vector2D(sc * q.z, sc * q.x), k),
                                        NoisyEffects::fractal(Vector2D(sc * q.x, sc * q.y), k)) *
                                   fr.get_amplitude();
        double f = 1.0, gx = 0, gy = 0, gz = 0;
        for (const CrackPlane& c : planes)
        {
            // The factor is smallest on the plane and nears 1 away from it. With a = 0.3 and b =
            // 0.1 it is 0.1 / 0.4 = 0.25 on the plane, and 10 / 10.3, about 0.97, where the
            // distance term is 9.9. The factors of all planes multiply.
            const double x = std::fabs(c.nx * p.x + c.ny * p.y + c.nz * p.z - c.d) + c.b;
            f *= x / (x + c.a);
        }
        // The seed is set again for each point and one number drawn for each plane in list order,
        // so a reseed and a full set of draws belong to the cost of a sample.
        Math::SetRand(seed);
        for (const CrackPlane& c : planes)
        {
            const double d = c.nx * p.x + c.ny * p.y + c.nz * p.z - c.d;
            const double r = Math::Rand();
            // The sign turns with the side of the plane, so the slopes on its two sides oppose
            // each other. The 0.1 keeps the divisor above zero on the plane itself, where g is r /
            // 0.1, ten times r.
            const double g = (d > 0 ? -r : r) / (c.s * d * d + 0.1);
            gx += g * c.nx;
            gy += g * c.ny;
            gz += g * c.nz;
        }
        // Fading blends between no darkening and the full product: 0 gives 1.0 and 1 gives f.
        const double shade = 1.0 + (f - 1.0) * fading;
        const Vector3D n = (Vector3D(0, 0, 1) - Vector3D(gx, gy, gz) * amplitude).normalized();
        sum += shade + n.x;
    }
    return sum;
}

// Runs the texture itself over the samples of PlainCracks. All threads call doit on the one
// texture t, while the renderer and the surface record belong to each range.
double TextureCracks(PlanarCracksTexture& t, size_t b, size_t e)
{
    PlainRenderer r;
    const auto& pts = Points();
    double sum = 0.0;
    SurfaceLocalParameters s;
    for (size_t i = b; i < e; ++i)
    {
        // The fields are set afresh for each sample, since the colour and the normal are also
        // where the result is read from; otherwise one sample would start from the last one's
        // output.
        s.position = Vector3D(pts[i].x, pts[i].y, pts[i].x - pts[i].y);
        s.normal = Vector3D(0, 0, 1);
        s.output.color = GFColor(1, 1, 1);
        t.doit(s, r);
        sum += s.output.color.red + s.normal.x;
    }
    return sum;
}

// Times the texture and the plain loop at two plane counts, to show the cost per sample and how it
// grows with the number of planes.
void BM_PlanarCracks(benchmark::State& state)
{
    Points(); // made before anything is timed
    const int threads = state.range(0) ? Cores() : 1;
    // These are totals over the iterations, added with +=, not shortest times as in the noise
    // benchmark. The ratios are therefore ratios of sums.
    double ours[2] = {0, 0}, anchor[2] = {0, 0};
    const long counts[2] = {45, 450};
    for (auto _ : state)
        for (int c = 0; c < 2; ++c)
        {
            PlanarCracksTexture t;
            t.set_count(counts[c]);
            // The loop's planes are generated from the texture's own seed, size, crack width and
            // origin, so both sides work from the same settings. This set-up lies outside the
            // timed calls.
            CrackPlaneSet set;
            set.generate(counts[c], t.get_seed(), t.get_size(), t.get_crack_width(),
                         t.get_origin());
            ours[c] += Timed(threads, CrackSamples,
                             [&t](size_t b, size_t e) { return TextureCracks(t, b, e); });
            anchor[c] += Timed(threads, CrackSamples,
                               [&](size_t b, size_t e)
                               {
                                   return PlainCracks(set, t.fractalizer(), t.get_fading(),
                                                      t.get_amplitude(), t.get_seed(), b, e);
                               });
        }
    state.counters["threads"] = threads;
    state.counters["ratio_to_loop_45"] = anchor[0] / ours[0];
    state.counters["ratio_to_loop_450"] = anchor[1] / ours[1];
    // There are ten times as many planes, so a value near 10 means that time grows in step with
    // the count, and a smaller one that it grows more slowly.
    state.counters["time_450_over_45"] = ours[1] / ours[0];
}
BENCHMARK(BM_PlanarCracks)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// Exactly the number of points that Points() makes; a larger value here would index past the end.
constexpr size_t MixSamples = 1000000;

// One compound material serves all threads. The colour goes back to white before each doit, so a
// sample never starts from the blend before it.
double Mixed(CompoundMaterial& m, size_t b, size_t e)
{
    PlainRenderer r;
    const auto& pts = Points();
    double sum = 0.0;
    SurfaceLocalParameters s;
    for (size_t i = b; i < e; ++i)
    {
        s.position = Vector3D(pts[i].x, pts[i].y, 0);
        s.normal = Vector3D(0, 0, 1);
        s.output.color = GFColor(1, 1, 1);
        m.doit(s, r);
        sum += s.output.color.red;
    }
    return sum;
}

/// The same selector and components on stack copies, blended.
double PlainMix(Shader& selector, Shader& a, Shader& bshader, size_t b, size_t e)
{
    PlainRenderer r;
    const auto& pts = Points();
    double sum = 0.0;
    SurfaceLocalParameters s;
    for (size_t i = b; i < e; ++i)
    {
        s.position = Vector3D(pts[i].x, pts[i].y, 0);
        s.normal = Vector3D(0, 0, 1);
        s.output.color = GFColor(1, 1, 1);
        // The selector writes into s, but only its colour is wanted, as a weight. Restoring the
        // copy gives the components the surface as it was before the selector ran.
        SurfaceLocalParameters saved = s;
        selector.doit(s, r);
        // The weight is the mean of the three channels: a selector colour of 0.2, 0.5, 0.8 gives h
        // = 0.5.
        const double h = (s.output.color.red + s.output.color.green + s.output.color.blue) / 3.0;
        s = saved;
        // Each component shades a copy of its own, so what a writes cannot reach b.
        SurfaceLocalParameters ca = s, cb = s;
        a.doit(ca, r);
        bshader.doit(cb, r);
        // h weighs a and 1 - h weighs b. At h = 0.25 the result is a quarter of a and three
        // quarters of b, and the fields below follow the same rule.
        s.output.color = cb.output.color * float(1 - h) + ca.output.color * float(h);
        s.output.opacity = float((1 - h) * cb.output.opacity + h * ca.output.opacity);
        s.normal = cb.normal * (1 - h) + ca.normal * h;
        s.position = cb.position * (1 - h) + ca.position * h;
        s.u = float((1 - h) * cb.u + h * ca.u);
        s.v = float((1 - h) * cb.v + h * ca.v);
        s.dPdu = cb.dPdu * (1 - h) + ca.dPdu * h;
        s.dPdv = cb.dPdv * (1 - h) + ca.dPdv * h;
        sum += s.output.color.red;
    }
    return sum;
}

// Times the material against PlainMix, which takes its selector and components from the same
// material, so the ratio concerns the mixing and not a difference in shaders.
void BM_CompoundMaterial(benchmark::State& state)
{
    Points(); // made before anything is timed
    const int threads = state.range(0) ? Cores() : 1;
    CompoundMaterial m;
    m.set_selector(new ConstantColorShader(RGB_Color(128, 128, 128)));
    m.set_component_a(new ConstantColorShader(RGB_Color(255, 0, 0)));
    // Pure red against pure blue makes the summed red channel depend on the weight given to
    // component a.
    m.set_component_b(new ConstantColorShader(RGB_Color(0, 0, 255)));
    double ours = 0, anchor = 0;
    for (auto _ : state)
    {
        ours += Timed(threads, MixSamples, [&m](size_t b, size_t e) { return Mixed(m, b, e); });
        anchor += Timed(threads, MixSamples,
                        [&m](size_t b, size_t e) {
                            return PlainMix(*m.get_selector(), *m.get_component_a(),
                                            *m.get_component_b(), b, e);
                        });
    }
    state.counters["threads"] = threads;
    state.counters["ratio_to_loop"] = anchor / ours;
}
BENCHMARK(BM_CompoundMaterial)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
// ---------------------------------------------------------------- ripples

constexpr size_t RippleSamples = 100000;

/// The points in the ripples' scale: a few hundred wave lengths.
Vector2D RipplePoint(size_t i)
{
    const Vector2D& p = Points()[i];
    // A coordinate of 250 becomes 0.5. LibnoiseCalls multiplies x by 333 again, which puts that
    // point at 166.5 lattice cells.
    return Vector2D(p.x * 0.002, p.y * 0.002);
}

// One function shared by the benchmarks, with its time fixed at 3.0 so that the work does not
// follow a running clock. They fetch it before any worker starts, because each call writes the
// fields again.
SharpRipplesFunction& SharpRipples()
{
    static SharpRipplesFunction f;
    f.m_use_global_time = false;
    f.m_time = 3.0;
    return f;
}

/// n value-noise calls per point at z = 0: the work of n lattice layers.
double LibnoiseCalls(int n, size_t b, size_t e)
{
    double sum = 0.0;
    for (size_t i = b; i < e; ++i)
    {
        const Vector2D p = RipplePoint(i);
        // Adding k moves each call by a whole lattice cell, so the n calls at one point have
        // different arguments.
        for (int k = 0; k < n; ++k)
            sum += noise::ValueCoherentNoise3D(p.x * 333.0 + k, p.y * 250.0, 0.0, 7,
                                               noise::QUALITY_STD);
    }
    return sum;
}

// Makes per_point slope calls around each point, every one 1e-4 further along x, so none repeats
// the arguments of another. BM_RippleBumping uses the count to match the number of slopes in a
// bumped sample.
double Gradients(const SharpRipplesFunction& f, int per_point, size_t b, size_t e)
{
    double sum = 0.0;
    for (size_t i = b; i < e; ++i)
    {
        const Vector2D p = RipplePoint(i);
        for (int k = 0; k < per_point; ++k)
            sum += f.get_gradient(p.x + 1e-4 * k, p.y).x;
    }
    return sum;
}

// Six lattice layers with gradients against six value calls; libnoise's
// Perlin module with three octaves is the same three-octave pattern.
void BM_RippleGradient(benchmark::State& state)
{
    Points();
    const int threads = state.range(0) ? Cores() : 1;
    const SharpRipplesFunction& f = SharpRipples();
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(3);
    double ours = 0.0, six = 0.0, octaves = 0.0;
    for (auto _ : state)
    {
        Least(ours, Timed(threads, RippleSamples,
                          [&f](size_t b, size_t e) { return Gradients(f, 1, b, e); }));
        Least(six, Timed(threads, RippleSamples,
                         [](size_t b, size_t e) { return LibnoiseCalls(6, b, e); }));
        Least(octaves, Timed(threads, RippleSamples,
                             [&perlin](size_t b, size_t e)
                             {
                                 double sum = 0.0;
                                 for (size_t i = b; i < e; ++i)
                                 {
                                     const Vector2D p = RipplePoint(i);
                                     // The same scaling as in LibnoiseCalls, so both anchors cover
                                     // the same stretch of lattice.
                                     sum += perlin.GetValue(p.x * 333.0, p.y * 250.0, 0.0);
                                 }
                                 return sum;
                             }));
    }
    state.counters["threads"] = threads;
    state.counters["ratio_to_six_value_calls"] = six / ours;
    state.counters["ratio_to_perlin3"] = octaves / ours;
}
BENCHMARK(BM_RippleGradient)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// Super-sampling off, on, and beyond the cap: a sample against the slope
// calls it makes (the sample count plus the centre), done plainly.
void BM_RippleBumping(benchmark::State& state)
{
    Points();
    const int threads = state.range(1) ? Cores() : 1;
    SharpRipplesFunction f;
    f.m_use_global_time = false;
    // The first argument selects the case: 0 turns super-sampling off, while 1 and 2 both set it
    // to 10 and differ only in the footprint, 1e-4 against 0.05.
    f.m_supersampling = state.range(0) == 0 ? 0 : 10;
    const double reach = state.range(0) == 2 ? 0.05 : 1e-4;
    const Vector2D a(reach, 0.0), b(0.0, reach);
    // The count comes from the function itself, for the very footprint used below, so the anchor
    // follows any change in how samples are counted. With super-sampling off a single slope is
    // expected.
    const int slopes = f.m_supersampling ? int(f.sample_count(a, b)) + 1 : 1;
    // Above ten slopes a sample only a tenth of the points are run, 10000 in place of 100000, to
    // keep the run short. Both sides use the same n, so the ratio is not affected.
    const size_t n = RippleSamples / size_t(slopes > 10 ? 10 : 1);
    double ours = 0.0, anchor = 0.0;
    for (auto _ : state)
    {
        Least(ours, Timed(threads, n,
                          [&](size_t lo, size_t hi)
                          {
                              double sum = 0.0;
                              SurfaceLocalParameters s;
                              for (size_t i = lo; i < hi; ++i)
                              {
                                  const Vector2D p = RipplePoint(i);
                                  s.u = float(p.x);
                                  s.v = float(p.y);
                                  // The normal is both input and result of the bumping, so it has
                                  // to be reset for each point.
                                  s.normal = Vector3D(0, 0, 1);
                                  s.dPdu = Vector3D(1, 0, 0);
                                  s.dPdv = Vector3D(0, 1, 0);
                                  f.bump_over_footprint(s, a, b);
                                  sum += s.normal.x;
                              }
                              return sum;
                          }));
        Least(anchor, Timed(threads, n,
                            [&](size_t lo, size_t hi) { return Gradients(f, slopes, lo, hi); }));
    }
    state.counters["threads"] = threads;
    state.counters["slopes"] = slopes;
    // Here our time stands above the line, unlike in the ratio counters: 1.0 means that bumping
    // costs no more than its slope calls, and 1.2 that it adds a fifth.
    state.counters["cost_vs_slope_calls"] = ours / anchor;
}
BENCHMARK(BM_RippleBumping)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// Evaluates the caustic per_point times around each point, at a fixed height of -0.002, negative
// meaning below the water. In thousandths of a world unit that is a depth of 2.
double Caustics(const SharpRipplesFunction& f, int per_point, size_t b, size_t e)
{
    double sum = 0.0;
    for (size_t i = b; i < e; ++i)
    {
        const Vector2D p = RipplePoint(i);
        for (int k = 0; k < per_point; ++k)
            sum += f.get_caustic(p.x + 1e-4 * k, p.y, -0.002, 100.0);
    }
    return sum;
}

// Four two-layer values: the work of eight value calls.
void BM_Caustic(benchmark::State& state)
{
    Points();
    const int threads = state.range(0) ? Cores() : 1;
    const SharpRipplesFunction& f = SharpRipples();
    double ours = 0.0, anchor = 0.0;
    for (auto _ : state)
    {
        Least(ours, Timed(threads, RippleSamples,
                          [&f](size_t b, size_t e) { return Caustics(f, 1, b, e); }));
        Least(anchor, Timed(threads, RippleSamples,
                            [](size_t b, size_t e) { return LibnoiseCalls(8, b, e); }));
    }
    state.counters["threads"] = threads;
    state.counters["ratio_to_eight_value_calls"] = anchor / ours;
}
BENCHMARK(BM_Caustic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A shaded floor sample: three caustics and one projected pixel.
void BM_CausticsShader(benchmark::State& state)
{
    Points();
    const int threads = state.range(0) ? Cores() : 1;
    CausticsShader shader;
    shader.function().m_use_global_time = false;
    double ours = 0.0, anchor = 0.0;
    for (auto _ : state)
    {
        Least(ours, Timed(threads, RippleSamples,
                          [&shader](size_t b, size_t e)
                          {
                              PlainRenderer r;
                              double sum = 0.0;
                              SurfaceLocalParameters s;
                              for (size_t i = b; i < e; ++i)
                              {
                                  const Vector2D p = Points()[i];
                                  // The z of -2.0 corresponds to the -0.002 that Caustics passes,
                                  // so the shader and its anchor work at like depths.
                                  s.position = Vector3D(p.x, p.y, -2.0);
                                  s.normal = Vector3D(0, 0, 1);
                                  s.output.color = GFColor(0.5f, 0.5f, 0.5f);
                                  shader.doit(s, r);
                                  sum += s.output.color.red;
                              }
                              return sum;
                          }));
        Least(anchor, Timed(threads, RippleSamples,
                            [&shader](size_t b, size_t e)
                            {
                                PlainRenderer r;
                                // The anchor makes three caustic calls per point, one for each
                                // colour channel, and the loop below adds one projection per
                                // point. What the counter shows above 1.0 is the shader's own
                                // overhead.
                                double sum = Caustics(shader.function(), 3, b, e);
                                for (size_t i = b; i < e; ++i)
                                    sum += r.getPixel(Vector3D(Points()[i].x, 1.0, -2.0)).x;
                                return sum;
                            }));
    }
    state.counters["threads"] = threads;
    state.counters["cost_vs_three_caustics_and_a_pixel"] = ours / anchor;
}
BENCHMARK(BM_CausticsShader)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
} // namespace

BENCHMARK_MAIN();
