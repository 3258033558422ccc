/*
 * Computes what one perturbation item adds to the water at a point and time, for four kinds of
 * waves. Each add_perturbation works from the point's offset to the item's centre, rejects what
 * lies outside its time or reach, and returns a height, to which the circular kinds may add
 * slopes. Stretched sources reuse the circular rings and supply their own source centres. Records
 * are nested, base class first, each class with its own version byte, so read and write must
 * change together.
 */
#include "plugins/Vevuz/RiverWaveKinds.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "math/Math.h"
#include "math/Matrix3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

G_IMPLEMENT_META(ForkTraceOnRiver, RiverPerturbations, &g_hVevuzModule)
G_IMPLEMENT_META(CircularWavesOnRiver, RiverPerturbations, &g_hVevuzModule)
G_IMPLEMENT_META(IrregularWavesOnRiver, RiverPerturbations, &g_hVevuzModule)
G_IMPLEMENT_META(WavesFromStretchedSource, CircularWavesOnRiver, &g_hVevuzModule)

namespace
{
constexpr double kWavePi = std::numbers::pi;
constexpr double kRadiansPerDegree = kWavePi / 180.0;
// Angle changes of this many radians or less are not stored.
constexpr double kLeastAngleChange = 0.01;
// The fork's half opening stays inside (0, pi/2).
constexpr double kWidestHalfOpening = 0.49 * kWavePi;
constexpr double kNarrowestHalfOpening = 0.01;
// 60 degrees between the arms; the default oscillation of 6 degrees swings the opening from 54 to
// 66.
constexpr double kDefaultForkAngle = kWavePi / 3;
constexpr double kDefaultForkWidth = 3.0;
constexpr double kDefaultOscillation = kWavePi / 30;
constexpr double kDefaultModulationAmp = 0.5;
constexpr double kDefaultModPeriods[] = {10, 9, 8};
constexpr double kDefaultModLengths[] = {3, 2, 1};
constexpr int kDefaultRelaxPeriod = 1000;
// Rings start farther out than this share of the radius.
constexpr double kRingHole = 0.05;
// Rings weaker than this vanish.
constexpr double kWeakestRing = 0.001;
// The bursts visible at once: the current one and the two before it.
constexpr int kVisibleBursts = 3;
constexpr double kDefaultTraceLength = 20.0;
constexpr double kDefaultCavityDepth = 1.0;
constexpr double kDefaultTraceRaster = 80.0 * kRadiansPerDegree;
constexpr double kCavityAmplitude = 0.8;
constexpr double kCavityPeriod = 3.0;
constexpr double kCavityLength = 2.5;
// Cavity points count up to this many trace lengths away.
constexpr double kCavityReach = 5.0;
// Stretched sources lie along +-0.7 of the largest cut distance, and are
// scattered in 0.8 and 0.7 of it.
constexpr double kSourceSpread = 0.7;
constexpr double kScatterX = 0.8;
constexpr double kScatterY = 0.7;
// A scattered source gives up after this many tries and takes the centre.
constexpr int kScatterTries = 1000;
// The most sources an oblong object spreads its waves from.
constexpr int32_t kMostSources = 10000;

// Checks each number before a scale is applied; scaled products need their own check afterwards.
double ReadWaveDouble(ipstream& is)
{
    double x = 0;
    is >> x;
    is.checkFinite({x});
    return x;
}
} // namespace

// ---------------------------------------------------------------- the fork trace

ForkTraceOnRiver::ForkTraceOnRiver()
{
    ForkTraceOnRiver::setDefault();
}

ForkTraceOnRiver::~ForkTraceOnRiver() = default;

// Base defaults go in first so that the later assignments win. Periods of 10, 9 and 8 frames are
// stored as rates 2 pi / period, about 0.63, 0.70 and 0.79.
void ForkTraceOnRiver::setDefault()
{
    RiverPerturbations::setDefault();
    m_forkAngle = kDefaultForkAngle;
    m_forkWidth = kDefaultForkWidth;
    m_oscillationAmp = kDefaultOscillation;
    m_enableModulations = 1;
    m_modulationAmp = kDefaultModulationAmp;
    for (int i = 0; i < kModulations; ++i)
    {
        m_modOmega[size_t(i)] = 2 * kWavePi / kDefaultModPeriods[i];
        m_modWaveNumber[size_t(i)] = 2 * kWavePi / kDefaultModLengths[i];
    }
    m_onOff = 1;
}

