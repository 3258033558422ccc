/*
 * Paints noise foam over the samples of a drawn object and keeps the foam's settings in versioned
 * records. Before shading, prepare_to_draw turns the object's size, the river's speed and the
 * movie frame into noise frequencies, a flow rate and a frame number. doit then tests a sample for
 * placing, shore band and steepness, looks up the drifted noise, lights it and blends it over the
 * colour already there. The setters, the defaults and read store angles, and each must end in
 * convertParameters, because ApplyingConditions compares with the cosines and the direction
 * derived there.
 */
#include "plugins/Vevuz/RiverFoamShader.h"

#include "plugins/Vevuz/FoamShader.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverSurfaceModifier.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/WaveShaders.h"

#include "animation/MovieController.h"
#include "base/CLog.h"
#include "base/Locks.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "math/Vector2D.h"
#include "render/SurfaceParameters.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/shaders/NoiseFunction.h"
#include "scene3d/shaders/ShadingLight.h"

#include <cmath>
#include <mutex>
#include <numbers>

G_IMPLEMENT_META(RiverFoamShader, PhongPhotometricShader, &g_hVevuzModule)

namespace
{
// Lengths below this count as zero wherever they would be a divisor: the box size, the river's
// length and the fade depth.
constexpr double kOldFoamEpsilon = 1e-12;
constexpr double kOldFoamTwoPi = 2 * std::numbers::pi;
constexpr uint8_t kOldFoamVersion = 3;
// The first version that stores the shore bands, and the first that stores
// the mixing depth.
constexpr int kOldFoamBandsVersion = 2;
constexpr int kOldFoamMixingVersion = 3;
constexpr float kOldFoamLightFactor = 1.3f;
constexpr float kOldFoamOpacity = 0.95f;
// Steep foam shows where nz < kSteepBase + kSteepSpread x a draw in [0, 1).
constexpr double kSteepBase = 0.25;
constexpr double kSteepSpread = 0.3;
// The steep draw is one value per cell of this many to a unit of u and v.
constexpr double kSteepCells = 4096;
// Share of the altitude range that the fade at its edges may take at most.
constexpr double kOldFoamFadeShare = 0.3;
// The noise lookup point is this far out per unit of sine.
constexpr double kOldFoamLookupScale = 10.0;

// The noise defaults that both foam shaders give their deviation.
constexpr uint16_t kFoamNoiseType = 0;
constexpr uint16_t kFoamNoiseDetails = 3;
constexpr float kFoamNoiseAmplitude = 1.0f;
constexpr float kFoamNoiseShift = 0.62487799f;
constexpr float kFoamNoiseTiling = 36.64f;

// SplitMix64's finaliser: every input bit reaches every output bit.
uint64_t OldFoamMix(uint64_t x)
{
    // The added constant matters for zero, which the shifts and multiplications below would
    // otherwise leave at zero.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
} // namespace

// Edits the deviation's own noise block in place and leaves the deviation as it was if there is no
// block. Both axes get the same tiling.
void SetFoamNoiseDefaults(NewColorDeviation2D& deviation)
{
    auto* function = g_cast<NoiseFunction2D>(deviation.get_noise_data());
    NewNoiseData2D* noise = function ? function->parameters2D() : nullptr;
    if (!noise)
        return;
    noise->m_noise_type = kFoamNoiseType;
    noise->m_octaves = kFoamNoiseDetails;
    noise->m_amplitude = kFoamNoiseAmplitude;
    noise->m_shift = kFoamNoiseShift;
    noise->m_x_frequency = kFoamNoiseTiling;
    noise->m_y_frequency = kFoamNoiseTiling;
    noise->m_x_origin = 0;
    noise->m_y_origin = 0;
}

// The deviation is const but the block returned is not, so a caller can change the noise through
// it.
NewNoiseData2D* FoamNoiseOf(const NewColorDeviation2D& deviation)
{
    auto* function = g_cast<NoiseFunction2D>(deviation.get_noise_data());
    return function ? function->parameters2D() : nullptr;
}

RiverFoamShader::RiverFoamShader()
{
    setType((PostProcessShader + PhotometricShader) / 2);
    setFoamShaderDefault();
}

RiverFoamShader::~RiverFoamShader() = default;

void RiverFoamShader::setFoamShaderDefault()
{
    m_referenceValues[0] = m_referenceValues[1] = 0;
    m_ignoreAll = 1;
    m_altitudeMin = -1000;
    m_altitudeMax = 1000;
    m_orientation = 0;
    m_orientationRange = kOldFoamTwoPi;
    m_slopeMin = 0;
    m_slopeMax = std::numbers::pi / 2;
    // The flat limit is kept as a cosine: pi / 60 is 3 degrees, stored as about 0.9986.
    m_cosFlatLimit = std::cos(std::numbers::pi / 60);
    m_mixingDepth = 1;
    m_acrossFrequency = kOldFoamTwoPi;
    m_alongFrequency = 5 * kOldFoamTwoPi;
    m_flowRate = 0;
    m_river = nullptr;
    m_leftBand = m_rightBand = 0.15;
    m_foamBesideShores = 0;
    // With version 2 a new shader passes the version test in prepare_to_draw, so its bands of 0.15
    // are not replaced by the river's surf.
    m_streamVersion = kOldFoamVersion - 1;
    SetFoamNoiseDefaults(m_colourDeviation);
    set_ka(kOldFoamLightFactor);
    set_kd(kOldFoamLightFactor);
    convertParameters();
}

// The cosine falls as the slope grows, so the smallest slope gives the largest cosine. The
// direction is turned back by a quarter turn: orientation 0 points to (0, -1).
void RiverFoamShader::convertParameters()
{
    m_cosSlopeMin = std::cos(m_slopeMin);
    m_cosSlopeMax = std::cos(m_slopeMax);
    m_directionX = std::cos(m_orientation - std::numbers::pi / 2);
    m_directionY = std::sin(m_orientation - std::numbers::pi / 2);
}

NewNoiseData2D* RiverFoamShader::get_noise() const
{
    return FoamNoiseOf(m_colourDeviation);
}

// The flat limit has to come back through acos. The clamp keeps a stored cosine just beyond 1 from
// giving NaN, and the sign is lost: a limit set as -3 degrees returns as 3.
RiverFoamShader::Conditions RiverFoamShader::getFoamShaderPar() const
{
    const double degrees = 180 / std::numbers::pi;
    return {m_altitudeMin,
            m_altitudeMax,
            m_orientation * degrees,
            m_orientationRange * degrees,
            m_slopeMin * degrees,
            m_slopeMax * degrees,
            std::acos(std::clamp(m_cosFlatLimit, -1.0, 1.0)) * degrees};
}

void RiverFoamShader::setFoamShaderPar(const Conditions& c)
{
    const double radians = std::numbers::pi / 180;
    m_altitudeMin = c.altitude_min;
    m_altitudeMax = c.altitude_max;
    m_orientation = c.orientation * radians;
    // 360 degrees must give exactly 2 pi: every direction passes then.
    m_orientationRange = c.orientation_range == 360 ? kOldFoamTwoPi : c.orientation_range * radians;
    m_slopeMin = c.slope_min * radians;
    m_slopeMax = c.slope_max * radians;
    m_cosFlatLimit = std::cos(c.flat_limit * radians);
    convertParameters();
}

void RiverFoamShader::getAddFoamPar(double& left, double& right) const
{
    left = m_leftBand;
    right = m_rightBand;
}

// The widths are shares of u, so a right band of 0.2 covers samples with u above 0.8.
void RiverFoamShader::setAddFoamPar(double left, double right)
{
    m_leftBand = left;
    m_rightBand = right;
}

void RiverFoamShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    // Taken before the base call and held to the end, so that two preparations cannot mix their
    // stores.
    std::lock_guard<GCriticalSection> hold(FoamLock());
    PhongPhotometricShader::prepare_to_draw(object, renderer);
    MovieController* movie = MovieController::Get();
    // Without a movie the frame is 0, which makes the drift in doit zero.
    StoreFoamField(m_currentFrame, movie ? int32_t(movie->getCurrentFrame()) : 0);
    if (!object)
        return;
    const GBox box = object->bounding_box();
    const double x = box.getXlen(), y = box.getYlen();
    // Scales the two sides so that the frequencies add up to a full turn: sides of 30 and 10 give
    // 1.5 pi along and 0.5 pi across. An empty box gives 0, and then all samples look up the same
    // noise point.
    const double p = x + y > kOldFoamEpsilon ? kOldFoamTwoPi / (x + y) : 0.0;
    RiverSurface* river = g_cast<RiverSurface>(object);
    // Stored even when null, which clears the river of an earlier object and switches off the
    // drift in doit.
    StoreFoamField(m_river, river);
    if (!river)
    {
        StoreFoamField(m_alongFrequency, x * p);
        StoreFoamField(m_acrossFrequency, y * p);
        return;
    }
    int nx = 0, ny = 0;
    river->getNxNyNumber(nx, ny);
    const double step = river->get_river_mesh_step();
    // A row of ny vertices has ny - 1 gaps: 101 vertices at a step of 0.5 make a length of 50. A
    // top speed of 2 then gives a flow rate of 0.04 of that length per frame.
    const double along = (ny - 1) * step;
    StoreFoamField(m_alongFrequency, along * p);
    StoreFoamField(m_acrossFrequency, (nx - 1) * step * p);
    StoreFoamField(m_flowRate, along >= kOldFoamEpsilon ? river->get_max_speed() / along : 0.0);
    if (m_streamVersion >= kOldFoamBandsVersion)
        return;
    for (RiverSurfaceModifier* modifier : river->river_modifiers())
        if (auto* surf = g_cast<SurfOnRiverSurface>(modifier))
        {
            // The first surf modifier found supplies both bands. Raising the version makes later
            // draws skip the search, so bands set afterwards are kept; without a surf modifier the
            // search is repeated at the next draw.
            m_foamBesideShores = 1;
            m_leftBand = m_rightBand = surf->get_overturn_dist();
            m_streamVersion = kOldFoamBandsVersion;
            break;
        }
}

