/*
 * Steps an integer state kept per thread and derives the random values from it: Rand scales LRand,
 * and the ranged Rand and Gauss draw from Rand. The arc cosine and the Hermite curve depend on
 * their arguments alone.
 */
#include "math/Math.h"
#include "math/GeometryInternal.h"

#include <cmath>
#include <cstdint>
#include <thread>

namespace
{
// The thread that loads the library starts its generator at 1, the others
// at 0.
const std::thread::id gLoadingThread = std::this_thread::get_id();

int32_t& threadState()
{
    thread_local int32_t state = std::this_thread::get_id() == gLoadingThread ? 1 : 0;
    return state;
}

const double kTwoToMinus31 = 4.656612873077393e-10;
using mrv_geometry::kPi;
} // namespace

long Math::RandomStep(long x)
{
    // p = 843314861 x in 32 bits; fold it below 2^31 - 453816693, add.
    int32_t p = int32_t(uint32_t(843314861u) * uint32_t(int32_t(x)));
    // For p = 1693666956 the fold gives -453816692 and the sum is 1; for 1693666955 the sum wraps
    // to -2^31 and the second fold gives 0.
    if (p > 1693666955)
        p = int32_t(uint32_t(p) - 0x80000000u);
    int32_t s = int32_t(uint32_t(p) + 453816693u);
    if (s < 0)
        s = int32_t(uint32_t(s) + 0x80000000u);
    return s;
}

void Math::SetRand(long seed)
{
    threadState() = int32_t(seed);
}

long Math::LRand()
{
    int32_t& state = threadState();
    state = int32_t(RandomStep(state));
    return state;
}

double Math::Rand()
{
    return double(LRand()) * kTwoToMinus31;
}

double Math::Rand(double x)
{
    return (2.0 * Rand() - 1.0) * x;
}

double Math::Gauss()
{
    // Separate statements fix the order of the two draws; within one expression it would be
    // unspecified.
    double r1 = Rand();
    double r2 = Rand();
    return std::sqrt(-2.0 * std::log(r1)) * std::cos(2.0 * kPi * r2);
}

double Math::acos(double x)
{
    if (x <= -1.0 || std::isnan(x))
        return kPi;
    if (x >= 1.0)
        return 0.0;
    return std::acos(x);
}

double Math::HermitSpline(double p0, double p1, double t0, double t1, double t)
{
    // With p0 = 0, p1 = 1, t0 = 1, t1 = 0 and t = 0.5 the result is 0.5 + 0.125 = 0.625.
    double u = 1.0 - t;
    return (1.0 + 2.0 * t) * u * u * p0 + t * t * (3.0 - 2.0 * t) * p1 +
           t * u * (t0 - (t0 + t1) * t);
}
