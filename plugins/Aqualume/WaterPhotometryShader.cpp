/*
 * Shades water by mixing the light from behind the surface, the mirrored surroundings and the
 * surface's own diffuse light, weighted by the reflectance at the angle of view. prepare_to_draw
 * must run for a renderer before doit, which needs the background cache set up there. The cache
 * keeps what lay behind the water at a pixel, so that later samples there do not take water
 * already drawn for the background. A second copy of the settings, m_Body, goes with the A-buffer
 * elements and is refreshed by fill_body.
 */
#include "plugins/Aqualume/WaterPhotometryShader.h"

#include "plugins/Aquasample/WaterSamples.h"

#include "base/GCollection.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "render/A_Buffer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/ShadingLight.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kWaterPi = 3.14159265358979323846;
/// Below this angle of incidence the reflectance is the normal one.
constexpr double kWaterNormalIncidence = 1e-12;
/// The tangent of a right angle.
constexpr double kWaterRightAngleTangent = 1e10;
/// Spots grow by this per radian of the surface's tilt.
constexpr double kWaterSpotsPerRadian = 6.0 / kWaterPi;

GFColor WaterSurfaceDefault()
{
    return GFColor(RGB_Color(218, 218, 218));
}
} // namespace

// Resizes only when the size has changed, then marks every pixel as empty. The colours need no
// clearing, because doit reads one only where the depth is below Empty.
void WaterBackgroundCache::clear(int width, int height)
{
    if (buffer.get_width() != width || buffer.get_height() != height)
        buffer.resize(width, height);
    buffer.FillDepth(Empty);
}

// Makes the initializer of one track. The track's name is built from the field's name, so renaming
// a field also renames its track.
#define WATER_TRACK(field)                                                                         \
    m_##field##_track(                                                                             \
        *this, "WaterPhotometryShader_m_" #field "_track",                                         \
        TrackAccessors<&WaterPhotometryShader::m_##field, &WaterPhotometryShader::m_##field>())

WaterPhotometryShader::WaterPhotometryShader()
    : WATER_TRACK(SurfaceColor), WATER_TRACK(DeepColor), WATER_TRACK(DeepDepth),
      WATER_TRACK(SnellCoeff), WATER_TRACK(ReflectionCoeff), WATER_TRACK(Polarization),
      WATER_TRACK(PhongCoeff), WATER_TRACK(Saturation), WATER_TRACK(Value), m_Body(new ABS_Water)
{
    set_label(NamesMapper::user_name_for(gMetaClass_));
    SetType(PlaneMap);
    set_default();
    // The body is filled from the defaults before it is put into the A-buffer, and the hook comes
    // last because its callback writes to m_Body.
    fill_body();
    A_Buffer::PutABS(m_Body);
    attach_hook(true);
}
#undef WATER_TRACK

WaterPhotometryShader::~WaterPhotometryShader()
{
    // Undone in reverse: without the hook no callback can reach the body any more, and the
    // A-buffer lets go of it before it is deleted.
    attach_hook(false);
    A_Buffer::RemoveABS(m_Body);
    delete m_Body;
}

// Sets the fields only; m_Body keeps its former values until the next fill_body.
void WaterPhotometryShader::set_default()
{
    m_ShallowLighting = 0;
    m_SurfaceColor = WaterSurfaceDefault();
    m_DeepColor = GFColor();
    m_SnellCoeff = 1.33;
    m_PhongCoeff = 0.4;
    m_ReflectionCoeff = 1.0;
    m_Polarization = 0.8;
    m_Saturation = 0.8;
    m_Value = 0.7;
    m_DeepDepth = 10.0;
    m_ShallowColorAmplitude = GFColor(RGB_Color(255, 255, 255));
}

// Both branches name the same reason, function and object, so that the removal matches this
// shader's own registration.
void WaterPhotometryShader::attach_hook(bool on)
{
    if (on)
        ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                &WaterPhotometryShader::RenderingBegins, this);
    else
        ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                  &WaterPhotometryShader::RenderingBegins, this);
}

void WaterPhotometryShader::RenderingBegins(GCallBackReason, void*, void* data)
{
    // The data pointer is the this passed by attach_hook. Refilling here brings edited or animated
    // values into the body when drawing begins.
    static_cast<WaterPhotometryShader*>(data)->fill_body();
}

// The refraction index, the polarization and the shallows switch are not copied: an element
// receives their results instead, as the reflectance R and the spot strength t.
void WaterPhotometryShader::fill_body()
{
    m_Body->surface_color = m_SurfaceColor;
    m_Body->deep_color = m_DeepColor;
    m_Body->deep_depth = float(m_DeepDepth);
    m_Body->phong_coeff = float(m_PhongCoeff);
    m_Body->reflection_coeff = float(m_ReflectionCoeff);
    m_Body->saturation = float(m_Saturation);
    m_Body->value = float(m_Value);
    m_Body->shallow_color_amplitude = m_ShallowColorAmplitude;
}

