// Persistent random generators. Scenes are rebuilt from their seeds, so
// the sequences are exact: every generator here steps the recurrence
// x' = (843314861 x + 453816693) mod 2^31 of Math::RandomStep.
#pragma once

#include "base/GObject.h"

#include <cstdint>

/// The generator of whole numbers: a current state and the seed it resets to.
class Random_Long : public GStreamable
{
public:
    static constexpr long MagicNumber = 23011965;      // the default seed everywhere
    static constexpr long M2 = 1073741824;             // 2^30
    static constexpr double S = 4.656612873077393e-10; // 2^-31: maps a state to [0, 1)

    /// current = seed = the argument.
    Random_Long(long seed = MagicNumber);
    Random_Long(const Random_Long& other);
    Random_Long& operator=(const Random_Long& other);
    ~Random_Long() override;

    void do_next();
    /// do_next, then the new state (0 .. 2^31 - 1).
    long get_next();
    long current() const { return m_current; }
    void reset() { m_current = m_seed; }
    long get_seed() const { return m_seed; }

    /// Version byte 0, seed, current (32 bits each).
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    int32_t m_current;
    int32_t m_seed;
};

/// A generator of doubles; derived classes give the distribution.
class Random_Number : public GStreamable
{
public:
    Random_Number() = default;
    Random_Number(const Random_Number&) = default;
    Random_Number& operator=(const Random_Number&) = default;
    ~Random_Number() override;

    virtual void reset();
    virtual double current() const;
    virtual void do_next();
    /// do_next, then current.
    double get_next()
    {
        do_next();
        return current();
    }

    G_DECLARE_META()
};

/// Uniform doubles in [min, max).
class RangeRandom : public Random_Number
{
public:
    /// The embedded generator starts at the seed itself (not advanced).
    RangeRandom(long seed = Random_Long::MagicNumber, double min = 0.0, double max = 1.0);
    RangeRandom(const RangeRandom& other);
    RangeRandom& operator=(const RangeRandom& other);
    ~RangeRandom() override;

    void reset() override;
    /// state * (max - min) * 2^-31 + min.
    double current() const override;
    void do_next() override;

    const Random_Long& generator() const { return m_random; }
    double get_min() const { return m_min; }

    /// Version byte 0, the embedded generator as an embedded object, min,
    /// scale.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    Random_Long m_random;
    double m_min;
    double m_scale;
};

/// Normal deviates of deviation sigma, one Box-Muller value per step.
class GaussRandom : public Random_Number
{
public:
    GaussRandom(long seed = Random_Long::MagicNumber, double sigma = 1.0);
    GaussRandom(const GaussRandom& other);
    GaussRandom& operator=(const GaussRandom& other);
    ~GaussRandom() override;

    /// The state back to the seed; the seed is the first uniform variate
    /// (for a seed <= 0 the first step of the recurrence is), then one step.
    void reset() override;
    double current() const override;
    /// Two steps: the first gives the uniform variate, the second the angle.
    void do_next() override;

    const Random_Long& generator() const { return m_random; }
    double get_sigma() const { return m_sigma; }

    /// Version byte 0, the embedded generator as an embedded object, sigma, u.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    Random_Long m_random;
    double m_sigma;
    double m_u;
};
