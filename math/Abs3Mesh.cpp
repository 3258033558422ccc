/*
 * Holds a triangle mesh as owned arrays: vertices, three vertex indices per triangle, and optional
 * normals per vertex and per facet. Each array has its own count, and the normal arrays are
 * dropped when their count no longer fits the vertices or triangles. Methods that build a larger
 * result, such as joining or mirroring, fill a temporary mesh and swap it in, so a failed
 * allocation leaves the old mesh standing. Stream reading checks record sizes and indices as it
 * goes, and smoothing moves vertices while the triangles stay as they are.
 */
#include "math/Abs3Mesh.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

namespace
{
// Goes into both section headers when writing; reading skips it.
const int kBlockSize = 1024;
const int kVertexRecord = 24;
// Three 32-bit indices. Both record sizes are written to the stream, and reading refuses a section
// whose size differs.
const int kTriangleRecord = 12;
// The smallest a vertex can take in a stream: the older layout of 3 floats.
const int kMinVertexBytes = 12;

// Elements are value-initialised, and a failed allocation gives null instead of throwing. A count
// of zero or less gives null too, so callers rule that out before they take null for lack of
// memory.
template <class T> T* newZeroed(long n)
{
    return n > 0 ? new (std::nothrow) T[size_t(n)]() : nullptr;
}

// The cross product of two edges from a, so the corner order decides which side the normal points
// to: exchanging two corners reverses it.
Vector3D faceNormal(const Vector3D& a, const Vector3D& b, const Vector3D& c)
{
    return ((b - a) * (c - a)).normalized();
}

// Marks the stream as failed before throwing, keeping the bits already set, so that code which
// catches the exception and looks only at the stream still sees the failure.
[[noreturn]] void refuse(ipstream& is, const char* text)
{
    is.clear(is.rdstate() | pstream::failbit);
    throw InvalidPStream_Exception(text);
}
} // namespace

// --- construction and storage ------------------------------------------------------

Abs3Mesh::Abs3Mesh(const Abs3Mesh& other)
{
    copyFrom(other);
}

// The copy is made first, so if it throws this mesh is unchanged. After the swaps the temporary
// holds the old arrays and frees them on leaving the block. An array added to the class needs a
// line here, in copyFrom and in Free.
Abs3Mesh& Abs3Mesh::operator=(const Abs3Mesh& other)
{
    if (this != &other)
    {
        Abs3Mesh copy(other);
        std::swap(m_nVertices, copy.m_nVertices);
        std::swap(m_nTriangles, copy.m_nTriangles);
        std::swap(m_vertices, copy.m_vertices);
        std::swap(m_triangles, copy.m_triangles);
        std::swap(m_normals, copy.m_normals);
        std::swap(m_facets, copy.m_facets);
        std::swap(m_nNormals, copy.m_nNormals);
        std::swap(m_nFacets, copy.m_nFacets);
    }
    return *this;
}

// Overwrites the pointers without deleting them, so it may only run on a mesh that owns nothing
// yet, as in the copy constructor.
void Abs3Mesh::copyFrom(const Abs3Mesh& o)
{
    topology_changed();
    auto dup = [](const auto* src, long n)
    {
        using T = std::remove_const_t<std::remove_pointer_t<decltype(src)>>;
        if (!src || n <= 0)
            return static_cast<T*>(nullptr);
        T* p = new T[size_t(n)];
        std::copy(src, src + n, p);
        return p;
    };
    // The counts are set only after all four copies succeed. If one throws, Free deletes those
    // already made, and null pointers do no harm there.
    try
    {
        m_vertices = dup(o.m_vertices, o.m_nVertices);
        m_triangles = dup(o.m_triangles, 3L * o.m_nTriangles);
        m_normals = dup(o.m_normals, o.m_nNormals);
        m_facets = dup(o.m_facets, o.m_nFacets);
    }
    catch (...)
    {
        Free();
        throw;
    }
    // A count without an array behind it is not taken over, so the copy never claims elements it
    // lacks.
    m_nVertices = o.m_vertices ? o.m_nVertices : 0;
    m_nTriangles = o.m_triangles ? o.m_nTriangles : 0;
    m_nNormals = m_normals ? o.m_nNormals : 0;
    m_nFacets = m_facets ? o.m_nFacets : 0;
}

