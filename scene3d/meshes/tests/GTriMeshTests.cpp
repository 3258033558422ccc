// Triangle meshes: face and edge look-ups at their bounds, the wire frame
// of the visible edges, the box, copies, and records read back or refused.
#include "scene3d/meshes/GTriMesh.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/tests/PolygonRecorder.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace scenetest;

namespace
{
/// Two triangles over four corners of a unit square at height 1.
void MakeSquare(GTriMesh& m)
{
    m.SetVertexCount(4);
    m.AllocateVertices();
    const Vector3D corners[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 0; i < 4; ++i)
        m.SetVertex(i, corners[i]);
    // Both triangles share the diagonal from corner 0 to corner 2, so the square needs only four
    // vertices for its six face corners.
    m.SetFacesCount(2);
    m.AllocateFaces();
    m.SetFace(0, 0, 1, 2);
    m.SetFace(1, 0, 2, 3);
    // Bit k of the word shows edge k, which runs from corner k to the next one round the face. 7
    // is binary 111, all three edges; 5 is binary 101, edges 0 and 2, so face 1 hides its edge
    // from vertex 2 to vertex 3.
    m.SetVisibility(0, 7);
    m.SetVisibility(1, 5);
}

// The mesh's bare record, as its own write puts it out. RefusesDamagedRecords patches these bytes
// and hands them straight to read.
std::string Bytes(GTriMesh& m)
{
    ompstream os;
    m.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

TEST(GTriMesh, LookUpsAtTheirBounds)
{
    Tree<GTriMesh> m;
    MakeSquare(m);
    struct Case
    {
        // An index of -1 is the answer for a face or corner out of range. Corner 3 and face 2 are
        // the first ones past the end.
        int face, corner, index;
    } const cases[] = {
        {0, 0, 0}, {1, 2, 3}, {0, 3, -1}, {0, -1, -1}, {2, 0, -1}, {-1, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.GetFaceVertexIndex(c.face, c.corner), c.index)
            << "face " << c.face << " corner " << c.corner;
    EXPECT_EQ(m.GetFaceVertex(1, 2), Vector3D(0, 1, 1));

    // Edges of face 1 (word 5), an edge that does not exist, a face beyond.
    EXPECT_TRUE(m.IsEdgeVisible(1, 0));
    EXPECT_FALSE(m.IsEdgeVisible(1, 1));
    EXPECT_TRUE(m.IsEdgeVisible(1, 2));
    EXPECT_FALSE(m.IsEdgeVisible(1, 3));
    EXPECT_FALSE(m.IsEdgeVisible(2, 0));

    // Clears one bit of face 0: 7 becomes 5, and the edges on either side must stay visible.
    m.SetEdgeVisible(0, 1, false);
    EXPECT_TRUE(m.IsEdgeVisible(0, 0));
    EXPECT_FALSE(m.IsEdgeVisible(0, 1));
    EXPECT_TRUE(m.IsEdgeVisible(0, 2));
    m.SetEdgeVisible(1, 1, true);
    EXPECT_TRUE(m.IsEdgeVisible(1, 1));
    // Out of range: nothing changes, nothing is written past the arrays.
    m.SetEdgeVisible(2, 0, false);
    // Faces run from 0 to 1 and vertices from 0 to 3, so both of these calls aim one past the end.
    m.SetFace(2, 0, 0, 0);
    m.SetVertex(4, Vector3D(9, 9, 9));
    m.SetFace(0, 3, 2, 1);
    EXPECT_EQ(m.GetFaceVertexIndex(0, 0), 3);
    EXPECT_TRUE(m.IsEdgeVisible(0, 0)) << "SetFace keeps the visibility";
}

TEST(GTriMesh, DrawsVisibleEdgesOrItsBox)
{
    Tree<GTriMesh> m;
    MakeSquare(m);
    // With no edge of face 0 visible, each recorded line must come from face 1.
    m.SetVisibility(0, 0);
    PolygonRecorder r(64, 64, false);
    m.draw(r, RendererType::Wireframe);
    // Word 5 of face 1 (corners 0, 2, 3): edge 0 (0 to 2), then edge 2 (3 to 0).
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].first, Vector3D(0, 0, 1));
    EXPECT_EQ(r.lines[0].second, Vector3D(1, 1, 1));
    EXPECT_EQ(r.lines[1].first, Vector3D(0, 1, 1));
    EXPECT_EQ(r.lines[1].second, Vector3D(0, 0, 1));

    // A box has twelve edges; types above the wire frame draw nothing here.
    struct Case
    {
        RendererType type;
        size_t lines;
    } const cases[] = {{RendererType::BoundingBoxes, 12},
                       {RendererType::Skeleton, 12},
                       {RendererType::OpenGL, 0},
                       {RendererType::SoftwarePixel, 0}};
    for (const Case& c : cases)
    {
        // Each case must count the lines of its own draw only.
        r.forget();
        m.draw(r, c.type);
        EXPECT_EQ(r.lines.size(), c.lines) << int(c.type);
    }
    // The square lies in the plane z = 1, so the box is flat: both of its corners have z = 1.
    const GBasicBox b = m.vertex_bounds();
    EXPECT_EQ(b.origin(), Vector3D(0, 0, 1));
    EXPECT_EQ(b.opposite(), Vector3D(1, 1, 1));
}

TEST(GTriMesh, CopiesAndRecordsRoundTrip)
{
    Tree<GTriMesh> m;
    MakeSquare(m);
    Tree<GTriMesh> copy(m);
    m.SetVertex(0, Vector3D(5, 5, 5));
    EXPECT_EQ(copy.GetVertex(0), Vector3D(0, 0, 1)) << "the copy owns its arrays";
    // Self-assignment must not release the arrays before they are copied.
    copy = copy;
    EXPECT_EQ(copy.GetFacesCount(), 2);

    Tree<GTriMesh> empty;
    for (GTriMesh* source : {static_cast<GTriMesh*>(&copy), static_cast<GTriMesh*>(&empty)})
    {
        const std::string bytes = WriteRecord(*source);
        // A mesh read back is released through GStreamable::destroy, so the pointer carries its
        // own deleter instead of the default delete.
        std::unique_ptr<GTriMesh, void (*)(GTriMesh*)> back(
            ReadRecord<GTriMesh>(bytes), [](GTriMesh* p) { GStreamable::destroy(p); });
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetVertexCount(), source->GetVertexCount());
        ASSERT_EQ(back->GetFacesCount(), source->GetFacesCount());
        for (int f = 0; f < back->GetFacesCount(); ++f)
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_EQ(back->GetFaceVertexIndex(f, k), source->GetFaceVertexIndex(f, k));
                EXPECT_EQ(back->IsEdgeVisible(f, k), source->IsEdgeVisible(f, k));
                EXPECT_EQ(back->GetFaceVertex(f, k), source->GetFaceVertex(f, k));
            }
        // Writing the mesh again must give the same bytes, which also covers whatever the
        // comparisons above do not look at.
        EXPECT_EQ(WriteRecord(*back), bytes);
    }
    // The box of no vertices is inside out, with its origin at the largest values and its opposite
    // corner at the smallest. Taking minima and maxima with the first point then gives exactly
    // that point.
    const GBasicBox none = empty.vertex_bounds();
    EXPECT_EQ(none.origin(), Vector3D(1e20, 1e20, 1e20));
    EXPECT_EQ(none.opposite(), Vector3D(-1e20, -1e20, -1e20));
}

