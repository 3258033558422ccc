/*
 * Shades surface samples with a 3DS-style material, converts that material from and to stock
 * shaders, stores it in a versioned record and maps chunk ids to its fields. For drawing,
 * prepare_to_draw makes the state kept per renderer, triangle puts the current triangle there, and
 * doit runs the apply steps over one parameter block that phong_3DS finally turns into colour. The
 * order of the steps counts: opacity is settled before reflection and highlights divide by it, and
 * the normal is bumped before the lighting reads it. The writing and reading methods must name the
 * fields in the same order.
 */
#include "scene3d/meshes/3ds/MatEntry.h"

#include "base/FileSystem.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "math/GBox.h"
#include "platform/windows_ui.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/ChunkIds3DS.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/BumpShaders.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/ShadingLight.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

G_IMPLEMENT_META(MatEntry, Shader, &g_h3DModule)

const double MatEntry::ShininessKnee = std::sqrt(33.0);

namespace
{
/// Messages of the mask-picture conversion.
constexpr const char* NoUniqueNameMessage = "Can not generate unique file name.";
/// The name of a new mask picture; the blanks become digits.
constexpr const char* MaskPictureName = "mrv_    ";
/// A light under the object by this label places the reflection's centre.
constexpr const char* WorldCentreLabel = "WorldCenter";
/// The stock conversion's ambient and diffuse factors.
constexpr float StockKa = 0.7f, StockKd = 0.7f;
/// Percentages and their fractions.
constexpr double Percent = 0.01;
/// Above this many percent a percentage is held at it.
constexpr int FullPercent = 100;
/// The auto-cubic parameters of a material made from an environment map.
constexpr MatACubic EnvironmentCubic{0, 0, 8, 128, 1};

/// The material's state in one renderer: the triangle being drawn.
class MatEntryState : public GRendererLocalStorageItem
{
public:
    // The corners are in the coordinates of a sample's position, so the wire test can compare them
    // directly; world_centre is in world coordinates.
    Vector3D corner[3];
    unsigned char edge[3] = {0, 0, 0};
    Vector3D world_centre{0, 0, 0};
};

// Null until prepare_to_draw has run for this renderer, so the callers test the result.
MatEntryState* StateIn(const GRenderer::LocalStorageIndex& index, GRenderer& renderer)
{
    return static_cast<MatEntryState*>(index.get(renderer));
}

/// X = t·C + (1 − t)·X per channel, when t ≠ 0.
void Blend(GFColor& x, const GFColor& c, float t)
{
    // A zero weight is also how the texture readers report that they have no colour, so c is not
    // looked at then.
    if (t == 0)
        return;
    x.red = t * c.red + (1 - t) * x.red;
    x.green = t * c.green + (1 - t) * x.green;
    x.blue = t * c.blue + (1 - t) * x.blue;
}

GFColor Times(const GFColor& a, const GFColor& b)
{
    return GFColor(a.red * b.red, a.green * b.green, a.blue * b.blue);
}

bool IsBlack(const GFColor& c)
{
    return c.red == 0 && c.green == 0 && c.blue == 0;
}

/// min(trunc(|x|), 100).
int16_t PercentOf(double x)
{
    return int16_t(std::min<double>(std::trunc(std::fabs(x)), FullPercent));
}

/// The distance from p to the line through a and b.
double DistanceToLine(const Vector3D& p, const Vector3D& a, const Vector3D& b)
{
    // Pythagoras on the vector to a and its projection on the line. With p = (1,3,0), a = (0,0,0),
    // b = (4,0,0): ap² = 10, d = −4, l2 = 16, so the result is √(10 − 1) = 3. The line is endless;
    // the distance is not limited to the stretch between a and b.
    const Vector3D ap = a - p, ab = b - a;
    const double l2 = ab.sqlength();
    // Coinciding ends give no direction to divide by; the distance to the point a is used.
    if (l2 <= 0)
        return std::sqrt(ap.sqlength());
    const double d = ap & ab;
    // Rounding can make the difference slightly negative for a point on the line; the maximum
    // keeps the root defined.
    return std::sqrt(std::max(0.0, ap.sqlength() - d * d / l2));
}

// The tracks hold doubles while the material keeps whole percents; this and ApplyPercent are the
// two directions of that conversion.
template <int16_t MatEntry::*Field>
void TakePercent(const MatEntry& m, GDoubleAnimationTrack::KeyType& key)
{
    key.value = m.*Field;
}

// Rounds to the nearest whole number with halves going up: 41.5 becomes 42 and −2.5 becomes −2.
// Plain truncation would pull interpolated values towards zero.
template <int16_t MatEntry::*Field>
void ApplyPercent(MatEntry& m, const GDoubleAnimationTrack::KeyType& key)
{
    m.*Field = int16_t(std::floor(key.value + 0.5));
}

// Compares the class itself, so an object of a derived class does not match. The static_casts in
// init_from_standard rest on this test.
bool IsExactly(const Shader* s, const GMetaClass& meta)
{
    return s && s->getMetaClass() == &meta;
}

/// A texture shader of the plain kind: one without a class of its own.
TextureShader* PlainTexture(Shader* s)
{
    // The class name is compared because the cast alone also lets derived texture shaders through.
    auto* t = g_cast<TextureShader>(s);
    return t && std::strcmp(t->getMetaClass()->getName(), "TextureShader") == 0 ? t : nullptr;
}

// The zero byte after the map is part of the record and ReadMap skips it. Maps written without
// this helper must be read without ReadMap, or everything after them shifts by a byte.
void WriteMap(opstream& os, Simple3DSMap& map)
{
    map.write(os);
    os.writeByte(0);
}

void ReadMap(ipstream& is, Simple3DSMap& map)
{
    map.read(is);
    is.readByte();
}
} // namespace

