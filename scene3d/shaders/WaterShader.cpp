/*
 * Shades flat water by blending a lit, mirroring surface with what lies behind it, and remembers
 * which pixels water has covered. A drawing goes through prepare_to_draw, doit for its samples and
 * relax_after_draw; the first and last must pair up, because a count of open preparations decides
 * when the covered-pixel bits may be rebuilt. doit turns the thickness of the water into a colour
 * weight and the view angle into a reflection factor, then either blends the result itself or
 * attaches a volume for the A-buffer. Threads share the bits without a lock, so these are atomic,
 * while one mutex guards the counters beside them.
 */
#include "scene3d/shaders/WaterShader.h"
#include "scene3d/viewbase/GForkRendering.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/ShadingLight.h"

#include <algorithm>
#include <cmath>
#include <mutex>

G_IMPLEMENT_META(WaterShader, EnvironMapShader, &g_h3DModule)

namespace
{
// read branches on this number, so a change to what write emits needs a new number and a new
// branch there.
constexpr uint8_t kWaterShaderVersion = 5;
/// Thinner water, or a view closer to the normal, counts as none.
constexpr double kTiny = 1e-12;
/// Depth and colour behind a sample drawn without an output.
constexpr float kFarBehind = 10000.0f;
// Must equal the width of the uint32_t words in m_covered: word index, shift and word count all
// derive from it.
constexpr int kBitsPerWord = 32;
/// Records of version 1 kept a depth at which water was a third as deep.
constexpr float kOldDepthFactor = 3.0f;
// Used for records below version 4, which hold no refraction.
constexpr float kWaterRefraction = 4.0f / 3.0f;

/// Guards the sizing of the covered-pixel bits of every water shader.
std::mutex& PreparationLock()
{
    static std::mutex lock;
    return lock;
}

/// The whole picture's width and height and the renderer's place in it.
struct PictureFrame
{
    long width, height;
    GPoint origin;
};

PictureFrame FrameOf(const GRenderer& renderer)
{
    // Without a valid full picture size the renderer's own raster counts as the whole picture, at
    // origin (0, 0), so that a pixel index can still be formed.
    const ProjectorInfo& whole = renderer.get_full_projector_info(GRenderer::PictureViewport);
    if (whole.getXResolution() > 0 && whole.getYResolution() > 0)
        return {whole.getXResolution(), whole.getYResolution(),
                renderer.get_origin_in_full_viewport(GRenderer::PictureViewport)};
    return {renderer.raster_width(), renderer.raster_height(), GPoint(0, 0)};
}

GFColor Mix(const GFColor& a, const GFColor& b, double t)
{
    // t = 0 gives a and t = 1 gives b; t is not clamped here, so callers pass weights already held
    // to 0..1.
    const auto f = [t](float x, float y) { return float((1.0 - t) * x + t * y); };
    return GFColor(f(a.red, b.red), f(a.green, b.green), f(a.blue, b.blue));
}
} // namespace

// Ties a track to its field by name: WATER_TRACK(deep_at) initialises m_deep_at_track under the
// name "WaterShader_m_deep_at_track" and lets it read and set m_deep_at.
#define WATER_TRACK(field)                                                                         \
    m_##field##_track(*this, "WaterShader_m_" #field "_track",                                     \
                      TrackAccessors<&WaterShader::m_##field, &WaterShader::m_##field>())

WaterShader::WaterShader()
    : m_surface_color(218, 218, 218), m_deep_color(0, 0, 0),
      m_prototype(std::make_unique<ABS_PWater>()), WATER_TRACK(surface_color),
      WATER_TRACK(deep_color), WATER_TRACK(deep_at), WATER_TRACK(refraction),
      WATER_TRACK(reflection_intensity)
{
    set_label("WaterShader");
    SetType(PlaneMap);
    A_Buffer::PutABS(m_prototype.get());
}

WaterShader::~WaterShader()
{
    // The destructor body runs before the members are destroyed, so the registration ends while
    // the prototype still exists.
    A_Buffer::RemoveABS(m_prototype.get());
}

bool WaterShader::notifyShadik(bool on)
{
    Shader::notifyShadik(on);
    // Removing first keeps repeated calls with `on` from registering the prototype twice.
    A_Buffer::RemoveABS(m_prototype.get());
    if (on)
        A_Buffer::PutABS(m_prototype.get());
    return true;
}

double WaterShader::Fresnel(double theta, double refraction)
{
    // The limit along the normal, where the general formula becomes 0/0. For water at 4/3 it is
    // (1/3)/(7/3), about 0.14.
    double r = (refraction - 1.0) / (refraction + 1.0);
    if (theta > kTiny)
    {
        // Snell's law gives the angle inside the water. At 60 degrees and 4/3 it is about 40.5
        // degrees, and the next line yields sin 19.5 / sin 100.5, about 0.34.
        const double transmitted = std::asin(std::sin(theta) / refraction);
        r = std::fabs(std::sin(theta - transmitted)) / std::fabs(std::sin(theta + transmitted));
    }
    // Refraction below 1 can leave no transmitted angle: all is reflected.
    return std::isnan(r) ? 1.0 : std::clamp(r, 0.0, 1.0);
}