TEST(GTriMesh, RefusesDamagedRecords)
{
    Tree<GTriMesh> m;
    MakeSquare(m);
    const std::string good = Bytes(m);
    // Offsets from the end: the faces (2 × 16 bytes), the vertices (4 × 24).
    const size_t faces = good.size() - 2 * 16;
    // The two 4-byte counts stand just before the vertices, vertex count first. For this mesh that
    // is 32 + 96 + 8 = 136 bytes from the end.
    const size_t counts = faces - 4 * 24 - 8;
    struct Case
    {
        // Each case overwrites a single 32-bit word. With four vertices the largest valid corner
        // is 3, so 4 is the first bad one, and 0xFFFFFFFE reads as -2 when signed.
        const char* what;
        size_t at;
        uint32_t value;
    } const cases[] = {
        {"vertex count beyond the record", counts, 0x10000000u},
        {"negative face count", counts + 4, 0xFFFFFFFFu},
        {"a corner past the vertices", faces + 16 + 4, 4},
        {"a negative corner", faces, 0xFFFFFFFEu},
    };
    for (const Case& c : cases)
    {
        std::string bad = good;
        // The lowest byte goes first, so the value 4 becomes the bytes 4, 0, 0, 0.
        for (int b = 0; b < 4; ++b)
            bad[c.at + size_t(b)] = char((c.value >> (8 * b)) & 0xFF);
        Tree<GTriMesh> target;
        impstream is(bad.data(), long(bad.size()));
        EXPECT_THROW(target.read(is), InvalidPStream_Exception) << c.what;
        // After a refused read the mesh must still be drawable. Nothing is compared here: the draw
        // would go wrong if counts or corners from the bad record had stayed behind without
        // matching arrays.
        PolygonRecorder r(8, 8, false);
        target.draw(r, RendererType::Wireframe);
    }
    // The unpatched bytes do read, so the refusals above come from the changed word alone.
    Tree<GTriMesh> target;
    impstream is(good.data(), long(good.size()));
    target.read(is);
    EXPECT_EQ(target.GetFaceVertexIndex(1, 2), 3);
}