// Takes the angle from the normal in radians. An index of 1.33 gives (0.33 / 2.33) squared, about
// 0.02, when looking straight down; that case is separate because the general formula would divide
// 0 by 0.
double WaterPhotometryShader::getReflectionIntensity(double theta) const
{
    const double n = m_SnellCoeff;
    if (theta <= kWaterNormalIncidence)
    {
        const double r = (n - 1.0) / (n + 1.0);
        return r * r;
    }
    // With an index of 0.5 and 45 degrees this is about 1.41, which has no arc sine, so the
    // function returns 1. The negated test also catches a result that is not a number.
    const double sinT = std::sin(theta) / n;
    // Beyond the critical angle of an index below 1 all light is reflected.
    if (!(sinT < 1.0))
        return 1.0;
    const double thetaT = std::asin(sinT);
    const double a = std::sin(theta - thetaT), b = std::sin(theta + thetaT);
    const double tanMinus = a / std::sqrt(1.0 - a * a);
    const double cosPlus = std::sqrt(1.0 - b * b);
    // Where both angles add up to 90 degrees (about 53 degrees of incidence for 1.33) the cosine
    // is 0. The large tangent avoids the division and makes the first term practically vanish.
    const double tanPlus =
        std::fabs(cosPlus) <= kWaterNormalIncidence ? kWaterRightAngleTangent : b / cosPlus;
    const double P = m_Polarization;
    // Blends the Fresnel reflectances of the two directions of polarization. At those 53 degrees
    // with P = 0.8 only the second counts: 0.2 * 0.077, about 0.015.
    return P * (tanMinus * tanMinus) / (tanPlus * tanPlus) + (1.0 - P) * (a * a) / (b * b);
}

WaterBackgroundCache* WaterPhotometryShader::cache(const GRenderer& renderer) const
{
    return static_cast<WaterBackgroundCache*>(m_CacheIndex.get(renderer));
}

void WaterPhotometryShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    WaterBackgroundCache* c = cache(renderer);
    if (!c)
    {
        c = new WaterBackgroundCache;
        m_CacheIndex.set(renderer, c);
    }
    // Each preparation forgets the backgrounds of the drawing before; a negative raster size
    // counts as 0.
    c->clear(std::max(0, renderer.raster_width()), std::max(0, renderer.raster_height()));
    EnvironMapShader::prepare_to_draw(object, renderer);
}

bool WaterPhotometryShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    WaterBackgroundCache* c = cache(renderer);
    if (!c)
        return false;
    SurfaceOutputParameters& out = s.output;
    const long x = out.x, y = out.y;
    const double z = out.depth;
    GRendererInputOutput* io = renderer.getIO();
    // What lies behind the water.
    GFColor B;
    double D0 = NoSinkDepth;
    if (io)
    {
        // Tested before the renderer is asked for the old depth and colour, so both are read only
        // inside the raster.
        if (x < 0 || y < 0 || x >= renderer.raster_width() || y >= renderer.raster_height())
            return false;
        D0 = renderer.getOldDepth(x, y);
        B = GFColor(renderer.getOldColor(x, y));
    }
    const bool cached = c->holds(x, y);
    if (cached && c->buffer.GetDepth(x, y) < WaterBackgroundCache::Empty)
    {
        // An earlier sample has already filled this pixel's entry. If what is drawn there now is
        // not behind this sample, the sample becomes fully transparent and keeps that colour.
        if (D0 - z < kWaterNormalIncidence)
        {
            out.opacity = 0.0f;
            out.color = B;
            return true;
        }
        // Otherwise the remembered background replaces the renderer's, which may by now contain
        // the water itself.
        D0 = c->buffer.GetDepth(x, y);
        B = GFColor(c->buffer.get_pixel(int(x), int(y)));
    }
    // The surface's own light.
    const GFColor C = out.color + m_SurfaceColor;
    // out is part of s, so the lighting calls that take s see this interim colour; the final one
    // is set near the end.
    out.color = C;
    const GFColor S = C * (Shader::phong(s, renderer, GetN()) * GetKs());
    GFColor Dl = (Shader::diffuse(s, renderer) * GetKd() + ShadingLight::Ambient() * GetKa()) * C;
    out.color = Dl;
    const GFColor E = GetPlaneColor(s, renderer);
    // The reflectance at the angle of view.
    const Vector3D V = s.eye_direction.normalized();
    // Rounding can push the product slightly past 1, where acos would give no number.
    const double cosTheta = std::clamp(V & s.normal, -1.0, 1.0);
    const double R = std::clamp(getReflectionIntensity(std::acos(cosTheta)), 0.0, 1.0);
    // Light spots on the bottom.
    float t = 0.0f;
    if (m_ShallowLighting && s.normal.z > 0.0)
    {
        // A tilt of 30 degrees gives t = 1 and a level surface gives 0, so only waves brighten the
        // bottom.
        t = float(std::acos(std::min(1.0, s.normal.z)) * kWaterSpotsPerRadian);
        B += m_ShallowColorAmplitude * t;
    }
    const GFColor T =
        WaterRefraction(B, D0 - z, m_SurfaceColor, m_DeepColor, m_DeepDepth, m_Saturation, m_Value);
    const GFColor mirrored = E + S;
    if (io && io->HasABuffer() && !out.element)
        if (A_Buffer* a = io->getABuffer())
        {
            // The element gets the parts of the mix and m_Body, not the finished colour.
            out.element = ABV_Water::create(a->getPMR(), out.min_depth, out.max_depth, float(R), Dl,
                                            mirrored, t, m_Body, uint32_t(out.mask), out.coverage,
                                            float(z), int32_t(out.surface_id));
            out.opacity = float(R);
        }
    // The reflection weight scales only the mirrored part, so the shares need not add up to 1: the
    // defaults give (1 - R) + R + 0.4 = 1.4.
    out.color =
        T * float(1.0 - R) + mirrored * float(R * m_ReflectionCoeff) + Dl * float(m_PhongCoeff);
    // The first sample that covers enough of its pixel remembers what lay
    // behind the water there.
    if (io && cached && out.coverage > CacheFillCoverage &&
        c->buffer.GetDepth(x, y) == WaterBackgroundCache::Empty)
    {
        // Read again from the renderer because B may already contain the light spots.
        c->buffer.SetDepth(x, y, renderer.getOldDepth(x, y));
        c->buffer.SetPixel(x, y, renderer.getOldColor(x, y));
    }
    return true;
}