double WaterShader::DeepWeight(double thickness, double deep_at)
{
    double w = 0.0;
    if (deep_at != 0.0)
        w = std::clamp(thickness / deep_at, 0.0, 1.0);
    else
        w = thickness > 0.0 ? 1.0 : 0.0;
    // Smoothstep, flat at both ends. With deep_at 30, a thickness of 7.5 gives w = 0.25 and a
    // weight of 0.156; 15 gives 0.5.
    return w * w * (3.0 - 2.0 * w);
}

bool WaterShader::covered(long index) const
{
    // Before the first preparation m_covered_bits is 0, so any index is turned away here and the
    // null array is not touched.
    if (index < 0 || index >= m_covered_bits)
        return false;
    // Relaxed order is enough because the bit announces no other data.
    const uint32_t word = m_covered[size_t(index / kBitsPerWord)].load(std::memory_order_relaxed);
    return (word >> (index % kBitsPerWord)) & 1u;
}

void WaterShader::cover(long index)
{
    if (index < 0 || index >= m_covered_bits)
        return;
    // An atomic OR keeps the bits that other threads set in the same word; neighbouring strips can
    // share one.
    m_covered[size_t(index / kBitsPerWord)].fetch_or(1u << (index % kBitsPerWord),
                                                     std::memory_order_relaxed);
}

void WaterShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    EnvironMapShader::prepare_to_draw(object, renderer);
    const unsigned rendering = GForkRendering::CurrentRendering();
    std::lock_guard<std::mutex> lock(PreparationLock());
    // The bits are sized and cleared once per rendering, by the first of its
    // threads that prepares, and only while no other thread draws with
    // them; outside a rendering, by the first preparation after all relaxed.
    const bool fresh =
        rendering != 0 ? rendering != m_rendering : (m_rendering != 0 || !m_prepared);
    // The count goes up even when nothing is rebuilt, since relax_after_draw takes it down again.
    // Testing `fresh` first would skip the increment. Rebuilding with users present would free the
    // array under threads that read it without the lock.
    if (m_users++ > 0 || !fresh)
        return;
    m_rendering = rendering;
    // The prototype takes these values only when the bits are rebuilt, so a colour or depth set
    // later in the same rendering reaches doit but not the prototype.
    m_prototype->depth_scale = m_deep_at;
    m_prototype->deep_color = GFColor(m_deep_color);
    m_prototype->shallow_color = GFColor(m_surface_color);
    const PictureFrame frame = FrameOf(renderer);
    const long bits = std::max(0L, frame.width) * std::max(0L, frame.height);
    // Rounds up so that a part-filled last word is allocated: 100 x 50 pixels are 5000 bits and
    // need 157 words.
    const size_t words = size_t((bits + kBitsPerWord - 1) / kBitsPerWord);
    m_covered = std::make_unique<std::atomic<uint32_t>[]>(words);
    for (size_t i = 0; i < words; ++i)
        m_covered[i].store(0, std::memory_order_relaxed);
    m_covered_bits = bits;
    m_prepared = true;
}

void WaterShader::relax_after_draw(G3D_Object* object, GRenderer& renderer)
{
    EnvironMapShader::relax_after_draw(object, renderer);
    // Within a numbered rendering m_prepared stays set and m_rendering keeps its number, so a
    // later object of that rendering finds the same bits.
    std::lock_guard<std::mutex> lock(PreparationLock());
    // The bits stay until every thread that used them is done.
    if (m_users > 0 && --m_users == 0 && m_rendering == 0)
        m_prepared = false;
}