// The leading zero byte and the field order are the stored layout, which read repeats. Signed
// values pass through unsigned words of the same width, so negative ones survive the round trip.
void MatACubic::write(opstream& os) const
{
    os.writeByte(0);
    os.writeWord(uint16_t(m_shade));
    os.writeWord(uint16_t(m_antialias));
    os.writeWord(uint16_t(m_flags));
    os.writeDWord(uint32_t(m_size));
    os.writeDWord(uint32_t(m_nth_frame));
}

void MatACubic::read(ipstream& is)
{
    // The leading byte is consumed but not checked.
    is.readByte();
    m_shade = int16_t(is.readWord());
    m_antialias = int16_t(is.readWord());
    m_flags = int16_t(is.readWord());
    m_size = int32_t(is.readDWord());
    m_nth_frame = int32_t(is.readDWord());
}

// Builds the initializer of a colour track: COLOR_TRACK(ambient) initializes m_ambient_track under
// the name "MatEntry_m_ambient_track", with accessors that read and set m_ambient. Field and track
// names must therefore keep this pattern.
#define COLOR_TRACK(field)                                                                         \
    m_##field##_track(*this, "MatEntry_m_" #field "_track",                                        \
                      TrackAccessors<&MatEntry::m_##field, &MatEntry::m_##field>())
// The same for a whole-number percentage, which needs the converting functions above instead of
// direct accessors.
#define PERCENT_TRACK(field)                                                                       \
    m_##field##_track(*this, "MatEntry_m_" #field "_track", &TakePercent<&MatEntry::m_##field>,    \
                      &ApplyPercent<&MatEntry::m_##field>)

MatEntry::MatEntry()
    : Shader(PhotometricShader), COLOR_TRACK(ambient), COLOR_TRACK(diffuse), COLOR_TRACK(specular),
      COLOR_TRACK(self_illum_clr), PERCENT_TRACK(self_illum_pct), PERCENT_TRACK(shininess),
      PERCENT_TRACK(shin2pct), PERCENT_TRACK(transparency), PERCENT_TRACK(xpfall)
{
    m_bump_map.set_pyramidal_scale(0.5f);
    const CString name = NamesMapper::user_name_for(gMetaClass_);
    set_label(static_cast<const char*>(name));
    // The hook carries this object's address as its data, so the destructor has to unregister with
    // the same reason, function and pointer; otherwise the next draw would call into a destroyed
    // material.
    ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawBegins, &ViewPortDrawing,
                                            this);
}

#undef COLOR_TRACK
#undef PERCENT_TRACK

MatEntry::~MatEntry()
{
    ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawBegins, &ViewPortDrawing,
                                              this);
}

void MatEntry::ViewPortDrawing(GCallBackReason, void* info, void* data)
{
    // The data pointer is the material given at registration. Filters are refreshed only for a
    // real view, not a preview, and only for renderer types that come after OpenGL in the
    // enumeration.
    auto* drawing = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    if (!drawing || !drawing->viewport || drawing->preview ||
        drawing->renderer_type <= RendererType::OpenGL)
        return;
    static_cast<MatEntry*>(data)->update_filters();
}

void MatEntry::update_filters()
{
    // A locked ambient or specular map is never sampled, because apply_light_textures uses the two
    // textures in its place, so its filter needs no refresh.
    if (!m_ambient_map_lock)
    {
        m_ambient_map.update_filter();
        m_ambient_mask.update_filter();
    }
    m_texture1_map.update_filter();
    m_texture1_mask.update_filter();
    m_texture2_map.update_filter();
    m_texture2_mask.update_filter();
    if (!m_specular_map_lock)
    {
        m_specular_map.update_filter();
        m_specular_mask.update_filter();
    }
    m_opacity_map.update_filter();
    m_opacity_mask.update_filter();
    m_bump_map.set_median(true);
    m_bump_map.update_filter();
    m_bump_mask.update_filter();
    m_shininess_map.update_filter();
    m_shininess_mask.update_filter();
    m_self_illum_map.update_filter();
    m_self_illum_mask.update_filter();
    m_reflection_map.update_filter();
    m_reflection_mask.update_filter();
}

// ---------------------------------------------------------------- drawing

void MatEntry::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    Shader::prepare_to_draw(object, renderer);
    // The state is made at the first draw in a renderer and reused afterwards. Each renderer has
    // its own, so the same material can be drawn in several without mixing up their triangles.
    MatEntryState* state = StateIn(m_local_index, renderer);
    if (!state)
    {
        state = new MatEntryState;
        m_local_index.set(renderer, state);
    }
    // The centre serves apply_reflection alone, so nothing is computed for a material without a
    // reflection picture.
    if (!m_reflection_map.get_current_map() || !object)
        return;
    const GTransformation& world = renderer.fromLocalToWorld();
    // By default the reflection is centred on the middle of the object's bounding box, taken to
    // world coordinates.
    state->world_centre = world.pointToTransformedCS(object->bounding_box().getCenter());
    // Children are searched from the last to the first and the search stops at the first match, so
    // of several lights with the label the one with the highest index sets the centre.
    for (long i = object->getCount(); i-- > 0;)
    {
        auto* light = g_cast<UniformLightSource3D>(object->at(i));
        const char* label = light ? light->get_label() : nullptr;
        if (label && std::strcmp(label, WorldCentreLabel) == 0)
        {
            state->world_centre = light->make_global().get_shift();
            MessageBeep(0);
            break;
        }
    }
}