Abs3Mesh::~Abs3Mesh()
{
    // The destructor frees this class's arrays whatever a subclass's Free does.
    Abs3Mesh::Free();
}

int Abs3Mesh::good() const
{
    return m_nVertices > 2 && m_nTriangles > 0 && m_vertices && m_triangles ? 1 : 0;
}

// Returns 0 on success and 1 on failure, and either way the former contents are gone. Counts of
// zero or less give no array. New triangles have all corners at vertex 0 until the caller fills
// them in.
int Abs3Mesh::Allocate(long nv, long nt)
{
    Free();
    // Keeps three times either count within a signed 32-bit integer: the largest count let through
    // is 715827882.
    if (nv > 0x7FFFFFFF / 3 || nt > 0x7FFFFFFF / 3)
        return 1;
    if (nv > 0)
    {
        m_vertices = newZeroed<Vector3D>(nv);
        if (!m_vertices)
            return 1;
        m_nVertices = int32_t(nv);
    }
    if (nt > 0)
    {
        m_triangles = newZeroed<int32_t>(3 * nt);
        if (!m_triangles)
        {
            Free();
            return 1;
        }
        m_nTriangles = int32_t(nt);
    }
    return 0;
}

// Leaves null pointers and zero counts, so it can be called again at once or on an empty mesh.
void Abs3Mesh::Free()
{
    topology_changed();
    delete[] m_vertices;
    delete[] m_triangles;
    m_vertices = nullptr;
    m_triangles = nullptr;
    m_nVertices = m_nTriangles = 0;
    NormalsFree();
    FacetsFree();
}

void Abs3Mesh::NormalsFree()
{
    delete[] m_normals;
    m_normals = nullptr;
    m_nNormals = 0;
}

void Abs3Mesh::FacetsFree()
{
    delete[] m_facets;
    m_facets = nullptr;
    m_nFacets = 0;
}

// Facets go as well, since their count no longer matches zero triangles; vertex normals stay
// because the vertices do.
void Abs3Mesh::TrianglesFree()
{
    topology_changed();
    delete[] m_triangles;
    m_triangles = nullptr;
    m_nTriangles = 0;
    dropMismatched();
}

// Compares counts only. It cannot tell whether normals of the right number still belong to the
// present geometry.
void Abs3Mesh::dropMismatched()
{
    if (m_normals && m_nNormals != m_nVertices)
        NormalsFree();
    if (m_facets && m_nFacets != m_nTriangles)
        FacetsFree();
}

// --- copying and exchange ------------------------------------------------------------

void Abs3Mesh::Copy(const Abs3Mesh* m)
{
    topology_changed();
    if (!m || m == this)
        return;
    NormalsFree();
    delete[] m_triangles;
    m_triangles = nullptr;
    m_nTriangles = 0;
    if (m->m_vertices && m->m_nVertices > 0)
    {
        // The new array is filled before the old one is deleted, so a throwing allocation leaves
        // the old vertices in place. If the source has no vertices, this mesh keeps its own.
        Vector3D* v = new Vector3D[size_t(m->m_nVertices)];
        std::copy(m->m_vertices, m->m_vertices + m->m_nVertices, v);
        delete[] m_vertices;
        m_vertices = v;
        m_nVertices = m->m_nVertices;
    }
    if (m->m_triangles && m->m_nTriangles > 0)
    {
        m_triangles = new int32_t[3 * size_t(m->m_nTriangles)];
        std::copy(m->m_triangles, m->m_triangles + 3 * size_t(m->m_nTriangles), m_triangles);
        m_nTriangles = m->m_nTriangles;
    }
    // Facets are kept only while they still fit the triangles.
    dropMismatched();
}

