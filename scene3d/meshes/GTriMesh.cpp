/*
 * Keeps a triangle mesh in two owned arrays whose counts are set separately from their allocation.
 * A mesh is built by setting a count, allocating, then filling; the free functions zero the count
 * with the pointer, so loops over a freed mesh do nothing. Corners are stored unchecked by
 * SetFace, so drawing tests them again, while reading from a stream rejects bad ones outright.
 * Copying and reading both go through the same free and allocate steps.
 */
#include "scene3d/meshes/GTriMesh.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "render/GRenderer.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/selection/ObjectSelector.h"

#include <algorithm>
#include <limits>

G3D_IMPLEMENT_ANIMATABLE_META(GTriMesh, RenderableObject, &::G3DStreamBuilder<GTriMesh>)

namespace
{
// Limits of the box of an empty mesh: an inverted box.
constexpr double kNoBound = 1e20;
constexpr int kEdges = 3;
constexpr int kFaceWords = 4;
} // namespace

GTriMesh::GTriMesh(const GTriMesh& other) : RenderableObject(other)
{
    // The pointers must be null before the assignment, which begins by deleting both arrays;
    // without this it would delete uninitialised pointers.
    DefInit();
    *this = other;
}

GTriMesh::~GTriMesh()
{
    // Virtual calls in a destructor reach this class's versions, so an override in a derived class
    // does not run here.
    FreeVertices();
    FreeFaces();
}

GTriMesh& GTriMesh::operator=(const GTriMesh& other)
{
    // Without this test, self-assignment would free the arrays it is about to copy.
    if (this == &other)
        return *this;
    FreeVertices();
    FreeFaces();
    // The counts come after the frees, which zero them, and before the allocations, which take
    // their sizes from them. The RenderableObject part is not assigned here; the copy constructor
    // passes it to the base itself.
    m_vertexCount = other.m_vertexCount;
    m_faceCount = other.m_faceCount;
    AllocateVertices();
    AllocateFaces();
    if (m_vertices)
        std::copy(other.m_vertices, other.m_vertices + m_vertexCount, m_vertices);
    if (m_faces)
        std::copy(other.m_faces, other.m_faces + m_faceCount, m_faces);
    return *this;
}

void GTriMesh::DefInit()
{
    m_vertexCount = 0;
    m_faceCount = 0;
    m_vertices = nullptr;
    m_faces = nullptr;
}

void GTriMesh::AllocateVertices()
{
    // The old contents are lost, not carried over, so a mesh that changes size has to be filled
    // again.
    delete[] m_vertices;
    m_vertices = m_vertexCount > 0 ? new Vector3D[size_t(m_vertexCount)] : nullptr;
}

void GTriMesh::AllocateFaces()
{
    delete[] m_faces;
    // The trailing parentheses zero the faces: until set, all three corners name vertex 0 and no
    // edge is visible.
    m_faces = m_faceCount > 0 ? new Face[size_t(m_faceCount)]() : nullptr;
}

void GTriMesh::FreeVertices()
{
    delete[] m_vertices;
    m_vertices = nullptr;
    m_vertexCount = 0;
}

void GTriMesh::FreeFaces()
{
    delete[] m_faces;
    m_faces = nullptr;
    m_faceCount = 0;
}

void GTriMesh::SetVertex(int i, const Vector3D& v)
{
    // The pointer is tested too, because SetVertexCount can raise the count before any array
    // exists.
    if (i >= 0 && i < m_vertexCount && m_vertices)
        m_vertices[i] = v;
}

void GTriMesh::SetFace(int f, int a, int b, int c)
{
    if (!IsFace(f))
        return;
    // Corners are not compared with the vertex count, so faces may be set before the vertices are
    // there.
    m_faces[f].corner[0] = a;
    m_faces[f].corner[1] = b;
    m_faces[f].corner[2] = c;
}

void GTriMesh::SetVisibility(int f, int word)
{
    if (IsFace(f))
        m_faces[f].visibility = uint32_t(word);
}

int GTriMesh::GetFaceVertexIndex(int f, int corner) const
{
    if (!IsFace(f) || corner < 0 || corner >= kEdges)
        return -1;
    return m_faces[f].corner[corner];
}

bool GTriMesh::IsEdgeVisible(int f, int edge) const
{
    if (!IsFace(f) || edge < 0 || edge >= kEdges)
        return false;
    // Bit e stands for edge e: a word of 5 (binary 101) shows edges 0 and 2 and hides edge 1.
    return (m_faces[f].visibility >> edge) & 1u;
}