// Remembers the triangle for the wire test, so it has to be called before the samples of that
// triangle reach doit.
void MatEntry::triangle(GRenderer& renderer, const Vector3D& a, unsigned char ea, const Vector3D& b,
                        unsigned char eb, const Vector3D& c, unsigned char ec)
{
    MatEntryState* state = StateIn(m_local_index, renderer);
    if (!state)
        return;
    state->corner[0] = a;
    state->corner[1] = b;
    state->corner[2] = c;
    // Flag i belongs to the edge from corner i to the next corner; the third edge runs back to the
    // first corner.
    state->edge[0] = ea;
    state->edge[1] = eb;
    state->edge[2] = ec;
}

bool MatEntry::isTranslucent()
{
    // These are the inputs with which apply_opacity can lower the opacity; one added there belongs
    // here too. Without them the base class decides.
    if (m_opacity_map.get_map() || m_transparency != 0 || m_use_xpfall != 0)
        return true;
    return Shader::isTranslucent();
}

bool MatEntry::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    // Between the wires the sample is made fully transparent and counts as handled; its colour is
    // left alone and no map is sampled.
    if (m_wire != 0 && !inside_wire_portions_of_geometry(renderer, s))
    {
        s.output.opacity = 0;
        return true;
    }
    MatEntryRenderParam p;
    p.sample = &s;
    p.renderer = &renderer;
    // Each step reads what earlier ones left in p or in the sample. Colours come before the
    // textures blended into them, and opacity comes before bumping, so the fall-off is measured on
    // the unbumped normal. Reflection comes before phong_3DS, while p.specular is still the
    // material's own colour and not yet multiplied by the light.
    apply_light_colors(p);
    apply_light_textures(p);
    apply_opacity(p);
    apply_bumping(p);
    apply_shininess(p);
    apply_self_illum(p);
    apply_reflection(p);
    phong_3DS(p);
    return true;
}

bool MatEntry::inside_wire_portions_of_geometry(GRenderer& renderer,
                                                SurfaceLocalParameters& s) const
{
    // Without a state there are no corners to measure from, and the sample counts as lying between
    // the wires.
    const MatEntryState* state = StateIn(m_local_index, renderer);
    if (!state)
        return false;
    // Only flagged edges are drawn: with flags 1, 0, 1 the edges 0–1 and 2–0 are tested and 1–2 is
    // skipped. m_wire_size is the reach to one side of the edge line, in the units of the
    // position.
    for (int e = 0; e < 3; ++e)
        if (state->edge[e] &&
            DistanceToLine(s.position, state->corner[e], state->corner[(e + 1) % 3]) <= m_wire_size)
            return true;
    return false;
}

// Returns the weight with which the colour is to be blended in, 0 when the map gives none.
// Strength 80 under a mask value of 0.5 gives 80 · 0.5 · 0.01 = 0.4.
float MatEntry::get_texture_color(MatEntryRenderParam& p, const MAT_MASK& map, const MAT_MASK& mask,
                                  GFColor& out) const
{
    if (!map.get_surface_color(*p.sample, *p.renderer, out))
        return 0;
    // A decal treats the colour of its picture's corner pixel as clear. The sampled colour is
    // first brought to RGB_Color, and only an exact match is dropped, so a colour mixed by
    // filtering still shows.
    if (map.get_tiling() & Simple3DSMap::Decal)
    {
        const PixelMap* picture = map.get_current_map();
        const RGB_Color c = out;
        if (picture && c == picture->get_pixel(0, 0))
            return 0;
    }
    // Starts at 1, so the map counts at its full strength where the mask supplies no value.
    float m = 1;
    mask.get_surface_value(*p.sample, *p.renderer, m);
    return float(map.get_strength() * m * Percent);
}

// The counterpart of get_texture_color for single values, with the same weight but no decal test.
float MatEntry::get_texture_value(MatEntryRenderParam& p, const MAT_MASK& map, const MAT_MASK& mask,
                                  float& out) const
{
    if (!map.get_surface_value(*p.sample, *p.renderer, out))
        return 0;
    float m = 1;
    mask.get_surface_value(*p.sample, *p.renderer, m);
    return float(map.get_strength() * m * Percent);
}

// Sets the starting colours that the textures are blended into. A lock makes the ambient or
// specular colour follow the diffuse one here, without changing the stored colour.
void MatEntry::apply_light_colors(MatEntryRenderParam& p) const
{
    p.ambient = m_ambient_lock ? m_diffuse : m_ambient;
    p.diffuse = m_diffuse;
    p.specular = m_specular_lock ? m_diffuse : m_specular;
}

