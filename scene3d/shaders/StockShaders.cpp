/*
 * Turns a sample's surface colour and opacity into its shaded result in steps: the shaders with
 * lower type words set or scale the output, then the Phong shader multiplies the colour it finds
 * there by the light and adds highlights. Single samples and rows go through one shared Phong
 * formula, and the row path reuses a value only when its input has the same bits, so both give
 * equal colours. Each stream carries a version byte that tells the reader what follows; its place
 * before or after the base part differs between the shaders and has to match in write and read.
 */
#include "scene3d/shaders/StockShaders.h"

#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/ShadingLight.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

G_IMPLEMENT_META(PhongPhotometricShader, Shader, &g_h3DModule)
G_IMPLEMENT_META(ConstantColorShader, Shader, &g_h3DModule)
G_IMPLEMENT_META(ConstantOpacityShader, Shader, &g_h3DModule)
G_IMPLEMENT_META(TuneHSVShader, Shader, &g_h3DModule)

bool PhongPhotometricShader::gEnabled = true;

// ---------------------------------------------------------------- Phong

#define SHADER_TRACK(Class, field)                                                                 \
    m_##field##_track(*this, #Class "_m_" #field "_track",                                         \
                      TrackAccessors<&Class::m_##field, &Class::m_##field>())

PhongPhotometricShader::PhongPhotometricShader()
    : PhongPhotometricShader(0.7f, 0.7f, 0.1f, 10.0f, nullptr)
{
}

PhongPhotometricShader::PhongPhotometricShader(float ka, float kd, float ks, float n,
                                               const char* label)
    : Shader(PhotometricShader, label), m_ka(ka), m_kd(kd), m_ks(ks), m_n(n),
      SHADER_TRACK(PhongPhotometricShader, ka), SHADER_TRACK(PhongPhotometricShader, kd),
      SHADER_TRACK(PhongPhotometricShader, ks), SHADER_TRACK(PhongPhotometricShader, n)
{
    if (get_label().isEmpty())
        use_user_name();
}

PhongPhotometricShader::~PhongPhotometricShader() = default;

void PhongPhotometricShader::use_user_name()
{
    const CString name = NamesMapper::user_name_for(gMetaClass_);
    set_label(static_cast<const char*>(name));
}