void Abs3Mesh::TakeVectors(const Abs3Mesh* m)
{
    if (!m || m == this)
        return;
    // With equal counts the values are copied into the existing array, so pointers to it stay
    // valid. Otherwise the array is replaced, or removed if the source has none.
    if (m_vertices && m->m_vertices && m_nVertices == m->m_nVertices)
    {
        std::copy(m->m_vertices, m->m_vertices + m_nVertices, m_vertices);
        return;
    }
    Vector3D* v = nullptr;
    if (m->m_vertices && m->m_nVertices > 0)
    {
        v = new Vector3D[size_t(m->m_nVertices)];
        std::copy(m->m_vertices, m->m_vertices + m->m_nVertices, v);
    }
    delete[] m_vertices;
    m_vertices = v;
    m_nVertices = v ? m->m_nVertices : 0;
    dropMismatched();
}

// Only the pointers change hands, in constant time. The counts stay where they are, which is why
// unequal ones are refused.
void Abs3Mesh::SwapVectors(Abs3Mesh* m)
{
    if (!m || m == this)
        return;
    if (m->m_nVertices != m_nVertices)
        throw GLibraryException(
            "The vertex arrays of meshes of different vertex counts cannot be exchanged");
    std::swap(m_vertices, m->m_vertices);
}

// Normals and facets do not travel with the exchange: each mesh keeps its own and then drops those
// whose count no longer fits.
void Abs3Mesh::Swap(Abs3Mesh* m)
{
    if (!m || m == this)
        return;
    std::swap(m_vertices, m->m_vertices);
    std::swap(m_triangles, m->m_triangles);
    std::swap(m_nVertices, m->m_nVertices);
    std::swap(m_nTriangles, m->m_nTriangles);
    topology_changed();
    m->topology_changed();
    dropMismatched();
    m->dropMismatched();
}

// Appends the other mesh's vertices and triangles without merging equal vertices. Returns 1, with
// this mesh unchanged, if the joined arrays cannot be allocated.
int Abs3Mesh::Join(const Abs3Mesh* m)
{
    if (!m)
        return 0;
    long nv = long(m_nVertices) + m->m_nVertices;
    long nt = long(m_nTriangles) + m->m_nTriangles;
    Abs3Mesh joined;
    if (joined.Allocate(nv, nt))
        return 1;
    // Read m's counts before anything changes: m may be this mesh.
    int32_t ownV = m_nVertices, ownT = m_nTriangles;
    if (ownV > 0)
        std::copy(m_vertices, m_vertices + ownV, joined.m_vertices);
    if (m->m_nVertices > 0)
        std::copy(m->m_vertices, m->m_vertices + m->m_nVertices, joined.m_vertices + ownV);
    if (ownT > 0)
        std::copy(m_triangles, m_triangles + 3 * size_t(ownT), joined.m_triangles);
    // Appended triangles must point at the appended vertices: with 4 vertices already here, a
    // triangle 0, 1, 2 becomes 4, 5, 6.
    for (size_t i = 0; i < 3 * size_t(m->m_nTriangles); ++i)
        joined.m_triangles[3 * size_t(ownT) + i] = m->m_triangles[i] + ownV;
    Swap(&joined);
    return 0;
}

// Exchanging two corners turns the winding round, and with it the normal computed from the
// triangle: 0, 1, 2 becomes 1, 0, 2.
void Abs3Mesh::Flip()
{
    topology_changed();
    for (long t = 0; t < m_nTriangles; ++t)
        std::swap(m_triangles[3 * t], m_triangles[3 * t + 1]);
}

// --- normals -----------------------------------------------------------------------

Vector3D Abs3Mesh::normal_to_triangle(long t) const
{
    return faceNormal(vector(t, 0), vector(t, 1), vector(t, 2));
}