bool WaterShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    const long x = s.output.x, y = s.output.y;
    GRendererInputOutput* io = renderer.getIO();
    // The old depth and colour are read at this pixel below, so a sample off the raster is refused
    // first. Without an output there is nothing to read and the place does not matter.
    if (io && (x < 0 || y < 0 || x >= renderer.raster_width() || y >= renderer.raster_height()))
        return false;
    float behind_depth = kFarBehind;
    GFColor behind;
    long k = -1;
    const bool coverage = io && io->HasABuffer();
    if (io)
    {
        behind_depth = renderer.getOldDepth(x, y);
        behind = GFColor(renderer.getOldColor(x, y));
        const PictureFrame frame = FrameOf(renderer);
        // Index in the whole picture, so strips agree on it. In a picture 1920 wide, a strip
        // starting at 960 puts its pixel (10, 2) at 2 * 1920 + 970 = 4810, which is bit 10 of word
        // 150.
        k = (y + frame.origin.y) * frame.width + frame.origin.x + x;
    }
    // A second layer hands back the colour already there at opacity 0, leaving the pixel as the
    // first layer made it.
    if (k >= 0 && !coverage && covered(k))
    {
        s.output.color = behind;
        s.output.opacity = 0.0f;
        return true;
    }

    const GFColor surface(m_surface_color), deep(m_deep_color);
    // The depth difference is the water's thickness along the view; a negative one gives weight 0
    // when the deep depth is positive.
    const double w = DeepWeight(double(behind_depth) - double(s.output.depth), m_deep_at);
    const GFColor body = Mix(surface, deep, w);
    // The weight acts twice, on the tint and on how far the tint hides the background. At w = 0.5
    // the result is half background, a quarter surface colour and a quarter deep colour.
    const GFColor transmitted = (k < 0 || !coverage) ? Mix(behind, body, w) : body;

    const GTransformation& world = renderer.fromLocalToWorld();
    const Vector3D n = world.normalToTransformedCS(s.normal).normalized();
    const Vector3D v = world.dirToTransformedCS(s.eye_direction).normalized();
    // Rounding can push the product of two unit vectors just past 1, where acos has no value.
    const double theta = std::acos(std::clamp(v & n, -1.0, 1.0));
    const double R = Fresnel(theta, m_refraction);

    const GFColor& ambient = ShadingLight::Ambient();
    const GFColor D = Shader::diffuse(s, renderer);
    const GFColor H = Shader::phong(s, renderer, GetN());
    const GFColor mirrored = GetPlaneColor(s, renderer);
    const float ka = GetKa(), kd = GetKd(), ks = GetKs();
    const float reflect = m_reflection_intensity * ks;
    // The surface colour tints the ambient, diffuse and highlight terms; the mirrored scene is
    // added untinted.
    const auto light = [&](float a, float d, float h, float c, float m)
    { return (ka * a + kd * d + ks * h) * c + reflect * m; };
    const GFColor S(light(ambient.red, D.red, H.red, surface.red, mirrored.red),
                    light(ambient.green, D.green, H.green, surface.green, mirrored.green),
                    light(ambient.blue, D.blue, H.blue, surface.blue, mirrored.blue));

    if (k >= 0 && coverage)
    {
        // Opacity and colour are set before the volume is created, because create is given both.
        // The reflection factor serves as the opacity, and the blend with the background is not
        // made here.
        s.output.opacity = float(R);
        s.output.color = S;
        if (m_deep_at > kTiny && !s.output.element)
            s.output.element = ABV_PWater::create(
                io->getABuffer()->getPMR(), s.output.min_depth, s.output.max_depth,
                s.output.opacity, s.output.color, m_prototype.get(), s.output.mask,
                s.output.coverage, s.output.depth, s.output.surface_id);
    }
    else
        s.output.color = Mix(transmitted, S, R);
    // A partly covered pixel is not marked, so another water sample can still contribute to it.
    if (k >= 0 && s.output.coverage >= 1.0f)
        cover(k);
    return true;
}

void WaterShader::write(opstream& os)
{
    // The version goes first because read needs it to choose even the base class part.
    os.writeByte(kWaterShaderVersion);
    EnvironMapShader::write(os);
    os << m_surface_color << m_deep_color;
    os << m_deep_at << m_refraction << m_reflection_intensity;
    os << m_surface_color_track << m_deep_color_track << m_deep_at_track << m_refraction_track
       << m_reflection_intensity_track;
}

void WaterShader::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    if (v > 2)
        EnvironMapShader::read(is);
    else
        Shader::read(is);
    RGB_Color surface, deep;
    // The starting values are what older records end up with: the intensity stays as it was before
    // reading when the version is below 5.
    float deep_at = 0, refraction = kWaterRefraction, intensity = m_reflection_intensity;
    float dropped = 0;
    is >> surface;
    if (v == 1)
    {
        float old_depth = 0;
        // Six floats are consumed to keep the stream in step, and the fourth is kept as the depth.
        // A stored 10 becomes a deep depth of 30.
        for (int i = 0; i < 6; ++i)
            is >> (i == 3 ? old_depth : dropped);
        is.readWord();
        deep = surface;
        deep_at = kOldDepthFactor * old_depth;
    }
    else
    {
        is >> deep >> deep_at;
        deep_at = float(deep_at * GSUSInfo::InputScale());
        if (v == 2)
            is >> dropped >> dropped;
        else if (v == 3)
            is >> dropped;
        if (v >= 4)
            is >> refraction;
    }
    if (v >= 5)
    {
        is >> intensity;
        is >> m_surface_color_track >> m_deep_color_track >> m_deep_at_track >>
            m_refraction_track >> m_reflection_intensity_track;
    }
    // Colours and numbers wait in locals until both checks have run; the tracks were read straight
    // into their members.
    is.check();
    is.checkFinite({deep_at, refraction, intensity});
    m_surface_color = surface;
    m_deep_color = deep;
    m_deep_at = deep_at;
    m_refraction = refraction;
    m_reflection_intensity = intensity;
    setType(PhotometricShader);
}
