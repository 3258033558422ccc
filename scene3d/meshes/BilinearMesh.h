// BilinearMesh: a grid of freely placed points whose cells are bilinear
// patches, with the list of its non-degenerate triangles for ray tests.
#pragma once

#include "base/TGVector.h"
#include "math/VMatrix.h"
#include "scene3d/meshes/ParametricMesh.h"

class BilinearMesh : public ParametricMesh, public VMatrix
{
public:
    /// Three grid points (u, v).
    struct Triangle
    {
        int32_t u[3];
        int32_t v[3];
    };

    BilinearMesh(unsigned short nu, unsigned short nv);
    BilinearMesh(const BilinearMesh& other);
    explicit BilinearMesh(StreamableInit init) : ParametricMesh(init) {}
    ~BilinearMesh() override;

    using ParametricMesh::get_vertex;
    unsigned short get_nu() const override { return static_cast<unsigned short>(getRows()); }
    unsigned short get_nv() const override { return static_cast<unsigned short>(getCols()); }
    /// Indices wrap.
    Vector3D get_vertex(unsigned short u, unsigned short v) override;
    void set_vertex(unsigned short u, unsigned short v, const Vector3D& p) override;
    /// The normalized sum of the unit normals of the faces around the point.
    Vector3D Normal(unsigned short u, unsigned short v) override;

    Vector3D vector(unsigned short triangle, unsigned short corner) const;
    int triangles() const { return int(m_triangles.getCount()); }
    void collect_triangles();
    /// The axis-aligned box of the points, with a margin of 1e-5 around
    /// the first.
    GBox b_box() const;

    /// s and t are clamped into [0, 1]; the normal is not normalized.
    void get_pos_and_norm(float s, float t, Vector3D& point, Vector3D& normal,
                          bool with_normal) override;
    /// The global area of the open grid's cells.
    double get_mesh_square() override;
    /// The nearest hit among the triangles; of equal distances the later.
    bool ray_intersects_mesh(const Vector3D& origin, const Vector3D& direction, Vector3D& hit,
                             float& s, float& t) override;
    /// Bakes rotation and scale into the points.
    void reset_local_cs() override;
    /// The grid, then the forest when the mesh stands alone (no owner).
    void draw(GRenderer& renderer, RendererType type) override;
    /// Only a closed grid has a seam.
    bool need_subdivide(const GRenderablePolygon& polygon, int& direction) override;

    /// The mesh part, byte 1, nu and nv, the points (u outer) as doubles.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    void create_bounding_box() override;

private:
    TGVector<Triangle> m_triangles;
};
