// A box mesh as the link describes it, placed by a slanted matrix, and the
// world points of a mesh description: what the tests of every side compare
// with the points its scene shows, wherever a mesh went.
#pragma once

#include "hostlink/comm/protocol/SceneObjectNode.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace hostlink::testing
{
using WorldPoint = std::array<double, 3>;

/// The link's placement of the slanted box (row vectors): scaled by
/// (2, 1, 1.5), turned by 0.3 about x, then 0.7 about y, then 0.5 about z,
/// and moved to (-35, -30, 24).
inline comm::uniMatrix3D SlantedPlacement()
{
    const double turns[3] = {0.3, 0.7, 0.5}, scale[3] = {2, 1, 1.5};
    // One turn about axis a, for row vectors.
    auto turn = [](int a, double angle)
    {
        std::array<std::array<double, 3>, 3> r{};
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        r[std::size_t(a)][std::size_t(a)] = 1;
        r[std::size_t(b)][std::size_t(b)] = r[std::size_t(c)][std::size_t(c)] = std::cos(angle);
        r[std::size_t(b)][std::size_t(c)] = std::sin(angle);
        r[std::size_t(c)][std::size_t(b)] = -std::sin(angle);
        return r;
    };
    std::array<std::array<double, 3>, 3> m{};
    for (int i = 0; i < 3; ++i)
        m[std::size_t(i)][std::size_t(i)] = scale[i];
    for (int a = 0; a < 3; ++a)
    {
        const auto r = turn(a, turns[a]);
        std::array<std::array<double, 3>, 3> product{};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                for (std::size_t k = 0; k < 3; ++k)
                    product[i][j] += m[i][k] * r[k][j];
        m = product;
    }
    comm::uniMatrix3D placement;
    placement.SetIdentity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            placement[i][j] = m[std::size_t(i)][std::size_t(j)];
    placement.SetTranslation(-35, -30, 24);
    return placement;
}

/// A mesh of the box of half side `half` about its origin: its corners
/// (corner i at +half where bits 0, 1 and 2 give x, y and z), its twelve
/// triangles facing out, one normal each, and the placement as its one
/// value.
inline comm::CSceneObjectNode BoxMesh(const std::string& name, double half,
                                      const comm::uniMatrix3D& placement)
{
    static constexpr int kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    static constexpr double kNormals[6][3] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                              {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    std::vector<comm::uniPoint3D> corners(8);
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k)
            corners[std::size_t(i)][k] = (i >> k & 1) ? half : -half;
    std::vector<comm::uniTriangle> triangles;
    std::vector<comm::uniPoint3D> normals;
    for (int f = 0; f < 6; ++f)
        for (int t = 0; t < 2; ++t)
        {
            comm::uniTriangle triangle;
            triangle[0] = kFaces[f][0];
            triangle[1] = kFaces[f][1 + t];
            triangle[2] = kFaces[f][2 + t];
            triangles.push_back(triangle);
            normals.push_back(comm::uniVector3D(kNormals[f][0], kNormals[f][1], kNormals[f][2]));
        }
    comm::CSceneObjectNode node;
    node.desc = comm::SceneObjectDesc(comm::kMesh, name);
    node.desc.DefineObject();
    node.desc.SetParam("WCSMatrix", comm::MultiValue::OfMatrix(placement));
    node.desc.SetParam("VertexArray", comm::MultiValue::OfPoints(corners));
    node.desc.SetParam("FaceArray", comm::MultiValue::OfTriangles(triangles));
    node.desc.SetParam("FaceNormalArray", comm::MultiValue::OfPoints(normals));
    return node;
}

/// The point (row vector) times the link matrix.
inline WorldPoint Placed(const WorldPoint& p, const comm::uniMatrix3D& m)
{
    WorldPoint w;
    for (int j = 0; j < 3; ++j)
        w[std::size_t(j)] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
    return w;
}

/// Each vertex of a mesh description where its placement at the frame
/// puts it.
inline std::vector<WorldPoint> WorldPoints(const comm::SceneObjectDesc& mesh, std::int32_t frame)
{
    const comm::uniMatrix3D& placement =
        *mesh.Block().Param("WCSMatrix").ValueForFrame(frame).AsMatrix3DPtr();
    std::vector<WorldPoint> points;
    for (const comm::uniPoint3D& v :
         *mesh.Block().Param("VertexArray").ValueForFrame(0).AsP3ArrayPtr())
        points.push_back(Placed({v[0], v[1], v[2]}, placement));
    return points;
}

/// The box of half side 6 named "Wall", placed by the slanted matrix, and
/// where its corners stand in the link's world.
struct SlantedBox
{
    comm::CSceneObjectNode node = BoxMesh("Wall", 6, SlantedPlacement());
    std::vector<WorldPoint> corners = WorldPoints(node.desc, 0);
};

/// Empty when every point lies within `tolerance` of a wanted one and every
/// wanted point has one there (a side may repeat a corner for each face);
/// else the first point that has no partner.
inline std::string UnmatchedPoints(const std::vector<WorldPoint>& got,
                                   const std::vector<WorldPoint>& wanted, double tolerance)
{
    auto near = [tolerance](const WorldPoint& a, const WorldPoint& b)
    {
        for (std::size_t k = 0; k < 3; ++k)
            if (!(std::fabs(a[k] - b[k]) <= tolerance))
                return false;
        return true;
    };
    auto alone = [&](const std::vector<WorldPoint>& these, const std::vector<WorldPoint>& those,
                     const char* what) -> std::string
    {
        for (const WorldPoint& p : these)
        {
            bool partnered = false;
            for (const WorldPoint& q : those)
                partnered = partnered || near(p, q);
            if (!partnered)
            {
                std::ostringstream said;
                said << what << " (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
                return said.str();
            }
        }
        return "";
    };
    if (got.empty() != wanted.empty())
        return got.empty() ? "no points" : "points where none are wanted";
    const std::string extra = alone(got, wanted, "a point that is not wanted");
    return extra.empty() ? alone(wanted, got, "no point at") : extra;
}
} // namespace hostlink::testing