double ForkTraceOnRiver::get_fork_angle() const
{
    return m_forkAngle / kRadiansPerDegree;
}

void ForkTraceOnRiver::set_fork_angle(double degrees)
{
    const double radians = degrees * kRadiansPerDegree;
    // 0.01 radians is about 0.57 degrees: from 60, a request for 60.5 is dropped and one for 61 is
    // stored. Without a river nothing is stored either.
    if (std::abs(radians - m_forkAngle) <= kLeastAngleChange || !get_river())
        return;
    m_forkAngle = radians;
    mark_river();
}

double ForkTraceOnRiver::get_oscillation_amp() const
{
    return m_oscillationAmp / kRadiansPerDegree;
}

void ForkTraceOnRiver::set_oscillation_amp(double degrees)
{
    const double radians = degrees * kRadiansPerDegree;
    if (std::abs(radians - m_oscillationAmp) <= kLeastAngleChange || !get_river())
        return;
    m_oscillationAmp = radians;
    mark_river();
}

void ForkTraceOnRiver::set_fork_width(double width)
{
    change(m_forkWidth, width);
}

void ForkTraceOnRiver::set_enable_modulations(int enable)
{
    change(m_enableModulations, int32_t(enable));
}

void ForkTraceOnRiver::set_modulation_amp(double amplitude)
{
    change(m_modulationAmp, amplitude);
}

double ForkTraceOnRiver::get_mod_period(int i) const
{
    return 2 * kWavePi / m_modOmega.at(size_t(i));
}

void ForkTraceOnRiver::set_mod_period(int i, double period)
{
    // at throws for an index outside 0 to 2; a negative one turns into a huge size_t and throws
    // too.
    double& omega = m_modOmega.at(size_t(i));
    const double value = 2 * kWavePi / period;
    // The threshold applies to the rate, not the period: from 10 frames, 10.1 changes it by about
    // 0.006 and is dropped, 10.2 by about 0.012 and is stored.
    if (std::abs(value - omega) <= kLeastAngleChange || !get_river())
        return;
    omega = value;
    mark_river();
}

double ForkTraceOnRiver::get_mod_wave_len(int i) const
{
    return 2 * kWavePi / m_modWaveNumber.at(size_t(i));
}

void ForkTraceOnRiver::set_mod_wave_len(int i, double length)
{
    double& number = m_modWaveNumber.at(size_t(i));
    // Zero, negative and tiny lengths are refused before the division.
    if (length < kTinyPerturbation)
        return;
    const double value = 2 * kWavePi / length;
    if (std::abs(value - number) <= kLeastAngleChange || !get_river())
        return;
    number = value;
    mark_river();
}

void ForkTraceOnRiver::rescale(double f)
{
    RiverPerturbations::rescale(f);
    // With f = 2 a period of 10 frames becomes 20, so its rate halves. Wave numbers are per length
    // and stay.
    for (double& omega : m_modOmega)
        omega /= f;
}

