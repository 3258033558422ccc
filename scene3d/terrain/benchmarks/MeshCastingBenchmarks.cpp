// Ray casting onto parametric meshes beside Embree's rtcIntersect1 on the
// same triangles (when Embree is installed): a 4097 x 4097 height field
// walked cell by cell, and a general parametric grid tested cell by cell.
#include "math/Vector3D.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/MeshCasting.h"

#include <benchmark/benchmark.h>

#ifdef MRV_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Ray
{
    Vector3D origin, direction;
};

ProjectableMesh& HeightField()
{
    static ProjectableMesh* grid = [] {
        const int n = 4097;
        auto* m = new ProjectableMesh(static_cast<unsigned short>(n),
                                      static_cast<unsigned short>(n), 0, 0, 1, 1);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                (*m)[i][j] = float(60 * std::sin(i * 0.004) * std::cos(j * 0.003) +
                                   15 * std::sin(i * 0.031 + j * 0.017) +
                                   3 * std::sin(i * 0.21) * std::sin(j * 0.19));
        m->reset_bounding_box();
        return m;
    }();
    return *grid;
}

// A wavy cylinder-like sheet that is not a height field.
BilinearMesh& General()
{
    static BilinearMesh* mesh = [] {
        const int n = 65;
        auto* m = new BilinearMesh(static_cast<unsigned short>(n), static_cast<unsigned short>(n));
        for (int u = 0; u < n; ++u)
            for (int v = 0; v < n; ++v)
            {
                const double a = u * 3.0 / (n - 1);
                m->set_vertex(static_cast<unsigned short>(u), static_cast<unsigned short>(v),
                              Vector3D(10 * std::cos(a), v * 0.3, 10 * std::sin(a) +
                                                                      0.3 * std::sin(v * 0.5)));
            }
        m->reset_bounding_box();
        return m;
    }();
    return *mesh;
}

std::vector<Ray> Rays(const Vector3D& lo, const Vector3D& hi, double height, double tilt,
                      size_t count)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<> x(lo.x, hi.x), y(lo.y, hi.y), t(-tilt, tilt);
    std::vector<Ray> rays(count);
    for (Ray& r : rays)
    {
        r.origin = Vector3D(x(rng), y(rng), height);
        const Vector3D d(t(rng), t(rng), -1);
        r.direction = d / d.length();
    }
    return rays;
}

#ifdef MRV_HAVE_EMBREE
// The mesh's cells as Embree triangles, split as the casting splits them:
// (i, j), (i, j + 1), (i + 1, j) and (i, j + 1), (i + 1, j + 1), (i + 1, j).
struct EmbreeMesh
{
    explicit EmbreeMesh(ParametricMesh& m)
    {
        device = rtcNewDevice(nullptr);
        scene = rtcNewScene(device);
        RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        const int nu = m.get_nu(), nv = m.get_nv();
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(
            g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), size_t(nu) * nv));
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j)
            {
                const Vector3D p =
                    m.get_vertex(static_cast<unsigned short>(i), static_cast<unsigned short>(j));
                float* q = v + 3 * (size_t(i) * nv + j);
                q[0] = float(p.x);
                q[1] = float(p.y);
                q[2] = float(p.z);
            }
        const size_t cells = size_t(nu - 1) * (nv - 1);
        auto* t = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), 2 * cells));
        size_t k = 0;
        const auto V = [nv](int i, int j) { return unsigned(size_t(i) * nv + j); };
        for (int i = 0; i + 1 < nu; ++i)
            for (int j = 0; j + 1 < nv; ++j)
            {
                const unsigned tri[6] = {V(i, j),     V(i, j + 1),     V(i + 1, j),
                                         V(i, j + 1), V(i + 1, j + 1), V(i + 1, j)};
                for (unsigned x : tri)
                    t[k++] = x;
            }
        rtcCommitGeometry(g);
        rtcAttachGeometry(scene, g);
        rtcReleaseGeometry(g);
        rtcCommitScene(scene);
    }
    ~EmbreeMesh()
    {
        rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
    bool intersect(const Ray& r, Vector3D& hit) const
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
        rh.ray.tfar = std::numeric_limits<float>::infinity();
        rh.ray.mask = ~0u;
        rh.ray.flags = 0;
        rh.ray.time = 0;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &rh);
        if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID)
            return false;
        hit = r.origin + r.direction * rh.ray.tfar;
        return true;
    }
    RTCDevice device;
    RTCScene scene;
};
#endif

void Cast(benchmark::State& state, ParametricMesh& mesh, const std::vector<Ray>& rays)
{
#ifdef MRV_HAVE_EMBREE
    EmbreeMesh embree(mesh);
#endif
    double tOurs = 0, tEmbree = 0;
    long hits = 0, mismatches = 0;
    for (auto _ : state)
    {
        std::vector<Vector3D> ours(rays.size());
        std::vector<char> found(rays.size());
        const double a = Now();
        for (size_t k = 0; k < rays.size(); ++k)
        {
            MeshCasting casting(&mesh);
            Vector3D result(0, 0, 0);
            found[k] = casting.check(rays[k].origin, rays[k].direction, result, false);
            ours[k] = result;
        }
        tOurs += Now() - a;
        for (char f : found)
            hits += f;
#ifdef MRV_HAVE_EMBREE
        std::vector<Vector3D> theirs(rays.size());
        std::vector<char> theirFound(rays.size());
        const double b = Now();
        for (size_t k = 0; k < rays.size(); ++k)
            theirFound[k] = embree.intersect(rays[k], theirs[k]);
        tEmbree += Now() - b;
        for (size_t k = 0; k < rays.size(); ++k)
            if (found[k] != theirFound[k] || (found[k] && (ours[k] - theirs[k]).length() > 1e-2))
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
    state.SetLabel("Embree not installed: no anchor");
#endif
}
} // namespace

/// Rays from above with a tilt onto the height field: ours_vs_embree is
/// Embree's time over ours (goal >= 1.0).
void BM_MeshCastingHeightField(benchmark::State& state)
{
    static const std::vector<Ray> rays =
        Rays(Vector3D(0, 0, 0), Vector3D(4096, 4096, 0), 200, 0.3, 65536);
    Cast(state, HeightField(), rays);
}
BENCHMARK(BM_MeshCastingHeightField)->Unit(benchmark::kMillisecond)->Iterations(2);

/// Oblique rays over the height field (long walks across the land).
void BM_MeshCastingHeightFieldOblique(benchmark::State& state)
{
    static const std::vector<Ray> rays =
        Rays(Vector3D(0, 0, 0), Vector3D(4096, 4096, 0), 300, 3.0, 16384);
    Cast(state, HeightField(), rays);
}
BENCHMARK(BM_MeshCastingHeightFieldOblique)->Unit(benchmark::kMillisecond)->Iterations(2);

/// A general parametric grid, every cell tested (goal >= 0.5).
void BM_MeshCastingParametric(benchmark::State& state)
{
    static const std::vector<Ray> rays =
        Rays(Vector3D(-10, 0, 0), Vector3D(10, 19, 0), 30, 0.3, 4096);
    Cast(state, General(), rays);
}
BENCHMARK(BM_MeshCastingParametric)->Unit(benchmark::kMillisecond)->Iterations(2);