void MatEntry::apply_light_textures(MatEntryRenderParam& p) const
{
    GFColor c1, c2;
    // Both textures are sampled once and their results reused for up to three colours.
    const float t1 = get_texture_color(p, m_texture1_map, m_texture1_mask, c1);
    const float t2 = get_texture_color(p, m_texture2_map, m_texture2_mask, c2);
    if (m_ambient_map_lock)
    {
        Blend(p.ambient, c1, t1);
        Blend(p.ambient, c2, t2);
    }
    else
    {
        GFColor ca;
        const float ta = get_texture_color(p, m_ambient_map, m_ambient_mask, ca);
        Blend(p.ambient, ca, ta);
    }
    // The second texture lies over the first. With t1 = 1 and t2 = 0.25 the diffuse colour ends as
    // 0.25 of the second and 0.75 of the first, so swapping the two lines would change the
    // picture.
    Blend(p.diffuse, c1, t1);
    Blend(p.diffuse, c2, t2);
    if (m_specular_map_lock)
    {
        Blend(p.specular, c1, t1);
        Blend(p.specular, c2, t2);
    }
    else
    {
        GFColor cs;
        const float ts = get_texture_color(p, m_specular_map, m_specular_mask, cs);
        Blend(p.specular, cs, ts);
    }
}

void MatEntry::apply_opacity(MatEntryRenderParam& p) const
{
    SurfaceLocalParameters& s = *p.sample;
    // Transparency 30 starts at 0.7. An opacity map of strength 50 with an unmasked value of 0.2
    // then gives 0.5 · 0.7 + 0.5 · 0.2 = 0.45.
    double o = 1.0 - m_transparency * Percent;
    float v = 0;
    if (m_opacity_map.get_surface_value(s, *p.renderer, v))
    {
        float m = 1;
        m_opacity_mask.get_surface_value(s, *p.renderer, m);
        const double a = m_opacity_map.get_strength() * m * Percent;
        o = (1 - a) * o + a * v;
    }
    if (m_use_xpfall != 0)
    {
        const double lengths =
            std::sqrt(s.normal.sqlength()) * std::sqrt(s.eye_direction.sqlength());
        // Without a normal there is no fall-off to measure.
        if (lengths > 0)
        {
            // The cosine is 1 where the normal and the eye direction agree; the clamp removes
            // rounding beyond ±1.
            const double c = std::clamp((s.normal & s.eye_direction) / lengths, -1.0, 1.0);
            const double f = m_xpfall;
            // A positive fall-off thins the surface towards its outline, a negative one thins it
            // where it faces the eye. With f = −50, c = 0.2 and o = 1 the result is 0.8 · 50 ·
            // 0.01 = 0.4. The clamp on the next line matters for negative cosines, which would
            // give an opacity below 0 or above 1.
            o = f >= 0 ? c * f * o * Percent : (1 - c) * (-f) * o * Percent;
            o = std::clamp(o, 0.0, 1.0);
        }
    }
    // Multiplies, so an opacity already in the sample is reduced further and not replaced.
    s.output.opacity = float(s.output.opacity * o);
}

void MatEntry::apply_bumping(MatEntryRenderParam& p) const
{
    SurfaceLocalParameters& s = *p.sample;
    Vector2D g;
    Vector3D tu, tv;
    // Without a gradient the normal stays exactly as it came, not even brought to unit length.
    if (!m_bump_map.get_surface_gradient(s, *p.renderer, g, tu, tv))
        return;
    // A tangent of zero length becomes a zero vector and adds nothing, which avoids a division by
    // zero.
    auto unit = [](const Vector3D& d)
    {
        const double l = std::sqrt(d.sqlength());
        return l > 0 ? d / l : Vector3D(0, 0, 0);
    };
    // Unit tangents leave the height of the bump to the gradient and the strength, whatever the
    // scale of the mapping.
    const Vector3D D = unit(tu) * g.x + unit(tv) * g.y;
    float m = 1;
    m_bump_mask.get_surface_value(s, *p.renderer, m);
    const double a = m_bump_map.get_strength() * m * Percent;
    const Vector3D n = s.normal + D * a;
    // If the bump cancels the normal exactly there is no direction left, and the old normal is
    // kept.
    if (n.sqlength() > 0)
        s.normal = unit(n);
}

void MatEntry::apply_shininess(MatEntryRenderParam& p) const
{
    p.specular_strength = float(m_shin2pct * Percent);
    // The map's value is a fraction while shininess is a percentage, hence the factor of 100.
    // Shininess 40 with a map of strength 50 and value 1 gives 0.5 · 40 + 0.5 · 100 = 70, and the
    // exponent becomes 0.03 · 70² = 147.
    double e = m_shininess;
    float v = 0;
    if (m_shininess_map.get_surface_value(*p.sample, *p.renderer, v))
    {
        float m = 1;
        m_shininess_mask.get_surface_value(*p.sample, *p.renderer, m);
        const double a = m_shininess_map.get_strength() * m * Percent;
        e = (1 - a) * e + a * v * FullPercent;
    }
    if (e > ShininessKnee)
        e = 0.03 * e * e;
    p.exponent = float(e);
}

