#include "scene3d/meshes/water/WaterSurface.h"

#include "base/pstream.h"
#include "gui/GLongTask.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/meshes/shader/TopViewTexture.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/StockShaders.h"

#include <utility>
#include <vector>

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
constexpr uint8_t kWaterSurfaceVersion = 4;
/// Larger grids than 2^12 + 1 points a side are not made.
constexpr unsigned short kMaxPower = 12;
/// Records of version 1 kept a step of one eighth of the points.
constexpr int kOldStepDivisor = 8;
int gMade = 0;

unsigned short Points(unsigned short power)
{
    return static_cast<unsigned short>((1u << std::min(power, kMaxPower)) + 1);
}

GRTTIObject* BuildWaterSurface()
{
    return new WaterSurface(nullptr, WaterSurface::kDefaultPower, WaterSurface::kDefaultSize);
}
} // namespace

G3D_IMPLEMENT_ANIMATABLE_META(WaterSurface, ProjectableMesh, &BuildWaterSurface)

namespace
{
// Water casts no shadow in shadow masks.
const bool gExcluded = (ShadowMaskCommon::ExcludeTypeOfObject(WaterSurface::gMetaClass_), true);
} // namespace

WaterSurface::WaterSurface(const char* label, unsigned short power, float size, float)
    : ProjectableMesh(Points(power), Points(power), -size / 2, -size / 2,
                      size / float(Points(power) - 1), size / float(Points(power) - 1))
{
    ++gMade;
    if (label && *label)
        set_label(label);
    else
        name_by_count();
    exclude_from_environment();
}

WaterSurface::WaterSurface(StreamableInit init) : ProjectableMesh(init)
{
    ++gMade;
}

WaterSurface::~WaterSurface() = default;

int WaterSurface::GetnInstance()
{
    return gMade;
}

void WaterSurface::name_by_count()
{
    // Numbered from the scene's own labels, not by the surfaces ever made:
    // the first lake of a scene is 1 whatever came before.
    set_label(G3D_Scene::FreeLabel(NamesMapper::user_name_for(gMetaClass_)).c_str());
}

void WaterSurface::write(opstream& os)
{
    os.writeByte(kWaterSurfaceVersion);
    ProjectableMesh::write(os);
}

void WaterSurface::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    ProjectableMesh::read(is);
    if (v == 1)
        change_mesh_step(short(get_nu() / kOldStepDivisor));
    if (v == 2)
    {
        is.readWord();
        is.readWord();
    }
    is.check();
    if (v <= 3)
        AreaEditBehaviour::convert_into_areaeditable(this);
    exclude_from_environment();
}

namespace
{
/// The sampled top view and the texture it is scaled down to.
constexpr int kWaterTopViewSide = 512;
constexpr int kWaterTextureSide = 128;

EnvironMapShader* FirstEnvironMapOfWater(Shader* shader)
{
    if (!shader)
        return nullptr;
    if (auto* environ = g_cast<EnvironMapShader>(shader))
        return environ;
    for (long i = 0; i < shader->getCount(); ++i)
        if (EnvironMapShader* environ = FirstEnvironMapOfWater(shader->at(i)))
            return environ;
    return nullptr;
}
} // namespace

bool WaterSurface::create_global_texture(PixelMap& out)
{
    Shader* shaders = get_shaders();
    EnvironMapShader* environ = FirstEnvironMapOfWater(shaders);
    if (!environ)
        return false;
    // Seen in a preview, the water mirrors the sky (the scene's background)
    // as a rendering would, not a black plane.
    const G3D_Scene* scene = G3D_Object::Scene();
    const EnvironMapShader::StandIn sky(scene ? scene->get_background_color() : GFColor());
    ShadeTopViewTexture(*this, *shaders, *environ, kWaterTopViewSide, kWaterTextureSide, out);
    return true;
}
