// The spacing rule of seeded objects: the points it keeps away from, made
// through the mesh of the area's line, and the radius they must keep.
#include "scene3d/meshes/forests/DistribConditions.h"

#include "scene3d/G3D_Group.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/BilinearMesh.h"

#include <gtest/gtest.h>

namespace
{
// A garden contents (the kind the spacing rule belongs to).
class PlainGarden : public GardenerContents
{
};
} // namespace

TEST(DistribConditions, APointAtExactlyTheRadiusPasses)
{
    // The reference mesh is found through the area's line on a mesh.
    BilinearMesh mesh(3, 3);
    Point3D line(Vector3D(0, 0, 0), RGB_Color(0, 0, 0));
    Point3D neighbour(Vector3D(3, 4, 0), RGB_Color(0, 0, 0));
    auto* garden = new PlainGarden;
    Area area(new Polyangle(RGB_Color(0, 0, 0), 0));
    area.add_contents(garden);
    garden->set_area(&area);
    area.set_area_boundary(&line);
    auto* saved = LineOnMeshHooks::MeshOf;
    static RenderableMesh* gMesh = nullptr;
    static G3D_Object* gLine = nullptr;
    gMesh = &mesh;
    gLine = &line;
    LineOnMeshHooks::MeshOf = [](G3D_Object* o) { return o == gLine ? gMesh : nullptr; };

    DistribConditions d;
    EXPECT_TRUE(d.get_ignore_all());
    d.set_own_contents(garden);
    G3D_Object_List objects;
    objects.insert(&neighbour);
    d.set_objects(objects);
    d.set_ignore_all(false);
    d.prepare();
    ASSERT_EQ(d.get_centers().size(), 1u);
    const Vector3D centre = d.get_centers()[0];
    EXPECT_EQ(centre, neighbour.make_global() * neighbour.get_center());
    const Vector3D at5 = centre + Vector3D(5, 0, 0);
    d.set_radius(5);
    EXPECT_TRUE(d.valid_cond(at5));
    d.set_radius(5.000001);
    EXPECT_FALSE(d.valid_cond(at5));
    d.set_ignore_all(true);
    EXPECT_TRUE(d.valid_cond(centre));

    // Without the mesh nothing is kept away from.
    LineOnMeshHooks::MeshOf = saved;
    d.set_ignore_all(false);
    d.prepare();
    EXPECT_TRUE(d.get_centers().empty());
    EXPECT_TRUE(d.valid_cond(centre));
}
