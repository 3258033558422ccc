// Mesh collision, one thread: particle steps against a rock of 10,000
// triangles, each step a segment that starts just outside the rock and runs
// one unit inwards, tested by the waterfall's triangle collision object for
// the first front face it crosses, beside Embree's rtcIntersect1 on the same
// triangles with the step as the ray's length (when Embree is installed).
// Same work: the same segments in, the first crossing along each out (the
// two must agree on every hit and its point), one thread each.
#include "plugins/Cataract/psys/MeshBCObject.h"

#include "scene3d/G3D_Object.h"
#include "scene3d/meshes/GTriMesh.h"
#include "scene3d/terrain/benchmarks/RayRace.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{
constexpr int kRockStacks = 51, kRockSlices = 100;
constexpr double kRockRadius = 10;
constexpr size_t kRockSteps = 16384;

double RockRadiusAt(double theta, double phi)
{
    return kRockRadius * (1 + 0.08 * std::sin(5 * theta) * std::cos(3 * phi) +
                          0.03 * std::sin(17 * phi + 2 * theta));
}

// A lumpy sphere of stacks x slices vertices with outward faces: 2 x 50 x
// 100 = 10,000 triangles (the poles' rows collapse to points).
GTriMesh* MakeRock()
{
    auto* rock = new GTriMesh;
    rock->SetVertexCount(kRockStacks * kRockSlices);
    rock->AllocateVertices();
    for (int i = 0; i < kRockStacks; ++i)
        for (int j = 0; j < kRockSlices; ++j)
        {
            const double theta = std::numbers::pi * i / (kRockStacks - 1);
            const double phi = 2 * std::numbers::pi * j / kRockSlices;
            const double r = RockRadiusAt(theta, phi);
            rock->SetVertex(i * kRockSlices + j,
                            Vector3D(r * std::sin(theta) * std::cos(phi),
                                     r * std::sin(theta) * std::sin(phi), r * std::cos(theta)));
        }
    rock->SetFacesCount(2 * (kRockStacks - 1) * kRockSlices);
    rock->AllocateFaces();
    int f = 0;
    for (int i = 0; i + 1 < kRockStacks; ++i)
        for (int j = 0; j < kRockSlices; ++j)
        {
            const int a = i * kRockSlices + j, b = i * kRockSlices + (j + 1) % kRockSlices;
            const int c = a + kRockSlices, d = b + kRockSlices;
            rock->SetFace(f++, a, c, b);
            rock->SetFace(f++, b, c, d);
        }
    return rock;
}

// Steps from 0.5 outside the surface at random places, one unit long,
// pointing inwards within 60 degrees of the centre; the same every run.
std::vector<ray_race::Ray> RockSteps()
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<> u(-1, 1), a(0, 2 * std::numbers::pi);
    std::vector<ray_race::Ray> steps(kRockSteps);
    for (ray_race::Ray& s : steps)
    {
        const double z = u(rng), phi = a(rng), theta = std::acos(z);
        const Vector3D out(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), z);
        s.origin = out * (RockRadiusAt(theta, phi) + 0.5);
        // Drawn from the last coordinate to the first, one a statement.
        const double dz = u(rng), dy = u(rng), dx = u(rng);
        Vector3D d = -out + Vector3D(dx, dy, dz) * 0.5;
        s.direction = d / d.length();
    }
    return steps;
}

#ifdef MRV_HAVE_EMBREE
void FillRockTriangles(GTriMesh& rock, RTCGeometry g)
{
    auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0,
                                                          RTC_FORMAT_FLOAT3, 3 * sizeof(float),
                                                          size_t(rock.GetVertexCount())));
    for (int i = 0; i < rock.GetVertexCount(); ++i)
    {
        const Vector3D& p = rock.GetVertex(i);
        v[3 * i] = float(p.x);
        v[3 * i + 1] = float(p.y);
        v[3 * i + 2] = float(p.z);
    }
    auto* t = static_cast<unsigned*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0,
                                                             RTC_FORMAT_UINT3, 3 * sizeof(unsigned),
                                                             size_t(rock.GetFacesCount())));
    for (int f = 0; f < rock.GetFacesCount(); ++f)
        for (int k = 0; k < 3; ++k)
            t[3 * f + k] = unsigned(rock.GetFaceVertexIndex(f, k));
}
#endif
} // namespace

/// rays_per_s are steps; with Embree ours_vs_embree is Embree's time over
/// ours (goal >= 0.5) and disagreements the steps where the two differ.
void BM_MeshCollisionRock(benchmark::State& state)
{
    GOwned<GTriMesh> rock(MakeRock());
    G3D_Object owner;
    TriMeshBCObject object(&owner, rock.get());
    object.fill();
    object.update_transform(0);
    const std::vector<ray_race::Ray> steps = RockSteps();
#ifdef MRV_HAVE_EMBREE
    const ray_race::EmbreeScene embree(RTC_GEOMETRY_TYPE_TRIANGLE,
                                       [&](RTCGeometry g) { FillRockTriangles(*rock, g); });
    const ray_race::EmbreeScene* theirs = &embree;
#else
    const ray_race::EmbreeScene* theirs = nullptr;
#endif
    const auto ours = [&](const ray_race::Ray& step, Vector3D& hit)
    {
        BaseParticle from, to;
        const Vector3D p = step.origin, q = p + step.direction;
        from.pos = vec3f{float(p.x), float(p.y), float(p.z)};
        to.pos = vec3f{float(q.x), float(q.y), float(q.z)};
        float t = 0;
        vec3f push, normal;
        const bool found =
            object.intersect(0, from, to, t, push, normal, kBCSeekCrossing) == kBCCrossing;
        hit = p + step.direction * double(t);
        return found;
    };
    ray_race::Race(state, steps, ours, theirs, 1.0f, 1e-3);
}
BENCHMARK(BM_MeshCollisionRock)->Unit(benchmark::kMillisecond)->Iterations(8);
