// Meshes the areas-on-meshes tests draw on, each with (s, t) per vertex and
// an area behaviour: a flat unit sheet (open), a cylinder closed around s
// and a torus closed in both.
#pragma once

#include "plugins/Meshpatch/LineOnMesh.h"

#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <cmath>
#include <functional>

namespace meshpatchtest
{
constexpr double kPi = 3.141592653589793;

class Mesh : public scenetest::Tree<Emulated3DSMesh>
{
public:
    bool closed = true;
    bool is_closed() override { return closed; }
    AreaCollection* areas() { return get_areas_list(); }
};

/// nu by nv vertices at place(s, t); a closed direction does not repeat
/// its first row, so its last faces join the first.
inline void FillGrid(Mesh& mesh, int nu, int nv, bool wrapU, bool wrapV,
                     const std::function<Vector3D(double, double)>& place)
{
    mesh.set_vertex_count(long(nu) * nv);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
        {
            const double s = wrapU ? double(i) / nu : double(i) / (nu - 1);
            const double t = wrapV ? double(j) / nv : double(j) / (nv - 1);
            mesh.ivector(long(j) * nu + i) = place(s, t);
            mesh.set_parametric_coordinates(long(j) * nu + i, float(s), float(t));
        }
    const int cu = wrapU ? nu : nu - 1, cv = wrapV ? nv : nv - 1;
    mesh.set_face_count(long(cu) * cv * 2);
    auto at = [&](int i, int j) { return long(j % nv) * nu + i % nu; };
    long f = 0;
    for (int j = 0; j < cv; ++j)
        for (int i = 0; i < cu; ++i)
        {
            const long a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            mesh.ivertex(f, 0, a), mesh.ivertex(f, 1, b), mesh.ivertex(f, 2, c), ++f;
            mesh.ivertex(f, 0, a), mesh.ivertex(f, 1, c), mesh.ivertex(f, 2, d), ++f;
        }
    mesh.set_planar_mapping(!wrapU && !wrapV);
    mesh.calculate_bounding_box();
    mesh.closed = wrapU || wrapV;
    mesh.attach_behaviour(new MeshAreaBehaviour(new AreaCollection, 0));
}

inline void FillSheet(Mesh& mesh, int n = 11)
{
    FillGrid(mesh, n, n, false, false, [](double s, double t) { return Vector3D(s, t, 0); });
}

inline void FillCylinder(Mesh& mesh, int segments = 32, int rows = 9)
{
    FillGrid(mesh, segments, rows, true, false,
             [](double s, double t)
             { return Vector3D(std::cos(2 * kPi * s), std::sin(2 * kPi * s), t); });
}

inline void FillTorus(Mesh& mesh, int n = 100)
{
    FillGrid(mesh, n, n, true, true,
             [](double s, double t)
             {
                 const double r = 3 + std::cos(2 * kPi * t);
                 return Vector3D(r * std::cos(2 * kPi * s), r * std::sin(2 * kPi * s),
                                 std::sin(2 * kPi * t));
             });
}

/// A line under the mesh with an area of those (s, t) points, rebuilt.
inline BrokenLineOnMesh* LineOn(Mesh& mesh, const std::vector<Vector2D>& points)
{
    auto* line = new BrokenLineOnMesh;
    line->set_mesh(&mesh);
    MeshAreaBehaviour* behaviour = Meshpatch::AreaBehaviourOf(&mesh);
    Area* area = Meshpatch::MakeArea(mesh.is_closed());
    area->set_name(Meshpatch::NextAreaName(behaviour->get_areas(), -1).c_str());
    behaviour->get_areas()->insert_area(area);
    line->set_area(area);
    line->set_behaviour(behaviour);
    mesh.insert(line);
    line->set_area_points(points);
    line->rebuild_from_area();
    line->set_closed(1);
    return line;
}

inline std::vector<Vector2D> Square(double lo, double hi)
{
    return {Vector2D(lo, lo), Vector2D(hi, lo), Vector2D(hi, hi), Vector2D(lo, hi)};
}
} // namespace meshpatchtest
