#include "math/Random.h"

#include "math/Math.h"
#include "math/MathModule.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <cmath>

namespace
{
const double kTwoToMinus31 = 4.656612873077393e-10;
const double kAngleFactor = 2.9258361585343192e-9; // 2 pi / 2^31

GRTTIObject* buildRandomLong()
{
    return new Random_Long(Random_Long::MagicNumber);
}
GRTTIObject* buildRangeRandom()
{
    return new RangeRandom(Random_Long::MagicNumber, 0.0, 1.0);
}
GRTTIObject* buildGaussRandom()
{
    return new GaussRandom(Random_Long::MagicNumber, 1.0);
}
} // namespace

G_IMPLEMENT_META_BUILDER(Random_Long, GStreamable, &g_hMathModule, &buildRandomLong)
G_IMPLEMENT_ABSTRACT_META(Random_Number, GStreamable, &g_hMathModule)
G_IMPLEMENT_META_BUILDER(RangeRandom, Random_Number, &g_hMathModule, &buildRangeRandom)
G_IMPLEMENT_META_BUILDER(GaussRandom, Random_Number, &g_hMathModule, &buildGaussRandom)

// --- Random_Long ------------------------------------------------------------------

Random_Long::Random_Long(long seed) : m_current(int32_t(seed)), m_seed(int32_t(seed)) {}

Random_Long::Random_Long(const Random_Long& other)
    : GStreamable(other), m_current(other.m_current), m_seed(other.m_seed)
{
}

Random_Long& Random_Long::operator=(const Random_Long& other)
{
    GStreamable::operator=(other);
    m_current = other.m_current;
    m_seed = other.m_seed;
    return *this;
}

Random_Long::~Random_Long() = default;

void Random_Long::do_next()
{
    m_current = int32_t(Math::RandomStep(m_current));
}

long Random_Long::get_next()
{
    do_next();
    return m_current;
}

void Random_Long::write(opstream& os)
{
    os.writeByte(0);
    os.writeDWord(uint32_t(m_seed));
    os.writeDWord(uint32_t(m_current));
}

void Random_Long::read(ipstream& is)
{
    is.readByte(); // version, not checked
    int32_t seed = int32_t(is.readDWord());
    int32_t current = int32_t(is.readDWord());
    is.check();
    m_seed = seed;
    m_current = current;
}

// --- Random_Number ----------------------------------------------------------------

Random_Number::~Random_Number() = default;

void Random_Number::reset() {}

double Random_Number::current() const
{
    return 0.0;
}

void Random_Number::do_next() {}

// --- RangeRandom ------------------------------------------------------------------

RangeRandom::RangeRandom(long seed, double min, double max)
    : m_random(seed), m_min(min), m_scale((max - min) * kTwoToMinus31)
{
}

RangeRandom::RangeRandom(const RangeRandom& other)
    : Random_Number(other), m_random(other.m_random), m_min(other.m_min), m_scale(other.m_scale)
{
}

RangeRandom& RangeRandom::operator=(const RangeRandom& other)
{
    Random_Number::operator=(other);
    m_random = other.m_random;
    m_min = other.m_min;
    m_scale = other.m_scale;
    return *this;
}

RangeRandom::~RangeRandom() = default;

void RangeRandom::reset()
{
    m_random.reset();
}

double RangeRandom::current() const
{
    return double(m_random.current()) * m_scale + m_min;
}

void RangeRandom::do_next()
{
    m_random.do_next();
}

void RangeRandom::write(opstream& os)
{
    os.writeByte(0);
    os.writeStreamable(&m_random);
    os << m_min << m_scale;
}

void RangeRandom::read(ipstream& is)
{
    is.readByte(); // version, not checked
    Random_Long random;
    is.readStreamable(&random);
    double min = 0, scale = 0;
    is >> min >> scale;
    is.check();
    m_random = random;
    m_min = min;
    m_scale = scale;
}

// --- GaussRandom ------------------------------------------------------------------

GaussRandom::GaussRandom(long seed, double sigma) : m_random(seed), m_sigma(sigma), m_u(0.0)
{
    reset();
}

GaussRandom::GaussRandom(const GaussRandom& other)
    : Random_Number(other), m_random(other.m_random), m_sigma(other.m_sigma), m_u(other.m_u)
{
}

GaussRandom& GaussRandom::operator=(const GaussRandom& other)
{
    Random_Number::operator=(other);
    m_random = other.m_random;
    m_sigma = other.m_sigma;
    m_u = other.m_u;
    return *this;
}

GaussRandom::~GaussRandom() = default;

void GaussRandom::reset()
{
    m_random.reset();
    if (m_random.current() > 0)
        m_u = double(m_random.current()) * kTwoToMinus31;
    else
    {
        // A seed of 0 or less is no variate in (0, 1): take the first step's.
        m_random.do_next();
        m_u = double(m_random.current()) * kTwoToMinus31;
    }
    m_random.do_next();
}

void GaussRandom::do_next()
{
    m_random.do_next();
    m_u = double(m_random.current()) * kTwoToMinus31;
    m_random.do_next();
}

double GaussRandom::current() const
{
    // The state 0 (once a period) would give an infinite radius: half the
    // smallest step stands in for it.
    double u = m_u > 0.0 ? m_u : 0.5 * kTwoToMinus31;
    return std::sqrt(-2.0 * std::log(u)) * std::cos(double(m_random.current()) * kAngleFactor) *
           m_sigma;
}

void GaussRandom::write(opstream& os)
{
    os.writeByte(0);
    os.writeStreamable(&m_random);
    os << m_sigma << m_u;
}

void GaussRandom::read(ipstream& is)
{
    is.readByte(); // version, not checked
    Random_Long random;
    is.readStreamable(&random);
    double sigma = 0, u = 0;
    is >> sigma >> u;
    is.check();
    m_random = random;
    m_sigma = sigma;
    m_u = u;
}
