// The 3DS-style mesh: shading normals from smoothing groups in both modes,
// smoothing groups built by angle, the box, the ray test, the (s, t)
// lookup across the seam, the neighbour lists as the faces change, and the record: the current form
// round-trips byte for byte, older forms written here read as stored, and damaged records are
// refused with the stream exception.
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "math/GBox.h"
#include "render/GRenderer.h"
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/tests/SceneTestSupport.h"

#include "gui/dialogs/MsgBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace scenetest;

namespace
{
typedef Tree<Emulated3DSMesh> Mesh;

void ExpectVector(const Vector3D& a, const Vector3D& b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

Vector3D Unit(const Vector3D& v)
{
    return v / std::sqrt(v.sqlength());
}

Vector3D FaceNormal(const Vector3D& a, const Vector3D& b, const Vector3D& c)
{
    return Unit((b - a) * (c - a));
}

void Fill(Emulated3DSMesh& mesh, const std::vector<Vector3D>& points,
          const std::vector<std::array<long, 3>>& faces)
{
    mesh.set_vertex_count(long(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        mesh.ivector(long(i)) = points[i];
    mesh.set_face_count(long(faces.size()));
    for (size_t f = 0; f < faces.size(); ++f)
        for (short k = 0; k < 3; ++k)
            mesh.ivertex(long(f), k, faces[f][size_t(k)]);
}

void SetGroups(Emulated3DSMesh& mesh, const std::vector<uint32_t>& groups, bool as3ds)
{
    auto* array = new uint32_t[groups.size()];
    std::copy(groups.begin(), groups.end(), array);
    mesh.set_smooth_group(array, as3ds);
}

// Four triangles fanned around the centre vertex 0, each tilted its own way
// and of its own size.
const std::vector<Vector3D> kFan = {{0, 0, 0},  {1, 0, 0.2},   {0.7, 2, 0.5},
                                    {-1, 1, 0}, {-2, -1, 0.9}, {0, -1, -0.3}};
const std::vector<std::array<long, 3>> kFanFaces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}};

// The unit cube as twelve triangles, outward.
const std::vector<Vector3D> kCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const std::vector<std::array<long, 3>> kCubeFaces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7},
                                                     {0, 1, 5}, {0, 5, 4}, {2, 3, 7}, {2, 7, 6},
                                                     {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}};

struct SmoothingCase
{
    const char* name;
    bool as3ds;
    std::vector<uint32_t> groups;
    // Per face, the weights of the four face normals whose normalised sum
    // is the face's normal at the centre vertex.
    std::vector<std::array<int, 4>> weights;
};

TEST(Emulated3DSMesh, SmoothedNormalsSumTheUnitNormalsOfTheFacesThatShareAGroup)
{
    const std::vector<SmoothingCase> cases = {
        {"bits apart",
         true,
         {1, 1, 2, 2},
         {{1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}}},
        // Face 1 carries both bits: it takes the node of each.
        {"two bits", true, {1, 3, 2, 0}, {{1, 1, 0, 0}, {1, 2, 1, 0}, {0, 1, 1, 0}, {0, 0, 0, 1}}},
        // As numbers 1 and 3 share no group.
        {"numbers", false, {1, 3, 3, 0}, {{1, 0, 0, 0}, {0, 1, 1, 0}, {0, 1, 1, 0}, {0, 0, 0, 1}}},
        {"flat between",
         false,
         {5, 0, 5, 7},
         {{1, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 1, 0}, {0, 0, 0, 1}}},
    };
    std::vector<Vector3D> normals;
    for (const auto& f : kFanFaces)
        normals.push_back(FaceNormal(kFan[size_t(f[0])], kFan[size_t(f[1])], kFan[size_t(f[2])]));
    for (const SmoothingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        Fill(mesh, kFan, kFanFaces);
        SetGroups(mesh, c.groups, c.as3ds);
        for (long f = 0; f < 4; ++f)
        {
            Vector3D sum;
            for (size_t j = 0; j < 4; ++j)
                sum = sum + normals[j] * double(c.weights[size_t(f)][j]);
            ExpectVector(mesh.get_normal(f, short(0)), Unit(sum));
        }
    }
}

