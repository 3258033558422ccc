/*
 * Tilts a sample's shading normal towards the brighter side of a picture, through two shaders that
 * share the slope helpers at the top. The older one takes colour differences around the sample;
 * the advanced one chooses between a soft-border gradient, one set of colour differences and a
 * jittered mean of them. Each path adds its tilt to the incoming normal and stores the result
 * last, because the slope code reads that normal while it works. Records of the older shader carry
 * an alias name, by which the advanced shader's `read` recognises them and converts the strength.
 */
#include "scene3d/shaders/BumpShaders.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "math/Math.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/PyramidalFilter.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_RTTI(Bumping_Shader, TextureShader)
G_IMPLEMENT_META(AdvancedBumpingShader, AdvancedTextureShader, &g_h3DModule)

namespace
{
// The older shader's records read into advanced bump shaders.
const char* const kOldName = "Bumping_Shader";
const GMetaClass gOldAlias(AdvancedBumpingShader::gMetaClass_, kOldName);

constexpr uint8_t kBumpShadersVersion = 2;
// Stays at 2 when the current version is raised; otherwise version 2 records would be read without
// their track and the stream would stop short of the record's end.
constexpr uint8_t kFirstWithTrack = 2;
// The older shader's tilt per unit of bump value.
constexpr double kOldStrength = 10.0;
// The jitter of a super-sampled bump starts from this seed, less the count.
constexpr long kBumpShadersJitterSeed = 3687041;
constexpr float kBumpShadersNoBorder = 1e-12f;

float Largest(const GFColor& c)
{
    return std::max({c.red, c.green, c.blue});
}

float BumpShadersSmoothstep(float m)
{
    m = std::clamp(m, 0.0f, 1.0f);
    return m * m * (3.0f - 2.0f * m);
}

// The colour slopes of a look-up C around (u, v): the brightest channel of
// the colour behind less that ahead, along u and along v, so that a tilt
// (gy·Ŝ − gx·T̂) × N leans the normal towards the brighter side along both.
template <class Lookup>
void Slopes(Lookup C, float u, float v, float du, float dv, float& gx, float& gy)
{
    // Behind less ahead, so a rise in brightness gives a negative slope: grey 0.4 at u − du and
    // 0.6 at u + du give gx = −0.2. The difference is not divided by the distance, so a change of
    // step also changes the bump's strength.
    gx = Largest(C(u - du, v) - C(u + du, v));
    gy = Largest(C(u, v - dv) - C(u, v + dv));
}

// The product of two vectors is the cross product here. With unit S, T, N at right angles and S ×
// T = N, gx = −0.2 and gy = 0 give 0.2·T × N = 0.2·S, a lean along +S, where the picture gets
// brighter. Swapping the factors would turn bumps into dents.
Vector3D Tilt(float gx, float gy, const Vector3D& S, const Vector3D& T, const Vector3D& N)
{
    return (S * double(gy) - T * double(gx)) * N;
}

// The one-level gradient of a picture, mean intensity; the filter only
// reads the picture it is handed, so every thread may use it.
BumpingPyramidalFilter& OneLevel()
{
    static BumpingPyramidalFilter filter(false);
    return filter;
}
} // namespace

// ---------------------------------------------------------------- Bumping_Shader

Bumping_Shader::Bumping_Shader(const char* file) : TextureShader(file)
{
    set_label("Bumping_Shader");
    setType(BumpingShader);
    prepare();
}

Bumping_Shader::Bumping_Shader(const char* file, float x_scale, float y_scale, float angle,
                               float x_shift, float y_shift)
    : TextureShader(file, x_scale, y_scale, angle, x_shift, y_shift)
{
    set_label("Bumping_Shader");
    setType(BumpingShader);
    prepare();
}

Bumping_Shader::Bumping_Shader(const PixelMapLocation& location, MappingParameters* mapping)
    : TextureShader(location, mapping)
{
    set_label("Bumping_Shader");
    setType(BumpingShader);
    prepare();
}

Bumping_Shader::Bumping_Shader(StreamableInit init) : TextureShader(init)
{
    setType(BumpingShader);
}

Bumping_Shader::~Bumping_Shader() = default;