// Each vertex gets the normalised sum of the unit normals of its triangles, so a large triangle
// weighs no more than a small one. Facets facing (0,0,1) and (1,0,0) give about (0.71, 0, 0.71).
// Returns 1 if the mesh is too small, keeping any earlier normals, or if memory runs out, when
// those are already freed.
int Abs3Mesh::Normals()
{
    if (m_nVertices <= 2 || m_nTriangles <= 0)
        return 1;
    NormalsFree();
    Vector3D* n = newZeroed<Vector3D>(m_nVertices);
    if (!n)
        return 1;
    for (long t = 0; t < m_nTriangles; ++t)
    {
        Vector3D f = normal_to_triangle(t);
        for (short k = 0; k < 3; ++k)
            n[vertex(t, k)] += f;
    }
    for (long i = 0; i < m_nVertices; ++i)
        n[i].normalize();
    m_normals = n;
    m_nNormals = m_nVertices;
    return 0;
}

int Abs3Mesh::Facets()
{
    if (m_nVertices < 3 || m_nTriangles <= 0)
        return 1;
    FacetsFree();
    Vector3D* f = newZeroed<Vector3D>(m_nTriangles);
    if (!f)
        return 1;
    for (long t = 0; t < m_nTriangles; ++t)
        f[t] = normal_to_triangle(t);
    m_facets = f;
    m_nFacets = m_nTriangles;
    return 0;
}

// --- streams and files -------------------------------------------------------------------

opstream& operator<<(opstream& os, const Abs3Mesh& mesh)
{
    mesh.Write(os);
    return os;
}

ipstream& operator>>(ipstream& is, Abs3Mesh& mesh)
{
    mesh.Read(is);
    return is;
}

void Abs3Mesh::Write(opstream& os) const
{
    int32_t nv = m_vertices ? m_nVertices : 0;
    // The number of blocks rounded up: 1024 vertices give 1, 1025 give 2. The exact count follows
    // as a 32-bit value, and that is the one reading uses.
    os.writeWord(uint16_t((nv + kBlockSize - 1) / kBlockSize));
    os.writeWord(kBlockSize);
    os.writeDWord(uint32_t(nv));
    os.writeWord(kVertexRecord);
    for (long i = 0; i < nv; ++i)
        os << m_vertices[i];
    int32_t nt = m_triangles ? m_nTriangles : 0;
    os.writeWord(uint16_t((nt + kBlockSize - 1) / kBlockSize));
    os.writeWord(kBlockSize);
    os.writeDWord(uint32_t(nt));
    os.writeWord(kTriangleRecord);
    for (size_t i = 0; i < 3 * size_t(nt); ++i)
        os.writeDWord(uint32_t(m_triangles[i]));
}

int Abs3Mesh::Write(const char*) const
{
    return 1;
}

// Stores the new array without deleting an old one, so callers free the vertices first. A count of
// zero or less leaves the mesh without vertices and is no error.
void Abs3Mesh::readVertexSection(ipstream& is)
{
    is.readWord(); // block count and block size are not needed
    is.readWord();
    int32_t n = int32_t(is.readDWord());
    uint16_t record = is.readWord();
    if (!is.good())
        refuse(is, "The mesh data ends inside its vertex header");
    if (record != kVertexRecord)
        refuse(is, "The mesh data has an unknown vertex record size");
    if (n <= 0)
        return;
    // The count comes from the stream, so it is checked before memory is allocated for it.
    is.checkCount(uint64_t(n), kMinVertexBytes);
    Vector3D* v = newZeroed<Vector3D>(n);
    if (!v)
        throw OutOfMemory_Exception("Out of memory");
    // The mesh owns the array before it is filled, so when a read below throws, the caller's
    // cleanup can free it.
    m_vertices = v;
    m_nVertices = n;
    for (long i = 0; i < n && is.good(); ++i)
        is >> m_vertices[i];
    if (!is.good())
        refuse(is, "The mesh data ends inside its vertices");
}