// Finds the half opening at time t, then the distance dev from the point to the wake's crest: an
// arc of radius r round the centre, joined to two straight arms tangent to it. The height is a
// bell curve over dev, weighted by place.
Vector3D ForkTraceOnRiver::add_perturbation(PerturbationItem* item, const Vector2D& point,
                                            const Vector2D& uv, double t)
{
    // The start time counts only for items with a source.
    if (item->radius < kTinyPerturbation || (item->source && t < item->start_time))
        return Vector3D();
    const Vector2D d = point - item->centre, dir = item->flow_dir;
    // Dot and cross product with the flow: along grows downstream, and the sign of across tells
    // one arm from the other. flow_dir has to be a unit vector for dist to be the true distance.
    const double along = d & dir, across = d.x * dir.y - d.y * dir.x;
    const double dist = std::sqrt(along * along + across * across);
    if (dist < kTinyPerturbation || dist > m_waveLength)
        return Vector3D();
    double h = (std::cos((t + item->phase) * 2 * kWavePi / m_wavePeriod) * m_oscillationAmp +
                m_forkAngle) *
               0.5;
    // Keeps c, a divisor below, positive: a half angle at or past 90 degrees becomes 88.2, one at
    // or below zero becomes 0.01 radians.
    if (kWavePi / 2 - h < kTinyPerturbation)
        h = kWidestHalfOpening;
    else if (h < kTinyPerturbation)
        h = kNarrowestHalfOpening;
    const double s = std::sin(h), c = std::cos(h), r = item->radius;
    double dev = 0;
    // The arms touch the circle at (-r s, +-r c) in (along, across). Points whose direction lies
    // downstream of that contact measure to an arm, the rest to the circle.
    if (along / dist > -s)
    {
        const double u = -r * s - along;
        const double v = c * ((across >= 0 ? r * c : -r * c) - across);
        double x = 0, y = 0;
        if (across > 0)
        {
            // (x, y) is the part of the way to the contact point that stands at right angles to
            // the arm. With r = 1 and h = 30 degrees, the point (1, 1.73) lies on the arm and
            // gives 0, while (1, 1) gives about 0.63.
            x = c * v - s * c * u;
            y = s * s * u - s * v;
        }
        else
        {
            x = c * (v + s * u);
            y = s * (v + s * u);
        }
        dev = std::sqrt(x * x + y * y);
    }
    else
        dev = std::abs(dist - r);
    // q is the arm's distance from the axis at this along: (0.5 + 1) / 0.87 = 1.73 for along = 1,
    // r = 1 and 30 degrees. Between the arms m shrinks towards the axis, and it enters squared, so
    // its sign is lost. Ahead of the arms' apex q is not positive and m stays 1.
    const double q = (s * along + r) / c;
    const double m = std::abs(across) < q ? across / q : 1.0;
    if (m_enableModulations)
    {
        // sum stays within -2 to 4, so dev shifts by -2/3 to 4/3 of m_modulationAmp: with 0.5, by
        // -0.33 to 0.67.
        double sum = 1.0;
        for (int i = 0; i < kModulations; ++i)
            sum += std::cos(t * m_modOmega[size_t(i)] - dist * m_modWaveNumber[size_t(i)]);
        dev += m_modulationAmp * (1.0 / 3.0) * sum;
    }
    // 0.5 where uv.x is 0 or 1, and 1 where it is 0.5.
    const double across_share = 2 * uv.x * (1 - uv.x) + 0.5;
    // Falls to 0 at dist = m_waveLength, where the early return cuts off, so the wake ends without
    // a step. At dev = m_forkWidth 37 percent of the crest is left.
    const double z = across_share * (1 - dist / m_waveLength) *
                     std::exp(-dev * dev / (m_forkWidth * m_forkWidth)) * m_waveAmplitude * m * m;
    return Vector3D(0, 0, z);
}

void ForkTraceOnRiver::write(opstream& os)
{
    RiverPerturbations::write(os);
    os.writeByte(kForkRecordVersion);
    os << m_forkAngle << m_forkWidth << m_oscillationAmp;
    os.writeDWord(uint32_t(m_enableModulations));
    os << m_modulationAmp;
    for (int i = 0; i < kModulations; ++i)
        os << m_modOmega[size_t(i)] << m_modWaveNumber[size_t(i)];
}

