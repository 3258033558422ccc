// The mesh builder from drawn polygons: polygons become fans of triangles,
// equal positions weld into one vertex (and positions one bit apart do
// not), large objects split into meshes that all name their object, 3DS
// meshes are copied where they stand, and without the evaluator no face
// takes a material.
#include "scene3d/meshes/3ds/GCreating3DSMeshRenderer.h"

#include "render/SurfaceParameters.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

using namespace scenetest;

namespace
{
typedef std::vector<Vector3D> Outline;

void Put(GRenderer& renderer, const Outline& points)
{
    GRenderablePolygon polygon(long(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
    {
        polygon.at(long(i))->position = points[i];
        polygon.at(long(i))->u = float(points[i].x);
        polygon.at(long(i))->v = float(points[i].y);
    }
    renderer.putPolygon(polygon, GRenderer::kInsideView, GRenderer::kBothSides);
}

/// An object that draws the polygons it is given, then reports one piece.
class Drawn : public RenderableObject
{
public:
    std::function<void(GRenderer&)> polygons;
    void draw(GRenderer& renderer, RendererType) override
    {
        polygons(renderer);
        renderer.piece_drawn(true);
    }
};

/// The quads of an n by m grid of unit cells, each as two triangles when
/// `split`, else as one quad.
void Grid(GRenderer& renderer, int n, int m, bool split)
{
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i)
        {
            const Vector3D a(i, j, 0), b(i + 1, j, 0), c(i + 1, j + 1, 0), d(i, j + 1, 0);
            if (split)
            {
                Put(renderer, {a, b, c});
                Put(renderer, {a, c, d});
            }
            else
                Put(renderer, {a, b, c, d});
        }
}

std::tuple<double, double, double> Key(const Vector3D& p)
{
    return {p.x, p.y, p.z};
}

TEST(GCreating3DSMeshRenderer, APolygonBecomesAFanOfTrianglesOnItsFirstVertex)
{
    const Outline hexagon = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {0, 2, 0}, {-1, 1, 0}};
    Tree<Drawn> object;
    object.polygons = [&](GRenderer& r) { Put(r, hexagon); };
    GCreating3DSMeshRenderer builder(false);
    builder.put_object(object);
    ASSERT_EQ(builder.meshes_count(), 1);
    Emulated3DSMesh& mesh = *builder.mesh_at(0);
    ASSERT_EQ(mesh.get_faces_count(), 4);
    EXPECT_EQ(mesh.get_vertices_count(), 6);
    for (long f = 0; f < 4; ++f)
    {
        EXPECT_EQ(Key(mesh.ivector(f, 0)), Key(hexagon[0]));
        EXPECT_EQ(Key(mesh.ivector(f, 1)), Key(hexagon[size_t(f) + 1]));
        EXPECT_EQ(Key(mesh.ivector(f, 2)), Key(hexagon[size_t(f) + 2]));
        EXPECT_EQ(mesh.get_material_index(f), -1);
    }
    // The corners' u, v come along as mapping coordinates.
    float s, t;
    mesh.get_parametric_coordinates(0, 1, s, t);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(builder.source_at(0), &object);
    EXPECT_EQ(mesh.native_material()->entryCount(), 0);
}

TEST(GCreating3DSMeshRenderer, EqualPositionsWeldAndPositionsABitApartStaySeparate)
{
    struct Case
    {
        const char* name;
        double x, z; // of the second triangle's corners at (1, 0) and (1, 1)
        long vertices;
    };
    for (const Case& c :
         {Case{"equal", 1.0, 0.0, 4}, Case{"last bit", std::nextafter(1.0, 2.0), 0.0, 6},
          Case{"negative zero", 1.0, -0.0, 4}})
    {
        SCOPED_TRACE(c.name);
        Tree<Drawn> object;
        object.polygons = [&](GRenderer& r)
        {
            Put(r, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
            Put(r, {{c.x, 1, c.z}, {c.x, 0, c.z}, {2, 0, 0}});
        };
        GCreating3DSMeshRenderer builder(false);
        builder.put_object(object);
        ASSERT_EQ(builder.meshes_count(), 1);
        EXPECT_EQ(builder.mesh_at(0)->get_vertices_count(), c.vertices);
    }
    // A grid of 100 x 100 quads has 101 x 101 corners.
    Tree<Drawn> grid;
    grid.polygons = [](GRenderer& r) { Grid(r, 100, 100, false); };
    GCreating3DSMeshRenderer builder(false);
    builder.put_object(grid);
    ASSERT_EQ(builder.meshes_count(), 1);
    EXPECT_EQ(builder.mesh_at(0)->get_vertices_count(), 10201);
    EXPECT_EQ(builder.mesh_at(0)->get_faces_count(), 20000);
}

TEST(GCreating3DSMeshRenderer, LargeObjectsSplitIntoMeshesOfOneSource)
{
    Tree<Drawn> sheet;
    sheet.set_label("sheet");
    // 350 x 100 cells: 70,000 triangles.
    sheet.polygons = [](GRenderer& r) { Grid(r, 350, 100, true); };
    GCreating3DSMeshRenderer builder(false);
    builder.put_object(sheet);
    ASSERT_EQ(builder.meshes_count(), 3);
    long faces = 0;
    for (int i = 0; i < 3; ++i)
    {
        Emulated3DSMesh& mesh = *builder.mesh_at(i);
        EXPECT_EQ(builder.source_at(i), &sheet);
        EXPECT_STREQ(mesh.get_label(), "sheet");
        EXPECT_LE(mesh.get_faces_count(), 32768);
        EXPECT_LE(mesh.get_vertices_count(), 32767);
        // Every vertex a distinct position.
        std::set<std::tuple<double, double, double>> seen;
        for (long v = 0; v < mesh.get_vertices_count(); ++v)
            seen.insert(Key(mesh.ivector(v)));
        EXPECT_EQ(long(seen.size()), mesh.get_vertices_count());
        faces += mesh.get_faces_count();
    }
    EXPECT_EQ(faces, 70000);
}

TEST(GCreating3DSMeshRenderer, A3DSMeshIsCopiedWhereItStands)
{
    Tree<Emulated3DSMesh> mesh;
    mesh.set_vertex_count(3);
    mesh.ivector(1) = Vector3D(1, 0, 0);
    mesh.ivector(2) = Vector3D(0, 1, 0);
    mesh.set_face_count(1);
    mesh.ivertex(0, 1, 1);
    mesh.ivertex(0, 2, 2);
    mesh.set_loc_matr(Matrix3D::shift(Vector3D(5, 6, 7)));
    GCreating3DSMeshRenderer builder(true);
    builder.put_object(mesh);
    ASSERT_EQ(builder.meshes_count(), 1);
    Emulated3DSMesh& copy = *builder.mesh_at(0);
    EXPECT_NE(&copy, &mesh);
    EXPECT_EQ(builder.source_at(0), &mesh);
    EXPECT_EQ(copy.get_faces_count(), 1);
    EXPECT_EQ(copy.ivertex(0, 2), 2);
    EXPECT_DOUBLE_EQ(copy.get_loc_matr().get_shift().y, 6);
}
} // namespace
