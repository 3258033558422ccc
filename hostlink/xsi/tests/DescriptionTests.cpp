// XSI objects as the link's descriptions, against the stand-in XSI: meshes
// as triangles of GLU with a normal each, and their way back into XSI.
#include "hostlink/xsi/tests/XsiTestSupport.h"

#include "hostlink/xsi/XsiLink.h"

namespace xsi_description_tests
{
using XSI::MATH::CVector3;
using xsitest::ObjectOf;

// Absolute tolerance for coordinates, areas and the dot products of unit normals alike, since the
// numbers compared here stay small.
constexpr double kNear = 1e-9;

// Copies of a mesh's arrays. The triangles hold indices into positions, while normals run parallel
// to triangles, one for each triangle and none for a vertex.
struct MeshArrays
{
    std::vector<comm::uniPoint3D> positions, normals;
    std::vector<comm::uniTriangle> triangles;
};

// Reads the arrays at key 0, where a mesh keeps them. The pointers are dereferenced unchecked, so
// the node must already have been described as a mesh.
MeshArrays Arrays(const comm::CSceneObjectNode& node)
{
    const comm::SceneObjectParamBlock& block = node.desc.Block();
    return {*block.Param("VertexArray").Values().at(0).AsP3ArrayPtr(),
            *block.Param("FaceNormalArray").Values().at(0).AsP3ArrayPtr(),
            *block.Param("FaceArray").Values().at(0).AsI3ArrayPtr()};
}

bool Describe(xsisim::Item* item, comm::CSceneObjectNode& node)
{
    return DescribeObject(ObjectOf(item), node, DescriptionContext{1}, false);
}

CVector3 Minus(const comm::uniPoint3D& a, const comm::uniPoint3D& b)
{
    return CVector3(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

/// Each triangle by the positions of its corners.
std::vector<std::vector<double>> Corners(const MeshArrays& mesh)
{
    // Nine numbers for each triangle with the indices resolved, so two meshes compare equal even
    // if their vertices are numbered or shared differently. The order of triangles and of their
    // corners still counts.
    std::vector<std::vector<double>> corners;
    for (const comm::uniTriangle& triangle : mesh.triangles)
    {
        std::vector<double>& points = corners.emplace_back();
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                points.push_back(mesh.positions.at(std::size_t(triangle[k]))[c]);
    }
    return corners;
}

// Checks the counts first, then works out each triangle's normal from its own corners, so a wrong
// winding shows as a dot product of -1 instead of 1.
TEST(XsiLinkDescriptions, MeshesGoOutAsTrianglesWithANormalEach)
{
    xsisim::Host host;
    // Two frames, 1 and 2, which with key 0 make the three WCSMatrix values expected below.
    host.SetPlayControl(1, 2);
    const XSI::MATH::CVector3Array corners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Each polygon is its corner count followed by that many vertex indices: 4, 0, 3, 2, 1 is one
    // quadrilateral.
    const XSI::CLongArray cube = {4, 0, 3, 2, 1, 4, 4, 5, 6, 7, 4, 0, 1, 5, 4,
                                  4, 2, 3, 7, 6, 4, 1, 2, 6, 5, 4, 0, 4, 7, 3};
    struct Case
    {
        const char* what;
        XSI::MATH::CVector3Array vertices;
        XSI::CLongArray polygons;
        std::size_t positions, triangles;
    };
    // Corners are not shared between polygons, so the cube's 8 vertices go out as 6 * 4 = 24
    // positions, and each quadrilateral splits into two triangles, 12 in all.
    const Case cases[] = {
        {"a cube of six quadrilaterals", corners, cube, 24, 12},
        {"a triangle", {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}}, {3, 0, 1, 2}, 3, 1},
    };
    std::vector<MeshArrays> described;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        comm::CSceneObjectNode node;
        ASSERT_TRUE(Describe(xsitest::Mesh(host, L"shape", c.vertices, c.polygons), node));
        described.push_back(Arrays(node));
        EXPECT_EQ(node.desc.Type(), comm::kMesh);
        const MeshArrays mesh = Arrays(node);
        EXPECT_EQ(mesh.positions.size(), c.positions);
        EXPECT_EQ(mesh.triangles.size(), c.triangles);
        EXPECT_EQ(mesh.normals.size(), c.triangles);
        EXPECT_EQ(node.desc.Block().Param("WCSMatrix").Values().size(), 3u); // and key 0
        for (std::size_t t = 0; t < mesh.triangles.size(); ++t)
        {
            // Each normal is its triangle's, in the link's axes.
            const comm::uniTriangle& tri = mesh.triangles[t];
            CVector3 cross;
            cross.Cross(
                Minus(mesh.positions[std::size_t(tri[1])], mesh.positions[std::size_t(tri[0])]),
                Minus(mesh.positions[std::size_t(tri[2])], mesh.positions[std::size_t(tri[0])]));
            cross.NormalizeInPlace();
            EXPECT_NEAR(
                cross.Dot(CVector3(mesh.normals[t][0], mesh.normals[t][1], mesh.normals[t][2])), 1,
                kNear);
        }
    }
    ASSERT_EQ(described.size(), 2u);
    // The corner (0, 0, -1) becomes (0, 1, 0) in the link's axes, so the edges (1, 0, 0) and (0,
    // 1, 0) give the normal (0, 0, 1).
    const comm::uniTriangle& only = described[1].triangles.at(0);
    EXPECT_EQ((std::vector<int>{only[0], only[1], only[2]}), (std::vector<int>{0, 1, 2}));
    // The link's z is XSI's y: the triangle in XSI's ground faces up.
    EXPECT_NEAR(described[1].normals.at(0)[2], 1, kNear);

    // A polygon of two corners fails the mesh.
    comm::CSceneObjectNode broken;
    // The first polygon is a sound triangle: one bad polygon must refuse the whole mesh, not just
    // be left out.
    EXPECT_FALSE(Describe(xsitest::Mesh(host, L"broken", corners, {3, 0, 1, 2, 2, 0, 1}), broken));
}

// Covering is shown by two checks together: every triangle faces the same way, and their areas add
// up to the outline's.
TEST(XsiLinkDescriptions, AConcavePolygonsTrianglesCoverItAndComeBackAlike)
{
    xsisim::Host host;
    host.SetPlayControl(1, 1);
    // An arrow head in XSI's ground, its notch at (2, 0, 1).
    const XSI::MATH::CVector3Array outline = {
        {0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}, {2, 0, 3}};
    // Becomes 5, 0, 1, 2, 3, 4: one polygon of all the corners in order.
    XSI::CLongArray polygon = {long(outline.size())};
    for (long i = 0; i < long(outline.size()); ++i)
        polygon.push_back(i);
    comm::CSceneObjectNode node;
    ASSERT_TRUE(Describe(xsitest::Mesh(host, L"arrow", outline, polygon), node));
    const MeshArrays mesh = Arrays(node);
    // Its area by Newell's sum over the outline.
    CVector3 newell;
    // The modulo closes the outline from the last corner to the first. The y parts are 0, 16, 16,
    // -12 and 0, a sum of 20, twice the area.
    for (std::size_t i = 0; i < outline.size(); ++i)
    {
        CVector3 edge;
        edge.Cross(outline[i], outline[(i + 1) % outline.size()]);
        newell.AddInPlace(edge);
    }
    const double area = newell.GetLength() / 2;
    // Guards the outline itself: a square of 16 less the triangle of 6 cut out by the corner (2,
    // 0, 3).
    ASSERT_NEAR(area, 10, kNear);
    // Sums unsigned areas, so overlaps add up. A plain fan from corner 0 would give 8 + 8 + 6 = 22
    // instead of 10, with its last triangle facing the other way.
    double covered = 0;
    for (const comm::uniTriangle& tri : mesh.triangles)
    {
        CVector3 cross;
        cross.Cross(
            Minus(mesh.positions[std::size_t(tri[1])], mesh.positions[std::size_t(tri[0])]),
            Minus(mesh.positions[std::size_t(tri[2])], mesh.positions[std::size_t(tri[0])]));
        // Every triangle faces the polygon's way: none folds over another.
        EXPECT_GT(cross.Dot(CVector3(mesh.normals[0][0], mesh.normals[0][1], mesh.normals[0][2])),
                  0);
        covered += cross.GetLength() / 2;
    }
    EXPECT_EQ(mesh.triangles.size(), outline.size() - 2);
    EXPECT_NEAR(covered, area, kNear);

    // Written into XSI from those arrays and described again: the same
    // triangles at the same places.
    XSI::X3DObject written;
    // The mesh made from the arrays comes back in written, and that object is described next, not
    // the original arrow.
    ASSERT_TRUE(ApplyMesh(ObjectOf(&host.Root()), node, true, written));
    comm::CSceneObjectNode again;
    ASSERT_TRUE(DescribeObject(written, again, DescriptionContext{1}, false));
    const MeshArrays back = Arrays(again);
    const std::vector<std::vector<double>> before = Corners(mesh), after = Corners(back);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t t = 0; t < before.size(); ++t)
        for (std::size_t k = 0; k < before[t].size(); ++k)
            EXPECT_NEAR(before[t][k], after[t][k], kNear);
    // Corners leaves the normals out, so they are compared separately.
    EXPECT_TRUE(xsitest::Alike(comm::MultiValue::OfPoints(back.normals),
                               comm::MultiValue::OfPoints(mesh.normals), kNear));
    // Once a mesh holds triangles alone, its arrays come back the same.
    XSI::X3DObject rewritten;
    // The first trip turned one polygon of five corners into triangles. This one starts from
    // triangles, so the whole descriptions can be compared, not just the corners.
    ASSERT_TRUE(ApplyMesh(ObjectOf(&host.Root()), again, true, rewritten));
    comm::CSceneObjectNode third;
    ASSERT_TRUE(DescribeObject(rewritten, third, DescriptionContext{1}, false));
    xsitest::ExpectAlike(third.desc, again.desc, kNear);
}
} // namespace xsi_description_tests
