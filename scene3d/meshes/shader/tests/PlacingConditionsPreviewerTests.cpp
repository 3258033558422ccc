// The preview of placing conditions: which vertices of the target mesh
// the conditions take, inside the area, nothing once the mesh is gone, and
// on an area-editable mesh the contents its mesh shader chooses.
#include "scene3d/meshes/shader/PlacingConditionsPreviewer.h"

#include "render/GRenderer.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class PreviewRenderer : public GRenderer
{
};

/// Counts the lines put.
class LineCounter : public GRenderer
{
public:
    using GRenderer::putLine;
    void putLine(const Vector3D&, const Vector3D&, const RGB_Color&) override { ++lines; }
    int lines = 0;
};
} // namespace

TEST(PlacingConditionsPreviewer, TakesTheVerticesInsideTheAreaWhereTheConditionsHold)
{
    // A 3 x 3 grid at heights 0, 1, 2 along u; the area covers the chart's
    // left half.
    auto mesh = std::make_unique<BilinearMesh>(3, 3);
    for (unsigned short u = 0; u < 3; ++u)
        for (unsigned short v = 0; v < 3; ++v)
            mesh->set_vertex(u, v, Vector3D(u, v, u));
    auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (const Vector2D& p :
         {Vector2D(-0.1, -0.1), Vector2D(0.6, -0.1), Vector2D(0.6, 1.1), Vector2D(-0.1, 1.1)})
        region->add_point_data(p);
    Area area(region);
    PreviewRenderer renderer;

    PlacingConditions off; // every point
    PlacingConditionsPreviewer all(mesh.get(), &area, off, nullptr);
    EXPECT_TRUE(all.isForPreview());
    // Vertex u + 3 v: u = 0 and 1 lie in the area, u = 2 does not.
    EXPECT_EQ(all.CheckPlacingConditions(renderer, 0), 1);
    EXPECT_EQ(all.CheckPlacingConditions(renderer, 4), 1);
    EXPECT_EQ(all.CheckPlacingConditions(renderer, 5), 0);

    PlacingConditions low(0, -1, 0.5, 0, 90, 0, 0, 360); // heights up to 0.5
    PlacingConditionsPreviewer some(mesh.get(), &area, low, nullptr);
    EXPECT_EQ(some.CheckPlacingConditions(renderer, 3), 1);
    EXPECT_EQ(some.CheckPlacingConditions(renderer, 4), 0); // height 1
    const GBox box = some.bounding_box();
    EXPECT_EQ(box.bounds().size(), Vector3D(2, 2, 2));

    mesh.reset();
    EXPECT_EQ(some.CheckPlacingConditions(renderer, 3), 0);
    some.draw(renderer, RendererType::BoundingBoxes); // nothing to draw, nothing read
    EXPECT_EQ(some.bounding_box().bounds().size(), Vector3D(0, 0, 0));
}

// On an area-editable mesh the mesh shader decides, by weight: where a
// second area of rock lies over the first one's material (u from 0.5 on)
// the rock shows and the material does not.
TEST(PlacingConditionsPreviewer, TheMeshShaderChoosesTheContentsThatShows)
{
    auto mesh = std::make_unique<BilinearMesh>(3, 3);
    for (unsigned short u = 0; u < 3; ++u)
        for (unsigned short v = 0; v < 3; ++v)
            mesh->set_vertex(u, v, Vector3D(u, v, 0));
    AreaEditBehaviour::convert_into_areaeditable(mesh.get());
    AreaCollection* areas = AreaEditBehaviour::Of(mesh.get())->get_areas();
    Area* first = areas->area_at(0);
    auto* material = g_cast<FloraContents>(first->get_contents(0));
    auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (const Vector2D& p :
         {Vector2D(0.4, -0.1), Vector2D(1.1, -0.1), Vector2D(1.1, 1.1), Vector2D(0.4, 1.1)})
        region->add_point_data(p);
    auto* rock = new FloraContents("rock");
    areas->insert_area(new Area(rock, region));
    PreviewRenderer renderer;
    MeshShader* shader = MeshShader::Of(mesh.get());
    ASSERT_NE(shader, nullptr);
    shader->prepare_to_draw(mesh.get(), renderer);
    PlacingConditions off;
    PlacingConditionsPreviewer showsMaterial(mesh.get(), first, off, material);
    PlacingConditionsPreviewer showsRock(mesh.get(), areas->area_at(1), off, rock);
    // Vertex u + 3 v: u = 0 lies in the first area only, u = 1 and 2 in both.
    for (long vertex : {0L, 3L, 6L})
    {
        EXPECT_EQ(showsMaterial.CheckPlacingConditions(renderer, vertex), 1) << vertex;
        EXPECT_EQ(showsRock.CheckPlacingConditions(renderer, vertex), 0) << vertex;
    }
    for (long vertex : {1L, 5L, 8L})
    {
        EXPECT_EQ(showsMaterial.CheckPlacingConditions(renderer, vertex), 0) << vertex;
        EXPECT_EQ(showsRock.CheckPlacingConditions(renderer, vertex), 1) << vertex;
    }
    shader->relax_after_draw(mesh.get(), renderer);
    showsMaterial.shut_down();
    showsRock.shut_down();
    mesh->shut_down();
}

TEST(PlacingConditionsPreviewer, DrawsOnlyTheVisibleEdgesOfA3DSMesh)
{
    // A unit square as two faces whose shared diagonal is hidden.
    auto mesh = std::make_unique<Emulated3DSMesh>();
    mesh->set_vertex_count(4);
    const Vector3D corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (long i = 0; i < 4; ++i)
        mesh->ivector(i) = corners[i];
    mesh->set_face_count(2);
    const long faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (long f = 0; f < 2; ++f)
        for (short k = 0; k < 3; ++k)
            mesh->ivertex(f, k, faces[f][k]);
    mesh->edge_visible(0, 2, false);
    mesh->edge_visible(1, 0, false);
    auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (const Vector2D& p :
         {Vector2D(-0.1, -0.1), Vector2D(1.1, -0.1), Vector2D(1.1, 1.1), Vector2D(-0.1, 1.1)})
        region->add_point_data(p);
    Area area(region);
    PlacingConditions off;
    PlacingConditionsPreviewer preview(mesh.get(), &area, off, nullptr);
    LineCounter renderer;
    preview.draw(renderer, RendererType::Wireframe);
    // Edges 0-1, 1-2 and 2-3; the diagonal 0-2 stays hidden.
    EXPECT_EQ(renderer.lines, 3);
}
