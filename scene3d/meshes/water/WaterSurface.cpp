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
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/meshes/shader/MeshShader.h"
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
// "%s%d"
constexpr unsigned kNameFormat = 12216;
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
    const CString user = NamesMapper::user_name_for(gMetaClass_);
    const GString format(g_h3DModule, kNameFormat);
    const int n = std::snprintf(nullptr, 0, format.c_str(), static_cast<const char*>(user), gMade);
    std::string text(size_t(std::max(n, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), static_cast<const char*>(user), gMade);
    set_label(text.c_str());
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
    GWaitCursor wait;
    const GBox box = bounding_box();
    const Vector3D centre = box.getCenter();
    const GBasicBox extent = box.bounds();
    const double wx = std::max(1e-9, extent.size().x), wy = std::max(1e-9, extent.size().y);
    GViewportInfo top(GViewportPlaneInfo(Vector3D(centre.x, centre.y, extent.opposite().z + 1.0),
                                         Vector3D(0, 0, -1), Vector3D(0, 1, 0)),
                      GViewportWindowInfo(Vector2D(-wx / 2, -wy / 2), Vector2D(wx, wy)), 0, 0.0f);
    top.setEyePosition(Vector3D(0, 0, 1));
    const ProjectorInfo info(top, GPoint(kWaterTopViewSide, kWaterTopViewSide));
    PixelMap view(kWaterTopViewSide, kWaterTopViewSide, AbstractImage::RGB);
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setEvaluator(new ShaderRendererEvaluator(shaders, true), true);
    r.setProjectorInfo(info);
    r.set_full_projector_info(info, GRenderer::PictureViewport);
    r.set_full_projector_info(info, GRenderer::FullViewport);
    r.setIO(new GRendererPixelMapInputOutput(view, false), true);

    // The Phong shaders of the areas' materials go off, remembering how
    // each was.
    std::vector<std::pair<Shader*, int>> phongs;
    if (MeshShader* mesh = MeshShader::Of(this))
        if (AreaCollection* areas = mesh->get_area_collection())
            for (long a = 0; a < areas->getCount(); ++a)
                if (const Area* area = areas->area_at(int(a)))
                    for (long c = area->get_contents_count() - 1; c >= 0; --c)
                    {
                        auto* flora = g_cast<FloraContents>(area->get_contents(int(c)));
                        Shader* material = flora ? flora->get_material() : nullptr;
                        for (long k = material ? material->getCount() - 1 : -1; k >= 0; --k)
                            if (g_cast<PhongPhotometricShader>(material->at(k)))
                            {
                                phongs.emplace_back(material->at(k), material->at(k)->isDisabled());
                                material->at(k)->Disable(1);
                                break;
                            }
                    }
    environ->prepare_to_draw(this, r);
    GString status;
    if (!load_string(status, IDS_GLOBAL_TEXTURE_CREATING) || status.isEmpty())
        status = "Create Global Texture";
    MsgBox::put_information("%s", status.c_str());
    const double x0 = get_x(0), x1 = get_x_last(), y0 = get_y(0), y1 = get_y_last();
    for (int j = 0; j < kWaterTopViewSide; ++j)
        for (int i = 0; i < kWaterTopViewSide; ++i)
        {
            const double x = x0 + i * (x1 - x0) / kWaterTopViewSide;
            const double y = y0 + j * (y1 - y0) / kWaterTopViewSide;
            SurfaceLocalParameters s;
            s.position = Vector3D(x, y, make_z(x, y));
            s.normal = make_normal(x, y);
            s.eye_direction = Vector3D(0, 0, 1);
            s.u = float(i) / kWaterTopViewSide;
            s.v = float(j) / kWaterTopViewSide;
            s.output.x = float(i);
            s.output.y = float(j);
            s.output.color = GFColor(1, 1, 1);
            s.output.opacity = 1.0f;
            shaders->apply(s, r, false);
            view.set_pixel(i, j, RGB_Color(s.output.color));
        }
    environ->relax_after_draw(this, r);
    for (auto it = phongs.rbegin(); it != phongs.rend(); ++it)
        it->first->Disable(it->second);
    MsgBox::put_information();
    out.resize_and_reformat(kWaterTextureSide, kWaterTextureSide, AbstractImage::RGB);
    PixelMapTools::Resize(view, out, false);
    return true;
}