int RiverFoamShader::ApplyingConditions(const SurfaceLocalParameters& s) const
{
    if (m_ignoreAll)
        return 1;
    const double nz = s.normal.z, z = s.position.z;
    // For a unit normal nz is the cosine of the slope, so the steepest slope allowed is the lower
    // bound.
    if (nz < m_cosSlopeMax || nz > m_cosSlopeMin || z < m_altitudeMin || z > m_altitudeMax)
        return 0;
    // A nearly level surface has no useful slope direction, so it passes without the direction
    // test. The equality is exact, which is why the full circle is stored as the very same
    // constant.
    if (m_orientationRange == kOldFoamTwoPi || nz > m_cosFlatLimit)
        return 1;
    const double angle = Vector2D(s.normal.x, s.normal.y) ^ Vector2D(m_directionX, m_directionY);
    return angle <= m_orientationRange / 2 ? 1 : 0;
}

double RiverFoamShader::steep_draw(const SurfaceLocalParameters& s) const
{
    // Cells of the surface, not the coordinates' last bits, which a strip's
    // rasteriser may round otherwise than one strip does.
    auto cell = [](float x) { return uint64_t(int64_t(std::floor(double(x) * kSteepCells))); };
    // Mixing between the values makes their order count. A plain xor would cancel equal u and v
    // cells and give them all one draw.
    uint64_t h = OldFoamMix(cell(s.u));
    h = OldFoamMix(h ^ cell(s.v));
    h = OldFoamMix(h ^ uint32_t(m_currentFrame));
    // Keeps the top 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53
    // and never rounds up to 1.
    return double(h >> 11) * 0x1.0p-53;
}

