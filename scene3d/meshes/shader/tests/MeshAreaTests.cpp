// What a mesh does with the areas on it: environment maps that leave it
// out, and the areas projected into a view port.
#include "scene3d/meshes/RenderableMesh.h"

#include "base/GCollection.h"
#include "math/GBox.h"
#include "math/ViewportRecords.h"
#include "platform/mfc/afxgeometry.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/TextureContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/AreasOnViewportList.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace scenetest;

namespace
{
// Tests how meshes treat the areas on them: environment maps inside area materials are told to
// exclude the mesh, and area regions are projected into one view port and then looked up by pixel.
// The view port pointer and the record list are shared by the whole class, so the tests go through
// a fixture that sets both up and clears them again. A change that outdates the projection shows
// as a null view port, which has to be set again before areas are projected or looked up. Two
// meshes serve as subjects: one that cannot place half of its chart, and a flat grid.
class AreaMesh : public RenderableMesh
{
public:
    AreaMesh() = default;
    explicit AreaMesh(StreamableInit init) : RenderableMesh(init) {}
    using RenderableMesh::exclude_from_environment;
    // (s, t) at pixel (100 s, 100 t) of the pixel view, for s up to 0.5.
    void get_pos_and_norm(float s, float t, Vector3D& point, Vector3D& normal, bool) override
    {
        // Beyond 0.5 the point is left as the caller passed it; this is how the mesh shows that it
        // has no place for that coordinate.
        if (s <= 0.5f)
            point = Vector3D(100.0 * s, 100.0 * t, -1);
        normal = Vector3D(0, 0, 1);
    }
    GBox bounding_box() override
    {
        // The box runs from z = -1.5 to -0.5, so the sheet at z = -1 lies inside it and not on a
        // face.
        return GBox(Vector3D(0, 0, -1.5), Vector3D(100, 0, 0), Vector3D(0, 100, 0),
                    Vector3D(0, 0, 1));
    }
    G_DECLARE_META()
};

Polyangle* Square(double lo, double hi)
{
    // The corners run around the square without repeating the first one. The caller owns the
    // result until it is handed to an area.
    auto* p = new Polyangle(RGB_Color(0, 0, 0), 0);
    p->add_point_data(Vector2D(lo, lo));
    p->add_point_data(Vector2D(hi, lo));
    p->add_point_data(Vector2D(hi, hi));
    p->add_point_data(Vector2D(lo, hi));
    return p;
}

// The projection service is class-wide: every test leaves it empty.
struct Projection
{
    Projection()
    {
        // The view is 200 pixels wide, so a mesh of 100 units covers one quarter of it and leaves
        // pixels that miss the mesh.
        view.setProjectorInfo(rendertest::PixelAlignedView(200, 200));
        RenderableMesh::set_viewport(&view);
        RenderableMesh::empty_areas_collection();
    }
    ~Projection()
    {
        // The class-wide pointer must let go of the view here, because the member is destroyed
        // right after this body.
        RenderableMesh::set_viewport(nullptr);
        RenderableMesh::empty_areas_collection();
    }
    WorldViewPort view;
};

// A flat 11 x 11 grid at z = -1 whose (s, t) is pixel (100 s, 100 t).
BilinearMesh* FlatMesh(AreaEditBehaviour*& behaviour)
{
    auto* mesh = new BilinearMesh(11, 11);
    // Eleven vertices at steps of 10 end at 100, so the whole chart from 0 to 1 is placed, unlike
    // on the mesh above.
    for (unsigned short u = 0; u < 11; ++u)
        for (unsigned short v = 0; v < 11; ++v)
            mesh->set_vertex(u, v, Vector3D(10.0 * u, 10.0 * v, -1));
    mesh->collect_triangles();
    behaviour = new AreaEditBehaviour;
    mesh->attach_behaviour(behaviour);
    return mesh;
}

std::vector<GObject*> Excluded(EnvironMapShader& shader)
{
    GCollection c(0, 4, false);
    shader.get_excluded_objects(&c);
    std::vector<GObject*> out;
    // Entries are cast back to GObject pointers, which is why the tests cast to GObject before
    // inserting: both casts must name the same base.
    for (long i = 0; i < c.getCount(); ++i)
        out.push_back(static_cast<GObject*>(c.at(i)));
    return out;
}
} // namespace

G3D_IMPLEMENT_ANIMATABLE_META(AreaMesh, RenderableMesh, &::G3DStreamBuilder<AreaMesh>)

