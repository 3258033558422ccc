// GTriMesh: the plainest mesh, an array of vertices and an array of
// triangles whose three edges each carry a visibility bit. Drawn as its
// visible edges (wire frames) or as its bounding box; it has no shaded
// drawing of its own. Streams itself and copies.
//
// `GTriMesh` holds vertices and triangles with an edge-visibility word each, draws its visible
// edges (wire frame) or its box, and refuses records whose counts exceed the data or whose corners
// name no vertex.
#pragma once

#include "math/Vector3D.h"
#include "scene3d/RenderableObject.h"

#include <cstdint>

class GTriMesh : public RenderableObject
{
public:
    /// Corners 0, 1, 2 as vertex indices; bit e of `visibility` shows edge
    /// e (0: corner 0 to 1, 1: corner 1 to 2, 2: corner 2 to 0).
    struct Face
    {
        int32_t corner[3];
        uint32_t visibility;
    };

    GTriMesh() { DefInit(); }
    /// The renderable part, then the arrays as assignment copies them.
    GTriMesh(const GTriMesh& other);
    explicit GTriMesh(StreamableInit init) : RenderableObject(init) { DefInit(); }
    ~GTriMesh() override;
    /// Frees both arrays, then copies the counts, vertices and faces.
    GTriMesh& operator=(const GTriMesh& other);

    /// Counts and empty arrays, without freeing.
    void DefInit();

    int GetVertexCount() const { return m_vertexCount; }
    int GetFacesCount() const { return m_faceCount; }
    /// The counts only; AllocateVertices and AllocateFaces follow.
    void SetVertexCount(int n) { m_vertexCount = n; }
    void SetFacesCount(int n) { m_faceCount = n; }

    /// Replaces the array by one of the count's size (none for 0).
    virtual void AllocateVertices();
    virtual void AllocateFaces();
    /// Frees the array and sets the count to 0.
    virtual void FreeVertices();
    virtual void FreeFaces();

    /// Callers pass i below the vertex count.
    Vector3D& GetVertex(int i) { return m_vertices[i]; }
    /// Stored when i is a vertex.
    void SetVertex(int i, const Vector3D& v);
    /// The corners of face f when f is a face; the visibility is kept.
    void SetFace(int f, int a, int b, int c);
    void SetVisibility(int f, int word);
    /// Callers pass a face and a corner 0 to 2.
    Vector3D& GetFaceVertex(int f, int corner) { return m_vertices[m_faces[f].corner[corner]]; }
    /// -1 for a face or corner that does not exist.
    int GetFaceVertexIndex(int f, int corner) const;
    /// False for a face or edge that does not exist.
    bool IsEdgeVisible(int f, int edge) const;
    /// Nothing for a face or edge that does not exist.
    void SetEdgeVisible(int f, int edge, bool visible);

    /// Type 2: the visible edges of every face, edges 0 to 2 in turn;
    /// types 0 and 1: the bounding box; in the selector's colour.
    void draw(GRenderer& renderer, RendererType type) override;
    /// The vertices' axis-aligned box; inverted (1e20 to -1e20) when empty.
    GBox bounding_box() override;
    /// Same limits as a plain box of corners.
    GBasicBox vertex_bounds() const;

    /// Byte 0, the renderable part, the two counts, the vertices as three
    /// doubles and the faces as four 32-bit words.
    void write(opstream& os) override;
    /// Refuses counts beyond the record and corners that name no vertex.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    bool IsFace(int f) const { return f >= 0 && f < m_faceCount && m_faces; }

    int m_vertexCount;
    int m_faceCount;
    Vector3D* m_vertices;
    Face* m_faces;
};
