// The scene of the river tests: a river between two straight shore lines
// in an exposed scene that owns all three.
#pragma once

#include "plugins/Vevuz/RiverSurface.h"

#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/tests/SceneTestSupport.h"

namespace rivertest
{
// A straight shore line at y from x0 to x1, a vertex every 50.
inline ProjectableBrokenLine3D* Shore(double y, double x0, double x1)
{
    auto* line = new ProjectableBrokenLine3D;
    const int n = 6;
    for (int i = 0; i <= n; ++i)
        line->insert_last({x0 + (x1 - x0) * i / n, y, 0});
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

} // namespace rivertest
