// Polygon meshes: the raw mesh block against a reader written here from its
// table, damaged blocks, the edges, blending, the box, the growth steps,
// the record, and what a drawing hands the renderer.
#include "scene3d/meshes/poly/PolyMesh.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/tests/PolygonRecorder.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace scenetest;

namespace
{
/// A triangle (0, 1, 2) and a quad (1, 3, 4, 2), with coordinates that
/// floats cannot hold exactly and face normals that need doubles.
void FillSample(PolyMesh& mesh)
{
    // The corner indices below count from zero, so the mesh must be empty when it is filled. The
    // triangle and the quad share the edge between vertices 1 and 2, which leaves 3 + 4 - 1 = 6
    // edges.
    const Vector3D v[] = {
        {0.1, 0.2, 0.3}, {1.1, 0.2, 0.3}, {0.1, 1.3, 0.3}, {2.7, 0.2, 0.3}, {2.7, 1.3, 0.3}};
    for (const Vector3D& p : v)
        mesh.vertices().append(p);
    mesh.normals().append(Vector3D(0, 0, 1));
    // 0.6 and 0.8 make a unit vector that floats can only approximate, so rounding shows up in the
    // normals as well.
    mesh.normals().append(Vector3D(0.6, 0, 0.8));
    PolygonData triangle;
    triangle.m_normal = Vector3D(0.1, 0.2, 0.9746794344808963);
    triangle.add_corner(0, 0, Vector2D(0.1, 0.7));
    triangle.add_corner(1, 0, Vector2D(0.3, 0.7));
    triangle.add_corner(2, 1, Vector2D(0.1, 0.9));
    PolygonData quad;
    quad.m_normal = Vector3D(1.0 / 3, 2.0 / 3, 2.0 / 3);
    quad.add_corner(1, 1, Vector2D(0.5, 0.5));
    quad.add_corner(3, 1, Vector2D(0.6, 0.5));
    quad.add_corner(4, 0, Vector2D(0.6, 0.6));
    quad.add_corner(2, 0, Vector2D(0.5, 0.6));
    mesh.polygons().append(triangle);
    mesh.polygons().append(quad);
    // Edges and box are derived from the lists, so they are brought up to date after the last
    // append.
    mesh.update_edges();
    mesh.update_box();
}

std::string RawBytes(PolyMesh& mesh, int blocks = 1)
{
    ompstream os;
    for (int i = 0; i < blocks; ++i)
        mesh.write_raw_data(os);
    // The length is passed explicitly because the block contains zero bytes, at which a plain C
    // string would end.
    return std::string(os.buffer(), size_t(os.length()));
}

/// A reader of the raw block written from its table, independent of ours.
struct Parsed
{
    uint32_t signature;
    uint8_t version;
    std::string label;
    std::vector<float> vertices, normals;
    struct Polygon
    {
        std::vector<uint32_t> vertex, normal;
        std::vector<float> u, v;
        double face[3];
    };
    std::vector<Polygon> polygons;
};

// Reads values one after another from a string it only refers to, so the string must outlive it.
// `at` is the offset of the next unread byte and afterwards tells where a block ended.
struct ByteReader
{
    const std::string& b;
    size_t at = 0;
    template <class T> T take()
    {
        T v;
        EXPECT_LE(at + sizeof v, b.size());
        std::memcpy(&v, b.data() + at, sizeof v); // the test machine is little-endian
        at += sizeof v;
        return v;
    }
};

// Reads one block and leaves the reader behind its last byte, so a second call parses a block that
// follows directly. The order is signature, version, label, vertices, normals, polygons, with a
// count in front of each list.
Parsed ParseBlock(ByteReader& r)
{
    Parsed p;
    p.signature = r.take<uint32_t>();
    p.version = r.take<uint8_t>();
    const uint32_t length = r.take<uint32_t>();
    p.label = r.b.substr(r.at, length);
    r.at += length;
    for (std::vector<float>* points : {&p.vertices, &p.normals})
    {
        const uint32_t n = r.take<uint32_t>();
        // A point is three floats, so the count in the block is a third of the floats read.
        for (uint32_t i = 0; i < 3 * n; ++i)
            points->push_back(r.take<float>());
    }
    const uint32_t P = r.take<uint32_t>();
    for (uint32_t i = 0; i < P; ++i)
    {
        Parsed::Polygon polygon;
        const uint32_t n = r.take<uint32_t>();
        for (uint32_t k = 0; k < n; ++k)
        {
            // The corners are stored one by one, each with vertex index, normal index, u and v
            // together: 16 bytes a corner.
            polygon.vertex.push_back(r.take<uint32_t>());
            polygon.normal.push_back(r.take<uint32_t>());
            polygon.u.push_back(r.take<float>());
            polygon.v.push_back(r.take<float>());
        }
        // The face normal follows the corners and takes three doubles, where points and texture
        // coordinates take floats.
        for (double& d : polygon.face)
            d = r.take<double>();
        p.polygons.push_back(polygon);
    }
    return p;
}

/// Everything of the mesh a read may change, as text.
std::string Dump(const PolyMesh& mesh)
{
    std::string s = mesh.get_label() ? mesh.get_label() : "";
    // std::to_string prints six decimals, so values that differ only by float rounding look alike
    // here: 0.1 and 0.1f both give 0.100000.
    auto add = [&](double d) { s += std::to_string(d) + " "; };
    for (const Vector3D& v : mesh.get_vertices())
        add(v.x), add(v.y), add(v.z);
    s += "| ";
    for (const Vector3D& v : mesh.get_normals())
        add(v.x), add(v.y), add(v.z);
    for (const PolygonData& p : mesh.get_polygons())
    {
        s += "| ";
        for (long k = 0; k < p.corners(); ++k)
            add(p.m_vertex_indices[k]), add(p.m_normal_indices[k]),
                add(p.m_texture_coordinates[k].x);
    }
    s += "| " + std::to_string(mesh.get_edges().getCount());
    return s;
}

} // namespace