void ForkTraceOnRiver::read(ipstream& is)
{
    RiverPerturbations::read(is);
    const uint8_t v = is.readByte();
    if (v > kForkRecordVersion)
        throw OldVersionOfClass_Exception(v, "ForkTraceOnRiver");
    const double scale = GSUSInfo::InputScale();
    m_forkAngle = ReadWaveDouble(is);
    m_forkWidth = ReadWaveDouble(is) * scale;
    // Versions 0 and 1 hold one more number here; it is read and dropped so that the next field
    // lines up.
    if (v < 2)
        ReadWaveDouble(is);
    // An angle: stored unscaled, read unscaled.
    m_oscillationAmp = ReadWaveDouble(is);
    // Version 0 ends here, so the modulation fields keep the values they had before the read.
    if (v == 0)
    {
        m_forkWidth = m_waveLength * m_forkWidth * 0.5;
        is.checkFinite({m_forkWidth});
        return;
    }
    m_enableModulations = int32_t(is.readDWord());
    m_modulationAmp = ReadWaveDouble(is) * scale;
    for (int i = 0; i < kModulations; ++i)
    {
        m_modOmega[size_t(i)] = ReadWaveDouble(is);
        // A wave number is per length, so it divides by the scale: with scale 2, a wave 3 long
        // becomes 6 long and its number halves. The rate is per frame and stays.
        m_modWaveNumber[size_t(i)] = ReadWaveDouble(is) / scale;
    }
    // Scaled numbers that overflow would be written back unreadable.
    is.checkFinite(
        {m_forkWidth, m_modulationAmp, m_modWaveNumber[0], m_modWaveNumber[1], m_modWaveNumber[2]});
}

// ------------------------------------------------------------- the circular waves

CircularWavesOnRiver::CircularWavesOnRiver()
{
    CircularWavesOnRiver::setDefault();
}

CircularWavesOnRiver::CircularWavesOnRiver(double amplitude, double phase_speed, double wave_length,
                                           int gen_period, int relax_period, int ignore_flow)
{
    // Takes the base defaults only; nothing from CircularWavesOnRiver::setDefault applies.
    RiverPerturbations::setDefault();
    m_waveAmplitude = amplitude;
    m_phaseSpeed = phase_speed;
    m_waveLength = wave_length;
    m_genPeriod = gen_period;
    m_relaxPeriod = relax_period;
    m_ignoreFlow = ignore_flow;
    // These stand when the speed or the length is too small to divide by. Otherwise a length of 4
    // at speed 2 gives period 2, rate pi and wave number pi / 2.
    m_wavePeriod = m_omega = m_waveNumber = 1.0;
    if (std::abs(m_phaseSpeed) > kTinyPerturbation && std::abs(m_waveLength) > kTinyPerturbation)
    {
        m_wavePeriod = m_waveLength / m_phaseSpeed;
        m_omega = 2 * kWavePi / m_wavePeriod;
        m_waveNumber = 2 * kWavePi / m_waveLength;
    }
    m_enableReflections = 0;
}

CircularWavesOnRiver::~CircularWavesOnRiver() = default;

void CircularWavesOnRiver::setDefault()
{
    RiverPerturbations::setDefault();
    m_ignoreFlow = 0;
    // Needs the base's length and period, hence its place after the base defaults. A burst lasts
    // two wave periods, cut down to whole frames.
    m_phaseSpeed = m_waveLength / m_wavePeriod;
    m_genPeriod = int32_t(2 * m_wavePeriod);
    m_relaxPeriod = kDefaultRelaxPeriod;
    m_onOff = 1;
    m_omega = RateOf(m_wavePeriod);
    m_waveNumber = RateOf(m_waveLength);
}

void CircularWavesOnRiver::set_ignore_flow_flag(int flag)
{
    change(m_ignoreFlow, int32_t(flag));
}

void CircularWavesOnRiver::set_phase_speed(double speed)
{
    change(m_phaseSpeed, speed);
}

void CircularWavesOnRiver::set_gen_period(int frames)
{
    change(m_genPeriod, int32_t(frames));
}

void CircularWavesOnRiver::set_relax_period(int frames)
{
    change(m_relaxPeriod, int32_t(frames));
}

void CircularWavesOnRiver::rescale(double f)
{
    RiverPerturbations::rescale(f);
    // Speed and burst length change in opposite ways, so a burst covers the same stretch of water:
    // f = 2 turns speed 3 and 7 frames into 1.5 and 14. With f = 0.5 the 7 frames are cut to 3.
    m_phaseSpeed /= f;
    m_genPeriod = int32_t(f * m_genPeriod);
    m_relaxPeriod = int32_t(f * m_relaxPeriod);
}