TEST(Emulated3DSMesh, ANonZeroExplicitNormalWinsAndAZeroOneIsPassedOver)
{
    Mesh mesh;
    Fill(mesh, kFan, kFanFaces);
    SetGroups(mesh, {1, 1, 2, 2}, true);
    mesh.set_normals_count(2);
    mesh.set_vnormal(0, Vector3D(0, 1, 0));
    mesh.set_inormal(0, 0, 0);
    mesh.set_inormal(2, 0, 1); // normal 1 stays zero
    ExpectVector(mesh.get_normal(0, short(0)), Vector3D(0, 1, 0));
    const Vector3D n2 = FaceNormal(kFan[0], kFan[3], kFan[4]);
    const Vector3D n3 = FaceNormal(kFan[0], kFan[4], kFan[5]);
    ExpectVector(mesh.get_normal(2, short(0)), Unit(n2 + n3));
}

// Per cube vertex, the normalised sum of the unit normals of the triangles
// that touch it.
Vector3D CornerNormal(long vertex)
{
    Vector3D sum;
    for (const auto& f : kCubeFaces)
        if (f[0] == vertex || f[1] == vertex || f[2] == vertex)
            sum = sum + FaceNormal(kCube[size_t(f[0])], kCube[size_t(f[1])], kCube[size_t(f[2])]);
    return Unit(sum);
}

TEST(Emulated3DSMesh, AutoSmoothKeepsTheCubesEdgesSharpBelowTheirAngleInEitherMode)
{
    struct Start
    {
        const char* name;
        bool groups;
        bool as3ds;
    };
    const double kDegree = std::acos(-1.0) / 180;
    for (const Start& start : {Start{"no groups", false, false}, Start{"bit masks", true, true},
                               Start{"numbers", true, false}})
    {
        SCOPED_TRACE(start.name);
        Mesh sharp, round;
        for (Mesh* m : {&sharp, &round})
        {
            Fill(*m, kCube, kCubeFaces);
            if (start.groups)
                SetGroups(*m, std::vector<uint32_t>(12, 1), start.as3ds);
        }
        sharp.auto_smooth(45 * kDegree);
        round.auto_smooth(100 * kDegree);
        for (long f = 0; f < 12; ++f)
            for (short k = 0; k < 3; ++k)
            {
                ExpectVector(sharp.get_normal(f, k), sharp.normal_to_triangle(f));
                ExpectVector(round.get_normal(f, k), CornerNormal(round.ivertex(f, k)));
            }
        EXPECT_EQ(round.count_of_smoothing_groups(), 1);
        if (!sharp.is_smooth_as3ds())
            EXPECT_EQ(sharp.count_of_smoothing_groups(), 6);
        // Faces of two sides that meet share no bit.
        if (sharp.is_smooth_as3ds())
        {
            const auto touching = sharp.adjacent_faces_list(true);
            for (long a = 0; a < 12; ++a)
                for (long b : touching[size_t(a)])
                    if (sharp.angle_between_faces(a, b) > kDegree)
                        EXPECT_EQ(sharp.get_smooth_group()[a] & sharp.get_smooth_group()[b], 0u);
        }
    }
}

// The neighbours by edge are the faces with exactly two corner pairs on
// one vertex, those by vertex the faces with a vertex in common, found
// the same way among faces that repeat a vertex, repeat a face or crowd
// round one vertex.
TEST(Emulated3DSMesh, NeighboursAreTheFacesThatShareAnEdgeOrAVertex)
{
    std::vector<std::array<long, 3>> faces = kCubeFaces;
    for (const std::array<long, 3>& odd : std::vector<std::array<long, 3>>{{0, 0, 1},
                                                                           {1, 0, 0},
                                                                           {2, 2, 2},
                                                                           {4, 4, 5},
                                                                           {0, 2, 1},
                                                                           {6, 6, 7},
                                                                           {7, 7, 6},
                                                                           {3, 2, 2}})
        faces.push_back(odd);
    for (long k = 1; k < 7; ++k)
        faces.push_back({0, k, k + 1});
    Mesh mesh;
    Fill(mesh, kCube, faces);
    const long n = long(faces.size());
    const auto byEdge = mesh.adjacent_faces_list(false);
    const auto byVertex = mesh.adjacent_faces_list(true);
    for (long a = 0; a < n; ++a)
    {
        std::vector<long> edge, vertex;
        for (long b = 0; b < n; ++b)
        {
            if (b == a)
                continue;
            if (mesh.has_adjacent_edge(a, b))
                edge.push_back(b);
            bool common = false;
            for (short i = 0; i < 3; ++i)
                for (short j = 0; j < 3; ++j)
                    common = common || faces[size_t(a)][size_t(i)] == faces[size_t(b)][size_t(j)];
            if (common)
                vertex.push_back(b);
        }
        EXPECT_EQ(byEdge[size_t(a)], edge) << "face " << a;
        EXPECT_EQ(byVertex[size_t(a)], vertex) << "face " << a;
    }
}

