/*
 * Lays drifting foam over the samples of one area of a river. prepare_to_draw works out the frame,
 * the river, its flow rate and the first trace point, and shading then uses these fields without
 * changing them. drifted moves a sample's v by that flow, get_color and get_opacity both look the
 * foam up at the moved point, and doit puts a second, finer layer on steep samples. A wake may
 * lend a trace through set_wake_trace, which makes the opacity fall off behind the boat.
 */
#include "plugins/Vevuz/FoamShader.h"

#include "plugins/Vevuz/RiverFoamShader.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/Splines.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/WaveShaders.h"

#include "animation/MovieController.h"
#include "base/CLog.h"
#include "base/Locks.h"
#include "base/pstream.h"
#include "render/ABE.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/StockShaders.h"

#include <algorithm>
#include <cmath>
#include <mutex>

G_IMPLEMENT_META(FoamShader, PostProcessShaderInArea, &g_hVevuzModule)

namespace
{
// Records from version 1 on hold the photometry, and from version 2 on the steep foam switch and
// the constant colour shader. A further field needs a new number and its own branch in read.
constexpr uint8_t kFoamRecordVersion = 2;
constexpr double kFoamEpsilon = 1e-12;
// A trace foam length at or below this reaches over the whole trace.
constexpr double kLeastTraceFoamLength = 0.01;
constexpr float kFoamChannelShare = 0.33333334f;
// The opacity lookup point is this far out per unit of (u, V).
constexpr double kFoamLookupScale = 10.0;
// Steep foam: below this normal z, on a pattern three times finer.
constexpr double kSteepFoamNormalZ = 0.5;
constexpr float kSteepFoamDetail = 3.0f;

// Gives a at t = 0 and b at t = 1; t is not clamped here.
GFColor FoamBlend(const GFColor& a, const GFColor& b, float t)
{
    return GFColor((1 - t) * a.red + t * b.red, (1 - t) * a.green + t * b.green,
                   (1 - t) * a.blue + t * b.blue);
}
} // namespace

// The lock is made on the first call, so it exists whenever a prepare asks for it, whatever the
// order of static initialisation.
GCriticalSection& FoamLock()
{
    static GCriticalSection lock;
    return lock;
}

FoamShader::FoamShader()
    : m_textureShader(new AdvancedTextureShader),
      m_constantColourShader(new ConstantColorShader(RGB_Color(255, 255, 255)))
{
    setType(PostProcessShader);
    set_phong(new PhongPhotometricShader);
    set_default();
}

// The photometry is held through the base class's accessor but made in this class's constructor,
// so it is destroyed here with the two sub-shaders.
FoamShader::~FoamShader()
{
    GStreamable::destroy(m_textureShader);
    GStreamable::destroy(m_constantColourShader);
    GStreamable::destroy(get_phong());
}

void FoamShader::set_default()
{
    m_traceFoamLength = 0;
    m_firstTraceIndex = 0;
    SetFoamNoiseDefaults(m_colourDeviation);
}

NewNoiseData2D* FoamShader::get_noise() const
{
    return FoamNoiseOf(m_colourDeviation);
}

void FoamShader::set_wake_trace(const LinearSpline* trace, double foamLength)
{
    m_wakeTrace = trace;
    m_traceFoamLength = trace ? foamLength : 0;
    if (!trace)
        m_firstTraceIndex = 0;
}

void FoamShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    std::lock_guard<GCriticalSection> hold(FoamLock());
    PostProcessShaderInArea::prepare_to_draw(object, renderer);
    // Strips prepare again while others shade: a field is written only when
    // its value changes, so the values they read never tear.
    MovieController* movie = MovieController::Get();
    StoreFoamField(m_currentFrame, movie ? int32_t(movie->getCurrentFrame()) : 0);
    RiverSurface* river = g_cast<RiverSurface>(object);
    StoreFoamField(m_river, river);
    if (!river)
        return;
    int nx = 0, ny = 0;
    river->getNxNyNumber(nx, ny);
    // ny rows make ny - 1 mesh steps: 101 rows at step 2 are 200 long, and a top speed of 1 gives
    // a rate of 0.005 of v per frame. A single row has length 0, and the rate becomes 0 instead of
    // a division by zero.
    const double along = (ny - 1) * river->get_river_mesh_step();
    StoreFoamField(m_flowRate, along >= kFoamEpsilon ? river->get_max_speed() / along : 0.0);
    if (!m_wakeTrace)
        return;
    int32_t first = 0;
    const double total = m_wakeTrace->get_length(1.0);
    if (m_traceFoamLength > kLeastTraceFoamLength && m_traceFoamLength < total)
    {
        // With a trace of length 100, foam reaching 25 and 41 points, 0.75 * 40 gives 30, so the
        // fade searches points 30 to 40 only. Foam at least as long as the trace keeps index 0.
        const int last = m_wakeTrace->get_number_points() - 1;
        first = std::max(0, int((1 - m_traceFoamLength / total) * last));
    }
    StoreFoamField(m_firstTraceIndex, first);
}

SurfaceLocalParameters FoamShader::drifted(const SurfaceLocalParameters& s) const
{
    SurfaceLocalParameters copy(s);
    // The speed coefficient is taken at the sample's u, so foam can drift at different speeds
    // across the stream. Without a river v stays as it is.
    if (m_river)
        copy.v = float(RaisedByWholeUnits(s.v - m_river->getSpeedCoefficient(s.u) * m_currentFrame *
                                                    m_flowRate));
    if (s.output.element)
        copy.output.color = s.output.element->color;
    return copy;
}

