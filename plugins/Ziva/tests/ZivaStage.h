// The stage of the rain's computation and drawing tests: a global movie
// controller and an exposed scene, and the makers of the collision objects
// the rain falls on (a flat mesh, a flat terrain and a straight river).
#pragma once

#include "plugins/Ziva/Ziva.h"

#include "animation/MovieController.h"
#include "app/commands/tests/CommandTestScene.h"
#include "base/GCollection.h"
#include "plugins/Vevuz/MeshBuilder.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include <memory>

namespace zivatest
{
struct Stage : commandtest::SceneFixture
{
    MovieController* before = MovieController::Get();
    MovieController movie;

    Stage() { MovieController::Set(&movie); }
    ~Stage() override { MovieController::Set(before); }
    void at(long frame) { movie.setCurrentFrame(frame, GAnimationTrack::Field(0)); }

    /// A rain of side x side at height z over (x, y), a short run-up, fast
    /// falls and particles that live long.
    static std::unique_ptr<Ziva> Rain(double x, double y, double z, double side)
    {
        auto rain = std::make_unique<Ziva>();
        rain->assign_loc_matr(Matrix3D::shift({x, y, z}) * Matrix3D::scale(side, side, 1));
        rain->m_first_frame = -10;
        rain->m_psg_num = 20;
        rain->m_grav = 1000;
        return rain;
    }
    static void Collide(Ziva& rain, G3D_Object* o)
    {
        GCollection in(10, 10, false);
        in.insert(o);
        rain.set_BC_objects(&in);
    }
};

/// A flat square mesh of side 4000 about the origin at height 0, facing up.
inline GOwned<BilinearMesh> FlatMesh()
{
    GOwned<BilinearMesh> mesh(new BilinearMesh(2, 2));
    for (unsigned short i = 0; i < 2; ++i)
        for (unsigned short j = 0; j < 2; ++j)
            mesh->set_vertex(i, j, Vector3D(i ? 2000 : -2000, j ? 2000 : -2000, 0));
    mesh->reset_bounding_box();
    return mesh;
}

/// A flat terrain of side 4000 about the origin at height 0.
inline GOwned<ProjectableMesh> FlatTerrain()
{
    GOwned<ProjectableMesh> land(new ProjectableMesh(5, 5, -2000, -2000, 1000, 1000));
    land->reset_bounding_box();
    return land;
}

/// A straight river along +x, 300 long and 100 wide (its right shore at
/// y = -100), its water the plane z = 0.
inline GOwned<RiverSurface> StraightRiver()
{
    GOwned<RiverSurface> river(new RiverSurface);
    for (int i = 0; i <= 6; ++i)
    {
        river->get_left_spline().set_point(i, {50.0 * i, 0, 0});
        river->get_right_spline().set_point(i, {50.0 * i, -100, 0});
    }
    river->get_left_spline().coefficients();
    river->get_right_spline().coefficients();
    const int n = int(river->getAverageLength() / river->get_river_mesh_step() + 0.5) + 1;
    const MeshBuilder builder(river->get_left_spline(), river->get_right_spline(), n, 200.0);
    river->compute_left_shore(builder);
    river->compute_right_shore(builder);
    river->BuildRiverMesh(8, builder.count());
    return river;
}
} // namespace zivatest
