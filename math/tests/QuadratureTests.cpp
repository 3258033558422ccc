// Quanc8 and Zeroin on integrals and roots with closed forms.
#include "math/Quadrature.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const double kQuadraturePi = 3.14159265358979323846;
// Shared by the functions that count their calls. Nothing resets it on its own, so a test must set
// it to zero before the call it measures.
int gCalls = 0;

double square(double x)
{
    ++gCalls;
    return x * x;
}
double sine(double x)
{
    return std::sin(x);
}
double root(double x)
{
    return std::sqrt(x);
}
double lorentz(double x)
{
    return 1.0 / (1.0 + x * x);
}
double gauss(double x)
{
    return std::exp(-x * x);
}
double step(double x)
{
    // One third has no finite binary fraction, so repeated halving of the interval from 0 to 1
    // never puts a division point on the jump.
    return x < 1.0 / 3.0 ? 0.0 : 1.0;
}

struct Case
{
    double (*f)(double);
    double a, b, exact;
};
} // namespace

TEST(Quanc8, IntegralsWithClosedForms)
{
    // The second case swaps the limits of the first, which must turn the sign of the result.
    const Case cases[] = {
        {square, 0.0, 1.0, 1.0 / 3.0},
        {square, 1.0, 0.0, -1.0 / 3.0},
        {sine, 0.0, kQuadraturePi, 2.0},
        {root, 0.0, 1.0, 2.0 / 3.0},
        {lorentz, 0.0, 1.0, kQuadraturePi / 4.0},
        {gauss, -6.0, 6.0, std::sqrt(kQuadraturePi)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.exact);
        // The outputs start at -1, a value no check below accepts, so an output left unwritten is
        // noticed.
        double errest = -1, flag = -1;
        int nofun = -1;
        double r = Quanc8(c.f, c.a, c.b, 1e-10, 1e-10, &errest, &flag, &nofun);
        EXPECT_NEAR(r, c.exact, 1e-9);
        EXPECT_EQ(flag, 0.0);
        EXPECT_GE(errest, 0.0);
        EXPECT_LT(errest, 1e-8);
        EXPECT_GE(nofun, 33);
        EXPECT_LE(nofun, 5000);
    }
}

TEST(Quanc8, PolynomialTakesTwoLevelsAndThirtyThreeCalls)
{
    double errest = -1, flag = -1;
    int nofun = -1;
    gCalls = 0;
    double r = Quanc8(square, 0.0, 1.0, 1e-10, 1e-10, &errest, &flag, &nofun);
    EXPECT_NEAR(r, 1.0 / 3.0, 1e-15);
    // The interval is always split once: 17 points on the whole and 8 new ones in each half make
    // 33. The rule is exact for a square, so only rounding error remains and no further split is
    // needed.
    EXPECT_EQ(nofun, 33);
    EXPECT_EQ(gCalls, 33);
    EXPECT_EQ(flag, 0.0);
    EXPECT_LT(errest, 1e-15);
}

TEST(Quanc8, EmptyIntervalCallsNothing)
{
    double errest = -1, flag = -1;
    int nofun = -1;
    gCalls = 0;
    // Equal limits return zero before the function is called, but all three outputs are still
    // written.
    EXPECT_EQ(Quanc8(square, 2.0, 2.0, 1e-10, 1e-10, &errest, &flag, &nofun), 0.0);
    EXPECT_EQ(nofun, 0);
    EXPECT_EQ(gCalls, 0);
    EXPECT_EQ(errest, 0.0);
    EXPECT_EQ(flag, 0.0);
}

TEST(Quanc8, UnattainableToleranceRaisesTheFlag)
{
    // A jump at 1/3 never converges to a zero tolerance: the interval
    // holding it is accepted at the finest level and counted in flag.
    double errest, flag;
    int nofun;
    double r = Quanc8(step, 0.0, 1.0, 0.0, 0.0, &errest, &flag, &nofun);
    EXPECT_GE(flag, 1.0);
    EXPECT_NEAR(r, 2.0 / 3.0, 1e-6);
    EXPECT_LE(nofun, 5000);
}

namespace
{
double twoRoot(double x)
{
    ++gCalls;
    return x * x - 2.0;
}
double cosFix(double x)
{
    return std::cos(x) - x;
}
double expTwo(double x)
{
    return std::exp(x) - 2.0;
}
double linear(double x)
{
    ++gCalls;
    return x - 2.0;
}
double cubic(double x)
{
    // The second factor has no real root, so 0.3 is the only sign change in the wide bracket.
    return (x - 0.3) * (x * x + 1.0);
}
} // namespace

TEST(Zeroin, RootsWithClosedForms)
{
    // The function must have opposite signs at the two ends, here -1 and 2; which end is named
    // first does not matter.
    EXPECT_NEAR(Zeroin(1.0, 2.0, twoRoot, 1e-10), std::sqrt(2.0), 1e-10);
    EXPECT_NEAR(Zeroin(2.0, 1.0, twoRoot, 1e-10), std::sqrt(2.0), 1e-10);
    EXPECT_NEAR(Zeroin(0.0, 3.0, expTwo, 1e-12), std::log(2.0), 1e-12);
    EXPECT_NEAR(Zeroin(-5.0, 5.0, cubic, 1e-12), 0.3, 1e-12);
    // The fixed point of cos, 0.7390851332151607 (the Dottie number).
    EXPECT_NEAR(Zeroin(0.0, 1.0, cosFix, 1e-14), 0.7390851332151607, 1e-14);
    // A coarse tolerance is honoured as in the focus filter's use.
    EXPECT_NEAR(Zeroin(1.0, 1000000.0, linear, 1.0), 2.0, 1.0);
}

TEST(Zeroin, ExactZeroAtTheEndStopsAtOnce)
{
    gCalls = 0;
    EXPECT_EQ(Zeroin(0.0, 2.0, linear, 1e-10), 2.0);
    // The two calls are those at the ends; the zero found at 2 leaves nothing to search.
    EXPECT_EQ(gCalls, 2);
}