// Replaces the whole mesh. Vertices come first because the triangle indices are checked against
// their count. On any exception the mesh is emptied and the exception passed on.
void Abs3Mesh::Read(ipstream& is)
{
    Free();
    try
    {
        readVertexSection(is);
        is.readWord();
        is.readWord();
        int32_t n = int32_t(is.readDWord());
        uint16_t record = is.readWord();
        if (!is.good())
            refuse(is, "The mesh data ends inside its triangle header");
        if (record != kTriangleRecord)
            refuse(is, "The mesh data has an unknown triangle record size");
        // A mesh of vertices alone is accepted, and the vertices read are kept.
        if (n < 1)
            return;
        is.checkCount(uint64_t(n), kTriangleRecord);
        int32_t* t = newZeroed<int32_t>(3L * n);
        if (!t)
            throw OutOfMemory_Exception("Out of memory");
        m_triangles = t;
        m_nTriangles = n;
        for (size_t i = 0; i < 3 * size_t(n) && is.good(); ++i)
        {
            int32_t index = int32_t(is.readDWord());
            // Stored values of 0x80000000 and above turn negative in the cast, hence the lower
            // bound. The index is judged only while the stream is good, so a short stream is
            // reported as ended, not as a bad index.
            if (is.good() && (index < 0 || index >= m_nVertices))
                refuse(is, "The mesh data has a triangle with a vertex index outside its vertices");
            m_triangles[i] = index;
        }
        if (!is.good())
            refuse(is, "The mesh data ends inside its triangles");
    }
    catch (...)
    {
        Free();
        throw;
    }
}

// Turns a GException from reading into the return value 1. A file that does not open leaves the
// mesh as it was; damaged data leaves it empty.
int Abs3Mesh::Read(const char* name)
{
    ifpstream is(name, 33);
    if (!is.is_open() || !is.good())
        return 1;
    try
    {
        is >> *this;
    }
    catch (const GException&)
    {
        return 1;
    }
    is.close();
    return 0;
}

// Replaces the vertices and keeps the triangles. A file that does not open changes nothing, but
// after a later failure the vertices are gone while the triangles remain, and good() gives 0.
int Abs3Mesh::ReadVertices(const char* name)
{
    ifpstream is(name, 33);
    if (!is.is_open() || !is.good())
        return 1;
    delete[] m_vertices;
    m_vertices = nullptr;
    m_nVertices = 0;
    NormalsFree();
    FacetsFree();
    try
    {
        readVertexSection(is);
        // The kept triangles must still index the new vertices.
        for (size_t i = 0; i < 3 * size_t(m_nTriangles); ++i)
            if (m_triangles[i] >= m_nVertices)
                throw InvalidPStream_Exception(
                    "The vertices read do not cover the mesh's triangles");
    }
    catch (const GException&)
    {
        delete[] m_vertices;
        m_vertices = nullptr;
        m_nVertices = 0;
        return 1;
    }
    return 0;
}

// --- masks, mirroring and smoothing -----------------------------------------------------

unsigned char* Abs3Mesh::Interior(unsigned char* mask)
{
    if (!mask)
    {
        mask = new unsigned char[size_t(std::max<int32_t>(m_nVertices, 0)) + 1];
        std::memset(mask, 1, size_t(std::max<int32_t>(m_nVertices, 0)));
    }
    if (m_nVertices <= 0)
        return mask;
    // Each triangle adds one neighbour's index and subtracts the other's. Round a closed fan these
    // cancel: for vertex 0 in (0,1,2), (0,2,3), (0,3,1) the sum is 1 + 1 - 2 = 0. Without the last
    // triangle it is 2, so vertex 0 lies on a border. A vertex in no triangle keeps 0 and counts
    // as interior.
    std::vector<long long> balance(size_t(m_nVertices), 0);
    for (long t = 0; t < m_nTriangles; ++t)
    {
        long a = vertex(t, 0), b = vertex(t, 1), c = vertex(t, 2);
        if (mask[a])
            balance[a] += c - b;
        if (mask[b])
            balance[b] += a - c;
        if (mask[c])
            balance[c] += b - a;
    }
    for (long i = 0; i < m_nVertices; ++i)
        if (mask[i] && balance[i] != 0)
            mask[i] = 0;
    return mask;
}

int Abs3Mesh::HasBorders()
{
    unsigned char* mask = Interior(nullptr);
    int result = 0;
    for (long i = 0; i < m_nVertices; ++i)
        if (!mask[i])
            result = 1;
    delete[] mask;
    return result;
}