void GTriMesh::SetEdgeVisible(int f, int edge, bool visible)
{
    if (!IsFace(f) || edge < 0 || edge >= kEdges)
        return;
    const uint32_t bit = 1u << edge;
    m_faces[f].visibility = visible ? m_faces[f].visibility | bit : m_faces[f].visibility & ~bit;
}

void GTriMesh::draw(GRenderer& renderer, RendererType type)
{
    RenderableObject::draw(renderer, type);
    RGB_Color color;
    // When the selector gives no colour, nothing is drawn beyond what the base class drew.
    if (!ObjectSelector::Get()->get_color(color, this, 0))
        return;
    if (type == RendererType::Wireframe)
    {
        for (int f = 0; f < m_faceCount; ++f)
        {
            const Face& face = m_faces[f];
            // A corner set by a caller to no vertex is not drawn.
            bool valid = true;
            for (int k = 0; k < kEdges; ++k)
                valid = valid && face.corner[k] >= 0 && face.corner[k] < m_vertexCount;
            if (!valid)
                continue;
            // Edge e runs from corner e to the next, and the remainder closes the triangle: edge 2
            // goes from corner 2 to (2 + 1) % 3 = 0. An edge shared by two faces is drawn once for
            // each face that shows it.
            for (int e = 0; e < kEdges; ++e)
                if ((face.visibility >> e) & 1u)
                    renderer.putLine(m_vertices[face.corner[e]],
                                     m_vertices[face.corner[(e + 1) % kEdges]], color);
        }
    }
    else if (type < RendererType::Wireframe)
        renderer.putBox(bounding_box(), color);
}

GBasicBox GTriMesh::vertex_bounds() const
{
    // Starting inverted lets the first vertex set both limits: a single vertex at (1, 2, 3) gives
    // that point as lo and hi.
    Vector3D lo(kNoBound, kNoBound, kNoBound), hi(-kNoBound, -kNoBound, -kNoBound);
    for (int i = 0; i < m_vertexCount; ++i)
    {
        const Vector3D& p = m_vertices[i];
        lo = Vector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    return GBasicBox(lo, hi);
}

GBox GTriMesh::bounding_box()
{
    return GBox(vertex_bounds());
}

void GTriMesh::write(opstream& os)
{
    // The order here is the layout that read expects, leading byte included; a change to one needs
    // the same change in the other.
    os.writeByte(0);
    RenderableObject::write(os);
    os << int(m_vertexCount) << int(m_faceCount);
    for (int i = 0; i < m_vertexCount; ++i)
        os << m_vertices[i].x << m_vertices[i].y << m_vertices[i].z;
    for (int f = 0; f < m_faceCount; ++f)
    {
        const Face& face = m_faces[f];
        os << face.corner[0] << face.corner[1] << face.corner[2] << face.visibility;
    }
}

void GTriMesh::read(ipstream& is)
{
    is.readByte();
    RenderableObject::read(is);
    int vertices = 0, faces = 0;
    is >> vertices >> faces;
    if (is.fail() || vertices < 0 || faces < 0)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    // Both counts are checked against the size of their items, 3 * 8 = 24 bytes a vertex and 4 * 4
    // = 16 a face, before the old arrays are freed and new ones allocated. A damaged count is thus
    // refused before it can ask for a huge block.
    is.checkCount(uint64_t(vertices), 3 * sizeof(double));
    is.checkCount(uint64_t(faces), kFaceWords * sizeof(int32_t));
    FreeVertices();
    FreeFaces();
    m_vertexCount = vertices;
    m_faceCount = faces;
    AllocateVertices();
    AllocateFaces();
    for (int i = 0; i < vertices; ++i)
        is >> m_vertices[i].x >> m_vertices[i].y >> m_vertices[i].z;
    for (int f = 0; f < faces; ++f)
    {
        Face& face = m_faces[f];
        is >> face.corner[0] >> face.corner[1] >> face.corner[2] >> face.visibility;
    }
    is.check();
    // GetFaceVertex indexes by corner without a test, so each corner must lie in 0 to vertices -
    // 1. With no vertices, any face is refused.
    for (int f = 0; f < faces; ++f)
        for (int k = 0; k < kEdges; ++k)
            if (m_faces[f].corner[k] < 0 || m_faces[f].corner[k] >= vertices)
            {
                // Both arrays go before the throw, so a caller who catches it holds an empty mesh,
                // not one with bad corners.
                FreeVertices();
                FreeFaces();
                throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
            }
}