double CircularWavesOnRiver::river_max_speed() const
{
    RiverSurface* river = get_river();
    return river ? river->get_max_speed() : 0.0;
}

// Solves for the drift of a ring that grew at the phase speed while the flow carried it, until it
// passed through d. Adding the result to d gives the offset in still water, whose length is the
// phase speed times the ring's age.
Vector2D CircularWavesOnRiver::getShift(const Vector2D& d, const Vector2D& dir) const
{
    if (m_ignoreFlow)
        return Vector2D();
    const double speed = river_max_speed();
    const double n = std::sqrt(d.x * d.x + d.y * d.y);
    if (speed < kTinyPerturbation || n < kTinyPerturbation)
        return Vector2D();
    const Vector2D e(d.x / n, d.y / n);
    // g is n over the drift, the larger root of g^2 - 2 c g + 1 - mu^2 = 0. With flow speed 1,
    // phase speed 2 and d 3 straight downstream, g = 3 and the shift is 1 back: the ring grew 2
    // and drifted 1.
    const double mu = m_phaseSpeed / speed, c = dir & e;
    const double g = std::sqrt(c * c + mu * mu - 1) + c;
    // Written as a negation so that NaN, from the root of a negative number, is caught as well.
    if (!(g >= kTinyPerturbation))
        return Vector2D();
    return Vector2D(-(n / g) * dir.x, -(n / g) * dir.y);
}

Vector3D CircularWavesOnRiver::getCircularWave(const Vector2D& d, double rho, double amplitude,
                                               double tau) const
{
    // phi is 0 at the front, where rho = speed * tau, and negative behind it; above 0 the front
    // has not arrived.
    const double phi = (rho - m_phaseSpeed * tau) * m_waveNumber;
    if (phi > 0)
        return Vector3D();
    double a = 1.0 / (rho * m_waveNumber);
    // Rings end about 159 wave lengths out, where rho * m_waveNumber reaches 1000.
    if (a < kWeakestRing)
        return Vector3D();
    // Inside the first wave length a is held at 1 / (2 pi), about 0.16, its value at exactly one
    // wave length; otherwise it would grow without bound towards the centre.
    if (1.0 / (2 * kWavePi * a) < 1)
        a = 1.0 / (2 * kWavePi);
    const long g = m_genPeriod, period = g + m_relaxPeriod;
    // Also keeps the remainder below from dividing by zero.
    if (period <= 0)
        return Vector3D();
    const long k = long(tau) % period;
    const double v = m_phaseSpeed;
    bool active = false;
    for (int burst = 0; burst < kVisibleBursts && !active; ++burst)
    {
        // Each burst fills a band of rho that moves outwards. For 10 frames on, 20 off, speed 1
        // and tau 35, k is 5: burst 0 covers rho below 5, burst 1 from 25 to 35, and burst 2
        // starts at 55, which the front test has already cut.
        const long end = k + burst * period;
        active = rho >= double(end - g) * v && rho < double(end) * v;
    }
    if (!active)
        return Vector3D();
    const double h0 = -a * std::cos(phi);
    double x = 0, y = 0;
    RiverSurface* river = get_river();
    // Slopes are filled only for type 1 and lie along d; otherwise the ring is a height alone.
    if (river && river->get_perturbations_type() == 1)
    {
        const double sigma = (h0 - std::cos(phi)) / (rho * rho);
        x = sigma * d.x;
        y = sigma * d.y;
    }
    // The height is amplitude * a * (1 - cos phi): 0 at the front, twice amplitude * a half a wave
    // length behind it, and never of the opposite sign to the amplitude.
    return Vector3D(amplitude * x, amplitude * y, amplitude * (a + h0));
}