// Replaces the mesh by its part on the positive y side together with that part's mirror image.
// Returns 0, with the mesh unchanged, if nothing is selected or memory runs out.
int Abs3Mesh::SymmY(float tolerance)
{
    if (m_nTriangles <= 0 || m_nVertices <= 2)
        return 0;
    double h = std::fabs(double(tolerance));
    std::vector<char> selected(size_t(m_nTriangles), 0);
    std::vector<long> number(size_t(m_nVertices), -1);
    long s = 0;
    // One corner above the limit selects the whole triangle; none is cut. With tolerance 0.1,
    // corners at y = -0.5, -0.2 and -0.05 are enough, since -0.05 > -0.1.
    for (long t = 0; t < m_nTriangles; ++t)
        for (short k = 0; k < 3; ++k)
            if (vector(t, k).y > -h)
            {
                selected[t] = 1;
                ++s;
                break;
            }
    if (s == 0)
        return 0;
    for (long t = 0; t < m_nTriangles; ++t)
        if (selected[t])
            for (short k = 0; k < 3; ++k)
                number[vertex(t, k)] = 0;
    // Numbers the used vertices without gaps: if only 0, 2 and 5 are used they become 0, 1 and 2.
    // Unused ones keep -1 and are left out.
    long m = 0;
    for (long i = 0; i < m_nVertices; ++i)
        if (number[i] >= 0)
            number[i] = m++;

    Abs3Mesh mirrored;
    if (mirrored.Allocate(2 * m, 2 * s))
        return 0;
    for (long i = 0; i < m_nVertices; ++i)
        if (number[i] >= 0)
        {
            Vector3D v = m_vertices[i];
            mirrored.m_vertices[number[i]] = v;
            v.y = -v.y;
            // The image of vertex i is always at m + i, even for vertices with y = 0, which
            // therefore appear twice.
            mirrored.m_vertices[m + number[i]] = v;
        }
    long u = 0;
    for (long t = 0; t < m_nTriangles; ++t)
        if (selected[t])
        {
            long a = number[vertex(t, 0)], b = number[vertex(t, 1)], c = number[vertex(t, 2)];
            mirrored.vertex(u, 0, a);
            mirrored.vertex(u, 1, b);
            mirrored.vertex(u, 2, c);
            // Mirroring reverses the winding, so the last two corners are exchanged to keep the
            // image facing the matching way.
            mirrored.vertex(s + u, 0, m + a);
            mirrored.vertex(s + u, 1, m + c);
            mirrored.vertex(s + u, 2, m + b);
            ++u;
        }
    // Swap leaves normals and facets behind, so they must be freed here; the old ones could
    // otherwise survive if the counts happened to match.
    Free();
    Swap(&mirrored);
    return 1;
}

// One step that moves a vertex only if some neighbour lies on or above its tangent plane; a vertex
// standing above all its neighbours stays. A null mask takes every vertex.
void Abs3Mesh::Blend(const unsigned char* mask)
{
    NormalsFree();
    FacetsFree();
    if (m_nVertices <= 0 || m_nTriangles <= 0)
        return;
    auto takes = [mask](long i) { return !mask || mask[i]; };
    size_t nv = size_t(m_nVertices);
    std::vector<Vector3D> n(nv), shift(nv);
    std::vector<int> count(nv, 0);
    std::vector<char> moves(nv, 0);

    for (long t = 0; t < m_nTriangles; ++t)
    {
        long c[3] = {vertex(t, 0), vertex(t, 1), vertex(t, 2)};
        if (!takes(c[0]) && !takes(c[1]) && !takes(c[2]))
            continue;
        Vector3D f = normal_to_triangle(t);
        for (long i : c)
            if (takes(i))
                n[i] += f;
    }
    for (size_t i = 0; i < nv; ++i)
        if (takes(long(i)))
            n[i].normalize();

    for (long t = 0; t < m_nTriangles; ++t)
    {
        long c[3] = {vertex(t, 0), vertex(t, 1), vertex(t, 2)};
        for (int k = 0; k < 3; ++k)
        {
            long a = c[k];
            if (!takes(a))
                continue;
            const Vector3D& pa = m_vertices[a];
            for (long other : {c[(k + 1) % 3], c[(k + 2) % 3]})
            {
                // An edge that rises from the tangent plane counts in full, one that falls below
                // it only by its part along the plane. With normal (0,0,1), edges (1,0,1) and
                // (0,1,-1) add up to (1,1,1), and half of that is the move.
                Vector3D d = m_vertices[other] - pa;
                double h = d & n[a];
                if (h >= 0.0)
                {
                    moves[a] = 1;
                    shift[a] += d;
                }
                else
                    shift[a] += d - n[a] * h;
            }
            count[a] += 2;
        }
    }
    // Vertices move only after all shifts are summed, so the result does not depend on the order
    // of the triangles.
    for (size_t i = 0; i < nv; ++i)
        if (takes(long(i)) && moves[i] && count[i] != 0)
            m_vertices[i] += shift[i] / double(count[i]);
}