TEST(Emulated3DSMesh, AutoSmoothOnOneMaterialLeavesTheOtherFacesAlone)
{
    Mesh mesh;
    Fill(mesh, kCube, kCubeFaces);
    SetGroups(mesh, std::vector<uint32_t>(12, 4), true);
    for (long f = 0; f < 12; ++f)
        mesh.set_material_index(f, short(f < 2 ? 1 : 0));
    mesh.auto_smooth(45 * std::acos(-1.0) / 180, 1);
    for (long f = 2; f < 12; ++f)
        EXPECT_EQ(mesh.get_smooth_group()[f], 4u);
    // The bottom's new group keeps clear of the bit its neighbours use.
    EXPECT_EQ(mesh.get_smooth_group()[0], 1u);
    EXPECT_EQ(mesh.get_smooth_group()[1], 1u);
}

Vector3D Opposite(const GBox& box)
{
    return box.getOrigin() + box.getX() + box.getY() + box.getZ();
}

TEST(Emulated3DSMesh, TheBoxCoversTheFacesAndKeepsAnExtentOnEveryAxis)
{
    Mesh empty;
    ExpectVector(empty.bounding_box().getOrigin(), Vector3D(0, 0, 0));
    ExpectVector(Opposite(empty.bounding_box()), Vector3D(0.0001, 0.0001, 0.0001));
    Mesh flat;
    // Vertex 3 is used by no face and stays out of the box.
    Fill(flat, {{1, 2, 3}, {4, 2, 5}, {1, 2, 7}, {100, 100, 100}}, {{0, 1, 2}});
    ExpectVector(flat.bounding_box().getOrigin(), Vector3D(1, 2, 3));
    ExpectVector(Opposite(flat.bounding_box()), Vector3D(4.0001, 2.0001, 7.0001));
}

TEST(Emulated3DSMesh, TheRayFindsTheNearestFaceAndPassesOverEdgeOnAndBehindFaces)
{
    Mesh mesh;
    // Two squares facing the ray at z = 5 and z = 2, a square seen edge on,
    // and one behind the origin.
    Fill(mesh,
         {{-1, -1, 5},
          {1, -1, 5},
          {1, 1, 5},
          {-1, -1, 2},
          {1, -1, 2},
          {1, 1, 2},
          {0, -1, 1},
          {0, 1, 1},
          {0, 0, 4},
          {-1, -1, -3},
          {1, -1, -3},
          {1, 1, -3}},
         {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}});
    for (long v = 0; v < 12; ++v)
        mesh.set_parametric_coordinates(v, float(v % 3) * 0.25f, 0.5f);
    Vector3D hit;
    float s = -1, t = -1;
    ASSERT_TRUE(mesh.ray_intersects_mesh(Vector3D(0.5, -0.5, 0), Vector3D(0, 0, 1), hit, s, t));
    ExpectVector(hit, Vector3D(0.5, -0.5, 2));
    // Barycentric (a, b) = (0.5, 0.25) over s = 0, 0.25, 0.5.
    EXPECT_NEAR(s, 0.25, 1e-6);
    EXPECT_NEAR(t, 0.5, 1e-6);
    EXPECT_FALSE(mesh.ray_intersects_mesh(Vector3D(0, 0, 0), Vector3D(1, 0, 0), hit, s, t));
}