Vector3D CircularWavesOnRiver::add_perturbation(PerturbationItem* item, const Vector2D& point,
                                                const Vector2D&, double t)
{
    if (m_lifeTime < kTinyPerturbation || t - item->start_time > m_lifeTime)
        return Vector3D();
    // The rings' delay divides by their speed: still rings make none.
    if (std::abs(m_phaseSpeed) < kTinyPerturbation)
        return Vector3D();
    // In a faster flow getShift has directions without a real root, so the whole item is left out.
    if (m_ignoreFlow == 0 && m_phaseSpeed < river_max_speed())
        return Vector3D();
    const Vector2D from = point - item->centre;
    const Vector2D d = m_ignoreFlow ? from : from + getShift(from, item->flow_dir);
    const double rho = std::sqrt(d.x * d.x + d.y * d.y);
    // rho is the still-water distance here, after the shift. For a radius of 4 the hole is 0.2.
    if (rho < kRingHole * item->radius)
        return Vector3D();
    double tau = t + item->phase;
    if (m_whatFrom == kFromSceneObjects || m_whatFrom == kSuppliedItems)
    {
        const double delta = t - item->start_time;
        if (delta < 0)
            return Vector3D();
        // The head start puts the front at the coefficient times the radius when the item starts:
        // a radius of 4 gives 2 here, and 4 in WavesFromStretchedSource, whose coefficient is 1.
        tau = time_delay_coeff() * item->radius / m_phaseSpeed + delta;
    }
    Vector3D w = getCircularWave(d, rho, m_waveAmplitude * item->amplitude_factor, tau);
    if (m_lifeTime != kUnlimitedLife)
    {
        // A smooth fall from 1 to 0, flat at both ends: a quarter through the lifetime 0.84 is
        // left, half way 0.5.
        const double q = std::clamp((t - item->start_time) / m_lifeTime, 0.0, 1.0);
        w = w * (1 - q * q * (3 - 2 * q));
    }
    return w;
}

void CircularWavesOnRiver::write(opstream& os)
{
    RiverPerturbations::write(os);
    os.writeByte(kCircularRecordVersion);
    os << m_phaseSpeed;
    os.writeDWord(uint32_t(m_genPeriod));
    os.writeDWord(uint32_t(m_relaxPeriod));
    os.writeDWord(uint32_t(m_ignoreFlow));
}

void CircularWavesOnRiver::read(ipstream& is)
{
    RiverPerturbations::read(is);
    const uint8_t v = is.readByte();
    if (v > kCircularRecordVersion)
        throw OldVersionOfClass_Exception(v, "CircularWavesOnRiver");
    m_phaseSpeed = ReadWaveDouble(is) * GSUSInfo::InputScale();
    is.checkFinite({m_phaseSpeed});
    m_genPeriod = int32_t(is.readDWord());
    m_relaxPeriod = int32_t(is.readDWord());
    // Version 0 has no flag, so the one held before the read stays.
    if (v >= 1)
        m_ignoreFlow = int32_t(is.readDWord());
    if (m_waveLength > kTinyPerturbation)
        m_waveNumber = 2 * kWavePi / m_waveLength;
    is.check();
}

// ------------------------------------------------------------------- the cavity

IrregularWavesOnRiver::IrregularWavesOnRiver()
{
    IrregularWavesOnRiver::setDefault();
}

IrregularWavesOnRiver::~IrregularWavesOnRiver() = default;

void IrregularWavesOnRiver::setDefault()
{
    // The base defaults come first, as several are replaced here. add_perturbation takes its shape
    // from the trace length, raster and depth, not from the wave fields.
    RiverPerturbations::setDefault();
    m_traceLength = kDefaultTraceLength;
    m_cavityDepth = kDefaultCavityDepth;
    m_traceRaster = kDefaultTraceRaster;
    m_waveAmplitude = kCavityAmplitude;
    m_wavePeriod = kCavityPeriod;
    m_waveLength = kCavityLength;
    m_onOff = 1;
}

double IrregularWavesOnRiver::getCavityDepth(double x)
{
    // Past x = 0.5 the water recovers slowly: -0.5 at x = 2 and about -0.025 at x = 15, the
    // farthest that add_perturbation asks for.
    return -6.75 * x / ((x + 1) * (x + 1) * (x + 1));
}

