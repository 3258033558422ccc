/*
 * Bends a sample's normal by the slope of a wave field, taken once at the sample or averaged over
 * several points of the pixel's footprint. The first sample a renderer shades builds that
 * renderer's field from the shader's parameters, and later samples find it in the local storage.
 * Both the building and the jitter reseed the calling thread's generator, so numbers drawn
 * afterwards on that thread continue from there.
 */
#include "scene3d/shaders/RipplesShader.h"

#include "animation/MovieController.h"
#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/Math.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/Ripples.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_META(RipplesShader, Shader, &g_h3DModule)

namespace
{
constexpr uint8_t kRipplesShaderVersion = 2;
constexpr uint8_t kRipplesShaderFirstWithTracks = 1;
constexpr uint8_t kFirstWithSupersampling = 2;
// The jitter of every super-sampled sample starts from this seed.
constexpr long kJitterSeed = 3687041;
// Super-sampling takes at most this many slopes a sample.
constexpr double kMostSamples = 64.0;
// The footprint's area counts at this share of a wave length.
constexpr double kAreaWeight = 0.2;
} // namespace

// Binds a track to this shader and to one member. The member's name also becomes part of the
// string handed to the track, so renaming the member changes that string.
#define RIPPLES_TRACK(field)                                                                       \
    m_##field##_track(*this, "RipplesShader_m_" #field "_track",                                   \
                      TrackAccessors<&RipplesShader::m_##field, &RipplesShader::m_##field>())

RipplesShader::RipplesShader()
    : Shader(BumpingShader, "RipplesShader"), RIPPLES_TRACK(magnitude), RIPPLES_TRACK(length),
      RIPPLES_TRACK(velocity), m_seed(Ripples::DefaultSeed)
{
}

RipplesShader::RipplesShader(int sources, float length, float velocity, float magnitude)
    : RipplesShader()
{
    m_sources = sources;
    m_length = length;
    m_velocity = velocity;
    m_magnitude = magnitude;
}

RipplesShader::~RipplesShader() = default;

double RipplesShader::get_time() const
{
    return m_own_time ? MovieTime() : m_preview_time;
}

double RipplesShader::MovieTime()
{
    const MovieController* movie = MovieController::Get();
    return movie ? movie->getCurrentProcTime() : 0.0;
}

Ripples& RipplesShader::field_of(GRenderer& renderer) const
{
    auto* field = static_cast<Ripples*>(m_field.get(renderer));
    if (!field)
    {
        // The setter takes any number; the clamp turns a negative one into an empty field and
        // keeps the cast to int in range.
        const long count = std::clamp(m_sources, 0L, MostSources);
        field = new Ripples(int(count), m_length, m_velocity, m_seed);
        m_field.set(renderer, field);
    }
    return *field;
}

bool RipplesShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    Ripples& field = field_of(renderer);
    // Read for the sample, never kept in the shader the threads share.
    const double t = get_time();
    const auto K = [&](double u, double v)
    {
        // The slope is in texture coordinates; the surface's two tangents carry it into the space
        // of the normal.
        const Vector2D G = field.gradient_at(Vector2D(u, v), t);
        return s.dPdu * G.x + s.dPdv * G.y;
    };
    const Vector3D N = s.normal;
    if (m_supersampling == 0)
    {
        s.normal = (N + K(s.u, s.v) * m_magnitude).normalized();
        return true;
    }
    Vector2D Dx(0, 0), Dy(0, 0);
    renderer.getPixelInverseImageAt(s, Dx, Dy);
    // The number of slopes grows with the footprint measured in wave lengths. With length 0.004,
    // super-sampling 2, Dx = (0.001, 0) and Dy = (0, 0.001) the area term is 0.00005 and the sides
    // add 0.002, so J = 0.00205 · 2 / 0.004 + 1 = 2.025.
    double J = (std::fabs(Dy.y * Dx.x - Dy.x * Dx.y) * kAreaWeight / m_length + std::fabs(Dy.x) +
                std::fabs(Dx.y) + std::fabs(Dy.y) + std::fabs(Dx.x)) *
                   double(m_supersampling) / m_length +
               1.0;
    // Written as a negation so that a NaN, which fails every comparison, also ends up at the
    // limit; the cast to int below needs a finite value.
    if (!(J <= kMostSamples))
        J = kMostSamples;
    if (!(J >= 1.0))
        J = 1.0;
    const int n = int(J);
    Vector3D A = K(s.u, s.v);
    // The same jitter for each sample makes the result independent of the order in which threads
    // take the samples.
    Math::SetRand(kJitterSeed);
    // Points of the pixel's footprint around the sample.
    const Vector2D corner = Vector2D(s.u, s.v) - (Dx + Dy) * 0.5;
    const auto jittered = [&](double weight)
    {
        const double r1 = Math::Rand(), r2 = Math::Rand();
        const Vector2D q = corner + Dy * r1 + Dx * r2;
        A += K(q.x, q.y) * weight;
    };
    for (int i = 1; i < n; ++i)
        jittered(1.0);
    // The fraction left over counts as a part sample, so the weights add up to J: for 2.025 they
    // are 1, 1 and 0.025. The number of samples can then change across a surface without a visible
    // step.
    jittered(J - n);
    s.normal = (N + A * (m_magnitude / J)).normalized();
    return true;
}

void RipplesShader::write(opstream& os)
{
    os.writeByte(kRipplesShaderVersion);
    Shader::write(os);
    os.writeDWord(uint32_t(int32_t(m_sources)));
    os << m_magnitude << m_length << m_velocity;
    os.writeDWord(uint32_t(int32_t(m_seed)));
    os << m_magnitude_track << m_length_track << m_velocity_track;
    os.writeDWord(uint32_t(int32_t(m_supersampling)));
}

void RipplesShader::read(ipstream& is)
{
    const uint8_t a = is.readByte();
    is.check();
    if (a > kRipplesShaderVersion)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    Shader::read(is);
    const auto sources = int32_t(is.readDWord());
    double magnitude = 0, length = 0, velocity = 0;
    is >> magnitude >> length >> velocity;
    const auto seed = int32_t(is.readDWord());
    is.check();
    // Checked before the members are set, so a refused count does not reach m_sources.
    if (sources < 0 || sources > MostSources)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    m_sources = sources;
    m_magnitude = magnitude;
    m_length = length * GSUSInfo::InputScale();
    m_velocity = velocity * GSUSInfo::InputScale();
    m_seed = seed;
    // Older records end earlier; the tracks and the super-sampling then keep the values they had.
    if (a >= kRipplesShaderFirstWithTracks)
        is >> m_magnitude_track >> m_length_track >> m_velocity_track;
    if (a >= kFirstWithSupersampling)
        m_supersampling = int32_t(is.readDWord());
    is.check();
    // Shader::read has put the stored type in place, so the bump type is set again last.
    setType(BumpingShader);
}
