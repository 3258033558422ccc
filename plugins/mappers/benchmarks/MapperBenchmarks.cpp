// Samples per second of the three mapping shaders and of the UV modifier
// shader's four projections on seeded samples of a sphere, each beside a
// plain loop written here that applies the same projection, tangents
// included, with the frame computed once; on one thread and on all, each
// printing its ratio (loop time / shader time).
#include "plugins/mappers/MappingShaders.h"
#include "plugins/mappers/UVModifierShader.h"

#include "math/GBox.h"
#include "math/Math.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Object.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr size_t kSamples = 400000;

struct SphereSample
{
    Vector3D position, normal;
};

/// Seeded points of the unit sphere about (0.2, −0.1, 0.3), with their
/// normals.
const std::vector<SphereSample>& Samples()
{
    static const std::vector<SphereSample> samples = []
    {
        std::vector<SphereSample> s;
        // The fixed seed gives each run the same points, so results can be compared.
        Math::SetRand(4711);
        for (size_t i = 0; i < kSamples; ++i)
        {
            // Even steps in z and azimuth spread points evenly over a sphere's area. With z = 0.6,
            // r is 0.8 and n has length 1.
            const double z = 2 * Math::Rand() - 1, phi = kTwoPi * Math::Rand();
            const double r = std::sqrt(1 - z * z);
            const Vector3D n(r * std::cos(phi), r * std::sin(phi), z);
            s.push_back({Vector3D(0.2, -0.1, 0.3) + n, n});
        }
        return s;
    }();
    return samples;
}

class SphereObject : public G3D_Object
{
public:
    GBox bounding_box() override
    {
        // The sphere's centre plus and minus its radius of 1, such as 0.2 − 1 = −0.8 and 0.2 + 1 =
        // 1.2. It has to follow the centre used in Samples, since both the shaders and the loops
        // take their extents from it.
        return GBox(GBasicBox(Vector3D(-0.8, -1.1, -0.7), Vector3D(1.2, 0.9, 1.3)));
    }
};

// Adds nothing to the base; its use is that each Shaded call owns one, giving each thread its own
// slot in the shared shader's storage.
class BenchRenderer : public GRenderer
{
};

