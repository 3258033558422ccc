// ParametricMeshRenderer: turns a parametric mesh into triangles for a
// software renderer, block by block, computing each vertex once per block
// and only as far as the culling needs. One instance per drawing and
// thread; its rows are its own.
//
// A block holds at most 16384 cells, with two cached vertex rows.
#pragma once

#include "render/SurfaceParameters.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/module/Forward.h"

#include <memory>
#include <vector>

class GRenderer;

/// A grid vertex's surface data and how much of it is filled in: 0
/// nothing, 1 position, 2 and normal, 3 everything.
class MeshLocalParameters : public SurfaceLocalParameters
{
public:
    MeshLocalParameters() = default;
    MeshLocalParameters(const MeshLocalParameters&) = default;
    MeshLocalParameters& operator=(const MeshLocalParameters&) = default;
    ~MeshLocalParameters() override;

    int calculated_level = 0;
    int spare = 0;
};

class ParametricMeshRenderer
{
public:
    ParametricMeshRenderer(ParametricMesh& mesh, GRenderer& renderer);
    ParametricMeshRenderer(const ParametricMeshRenderer& other);
    ~ParametricMeshRenderer();

    /// Draws the whole mesh; stops early when the rendering is interrupted.
    void run();
    /// One cell (corners around it, with their window columns and rows) as
    /// two triangles sharing the diagonal P00–P11.
    void draw_patch(MeshLocalParameters& p00, int u0, int v0, MeshLocalParameters& p10, int u1,
                    int v1, MeshLocalParameters& p11, int u2, int v2, MeshLocalParameters& p01,
                    int u3, int v3, bool displacement);

    /// The block size of a mesh of uf x vf faces: halved, the larger side
    /// first, until a block holds at most 16384 cells.
    static void BlockSize(int uf, int vf, int& bu, int& bv);

private:
    bool displacement_exists() const;
    void calculate_position(MeshLocalParameters& p, int u, int v);
    void calculate_normal(MeshLocalParameters& p, int u, int v);
    void calculate_vertex_parameters(MeshLocalParameters& p, int u, int v);
    static void mark_as_noncalculated(MeshLocalParameters* row, int count);
    void put_triangle(const MeshLocalParameters& a, const MeshLocalParameters& b,
                      const MeshLocalParameters& c, bool clip);

    bool triangle_is_seen(int u0, int v0, int u1, int v1, int u2, int v2) const;

    GRenderer* m_renderer;
    ParametricMesh* m_mesh;
    ParametricSubMesh m_window;
    std::unique_ptr<GRenderablePolygon> m_triangle;
    /// The hidden vertices of a height grid seen in perspective.
    std::unique_ptr<ProjectableMeshShielding> m_shielding;
};
