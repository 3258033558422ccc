// maxshmwriter <file>: writes the shadow-map file of a spot light as the
// application saves it, for maxlink60's tests to read: the light 40 units
// above the origin looking down, its one 256 x 256 map seen through a box
// 10 units high in the middle cells (96 to 159 each way, at the depth of
// the box's top) and nothing through the others. The system unit is the
// inch, as 3ds Max's.
#include "hostlink/maxlink/ShadowMapFile.h"

#include "base/GSUSInfo.h"
#include "math/FMatrix.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <cstdio>

namespace
{
constexpr int kCells = 256;
constexpr int kBoxFirst = 96, kBoxEnd = 160;
constexpr float kNothing = 1e20f;
constexpr double kInch = 0.0254;
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return std::fprintf(stderr, "usage: maxshmwriter <file>\n"), 2;
    GSUSInfo::SetInfo(SUSUnit::Metres, kInch, false);
    auto* light = new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(0, 0, 40),
                                           Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 0.5);
    ShadowMaskCommon* mask = light->shadowMap(0);
    mask->size(kCells);
    const float top = float(mask->getProjector().getWorldDepth(Vector3D(0, 0, 10)));
    auto* depths = new FMatrix(kCells, kCells);
    for (int x = 0; x < kCells; ++x)
        for (int y = 0; y < kCells; ++y)
        {
            const bool box = x >= kBoxFirst && x < kBoxEnd && y >= kBoxFirst && y < kBoxEnd;
            (*depths)[x][y] = box ? top : kNothing;
        }
    mask->setDepthBuffer(depths);
    const shm::Saved saved = shm::SaveToFile(*light, argv[1]);
    GStreamable::Destroy(static_cast<Projector_Manager*>(light));
    if (saved != shm::Saved::kSaved)
        return std::fprintf(stderr, "maxshmwriter: not saved\n"), 1;
    std::printf("written\n");
    return 0;
}
