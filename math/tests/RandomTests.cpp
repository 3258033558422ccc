// The global generator: first values from the recurrence worked out
// independently ((843314861 x + 453816693) mod 2^31 in exact integers).
#include "math/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace
{
// Drawn while the test program loads, on the thread that loaded the library.
const long gFirstDrawOfLoadingThread = Math::LRand();
} // namespace

TEST(GlobalRandom, FirstValuesOfSeeds)
{
    struct Seq
    {
        long seed;
        long v[4];
    };
    const Seq seqs[] = {
        {1, {1297131554, 17103983, 1426780792, 2111429773}},
        {0, {453816693, 1623591814, 474883, 709372028}},
        {23011965, {1681006062, 1257742155, 236349732, 900093641}},
        {-1, {1757985480, 1082595997, 721652622, 1454797931}},
        {-123456789, {611445828, 1390326633, 309187946, 689423895}},
    };
    for (const Seq& s : seqs)
    {
        SCOPED_TRACE(s.seed);
        Math::SetRand(s.seed);
        for (long v : s.v)
            EXPECT_EQ(Math::LRand(), v);
        EXPECT_EQ(Math::RandomStep(s.seed), s.v[0]);
    }
    // The first value after seed 1 is multiplier + increment.
    EXPECT_EQ(Math::RandomStep(1), 843314861L + 453816693L);
}

TEST(GlobalRandom, DoublesAndGauss)
{
    Math::SetRand(1);
    EXPECT_EQ(Math::Rand(), 1297131554 * std::ldexp(1.0, -31));
    EXPECT_EQ(Math::Rand(3.0), (2.0 * 17103983 * std::ldexp(1.0, -31) - 1.0) * 3.0);
    Math::SetRand(5);
    Math::Rand(0.0);
    EXPECT_EQ(Math::Rand(0.0), 0.0);
    Math::SetRand(7);
    EXPECT_NEAR(Math::Gauss(), -0.28280299701601136, 1e-15);
}

TEST(GlobalRandom, RecurrenceStaysInRange)
{
    long x = -2147483647L - 1;
    for (int i = 0; i < 100000; ++i)
    {
        x = Math::RandomStep(x);
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 2147483648L);
    }
}

TEST(GlobalRandom, EachThreadHasItsOwnState)
{
    EXPECT_EQ(gFirstDrawOfLoadingThread, 1297131554); // loading thread starts at 1

    long fresh = -1;
    std::thread([&] { fresh = Math::LRand(); }).join();
    EXPECT_EQ(fresh, 453816693); // other threads start at 0

    // Two threads with the same seed draw the same sequence, untouched by
    // the main thread's draws in between.
    Math::SetRand(99);
    long a[3], b[3];
    std::thread ta(
        [&]
        {
            Math::SetRand(23011965);
            for (long& v : a)
                v = Math::LRand();
        });
    std::thread tb(
        [&]
        {
            Math::SetRand(23011965);
            for (long& v : b)
                v = Math::LRand();
        });
    for (int i = 0; i < 1000; ++i)
        Math::LRand();
    ta.join();
    tb.join();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a[i], b[i]);
    EXPECT_EQ(a[0], 1681006062);
    Math::SetRand(99);
    long mine = Math::LRand();
    EXPECT_EQ(mine, Math::RandomStep(99));
}

TEST(MathHelpers, ClampedArcCosineAndHermite)
{
    EXPECT_EQ(Math::acos(1.5), 0.0);
    EXPECT_DOUBLE_EQ(Math::acos(-2.0), 3.14159265358979323846);
    EXPECT_DOUBLE_EQ(Math::acos(std::nan("")), 3.14159265358979323846);
    EXPECT_DOUBLE_EQ(Math::acos(0.5), std::acos(0.5));

    EXPECT_EQ(Math::HermitSpline(2.0, 5.0, 1.0, -3.0, 0.0), 2.0);
    EXPECT_EQ(Math::HermitSpline(2.0, 5.0, 1.0, -3.0, 1.0), 5.0);
    // A cubic is reproduced from its end values and slopes:
    // c(t) = t^3 - 2t^2 + 0.5t + 1, c(0) = 1, c(1) = 0.5, c'(0) = 0.5, c'(1) = -0.5.
    for (double t : {0.2, 0.5, 0.9})
        EXPECT_NEAR(Math::HermitSpline(1.0, 0.5, 0.5, -0.5, t), t * t * t - 2 * t * t + 0.5 * t + 1,
                    1e-14);
}

TEST(MathHelpers, FloorAndCeilAreTheLibrarysBitForBit)
{
    // Known values and their signs, the ends of the integers' range, and
    // a sweep of every scale the rasteriser's coordinates take.
    const auto bits = [](double v)
    {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double edge = 4503599627370496.0; // 2^52
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  -0.5,
                                  1.0,
                                  -1.0,
                                  1.5,
                                  -1.5,
                                  2.0 - 1e-16,
                                  -2.0 + 1e-16,
                                  std::nextafter(0.0, 1.0),
                                  std::nextafter(0.0, -1.0),
                                  std::nextafter(1.0, 0.0),
                                  std::nextafter(-1.0, 0.0),
                                  edge,
                                  -edge,
                                  std::nextafter(edge, 0.0),
                                  -std::nextafter(edge, 0.0),
                                  edge + 1.0,
                                  1e300,
                                  -1e300,
                                  9.3e18,
                                  -9.3e18,
                                  inf,
                                  -inf};
    Math::SetRand(77);
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::ldexp(Math::Rand(1.0), int(Math::LRand() % 120) - 60));
    for (double v : values)
    {
        SCOPED_TRACE(v);
        EXPECT_EQ(bits(Math::Floor(v)), bits(std::floor(v)));
        EXPECT_EQ(bits(Math::Ceil(v)), bits(std::ceil(v)));
    }
    EXPECT_TRUE(std::isnan(Math::Floor(std::nan(""))));
    EXPECT_TRUE(std::isnan(Math::Ceil(-std::nan(""))));
}
