// Footprints of polygon meshes: their segments and fan triangles by terrain
// modification, the change mark, one footprint a mesh, and what the terrain
// rasterises of a mesh.
#include "scene3d/terrain/PolyMeshFootprint.h"

#include "base/pstream.h"
#include "math/FMatrix.h"
#include "math/Matrix3D.h"
#include "math/Vector2D.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace scenetest;

namespace
{
/// Two triangles and a quad on the plane z = 3 (vertex i at (i, i*i, 3)
/// except where set), the quad last.
void FillTrianglesAndQuad(PolyMesh& mesh)
{
    // Expected counts below rest on this shape. The faces 0-1-2, 1-3-2 and 3-4-5-6 share one edge,
    // 1-2, so there are 3 + 2 + 4 = 9 edges. The fans give 1 + 1 + 2 = 4 triangles.
    for (int i = 0; i < 7; ++i)
        mesh.vertices().append(Vector3D(i, i * i, 3));
    // The corners below all pass 0 as their normal, so this one entry serves the whole mesh.
    mesh.normals().append(Vector3D(0, 0, 1));
    for (const std::vector<int>& corners :
         {std::vector<int>{0, 1, 2}, std::vector<int>{1, 3, 2}, std::vector<int>{3, 4, 5, 6}})
    {
        PolygonData p;
        for (int v : corners)
            p.add_corner(v, 0, Vector2D());
        mesh.polygons().append(p);
    }
    // The edge table is built from the polygons, so this has to follow the last append; the
    // segment counts are read from it.
    mesh.update_edges();
    mesh.update_box();
}

// Walks the mesh's behaviour list and counts the entries that g_cast recognises as footprints. Any
// result above 1 means some path attached a duplicate.
int Footprints(PolyMesh& mesh)
{
    int n = 0;
    for (GBehaviour* b = mesh.get_behaviours(); b; b = b->get_next())
        n += g_cast<PolyMeshFootprint>(b) != nullptr;
    return n;
}
} // namespace

TEST(PolyMeshFootprint, SegmentsAndTrianglesFollowTheMode)
{
    Tree<PolyMesh> mesh;
    FillTrianglesAndQuad(mesh);
    struct Case
    {
        int32_t mode;
        int segments, triangles;
        LandscapeModificatorTypes type;
        int influence;
    } const cases[] = {
        {PolyMesh::DoNotAffectTerrain, 0, 0, lmTriangles, 0},
        {PolyMesh::EdgesAsSkeletons, 9, 0, lmSegments, 1},
        {PolyMesh::FacesFootprint, 9, 4, lmTriangles, 1},
    };
    // One mesh passes through the modes in turn, so from the second case on this also checks that
    // a footprint leaves its former mode completely.
    for (const Case& c : cases)
    {
        mesh.set_terrain_modification(c.mode);
        mesh.update_fooptrints();
        PolyMeshFootprint* fp = PolyMeshFootprint::find_or_attach(mesh);
        EXPECT_EQ(fp->getSegmentsCount(), c.segments) << c.mode;
        EXPECT_EQ(fp->getTrianglesCount(), c.triangles) << c.mode;
        EXPECT_EQ(fp->get_type(), c.type) << c.mode;
        EXPECT_EQ(fp->influenceOnLandscape(), c.influence) << c.mode;
        // Every vertex has z = 3, so (-1, -1, -1) can't be a real corner. If it is still there
        // after the call, getTriangle found no triangle 0 and left its outputs alone.
        Vector3D a(-1, -1, -1), b = a, d = a;
        fp->getTriangle(0, a, b, d);
        EXPECT_EQ(a == Vector3D(-1, -1, -1), c.triangles == 0) << c.mode;
    }
    // Three rounds of update and find_or_attach must have reused the footprint of the first.
    EXPECT_EQ(Footprints(mesh), 1);
}

