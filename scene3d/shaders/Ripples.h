// Fields of wandering circular waves: each wave's centre drifts on a
// straight line and bounces off the sides of the unit square, its phase
// runs outwards with time. A field is built from a seed, so every renderer
// (each keeps its own in its local storage) and every frame sees the same
// waves. The ripples shader bends normals by the field's slope; the wind of
// plants and grass samples it as well.
//
// `Ripples` is a seeded field of `CircularWave2D`s whose centres (`WanderingPoint2D`) drift and
// bounce in the unit square; building one reseeds the thread's generator, so one seed gives one
// field anywhere.
#pragma once

#include "math/Vector2D.h"
#include "render/GRenderer.h"

#include <vector>

class ipstream;
class opstream;

/// A point moving at constant velocity, folded back into the unit square.
class WanderingPoint2D
{
public:
    WanderingPoint2D(const Vector2D& start, const Vector2D& velocity);
    /// Start (second draw, first draw) and velocity (fourth draw, third
    /// draw) from the calling thread's generator, each in [0, 1).
    WanderingPoint2D();

    const Vector2D& get_start() const { return m_start; }
    void set_start(const Vector2D& start) { m_start = start; }
    const Vector2D& get_velocity() const { return m_velocity; }
    void set_velocity(const Vector2D& velocity) { m_velocity = velocity; }
    const Vector2D& current_pos() const { return m_current; }

    /// The position at time t (kept for the next call at the same time).
    const Vector2D& pos_at_time(double t);

    /// Byte 0, start, velocity.
    void save(opstream& os) const;
    /// The start and velocity, scaled by the input unit scale; the current
    /// position and time stay.
    void load(ipstream& is);

protected:
    /// |x|, then mirrored repetition above 1.
    static void clip_number(double& x);

private:
    Vector2D m_start;
    Vector2D m_current;
    Vector2D m_velocity;
    double m_time = 0.0;
};

/// A circular wave around a wandering centre.
class CircularWave2D
{
public:
    /// A random centre; length 0.01, velocity 0.01, amplitude 1.
    CircularWave2D();
    /// The amplitude is kept as min(|amplitude|, 1).
    CircularWave2D(const WanderingPoint2D& centre, double length, double velocity,
                   double amplitude);
    CircularWave2D(const CircularWave2D&) = default;
    CircularWave2D& operator=(const CircularWave2D&) = default;
    virtual ~CircularWave2D() = default;

    virtual WanderingPoint2D& get_center() { return m_center; }
    void set_center(const WanderingPoint2D& centre) { m_center = centre; }
    float get_length() const { return m_length; }
    float get_velocity() const { return m_velocity; }
    float get_amplitude() const { return m_amplitude; }
    void set_length(double length) { m_length = float(length); }
    void set_velocity(double velocity) { m_velocity = float(velocity); }
    void set_amplitude(double amplitude);

    /// (sin φ · amplitude + 1) / 2 with φ = 2π·|c − p|/length − velocity·t.
    double wave_at(const Vector2D& p, double t);
    /// cos φ · amplitude towards the centre.
    Vector2D gradient_at(const Vector2D& p, double t);

    /// Byte 0, the centre, length, velocity, amplitude (floats).
    void save(opstream& os) const;
    /// The same, each float scaled by the input unit scale.
    void load(ipstream& is);

protected:
    void validate();

private:
    double phase(const Vector2D& p, double t, Vector2D& towards);

    WanderingPoint2D m_center;
    float m_length = 0.01f;
    float m_velocity = 0.01f;
    float m_amplitude = 1.0f;
};

/// A seeded set of circular waves; a renderer may own one.
class Ripples : public GRendererLocalStorageItem
{
public:
    Ripples() = default;
    /// Reseeds the calling thread's generator and draws `count` waves of
    /// lengths in [0.75·L, 1.25·L), phase speeds in [0.9·V·L, 1.1·V·L) and
    /// amplitudes in (0.8, 1].
    Ripples(int count, double length, double velocity, long seed);
    ~Ripples() override;

    /// The mean of the waves' heights; 0 without waves.
    double wave_at(const Vector2D& p, double t);
    /// The mean of the waves' slopes; (0, 0) without waves.
    Vector2D gradient_at(const Vector2D& p, double t);

    int get_count() const { return int(m_waves.size()); }
    long get_seed() const { return m_seed; }

    /// Byte 0, the count (32 bits), each wave.
    void save(opstream& os) const;
    /// Adds the stored waves (each made random, then loaded) to a field that
    /// holds none yet; a negative count or a stream cut short is refused.
    void load(ipstream& is);

    /// The default seed of fields.
    static constexpr long DefaultSeed = 21071963;
    /// The most sources a stored wind field may ask for; a record asking for
    /// more (or fewer than none) is refused.
    static constexpr int MostStoredSources = 4096;
    static bool StoredSourcesValid(int count) { return count >= 0 && count <= MostStoredSources; }

protected:
    CircularWave2D& source_at(int i) { return m_waves[size_t(i)]; }

private:
    long m_seed = DefaultSeed;
    double m_length = 0.0;
    double m_velocity = 0.0;
    std::vector<CircularWave2D> m_waves;
};
