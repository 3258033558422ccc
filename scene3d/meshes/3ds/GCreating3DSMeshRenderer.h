// GCreating3DSMeshRenderer: turns any scene object into 3DS-style meshes by
// letting it draw itself. Instead of rasterising, the renderer collects
// every polygon as triangles whose equal positions share a vertex, with the
// 3DS material of each face, and packs them into meshes of at most 32,767
// vertices and 32,768 faces, each remembering the object it came from.
//
// `GCreating3DSMeshRenderer` is a polygon renderer that collects what any object draws: polygons
// become fans of triangles, equal positions weld through a hash (ordered by position when a mesh
// closes), each face takes the 3DS material of its shader, and meshes close at each drawn piece or
// before 32,767 vertices or 32,768 faces, each naming its source object; 3DS meshes are copied
// where they stand. In OpenGL previews the mesh makes one texture per material entry and draws its
// faces sorted by material index, binding each run's texture; in wire-frame views it is picked by
// its visible edges. Not yet: assimp's cross-check of the reader (assimp is not installed here) and
// the "Save all materials" box on the screen.
#pragma once

#include "base/GString.h"
#include "render/GFilledPolygonRenderer.h"
#include "scene3d/module/Forward.h"

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

class GCreating3DSMeshRenderer : public GFilledPolygonRenderer
{
public:
    /// A mesh closes before its positions would pass this many.
    static constexpr size_t MaxPositions = 32764;
    /// A mesh closes once it has more faces than this.
    static constexpr size_t MaxFaces = 32767;

    /// With use_shaders the faces take the 3DS materials of the shaders the
    /// objects draw with; without, they take none.
    explicit GCreating3DSMeshRenderer(bool use_shaders);
    ~GCreating3DSMeshRenderer() override;

    /// Whether the destructor destroys the finished meshes (by default).
    bool should_delete_meshes() const { return m_deleteMeshes; }
    void should_delete_meshes(bool on) { m_deleteMeshes = on; }

    /// Makes the object's meshes: a 3DS-style mesh is copied where it
    /// stands; any other object draws itself onto the renderer.
    void put_object(G3D_Object& object);
    void begin_object(G3D_Object& object);
    /// Closes the current mesh.
    void piece_drawn(bool flag) override;
    /// Every object draws in full.
    bool isBoxVisible(const GBox&) const override { return true; }

    int meshes_count() const { return int(m_meshes.size()); }
    Emulated3DSMesh* mesh_at(int i) const { return m_meshes[size_t(i)]; }
    G3D_Object* source_at(int i) const { return m_sources[size_t(i)]; }

protected:
    /// Polygons keep the object's local coordinates.
    void project_vertices(GRenderablePolygon&) override {}
    void put_clipped_polygon(GRenderablePolygon& polygon) override;

private:
    struct Vertex3DS
    {
        Vector3D position;
        float u = 0, v = 0;
    };
    /// Positions weld when their coordinates are equal.
    struct PositionHash
    {
        size_t operator()(const Vector3D& p) const;
    };
    struct SamePosition
    {
        bool operator()(const Vector3D& a, const Vector3D& b) const
        {
            return a.x == b.x && a.y == b.y && a.z == b.z;
        }
    };

    void put_triangle(const SurfaceLocalParameters& a, const SurfaceLocalParameters& b,
                      const SurfaceLocalParameters& c);
    /// The vertex of the corner's position (new or welded), its u, v now
    /// the corner's.
    int put_vertex(const SurfaceLocalParameters& corner);
    void put_face(const std::array<int, 3>& corners, const SurfaceLocalParameters& first);
    MatEntry* insert_mat_entry(Shader* shader);
    void create_3DS_mesh();

    std::vector<Vertex3DS> m_vertices;
    std::unordered_map<Vector3D, int, PositionHash, SamePosition> m_positions;
    std::vector<std::array<int, 3>> m_faces;
    std::vector<MatEntry*> m_faceEntries;
    /// The entries of the current mesh's faces, ordered by pointer.
    std::vector<MatEntry*> m_meshEntries;
    /// The entry made for each shader met without a 3DS material.
    std::map<Shader*, MatEntry*> m_shaderEntries;
    std::vector<Emulated3DSMesh*> m_meshes;
    std::vector<G3D_Object*> m_sources;
    bool m_deleteMeshes = true;
    GString m_label;
    long m_polygons = 0;
    GString m_savedStatus;
    G3D_Object* m_source = nullptr;
};