TEST(PolyMeshFootprint, TrianglesAreFansOfTheFacesInOrder)
{
    Tree<PolyMesh> mesh;
    FillTrianglesAndQuad(mesh);
    mesh.set_terrain_modification(PolyMesh::FacesFootprint);
    mesh.update_fooptrints();
    PolyMeshFootprint* fp = PolyMeshFootprint::find_or_attach(mesh);
    const auto& v = mesh.get_vertices();
    struct Case
    {
        // A face is fanned from its first corner and numbering runs on from face to face. The quad
        // 3, 4, 5, 6 therefore gives triangle 2 as (3, 4, 5) and triangle 3 as (3, 5, 6).
        int triangle;
        int a, b, c;
    } const cases[] = {{0, 0, 1, 2}, {1, 1, 3, 2}, {2, 3, 4, 5}, {3, 3, 5, 6}};
    for (const Case& c : cases)
    {
        Vector3D a, b, d;
        fp->getTriangle(c.triangle, a, b, d);
        EXPECT_EQ(a, v[c.a]) << c.triangle;
        EXPECT_EQ(b, v[c.b]) << c.triangle;
        EXPECT_EQ(d, v[c.c]) << c.triangle;
    }
    // Of a triangle and a quad, triangle 2 is the quad's corners 0, 2, 3.
    Tree<PolyMesh> two;
    FillTrianglesAndQuad(two);
    // With the second triangle gone, index 0 is the first face and indices 1 and 2 are the quad. A
    // lookup that took the triangle number for a face number would fail here. The vertices stay,
    // so v of the first mesh still holds the expected positions.
    two.polygons().remove(1);
    two.update_edges();
    two.set_terrain_modification(PolyMesh::FacesFootprint);
    two.update_fooptrints();
    Vector3D q0, q2, q3;
    PolyMeshFootprint::find_or_attach(two)->getTriangle(2, q0, q2, q3);
    EXPECT_EQ(q0, v[3]);
    EXPECT_EQ(q2, v[5]);
    EXPECT_EQ(q3, v[6]);
    // Valid triangles are 0 to 3 and valid segments 0 to 8. Index 4, -1 and segment 9 lie just
    // outside and must leave the outputs as they were; (7, 7, 7) is no vertex, as all have z = 3.
    Vector3D a(7, 7, 7), b = a, d = a;
    fp->getTriangle(4, a, b, d);
    fp->getTriangle(-1, a, b, d);
    EXPECT_EQ(a, Vector3D(7, 7, 7)) << "no face holds it";
    fp->getSegment(9, a, b);
    EXPECT_EQ(a, Vector3D(7, 7, 7));
    fp->getSegment(0, a, b);
    // Segment i is edge i of the mesh, with its ends in the stored order.
    const EdgeData& e = mesh.get_edges()[0];
    EXPECT_EQ(a, v[e.m_first]);
    EXPECT_EQ(b, v[e.m_second]);
}