void MatEntry::apply_self_illum(MatEntryRenderParam& p) const
{
    // The mode picks the source: 0 is a grey made from the percentage, 1 a colour, and other
    // values mean no self-illumination. In mode 0, 20 percent with a map weight of 0.5 and value 1
    // gives 0.5 · 0.2 + 0.5 · 1 = 0.6.
    switch (m_self_illum_mode)
    {
    case 0:
    {
        double s = m_self_illum_pct * Percent;
        float v = 0;
        const float t = get_texture_value(p, m_self_illum_map, m_self_illum_mask, v);
        if (t != 0)
            s = (1 - t) * s + t * v;
        p.self_illum = GFColor(float(s), float(s), float(s));
        break;
    }
    case 1:
    {
        p.self_illum = m_self_illum_clr;
        GFColor c;
        const float t = get_texture_color(p, m_self_illum_map, m_self_illum_mask, c);
        Blend(p.self_illum, c, t);
        break;
    }
    default:
        p.self_illum = GFColor();
        break;
    }
}

void MatEntry::apply_reflection(MatEntryRenderParam& p) const
{
    SurfaceLocalParameters& s = *p.sample;
    const MatEntryState* state = StateIn(m_local_index, *p.renderer);
    if (!m_reflection_map.get_current_map() || !state)
        return;
    // The picture is wrapped around the world centre as a sphere, and the point is looked up by
    // its direction from there. The normal and the eye play no part, so the reflection does not
    // move with the view.
    const Vector3D P = p.renderer->fromLocalToWorld().pointToTransformedCS(s.position);
    const Vector3D polar = Vector3D::rphitheta(P - state->world_centre);
    // The map reads its coordinates from the sample, so u and v are replaced for the lookup and
    // put back at the end for whatever uses the sample next.
    const float u0 = s.u, v0 = s.v;
    float u = float(polar.y / (2 * std::numbers::pi));
    // Turns the picture by half a revolution and keeps u within one turn: 0.75 becomes 0.25 and
    // 0.25 becomes 0.75.
    s.u = u > 0.5f ? u - 0.5f : u + 0.5f;
    s.v = float(polar.z / std::numbers::pi);
    GFColor c;
    if (m_reflection_map.get_surface_color(s, *p.renderer, c))
    {
        float m = 1;
        m_reflection_mask.get_surface_value(s, *p.renderer, m);
        const double a = m_reflection_map.get_strength() * m * Percent;
        // A zero opacity would be divided by below, so it is raised to the least one; the
        // reflection can then show even on a fully clear surface.
        if (s.output.opacity == 0)
            s.output.opacity = LeastOpacity;
        // The clearer the surface, the more the reflection is raised: at opacity 0.25 it counts
        // four times. phong_3DS treats highlights the same way.
        const double k = a / s.output.opacity;
        s.output.color.red += float(k * c.red * p.specular.red);
        s.output.color.green += float(k * c.green * p.specular.green);
        s.output.color.blue += float(k * c.blue * p.specular.blue);
    }
    s.u = u0;
    s.v = v0;
}

void MatEntry::crazyAutodeskEmpiricFunction(MatEntryRenderParam& p) const
{
    // The scene's ambient light enters by its square root, with negative values taken as 0, and
    // darker material channels are lifted. A channel of 0.5 under light 0.25 gives 0.5 · 0.5 · (1
    // + 0.2 · 0.75 / 0.52), about 0.32; a channel of 1 gets no lift. The 0.02 keeps the division
    // defined for a black channel.
    const GFColor& G = ShadingLight::Ambient();
    auto channel = [](float c, float g)
    { return float(c * std::sqrt(std::max(0.0f, g)) * (1 + 0.2 * (1 - c * c) / (c + 0.02))); };
    p.ambient = GFColor(channel(p.ambient.red, G.red), channel(p.ambient.green, G.green),
                        channel(p.ambient.blue, G.blue));
}

void MatEntry::phong_3DS(MatEntryRenderParam& p) const
{
    SurfaceLocalParameters& s = *p.sample;
    if (m_shading == PlainAmbientShading)
        p.ambient = Times(ShadingLight::Ambient(), p.ambient);
    else
        crazyAutodeskEmpiricFunction(p);
    const GFColor& si = p.self_illum;
    // The share of each channel still left to outside light. It shrinks the ambient part and the
    // lit diffuse part as self-illumination grows.
    const GFColor dark(1 - si.red, 1 - si.green, 1 - si.blue);
    p.ambient = Times(dark, p.ambient);
    // Uses the normal left by apply_bumping and the exponent left by apply_shininess.
    const GFColor S = Shader::phong(s, *p.renderer, p.exponent);
    p.specular = Times(S, p.specular);
    p.specular =
        GFColor(p.specular.red * p.specular_strength, p.specular.green * p.specular_strength,
                p.specular.blue * p.specular_strength);
    // Repeated here because apply_reflection returns early without a reflection picture and then
    // has not raised a zero opacity.
    if (s.output.opacity == 0)
        s.output.opacity = LeastOpacity;
    const float o = s.output.opacity;
    p.specular = GFColor(p.specular.red / o, p.specular.green / o, p.specular.blue / o);
    const GFColor D = Shader::diffuse(s, *p.renderer);
    // Self-illumination stands in for missing light: with 0.3 and a diffuse light of 0.5 the
    // factor is 0.7 · 0.5 + 0.3 = 0.65, and with 1 the diffuse colour shows in full whatever the
    // light.
    p.diffuse = Times(GFColor(dark.red * D.red + si.red, dark.green * D.green + si.green,
                              dark.blue * D.blue + si.blue),
                      p.diffuse);
    // Adds to the colour, since the reflection is already in it.
    s.output.color.red += p.ambient.red + p.diffuse.red + p.specular.red;
    s.output.color.green += p.ambient.green + p.diffuse.green + p.specular.green;
    s.output.color.blue += p.ambient.blue + p.diffuse.blue + p.specular.blue;
}