TEST(Emulated3DSMesh, PositionsFromMappingCoordinatesFindAFaceAcrossTheSeam)
{
    Mesh mesh;
    // One face straddles the seam: corner 0 at s = 0.9, the others near 0.
    Fill(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    mesh.set_parametric_coordinates(0, 0.9f, 0.0f);
    mesh.set_parametric_coordinates(1, 0.1f, 0.0f);
    mesh.set_parametric_coordinates(2, 0.05f, 0.4f);
    mesh.set_planar_mapping(false);
    Vector3D pos, normal;
    // At s = 0.95 the lowered corner sits at -0.1 and the query at -0.05:
    // weights (0.6875, 0.0625, 0.25) of the three corners.
    mesh.get_pos_and_norm(0.95f, 0.1f, pos, normal, false);
    ExpectVector(pos, Vector3D(0.0625, 0.25, 0), 1e-6);
    // At s = 0.05 the face is not found: the fallback is the vertex
    // nearest in (s, t), vertex 1.
    mesh.get_pos_and_norm(0.05f, 0.1f, pos, normal, false);
    ExpectVector(pos, Vector3D(1, 0, 0));
    // Coordinates that wrap make the mesh closed; planar ones, a sheet's,
    // leave it open.
    EXPECT_TRUE(mesh.is_closed());
    mesh.set_planar_mapping(true);
    EXPECT_FALSE(mesh.is_closed());
}

TEST(Emulated3DSMesh, NeighboursFollowTheFacesAsTheyChange)
{
    Mesh mesh;
    // Two faces sharing the edge 1-2.
    Fill(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}}, {{0, 1, 2}, {1, 3, 2}});
    auto neighbours = [&](long v)
    {
        TGSortedVector<long> out;
        out.insert(99); // emptied first
        mesh.neighbouring_vertices(v, out);
        return std::vector<long>(out.begin(), out.end());
    };
    EXPECT_EQ(neighbours(1), (std::vector<long>{0, 2, 3}));
    EXPECT_EQ(neighbours(4), std::vector<long>{});
    EXPECT_EQ(neighbours(7), std::vector<long>{}) << "no such vertex";
    // A corner moved to vertex 4, then another face: the lists follow.
    mesh.ivertex(1, 1, 4);
    EXPECT_EQ(neighbours(1), (std::vector<long>{0, 2, 4}));
    EXPECT_EQ(neighbours(4), (std::vector<long>{1, 2}));
    Fill(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{2, 1, 0}});
    EXPECT_EQ(neighbours(1), (std::vector<long>{0, 2}));
    mesh.Flip();
    EXPECT_EQ(neighbours(0), (std::vector<long>{1, 2}));
}

TEST(Emulated3DSMesh, PickingByEdgesFindsOnlyTheVisibleOnes)
{
    // A square of two faces at depth 50 whose shared diagonal is hidden.
    Mesh mesh;
    Fill(mesh, {{20, 20, 50}, {80, 20, 50}, {80, 80, 50}, {20, 80, 50}}, {{0, 1, 2}, {0, 2, 3}});
    mesh.edge_visible(0, 2, false);
    mesh.edge_visible(1, 0, false);
    GRenderer view;
    view.setProjectorInfo(rendertest::PixelAlignedView(100, 100));
    struct Case
    {
        const char* name;
        GPoint pixel;
        bool hit;
    };
    for (const Case& c : {Case{"on an outer edge", GPoint(50, 22), true},
                          Case{"near the last edge", GPoint(17, 60), true},
                          Case{"on the hidden diagonal", GPoint(50, 50), false},
                          Case{"outside", GPoint(95, 5), false}})
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mesh.in_lines(view, c.pixel), c.hit);
    }
}

/// An OpenGL preview that records the polygons it is given.
class RecordingPreview : public OpenGLRenderer
{
public:
    RecordingPreview() : OpenGLRenderer(100.0, RGB_Color(0, 0, 0))
    {
        setProjectorInfo(rendertest::PixelAlignedView(64, 64));
        SetWindow(nullptr);
    }
    ~RecordingPreview() override { FinishDrawing(nullptr); }
    void putPolygon(GRenderablePolygon& polygon, bool textured, bool strip) override
    {
        firsts.push_back(polygon.at(0)->position);
        vs.push_back(polygon.at(0)->v);
        OpenGLRenderer::putPolygon(polygon, textured, strip);
    }
    std::vector<Vector3D> firsts;
    std::vector<float> vs;
};

