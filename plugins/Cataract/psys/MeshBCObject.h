// Triangle meshes as collision objects of the particle engine: each keeps
// a copy of the mesh's triangles with a unit normal, a centroid and the
// squared radius of a bounding sphere, reads the vertices from the mesh at
// every exact test, and answers a contact by the distance of the end point
// above a triangle it lies over and a crossing by a segment-triangle test.
// Only front faces stop particles; ties go to the lowest triangle. A
// bounding-volume tree over the triangles as they were filled leads both
// searches to the triangles near the step.
// MeshBCObject reads a RenderableMesh, TriMeshBCObject a GTriMesh.
#pragma once

#include "plugins/Cataract/psys/BCFrame.h"
#include "plugins/Cataract/psys/PSys.h"

#include "math/Vector3D.h"

#include <vector>

class G3D_Object;
class GTriMesh;
class RenderableMesh;

/// One triangle of a mesh collision object, in the mesh's local frame.
struct BCTriangle
{
    int32_t i0 = 0, i1 = 0, i2 = 0;
    /// The unit (V1 - V0) x (V2 - V0); zero for a triangle without area.
    Vector3D normal;
    Vector3D centroid;
    /// The largest squared distance from the centroid to a corner.
    double radius2 = 0;
};

/// What both mesh kinds share: the triangles, the frame and the tests.
class TriangleBCObject : public BCObject
{
public:
    /// Builds the triangle of three vertex indices and appends it.
    void add_triangle(int32_t i0, int32_t i1, int32_t i2);
    /// One triangle per face that gives three indices.
    void fill();

    void update_transform(int32_t frame) override;
    int intersect(float distance, const BaseParticle& from, const BaseParticle& to, float& t,
                  vec3f& push_dir, vec3f& normal, int modes) override;

    const std::vector<BCTriangle>& triangles() const { return m_triangles; }
    const BCFrame& frame() const { return m_frame; }

protected:
    TriangleBCObject(G3D_Object* owner, G3D_Object* mesh) : m_owner(owner), m_mesh(mesh) {}
    virtual long face_count() = 0;
    /// False when the mesh gives no three indices for the face.
    virtual bool face(long f, int32_t indices[3]) = 0;
    virtual Vector3D vertex(int32_t index) = 0;

private:
    /// A box of the tree: an inner node's children are the next node and
    /// node `second`; a leaf holds `count` entries of m_order from `first`.
    struct Node
    {
        Vector3D lo, hi;
        int32_t first = 0, count = 0, second = 0;
    };
    /// Builds the tree when the triangles changed since it was built.
    void ensure_tree();
    int32_t build_node(int32_t begin, int32_t end, std::vector<Vector3D>& centres);
    /// The boxes of the nodes around the vertices, leaves first.
    void fit_tree();
    /// Visits the triangles of every leaf whose box `meets` accepts, the
    /// child nearer `near` first.
    template <class Meets, class Visit>
    void walk_tree(const Vector3D& near, Meets meets, Visit visit) const;
    /// The nearest triangle the end point q lies over within distance.
    const BCTriangle* contact(const Vector3D& q, double distance, double& best);
    /// The first front face the segment p -> q crosses, at fraction best.
    const BCTriangle* crossing(const Vector3D& p, const Vector3D& q, double& best);

    std::vector<BCTriangle> m_triangles;
    std::vector<Node> m_nodes;
    /// Triangle indices, grouped by leaf.
    std::vector<int32_t> m_order;
    /// The triangle count the tree was built for.
    size_t m_tree_triangles = 0;
    G3D_Object* m_owner;
    G3D_Object* m_mesh;
    BCFrame m_frame;
    /// The mesh's bounding box in its local frame.
    Vector3D m_box_lo, m_box_hi;
};

class MeshBCObject : public TriangleBCObject
{
public:
    /// Neither is owned; the triangles come with fill().
    MeshBCObject(G3D_Object* owner, RenderableMesh* mesh);

protected:
    long face_count() override;
    bool face(long f, int32_t indices[3]) override;
    Vector3D vertex(int32_t index) override;

private:
    RenderableMesh* m_renderable;
};

class TriMeshBCObject : public TriangleBCObject
{
public:
    TriMeshBCObject(G3D_Object* owner, GTriMesh* mesh);

protected:
    long face_count() override;
    bool face(long f, int32_t indices[3]) override;
    Vector3D vertex(int32_t index) override;

private:
    GTriMesh* m_trimesh;
};