TEST(PolyMeshRawBlock, AnIndependentReaderParsesConcatenatedBlocks)
{
    Tree<PolyMesh> mesh;
    mesh.set_label("rock");
    FillSample(mesh);
    const std::string bytes = RawBytes(mesh, 2);
    ByteReader r{bytes};
    for (int block = 0; block < 2; ++block)
    {
        const Parsed p = ParseBlock(r);
        // Stored with the low byte first, the number puts the letters M, D, a, v at the start of
        // the block.
        EXPECT_EQ(p.signature, 0x7661444Du) << "'MDav'";
        EXPECT_EQ(p.version, 0);
        EXPECT_EQ(p.label, "rock");
        // Five vertices make 15 floats and two normals make 6.
        ASSERT_EQ(p.vertices.size(), 15u);
        ASSERT_EQ(p.normals.size(), 6u);
        for (long i = 0; i < 5; ++i)
        {
            const Vector3D& v = mesh.get_vertices()[i];
            EXPECT_EQ(p.vertices[size_t(3 * i)], float(v.x));
            EXPECT_EQ(p.vertices[size_t(3 * i + 1)], float(v.y));
            EXPECT_EQ(p.vertices[size_t(3 * i + 2)], float(v.z));
        }
        // Index 3 is the x of the second normal.
        EXPECT_EQ(p.normals[3], 0.6f);
        ASSERT_EQ(p.polygons.size(), 2u);
        EXPECT_EQ(p.polygons[1].vertex, (std::vector<uint32_t>{1, 3, 4, 2}));
        EXPECT_EQ(p.polygons[1].normal, (std::vector<uint32_t>{1, 1, 0, 0}));
        EXPECT_EQ(p.polygons[0].u[1], 0.3f);
        EXPECT_EQ(p.polygons[1].v[2], 0.6f);
        // Face normals keep their doubles.
        EXPECT_EQ(p.polygons[0].face[2], 0.9746794344808963);
        EXPECT_EQ(p.polygons[1].face[0], 1.0 / 3);
    }
    EXPECT_EQ(r.at, bytes.size()) << "nothing follows the last polygon";

    // A mesh without a label writes an empty one.
    Tree<PolyMesh> unnamed;
    FillSample(unnamed);
    const std::string plain = RawBytes(unnamed);
    // The empty label still has its length field, so the lists after it are found in the same way.
    ByteReader u{plain};
    EXPECT_EQ(ParseBlock(u).label, "");
    EXPECT_EQ(u.at, plain.size());
}