TEST(Emulated3DSMesh, OpenGLPreviewsDrawTheFacesInRunsOfOneMaterial)
{
    Mesh mesh;
    // Four faces, face f starting at vertex f, of materials 2, 0, 1, 0.
    Fill(mesh, {{0, 0, 9}, {1, 0, 9}, {2, 0, 9}, {3, 0, 9}, {0, 1, 9}, {1, 1, 9}},
         {{0, 4, 5}, {1, 5, 4}, {2, 4, 5}, {3, 5, 4}});
    for (long f = 0; f < 4; ++f)
        mesh.set_material_index(f, short(std::array<int, 4>{2, 0, 1, 0}[size_t(f)]));
    mesh.set_parametric_coordinates(0, 0.5f, 0.25f);
    auto* material = new EmulatedMaterial3DS();
    auto* red = new MatEntry;
    red->m_diffuse = GFColor(1, 0, 0);
    material->add_mat_entry(red);
    mesh.attach(material);
    RecordingPreview preview;
    preview.pre_render(0);
    mesh.gl_init_material(preview);
    MsgBox::put_information("before");
    mesh.gl_draw(preview);
    preview.post_render();
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str(), "Create Mesh");
    ASSERT_EQ(preview.firsts.size(), 4u);
    const double expected[4] = {1, 3, 2, 0}; // materials 0, 0, 1, 2
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(preview.firsts[i].x, expected[i]);
    // Texture rows run the other way in OpenGL.
    EXPECT_FLOAT_EQ(preview.vs[3], 0.75f);
    // Entry 0's picture is its diffuse colour; no entry, no shader: grey.
    const PixelMap plain = mesh.gl_get_map_from_material(0);
    ASSERT_EQ(plain.get_width(), 2);
    EXPECT_EQ(plain.get_pixel(1, 1), RGB_Color(255, 0, 0));
    Mesh bare;
    EXPECT_EQ(bare.gl_get_map_from_material(0).get_pixel(0, 0), RGB_Color(128, 128, 128));
    // Fewer than three faces draw nothing.
    Mesh two;
    Fill(two, {{0, 0, 9}, {1, 0, 9}, {0, 1, 9}}, {{0, 1, 2}, {0, 2, 1}});
    RecordingPreview none;
    MsgBox::put_information("before");
    two.gl_draw(none);
    EXPECT_TRUE(none.firsts.empty());
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str(), "before");
}

TEST(Emulated3DSMesh, AnAreaEditableMeshStillFindsItsMaterialInItsAreas)
{
    // Area editing moves the mesh's material into the flora contents of its
    // first area; exports ask native_material for it there.
    Mesh mesh;
    Fill(mesh, kFan, kFanFaces);
    auto* material = new EmulatedMaterial3DS();
    material->add_mat_entry(new MatEntry);
    mesh.attach(material);
    ASSERT_EQ(mesh.native_material(), material);
    AreaEditBehaviour::convert_into_areaeditable(&mesh);
    ASSERT_NE(MeshShader::Of(&mesh), nullptr);
    EXPECT_EQ(mesh.native_material(), material);
    // Without a 3DS material among the areas' materials there is none.
    Mesh plain;
    Fill(plain, kFan, kFanFaces);
    plain.attach(new Shader(Shader::MaterialShader, "plain"));
    AreaEditBehaviour::convert_into_areaeditable(&plain);
    ASSERT_NE(MeshShader::Of(&plain), nullptr);
    EXPECT_EQ(plain.native_material(), nullptr);
}

TEST(Emulated3DSMesh, AGridBecomesTwoFacesPerCellWithTheDiagonalHidden)
{
    Tree<BilinearMesh> grid(3, 3);
    for (unsigned short u = 0; u < 3; ++u)
        for (unsigned short v = 0; v < 3; ++v)
            grid.set_vertex(u, v, Vector3D(u, v, 0.5 * u * v));
    grid.set_loc_matr(Matrix3D::scale(2, 2, 2));
    Mesh mesh;
    mesh.assign_parametric_mesh(grid);
    ASSERT_EQ(mesh.get_vertices_count(), 9);
    ASSERT_EQ(mesh.get_faces_count(), 8);
    // Vertex j nu + i is grid point (i, j), mapped at (i, j) / faces.
    ExpectVector(mesh.get_vertex(5), Vector3D(2, 1, 1));
    float s, t;
    mesh.get_parametric_coordinates(5, s, t);
    EXPECT_FLOAT_EQ(s, 1);
    EXPECT_FLOAT_EQ(t, 0.5f);
    // Cell (1, 0): faces (1, 2, 5) without edge 2 and (1, 5, 4) without edge 0.
    const long a[3] = {1, 2, 5}, b[3] = {1, 5, 4};
    for (short k = 0; k < 3; ++k)
    {
        EXPECT_EQ(mesh.ivertex(2, k), a[k]);
        EXPECT_EQ(mesh.ivertex(3, k), b[k]);
    }
    EXPECT_FALSE(mesh.edge_visible(2, 2));
    EXPECT_TRUE(mesh.edge_visible(2, 0) && mesh.edge_visible(2, 1));
    EXPECT_FALSE(mesh.edge_visible(3, 0));
    // The area counts the mesh's scale: the grid's own area, four times.
    double own = 0;
    for (long f = 0; f < 8; ++f)
        own += 0.5 * std::sqrt(((mesh.ivector(f, 1) - mesh.ivector(f, 0)) *
                                (mesh.ivector(f, 2) - mesh.ivector(f, 0)))
                                   .sqlength());
    EXPECT_NEAR(mesh.get_mesh_square(), 4 * own, 1e-9);
}

