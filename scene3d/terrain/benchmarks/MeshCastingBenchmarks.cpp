// Ray casting onto parametric meshes beside Embree's rtcIntersect1 on the
// same triangles (when Embree is installed): a 4097 x 4097 height field
// walked cell by cell, and a general parametric grid tested cell by cell.
#include "math/Vector3D.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/MeshCasting.h"
#include "scene3d/terrain/benchmarks/RayRace.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using ray_race::Ray;

ProjectableMesh& HeightField()
{
    static ProjectableMesh* grid = []
    {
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
    static BilinearMesh* mesh = []
    {
        const int n = 65;
        auto* m = new BilinearMesh(static_cast<unsigned short>(n), static_cast<unsigned short>(n));
        for (int u = 0; u < n; ++u)
            for (int v = 0; v < n; ++v)
            {
                const double a = u * 3.0 / (n - 1);
                m->set_vertex(static_cast<unsigned short>(u), static_cast<unsigned short>(v),
                              Vector3D(10 * std::cos(a), v * 0.3,
                                       10 * std::sin(a) + 0.3 * std::sin(v * 0.5)));
            }
        m->reset_bounding_box();
        return m;
    }();
    return *mesh;
}

#ifdef MRV_HAVE_EMBREE
// The mesh's cells as Embree triangles, split as the casting splits them:
// (i, j), (i, j + 1), (i + 1, j) and (i, j + 1), (i + 1, j + 1), (i + 1, j).
void FillTriangles(ParametricMesh& m, RTCGeometry g)
{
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
}
#endif

void Cast(benchmark::State& state, ParametricMesh& mesh, const std::vector<Ray>& rays)
{
#ifdef MRV_HAVE_EMBREE
    const ray_race::EmbreeScene embree(RTC_GEOMETRY_TYPE_TRIANGLE,
                                       [&](RTCGeometry g) { FillTriangles(mesh, g); });
    const ray_race::EmbreeScene* theirs = &embree;
#else
    const ray_race::EmbreeScene* theirs = nullptr;
#endif
    const auto ours = [&](const Ray& r, Vector3D& hit)
    {
        MeshCasting casting(&mesh);
        hit = Vector3D(0, 0, 0);
        return casting.check(r.origin, r.direction, hit, false);
    };
    ray_race::Race(state, rays, ours, theirs);
}
} // namespace

/// Rays from above with a tilt onto the height field: ours_vs_embree is
/// Embree's time over ours (goal >= 1.0).
void BM_MeshCastingHeightField(benchmark::State& state)
{
    static const std::vector<Ray> rays =
        ray_race::RaysFromAbove(Vector3D(0, 0, 0), Vector3D(4096, 4096, 0), 200, 0.3, 65536);
    Cast(state, HeightField(), rays);
}
BENCHMARK(BM_MeshCastingHeightField)->Unit(benchmark::kMillisecond)->Iterations(2);

/// Oblique rays over the height field (long walks across the land).
void BM_MeshCastingHeightFieldOblique(benchmark::State& state)
{
    static const std::vector<Ray> rays =
        ray_race::RaysFromAbove(Vector3D(0, 0, 0), Vector3D(4096, 4096, 0), 300, 3.0, 16384);
    Cast(state, HeightField(), rays);
}
BENCHMARK(BM_MeshCastingHeightFieldOblique)->Unit(benchmark::kMillisecond)->Iterations(2);

/// A general parametric grid, every cell tested (goal >= 0.5).
void BM_MeshCastingParametric(benchmark::State& state)
{
    static const std::vector<Ray> rays =
        ray_race::RaysFromAbove(Vector3D(-10, 0, 0), Vector3D(10, 19, 0), 30, 0.3, 4096);
    Cast(state, General(), rays);
}
BENCHMARK(BM_MeshCastingParametric)->Unit(benchmark::kMillisecond)->Iterations(2);