namespace
{
/// A light's direction made unit; false when it has no length.
bool UnitDirection(const Vector3D& direction, Vector3D& l)
{
    const double len = std::sqrt(direction.sqlength());
    // A zero direction cannot be normalised; callers leave such a light out, which also avoids the
    // division by zero.
    if (len == 0.0)
        return false;
    l = direction / len;
    return true;
}

/// Whether two vectors hold the same bits (so that what is made of them is
/// the same).
bool SameBits(const Vector3D& a, const Vector3D& b)
{
    // Comparing bits is stricter than ==: +0 and -0 count as different, because they could lead to
    // different results, while a NaN matches an identical NaN.
    return std::bit_cast<uint64_t>(a.x) == std::bit_cast<uint64_t>(b.x) &&
           std::bit_cast<uint64_t>(a.y) == std::bit_cast<uint64_t>(b.y) &&
           std::bit_cast<uint64_t>(a.z) == std::bit_cast<uint64_t>(b.z);
}

/// Whether the highlight term can be other than +0: with ks +0 and an
/// exponent Shader::Power raises by products, the power of a reflection's
/// cosine (at most 3 for unit vectors) is finite and the term +0.
bool HasHighlight(float ks, float exponent)
{
    // With ks +0 and exponent 10 the highlight is skipped. Exponent 10.5 or 200 goes through
    // std::pow, which may give infinity or NaN, and +0 times that is NaN, so the term has to be
    // worked out. A ks of -0 also counts as a highlight, since its bits are not zero.
    return std::bit_cast<uint32_t>(ks) != 0 ||
           !(exponent >= 0.0f && exponent <= 64.0f && exponent == std::floor(exponent));
}

/// One sample's Phong terms at its unit normal n and unit eye direction v
/// (world coordinates); `walk(f)` hands f each light's unit direction and
/// colour, from the last light to the first. Without `highlight` the
/// highlight term is +0, as HasHighlight says it would be.
template <class Walk>
__attribute__((always_inline)) inline void
ShadePhong(SurfaceLocalParameters& s, const Vector3D& n, const Vector3D& v, const GFColor& ambient,
           float kd, float ks, float exponent, bool old, bool highlight, Walk&& walk)
{
    // D gathers the light that is multiplied by the surface colour at the end, S the light that is
    // added unfiltered.
    GFColor D = ambient;
    GFColor S;
    // Mirroring l about n gives 2(l·n)n - l, whose cosine with v is (l·n)·2(n·v) - l·v. The factor
    // 2(n·v) is the same for every light, so it is made once.
    const double k = 2.0 * (n & v);
    // A negative surface_id swaps the sides: lights with a negative cosine to the normal then
    // count as being in front.
    const bool front = s.output.surface_id >= 0;
    walk([&](const Vector3D& l, const GFColor& lc) __attribute__((always_inline)) {
        const double c = l & n;
        // The light is on the far side of the surface, so only the share that passes through
        // counts, without a highlight. With opacity 0.25, kd 0.7 and c -0.5 the factor is 0.75 *
        // 0.7 * 0.5 = 0.2625; at opacity 1 it is zero.
        if ((c >= 0) != front)
        {
            const double f = (1.0 - s.output.opacity) * kd * std::fabs(c);
            D.red += float(lc.red * f);
            D.green += float(lc.green * f);
            D.blue += float(lc.blue * f);
            return;
        }
        double h = 0.0;
        const double r = c * k - (l & v);
        if (highlight && r > 0)
        {
            // Fades the highlight out at grazing light instead of cutting it off where c changes
            // sign. The ramp g reaches 1 at |c| = 0.15, and g*g*(3 - 2g) smooths it: |c| = 0.075
            // gives g = 0.5 and half the highlight.
            const double g = std::clamp(std::fabs(c) * 6.666666666666667, 0.0, 1.0);
            h = ks * Shader::Power(r, exponent) * g * g * (3 - 2 * g);
        }
        // In the old mode the highlight joins the diffuse sum and is tinted by the surface colour;
        // otherwise it goes to S and keeps the light's colour.
        const double d = kd * std::fabs(c) + (old ? h : 0.0);
        D.red += float(lc.red * d);
        D.green += float(lc.green * d);
        D.blue += float(lc.blue * d);
        if (!old)
        {
            S.red += float(lc.red * h);
            S.green += float(lc.green * h);
            S.blue += float(lc.blue * h);
        }
    });
    // The incoming colour is the surface colour, so shaders that set it have to run first. The
    // result is not limited to 1 here.
    s.output.color.red = s.output.color.red * D.red + S.red;
    s.output.color.green = s.output.color.green * D.green + S.green;
    s.output.color.blue = s.output.color.blue * D.blue + S.blue;
}

/// The lights of a row whose unit directions are kept while a light's
/// direction stays the same from one sample to the next (a distant
/// light's, the parallel eye's).
constexpr int kKeptLights = 4;
} // namespace

bool PhongPhotometricShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    if (!gEnabled)
        return false;
    const GFColor& a = ShadingLight::Ambient();
    const GTransformation& world = renderer.fromLocalToWorld();
    ShadePhong(s, world.normalToTransformedCS(s.normal).normalized(),
               world.dirToTransformedCS(s.eye_direction).normalized(),
               GFColor(a.red * m_ka, a.green * m_ka, a.blue * m_ka), m_kd, m_ks, m_n,
               Shader::getOldSpecular(), HasHighlight(m_ks, m_n),
               [&](auto&& f)
               {
                   Vector3D l;
                   for (Illuminance light(s, renderer, nullptr); light; ++light)
                       if (UnitDirection(light.direction, l))
                           f(l, light.color);
               });
    return true;
}