// ---------------------------------------------------------------- stock shaders

bool MatEntry::init_from_standard(Shader* s)
{
    if (!s)
        return false;
    // Children are taken from the last to the first, so where two of them set the same field the
    // one with the lower index has the final word.
    for (long i = s->getCount(); i-- > 0;)
    {
        Shader* c = s->at(i);
        if (!c)
            continue;
        // A child of this kind ends the scan with false; fields already taken from other children
        // stay changed.
        if (g_cast<EmulatedMaterial3DS>(c))
            return false;
        if (IsExactly(c, MatEntry::gMetaClass_))
        {
            // Another material of this class is copied by writing it to memory and reading it
            // back, which covers whatever the record holds. Its own name is kept, because the
            // return skips the assignments at the end.
            ompstream os;
            c->write(os);
            impstream is(os.buffer(), os.length());
            read(is);
            return true;
        }
        // Nested shaders are taken first, so the child's own settings override those of its
        // children. The name and source that the inner call sets are replaced when this call
        // reaches its end.
        init_from_standard(c);
        if (IsExactly(c, ConstantColorShader::gMetaClass_))
        {
            const GFColor color(static_cast<ConstantColorShader*>(c)->get_color());
            m_ambient = m_diffuse = m_specular = color;
        }
        // Opacity is turned round into a transparency percentage: 0.25 becomes 75.
        if (IsExactly(c, ConstantOpacityShader::gMetaClass_))
            m_transparency = int16_t(
                std::trunc((1 - static_cast<ConstantOpacityShader*>(c)->get_opacity()) * 100));
        TextureShader* plain = PlainTexture(c);
        if (plain || IsExactly(c, AdvancedTextureShader::gMetaClass_))
        {
            m_texture1_map.get_data_from(static_cast<TextureShader*>(c));
            m_texture1_map.set_strength(FullPercent);
        }
        // A plain texture's relative block, the number after its picture,
        // stands for its height.
        if (plain && m_bump_map.get_data_from(plain))
            m_bump_map.set_strength(PercentOf(plain->get_anti_aliasing() * 100));
        if (IsExactly(c, PictureOpacityShader::gMetaClass_))
        {
            m_opacity_map.get_data_from(static_cast<TextureShader*>(c));
            m_opacity_map.set_strength(FullPercent);
        }
        if (IsExactly(c, AdvancedBumpingShader::gMetaClass_))
        {
            auto* bump = static_cast<AdvancedBumpingShader*>(c);
            // The bump value is scaled by 5 and held at 100: 8 becomes 40, and 20 or more becomes
            // 100.
            if (m_bump_map.get_data_from(bump))
                m_bump_map.set_strength(PercentOf(bump->get_bump_value() * 5));
        }
        if (IsExactly(c, PhongPhotometricShader::gMetaClass_))
        {
            auto* phong = static_cast<PhongPhotometricShader*>(c);
            const float ka = phong->get_ka(), kd = phong->get_kd(), ks = phong->get_ks();
            // Undoes the factors of convert_to_standart: ks 0.4 becomes 40 percent, and n 4.5
            // becomes a shininess of 45.
            m_shin2pct = PercentOf(ks * 100);
            m_shininess = PercentOf(phong->get_n() * 10);
            // Scales a colour by its coefficient, but a black one becomes a grey of that value,
            // since black would stay black. With kd 0.7, black turns into (0.7, 0.7, 0.7) and
            // (0.5, 0.5, 1) into (0.35, 0.35, 0.7).
            auto scale = [](GFColor& x, float k)
            { x = IsBlack(x) ? GFColor(k, k, k) : GFColor(x.red * k, x.green * k, x.blue * k); };
            scale(m_specular, ks);
            scale(m_ambient, ka);
            scale(m_diffuse, kd);
        }
        if (IsExactly(c, EnvironMapShader::gMetaClass_))
        {
            m_auto_cubic = true;
            m_acubic = EnvironmentCubic;
        }
        if (IsExactly(c, AdvancedMaskedTextureShader::gMetaClass_))
        {
            // One masked picture has to serve as two maps here: the texture as it is, and an
            // opacity map that reads a mask picture made from it and saved as a new file.
            auto* masked = static_cast<AdvancedMaskedTextureShader*>(c);
            m_texture1_map.get_data_from(masked);
            m_texture1_map.set_strength(FullPercent);
            TGVector<GFile> files;
            masked->get_map_location().collect_all_files(files);
            // The first file of the shader is the fallback name, kept when no picture is loaded;
            // its extension also serves the new file.
            GString name = files.count() ? GString(files[0]) : GString();
            if (const PixelMap* picture = masked->get_map())
            {
                const GString extension = GFile(name).get_extension();
                GString file = fpbase::redirected_name((MaskPictureName + extension).c_str());
                // The blanks of the name are filled until no such file exists. If that fails, or
                // the saving does, the user is told and the opacity map gets an empty file name.
                if (!FileSystem::UniqueName(file, ' '))
                {
                    MsgBox::put_information("%s", NoUniqueNameMessage);
                    name = GString();
                }
                else
                {
                    name = file;
                    GOwned<PixelMap> mask(PixelMapTools::ConvertToMask(*picture));
                    if (!mask || !PixelMapTools::SaveToFile(*mask, name.c_str(), true))
                    {
                        MsgBox::put_information("Can not save file \n%s", name.c_str());
                        name = GString();
                    }
                }
            }
            m_opacity_map.get_data_from(masked);
            m_opacity_map.set_strength(FullPercent);
            // Set after get_data_from, so the mask picture takes the place of the one belonging to
            // the shader.
            m_opacity_map.set_picture_filename(name.c_str());
        }
    }
    m_name = s->get_label();
    m_two_sided = 1;
    m_source_shader = s;
    return true;
}

