// PolyMesh: the general polygon mesh of the scene. Indexed vertices, a
// separate list of vertex normals and faces of any corner count that name a
// vertex, a normal and a texture coordinate per corner; the edges are
// derived from the faces. Meshes imported from other packages, the frames
// of imported mesh animations and the pieces cut by the polygon-mesh tools
// are polygon meshes. A mesh can shape the terrain through its footprint
// (its edges as skeleton lines, or its faces pressed into the ground).
//
// Rendering threads draw a mesh while the GUI thread owns it; drawing only
// reads. Geometry is changed on the GUI thread, or between drawings
// (PolyMeshUpdates).
#pragma once

#include "math/GBox.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/meshes/poly/PolyMeshData.h"

class PolyMesh : public RenderableObject
{
public:
    /// How a mesh shapes the terrain.
    enum TerrainModification : int32_t
    {
        DoNotAffectTerrain = 0,
        EdgesAsSkeletons = 1,
        FacesFootprint = 2,
    };

    /// Empty lists growing by 64, culling on, no terrain modification.
    PolyMesh();
    /// The renderable part, the box, the lists, culling and terrain
    /// modification.
    PolyMesh(const PolyMesh& other);
    explicit PolyMesh(StreamableInit init);
    ~PolyMesh() override;

    const TGVector<Vector3D>& get_vertices() const { return m_vertices; }
    const TGVector<Vector3D>& get_normals() const { return m_normals; }
    const TGVector<PolygonData>& get_polygons() const { return m_polygons; }
    const TGSortedVector<EdgeData>& get_edges() const { return m_edges; }
    /// For those who build a mesh: after a change of the vertices or faces
    /// they call update_edges and update_box.
    TGVector<Vector3D>& vertices() { return m_vertices; }
    TGVector<Vector3D>& normals() { return m_normals; }
    TGVector<PolygonData>& polygons() { return m_polygons; }

    bool get_back_face_culling() const { return m_back_face_culling; }
    void set_back_face_culling(bool on) { m_back_face_culling = on; }
    int32_t get_terrain_modification() const { return m_terrain_modification; }
    /// The footprint follows at the next update_fooptrints.
    void set_terrain_modification(int32_t mode) { m_terrain_modification = mode; }

    PolyMeshLists lists() const
    {
        return PolyMeshLists{m_vertices, m_normals, m_polygons, m_edges.getCount()};
    }
    /// The same numbers of vertices, normals, polygons and edges.
    bool is_alike(const PolyMesh& other) const;
    /// The box of the vertices; kept as it was without vertices.
    void update_box();
    /// Every unordered pair of neighbouring corners once, in the
    /// orientation first met, in the edges' order.
    void update_edges();
    /// Empties the four lists (keeping their room); a mesh that shapes the
    /// terrain marks its footprint changed.
    void reset_data();
    /// This mesh becomes a t + b (1 - t), with a's indices. Meshes that
    /// differ in a count (vertices, normals, polygons, edges, or the corners
    /// of a polygon) leave this mesh as it was.
    void interpolate(const PolyMesh& a, const PolyMesh& b, double t);
    /// Lists of more than 512 elements grow by a quarter of their count.
    virtual void optimize_deltas();
    /// Room for `room` elements in each of the four lists, growing by
    /// `step`.
    void set_list_room(long room, long step);
    /// Brings the footprint in line with the terrain modification (found
    /// or attached first).
    void update_fooptrints();

    /// Appends one raw block to the lists (a caller reusing a mesh calls
    /// reset_data first) and takes its label; then the edges, the box, a
    /// plain material shader when the mesh has none, and the footprint. A
    /// damaged block throws InvalidPStream_Exception and leaves the mesh as
    /// it was.
    void read_raw_data(ipstream& is);
    void write_raw_data(opstream& os);
    /// Replaces the geometry by a block's (label included), as
    /// reset_data and read_raw_data would.
    void take_geometry(const RawMeshBlock& block);

    /// Type 0 the box, 1 and 2 the edges in white, above 2 the faces.
    void draw(GRenderer& renderer, RendererType type) override;
    /// Drawn with the meshes in the shaded OpenGL view.
    int gl_get_priority() override { return 30; }
    /// The picture or colour of its material as the texture of its
    /// faces (grey without a material that has either).
    void gl_init_material(GRenderer& renderer) override;
    /// The faces, through the OpenGL renderer, lit and in the colour of
    /// their material.
    void gl_draw(GRenderer& renderer) override;
    GBox bounding_box() override { return m_box; }

    /// Byte 0, the renderable part, the raw block, culling byte, terrain
    /// modification.
    void write(opstream& os) override;
    /// Any version byte; the raw block as read_raw_data reads it.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    /// Appends a block's lists; then the edges and the box.
    void append_lists(const RawMeshBlock& block);
    /// Its label and lists, then a shader when there is none, and the
    /// footprint.
    void append_geometry(const RawMeshBlock& block);

    GBox m_box;
    TGVector<Vector3D> m_vertices;
    TGVector<Vector3D> m_normals;
    TGVector<PolygonData> m_polygons;
    TGSortedVector<EdgeData> m_edges;
    bool m_back_face_culling = true;
    int32_t m_terrain_modification = DoNotAffectTerrain;
    /// The OpenGL texture of its material; a copy makes its own.
    unsigned m_textureName = 0;
};