// --- the record ---------------------------------------------------------------------------

std::string Emulated3DSMeshBytes(const ompstream& os)
{
    return std::string(os.buffer(), size_t(os.length()));
}

void Fill3(Emulated3DSMesh& mesh)
{
    Fill(mesh, {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {1, 1, 4}}, {{0, 1, 2}, {0, 2, 3}});
    for (long v = 0; v < 4; ++v)
        mesh.set_parametric_coordinates(v, 0.1f * float(v), 0.2f * float(v));
    mesh.edge_visible(0, 1, false);
    mesh.wrap_t(1, false);
    mesh.set_material_index(1, 3);
}

TEST(Emulated3DSMesh, TheCurrentRecordReadsBackToTheSameBytes)
{
    Mesh mesh;
    Fill3(mesh);
    SetGroups(mesh, {7, 9}, false);
    mesh.set_normals_count(2);
    mesh.set_vnormal(1, Vector3D(0, 0.6, 0.8));
    mesh.set_inormal(1, 2, 1);
    mesh.set_texvert_count(3);
    mesh.texvert(2) = Vector3D(0.5, 0.25, 0);
    mesh.itexvert(0, 1) = 2;
    mesh.set_planar_mapping(false);
    mesh.set_keyframer_matrix(Matrix3D::shift(Vector3D(1, 2, 3)));
    ompstream first;
    mesh.write(first);
    Mesh copy;
    impstream is(first.buffer(), first.length());
    copy.read(is);
    ompstream second;
    copy.write(second);
    EXPECT_EQ(Emulated3DSMeshBytes(second), Emulated3DSMeshBytes(first));
    EXPECT_FALSE(copy.is_smooth_as3ds());
    EXPECT_EQ(copy.get_smooth_group()[1], 9u);
    float u, v;
    copy.get_uv(0, 1, u, v);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.25f);
}

/// The blocks every version has: counts, vertices, faces, flags, (s, t),
/// materials; the mesh part as the current class writes it.
void WriteCommon(ompstream& os, uint8_t version, Emulated3DSMesh& parts)
{
    os.writeByte(version);
    parts.RenderableMesh::write(os);
    os.writeDWord(3);
    os.writeDWord(1);
    for (const Vector3D& p : {Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0)})
        os << p;
    for (uint32_t i : {0u, 1u, 2u})
        os.writeDWord(i);
    os.writeByte(0x05);
    for (float x : {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f})
        os << x;
    os.writeWord(0);
}