TEST(PolyMeshRawBlock, ReadingBackRoundsToFloatsButKeepsFaceNormals)
{
    Tree<PolyMesh> mesh;
    mesh.set_label("rock");
    FillSample(mesh);
    std::string bytes = RawBytes(mesh);
    bytes[0] = 'X'; // any signature is taken
    impstream is(bytes.data(), long(bytes.size()));
    Tree<PolyMesh> back;
    back.read_raw_data(is);
    EXPECT_STREQ(back.get_label(), "rock");
    ASSERT_EQ(back.get_vertices().getCount(), 5);
    // 0.2 has no exact float. The pair of checks shows that the value went through one and did not
    // come back as the original double.
    EXPECT_EQ(back.get_vertices()[0].y, double(0.2f));
    EXPECT_NE(back.get_vertices()[0].y, 0.2);
    EXPECT_EQ(back.get_polygons()[1].m_texture_coordinates[2].x, double(0.6f));
    EXPECT_EQ(back.get_polygons()[0].m_normal.z, 0.9746794344808963);
    // The block holds no edges, so the reader has to build them from the polygons it read.
    EXPECT_EQ(back.get_edges().getCount(), mesh.get_edges().getCount());
    EXPECT_TRUE(back.get_shaders()) << "a read mesh gets a plain material shader";
    const GBox box = back.bounding_box();
    // The box of the read mesh comes from the rounded vertices: its smallest x is 0.1f, not 0.1.
    EXPECT_EQ(box.get_vertex(GBox::Vertex(0)).x, double(0.1f));
}