bool RiverFoamShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    const double u = s.u, z = s.position.z, nz = s.normal.z;
    const bool nearShore = m_foamBesideShores && (u < m_leftBand || u > 1 - m_rightBand);
    // Below nz 0.25 a sample is steep whatever its draw, and from 0.55 up it is not; at nz 0.4
    // about half of the cells are.
    const bool steep = kSteepBase + kSteepSpread * steep_draw(s) > nz;
    if (!ApplyingConditions(s) && !nearShore && !steep)
        return true;
    const RGB_Color base = s.output.color;
    double v = s.v;
    // Subtracting moves the pattern towards greater v as frames pass. With a coefficient of 0.5, a
    // flow rate of 0.04 and frame 10, a sample at v 0.5 looks up 0.3. The coefficient is taken at
    // u, so parts of the width can drift at different speeds.
    if (m_river)
        v = RaisedByWholeUnits(v - m_river->getSpeedCoefficient(u) * m_currentFrame * m_flowRate);
    // The sines keep both lookup coordinates within -10 and 10, however large v or the frequencies
    // become.
    const VectorND point(kOldFoamLookupScale * std::sin(v * m_alongFrequency),
                         kOldFoamLookupScale * std::sin(u * m_acrossFrequency), 0.0);
    GFColor foam = m_colourDeviation.get_color(base, point);
    if (!steep)
    {
        const GFColor& ambient = ShadingLight::Ambient();
        const GFColor diffuse = Shader::diffuse(s, renderer);
        const GFColor highlight = Shader::phong(s, renderer, get_n());
        auto light = [&](float a, float d, float h)
        { return get_ka() * a + get_kd() * d + get_ks() * h; };
        foam = GFColor(foam.red * light(ambient.red, diffuse.red, highlight.red),
                       foam.green * light(ambient.green, diffuse.green, highlight.green),
                       foam.blue * light(ambient.blue, diffuse.blue, highlight.blue));
    }
    double w = 1;
    // The share keeps the two fades from meeting: altitudes 0 to 2 with a mixing depth of 1 give
    // 0.6 at each end and leave 0.8 at full weight between them.
    const double d = std::min(kOldFoamFadeShare * (m_altitudeMax - m_altitudeMin), m_mixingDepth);
    if (!m_ignoreAll)
    {
        if (nearShore)
        {
            // t runs from 0 at the shore to 1 at the band's inner edge. The weight stays 1 up to
            // the middle and then falls smoothly: with a left band of 0.2, u 0.15 gives t 0.75 and
            // weight 0.75. A sample in a band takes its weight from the band alone, not from the
            // altitude.
            const double t = u < m_leftBand ? u / m_leftBand : (1 - u) / m_rightBand;
            if (t > 0.5)
                w = 4 * t * (1 - t);
        }
        else if (std::fabs(d) > kOldFoamEpsilon && m_altitudeMin < z && z < m_altitudeMax)
        {
            // A linear ramp: a quarter of d above the lowest altitude the weight is 0.25.
            if (z < m_altitudeMin + d)
                w = (z - m_altitudeMin) / d;
            else if (z > m_altitudeMax - d)
                w = (m_altitudeMax - z) / d;
        }
    }
    const GFColor under(base);
    const float fw = float(w);
    s.output.opacity = kOldFoamOpacity;
    s.output.color =
        GFColor(fw * foam.red + (1 - fw) * under.red, fw * foam.green + (1 - fw) * under.green,
                fw * foam.blue + (1 - fw) * under.blue);
    return true;
}

