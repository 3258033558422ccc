// Lines on meshes, in the same run as their anchors:
// - the re-projection of a 256-node line onto UV spheres of 10^4 and 10^5
//   faces (one ray per node against the mesh), beside a plain ray-triangle
//   loop written here over the same triangles and the same rays: the same
//   work, the nearest hit of each ray among all triangles (goal 0.8 x).
//   Beside them Embree's rtcIntersect1 on the same rays, with no goal: what
//   an acceleration structure would give;
// - the snap on a 10^4-vertex torus (the path, with the nearest vertices
//   of the nodes, over the mesh's kept neighbour lists, without the rebuild
//   of the line), beside a plain snap written here: the same work, the
//   nearest vertex of each of the same node points by a loop over an array
//   of the positions, then a greedy walk over an adjacency array between
//   the same vertices by the same rule (goal 0.5 x); and the walk alone, the
//   snap less its nearest-vertex searches timed apart, beside the plain
//   walk alone.
// Prints the ratios.
#include "plugins/Meshpatch/LineOnMesh.h"

#include "platform/program/BenchmarkRatios.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/terrain/benchmarks/RayRace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr double kPi = 3.141592653589793;
constexpr int kNodes = 256;

/// A grid of nu x nv vertices closed around s (and around t for a torus),
/// with (s, t) and two triangles a cell; the mesh keeps an area behaviour.
struct Grid
{
    Grid(int nu, int nv, bool torus)
    {
        const int rows = torus ? nv : nv - 1;
        mesh->set_vertex_count(long(nu) * nv);
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i)
            {
                const double s = double(i) / nu, t = torus ? double(j) / nv : double(j) / (nv - 1);
                const double a = 2 * kPi * s, b = torus ? 2 * kPi * t : kPi * (0.02 + 0.96 * t);
                const Vector3D p = torus ? Vector3D((3 + std::cos(b)) * std::cos(a),
                                                    (3 + std::cos(b)) * std::sin(a), std::sin(b))
                                         : Vector3D(std::sin(b) * std::cos(a),
                                                    std::sin(b) * std::sin(a), -std::cos(b));
                mesh->ivector(long(j) * nu + i) = p;
                mesh->set_parametric_coordinates(long(j) * nu + i, float(s), float(t));
            }
        mesh->set_face_count(long(nu) * rows * 2);
        auto at = [&](int i, int j) { return long(j % nv) * nu + i % nu; };
        long f = 0;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < nu; ++i)
            {
                const long a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                mesh->ivertex(f, 0, a), mesh->ivertex(f, 1, b), mesh->ivertex(f, 2, c), ++f;
                mesh->ivertex(f, 0, a), mesh->ivertex(f, 1, c), mesh->ivertex(f, 2, d), ++f;
            }
        mesh->set_planar_mapping(false);
        mesh->calculate_bounding_box();
        mesh->attach_behaviour(new MeshAreaBehaviour(new AreaCollection, 0));
    }
    ~Grid() { GStreamable::destroy(mesh); }
    Emulated3DSMesh* mesh = new Emulated3DSMesh;
};

/// A line of the points under the mesh.
BrokenLineOnMesh* LineOn(Emulated3DSMesh& mesh, const std::vector<Vector2D>& points)
{
    auto* line = new BrokenLineOnMesh;
    line->set_mesh(&mesh);
    MeshAreaBehaviour* behaviour = Meshpatch::AreaBehaviourOf(&mesh);
    Area* area = Meshpatch::MakeArea(true);
    behaviour->get_areas()->insert_area(area);
    line->set_area(area);
    line->set_behaviour(behaviour);
    mesh.insert(line);
    line->set_area_points(points);
    line->rebuild_from_area();
    return line;
}

std::vector<Vector2D> Circle(int n)
{
    std::vector<Vector2D> p;
    for (int i = 0; i < n; ++i)
        p.emplace_back(0.5 + 0.3 * std::cos(2 * kPi * i / n),
                       0.5 + 0.3 * std::sin(2 * kPi * i / n));
    return p;
}