TEST(PolyMeshFootprint, ChangesAreMarkedOnceAndAMeshHasOneFootprint)
{
    Tree<PolyMesh> mesh;
    FillTrianglesAndQuad(mesh);
    mesh.set_terrain_modification(PolyMesh::FacesFootprint);
    mesh.update_fooptrints();
    PolyMeshFootprint* fp = PolyMeshFootprint::find_or_attach(mesh);
    // Cleared by hand, so that the mark seen next can come from nothing but the switch of mode.
    fp->set_changed(false);
    mesh.set_terrain_modification(PolyMesh::EdgesAsSkeletons);
    mesh.update_fooptrints();
    EXPECT_TRUE(fp->get_changed());
    EXPECT_EQ(fp->get_type(), lmSegments);
    fp->set_changed(false);
    mesh.update_fooptrints();
    EXPECT_FALSE(fp->get_changed()) << "the same value again";
    // Emptying a mesh that shapes the terrain marks its footprint.
    mesh.reset_data();
    // The mark was just seen to be off, and update_fooptrints is not called in between, so
    // reset_data must set it itself.
    EXPECT_TRUE(fp->get_changed());

    // Reading blocks, copying and reading a record never add a second one.
    Tree<PolyMesh> source;
    FillTrianglesAndQuad(source);
    ompstream os;
    // Two blocks go into one stream so that the second read meets a mesh that has already been
    // filled by the first.
    source.write_raw_data(os);
    source.write_raw_data(os);
    impstream is(os.buffer(), os.length());
    mesh.read_raw_data(is);
    mesh.read_raw_data(is);
    // Comparing the pointer as well as the count shows that the footprint survived the reset and
    // both reads, and was not swapped for a new one.
    EXPECT_EQ(PolyMeshFootprint::find_or_attach(mesh), fp);
    EXPECT_EQ(Footprints(mesh), 1);
    Tree<PolyMesh> copy(mesh);
    EXPECT_EQ(Footprints(copy), 1);
    std::unique_ptr<PolyMesh, void (*)(PolyMesh*)> back(
        ReadRecord<PolyMesh>(WriteRecord(mesh)), [](PolyMesh* m) { GStreamable::destroy(m); });
    ASSERT_TRUE(back);
    EXPECT_EQ(Footprints(*back), 1);
    PolyMeshFootprint* read = PolyMeshFootprint::find_or_attach(*back);
    // The source was given no mode, so EdgesAsSkeletons is the mesh's own setting, kept through
    // the reset and the raw reads and then carried by the record.
    EXPECT_EQ(read->get_footprint_mode(), PolyMesh::EdgesAsSkeletons);
    EXPECT_EQ(read->get_type(), lmSegments);
}

TEST(PolyMeshFootprint, TheTerrainTakesTheFacesOrTheEdges)
{
    // One triangle (1, 1), (9, 1), (1, 9) at height 3 over an 11 x 11 grid.
    Tree<PolyMesh> mesh;
    for (const Vector3D& p : {Vector3D(1, 1, 3), Vector3D(9, 1, 3), Vector3D(1, 9, 3)})
        mesh.vertices().append(p);
    mesh.normals().append(Vector3D(0, 0, 1));
    PolygonData triangle;
    for (int k = 0; k < 3; ++k)
        triangle.add_corner(k, 0, Vector2D());
    mesh.polygons().append(triangle);
    mesh.update_edges();
    mesh.update_box();

    // Rasterises the mesh in one mode and returns how many grid nodes were marked. Both matrices
    // are fresh for each call, so the counts of two modes don't add up.
    auto frozen = [&](int32_t mode)
    {
        mesh.set_terrain_modification(mode);
        mesh.update_fooptrints();
        BitMatrix bits(11, 11);
        FMatrix heights(11, 11);
        // Starting from 0 makes a height of 3 at a marked node proof that the footprint wrote it.
        heights.fill(0);
        // From 0 to 10 in steps of 1 there are 11 nodes a side, which is why both matrices are 11
        // x 11.
        PolyMeshFootprint::find_or_attach(mesh)->projected(
            Matrix3D(), Vector2D(0, 0), Vector2D(10, 10), Vector2D(1, 1), &bits, &heights);
        int n = 0;
        for (int u = 0; u < 11; ++u)
            for (int v = 0; v < 11; ++v)
                if (bits.get_bit(u, v))
                {
                    ++n;
                    EXPECT_FLOAT_EQ(heights.at(u, v), 3.0f) << u << "," << v;
                }
        return n;
    };
    const int edges = frozen(PolyMesh::EdgesAsSkeletons);
    const int faces = frozen(PolyMesh::FacesFootprint);
    // Each side of the triangle passes through 9 nodes and the three corners are shared, so the
    // outline has 3 * 9 - 3 = 24. The upper bound leaves room for two extra nodes beside the
    // lines.
    EXPECT_GE(edges, 24);
    EXPECT_LE(edges, 26);
    // The rows hold 9, 8, ... 1 nodes, 45 in all with the border. The range allows for border
    // nodes that rounding takes or drops, yet stays far above the outline's count.
    EXPECT_GE(faces, 40) << "the face fills the triangle (45 nodes)";
    EXPECT_LE(faces, 46);
}