int Cores()
{
    // hardware_concurrency may return 0 when the count is unknown, hence the lower limit of 1.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

/// Wall time of `work(begin, end)` over the samples split among threads.
template <class Work> double Timed(int threads, Work work)
{
    // Sized before the threads start, so each can write its own element without a lock and nothing
    // is reallocated.
    std::vector<double> sinks(size_t(threads), 0.0);
    // Taken before the threads are created, so starting and joining them counts for shader and
    // loop alike, even with one thread.
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(
            [&, t]
            {
                // Each range ends where the next begins, so no sample is lost or done twice when
                // the division leaves a remainder: three threads get 0–133333, 133333–266666 and
                // 266666–400000.
                const size_t b = kSamples * size_t(t) / size_t(threads),
                             e = kSamples * size_t(t + 1) / size_t(threads);
                sinks[size_t(t)] = work(b, e);
            });
    for (auto& th : pool)
        th.join();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Makes the sums count as used, so the work behind them cannot be optimised away.
    benchmark::DoNotOptimize(sinks.data());
    return s;
}

/// The shader over the samples, prepared once for this thread's renderer.
double Shaded(Shader& shader, G3D_Object& object, size_t b, size_t e)
{
    BenchRenderer r;
    // Inside the timed part, as the loops' own frame computation is.
    shader.prepare_to_draw(&object, r);
    const auto& all = Samples();
    double sum = 0.0;
    SurfaceLocalParameters s;
    for (size_t i = b; i < e; ++i)
    {
        s.position = all[i].position;
        s.normal = all[i].normal;
        shader.doit(s, r);
        // Mixes in both coordinates and a component of each tangent; the plain loops sum the same
        // four terms, which keeps the two sides' work comparable.
        sum += s.u + s.v + s.dPdu.x + s.dPdv.y;
    }
    shader.relax_after_draw(&object, r);
    return sum;
}

double Azimuth(const Vector3D& p)
{
    // acos covers only 0 to π, so points with negative y are mirrored to the other half: (0, −1)
    // gives π/2 and then 3π/2. The clamp stops a quotient rounded just past 1 from becoming NaN,
    // and a point on the axis gets 0.
    const double r = std::sqrt(p.x * p.x + p.y * p.y);
    if (r <= 1e-12)
        return 0.0;
    const double a = std::acos(std::clamp(p.x / r, -1.0, 1.0));
    return p.y < 0 ? kTwoPi - a : a;
}

// --- the mapping shaders, written out ------------------------------------------

/// The frame of a mapping shader (centre mode 0, no shift) and the bounds.
struct PlainMappingFrame
{
    Matrix3D m;
    Vector3D lo, hi;
};

PlainMappingFrame MappingFrameOnce(const Vector3D& d, G3D_Object& object)
{
    PlainMappingFrame f;
    // The cross product is the turning axis and acos(d.z) the angle, about 32° for the benchmark's
    // direction. It is zero for d along z and could not be normalised, so the matrix then stays as
    // constructed.
    const Vector3D a = Vector3D(0, 0, 1) * d;
    if (a.length() > 1e-12)
        f.m = Matrix3D::rot(a.normalized(), std::acos(d.z));
    GBox box = object.bounding_box();
    // The box is turned first, so lo and hi are measured along the frame's axes rather than the
    // object's.
    box.modify(f.m);
    const GBasicBox b = box.bounds();
    f.lo = b.origin();
    f.hi = b.opposite();
    return f;
}

double PlainMapping(int kind, const PlainMappingFrame& f, size_t b, size_t e)
{
    const auto& all = Samples();
    const double dx = f.hi.x - f.lo.x, dy = f.hi.y - f.lo.y, dz = f.hi.z - f.lo.z;
    double sum = 0.0;
    for (size_t i = b; i < e; ++i)
    {
        const Vector3D p = f.m * all[i].position;
        float u, v;
        Vector3D du, dv;
        if (kind == 0)
        {
            // Subtracting the floor keeps the fraction, also for negative positions: with dx = 2,
            // p.x = −0.5 gives −0.25 and then 0.75. The count starts at the frame's origin, not at
            // the box's edge.
            u = float(p.x / dx - std::floor(p.x / dx));
            v = float(p.y / dy - std::floor(p.y / dy));
            du = f.m.dir_product(Vector3D(dx, 0, 0));
            dv = f.m.dir_product(Vector3D(0, dy, 0));
        }
        else if (kind == 1)
        {
            u = float(p.z / dz - std::floor(p.z / dz));
            v = float(Azimuth(p) / kTwoPi);
            du = f.m.dir_product(Vector3D(0, 0, dz));
            // The z axis crossed with p: it points round the axis and is as long as p's distance
            // from it, so x = 3, y = 4 gives (−4, 3, 0) of length 5.
            dv = f.m.dir_product(Vector3D(-p.y, p.x, 0));
        }
        else
        {
            const Vector3D z(0, 0, 1);
            u = float(std::acos(std::clamp(p.normalized() & z, -1.0, 1.0)) / kPi);
            v = float(Azimuth(p) / kTwoPi);
            // Points along the meridian towards −z, the way u grows, with the length of p: p = (2,
            // 0, 0) gives (0, 0, −2).
            du = f.m.dir_product((z * p).normalized() * p);
            dv = f.m.dir_product(Vector3D(-p.y, p.x, 0));
        }
        sum += u + v + du.x + dv.y;
    }
    return sum;
}

void BM_MappingShaders(benchmark::State& state)
{
    Samples(); // made before anything is timed
    const int kind = int(state.range(0));
    const int threads = state.range(1) ? Cores() : 1;
    const Vector3D dir = Vector3D(0.3, -0.4, 0.8).normalized();
    SphereObject object;
    PlanarMappingShader planar;
    CylinderMappingShader cylinder;
    SphericalMappingShader sphere;
    // Indexed by the first benchmark argument, so the order must match both the argument names and
    // the kinds in PlainMapping.
    MappingShader* shaders[] = {&planar, &cylinder, &sphere};
    MappingShader& shader = *shaders[kind];
    // Centre mode and shift keep their defaults, which MappingFrameOnce relies on.
    shader.set_zdir(dir);
    double ours = 0.0, anchor = 0.0;
    for (auto _ : state)
    {
        // Shader and loop take turns within each iteration, so a change in machine load tends to
        // affect both. The benchmark's own time covers the pair, which is why the speeds are
        // reported as separate counters.
        ours += Timed(threads, [&](size_t b, size_t e) { return Shaded(shader, object, b, e); });
        anchor += Timed(threads, [&](size_t b, size_t e)
                        { return PlainMapping(kind, MappingFrameOnce(dir, object), b, e); });
    }
    state.counters["threads"] = threads;
    // Five iterations make 2,000,000 samples; if the shader took 0.5 s in total, this shows
    // 4,000,000.
    state.counters["samples_per_s"] =
        benchmark::Counter(double(kSamples) * double(state.iterations()) / ours);
    // Above 1 the shader is faster than the loop; 0.4 s for the loop against 0.5 s for the shader
    // gives 0.8.
    state.counters["ratio_to_loop"] = anchor / ours;
}
// The same projection, frame and tangents per sample: the loop computes the
// frame once per thread as the shader does in prepare_to_draw.
BENCHMARK(BM_MappingShaders)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"planar_cylinder_sphere", "all_cores"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// --- the UV modifier shader, written out ---------------------------------------

struct PlainUVFrame
{
    Matrix3D mapping, frame;
    double ex, ey, ez;
};

PlainUVFrame UVFrameOnce(const Vector3D& z, G3D_Object& object)
{
    PlainUVFrame f;
    const Vector3D w = z * Vector3D(1, 0, 0);
    // The x axis with its part along z removed, then normalised. For z = (0, 0, 1), w is y and the
    // result x again. A z along the x axis leaves nothing to normalise, so ∓z is used instead.
    const Vector3D a =
        w.length() > 1e-12 ? (w.normalized() * z).normalized() : Vector3D(0, 0, z.x > 0 ? -1 : 1);
    // The zero origin matches the shader's default centre, which the benchmark leaves unchanged.
    f.frame = Matrix3D::hmtr(a, z, Vector3D(0, 0, 0));
    f.mapping = f.frame.inversed();
    GBox box = object.bounding_box();
    box.modify(f.mapping);
    const Vector3D size = box.bounds().size();
    f.ex = std::fabs(size.x);
    f.ey = std::fabs(size.y);
    f.ez = std::fabs(size.z);
    return f;
}

// Follows the steps of the shader's protected function, fallbacks included. For a = y, b = z and n
// = (0.8, 0, 0.6) the result is (−0.75, 0, 1): y stays constant while z grows by 1.
Vector3D PlaneDerivative(const Vector3D& a, const Vector3D& b, const Vector3D& n)
{
    Vector3D v = a * n;
    const double l = v.length();
    v = l > 1e-12 ? v / l : b;
    const double d = v & b;
    return std::fabs(d) < 1e-12 ? b : v / d;
}

// Takes the radius itself where the shader's version takes the whole polar vector and reads its
// first component.
Vector3D PhiThetaDerivative(const Vector3D& a, const Vector3D& b, double r, const Vector3D& n)
{
    const Vector3D w = (a * b) / r;
    Vector3D v = a * n;
    const double l = v.length();
    v = l > 1e-12 ? v / l : w;
    const double d = v & w;
    return std::fabs(d) < 1e-12 ? w : v * (r / d);
}

double PlainUV(int type, const PlainUVFrame& f, size_t b, size_t e)
{
    const auto& all = Samples();
    const Vector3D X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    double sum = 0.0;
    for (size_t i = b; i < e; ++i)
    {
        // The loop leaves out the shader's tests for a tiny radius or extent. The sphere's centre
        // is about 0.37 from the origin, so with radius 1 no sample comes closer than about 0.63,
        // and the box is 2 wide each way.
        const Vector3D p = f.mapping * all[i].position;
        const Vector3D n = f.mapping & all[i].normal;
        const Vector3D polar = p.polar();
        const double r = polar.x, phi = polar.y, theta = polar.z;
        double s = 0, t = 0;
        Vector3D ts, tt;
        // Values 0, 2 and 3 are the mapping types themselves. Cubic is replaced for each sample by
        // 0 for x-y, 4 for y-z or 5 for x-z, so one switch serves all types.
        int face = type == 1 ? 0 : type;
        if (type == 1)
        {
            const Vector3D facing = all[i].normal.polar();
            const double q = kPi * 0.25;
            if (facing.z <= q || facing.z > 3 * q)
                face = 0;
            else if (facing.y <= q || (facing.y > 3 * q && facing.y < 5 * q) || facing.y > 7 * q)
                face = 4;
            else
                face = 5;
        }
        const Vector3D round(-std::sin(phi), std::cos(phi), 0);
        switch (face)
        {
        case 0:
            s = p.x / f.ex + 0.5;
            t = p.y / f.ey + 0.5;
            ts = PlaneDerivative(Y, X, n) * f.ex;
            tt = PlaneDerivative(X, Y, n) * f.ey;
            break;
        case 4:
            s = p.y / f.ey + 0.5;
            t = p.z / f.ez + 0.5;
            ts = PlaneDerivative(Z, Y, n) * f.ey;
            tt = PlaneDerivative(Y, Z, n) * f.ez;
            break;
        case 5:
            s = p.x / f.ex + 0.5;
            t = p.z / f.ez + 0.5;
            ts = PlaneDerivative(Z, X, n) * f.ex;
            tt = PlaneDerivative(X, Z, n) * f.ez;
            break;
        case 2:
            s = phi / kTwoPi;
            t = p.z / f.ez + 0.5;
            ts = PhiThetaDerivative(Z, p, r, n) * kTwoPi;
            tt = PlaneDerivative(round, Z, n) * f.ez;
            break;
        default:
            t = 1 - theta / kPi;
            s = t >= 1e-12 && 1 - t >= 1e-12 ? phi / kTwoPi : 0;
            ts = PhiThetaDerivative(Z, p, r, n) * kTwoPi;
            tt = PhiThetaDerivative(round, p, r, n) * kPi;
            break;
        }
        const Vector3D du = f.frame & ts, dv = f.frame & tt;
        sum += float(s) + float(t) + du.x + dv.y;
    }
    return sum;
}

void BM_UVModifierShader(benchmark::State& state)
{
    Samples(); // made before anything is timed
    const int type = int(state.range(0));
    const int threads = state.range(1) ? Cores() : 1;
    const Vector3D dir = Vector3D(0.3, -0.4, 0.8).normalized();
    SphereObject object;
    UVModifierShader shader;
    // On by default, and doit would then return at once, leaving nothing to measure.
    shader.set_use_st_coord(false);
    // Also on by default; planar extents would then come from the view's width and height, while
    // the loop uses the bounding box.
    shader.set_use_curr_viewport(false);
    shader.set_mapping_type(type);
    shader.set_z_dir(dir);
    double ours = 0.0, anchor = 0.0;
    for (auto _ : state)
    {
        ours += Timed(threads, [&](size_t b, size_t e) { return Shaded(shader, object, b, e); });
        // The frame is built inside the lambda, once per thread and iteration, so the loop pays
        // for its setup as often as the shader does.
        anchor += Timed(threads, [&](size_t b, size_t e)
                        { return PlainUV(type, UVFrameOnce(dir, object), b, e); });
    }
    state.counters["threads"] = threads;
    state.counters["samples_per_s"] =
        benchmark::Counter(double(kSamples) * double(state.iterations()) / ours);
    state.counters["ratio_to_loop"] = anchor / ours;
}
// The same projection of the type with its tangents per sample: the loop
// computes the frame and extents once per thread, as prepare_to_draw does.
BENCHMARK(BM_UVModifierShader)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"planar_cubic_cylinder_sphere", "all_cores"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
} // namespace

BENCHMARK_MAIN();
