// The 3DS mesh builder welding a 160 x 160 grid of cells drawn as 51,200
// triangles, beside an ordered map (a balanced tree keyed by position)
// welding the same corners into the same index triples.
#include "base/Check.h"
#include "scene3d/meshes/3ds/GCreating3DSMeshRenderer.h"

#include "render/SurfaceParameters.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

namespace
{
constexpr int kCells = 160;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

std::vector<std::array<Vector3D, 3>> GridTriangles()
{
    std::vector<std::array<Vector3D, 3>> out;
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i)
        {
            const Vector3D a(i, j, 0.01 * i), b(i + 1, j, 0.01 * (i + 1)),
                c(i + 1, j + 1, 0.01 * (i + 1)), d(i, j + 1, 0.01 * i);
            out.push_back({a, b, c});
            out.push_back({a, c, d});
        }
    return out;
}

long Builder(const std::vector<std::array<Vector3D, 3>>& triangles)
{
    GCreating3DSMeshRenderer builder(false);
    GRenderablePolygon polygon(3);
    for (const auto& t : triangles)
    {
        for (long k = 0; k < 3; ++k)
            polygon.at(k)->position = t[size_t(k)];
        builder.putPolygon(polygon, GRenderer::kInsideView, GRenderer::kBothSides);
    }
    builder.piece_drawn(true);
    long faces = 0;
    for (int i = 0; i < builder.meshes_count(); ++i)
        faces += builder.mesh_at(i)->get_faces_count();
    return faces;
}

long OrderedMap(const std::vector<std::array<Vector3D, 3>>& triangles)
{
    std::map<std::tuple<double, double, double>, int> positions;
    std::vector<std::array<int, 3>> faces;
    faces.reserve(triangles.size());
    for (const auto& t : triangles)
    {
        std::array<int, 3> f;
        for (size_t k = 0; k < 3; ++k)
            f[k] = positions.try_emplace({t[k].x, t[k].y, t[k].z}, int(positions.size()))
                       .first->second;
        faces.push_back(f);
    }
    benchmark::DoNotOptimize(faces.data());
    return long(faces.size());
}
} // namespace

/// builder_vs_map: the builder's time over the ordered map's. Same work:
/// both weld the corners of the same triangles by exact position into
/// vertex indices and index triples (the builder also hands each triangle
/// through the polygon renderer and makes the meshes).
void BM_Mesh3DSBuilderWelding(benchmark::State& state)
{
    const std::vector<std::array<Vector3D, 3>> triangles = GridTriangles();
    double tBuilder = 0, tMap = 0;
    for (auto _ : state)
    {
        auto a = std::chrono::steady_clock::now();
        const long built = Builder(triangles);
        auto b = std::chrono::steady_clock::now();
        const long mapped = OrderedMap(triangles);
        auto c = std::chrono::steady_clock::now();
        MRV_CHECK_EQ(built, mapped); // else not the same work
        tBuilder += Seconds(a, b);
        tMap += Seconds(b, c);
    }
    state.counters["triangles"] = double(triangles.size());
    state.counters["builder_vs_map"] = tBuilder / tMap;
}
BENCHMARK(BM_Mesh3DSBuilderWelding)->Unit(benchmark::kMillisecond)->Iterations(3);