// Moves each chosen vertex towards its neighbours, all computed from the old positions. For x = 0
// with neighbours at 3 and 6 in one triangle, averaging gives 9 / 2 = 4.5, otherwise (0 + 9) / 4 =
// 2.25. In a closed fan each neighbour is counted twice, so the weight of 2 makes the vertex equal
// to one neighbour.
void Abs3Mesh::smoothStep(const unsigned char* mask, unsigned char average)
{
    if (m_nVertices <= 0)
        return;
    auto takes = [mask](long i) { return !mask || mask[i]; };
    size_t nv = size_t(m_nVertices);
    std::vector<Vector3D> sum(nv);
    std::vector<int> count(nv, 0);
    for (long t = 0; t < m_nTriangles; ++t)
    {
        long c[3] = {vertex(t, 0), vertex(t, 1), vertex(t, 2)};
        for (int k = 0; k < 3; ++k)
            if (takes(c[k]))
            {
                sum[c[k]] += m_vertices[c[(k + 1) % 3]] + m_vertices[c[(k + 2) % 3]];
                count[c[k]] += 2;
            }
    }
    for (size_t i = 0; i < nv; ++i)
        if (takes(long(i)) && count[i] != 0)
            m_vertices[i] = average ? sum[i] / double(count[i])
                                    : (m_vertices[i] * 2.0 + sum[i]) / double(count[i] + 2);
}

// A nonzero borders lets border vertices move; zero holds them still. The mask is copied because
// Interior clears entries in it.
void Abs3Mesh::runSmoothing(short steps, unsigned char borders, const unsigned char* mask,
                            Abs3MeshCallback callback, bool blend, unsigned char average)
{
    std::vector<unsigned char> work;
    if (mask)
        work.assign(mask, mask + std::max<int32_t>(m_nVertices, 0));
    else if (!borders)
        work.assign(size_t(std::max<int32_t>(m_nVertices, 0)), 1);
    // Once is enough for all steps, since they change positions and not the triangles that decide
    // what is a border.
    if (!borders && !work.empty())
        Interior(work.data());
    // Null stands for all vertices, the case of no mask and free borders.
    const unsigned char* m = (mask || !borders) ? work.data() : nullptr;
    for (short step = 1; step <= steps; ++step)
    {
        if (blend)
            Blend(m);
        else
            smoothStep(m, average);
        // Called after the step is done, with steps counted from 1, so the last call has both
        // numbers equal.
        if (callback)
            callback(step, steps);
    }
}

void Abs3Mesh::Blend(short steps, unsigned char borders, const unsigned char* mask,
                     Abs3MeshCallback callback)
{
    runSmoothing(steps, borders, mask, callback, true, 0);
}

void Abs3Mesh::Smooth(short steps, unsigned char average, unsigned char borders,
                      const unsigned char* mask, Abs3MeshCallback callback)
{
    runSmoothing(steps, borders, mask, callback, false, average);
}