void PhongPhotometricShader::doit_row(SurfaceLocalParameters* const* samples, long count,
                                      GRenderer& renderer)
{
    // A subclass may shade differently in its own doit, which the shared row code below would
    // bypass.
    if (!is_exactly<PhongPhotometricShader>())
    {
        Shader::doit_row(samples, count, renderer);
        return;
    }
    // An empty row has to leave before samples[0] is read below.
    if (!gEnabled || count <= 0)
        return;
    const GFColor& a = ShadingLight::Ambient();
    const GFColor ambient(a.red * m_ka, a.green * m_ka, a.blue * m_ka);
    const GTransformation& world = renderer.fromLocalToWorld();
    const bool old = Shader::getOldSpecular(), highlight = HasHighlight(m_ks, m_n);
    const IlluminanceRow lights(samples, count, renderer);
    const int shining = lights.lights();
    // What the sample before made of the same bits is taken again: the eye
    // direction made unit, each light's direction made unit.
    Vector3D eye = samples[0]->eye_direction, v = world.dirToTransformedCS(eye).normalized();
    Vector3D toLight[kKeptLights], unit[kKeptLights];
    bool lit[kKeptLights];
    // Filling the kept directions from sample 0 gives the comparisons below a valid starting
    // value. With six lights, 0 to 3 are kept and 4 and 5 are normalised anew for each sample.
    for (int j = 0; j < std::min(shining, kKeptLights); ++j)
    {
        toLight[j] = lights.direction(j, 0);
        lit[j] = UnitDirection(toLight[j], unit[j]);
    }
    // Sample i shaded with the lights `walk` hands on.
    const auto shade = [&](long i, auto&& walk) __attribute__((always_inline))
    {
        SurfaceLocalParameters& s = *samples[i];
        // Under a parallel projection neighbouring samples share the eye direction, so the
        // transformation and square root are saved for them.
        if (!SameBits(s.eye_direction, eye))
        {
            eye = s.eye_direction;
            v = world.dirToTransformedCS(eye).normalized();
        }
        ShadePhong(s, world.normalToTransformedCS(s.normal).normalized(), v, ambient, m_kd, m_ks,
                   m_n, old, highlight, walk);
    };
    // This path reads only the kept arrays, so it needs every light to fit in them; with five or
    // more lights the general loop below runs even when the answers are uniform.
    if (lights.same_everywhere() && shining <= kKeptLights)
    {
        // Every sample's lights are the first's: their unit directions and
        // colours as the first made them.
        GFColor color[kKeptLights];
        for (int j = 0; j < shining; ++j)
            color[j] = lights.color(j, 0);
        for (long i = 0; i < count; ++i)
            shade(
                i, [&](auto&& f) __attribute__((always_inline)) {
                    for (int j = 0; j < shining; ++j)
                        if (lit[j])
                            f(unit[j], color[j]);
                });
        return;
    }
    for (long i = 0; i < count; ++i)
        shade(
            i, [&](auto&& f) __attribute__((always_inline)) {
                for (int j = 0; j < shining; ++j)
                {
                    const Vector3D& d = lights.direction(j, i);
                    if (j >= kKeptLights)
                    {
                        Vector3D l;
                        if (UnitDirection(d, l))
                            f(l, lights.color(j, i));
                        continue;
                    }
                    // The kept direction, its unit vector and the lit flag change together, so a
                    // zero direction is remembered as unlit too.
                    if (!SameBits(d, toLight[j]))
                    {
                        toLight[j] = d;
                        lit[j] = UnitDirection(d, unit[j]);
                    }
                    if (lit[j])
                        f(unit[j], lights.color(j, i));
                }
            });
}

void PhongPhotometricShader::write(opstream& os)
{
    Shader::write(os);
    os.writeByte(2);
    os << m_ka << m_kd << m_ks << m_n;
    os << m_ka_track << m_kd_track << m_ks_track << m_n_track;
}

void PhongPhotometricShader::read(ipstream& is)
{
    Shader::read(is);
    const uint8_t v = is.readByte();
    is >> m_ka >> m_kd >> m_ks >> m_n;
    // Streams before version 2 end after the four coefficients and hold no tracks; the label the
    // base part has just read is replaced by the user name.
    if (v < 2)
        use_user_name();
    else
        is >> m_ka_track >> m_kd_track >> m_ks_track >> m_n_track;
    is.check();
}

// ---------------------------------------------------------------- constant colour

ConstantColorShader::ConstantColorShader(const RGB_Color& color, const char* label)
    : Shader(MappingShader, label), m_color(color), SHADER_TRACK(ConstantColorShader, color)
{
    if (get_label().isEmpty())
        set_label(nullptr);
}

ConstantColorShader::ConstantColorShader()
    : Shader(MappingShader), m_color(0, 0, 0), SHADER_TRACK(ConstantColorShader, color)
{
}

ConstantColorShader::~ConstantColorShader() = default;

bool ConstantColorShader::doit(SurfaceLocalParameters& s, GRenderer&)
{
    // Replaces whatever colour earlier shaders left and does not touch the opacity.
    s.output.color = GFColor(m_color);
    return true;
}

