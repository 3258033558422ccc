// ProjectableMeshShielding: the hidden-vertex pass of a height grid seen
// from a camera. A floating horizon scan projects the grid lines from the
// nearest to the farthest and keeps, per picture column, the band of rows
// already covered; a vertex whose segment falls inside the band is hidden,
// and a triangle none of whose vertices is seen need not be drawn.
//
// `ProjectableMeshShielding` is the floating-horizon pass that `ParametricMeshRenderer` builds for
// a grid whose shielding switch is on in a perspective view (off by default: the benchmark finds no
// clear gain); triangles none of whose corners are seen are skipped.
#pragma once

#include "base/BitSet.h"
#include "base/Geometry.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

#include <vector>

class GRenderer;

class ProjectableMeshShielding
{
public:
    /// Everything seen; with a mesh, the pass runs at once.
    ProjectableMeshShielding(ProjectableMesh* mesh, GRenderer& renderer);
    ProjectableMeshShielding(const ProjectableMeshShielding&) = default;
    ProjectableMeshShielding& operator=(const ProjectableMeshShielding&) = default;
    ~ProjectableMeshShielding();

    /// Points hold grid indices (x = i, y = j); true when any is seen.
    bool triangle_is_seen(const GPoint& a, const GPoint& b, const GPoint& c) const
    {
        return seen(a) || seen(b) || seen(c);
    }
    bool vertex_is_seen(int i, int j) const;
    long hidden_count() const;

    void set_offsets(long u, long v)
    {
        m_uOffset = u;
        m_vOffset = v;
    }
    long get_u_offset() const { return m_uOffset; }
    long get_v_offset() const { return m_vOffset; }
    bool get_lines_along_x() const { return m_linesAlongX; }

private:
    bool seen(const GPoint& p) const
    {
        return vertex_is_seen(static_cast<unsigned short>(p.x), static_cast<unsigned short>(p.y));
    }
    void allocate_arrays(int width, int height);
    void delete_arrays();
    void get_scanning_parameters();
    bool scan_line(const GPoint& from, const GPoint& to);
    void check_visibility(GRenderer& renderer);

    ProjectableMesh* m_mesh;
    Vector3D m_scanDirection;
    long m_uOffset = 0, m_vOffset = 0;
    bool m_linesAlongX = false;
    int m_iFirst = 0, m_iEnd = 0, m_iStep = 1;
    int m_jFirst = 0, m_jEnd = 0, m_jStep = 1;
    std::vector<int> m_high, m_low;
    BitSet m_seen;
    int m_nu = 0, m_nv = 0;
};