/// The sphere's size for 10^4 or 10^5 faces.
Grid& Sphere(long faces)
{
    static Grid small(100, 51, false);
    static Grid large(316, 159, false);
    return faces < 50000 ? small : large;
}

/// The rays re-projection casts: from outside towards the box centre.
std::vector<ray_race::Ray> ReprojectionRays(Emulated3DSMesh& mesh, BrokenLineOnMesh& line)
{
    const GBox box = mesh.bounding_box();
    const double r = (box.getX() + box.getY() + box.getZ()).length() / 2;
    std::vector<ray_race::Ray> rays;
    for (int i = 0; i < line.points_number(); ++i)
    {
        const Vector3D p = line.point(i)->get_vertex();
        const Vector3D d = (box.getCenter() - p).normalized();
        rays.push_back({p - d * r, d});
    }
    return rays;
}

/// Moeller-Trumbore: the nearest hit of the ray among all triangles.
bool PlainNearestHit(Emulated3DSMesh& mesh, const ray_race::Ray& ray, Vector3D& hit)
{
    double best = DBL_MAX;
    for (long f = 0; f < mesh.get_faces_count(); ++f)
    {
        const Vector3D a = mesh.ivector(f, 0), b = mesh.ivector(f, 1), c = mesh.ivector(f, 2);
        const Vector3D e1 = b - a, e2 = c - a;
        const Vector3D p = ray.direction * e2;
        const double det = e1 & p;
        if (std::fabs(det) < 1e-12)
            continue;
        const Vector3D s = ray.origin - a;
        const double u = (s & p) / det;
        if (u < 0 || u > 1)
            continue;
        const Vector3D q = s * e1;
        const double v = (ray.direction & q) / det;
        if (v < 0 || u + v > 1)
            continue;
        const double t = (e2 & q) / det;
        if (t > 0 && t < best)
            best = t;
    }
    if (best == DBL_MAX)
        return false;
    hit = ray.origin + ray.direction * best;
    return true;
}

void BM_Reprojection(benchmark::State& state)
{
    Grid& sphere = Sphere(long(state.range(0)));
    BrokenLineOnMesh* line = LineOn(*sphere.mesh, Circle(kNodes));
    for (auto _ : state)
        line->reproject();
    state.SetItemsProcessed(state.iterations() * kNodes);
    sphere.mesh->remove(line);
    GStreamable::destroy(line);
}
BENCHMARK(BM_Reprojection)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PlainRayLoop(benchmark::State& state)
{
    Grid& sphere = Sphere(long(state.range(0)));
    BrokenLineOnMesh* line = LineOn(*sphere.mesh, Circle(kNodes));
    const std::vector<ray_race::Ray> rays = ReprojectionRays(*sphere.mesh, *line);
    for (auto _ : state)
        for (const ray_race::Ray& r : rays)
        {
            Vector3D hit;
            benchmark::DoNotOptimize(PlainNearestHit(*sphere.mesh, r, hit));
        }
    state.SetItemsProcessed(state.iterations() * kNodes);
    sphere.mesh->remove(line);
    GStreamable::destroy(line);
}
BENCHMARK(BM_PlainRayLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

#ifdef MRV_HAVE_EMBREE
void BM_EmbreeRays(benchmark::State& state)
{
    Grid& sphere = Sphere(long(state.range(0)));
    Emulated3DSMesh& mesh = *sphere.mesh;
    BrokenLineOnMesh* line = LineOn(mesh, Circle(kNodes));
    const std::vector<ray_race::Ray> rays = ReprojectionRays(mesh, *line);
    const ray_race::EmbreeScene embree(
        RTC_GEOMETRY_TYPE_TRIANGLE,
        [&](RTCGeometry g)
        {
            auto* v = static_cast<float*>(
                rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                        3 * sizeof(float), size_t(mesh.get_vertices_count())));
            for (long i = 0; i < mesh.get_vertices_count(); ++i)
            {
                const Vector3D& p = mesh.ivector(i);
                v[3 * i] = float(p.x), v[3 * i + 1] = float(p.y), v[3 * i + 2] = float(p.z);
            }
            auto* t = static_cast<unsigned*>(
                rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                        3 * sizeof(unsigned), size_t(mesh.get_faces_count())));
            for (long f = 0; f < mesh.get_faces_count(); ++f)
                for (short k = 0; k < 3; ++k)
                    t[3 * f + k] = unsigned(mesh.ivertex(f, k));
        });
    for (auto _ : state)
        for (const ray_race::Ray& r : rays)
        {
            Vector3D hit;
            benchmark::DoNotOptimize(embree.intersect(r, hit));
        }
    state.SetItemsProcessed(state.iterations() * kNodes);
    mesh.remove(line);
    GStreamable::destroy(line);
}
BENCHMARK(BM_EmbreeRays)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
#endif

