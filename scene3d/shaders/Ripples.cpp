/*
 * Computes the height and slope of a set of moving circular waves over a plane. A field asks its
 * waves in turn, each wave asks its centre where it is at the given time, and the answers are
 * averaged. Asking writes the centre's remembered position, so one field must not be sampled by
 * two threads at once. Building a field reseeds the calling thread's generator, and the order of
 * the draws decides what the field looks like.
 */
#include "scene3d/shaders/Ripples.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/Math.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint8_t kRipplesVersion = 0;
// Spreads of a field's waves around its length, speed and amplitude.
constexpr double kLengthSpread = 0.5;
constexpr double kSpeedSpread = 0.2;
constexpr double kAmplitudeSpread = 0.2;
// A wave centre drifts at this share of its phase speed.
constexpr double kDrift = 0.1;
} // namespace

// ---------------------------------------------------------------- WanderingPoint2D

WanderingPoint2D::WanderingPoint2D(const Vector2D& start, const Vector2D& velocity)
    : m_start(start), m_current(start), m_velocity(velocity)
{
}

WanderingPoint2D::WanderingPoint2D()
{
    // The draws go into named locals because C++ leaves the order of argument evaluation open, and
    // one seed must give one point.
    const double a = Math::Rand(), b = Math::Rand();
    m_start = Vector2D(b, a);
    const double c = Math::Rand(), d = Math::Rand();
    m_velocity = Vector2D(d, c);
    m_current = m_start;
}

// Folds with period 2: -0.25 gives 0.25, 1.3 gives |0.3 - 1| = 0.7 and 2.4 gives |1.4 - 1| = 0.4,
// so the point turns back at the sides without a jump.
void WanderingPoint2D::clip_number(double& x)
{
    x = std::fabs(x);
    if (x > 1.0)
        x = std::fabs(std::fmod(x - 1.0, 2.0) - 1.0);
}

const Vector2D& WanderingPoint2D::pos_at_time(double t)
{
    // A new point has time 0 and its start as current position, so a first request for time 0 is
    // answered here.
    if (t == m_time)
        return m_current;
    m_time = t;
    double x = m_start.x + t * m_velocity.x, y = m_start.y + t * m_velocity.y;
    clip_number(x);
    clip_number(y);
    m_current = Vector2D(x, y);
    return m_current;
}

void WanderingPoint2D::save(opstream& os) const
{
    os.writeByte(kRipplesVersion);
    os << m_start << m_velocity;
}

void WanderingPoint2D::load(ipstream& is)
{
    is.readByte();
    is >> m_start >> m_velocity;
    is.check();
    const double k = GSUSInfo::InputScale();
    m_start *= k;
    m_velocity *= k;
}

// ---------------------------------------------------------------- CircularWave2D

CircularWave2D::CircularWave2D() = default;

CircularWave2D::CircularWave2D(const WanderingPoint2D& centre, double length, double velocity,
                               double amplitude)
    : m_center(centre), m_length(float(length)), m_velocity(float(velocity)),
      m_amplitude(float(amplitude))
{
    validate();
}

void CircularWave2D::validate()
{
    // With the amplitude at most 1, sin φ · amplitude + 1 stays within 0 to 2 and the halved
    // height within 0 to 1.
    m_amplitude = std::min(std::fabs(m_amplitude), 1.0f);
}

void CircularWave2D::set_amplitude(double amplitude)
{
    m_amplitude = float(amplitude);
    validate();
}

double CircularWave2D::phase(const Vector2D& p, double t, Vector2D& towards)
{
    towards = m_center.pos_at_time(t) - p;
    return 2.0 * M_PI * Vector2D::norm(towards) / m_length - m_velocity * t;
}

double CircularWave2D::wave_at(const Vector2D& p, double t)
{
    Vector2D D;
    return (std::sin(phase(p, t, D)) * m_amplitude + 1.0) * 0.5;
}

Vector2D CircularWave2D::gradient_at(const Vector2D& p, double t)
{
    Vector2D D;
    const double c = std::cos(phase(p, t, D)) * m_amplitude;
    // The factor 2π/length of a true derivative is left out, so the slope is no longer than the
    // amplitude. Where cos φ is positive the height rises away from the centre, so the vector
    // points downhill.
    return Vector2D::uni(D) * c;
}

void CircularWave2D::save(opstream& os) const
{
    os.writeByte(kRipplesVersion);
    m_center.save(os);
    os << m_length << m_velocity << m_amplitude;
}

void CircularWave2D::load(ipstream& is)
{
    is.readByte();
    m_center.load(is);
    is >> m_length >> m_velocity >> m_amplitude;
    is.check();
    const double k = GSUSInfo::InputScale();
    m_length = float(m_length * k);
    m_velocity = float(m_velocity * k);
    m_amplitude = float(m_amplitude * k);
}

// ---------------------------------------------------------------- Ripples

Ripples::Ripples(int count, double length, double velocity, long seed)
    : m_seed(seed), m_length(length), m_velocity(velocity)
{
    Math::SetRand(seed);
    m_waves.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        // Seven draws a wave: three here, four in the centre's constructor. Changing their number
        // or order changes the field a seed stands for.
        const double r1 = Math::Rand(), r2 = Math::Rand(), r3 = Math::Rand();
        WanderingPoint2D centre;
        // For velocity 0.4 and length 0.004 the middle speed is 0.0016, and v lies between 0.00144
        // and 0.00176.
        const double v = velocity * length * (1.0 + kSpeedSpread * (r2 - 0.5));
        centre.set_velocity(centre.get_velocity() * (kDrift * v));
        m_waves.emplace_back(centre, length * (1.0 + kLengthSpread * (r1 - 0.5)), v,
                             1.0 - kAmplitudeSpread * r3);
    }
}

Ripples::~Ripples() = default;

double Ripples::wave_at(const Vector2D& p, double t)
{
    if (m_waves.empty())
        return 0.0;
    double sum = 0.0;
    for (CircularWave2D& w : m_waves)
        sum += w.wave_at(p, t);
    return sum / double(m_waves.size());
}

Vector2D Ripples::gradient_at(const Vector2D& p, double t)
{
    if (m_waves.empty())
        return Vector2D(0, 0);
    Vector2D sum(0, 0);
    for (CircularWave2D& w : m_waves)
        sum += w.gradient_at(p, t);
    return sum / double(m_waves.size());
}

void Ripples::save(opstream& os) const
{
    os.writeByte(kRipplesVersion);
    os.writeDWord(uint32_t(m_waves.size()));
    for (const CircularWave2D& w : m_waves)
        w.save(os);
}

void Ripples::load(ipstream& is)
{
    is.readByte();
    const auto count = int32_t(is.readDWord());
    is.check();
    if (count < 0)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    // No room is reserved from the stored count: a large count with little behind it ends at the
    // first load that fails.
    for (int32_t i = 0; i < count; ++i)
    {
        CircularWave2D wave;
        wave.load(is); // a stream cut short throws here
        m_waves.push_back(wave);
    }
}