void IrregularWavesOnRiver::set_trace_length(double length)
{
    change(m_traceLength, length);
}

void IrregularWavesOnRiver::set_cavity_depth(double depth)
{
    change(m_cavityDepth, depth);
}

double IrregularWavesOnRiver::get_trace_raster() const
{
    return m_traceRaster / kRadiansPerDegree;
}

void IrregularWavesOnRiver::set_trace_raster(double degrees)
{
    change(m_traceRaster, degrees * kRadiansPerDegree);
}

Vector3D IrregularWavesOnRiver::add_perturbation(PerturbationItem* item, const Vector2D& point,
                                                 const Vector2D&, double t)
{
    if (m_traceRaster < kTinyPerturbation || m_traceLength < kTinyPerturbation ||
        (item->source && t < item->start_time))
        return Vector3D();
    const Vector2D d = point - item->centre, dir = item->flow_dir;
    const double along = d & dir, across = d.x * dir.y - d.y * dir.x;
    const double dist = std::sqrt(along * along + across * across);
    if (along < kTinyPerturbation || dist < kTinyPerturbation ||
        dist > kCavityReach * m_traceLength)
        return Vector3D();
    // The angle off the flow axis as a share of half the raster: with 80 degrees, a point 20 off
    // gives 0.5 and keeps 0.75 of the depth, one 40 off keeps none. min stops a quotient rounded
    // above 1 from making asin NaN.
    const double q = 2 * std::asin(std::min(std::abs(across) / dist, 1.0)) / m_traceRaster;
    if (q > 1)
        return Vector3D();
    // The factor 3 puts the deepest point at a sixth of the trace length: 3.33 for a trace of 20.
    return Vector3D(0, 0, (1 - q * q) * m_cavityDepth * getCavityDepth(3 * dist / m_traceLength));
}

void IrregularWavesOnRiver::write(opstream& os)
{
    RiverPerturbations::write(os);
    os.writeByte(kCavityRecordVersion);
    os << m_traceLength << m_traceRaster << m_cavityDepth;
}

void IrregularWavesOnRiver::read(ipstream& is)
{
    RiverPerturbations::read(is);
    is.readByte(); // every version reads alike
    const double scale = GSUSInfo::InputScale();
    m_traceLength = ReadWaveDouble(is) * scale;
    // An angle, so it takes no scale, unlike the two lengths around it.
    m_traceRaster = ReadWaveDouble(is);
    m_cavityDepth = ReadWaveDouble(is) * scale;
    is.checkFinite({m_traceLength, m_cavityDepth});
}

// ------------------------------------------------------- the stretched sources

WavesFromStretchedSource::WavesFromStretchedSource()
{
    WavesFromStretchedSource::setDefault();
}

WavesFromStretchedSource::~WavesFromStretchedSource() = default;

void WavesFromStretchedSource::setDefault()
{
    CircularWavesOnRiver::setDefault();
    m_sourcesNumber = 1;
    m_framesNumber = 1;
    // Selects the branch of the inherited add_perturbation that counts from the item's start time.
    m_whatFrom = kFromSceneObjects;
}

void WavesFromStretchedSource::set_sources_number(int n)
{
    // read refuses numbers outside this same range, so what is stored here can be loaded again: 0
    // becomes 1 and 20000 becomes 10000.
    change(m_sourcesNumber, int32_t(std::clamp(n, 1, int(kMostSources))));
}

void WavesFromStretchedSource::set_frames_number(int n)
{
    change(m_framesNumber, int32_t(n));
}

Vector3D WavesFromStretchedSource::add_perturbation(PerturbationItem* item, const Vector2D& point,
                                                    const Vector2D& uv, double t)
{
    // Holds even when the flow is ignored, where the inherited test is skipped; equal speeds pass.
    if (get_phase_speed() < river_max_speed())
        return Vector3D();
    return CircularWavesOnRiver::add_perturbation(item, point, uv, t);
}