const std::vector<Vector2D> kSnapNodes = {Vector2D(0.12, 0.1), Vector2D(0.43, 0.22),
                                          Vector2D(0.3, 0.61), Vector2D(0.07, 0.4)};

Grid& Torus()
{
    static Grid torus(100, 100, true);
    return torus;
}

void BM_SnapWalk(benchmark::State& state)
{
    Grid& torus = Torus();
    BrokenLineOnMesh* line = LineOn(*torus.mesh, kSnapNodes);
    long steps = 0;
    std::vector<Vector2D> path;
    // The mesh's neighbour lists are built once and kept, as the anchor's
    // adjacency array is.
    line->snap_path(path);
    for (auto _ : state)
    {
        line->snap_path(path);
        steps += long(path.size());
    }
    state.SetItemsProcessed(steps);
    torus.mesh->remove(line);
    GStreamable::destroy(line);
}
BENCHMARK(BM_SnapWalk)->Unit(benchmark::kMillisecond)->Iterations(2);

/// The part of the snap the plain walk leaves out: the nearest mesh vertex of
/// each node, a search over every vertex.
void BM_SnapNearestVertices(benchmark::State& state)
{
    Emulated3DSMesh& mesh = *Torus().mesh;
    BrokenLineOnMesh* line = LineOn(mesh, kSnapNodes);
    const Matrix3D toMesh = mesh.make_local() * line->make_global();
    std::vector<Vector2D> path;
    line->snap_path(path);
    for (auto _ : state)
        for (int i = 0; i < line->points_number(); ++i)
            benchmark::DoNotOptimize(mesh.nearest_vertex(toMesh * line->point(i)->get_vertex()));
    // Counted in the snap's steps, so that the walk's own rate follows.
    state.SetItemsProcessed(state.iterations() * long(path.size()));
    mesh.remove(line);
    GStreamable::destroy(line);
}
BENCHMARK(BM_SnapNearestVertices)->Unit(benchmark::kMillisecond)->Iterations(2);

/// The same greedy rule over an adjacency array: from a to b, each step to
/// the neighbour nearest b in (s, t), b itself when it is a neighbour.
long GreedyWalk(const std::vector<std::vector<long>>& next, const std::vector<Vector2D>& st, long a,
                long b)
{
    long c = a, previous = a, steps = 0;
    while (c != b && steps < long(st.size()))
    {
        ++steps;
        long candidate = c;
        double best = DBL_MAX;
        for (long v : next[size_t(c)])
        {
            if (v == previous)
                continue;
            if (v == b)
            {
                candidate = b;
                break;
            }
            const double d =
                std::hypot(st[size_t(v)].x - st[size_t(b)].x, st[size_t(v)].y - st[size_t(b)].y);
            if (d < best)
                best = d, candidate = v;
        }
        previous = c;
        c = candidate;
    }
    return steps;
}

/// The torus in plain arrays: each vertex's neighbours, its (s, t) and its
/// position.
struct PlainTorus
{
    std::vector<std::vector<long>> next;
    std::vector<Vector2D> st;
    std::vector<Vector3D> position;
};