Shader* MatEntry::convert_to_standart() const
{
    // Builds a new shader that belongs to the caller. The result is an approximation: texture
    // strengths, masks, the ambient and specular colours and the animation tracks are not carried
    // over.
    auto* out = new Shader(MaterialShader, m_name.c_str());
    // One texture is kept, the first if it has a map, otherwise the second; without either the
    // diffuse colour becomes a constant colour.
    const MAT_MAP* texture = m_texture1_map.get_map()   ? &m_texture1_map
                             : m_texture2_map.get_map() ? &m_texture2_map
                                                        : nullptr;
    if (texture)
        out->v_insert(
            new AdvancedTextureShader(texture->get_map_location(), texture->create_mapping()));
    else
        out->v_insert(new ConstantColorShader(RGB_Color(m_diffuse)));
    if (m_opacity_map.get_map())
        out->v_insert(new PictureOpacityShader(m_opacity_map.get_map_location(),
                                               m_opacity_map.create_mapping()));
    else
        out->v_insert(new ConstantOpacityShader(float(1 - m_transparency * Percent)));
    if (m_bump_map.get_map())
    {
        auto* bump =
            new AdvancedBumpingShader(m_bump_map.get_map_location(), m_bump_map.create_mapping());
        bump->set_bump_value(m_bump_map.get_strength() * Percent);
        out->v_insert(bump);
    }
    // Shininess 45 becomes an exponent of 4.5, and a strength of 40 percent becomes 0.4.
    out->v_insert(new PhongPhotometricShader(StockKa, StockKd, float(m_shin2pct * Percent),
                                             float(m_shininess * 0.1), nullptr));
    return out;
}

// ---------------------------------------------------------------- record

std::array<Simple3DSMap*, 14> MatEntry::separated_maps()
{
    // This is also the order of the maps in the record, shared by write and read. Moving an entry
    // would make stored materials load their maps into the wrong places.
    return {&m_texture1_map,   &m_texture1_mask,  &m_texture2_map,  &m_texture2_mask,
            &m_opacity_map,    &m_opacity_mask,   &m_bump_map,      &m_bump_mask,
            &m_specular_map,   &m_specular_mask,  &m_shininess_map, &m_shininess_mask,
            &m_self_illum_map, &m_self_illum_mask};
}

void MatEntry::write(opstream& os)
{
    // The version byte lets read tell which parts follow. A field added to the record needs a
    // higher version and a matching test in read.
    os.writeByte(Version);
    Shader::write(os);
    os << m_name << m_ambient << m_diffuse << m_specular;
    os.writeByte(uint8_t(m_shading));
    // The position in this list is the only thing that identifies a word, so the list in read must
    // match it exactly.
    for (int16_t w :
         {m_shininess, m_shin2pct, m_transparency, m_xpfall, m_refblur, m_self_illum_mode,
          m_extra_mode, m_self_illum_pct, m_use_xpfall, m_use_refblur, m_two_sided, m_additive,
          m_wire, m_facemap, m_phongsoft, m_wireabs})
        os.writeWord(uint16_t(w));
    os << m_wire_size;
    os.writeWord(uint16_t(m_decal));
    for (Simple3DSMap* map : separated_maps())
        WriteMap(os, *map);
    // The reflection map goes without the closing zero byte while its mask has one; the ambient
    // map and mask below have none. The reader makes the same distinctions.
    m_reflection_map.write(os);
    WriteMap(os, m_reflection_mask);
    m_acubic.write(os);
    os << m_ambient_track << m_diffuse_track << m_specular_track << m_shininess_track
       << m_shin2pct_track << m_transparency_track << m_xpfall_track;
    os << m_self_illum_clr;
    for (bool lock : {m_ambient_lock, m_ambient_map_lock, m_specular_lock, m_specular_map_lock})
        os.writeDWord(lock ? 1 : 0);
    m_ambient_map.write(os);
    m_ambient_mask.write(os);
    os << m_self_illum_clr_track << m_self_illum_pct_track;
}