TEST(MeshAreas, EnvironmentMapsOfTheAreasLeaveTheMeshOut)
{
    Tree<AreaMesh> mesh;
    auto* behaviour = new AreaEditBehaviour;
    mesh.attach_behaviour(behaviour);
    // Area 0: a texture whose material holds an environment map beside
    // another shader, and plain contents. Area 1: a
    // texture without material and one whose map already excludes an
    // object that is then destroyed.
    auto *first = new EnvironMapShader, *kept = new EnvironMapShader;
    auto* t0 = new TextureContents;
    t0->add_shader(new Shader(0));
    t0->add_shader(first);
    auto* t1 = new TextureContents;
    // The pointer is cleared right after the delete so that the contents never hold a freed
    // material. The exclusion has to pass over the null one and still reach the map in the next
    // contents.
    delete t1->get_material();
    t1->set_material(nullptr);
    auto* t2 = new TextureContents;
    t2->add_shader(kept);
    auto* gone = new Tree<AreaMesh>;
    Tree<AreaMesh> other;
    {
        GCollection c(0, 4, false);
        c.insert(static_cast<GObject*>(&other));
        c.insert(static_cast<GObject*>(gone));
        kept->set_excluded_objects(&c);
    }
    // Destroyed only after the map has recorded it, so the expected list further down holds the
    // other mesh and this one, but no entry for the dead object.
    delete gone;
    auto *a0 = new Area, *a1 = new Area;
    a0->add_contents(t0);
    a0->add_contents(new Contents);
    a1->add_contents(t1);
    a1->add_contents(t2);
    behaviour->get_areas()->insert_area(a0);
    behaviour->get_areas()->insert_area(a1);

    GObject* self = &mesh;
    mesh.exclude_from_environment();
    // The second call must not enter the mesh twice.
    mesh.exclude_from_environment();
    EXPECT_EQ(Excluded(*first), std::vector<GObject*>{self});
    const std::vector<GObject*> both = {static_cast<GObject*>(&other), self};
    EXPECT_EQ(Excluded(*kept), both);

    // Without an area-edit behaviour nothing happens.
    Tree<AreaMesh> bare;
    bare.exclude_from_environment();
}