PlainTorus Plain(Emulated3DSMesh& mesh)
{
    PlainTorus plain;
    plain.next.resize(size_t(mesh.get_vertices_count()));
    for (long f = 0; f < mesh.get_faces_count(); ++f)
        for (short k = 0; k < 3; ++k)
            for (short m = 1; m < 3; ++m)
            {
                auto& list = plain.next[size_t(mesh.ivertex(f, k))];
                const long v = mesh.ivertex(f, short((k + m) % 3));
                if (std::find(list.begin(), list.end(), v) == list.end())
                    list.push_back(v);
            }
    for (long v = 0; v < mesh.get_vertices_count(); ++v)
    {
        float s = 0, t = 0;
        mesh.get_parametric_coordinates(v, s, t);
        plain.st.emplace_back(s, t);
        plain.position.push_back(mesh.vector(v));
    }
    return plain;
}

void BM_PlainGreedyWalk(benchmark::State& state)
{
    const PlainTorus plain = Plain(*Torus().mesh);
    std::vector<long> nodes;
    for (const Vector2D& p : kSnapNodes)
        nodes.push_back(long(std::lround(p.y * 100)) * 100 + long(std::lround(p.x * 100)));
    long steps = 0;
    for (auto _ : state)
        for (size_t i = 0; i < nodes.size(); ++i)
            steps += GreedyWalk(plain.next, plain.st, nodes[i], nodes[(i + 1) % nodes.size()]);
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_PlainGreedyWalk)->Unit(benchmark::kMillisecond)->Iterations(2);

/// The whole snap written plainly: the nearest vertex of each of the line's
/// nodes by a loop over the positions, then the greedy walk between them.
void BM_PlainSnap(benchmark::State& state)
{
    Emulated3DSMesh& mesh = *Torus().mesh;
    const PlainTorus plain = Plain(mesh);
    BrokenLineOnMesh* line = LineOn(mesh, kSnapNodes);
    const Matrix3D toMesh = mesh.make_local() * line->make_global();
    std::vector<Vector3D> points;
    for (int i = 0; i < line->points_number(); ++i)
        points.push_back(toMesh * line->point(i)->get_vertex());
    mesh.remove(line);
    GStreamable::destroy(line);
    long steps = 0;
    std::vector<long> nodes(points.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < points.size(); ++i)
        {
            double best = DBL_MAX;
            for (size_t v = 0; v < plain.position.size(); ++v)
                if (const double d = (plain.position[v] - points[i]).sqlength(); d < best)
                    best = d, nodes[i] = long(v);
        }
        for (size_t i = 0; i < nodes.size(); ++i)
            steps += GreedyWalk(plain.next, plain.st, nodes[i], nodes[(i + 1) % nodes.size()]);
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_PlainSnap)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace

int main(int argc, char** argv)
{
    mrvbench::RateReporter reporter;
    if (!mrvbench::RunSelected(argc, argv, reporter))
        return 1;
    for (const char* faces : {"10000", "100000"})
    {
        const std::string suffix = std::string("/") + faces + "/iterations:2";
        if (const double r = reporter.ratio("BM_Reprojection" + suffix, "BM_PlainRayLoop" + suffix))
            std::printf("re-projection of a %d-node line, %s faces: %.3g x the plain "
                        "ray-triangle loop (goal 0.8 x)\n",
                        kNodes, faces, r);
        if (const double r = reporter.ratio("BM_Reprojection" + suffix, "BM_EmbreeRays" + suffix))
            std::printf("re-projection, %s faces: %.3g x Embree's rtcIntersect1 (no goal)\n", faces,
                        r);
    }
    if (const double r = reporter.ratio("BM_SnapWalk/iterations:2", "BM_PlainSnap/iterations:2"))
        std::printf("snap on a 10^4-vertex torus (nearest vertices and walk): %.3g x the plain "
                    "snap (goal 0.5 x)\n",
                    r);
    // The walk alone: the snap's time less that of its nearest-vertex searches.
    const double snap = reporter.rate("BM_SnapWalk/iterations:2");
    const double nearest = reporter.rate("BM_SnapNearestVertices/iterations:2");
    const double plain = reporter.rate("BM_PlainGreedyWalk/iterations:2");
    if (snap > 0 && nearest > snap && plain > 0)
        std::printf("the snap's walk alone: %.3g x the plain greedy walk (goal 0.5 x)\n",
                    1 / (1 / snap - 1 / nearest) / plain);
    benchmark::Shutdown();
    return 0;
}