void MatEntry::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    // A record newer than this code is refused before anything else is read, as its layout is
    // unknown.
    if (v > Version)
        throw OldVersionOfClass_Exception(v, "MatEntry");
    // Version 0 records have no base-class part.
    if (v >= 1)
        Shader::read(is);
    // Set after the base class has been read, so the type holds whatever the record says.
    setType(PhotometricShader);
    is >> m_name >> m_ambient >> m_diffuse >> m_specular;
    m_shading = is.readByte();
    for (int16_t* w :
         {&m_shininess, &m_shin2pct, &m_transparency, &m_xpfall, &m_refblur, &m_self_illum_mode,
          &m_extra_mode, &m_self_illum_pct, &m_use_xpfall, &m_use_refblur, &m_two_sided,
          &m_additive, &m_wire, &m_facemap, &m_phongsoft, &m_wireabs})
        *w = int16_t(is.readWord());
    is >> m_wire_size;
    m_decal = int16_t(is.readWord());
    for (Simple3DSMap* map : separated_maps())
        ReadMap(is, *map);
    m_reflection_map.read(is);
    ReadMap(is, m_reflection_mask);
    m_acubic.read(is);
    // The tracks were added with version 2; for older records they keep their present contents.
    if (v >= 2)
        is >> m_ambient_track >> m_diffuse_track >> m_specular_track >> m_shininess_track >>
            m_shin2pct_track >> m_transparency_track >> m_xpfall_track;
    // Records before version 3 end here. They hold no self-illumination colour, so the mode is set
    // to the percentage; locks and ambient maps keep the values they had.
    if (v < 3)
    {
        m_self_illum_mode = 0;
        is.check();
        return;
    }
    is >> m_self_illum_clr;
    for (bool* lock :
         {&m_ambient_lock, &m_ambient_map_lock, &m_specular_lock, &m_specular_map_lock})
        *lock = is.readDWord() != 0;
    m_ambient_map.read(is);
    m_ambient_mask.read(is);
    is >> m_self_illum_clr_track >> m_self_illum_pct_track;
    is.check();
}

namespace chunk3ds
{
namespace
{
// Ties a chunk id to a member of the material through a pointer to member, so the tables below can
// serve any material.
template <class Field> struct ChunkField
{
    uint16_t id;
    Field MatEntry::*field;
};

template <class Field, size_t N>
Field MatEntry::*FieldOf(const ChunkField<Field> (&table)[N], uint16_t id)
{
    // A linear search; an id missing from the table gives null, which the caller has to test
    // before using it on a material.
    for (const ChunkField<Field>& entry : table)
        if (entry.id == id)
            return entry.field;
    return nullptr;
}

const ChunkField<int16_t> kFlags[] = {{kTwoSided, &MatEntry::m_two_sided},
                                      {kDecal, &MatEntry::m_decal},
                                      {kAdditive, &MatEntry::m_additive},
                                      {kWire, &MatEntry::m_wire},
                                      {kFaceMap, &MatEntry::m_facemap},
                                      {kSoftPhong, &MatEntry::m_phongsoft},
                                      {kWireInUnits, &MatEntry::m_wireabs},
                                      {kUseFalloff, &MatEntry::m_use_xpfall},
                                      {kUseReflectionBlur, &MatEntry::m_use_refblur}};
const ChunkField<int16_t> kPercentages[] = {{kShininess, &MatEntry::m_shininess},
                                            {kShininessStrength, &MatEntry::m_shin2pct},
                                            {kTransparency, &MatEntry::m_transparency},
                                            {kReflectionBlur, &MatEntry::m_refblur},
                                            {kSelfIllumPercent, &MatEntry::m_self_illum_pct}};
const ChunkField<GFColor> kColours[] = {{kAmbientColor, &MatEntry::m_ambient},
                                        {kDiffuseColor, &MatEntry::m_diffuse},
                                        {kSpecularColor, &MatEntry::m_specular}};
// Each row fills just one of the two pointer columns, because colour maps and value maps are of
// different types; the reader must use the one that is not null. The last column is true for the
// bump map only. The reflection map and the ambient maps have no row.
const MaterialMapField kMaps[] = {{kTexture1Map, &MatEntry::m_texture1_map, nullptr, false},
                                  {kSpecularMap, &MatEntry::m_specular_map, nullptr, false},
                                  {kTexture2Map, &MatEntry::m_texture2_map, nullptr, false},
                                  {kOpacityMap, nullptr, &MatEntry::m_opacity_map, false},
                                  {kBumpMap, nullptr, &MatEntry::m_bump_map, true},
                                  {kShininessMap, nullptr, &MatEntry::m_shininess_map, false},
                                  {kSelfIllumMap, nullptr, &MatEntry::m_self_illum_map, false},
                                  {kTexture1Mask, nullptr, &MatEntry::m_texture1_mask, false},
                                  {kTexture2Mask, nullptr, &MatEntry::m_texture2_mask, false},
                                  {kSpecularMask, nullptr, &MatEntry::m_specular_mask, false},
                                  {kOpacityMask, nullptr, &MatEntry::m_opacity_mask, false},
                                  {kBumpMask, nullptr, &MatEntry::m_bump_mask, false},
                                  {kShininessMask, nullptr, &MatEntry::m_shininess_mask, false},
                                  {kSelfIllumMask, nullptr, &MatEntry::m_self_illum_mask, false},
                                  {kReflectionMask, nullptr, &MatEntry::m_reflection_mask, false}};
} // namespace

// Null means that the chunk is not a flag; the percentage and colour lookups below answer in the
// same way for their own tables.
int16_t MatEntry::*MaterialFlag(uint16_t id)
{
    return FieldOf(kFlags, id);
}

int16_t MatEntry::*MaterialPercentage(uint16_t id)
{
    return FieldOf(kPercentages, id);
}

GFColor MatEntry::*MaterialColour(uint16_t id)
{
    return FieldOf(kColours, id);
}

const MaterialMapField* MaterialMap(uint16_t id)
{
    // The result points into the constant table, so it stays valid and must not be freed; null
    // means that the id names no map listed there.
    for (const MaterialMapField& map : kMaps)
        if (map.id == id)
            return &map;
    return nullptr;
}
} // namespace chunk3ds