// In the noise style the colour comes from the constant colour shader alone; the noise gradient
// acts only through get_opacity.
GFColor FoamShader::get_color(const SurfaceLocalParameters& s, GRenderer& renderer)
{
    SurfaceLocalParameters copy = drifted(s);
    copy.output.element = nullptr;
    switch (m_foamStyle)
    {
    case TextureFoam:
        m_textureShader->doit(copy, renderer);
        return copy.output.color;
    case NoiseFoam:
        m_constantColourShader->doit(copy, renderer);
        return copy.output.color;
    // read accepts any style number, so an unknown one must be harmless: black here and opacity 0
    // in get_opacity.
    default:
        return GFColor(0, 0, 0);
    }
}

float FoamShader::get_opacity(const SurfaceLocalParameters& s, GRenderer& renderer)
{
    SurfaceLocalParameters copy = drifted(s);
    copy.output.element = nullptr;
    GFColor c(0, 0, 0);
    if (m_foamStyle == TextureFoam)
    {
        m_textureShader->doit(copy, renderer);
        c = copy.output.color;
    }
    else if (m_foamStyle == NoiseFoam)
        c = m_colourDeviation.get_color(
            RGB_Color(0, 0, 0),
            VectorND(kFoamLookupScale * copy.u, kFoamLookupScale * copy.v, 0.0));
    // The opacity is the mean of the three channels, capped at 1: a foam colour of (0.9, 0.6, 0.3)
    // gives 0.6.
    float opacity = std::min((c.red + c.green + c.blue) * kFoamChannelShare, 1.0f);
    if (m_wakeTrace)
        opacity *= float(get_attenuation(s.position));
    return opacity;
}

double FoamShader::get_attenuation(const Vector3D& position) const
{
    if (!m_wakeTrace || m_traceFoamLength < kFoamEpsilon)
        return 1;
    const int count = m_wakeTrace->get_number_points();
    double best = 3.4028234663852886e38;
    int nearest = 0;
    // The search runs from the boat's end backwards and replaces the best point only when strictly
    // nearer, so of two equally near points the one closer to the boat counts.
    for (int i = count - 1; i >= m_firstTraceIndex && i >= 0; --i)
    {
        const double d = (m_wakeTrace->get_point(i) - position).length();
        if (d < best)
        {
            best = d;
            nearest = i;
        }
    }
    // The distance is measured along the trace, not straight to the boat: a nearest point 10
    // behind, with foam reaching 25, leaves 0.6.
    const double behind = m_wakeTrace->get_length(1.0) - m_wakeTrace->get_length_at(nearest);
    if (behind >= m_traceFoamLength)
        return 0;
    return 1 - behind / m_traceFoamLength;
}

bool FoamShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    const bool r = PostProcessShaderInArea::doit(s, renderer);
    if (!r || !m_additionalFoam || !(s.normal.z < kSteepFoamNormalZ))
        return r;
    // smooth is the share of the base result that stays: 1 at a normal z of 0.5, 0.5 at -0.25 and
    // 0 at -1. Being 1 at the threshold, it lets the steep foam begin without an edge.
    const double b = std::clamp((s.normal.z + 1) * 2 / 3, 0.0, 1.0);
    const float smooth = float(b * b * (3 - 2 * b));
    SurfaceLocalParameters copy(s);
    copy.u *= kSteepFoamDetail;
    copy.v *= kSteepFoamDetail;
    const GFColor c = get_color(copy, renderer);
    const float o = get_opacity(copy, renderer);
    // The layer record is dropped only after both lookups, because drifted takes the sample's
    // colour from it.
    copy.output.element = nullptr;
    copy.output.color = FoamBlend(s.output.color, c, o);
    if (PhongPhotometricShader* phong = get_phong())
        phong->doit(copy, renderer);
    const GFColor& lit = copy.output.color;
    // A lit colour of exactly black leaves the base result untouched.
    if (lit.red != 0 || lit.green != 0 || lit.blue != 0)
        s.output.color = FoamBlend(lit, s.output.color, smooth);
    return true;
}

// read takes the fields back in this same order, and both call Shader's part directly, so the two
// methods must change together.
void FoamShader::write(opstream& os)
{
    os.writeByte(kFoamRecordVersion);
    Shader::write(os);
    os.writeDWord(uint32_t(m_foamStyle));
    os.writeStreamable(&m_colourDeviation);
    os.writeStreamablePointer(m_textureShader, true);
    os.writeStreamablePointer(get_phong(), true);
    os.writeDWord(m_additionalFoam ? 1 : 0);
    os.writeStreamablePointer(m_constantColourShader, true);
}

void FoamShader::read(ipstream& is)
{
    int v = is.readByte();
    if (v > kFoamRecordVersion)
    {
        if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
            CLog::output("A foam shader record of version %d is read as version %d", v,
                         int(kFoamRecordVersion));
        v = kFoamRecordVersion;
    }
    Shader::read(is);
    setType(PostProcessShader);
    m_foamStyle = int32_t(is.readDWord());
    is.readStreamable(&m_colourDeviation);
    // A sub-shader read replaces the constructor's; an absent one keeps it.
    auto replace = [&is](auto*& held)
    {
        using Held = std::remove_pointer_t<std::remove_reference_t<decltype(held)>>;
        if (auto* read = is.readOwnedPointer<Held>())
        {
            GStreamable::destroy(held);
            held = read;
        }
    };
    replace(m_textureShader);
    if (v >= 1)
    {
        // replace works on a local copy of the pointer, so set_phong has to store the result
        // afterwards.
        PhongPhotometricShader* phong = get_phong();
        replace(phong);
        set_phong(phong);
    }
    if (v >= 2)
    {
        m_additionalFoam = is.readDWord() != 0;
        replace(m_constantColourShader);
    }
    is.check();
}