void WaterPhotometryShader::attaching_to_object(G3D_Object* object, bool attach)
{
    EnvironMapShader::attaching_to_object(object, attach);
    if (!attach || !object)
        return;
    GCollection excluded(4, 4, false);
    get_excluded_objects(&excluded);
    // The object is left out of its own environment map, so the water does not mirror itself. An
    // object already listed is not added twice, and detaching removes nothing here.
    if (excluded.indexOf(object) < 0)
        excluded.insert(object);
    set_excluded_objects(&excluded);
}

bool WaterPhotometryShader::notifyShadik(bool on)
{
    EnvironMapShader::notifyShadik(on);
    if (on)
    {
        // Refilled first, so the body returns to the A-buffer with current values.
        fill_body();
        A_Buffer::PutABS(m_Body);
    }
    else
        A_Buffer::RemoveABS(m_Body);
    return true;
}

void WaterPhotometryShader::write(opstream& os)
{
    // The version byte precedes the base class's data, and read must follow the same order. The
    // index comes before the depth among the values but after it among the tracks.
    os.writeByte(1);
    EnvironMapShader::write(os);
    os << m_SurfaceColor << m_DeepColor << m_SnellCoeff << m_DeepDepth << m_PhongCoeff
       << m_ReflectionCoeff << m_Polarization << m_Saturation << m_Value << m_ShallowColorAmplitude;
    os.writeDWord(uint32_t(m_ShallowLighting));
    os << m_SurfaceColor_track << m_DeepColor_track << m_DeepDepth_track << m_SnellCoeff_track
       << m_ReflectionCoeff_track << m_Polarization_track << m_PhongCoeff_track
       << m_Saturation_track << m_Value_track;
}

void WaterPhotometryShader::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    EnvironMapShader::read(is);
    is >> m_SurfaceColor >> m_DeepColor >> m_SnellCoeff >> m_DeepDepth >> m_PhongCoeff >>
        m_ReflectionCoeff >> m_Polarization >> m_Saturation >> m_Value >> m_ShallowColorAmplitude;
    m_ShallowLighting = int32_t(is.readDWord());
    is.check();
    // The depth is the one length among these values, so it alone is scaled to the scene's units.
    m_DeepDepth *= GSUSInfo::InputScale();
    // Version 0 holds no tracks, so they are read only for later ones.
    if (version != 0)
        is >> m_SurfaceColor_track >> m_DeepColor_track >> m_DeepDepth_track >>
            m_SnellCoeff_track >> m_ReflectionCoeff_track >> m_Polarization_track >>
            m_PhongCoeff_track >> m_Saturation_track >> m_Value_track;
    is.check();
    // Last, so that the body takes over the values just read.
    fill_body();
}
