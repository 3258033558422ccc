// Meshes the mappers' tests project: a UV sphere with its poles, an
// off-centre box and a closed ring, each with faces so that its bounding
// box covers it.
#pragma once

#include "math/Vector3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <array>
#include <cmath>
#include <vector>

namespace mapperstest
{
typedef scenetest::Tree<Emulated3DSMesh> Mesh;

inline void FillMapperMesh(Emulated3DSMesh& mesh, const std::vector<Vector3D>& points,
                           const std::vector<std::array<long, 3>>& faces)
{
    mesh.set_vertex_count(long(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        mesh.ivector(long(i)) = points[i];
    mesh.set_face_count(long(faces.size()));
    for (size_t f = 0; f < faces.size(); ++f)
        for (short k = 0; k < 3; ++k)
            mesh.ivertex(long(f), k, faces[f][size_t(k)]);
}

/// Radius r about c: the two poles (vertices 0 and 1) and `rings` rings of
/// `segments` vertices each; faces fan the rings together.
inline void FillUVSphere(Emulated3DSMesh& mesh, const Vector3D& c, double r, int rings = 6,
                         int segments = 8)
{
    const double pi = std::acos(-1.0);
    std::vector<Vector3D> p = {c + Vector3D(0, 0, r), c + Vector3D(0, 0, -r)};
    for (int i = 1; i <= rings; ++i)
        for (int j = 0; j < segments; ++j)
        {
            const double theta = pi * i / (rings + 1), phi = 2 * pi * j / segments + 0.1;
            p.push_back(c + Vector3D(std::sin(theta) * std::cos(phi),
                                     std::sin(theta) * std::sin(phi), std::cos(theta)) *
                                r);
        }
    auto at = [&](int ring, int seg) { return long(2 + ring * segments + seg % segments); };
    std::vector<std::array<long, 3>> f;
    for (int j = 0; j < segments; ++j)
    {
        f.push_back({0, at(0, j), at(0, j + 1)});
        f.push_back({1, at(rings - 1, j + 1), at(rings - 1, j)});
        for (int i = 0; i + 1 < rings; ++i)
        {
            f.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            f.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    FillMapperMesh(mesh, p, f);
}

/// The box from `lo` to `hi` as twelve triangles.
inline void FillBox(Emulated3DSMesh& mesh, const Vector3D& lo, const Vector3D& hi)
{
    std::vector<Vector3D> p;
    for (int k = 0; k < 8; ++k)
        p.emplace_back(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z);
    FillMapperMesh(mesh, p,
                   {{0, 2, 1},
                    {1, 2, 3},
                    {4, 5, 6},
                    {5, 7, 6},
                    {0, 1, 4},
                    {1, 5, 4},
                    {2, 6, 3},
                    {3, 6, 7},
                    {0, 4, 2},
                    {2, 4, 6},
                    {1, 3, 5},
                    {3, 7, 5}});
}
} // namespace mapperstest