TEST(Emulated3DSMesh, OlderRecordsReadAsTheyWereStored)
{
    Mesh parts;
    {
        // Version 2: the old matrix (floats in reverse order), groups as
        // numbers.
        ompstream os;
        WriteCommon(os, 2, parts);
        const float old[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        float reversed[16];
        for (int i = 0; i < 16; ++i)
            reversed[i] = old[15 - i];
        reversed[15 - 3] = 7; // the x shift
        for (float f : reversed)
            os << f;
        os.writeByte(2);
        os.writeDWord(12);
        Mesh mesh;
        impstream is(os.buffer(), os.length());
        mesh.read(is);
        EXPECT_EQ(mesh.get_faces_count(), 1);
        EXPECT_FALSE(mesh.edge_visible(0, 1));
        EXPECT_TRUE(mesh.edge_visible(0, 2));
        EXPECT_DOUBLE_EQ(mesh.get_keyframer_matrix().get_shift().x, 7);
        EXPECT_FALSE(mesh.is_smooth_as3ds());
        EXPECT_EQ(mesh.get_smooth_group()[0], 12u);
        EXPECT_EQ(mesh.get_normals_count(), 0);
    }
    {
        // Version 6: no groups (every face then in group 1, as bit masks),
        // normals as raw doubles, texture vertices, no mapping flag.
        ompstream os;
        WriteCommon(os, 6, parts);
        os << Matrix3D();
        os.writeByte(0);
        os.writeDWord(1);
        os << 0.0 << 0.0 << -1.0;
        for (int i = 0; i < 3; ++i)
            os.writeDWord(0);
        os.writeDWord(1);
        os << 0.75 << 0.5 << 0.0;
        for (int i = 0; i < 3; ++i)
            os.writeDWord(0);
        Mesh mesh;
        impstream is(os.buffer(), os.length());
        mesh.read(is);
        EXPECT_TRUE(mesh.is_smooth_as3ds());
        EXPECT_EQ(mesh.get_smooth_group()[0], 1u);
        ExpectVector(mesh.get_normal(0, short(2)), Vector3D(0, 0, -1));
        float u, v;
        mesh.get_uv(0, 0, u, v);
        EXPECT_FLOAT_EQ(u, 0.75f);
        EXPECT_TRUE(mesh.get_planar_mapping());
    }
}

TEST(Emulated3DSMesh, DamagedRecordsAreRefusedWithTheStreamException)
{
    Mesh mesh;
    Fill3(mesh);
    mesh.set_normals_count(1);
    ompstream os;
    mesh.write(os);
    const std::string good = Emulated3DSMeshBytes(os);
    // Offsets from the start of the vertex count.
    ompstream head;
    head.writeByte(Emulated3DSMesh::Version);
    mesh.RenderableMesh::write(head);
    const size_t counts = size_t(head.length());
    const size_t faces = counts + 8 + 4 * 28;
    struct Damage
    {
        const char* name;
        std::function<void(std::string&)> apply;
        // What the refusal says, where it names a value.
        const char* said = nullptr;
    };
    auto put = [](std::string& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); };
    const std::vector<Damage> damages = {
        {"negative vertex count", [&](std::string& b) { put(b, counts, -1); }},
        {"huge face count", [&](std::string& b) { put(b, counts + 4, 0x7FFFFFFF); }},
        {"face index past the vertices", [&](std::string& b) { put(b, faces + 4, 4); },
         "Emulated3DSMesh: face's vertex index 4 names no vertex"},
        {"negative face index", [&](std::string& b) { put(b, faces, -2); },
         "Emulated3DSMesh: face's vertex index -2 names no vertex"},
        {"normal index past the normals", [&](std::string& b) { put(b, b.size() - 12, 1); },
         "Emulated3DSMesh: corner's normal index 1 names no normal"},
        {"cut short", [](std::string& b) { b.resize(b.size() - 9); }},
    };
    for (const Damage& d : damages)
    {
        SCOPED_TRACE(d.name);
        std::string bytes = good;
        d.apply(bytes);
        Mesh copy;
        impstream is(bytes.data(), long(bytes.size()));
        try
        {
            copy.read(is);
            ADD_FAILURE() << "taken";
        }
        catch (const InvalidPStream_Exception& e)
        {
            if (d.said)
                EXPECT_STREQ(e.what(), d.said);
        }
    }
}
} // namespace

namespace
{
// Rendering threads ask a fresh mesh for its smoothed normals at once: one
// of them builds the accumulators, and all read the same normals.
TEST(Emulated3DSMeshThreads, ThreadsAskingAtOnceReadTheNormalsBuiltOnce)
{
    Mesh reference;
    Fill(reference, kFan, kFanFaces);
    SetGroups(reference, {1, 3, 2, 0}, true);
    std::vector<Vector3D> expected;
    for (long f = 0; f < 4; ++f)
        for (short k = 0; k < 3; ++k)
            expected.push_back(reference.get_normal(f, k));
    Mesh mesh;
    Fill(mesh, kFan, kFanFaces);
    SetGroups(mesh, {1, 3, 2, 0}, true);
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::vector<Vector3D>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                start.arrive_and_wait();
                for (long f = 0; f < 4; ++f)
                    for (short k = 0; k < 3; ++k)
                        seen[size_t(i)].push_back(mesh.get_normal(f, k));
            });
    for (std::thread& t : threads)
        t.join();
    for (const auto& normals : seen)
        for (size_t j = 0; j < expected.size(); ++j)
            ExpectVector(normals[j], expected[j]);
}
} // namespace