TEST(MeshAreas, ProjectedAreasAnswerTheSmallestUnderThePixel)
{
    Projection projection;
    AreaEditBehaviour* behaviour;
    Tree<G3D_Object> scene;
    BilinearMesh* mesh = FlatMesh(behaviour);
    scene.insert(mesh);
    auto* whole = new Area(new Polyangle(RGB_Color(0, 0, 0), 0));
    whole->get_region()->make_full();
    auto* large = new Area(Square(0.0, 0.6));
    auto* small = new Area(Square(0.1, 0.3));
    AreaCollection* areas = behaviour->get_areas();
    // Inserted from largest to smallest, the reverse of the order expected in the list, so that
    // order cannot come from insertion.
    areas->insert_area(whole);
    areas->insert_area(large);
    areas->insert_area(small);
    areas->insert_area(new Area); // no region: left out
    // The mesh is already in the scene, so inserting areas has dropped the view port; without
    // setting it again the projection would do nothing.
    EXPECT_EQ(RenderableMesh::get_viewport(), nullptr);
    RenderableMesh::set_viewport(&projection.view);
    mesh->project_areas();

    AreasOnViewportList& list = RenderableMesh::get_areas_collection();
    ASSERT_EQ(list.getCount(), 3);
    EXPECT_EQ(list.record_at(0)->area(), small);
    // By the measure used below, the large square is 3000 cells a side, about 900 units, which
    // puts it between the small one and the full region.
    EXPECT_EQ(list.record_at(1)->area(), large);
    EXPECT_EQ(list.record_at(2)->area(), whole);
    EXPECT_EQ(list.record_at(2)->key(), INT32_MAX);
    EXPECT_EQ(list.record_at(0)->mesh(), mesh);
    // The small square spans a tenth of the view port: 1000 grid cells a
    // side, or about 100 units of 10000 cells.
    EXPECT_NEAR(list.record_at(0)->key(), 100, 3);

    struct Case
    {
        // Pixels divided by 100 give chart coordinates: (20, 20) lies in all three areas and the
        // smallest answers, (20, 45) is past 0.3 and falls to the large one, (80, 80) is past 0.6,
        // and (5, 130) is off the mesh.
        int x, y;
        Area* area;
    } cases[] = {{20, 20, small}, {25, 12, small}, {50, 50, large},     {20, 45, large},
                 {80, 80, whole}, {95, 5, whole},  {150, 150, nullptr}, {5, 130, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(RenderableMesh::get_area_projected(CPoint(c.x, c.y)), c.area)
            << c.x << ", " << c.y;

    // A deleted area is skipped; emptying forgets every record.
    areas->remove(small);
    delete small;
    EXPECT_EQ(RenderableMesh::get_viewport(), nullptr);
    RenderableMesh::set_viewport(&projection.view);
    // The areas are not projected again, so this lookup works on the earlier records and falls
    // through to the next larger area.
    EXPECT_EQ(RenderableMesh::get_area_projected(CPoint(20, 20)), large);
    RenderableMesh::empty_areas_collection();
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(RenderableMesh::get_area_projected(CPoint(50, 50)), nullptr);
    // The mesh leaves the scene before it is deleted, so the scene keeps no pointer to it.
    scene.remove(mesh);
    mesh->shut_down();
    delete mesh;
}

TEST(MeshAreas, PointsTheMeshCannotPlaceAreLeftOut)
{
    Projection projection;
    Tree<AreaMesh> mesh;
    auto* behaviour = new AreaEditBehaviour;
    mesh.attach_behaviour(behaviour);
    // Vertices beyond the chart wrap once: -0.8 is 0.2, 1.3 is 0.3.
    auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (const Vector2D& p : {Vector2D(-0.8, 0.1), Vector2D(0.9, 0.1), Vector2D(0.9, 0.9),
                              Vector2D(0.4, 1.3), Vector2D(0.1, 0.9)})
        region->add_point_data(p);
    behaviour->get_areas()->insert_area(new Area(region));
    // This mesh is in no scene, so inserting the area left the fixture's view port in place.
    mesh.project_areas();
    AreasOnViewportList& list = RenderableMesh::get_areas_collection();
    ASSERT_EQ(list.getCount(), 1);
    PointArray& outline = *list.record_at(0)->outline();
    // Both vertices at s = 0.9 are dropped, leaving three of five.
    ASSERT_EQ(outline.count(), 3);
    // Pixel (100 s, 100 t) of 200 is s / 2 of the view port.
    const GPoint want[3] = {GPoint(1000, 500), GPoint(2000, 1500), GPoint(500, 4500)};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(outline[i].x, want[i].x, 1) << i;
        EXPECT_NEAR(outline[i].y, want[i].y, 1) << i;
    }

    // Without a view port nothing is projected.
    RenderableMesh::set_viewport(nullptr);
    mesh.project_areas();
    // The earlier record stays: a projection without a view port does not empty the list either.
    EXPECT_EQ(list.getCount(), 1);
}

TEST(MeshAreas, ChangesOfAreasOrPlaceMakeTheProjectionStale)
{
    Projection projection;
    AreaEditBehaviour* behaviour;
    Tree<G3D_Object> scene;
    auto* group = new G3D_Object;
    scene.insert(group);
    BilinearMesh* mesh = FlatMesh(behaviour);
    auto* area = new Area(Square(0.1, 0.3));
    behaviour->get_areas()->insert_area(area);
    // A mesh outside any scene, and a plain object.
    AreaEditBehaviour* otherBehaviour;
    std::unique_ptr<BilinearMesh> other(FlatMesh(otherBehaviour));
    auto* plain = new G3D_Object;
    scene.insert(plain);

    // Outside a scene the mesh does not care about its areas.
    behaviour->get_areas()->insert_area(new Area(Square(0.5, 0.6)));
    EXPECT_EQ(RenderableMesh::get_viewport(), &projection.view);
    group->insert(mesh);

    // The steps run in order on the same objects: the region must change before the removal takes
    // its area out of the list.
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool stale;
    } steps[] = {
        {"an area added to a mesh outside the scene",
         [&] { otherBehaviour->get_areas()->insert_area(new Area(Square(0, 1))); }, false},
        {"an unrelated object moved",
         [&] { plain->set_loc_matr(Matrix3D::shift(Vector3D(1, 0, 0))); }, false},
        {"a window onto the mesh moved",
         [&]
         {
             ParametricSubMesh window(*mesh);
             window.set_loc_matr(Matrix3D::shift(Vector3D(0, 0, 1)));
             window.shut_down();
         },
         false},
        {"a region outside the lists changed",
         [&]
         {
             std::unique_ptr<Polyangle> loose(Square(0, 1));
             loose->set_point_data(0, Vector2D(0.5, 0.5), false);
         },
         false},
        {"the area's region changed",
         [&] { area->get_region()->set_point_data(0, Vector2D(0.05, 0.1), false); }, true},
        {"an area added", [&] { behaviour->get_areas()->insert_area(new Area); }, true},
        {"an area removed", [&] { behaviour->get_areas()->at_remove(0); }, true},
        {"the mesh moved", [&] { mesh->set_loc_matr(Matrix3D::shift(Vector3D(1, 0, 0))); }, true},
        {"its group moved", [&] { group->set_loc_matr(Matrix3D::shift(Vector3D(0, 1, 0))); }, true},
    };
    for (const Step& step : steps)
    {
        // Set anew for each step, since a stale step leaves null behind and would make the next
        // one look stale too.
        RenderableMesh::set_viewport(&projection.view);
        step.change();
        EXPECT_EQ(RenderableMesh::get_viewport() == nullptr, step.stale) << step.what;
    }
    // The boundary object is held weakly.
    auto* boundary = new G3D_Object;
    area->set_area_boundary(boundary);
    EXPECT_EQ(area->get_area_boundary(), boundary);
    delete boundary;
    EXPECT_EQ(area->get_area_boundary(), nullptr);
    // Removal from the collection did not delete the area, so the test has to.
    delete area; // removed from the list above
    // A copy follows its own areas too.
    {
        BilinearMesh copy(*mesh);
        RenderableMesh::set_viewport(&projection.view);
        copy.set_loc_matr(Matrix3D::shift(Vector3D(2, 0, 0)));
        EXPECT_EQ(RenderableMesh::get_viewport(), nullptr);
        copy.shut_down();
    }
    other->shut_down();
}
