// MeshCasting: the nearest point where a ray meets a parametric mesh. A
// height field walks only the cells under the ray (squares of cells the
// ray passes above or below are skipped); any other grid tests every cell.
// One casting serves one query on one mesh.
//
// `MeshCasting` casts a ray onto a parametric mesh: height fields walk only the cells under the ray
// through `ProjectableMesh::walk_cells` (the same squares of lowest and highest heights as the ray
// test), stopping after the first cell with a hit and testing a triangle only where the ray's
// height over its plane changes sign; other grids descend `ParametricMesh::cell_boxes` (boxes of 2
// × 2 cells, then 4 × 4 squares a level, made on first use under a lock and dropped with the cached
// box), passing over squares beyond the nearest hit; the triangle test is three-dimensional
// (upright and mirrored grids) and never answers a point behind the origin.
//
// Parametric meshes go through `MeshCasting` (`scene3d/terrain/`; another caster may be set with
// `SetParametricCaster`). View ports land dropped objects on the meshes under the cursor, or at
// their own depth over empty sky (`landing`), except classes excluded by `UseLandingFor`
// (`WorldViewPortInput.cpp`); the platform reports no tablet, so a view port has no tablet context,
// no packets and no pressure. Mouse and key messages of a view port go, after its caption, to the
// context manager (`ViewPortWindow.cpp`); keys bound to actions are taken before translation, Esc
// in a rendering view port cancels the rendering, and `put_mouse_info` shows the point under the
// mouse. The platform reports a mouse wheel (`SM_MOUSEWHEELPRESENT`).
#pragma once

#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

#include <cstdint>

class MeshCasting
{
public:
    /// One point found on the mesh.
    struct Intersect_Point
    {
        /// In the mesh's local coordinates.
        Vector3D point;
        /// The cell (column i, row j) whose triangle holds the point.
        uint16_t i = 0, j = 0;
        /// From the ray's origin, in local coordinates.
        double distance = 0;
        /// Parametric coordinates over the whole mesh, in [0, 1].
        float s = 0, t = 0;
    };

    explicit MeshCasting(ParametricMesh* mesh);

    /// Casts the ray (world origin and direction); on a hit writes the
    /// world point of the nearest hit into result. Hits behind the origin
    /// do not count. When limited and result is not the zero point, the
    /// hit must lie no farther from the origin than that point.
    bool check(Vector3D origin, Vector3D direction, Vector3D& result, bool limited);

    /// The picking's caster: the world hit, its world distance from the
    /// origin and the hit's parametric coordinates.
    static bool Cast(ParametricMesh& mesh, const Vector3D& origin, const Vector3D& direction,
                     Vector3D& hit, double& distance, float& u, float& v);

    bool found() const { return m_found; }
    const Intersect_Point& hit() const { return m_hit; }

private:
    void Reset_fields(Vector3D& origin, Vector3D& direction, Vector3D point, bool limited);
    /// Entry and exit of the ray through the mesh's box (local).
    bool Test_for_BBox_intersect(const Vector3D& origin, const Vector3D& direction, Vector3D& entry,
                                 Vector3D& exit);
    bool Test_for_correctness(const Vector3D& origin, const Vector3D& direction) const;
    bool Make_Tracing(const Vector3D& origin, const Vector3D& direction, const Vector3D& entry,
                      const Vector3D& exit);
    bool Make_Checking(const Vector3D& origin, const Vector3D& direction);
    /// Triangle k of cell (i, j): k = 0 is (i, j), (i, j + 1), (i + 1, j);
    /// k = 1 is (i, j + 1), (i + 1, j + 1), (i + 1, j).
    bool Get_ray_patch_intersection(const Vector3D& origin, const Vector3D& direction,
                                    unsigned short i, unsigned short j, short k,
                                    Intersect_Point& found);
    bool Triangle(const Vector3D& origin, const Vector3D& direction, const Vector3D& A,
                  const Vector3D& B, const Vector3D& C, unsigned short i, unsigned short j, short k,
                  Intersect_Point& found);
    bool Prepare_Answer(const Vector3D& origin, Vector3D& result);

    bool m_found = false;
    Intersect_Point m_limit;
    Intersect_Point m_hit;
    ParametricMesh* m_mesh = nullptr;
    ProjectableMesh* m_grid = nullptr;
    /// Ray parameter of the nearest hit.
    double m_hitT = 0;
    bool m_hitNow = false;
    /// The mesh's local-to-world matrix; transforms are skipped when it is
    /// the identity.
    Matrix3D m_toWorld;
    bool m_identity = true;
    double m_directionLength = 1;
    unsigned short m_nu = 0, m_nv = 0, m_uFaces = 1, m_vFaces = 1;
};
