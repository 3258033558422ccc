// The scene of the river tests: a river between two straight shore lines
// in an exposed scene that owns all three, and the water material a new
// river has.
#pragma once

#include "plugins/Vevuz/RiverSurface.h"

#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/tests/SceneTestSupport.h"

namespace rivertest
{
// A straight shore line at y (and height z) from x0 to x1, six segments.
inline ProjectableBrokenLine3D* Shore(double y, double x0, double x1, double z = 0)
{
    auto* line = new ProjectableBrokenLine3D;
    const int n = 6;
    for (int i = 0; i <= n; ++i)
        line->insert_last({x0 + (x1 - x0) * i / n, y, z});
    return line;
}

// A river with shore lines (left at y = 0, right at y = -100 unless given)
// in an exposed scene; the scene owns all three.
struct RiverScene
{
    scenetest::Tree<G3D_Scene> scene;
    RiverSurface* river = nullptr;
    ProjectableBrokenLine3D* left = nullptr;
    ProjectableBrokenLine3D* right = nullptr;

    explicit RiverScene(ProjectableBrokenLine3D* l = Shore(0, 0, 300),
                        ProjectableBrokenLine3D* r = Shore(-100, 0, 300))
        : left(l), right(r)
    {
        G3D_Object::SetScene(&scene);
        scene.set_state(GResponder::sfExposed, true);
        river = new RiverSurface;
        scene.insert(river);
        for (ProjectableBrokenLine3D* line : {left, right})
            if (line)
                scene.insert(line);
        river->set_left_shore(left);
        river->set_right_shore(right);
        river->AssignSplines(0);
        river->AssignSplines(1);
    }
    ~RiverScene() { G3D_Object::SetScene(nullptr); }
};

// The water of a river as a new river has it: an area over the whole
// surface whose "Material" contents hold a Phong photometry.
inline Shader* WaterMaterialOf(RenderableMesh& river)
{
    river.attach(new MeshShader("Area Editor"));
    auto* contents = new FloraContents;
    contents->add_shader(new PhongPhotometricShader(0.2f, 0.8f, 0.6f, 20.0f));
    auto* region = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& p : {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1), Vector2D(1, 0)})
        region->add_point_data(p);
    auto* behaviour = new MeshAreaBehaviour;
    river.attach_behaviour(behaviour);
    behaviour->get_areas()->insert_area(new Area(contents, region));
    return contents->get_material();
}

} // namespace rivertest