// Gives the alias instead of a class of its own, so the layout written below must stay in step
// with the old-name branch of `AdvancedBumpingShader::read`.
const GMetaClass* Bumping_Shader::getMetaClass() const
{
    return &gOldAlias;
}

void Bumping_Shader::prepare()
{
    m_lowest = m_highest = 0;
    const PixelMap* map = picture();
    if (!map || map->get_width() <= 0 || map->get_height() <= 0)
        return;
    const auto brightest = [&](int x, int y)
    {
        const RGB_Color c = map->get_pixel(x, y);
        return uint16_t(std::max({c.red, c.green, c.blue}));
    };
    // Starting from a real texel, not from 0, lets the lowest value rise above 0.
    m_lowest = m_highest = brightest(0, 0);
    for (int y = 0; y < map->get_height(); ++y)
        for (int x = 0; x < map->get_width(); ++x)
        {
            const uint16_t b = brightest(x, y);
            m_lowest = std::min(m_lowest, b);
            m_highest = std::max(m_highest, b);
        }
}

bool Bumping_Shader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    if (m_bump_value == 0.0f)
        return true;
    float u, v;
    get_mapping()->get_parametric_coordinates(s, u, v);
    int w, h;
    get_size(w, h);
    // Two texel intervals to either side: a picture 101 wide gives du = 0.02. The advanced shader
    // steps by one.
    const float du = 2.0f / float(w - 1), dv = 2.0f / float(h - 1);
    float gx, gy;
    Slopes(
        [&](float a, float b)
        {
            float alpha;
            return get_texture_color(s, renderer, a, b, alpha);
        },
        u, v, du, dv, gx, gy);
    const Vector3D N = s.normal;
    s.normal = (N + Tilt(gx, gy, s.dPdu.normalized(), s.dPdv.normalized(), N) *
                        (kOldStrength * m_bump_value))
                   .normalized();
    return true;
}

void Bumping_Shader::write(opstream& os)
{
    TextureShader::write(os);
    os << m_bump_value;
    os.writeWord(m_highest);
    os.writeWord(m_lowest);
}

void Bumping_Shader::read(ipstream& is)
{
    TextureShader::read(is);
    is >> m_bump_value;
    m_highest = is.readWord();
    m_lowest = is.readWord();
    is.check();
    setType(BumpingShader);
}

GStreamable* Bumping_Shader::clone(bool) const
{
    return CopyInto(new Bumping_Shader(streamableInit), *this);
}

// ---------------------------------------------------------------- AdvancedBumpingShader

#define BUMP_TRACK                                                                                 \
    m_bump_value_track(*this, "AdvancedBumpingShader_m_bump_value_track",                          \
                       TrackAccessors<&AdvancedBumpingShader::get_bump_value,                      \
                                      &AdvancedBumpingShader::set_bump_value>())

// Constructors without a bump value leave it at 0, where `doit` returns at once, so the sample is
// unchanged until a value is set, read or applied by the track.
AdvancedBumpingShader::AdvancedBumpingShader(const char* file)
    : AdvancedTextureShader(file), BUMP_TRACK
{
    init();
}

AdvancedBumpingShader::AdvancedBumpingShader(const char* file, MappingParameters* mapping)
    : AdvancedTextureShader(file, mapping), BUMP_TRACK
{
    init();
}

AdvancedBumpingShader::AdvancedBumpingShader(const PixelMapLocation& location,
                                             MappingParameters* mapping)
    : AdvancedTextureShader(location, mapping), BUMP_TRACK
{
    init();
}

AdvancedBumpingShader::AdvancedBumpingShader(const char* file, float x_scale, float y_scale,
                                             float angle, float x_shift, float y_shift,
                                             float bump_value)
    : AdvancedTextureShader(file, x_scale, y_scale, angle, x_shift, y_shift), BUMP_TRACK,
      m_bump_value(bump_value)
{
    init();
}

AdvancedBumpingShader::AdvancedBumpingShader() : BUMP_TRACK
{
    init();
}

AdvancedBumpingShader::~AdvancedBumpingShader()
{
    // Must happen here, while this class's `update_filter` and track still exist.
    leave_renderings();
}

void AdvancedBumpingShader::init()
{
    setType(BumpingShader);
    set_label("AdvancedBumpingShader");
}

