// Our ray tests beside Embree's rtcIntersect1 on the same triangles (when
// Embree is installed): rays, an Embree scene of one geometry, and the race
// that times both on the same rays and counts where they disagree.
#pragma once

#include "math/Vector3D.h"

#include <benchmark/benchmark.h>

#ifdef MRV_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

#include <chrono>
#include <limits>
#include <random>
#include <vector>

namespace ray_race
{
struct Ray
{
    Vector3D origin, direction;
};

inline double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Rays down from `height` through random points of the box from lo to hi
/// (x and y), each tilted by up to `tilt` each way; the same every run.
inline std::vector<Ray> RaysFromAbove(const Vector3D& lo, const Vector3D& hi, double height,
                                      double tilt, size_t count)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<> x(lo.x, hi.x), y(lo.y, hi.y), t(-tilt, tilt);
    std::vector<Ray> rays(count);
    for (Ray& r : rays)
    {
        // y drawn before x, one a statement: arguments have no order.
        const double oy = y(rng), ox = x(rng);
        r.origin = Vector3D(ox, oy, height);
        const double dy = t(rng), dx = t(rng);
        const Vector3D d(dx, dy, -1);
        r.direction = d / d.length();
    }
    return rays;
}

#ifdef MRV_HAVE_EMBREE
/// One geometry of the given type in an Embree scene of its own; `fill`
/// sets the geometry's buffers.
class EmbreeScene
{
public:
    template <class Fill> EmbreeScene(RTCGeometryType type, Fill fill)
    {
        m_device = rtcNewDevice(nullptr);
        m_scene = rtcNewScene(m_device);
        RTCGeometry g = rtcNewGeometry(m_device, type);
        fill(g);
        rtcCommitGeometry(g);
        rtcAttachGeometry(m_scene, g);
        rtcReleaseGeometry(g);
        rtcCommitScene(m_scene);
    }
    ~EmbreeScene()
    {
        rtcReleaseScene(m_scene);
        rtcReleaseDevice(m_device);
    }
    EmbreeScene(const EmbreeScene&) = delete;
    EmbreeScene& operator=(const EmbreeScene&) = delete;

    /// The first hit along the ray within `length` (unbounded by default).
    bool intersect(const Ray& r, Vector3D& hit,
                   float length = std::numeric_limits<float>::infinity()) const
    {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rh;
        rh.ray.org_x = float(r.origin.x);
        rh.ray.org_y = float(r.origin.y);
        rh.ray.org_z = float(r.origin.z);
        rh.ray.dir_x = float(r.direction.x);
        rh.ray.dir_y = float(r.direction.y);
        rh.ray.dir_z = float(r.direction.z);
        rh.ray.tnear = 0;
        rh.ray.tfar = length;
        rh.ray.mask = ~0u;
        rh.ray.flags = 0;
        rh.ray.time = 0;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(m_scene, &context, &rh);
        if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID)
            return false;
        hit = r.origin + r.direction * rh.ray.tfar;
        return true;
    }

private:
    RTCDevice m_device;
    RTCScene m_scene;
};
#else
class EmbreeScene;
#endif

/// Times ours(ray, hit) -> found on every ray, and Embree on the same rays
/// within `length` when `theirs` is given: rays_per_s and hit_fraction,
/// with Embree its rays_per_s, ours_vs_embree (Embree's time over ours) and
/// the rays where the two disagree by more than `tolerance` or on whether
/// they hit.
template <class Ours>
void Race(benchmark::State& state, const std::vector<Ray>& rays, Ours ours,
          const EmbreeScene* theirs, float length = std::numeric_limits<float>::infinity(),
          double tolerance = 1e-2)
{
    double tOurs = 0, tEmbree = 0;
    long hits = 0, mismatches = 0;
    for (auto _ : state)
    {
        std::vector<Vector3D> mine(rays.size());
        std::vector<char> found(rays.size());
        const double a = Now();
        for (size_t k = 0; k < rays.size(); ++k)
            found[k] = ours(rays[k], mine[k]);
        tOurs += Now() - a;
        for (char f : found)
            hits += f;
#ifdef MRV_HAVE_EMBREE
        std::vector<Vector3D> other(rays.size());
        std::vector<char> otherFound(rays.size());
        const double b = Now();
        for (size_t k = 0; k < rays.size(); ++k)
            otherFound[k] = theirs->intersect(rays[k], other[k], length);
        tEmbree += Now() - b;
        for (size_t k = 0; k < rays.size(); ++k)
            if (found[k] != otherFound[k] ||
                (found[k] && (mine[k] - other[k]).length() > tolerance))
                ++mismatches;
#endif
    }
    const double n = double(rays.size()) * double(state.iterations());
    state.counters["rays_per_s"] = n / tOurs;
    state.counters["hit_fraction"] = double(hits) / n;
#ifdef MRV_HAVE_EMBREE
    state.counters["embree_rays_per_s"] = n / tEmbree;
    state.counters["ours_vs_embree"] = tEmbree / tOurs;
    state.counters["disagreements"] = double(mismatches);
#else
    (void)theirs;
    (void)length;
    (void)tolerance;
    (void)tEmbree;
    (void)mismatches;
    state.SetLabel("Embree not installed: no anchor");
#endif
}
} // namespace ray_race