TEST(PolyMeshRawBlock, DamagedBlocksAreRefusedAndLeaveTheMeshAsItWas)
{
    Tree<PolyMesh> source;
    FillSample(source);
    const std::string good = RawBytes(source);
    // Offsets of the block written from FillSample: signature 4, version 1,
    // label (length 4, no text: the source has no label), V at 9.
    const size_t V = 9, N = V + 4 + 5 * 12, P = N + 4 + 2 * 12, firstPolygon = P + 4;
    // The string is taken by value, so each case damages a copy and `good` stays whole.
    auto word = [](std::string b, size_t at, uint32_t value)
    {
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    // The counts are far larger than the bytes that follow. 0x40000000 corners of 16 bytes make
    // 2^34 bytes, which is zero in 32 bits, so a size check in 32 bits would let them pass. The
    // bad indices are the first ones outside: 5 for five vertices and 2 for two normals, 4 and 8
    // bytes into the polygon.
    struct Case
    {
        const char* what;
        std::string bytes;
    } const cases[] = {
        {"vertex count past the bytes", word(good, V, 0x7FFFFFFFu)},
        {"normal count past the bytes", word(good, N, 1000)},
        {"polygon count past the bytes", word(good, P, 0xFFFFFFFFu)},
        {"corner count past the bytes", word(good, firstPolygon, 0x40000000u)},
        {"vertex index outside", word(good, firstPolygon + 4, 5)},
        {"negative vertex index", word(good, firstPolygon + 4, 0xFFFFFFFFu)},
        {"normal index outside", word(good, firstPolygon + 8, 2)},
        {"cut in the label", good.substr(0, 7)},
        {"cut in the vertices", good.substr(0, V + 10)},
        {"cut in a corner", good.substr(0, firstPolygon + 10)},
        {"cut in the last face normal", good.substr(0, good.size() - 3)},
    };
    for (const Case& c : cases)
    {
        Tree<PolyMesh> mesh;
        mesh.set_label("kept");
        FillSample(mesh);
        // The mesh already has geometry and a label, so a reader that wrote into it before it had
        // checked the whole block would show in the comparison.
        const std::string before = Dump(mesh);
        impstream is(c.bytes.data(), long(c.bytes.size()));
        EXPECT_THROW(mesh.read_raw_data(is), InvalidPStream_Exception) << c.what;
        EXPECT_EQ(Dump(mesh), before) << c.what;
    }
    // Every cut of the block is refused.
    for (size_t length = 0; length < good.size(); ++length)
    {
        Tree<PolyMesh> mesh;
        impstream is(good.data(), long(length));
        EXPECT_THROW(mesh.read_raw_data(is), InvalidPStream_Exception) << length;
        EXPECT_EQ(mesh.get_vertices().getCount(), 0) << length;
    }
}

TEST(PolyMeshEdges, EqualInEitherOrderAndOrderedDescending)
{
    // Equality ignores the direction of an edge, but the order compares the numbers as stored: the
    // larger first vertex comes first, then the larger second. (5, 3) and (3, 5) are thus equal
    // while one is also less than the other, so "neither is less" does not stand for equality
    // here.
    struct Case
    {
        EdgeData a, b;
        bool equal, less; // a == b, a < b
    } const cases[] = {
        {{5, 3}, {3, 5}, true, true},   {{3, 5}, {5, 3}, true, false},
        {{3, 5}, {3, 5}, true, false},  {{3, 6}, {3, 5}, false, true},
        {{3, 5}, {3, 6}, false, false}, {{4, 0}, {3, 9}, false, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.m_first << "," << c.a.m_second;
        EXPECT_EQ(c.a < c.b, c.less) << c.a.m_first << "," << c.a.m_second;
    }
    // A default edge has -1 at both ends, which is no vertex index.
    EXPECT_EQ(EdgeData().m_first, -1);
    EXPECT_EQ(EdgeData().m_second, -1);
}

TEST(PolyMeshEdges, SharedEdgesOnceInTheOrientationFirstMet)
{
    Tree<PolyMesh> mesh;
    for (int i = 0; i < 4; ++i)
        mesh.vertices().append(Vector3D(i, i % 2, 0));
    mesh.normals().append(Vector3D(0, 0, 1));
    // The second triangle runs through the shared edge in the opposite direction, as neighbours
    // with the same winding do.
    for (const std::vector<int>& corners : {std::vector<int>{0, 1, 2}, std::vector<int>{2, 1, 3}})
    {
        PolygonData p;
        for (int v : corners)
            p.add_corner(v, 0, Vector2D());
        mesh.polygons().append(p);
    }
    mesh.update_edges();
    // The list is compared with its order. Six sides less the shared one leave five edges, sorted
    // by descending first vertex, then descending second. (2, 0) and (3, 2) are the sides that
    // close the triangles from last corner to first.
    std::vector<std::pair<int, int>> edges;
    for (const EdgeData& e : mesh.get_edges())
        edges.push_back({e.m_first, e.m_second});
    // (1, 2) first met as 1 -> 2; the second triangle's 2 -> 1 is the same.
    EXPECT_EQ(edges, (std::vector<std::pair<int, int>>{{3, 2}, {2, 0}, {1, 3}, {1, 2}, {0, 1}}));
}

TEST(PolyMeshBlend, EndsReproduceTheMeshesAndMismatchesChangeNothing)
{
    Tree<PolyMesh> a, b;
    FillSample(a);
    FillSample(b);
    // Only positions, a normal and a texture coordinate change. The polygons stay as in `a`, which
    // blending requires.
    for (Vector3D& v : b.vertices())
        v = v * 2.0 + Vector3D(0, 0, 1);
    b.normals()[0] = Vector3D(1, 0, 0);
    b.polygons()[1].m_texture_coordinates[0] = Vector2D(0.9, 0.1);

    Tree<PolyMesh> mesh;
    // The number is the weight of the first mesh, so 1.0 gives `a` and nothing of `b`. The target
    // starts empty and takes over polygons and edges too.
    mesh.interpolate(a, b, 1.0);
    ASSERT_EQ(mesh.get_vertices().getCount(), 5);
    for (long i = 0; i < 5; ++i)
        EXPECT_LT(Distance(mesh.get_vertices()[i], a.get_vertices()[i]), 1e-15);
    EXPECT_LT(Distance(mesh.get_normals()[1], a.get_normals()[1].normalized()), 1e-15);
    EXPECT_EQ(mesh.get_polygons()[1].m_texture_coordinates[0].x, 0.5);
    EXPECT_EQ(mesh.get_edges().getCount(), a.get_edges().getCount());

    // A quarter of `a` and three quarters of `b`: the x of vertex 3 is 2.7 * 0.25 + 5.4 * 0.75 =
    // 4.725.
    mesh.interpolate(a, b, 0.25);
    EXPECT_LT(
        Distance(mesh.get_vertices()[3], a.get_vertices()[3] * 0.25 + b.get_vertices()[3] * 0.75),
        1e-12);
    // The normals (0, 0, 1) and (1, 0, 0) mix to (0.75, 0, 0.25), about 0.79 long, before the
    // blend brings them back to length 1.
    EXPECT_NEAR(mesh.get_normals()[0].length(), 1.0, 1e-12);

    // The same counts but another corner count, or another edge count.
    const std::string before = Dump(mesh);
    // (0, 1, 4, 2) and (1, 3, 4): six edges, as the triangle and quad have.
    Tree<PolyMesh> corners;
    FillSample(corners);
    corners.polygons().setCount(0);
    for (const std::vector<int>& c : {std::vector<int>{0, 1, 4, 2}, std::vector<int>{1, 3, 4}})
    {
        PolygonData p;
        for (int v : c)
            p.add_corner(v, 0, Vector2D());
        corners.polygons().append(p);
    }
    corners.update_edges();
    // With vertices, normals, polygons and edges equal in number, the corner counts (4 and 3
    // against 3 and 4) are the one mismatch left to find.
    ASSERT_EQ(corners.get_edges().getCount(), a.get_edges().getCount());
    Tree<PolyMesh> edges;
    FillSample(edges);
    // Swapping the last two corners turns the quad into (1, 3, 2, 4). Its sides 3-2 and 4-1 are
    // new and it no longer shares 1-2 with the triangle, so there are 7 edges instead of 6 while
    // all corner counts still agree.
    edges.polygons()[1].m_vertex_indices[2] = 2;
    edges.polygons()[1].m_vertex_indices[3] = 4;
    edges.update_edges();
    ASSERT_NE(edges.get_edges().getCount(), a.get_edges().getCount());
    for (PolyMesh* other : {static_cast<PolyMesh*>(&corners), static_cast<PolyMesh*>(&edges)})
    {
        mesh.interpolate(a, *other, 0.5);
        EXPECT_EQ(Dump(mesh), before);
    }
    // A mesh blended with itself as one of the two.
    mesh.interpolate(mesh, b, 1.0);
    EXPECT_EQ(Dump(mesh), before);
}

TEST(PolyMeshLists, BoxWithoutVerticesAndGrowthSteps)
{
    Tree<PolyMesh> mesh;
    FillSample(mesh);
    const GBox box = mesh.bounding_box();
    // Without vertices there is nothing to measure, and update_box leaves the former box in place.
    mesh.reset_data();
    mesh.update_box();
    EXPECT_EQ(mesh.bounding_box().get_vertex(GBox::Vertex(7)), box.get_vertex(GBox::Vertex(7)));

    // The two sizes lie on either side of a limit: 512 vertices keep the step of 64, 513 get 128.
    // The empty list of normals stays at 64 in both cases.
    for (long n : {512L, 513L})
    {
        Tree<PolyMesh> big;
        for (long i = 0; i < n; ++i)
            big.vertices().append(Vector3D(double(i), 0, 0));
        big.optimize_deltas();
        EXPECT_EQ(big.vertices().getDelta(), n == 513 ? 128 : 64) << n;
        EXPECT_EQ(big.normals().getDelta(), 64);
    }
}

TEST(PolyMeshRecord, RoundTripKeepsGeometryAndSettings)
{
    Tree<PolyMesh> mesh;
    mesh.set_label("boulder");
    FillSample(mesh);
    mesh.set_back_face_culling(false);
    mesh.set_terrain_modification(PolyMesh::FacesFootprint);
    using Owned = std::unique_ptr<PolyMesh, void (*)(PolyMesh*)>;
    const auto destroy = [](PolyMesh* m) { GStreamable::destroy(m); };
    Owned back(ReadRecord<PolyMesh>(WriteRecord(mesh)), destroy);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->get_label(), "boulder");
    EXPECT_FALSE(back->get_back_face_culling());
    EXPECT_EQ(back->get_terrain_modification(), PolyMesh::FacesFootprint);
    EXPECT_EQ(back->get_polygons().getCount(), 2);
    EXPECT_EQ(back->get_edges().getCount(), 6);
    // The first 20 characters cover the label, the first coordinate and the start of the second.
    EXPECT_EQ(Dump(*back).substr(0, 20), Dump(mesh).substr(0, 20));
    storedfiles::KeepRecord("PolyMesh-v0", "PolyMesh", [&](opstream& os) { mesh.write(os); });
    Owned again(ReadRecord<PolyMesh>(WriteRecord(*back)), destroy);
    ASSERT_TRUE(again);
    // The second copy is compared with the first, not with the source, so any rounding on the
    // first trip does not count. The whole records must agree byte for byte.
    EXPECT_EQ(WriteRecord(*again), WriteRecord(*back)) << "what is read writes back alike";
}

TEST(PolyMeshDrawing, FacesEdgesAndCulling)
{
    Tree<PolyMesh> mesh;
    FillSample(mesh);
    // The view looks along +z: a face normal (0, 0, -1) faces the eye.
    mesh.polygons()[0].m_normal = Vector3D(0, 0, -1);
    mesh.polygons()[1].m_normal = Vector3D(0, 0, 1);
    // Puts the sample inside the 100 x 100 view: x runs from 11 to 37 and y from 12 to 23, at
    // depth 50.
    for (Vector3D& v : mesh.vertices())
        v = Vector3D(v.x * 10 + 10, v.y * 10 + 10, 50);
    mesh.update_box();

    PolygonRecorder withOutput(100, 100, true), withoutOutput(100, 100, false);
    auto redraw = [&](PolygonRecorder& r, RendererType type)
    {
        // The recorder gathers what it is given, so the previous drawing is dropped first.
        r.forget();
        mesh.draw(r, type);
    };
    redraw(withOutput, RendererType::SoftwareVertex);
    EXPECT_EQ(withOutput.counts(), (std::vector<long>{3})) << "the quad faces away";
    EXPECT_EQ(withOutput.clipped, (std::vector<bool>{false})) << "the mesh's sphere is inside";
    const SurfaceLocalParameters& s = withOutput.first[0];
    EXPECT_EQ(s.position, mesh.get_vertices()[0]);
    EXPECT_FLOAT_EQ(s.v, 0.7f);
    // Along u the triangle moves 10 units for 0.2, a derivative of 50, and along v 11 for 0.2,
    // which is 55. The expected vectors have length 1, so only their directions are handed on.
    EXPECT_EQ(s.dPdu, Vector3D(1, 0, 0));
    EXPECT_EQ(s.dPdv, Vector3D(0, 1, 0));
    // A renderer without output gets both faces although culling is still on.
    redraw(withoutOutput, RendererType::SoftwareVertex);
    EXPECT_EQ(withoutOutput.counts(), (std::vector<long>{3, 4}));
    mesh.set_back_face_culling(false);
    redraw(withOutput, RendererType::SoftwareVertex);
    EXPECT_EQ(withOutput.counts(), (std::vector<long>{3, 4}));

    // Wire frames: every edge once, in the mesh's own line colour once it
    // is visible, in the background's while it is not.
    mesh.set_palette_entry(15, RGB_Color(255, 72, 56));
    // The state is changed between the two drawings, so the line colour has to be chosen anew at
    // each drawing.
    for (const bool visible : {false, true})
    {
        mesh.set_state(GResponder::sfVisible, visible);
        redraw(withOutput, RendererType::Wireframe);
        EXPECT_EQ(withOutput.lines.size(), 6u);
        for (const RGB_Color& c : withOutput.colors)
            EXPECT_EQ(c, visible ? RGB_Color(255, 72, 56) : ViewPortSettings::BackgroundColor());
    }

    // A mesh partly outside the view is clipped; one wholly outside is not
    // drawn.
    for (Vector3D& v : mesh.vertices())
        v.x -= 20;
    // The box is not updated by writing to the vertices. It has to follow each move before the
    // next drawing.
    mesh.update_box();
    redraw(withOutput, RendererType::SoftwareVertex);
    EXPECT_EQ(withOutput.clipped, (std::vector<bool>{true, true}));
    // x now ends at -483, far left of the view, so no face may reach the recorder.
    for (Vector3D& v : mesh.vertices())
        v.x -= 500;
    mesh.update_box();
    redraw(withOutput, RendererType::SoftwareVertex);
    EXPECT_TRUE(withOutput.corners.empty());
}