void ConstantColorShader::doit_row(SurfaceLocalParameters* const* samples, long count,
                                   GRenderer& renderer)
{
    if (!is_exactly<ConstantColorShader>())
    {
        Shader::doit_row(samples, count, renderer);
        return;
    }
    // The conversion is made once, as it is the same for the whole row.
    const GFColor color(m_color);
    for (long i = 0; i < count; ++i)
        samples[i]->output.color = color;
}

void ConstantColorShader::write(opstream& os)
{
    Shader::write(os);
    os.writeByte(1);
    os << m_color << m_color_track;
}

void ConstantColorShader::read(ipstream& is)
{
    Shader::read(is);
    const uint8_t v = is.readByte();
    is >> m_color;
    // A version 0 stream ends after the colour, so reading a track from it would run into the data
    // that follows.
    if (v >= 1)
        is >> m_color_track;
    is.check();
}

// ---------------------------------------------------------------- constant opacity

ConstantOpacityShader::ConstantOpacityShader(float opacity)
    : Shader(0x5000), m_opacity(opacity), SHADER_TRACK(ConstantOpacityShader, opacity)
{
    set_label(nullptr);
}

ConstantOpacityShader::~ConstantOpacityShader() = default;

bool ConstantOpacityShader::doit(SurfaceLocalParameters& s, GRenderer&)
{
    // Multiplies, so it combines with the opacity already there: 0.5 with a factor of 0.4 gives
    // 0.2. Type word 0x5000 places it after the mapping shaders at 0x4000 and before the Phong
    // shader, which uses the opacity for light from behind.
    s.output.opacity *= m_opacity;
    return true;
}

void ConstantOpacityShader::write(opstream& os)
{
    // The version byte comes before the base part here, unlike in the Phong and constant colour
    // shaders.
    os.writeByte(2);
    Shader::write(os);
    os << m_opacity << m_opacity_track;
}

void ConstantOpacityShader::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    Shader::read(is);
    if (v >= 1)
        is >> m_opacity;
    else
    {
        // Version 0 stored a colour instead of one number; its mean becomes the opacity, so (0.2,
        // 0.4, 0.6) gives about 0.4.
        GFColor c;
        is >> c;
        m_opacity = (c.blue + c.green + c.red) * 0.33333334f;
    }
    if (v >= 2)
        is >> m_opacity_track;
    is.check();
}

// ---------------------------------------------------------------- HSV tuning

TuneHSVShader::TuneHSVShader(float hue, float saturation, float value)
    : Shader(MappingShader + 1), m_hue(hue), m_saturation(saturation), m_value(value),
      SHADER_TRACK(TuneHSVShader, hue), SHADER_TRACK(TuneHSVShader, saturation),
      SHADER_TRACK(TuneHSVShader, value)
{
    set_label(nullptr);
}

TuneHSVShader::~TuneHSVShader() = default;

// Scales hue, saturation and value as bytes, so the result moves in 8-bit steps. All three are
// factors, not offsets: a hue of 0 stays 0, while a hue of 200 with factor 1.5 becomes 300 and
// wraps to 44.
bool TuneHSVShader::doit(SurfaceLocalParameters& s, GRenderer&)
{
    HSV_Color hsv(static_cast<RGB_Color>(s.output.color));
    const auto capped = [](unsigned char byte, float f)
    {
        // Rounds towards zero, then limits to a byte: 101 * 0.5 gives 50, 200 * 1.5 gives 255 and
        // a negative factor gives 0. Without the limit a bright sample would wrap round to a dark
        // one.
        const double p = std::trunc(double(byte) * f);
        return (unsigned char)(p > 255.0 ? 255 : (p < 0.0 ? 0 : int(p)));
    };
    hsv.saturation = capped(hsv.saturation, m_saturation);
    hsv.value = capped(hsv.value, m_value);
    // The hue wraps around.
    hsv.hue = (unsigned char)(int64_t(std::trunc(double(hsv.hue) * m_hue)) & 0xFF);
    s.output.color = GFColor(RGB_Color(hsv));
    return true;
}

void TuneHSVShader::write(opstream& os)
{
    os.writeByte(1);
    Shader::write(os);
    os << m_hue << m_saturation << m_value;
    os << m_hue_track << m_saturation_track << m_value_track;
}

void TuneHSVShader::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    Shader::read(is);
    is >> m_hue >> m_saturation >> m_value;
    // The tracks follow in the order write puts them; a version 0 stream has none, and the tracks
    // are left as they were.
    if (v >= 1)
        is >> m_hue_track >> m_saturation_track >> m_value_track;
    is.check();
}
