// A small plant for gardens: an upright trunk of two stumps, 4 high, in
// one Phong colour; its box made.
#pragma once

#include "base/GObject.h"
#include "image/Colors.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"

#include <memory>

namespace gardentest
{
// Builds a small plant in memory: GardenTree puts two stump cells under one root suite, then gives
// the plant a table holding the single shader that GardenMaterial assembles from a flat colour and
// a Phong part.
inline Shader* GardenMaterial(const RGB_Color& colour)
{
    auto* s = new Shader(Shader::MaterialShader, "bark");
    s->insert(new ConstantColorShader(colour));
    s->insert(new PhongPhotometricShader(0.6f, 0.8f, 0.2f, 8));
    return s;
}

inline std::unique_ptr<Plant, GStreamableDestroyer> GardenTree(const RGB_Color& colour)
{
    std::unique_ptr<Plant, GStreamableDestroyer> plant(new Plant);
    plant->root = new CellSuite;
    for (double r : {0.5, 0.3})
    {
        CellData d;
        // The trunk runs along x, which points up; y and z have length r, so the second stump
        // (0.3) is thinner than the first (0.5).
        d.axes.x = Vector3D(0, 0, 1);
        d.axes.y = Vector3D(r, 0, 0);
        d.axes.z = Vector3D(0, r, 0);
        d.rest_axes = d.axes;
        // Index of the only shader inserted into the table below.
        d.material = 0;
        plant->root->insert(new StumpCell(d, 2.0f, 1.0f));
    }
    auto* table = new MaterialsTable;
    table->insert(GardenMaterial(colour));
    plant->set_materials(table);
    // Comes after both stumps are inserted, as a box worked out earlier would miss them.
    plant->need_rebuild_box(true);
    return plant;
}
} // namespace gardentest
