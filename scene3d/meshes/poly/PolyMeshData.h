// The parts of a polygon mesh: its edges and faces, and the raw mesh block
// ("MDav") in which polygon meshes are stored and exchanged: inside the
// project file, in per-frame mesh files and in the mesh files of
// importers and exporters. All of them read and write it here.
//
// The raw block, little-endian:
//   signature "MDav" (a 32-bit word), version byte 0, the label (a
//   length-prefixed string), V and V vertices (three 32-bit floats each),
//   N and N normals (likewise), P and P polygons: each a 32-bit corner
//   count n, n corners (32-bit vertex index, 32-bit normal index, u and v
//   as 32-bit floats) and the face normal as three 64-bit doubles.
// Nothing follows the last polygon, so blocks can stand one after another.
//
// Its edges (`EdgeData`, one per unordered pair, in descending order) are derived with a hash,
// never stored. Types 1 and 2 draw the edges (in the colour the selector gives the mesh: its
// palette's line colour, entry 15, when it has one; nothing while the selector draws it otherwise),
// shaded types the faces (culled by face normal against the eye at every corner). Its geometry has
// one stored layout, the raw block "MDav" (`RawMeshBlock` in `PolyMeshData.h`: label, float
// vertices and normals, faces with double face normals; blocks stand one after another), which the
// project record, the frame files and importers share.
//
// The reader is for outside bytes: every count is checked against the bytes left and every index
// against its list before anything is allocated, and a refused block leaves the mesh as it was
// (`fuzz_raw_mesh`). A mesh shapes the terrain through its footprint, the landscape modificator
// `PolyMeshFootprint` in `terrain/` (edges as skeleton lines, or fan triangles of the faces); the
// mesh reaches it through `PolyMeshFootprintHooks`, which the terrain installs at load.
#pragma once

#include "base/GString.h"
#include "base/TGVector.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"

#include <cstdint>
#include <vector>

class ipstream;
class opstream;

/// An edge of a polygon mesh: two vertex indices (both -1 for none). The
/// same pair in either order is the same edge; edges are ordered by the
/// first index descending, then the second descending.
class EdgeData
{
public:
    EdgeData() = default;
    EdgeData(int first, int second) : m_first(first), m_second(second) {}

    bool operator==(const EdgeData& o) const
    {
        return (m_first == o.m_first && m_second == o.m_second) ||
               (m_first == o.m_second && m_second == o.m_first);
    }
    bool operator!=(const EdgeData& o) const { return !(*this == o); }
    bool operator<(const EdgeData& o) const
    {
        return m_first > o.m_first || (m_first == o.m_first && m_second > o.m_second);
    }

    int32_t m_first = -1;
    int32_t m_second = -1;
};

/// A face: for each corner, in drawing order, a vertex index, a normal index
/// and a texture coordinate (the three lists always have the same length),
/// and the face normal.
class PolygonData
{
public:
    PolygonData() : m_vertex_indices(4), m_normal_indices(4), m_texture_coordinates(4) {}

    long corners() const { return m_vertex_indices.getCount(); }
    /// Appends one corner to the three lists.
    void add_corner(int vertex, int normal, const Vector2D& uv)
    {
        m_vertex_indices.append(vertex);
        m_normal_indices.append(normal);
        m_texture_coordinates.append(uv);
    }

    Vector3D m_normal;
    TGVector<int> m_vertex_indices;
    TGVector<int> m_normal_indices;
    TGVector<Vector2D> m_texture_coordinates;
};

/// The edges of faces: each unordered pair of neighbouring corners (the
/// last corner closing on the first) once, in the orientation first met,
/// in the edges' order.
std::vector<EdgeData> CollectEdges(const TGVector<PolygonData>& polygons);

/// The lists of a polygon mesh's geometry, and its number of edges.
struct PolyMeshLists
{
    const TGVector<Vector3D>& vertices;
    const TGVector<Vector3D>& normals;
    const TGVector<PolygonData>& polygons;
    long edges;
};

/// The geometry of one raw mesh block.
class RawMeshBlock
{
public:
    /// The growth step of the lists of a polygon mesh.
    static constexpr long kListStep = 64;

    RawMeshBlock() : vertices(kListStep), normals(kListStep), polygons(kListStep) {}

    /// Reads one block into this one (replacing what it held). Any
    /// signature and version are taken. Every count is checked against the
    /// bytes left before anything is allocated and every vertex and normal
    /// index against its list: a damaged or short block throws
    /// InvalidPStream_Exception, and this block is then left undefined.
    void read(ipstream& is);
    /// Writes one block; coordinates are narrowed to floats, face normals
    /// stay doubles.
    static void Write(opstream& os, const char* label, const TGVector<Vector3D>& vertices,
                      const TGVector<Vector3D>& normals, const TGVector<PolygonData>& polygons);
    void write(opstream& os) const { Write(os, label.c_str(), vertices, normals, polygons); }

    /// The lists, with the edges counted.
    PolyMeshLists lists() const;
    /// `out` becomes a t + b (1 - t): vertices, unit normals, unit face
    /// normals and texture coordinates, with a's indices. False (and `out`
    /// untouched) when the two differ in a count: vertices, normals,
    /// polygons, edges or the corners of a polygon.
    static bool Blend(const PolyMeshLists& a, const PolyMeshLists& b, double t, RawMeshBlock& out);

    GString label;
    TGVector<Vector3D> vertices;
    TGVector<Vector3D> normals;
    TGVector<PolygonData> polygons;
};
