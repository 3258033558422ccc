// Abs3Mesh: the plain indexed triangle mesh. Vertex positions, vertex-index
// triples, and optional per-vertex normals and per-triangle facet normals,
// with a compact stream form, whole-mesh operations and two smoothers
// driven by a vertex mask.
#pragma once

#include "math/Vector3D.h"

#include <cstdint>

class opstream;
class ipstream;

/// Progress of the smoothers: (step done, steps).
typedef void (*Abs3MeshCallback)(short done, short steps);

class Abs3Mesh
{
public:
    Abs3Mesh() = default;
    /// Copies are deep.
    Abs3Mesh(const Abs3Mesh& other);
    Abs3Mesh& operator=(const Abs3Mesh& other);
    virtual ~Abs3Mesh();

    /// 1 when the mesh has more than 2 vertices and at least one triangle.
    virtual int good() const;
    /// Frees, then makes zeroed arrays of nv vertices and nt triangles (none
    /// for a count <= 0). 0, or 1 when memory runs out (the mesh left empty).
    virtual int Allocate(long nv, long nt);
    /// Releases all four arrays; both counts become 0.
    virtual void Free();
    /// Writes a file; this class writes nothing and returns 1.
    virtual int Write(const char* name) const;
    /// Reads a mesh file (an existing file only); 0, or 1 when the file
    /// cannot be opened or its data is refused.
    virtual int Read(const char* name);
    /// Replaces only the vertices (normals and facets go) by the vertex
    /// section of a mesh file; 0, or 1 with no vertices left.
    virtual int ReadVertices(const char* name);
    /// Takes over m's vertices and triangles as copies (own vertices stay
    /// when m has none); own normals go. Nothing for a null m.
    virtual void Copy(const Abs3Mesh* m);
    /// Copies m's vertex positions.
    virtual void TakeVectors(const Abs3Mesh* m);
    /// Exchanges the vertex arrays of two meshes of equal vertex count;
    /// other counts throw GLibraryException.
    virtual void SwapVectors(Abs3Mesh* m);
    /// Exchanges vertices, triangles and their counts.
    virtual void Swap(Abs3Mesh* m);
    /// Appends m's vertices and triangles (its indices raised by the own
    /// vertex count); 1 and nothing changed when memory runs out, else 0.
    virtual int Join(const Abs3Mesh* m);
    /// Keeps the triangles reaching above y = -|tolerance| and adds their
    /// mirror images about y = 0; 1 when the mesh was rebuilt.
    virtual int SymmY(float tolerance);
    /// Clears in mask (a new one of 1s when null) the marked vertices that
    /// lie on an open border; returns the mask (the caller delete[]s a new one).
    virtual unsigned char* Interior(unsigned char* mask);
    /// `steps` concave-filling steps on the vertices marked in mask (all when
    /// null); border vertices stay fixed unless borders is non-zero.
    virtual void Blend(short steps, unsigned char borders, const unsigned char* mask,
                       Abs3MeshCallback callback);
    /// One concave-filling step.
    virtual void Blend(const unsigned char* mask);
    /// Laplacian smoothing: with average non-zero a vertex becomes the mean
    /// of its neighbours, else (2 v + sum) / (count + 2).
    virtual void Smooth(short steps, unsigned char average, unsigned char borders,
                        const unsigned char* mask, Abs3MeshCallback callback);
    /// 1 when some vertex lies on an open border.
    virtual int HasBorders();
    /// Reverses the orientation of every triangle.
    virtual void Flip();

    long n_vertices() const { return m_nVertices; }
    long n_triangles() const { return m_nTriangles; }

    // Element access; indices are not checked.
    long vertex(long t, short k) const { return m_triangles[3 * t + k]; }
    long vertex(long t, short k, long i)
    {
        m_triangles[3 * t + k] = int32_t(i);
        topology_changed();
        return i;
    }
    /// Changes whenever the triangles or the vertex count may have changed:
    /// what is derived from the faces is current while it stays the same.
    unsigned long topology_stamp() const { return m_topologyStamp; }
    const Vector3D& vector(long i) const { return m_vertices[i]; }
    const Vector3D& vector(long i, const Vector3D& v) { return m_vertices[i] = v; }
    const Vector3D& vector(long t, short k) const { return m_vertices[vertex(t, k)]; }
    const Vector3D& vector(long t, short k, const Vector3D& v)
    {
        return m_vertices[vertex(t, k)] = v;
    }
    const Vector3D& normal(long i) const { return m_normals[i]; }
    const Vector3D& normal(long i, const Vector3D& v) { return m_normals[i] = v; }
    const Vector3D& normal(long t, short k) const { return m_normals[vertex(t, k)]; }
    const Vector3D& normal(long t, short k, const Vector3D& v)
    {
        return m_normals[vertex(t, k)] = v;
    }
    const Vector3D& facet(long t) const { return m_facets[t]; }
    const Vector3D& facet(long t, const Vector3D& v) { return m_facets[t] = v; }

    bool has_normals() const { return m_normals != nullptr; }
    bool has_facets() const { return m_facets != nullptr; }

    void NormalsFree();
    void FacetsFree();
    void TrianglesFree();

    /// Vertex normals: the normalised sums of the face normals around each
    /// vertex. 1 when the mesh has too few vertices or no triangles.
    int Normals();
    /// Facet normals, one per triangle; 1 when there are none to make.
    int Facets();
    /// The unit normal of triangle t, (v1 - v0) x (v2 - v0) normalised.
    Vector3D normal_to_triangle(long t) const;

    friend opstream& operator<<(opstream& os, const Abs3Mesh& mesh);
    friend ipstream& operator>>(ipstream& is, Abs3Mesh& mesh);

protected:
    /// Stream form: vertex header (block count, block size 1024, count,
    /// record size 24), vertices, triangle header (record size 12), triples.
    virtual void Write(opstream& os) const;
    /// Refuses malformed data (record sizes, counts beyond the data, indices
    /// outside the vertices) with InvalidPStream_Exception, the stream failed
    /// and the mesh empty.
    virtual void Read(ipstream& is);

    /// Reads a vertex section into the vertex array; throws as Read.
    void readVertexSection(ipstream& is);
    /// Drops normals or facets that no longer match their counts.
    void dropMismatched();
    /// Marks the triangles or the vertex count as changed.
    void topology_changed() { ++m_topologyStamp; }

    int32_t m_nVertices = 0;
    int32_t m_nTriangles = 0;
    Vector3D* m_vertices = nullptr;
    int32_t* m_triangles = nullptr;
    Vector3D* m_normals = nullptr;
    Vector3D* m_facets = nullptr;

private:
    void copyFrom(const Abs3Mesh& other);
    void runSmoothing(short steps, unsigned char borders, const unsigned char* mask,
                      Abs3MeshCallback callback, bool blend, unsigned char average);
    void smoothStep(const unsigned char* mask, unsigned char average);
    // Lengths of the normal and facet arrays when present.
    int32_t m_nNormals = 0;
    int32_t m_nFacets = 0;
    unsigned long m_topologyStamp = 0;
};
