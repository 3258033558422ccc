/*
 * Makes a new sample object for a kind number and settles the ownership of the plant shader in
 * every branch.
 */
#include "app/materials/PreviewSamples.h"

#include "scene3d/meshes/Cube.h"
#include "scene3d/meshes/SoftSphere.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/SamplePlants.h"

namespace
{
constexpr float kPreviewSampleRadius = 100.0f;
constexpr long kPreviewSphereDensity = 200;
constexpr long kPreviewSphereSeed = 210763;
constexpr double kPreviewCubeEdge = 100.0;
} // namespace

RenderableObject* PreviewSamples::Make(int kind, Shader* plantMaterial)
{
    // Plant indices start at zero: Needles, kind 5, becomes 2.
    if (IsPlant(kind))
        return sample_plant(kind - TreeTrunk, plantMaterial);
    // Other kinds have no use for the shader, but it was handed over, so it is freed here, also
    // for unknown kinds.
    if (plantMaterial)
        GStreamable::Destroy(plantMaterial);
    switch (kind)
    {
    case Sphere:
    case AirBrush:
    {
        auto* sphere = new SoftSphere(Vector3D(0, 0, 0), kPreviewSampleRadius,
                                      kPreviewSphereDensity, Axis(), kPreviewSphereSeed);
        sphere->set_as_mesh(kind == Sphere);
        return sphere;
    }
    case Cube:
        // The `::` is needed because the enumerator Cube hides the class.
        return new ::Cube(GBox(Vector3D(0, 0, 0), Vector3D(kPreviewCubeEdge, 0, 0),
                               Vector3D(0, kPreviewCubeEdge, 0), Vector3D(0, 0, kPreviewCubeEdge)));
    default:
        return nullptr;
    }
}