void AdvancedBumpingShader::update_filter()
{
    // Installed before the base call, so that the base finds a bumping pyramid in place. A pyramid
    // already present is kept, whatever its kind; `get_gradient` checks the kind before using it.
    if (get_filtering_method() == Pyramidal && get_pyramidal_scale() > 0.0f && !get_pyramid())
        set_pyramidal_filter(new BumpingPyramidalFilter(false));
    AdvancedTextureShader::update_filter();
}

Vector2D AdvancedBumpingShader::get_gradient(SurfaceLocalParameters& s, GRenderer& renderer,
                                             float u, float v)
{
    const PixelMap* map = picture();
    if (!map)
        return Vector2D(0, 0);
    u = std::clamp(u, 0.0f, 1.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    // The pyramid serves only if it is of the bumping kind and belongs to the current picture.
    // Otherwise, as after a change of picture, the one-level gradient steps in, so no slopes of
    // another picture are used.
    auto* pyramid = dynamic_cast<BumpingPyramidalFilter*>(get_pyramid());
    if (get_filtering_method() == Pyramidal && pyramid && get_pyramidal_scale() > 0.0f &&
        pyramid->get_map() == map)
        return pyramid->get_gradient(s, renderer, u, v);
    return OneLevel().get_gradient(*map, u, v);
}

Vector2D AdvancedBumpingShader::get_soft_x_gradient(SurfaceLocalParameters& s, GRenderer& renderer,
                                                    float u, float v)
{
    const float b = get_x_soft_border();
    // Squeezes u so that the tile shows the picture up to 1/(1 + b). With b = 0.25, u = 0 gives
    // near = 0 and ub = −0.2, which in a repeating picture is 0.8, just where u = 1 lands. The
    // weight m is 0 there, so both edges of the tile show the same gradient.
    const float near = u / (b + 1.0f);
    const Vector2D G1 = get_gradient(s, renderer, near, v);
    if (!(near < b && b > kBumpShadersNoBorder))
        return G1;
    float ub = (near - b) / (b + 1.0f), vb = v;
    get_mapping()->adjust_parameters(ub, vb);
    const Vector2D G2 = get_gradient(s, renderer, ub, vb);
    const double m = BumpShadersSmoothstep(near / b);
    return G1 * m + G2 * (1.0 - m);
}

Vector2D AdvancedBumpingShader::get_texture_gradient(SurfaceLocalParameters& s, GRenderer& renderer,
                                                     float u, float v)
{
    const float b = get_y_soft_border();
    const float near = v / (b + 1.0f);
    // This look-up is itself a blend along u, so a sample in both borders at once takes four
    // gradients.
    const Vector2D G1 = get_soft_x_gradient(s, renderer, u, near);
    if (!(near < b && b > kBumpShadersNoBorder))
        return G1;
    float ub = u, vb = (near - b) / (b + 1.0f);
    get_mapping()->adjust_parameters(ub, vb);
    const Vector2D G2 = get_soft_x_gradient(s, renderer, ub, vb);
    const double m = BumpShadersSmoothstep(near / b);
    return G1 * m + G2 * (1.0 - m);
}

Vector3D AdvancedBumpingShader::slope(SurfaceLocalParameters& s, GRenderer& renderer, float u,
                                      float v, float du, float dv, const Vector3D& S,
                                      const Vector3D& T, float ratio)
{
    float gx, gy;
    Slopes(
        [&](float a, float b)
        {
            float alpha;
            return get_texture_color_at_ratio(s, renderer, a, b, alpha, ratio);
        },
        u, v, du, dv, gx, gy);
    // The tilt uses `s.normal`, so a caller must not store a new normal before its last slope is
    // taken.
    return Tilt(gx, gy, S, T, s.normal);
}

bool AdvancedBumpingShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    const double b = m_bump_value;
    if (b == 0.0)
        return true;
    int w, h;
    get_size(w, h);
    // Also keeps the divisors w − 1 and h − 1 below from being 0.
    if (w < 2 || h < 2)
        return false;
    float u, v;
    get_mapping()->get_parametric_coordinates(s, u, v);
    const Vector3D S = s.dPdu.normalized(), T = s.dPdv.normalized();
    const Vector3D N = s.normal;
    if (get_filtering_method() != BoxFiltered)
    {
        const Vector2D G = get_texture_gradient(s, renderer, u, v);
        s.normal = (N + (S * G.x + T * G.y) * (scale_factor * b)).normalized();
        return true;
    }
    const float du = 1.0f / float(w - 1), dv = 1.0f / float(h - 1);
    const double rate = get_supersampling();
    if (rate == 0.0)
    {
        s.normal = (N + slope(s, renderer, u, v, du, dv, S, T, NoTexelRatio) * (scale_factor * b))
                       .normalized();
        return true;
    }
    Vector2D Lx, Ly;
    footprint(s, renderer, Lx, Ly, w, h);
    // The area one pixel covers in picture units, from the cross product of its two edges; a
    // mirrored mapping makes the product negative, hence `fabs`.
    const double f = std::fabs(Ly.y * Lx.x - Ly.x * Lx.y);
    // The colour look-ups get this sample's own texel-to-pixel ratio.
    const float ratio = TexelToPixel(f, w, h, rate);
    // The texels under the pixel plus its extent along both axes, times the rate. A 100 × 100
    // picture with Lx = (0.02, 0) and Ly = (0, 0.02) gives 4 + 2 + 2 = 8, so J = 8 at rate 1 and
    // 2.8 at rate 0.35. The extents keep the count up where the pixel covers a long strip of
    // almost no area.
    double J = rate * (f * double(w) * double(h) + (std::fabs(Lx.y) + std::fabs(Ly.y)) * h +
                       (std::fabs(Lx.x) + std::fabs(Ly.x)) * w);
    const double most = sample_limit();
    // Written as a negation so that a NaN becomes 1 too; `J < 1.0` would let it through to the
    // conversion to int.
    if (!(J >= 1.0))
        J = 1.0;
    if (J > most)
        J = most;
    // J is the total weight and n its whole part. J = 2.8 gives n = 2: the sample's own point and
    // one jittered point at weight 1, then a last one at 0.8, which together make the 2.8 that the
    // sum is divided by.
    const int n = int(J);
    Vector3D A = slope(s, renderer, u, v, du, dv, S, T, ratio);
    // The jittered points fill the parallelogram of Lx and Ly from the
    // sample's own point.
    Math::SetRand(kBumpShadersJitterSeed - n);
    const auto jittered = [&](double weight)
    {
        const double r1 = Math::Rand(), r2 = Math::Rand();
        float uj = float(u + r2 * Lx.x + r1 * Ly.x), vj = float(v + r2 * Lx.y + r1 * Ly.y);
        get_mapping()->adjust_parameters(uj, vj);
        A += slope(s, renderer, uj, vj, du, dv, S, T, ratio) * weight;
    };
    for (int i = 1; i < n; ++i)
        jittered(1.0);
    jittered(J - n);
    s.normal = (N + A * (scale_factor * b / J)).normalized();
    return true;
}

void AdvancedBumpingShader::write(opstream& os)
{
    os.writeByte(kBumpShadersVersion);
    AdvancedTextureShader::write(os);
    os << m_bump_value << m_bump_value_track;
}

void AdvancedBumpingShader::read(ipstream& is)
{
    // Old records start without a version byte, so the name must be tested before anything is
    // read.
    if (RecordedAs(is, kOldName))
    {
        read_texture_record(is);
        // The old record holds a float, not a double. A value of 0.5 becomes 0.5 · 10 / 0.1 = 50,
        // which `doit` multiplies by 0.1 again, giving the old factor of 5.
        float b = 0.0f;
        is >> b;
        // The two intensities are not needed here, but reading them moves the stream to the
        // record's end.
        is.readWord();
        is.readWord();
        is.check();
        // The old formula's strength, kept.
        m_bump_value = double(b) * kOldStrength / scale_factor;
    }
    else
    {
        const uint8_t a = is.readByte();
        is.check();
        if (a > kBumpShadersVersion)
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
        AdvancedTextureShader::read(is);
        is >> m_bump_value;
        if (a >= kFirstWithTrack)
            is >> m_bump_value_track;
        is.check();
    }
    setType(BumpingShader);
}