// The order here is the record's format and must match read. The newest version is written
// whatever version was read. The river, frame, frequencies and flow rate are left out, since
// prepare_to_draw sets them again.
void RiverFoamShader::write(opstream& os)
{
    Shader::write(os);
    os.writeByte(kOldFoamVersion);
    PhongPhotometricShader::write(os);
    os.writeStreamablePointer(nullptr, false);
    os.writeStreamable(&m_colourDeviation);
    os << m_altitudeMin << m_altitudeMax << m_orientation << m_orientationRange << m_slopeMin
       << m_slopeMax << m_cosFlatLimit;
    os.writeDWord(uint32_t(m_ignoreAll));
    os << m_leftBand << m_rightBand;
    os.writeDWord(uint32_t(m_foamBesideShores));
    os << m_mixingDepth;
}

void RiverFoamShader::read(ipstream& is)
{
    Shader::read(is);
    int v = is.readByte();
    if (v > kOldFoamVersion)
    {
        if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
            CLog::output("A foam record of version %d is read as version %d", v,
                         int(kOldFoamVersion));
        v = kOldFoamVersion;
    }
    // The Phong part repeats the shader part; the kind stays the first's.
    const unsigned short kind = getType();
    // Records of version 0 hold no Phong part, and reading one there would consume the fields that
    // follow.
    if (v != 0)
        PhongPhotometricShader::read(is);
    setType(kind);
    // A place holder: whatever it holds is dropped.
    GStreamable::destroy(is.readOwnedPointer());
    is.readStreamable(&m_colourDeviation);
    auto readDouble = [&is]
    {
        double x = 0;
        is >> x;
        is.checkFinite({x});
        return x;
    };
    m_altitudeMin = readDouble();
    m_altitudeMax = readDouble();
    m_orientation = readDouble();
    m_orientationRange = readDouble();
    m_slopeMin = readDouble();
    m_slopeMax = readDouble();
    m_cosFlatLimit = readDouble();
    m_ignoreAll = int32_t(is.readDWord());
    // An older record leaves the members it lacks at their present values; for the bands,
    // prepare_to_draw may then replace them.
    if (v >= kOldFoamBandsVersion)
    {
        m_leftBand = readDouble();
        m_rightBand = readDouble();
        m_foamBesideShores = int32_t(is.readDWord());
    }
    if (v >= kOldFoamMixingVersion)
        m_mixingDepth = readDouble();
    is.check();
    // Keeps the version as read, or as lowered above, because prepare_to_draw decides by it
    // whether to take the bands from the surf.
    m_streamVersion = v;
    convertParameters();
}