// Sizes the cut outline by its corners' least and greatest distance from the centre, then lines
// the sources up or scatters them. centres must have room for count entries. On false it is left
// unwritten here, though radius and area may already be set.
bool WavesFromStretchedSource::find_perturbation_center(const GBox& box, const Matrix3D& m,
                                                        double& radius, double& area,
                                                        Vector2D* centres, int count)
{
    std::vector<Vector2D> polygon;
    Vector2D centre;
    if (!get_polygon(box, m, centre, polygon))
        return false;
    double dmin = kUnlimitedLife, dmax = 0.0;
    for (const Vector2D& p : polygon)
    {
        const double d = Vector2D::norm(p - centre);
        dmin = std::min(dmin, d);
        dmax = std::max(dmax, d);
    }
    // Corners 1 and 3 away give radius 0.5 and area 12, that of a 6 by 2 rectangle.
    radius = dmin / 2;
    area = 4 * dmax * dmin;
    if (radius < kTinyPerturbation)
        return false;
    // The box's axis from the middle of its base to the middle of its top, seen from above. An
    // upright box has no length there and goes to the scatter below.
    const Vector3D baseCentre = box.getOrigin() + (box.getX() + box.getY()) / 2;
    const Vector3D bottom = m * baseCentre, top = m * (baseCentre + box.getZ());
    const Vector2D axis(top.x - bottom.x, top.y - bottom.y);
    const double axisLength = Vector2D::norm(axis);
    // count > 1 also protects the division by count - 1; a single source is scattered even for a
    // lying object.
    if (axisLength > kTinyPerturbation && count > 1)
    {
        const Vector2D e(axis.x / axisLength, axis.y / axisLength);
        // Five sources with dmax = 10 stand at -7, -3.5, 0, 3.5 and 7 along the axis.
        const Vector2D start(centre.x - kSourceSpread * dmax * e.x,
                             centre.y - kSourceSpread * dmax * e.y);
        const Vector2D end(centre.x + kSourceSpread * dmax * e.x,
                           centre.y + kSourceSpread * dmax * e.y);
        for (int i = 0; i < count; ++i)
        {
            const double f = double(i) / (count - 1);
            centres[i] = Vector2D(start.x + (end.x - start.x) * f, start.y + (end.y - start.y) * f);
        }
        return true;
    }
    // The crossing polygon is taken in edge order and may cross itself, so
    // a source gives up after a bounded number of tries.
    for (int i = 0; i < count; ++i)
    {
        centres[i] = centre;
        for (int tries = 0; tries < kScatterTries; ++tries)
        {
            // y drawn before x, one a statement: arguments have no order
            // of their own, and builds of every compiler scatter alike.
            const double dy = kScatterY * Math::Rand(dmax);
            const double dx = kScatterX * Math::Rand(dmax);
            const Vector2D p(centre.x + dx, centre.y + dy);
            if (Math::PolygonContainsPoint(polygon.data(), int(polygon.size()), p))
            {
                centres[i] = p;
                break;
            }
        }
    }
    return true;
}

void WavesFromStretchedSource::write(opstream& os)
{
    CircularWavesOnRiver::write(os);
    os.writeByte(kStretchedRecordVersion);
    os.writeDWord(uint32_t(m_sourcesNumber));
    os.writeDWord(uint32_t(m_framesNumber));
}

void WavesFromStretchedSource::read(ipstream& is)
{
    CircularWavesOnRiver::read(is);
    const uint8_t v = is.readByte();
    if (v > kStretchedRecordVersion)
        throw OldVersionOfClass_Exception(v, "WavesFromStretchedSource");
    const int32_t sources = int32_t(is.readDWord());
    // Checked before it is stored, so a refused record leaves the old number in place.
    if (sources < 1 || sources > kMostSources)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    m_sourcesNumber = sources;
    // Version 0 ends after the source number; the frames number then stays as it was.
    if (v >= 1)
        m_framesNumber = int32_t(is.readDWord());
    if (m_waveLength > kTinyPerturbation)
        m_waveNumber = 2 * kWavePi / m_waveLength;
    is.check();
}
