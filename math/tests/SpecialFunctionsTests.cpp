// Special functions against published table values (Abramowitz and Stegun,
// tables 9.1, 9.8, 7.1) and closed forms; transforms against their sums.
#include "math/SpecialFunctions.h"

#include "base/GException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sf = SpecialFunctions;

namespace
{
const double kFunctionsPi = 3.14159265358979323846;

// One line of either table: v0 and v1 are the orders 0 and 1 of J or I, w0 and w1 those of Y or K.
struct Row
{
    double x, v0, v1, w0, w1;
};
} // namespace

TEST(BesselFunctions, JandYOfOrderZeroAndOneMatchTables)
{
    // x, J0, J1, Y0, Y1 (A&S table 9.1)
    const Row rows[] = {
        {0.5, 0.9384698072, 0.2422684577, -0.4445187335, -1.4714723927},
        {1.0, 0.7651976866, 0.4400505857, 0.0882569642, -0.7812128213},
        {2.0, 0.2238907791, 0.5767248078, 0.5103756726, -0.1070324315},
        {5.0, -0.1775967713, -0.3275791376, -0.3085176252, 0.1478631434},
        {10.0, -0.2459357645, 0.0434727462, 0.0556711673, 0.2490154242},
        {20.0, 0.1670246643, 0.0668331242, 0.0626405968, -0.1655116144},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.x);
        EXPECT_NEAR(sf::J0(r.x), r.v0, 1e-7);
        EXPECT_NEAR(sf::J1(r.x), r.v1, 1e-7);
        EXPECT_NEAR(sf::Y0(r.x), r.w0, 1e-7);
        EXPECT_NEAR(sf::Y1(r.x), r.w1, 1e-7);
        EXPECT_DOUBLE_EQ(sf::J0(-r.x), sf::J0(r.x));
        EXPECT_DOUBLE_EQ(sf::J1(-r.x), -sf::J1(r.x));
    }
    EXPECT_NEAR(sf::J0(0.0), 1.0, 1e-8);
    EXPECT_EQ(sf::J1(0.0), 0.0);
}

TEST(BesselFunctions, IandKOfOrderZeroAndOneMatchTables)
{
    // x, I0, I1, K0, K1 (A&S table 9.8)
    const Row rows[] = {
        {0.5, 1.0634833707, 0.2578943054, 0.9244190712, 1.6564411200},
        {1.0, 1.2660658778, 0.5651591040, 0.4210244382, 0.6019072302},
        {2.0, 2.2795853023, 1.5906368546, 0.1138938727, 0.1398658818},
        {5.0, 27.239871824, 24.335642142, 0.0036910983, 0.0040446134},
        {10.0, 2815.7166285, 2670.9883037, 1.7780062316e-5, 1.8648773454e-5},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.x);
        // Relative tolerances, as the values run from 1.8e-5 to 2815 and no single absolute one
        // would suit both ends.
        EXPECT_NEAR(sf::I0(r.x), r.v0, 2e-7 * r.v0);
        EXPECT_NEAR(sf::I1(r.x), r.v1, 2e-7 * r.v1);
        EXPECT_NEAR(sf::K0(r.x), r.w0, 2e-7 * r.w0);
        EXPECT_NEAR(sf::K1(r.x), r.w1, 2e-7 * r.w1);
        EXPECT_DOUBLE_EQ(sf::I1(-r.x), -sf::I1(r.x));
    }
    EXPECT_EQ(sf::I0(0.0), 1.0);
}

TEST(BesselFunctions, IntegerOrders)
{
    // Here the order is above the argument, where J falls quickly and the upward recurrence from
    // J0 and J1 loses its digits; J(2, 10) below is a case where going upward is stable.
    EXPECT_NEAR(sf::J(5, 1.0), 2.4975773021e-4, 1e-10);
    EXPECT_NEAR(sf::J(2, 10.0), 0.2546303137, 1e-7);
    EXPECT_NEAR(sf::J(3, 2.5), 0.2166003910, 1e-7);
    EXPECT_EQ(sf::J(3, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(sf::J(3, -2.5), -sf::J(3, 2.5));
    EXPECT_DOUBLE_EQ(sf::J(4, -2.5), sf::J(4, 2.5));
    EXPECT_NEAR(sf::Y(2, 1.0), -1.6506826068, 1e-7);
    EXPECT_NEAR(sf::Y(5, 10.0), 0.1354030477, 1e-7);
    EXPECT_NEAR(sf::I(2, 1.0), 0.1357476698, 1e-7);
    EXPECT_NEAR(sf::I(5, 2.0), 9.8256793231e-3, 1e-8);
    EXPECT_NEAR(sf::I(3, -2.0), -0.2127399592, 1e-7);
    EXPECT_EQ(sf::I(3, 0.0), 0.0);
    EXPECT_NEAR(sf::K(2, 1.0), 1.6248388986, 1e-6);
    EXPECT_NEAR(sf::K(5, 2.0), 9.4310491006, 1e-5);
}

TEST(BesselFunctions, OrdersBelowTwoThrow)
{
    // The order-taking forms start at 2; orders 0 and 1 have functions of their own.
    EXPECT_THROW(sf::J(1, 1.0), GLibraryException);
    EXPECT_THROW(sf::Y(0, 1.0), GLibraryException);
    EXPECT_THROW(sf::I(1, 1.0), GLibraryException);
    EXPECT_THROW(sf::K(-3, 1.0), GLibraryException);
}

TEST(BesselFunctions, FractionalOrdersMatchClosedForms)
{
    for (double x : {0.3, 1.0, 2.0, 7.5})
    {
        SCOPED_TRACE(x);
        double f = std::sqrt(2.0 / (kFunctionsPi * x));
        // sinh is a difference of two exponentials that nearly cancel at small x, so its error is
        // measured against cosh.
        EXPECT_NEAR(sf::In(0.5, x), f * std::sinh(x), 1e-12 * f * std::cosh(x));
        EXPECT_NEAR(sf::In(-0.5, x), f * std::cosh(x), 1e-12 * f * std::cosh(x));
        double k = std::sqrt(kFunctionsPi / (2.0 * x)) * std::exp(-x);
        EXPECT_NEAR(sf::Kn(0.5, x), k, 1e-12 * k);
        // K is even in its order, so both signs share one closed form.
        EXPECT_NEAR(sf::Kn(-0.5, x), k, 1e-12 * k);
    }
    EXPECT_NEAR(sf::In(0.0, 1.0), 1.2660658778, 1e-9);
    EXPECT_NEAR(sf::In(2.5, 3.0), 1.5153394467, 1e-9);
    EXPECT_NEAR(sf::In(-0.3, 1.5), 1.6343877550, 1e-9);
    EXPECT_NEAR(sf::Kn(0.0, 1.0), 0.4210244382, 1e-9);
    EXPECT_NEAR(sf::Kn(0.3, 1.5), 0.2189379547, 1e-9);
    // -0.5 for In and 0.5 for Kn are accepted above; a little past them the functions refuse.
    EXPECT_THROW(sf::In(-0.6, 1.0), GLibraryException);
    EXPECT_THROW(sf::Kn(0.51, 1.0), GLibraryException);
}

TEST(Gamma, MatchesFactorialsAndHalfIntegers)
{
    double factorial = 1.0;
    for (int n = 1; n <= 12; ++n)
    {
        // Gamma(n) is (n - 1)!, so the factor n is multiplied in after the check: at n = 5
        // factorial holds 24.
        EXPECT_NEAR(sf::Gamma(n), factorial, 1e-13 * factorial) << n;
        factorial *= n;
    }
    EXPECT_NEAR(sf::Gamma(0.5), std::sqrt(kFunctionsPi), 1e-14);
    // 3.5 * 2.5 * 1.5 * 0.5 = 105/16 by Gamma(x + 1) = x Gamma(x); going down from 0.5, division
    // by (-0.5)(-1.5) = 0.75 gives the 4/3.
    EXPECT_NEAR(sf::Gamma(4.5), 105.0 / 16.0 * std::sqrt(kFunctionsPi), 1e-12);
    EXPECT_NEAR(sf::Gamma(-1.5), 4.0 / 3.0 * std::sqrt(kFunctionsPi), 1e-13);
}

TEST(ErrorFunction, MatchesTable)
{
    // A&S table 7.1; the rational approximation is good to 1.5e-7.
    EXPECT_NEAR(sf::erf(0.5), 0.5204998778, 1.5e-7);
    EXPECT_NEAR(sf::erf(1.0), 0.8427007929, 1.5e-7);
    EXPECT_NEAR(sf::erf(2.0), 0.9953222650, 1.5e-7);
    EXPECT_NEAR(sf::erf(0.0), 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(sf::erf(-0.7), -sf::erf(0.7));
}

namespace
{
/// exp(-x^2) times the integral of exp(t^2) over 0..x, by Simpson's rule in
/// long double on exp((t - x)(t + x)).
double DawsonBySimpson(double x)
{
    // Simpson's rule needs an even number of intervals; the weights run 1, 4, 2, 4, ..., 2, 4, 1.
    const int n = 40000;
    const long double h = (long double)x / n;
    long double sum = 0;
    for (int i = 0; i <= n; ++i)
    {
        const long double t = h * i;
        // One exponential with an exponent between -x^2 and 0, at most 1 in value, in place of a
        // tiny factor times a huge integral.
        const long double f = std::exp((t - x) * (t + x));
        sum += f * (i == 0 || i == n ? 1 : (i % 2 ? 4 : 2));
    }
    return double(sum * h / 3);
}
} // namespace

TEST(ScaledErrorFunctions, DawsonAgainstTableQuadratureAndLimits)
{
    // A&S table 7.5 and the maximum of the function.
    EXPECT_NEAR(sf::dawson(1.0), 0.5380795069, 1e-10);
    EXPECT_NEAR(sf::dawson(0.9241388730), 0.5410442246, 1e-10);
    EXPECT_NEAR(sf::dawson(2.0), 0.3013403889, 1e-10);
    for (double x : {0.01, 0.15, 0.199, 0.2, 0.37, 0.8, 1.3, 2.6, 3.01, 4.4, 5.0, 7.5, 7.99, 9.0})
        EXPECT_NEAR(sf::dawson(x), DawsonBySimpson(x), 2e-12 * sf::dawson(x)) << x;
    // Odd; 1/(2x) far out, continuous where the methods change.
    EXPECT_DOUBLE_EQ(sf::dawson(-1.7), -sf::dawson(1.7));
    EXPECT_EQ(sf::dawson(0.0), 0.0);
    // At 0.2 the two arguments lie 4e-13 apart and the slope is below 1, so a difference over
    // 1e-12 there can only be a jump between methods.
    for (double x : {0.2, 8.0})
        EXPECT_NEAR(sf::dawson(x * (1 - 1e-12)), sf::dawson(x * (1 + 1e-12)), 1e-12) << x;
    // The next term of the expansion is 1/(2x^2) = 5e-13 relative, just inside the tolerance.
    EXPECT_NEAR(sf::dawson(1e6) * 2e6, 1.0, 1e-12);
    EXPECT_TRUE(std::isnan(sf::dawson(std::nan(""))));
}

TEST(ScaledErrorFunctions, ErfcxAgainstLongDoubleAndLimits)
{
    for (double x : {0.0, 0.06, 0.3, 1.0, 2.5, 6.0, 7.99, 8.0, 12.0, 24.9, 31.0, 80.0, 100.0})
    {
        // Needs a long double with a wider exponent range than double: at x = 100 exp(10000) is
        // far above a double's limit, near exp(709), and erfc(100) far below its smallest value.
        const long double want = std::exp((long double)x * x) * std::erfc((long double)x);
        EXPECT_NEAR(sf::erfcx(x), double(want), 2e-14 * double(want)) << x;
    }
    EXPECT_NEAR(sf::erfcx(-1.0), std::exp(1.0) * std::erfc(-1.0), 1e-14 * 5.0);
    EXPECT_NEAR(sf::erfcx(1e8) * 1e8 * std::sqrt(kFunctionsPi), 1.0, 1e-14);
    // erf differences far out, where erf itself is all ones.
    const double a = 9.0, b = 9.01;
    const double direct = double(std::exp((long double)a * a) *
                                 (std::erfc((long double)a) - std::erfc((long double)b)));
    // exp(a^2) is multiplied into the difference: erfcx(a) keeps its own, and erfcx(b) needs
    // exp(a^2 - b^2) to trade b's factor for a's. erfc(9) is about 4e-37, which 1 - erf(9) in
    // double would lose entirely.
    EXPECT_NEAR(sf::erfcx(a) - std::exp(a * a - b * b) * sf::erfcx(b), direct, 1e-6 * direct);
}

TEST(JacobiFunctions, LimitsPeriodAndIdentities)
{
    for (double u : {-2.0, 0.3, 1.0, 4.0})
    {
        SCOPED_TRACE(u);
        // The second argument is the parameter m, the square of the modulus. At m = 0 the
        // functions are circular, at m = 1 hyperbolic.
        EXPECT_NEAR(sf::sn(u, 0.0), std::sin(u), 1e-15);
        EXPECT_NEAR(sf::cn(u, 0.0), std::cos(u), 1e-15);
        EXPECT_EQ(sf::dn(u, 0.0), 1.0);
        EXPECT_NEAR(sf::sn(u, 1.0), std::tanh(u), 1e-15);
        EXPECT_NEAR(sf::cn(u, 1.0), 1.0 / std::cosh(u), 1e-15);
        EXPECT_NEAR(sf::dn(u, 1.0), 1.0 / std::cosh(u), 1e-15);
    }
    // sn reaches 1 at the quarter period K(1/2) = 1.8540746773013719.
    const double K = 1.8540746773013719;
    EXPECT_NEAR(sf::sn(K, 0.5), 1.0, 1e-12);
    EXPECT_NEAR(sf::cn(K, 0.5), 0.0, 1e-12);
    // Where sn is 1, dn is sqrt(1 - m).
    EXPECT_NEAR(sf::dn(K, 0.5), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(sf::sn(2.0 * K, 0.5), 0.0, 1e-12);
    // sn^2 + cn^2 = 1, dn^2 + m sn^2 = 1 and d sn/du = cn dn.
    for (double m : {0.1, 0.5, 0.9, 0.999999})
        for (double u : {0.25, 1.1, 3.0})
        {
            SCOPED_TRACE(testing::Message() << u << " " << m);
            double s = sf::sn(u, m), c = sf::cn(u, m), d = sf::dn(u, m);
            EXPECT_NEAR(s * s + c * c, 1.0, 1e-13);
            EXPECT_NEAR(d * d + m * s * s, 1.0, 1e-13);
            double h = 1e-5;
            // Central difference: its own error is of the order of h^2 = 1e-10, and rounding adds
            // about 1e-11, both well under 1e-8.
            double slope = (sf::sn(u + h, m) - sf::sn(u - h, m)) / (2.0 * h);
            EXPECT_NEAR(slope, c * d, 1e-8);
        }
    EXPECT_THROW(sf::sn(1.0, 1.5), GLibraryException);
    EXPECT_THROW(sf::cn(1.0, -0.1), GLibraryException);
}

namespace
{
// Reference for fftcos over n + 1 = 2^p + 1 samples, with the two end samples at half weight.
std::vector<double> directCos(int p, double scale, const std::vector<double>& in)
{
    int n = 1 << p;
    std::vector<double> out(n + 1);
    for (int k = 0; k <= n; ++k)
    {
        long double s = in[0] / 2.0L + (k % 2 ? -1 : 1) * in[n] / 2.0L;
        // The cast stands first, so j * k / n is worked in long double and not as an integer
        // division.
        for (int j = 1; j < n; ++j)
            s += in[j] * std::cos((long double)kFunctionsPi * j * k / n);
        out[k] = double(scale * s);
    }
    return out;
}

// The end samples do not enter, since sin(0) and sin(pi k) are 0, and the results at 0 and n stay
// 0.
std::vector<double> directSin(int p, double scale, const std::vector<double>& in)
{
    int n = 1 << p;
    std::vector<double> out(n + 1, 0.0);
    for (int k = 1; k < n; ++k)
    {
        long double s = 0;
        for (int j = 1; j < n; ++j)
            s += in[j] * std::sin((long double)kFunctionsPi * j * k / n);
        out[k] = double(scale * s);
    }
    return out;
}
} // namespace

TEST(Transforms, CosineAndSineMatchDirectSums)
{
    // Large sizes first, then small ones on the kept table, then again
    // after the tables were released.
    for (int round = 0; round < 2; ++round)
    {
        for (int p : {7, 1, 2, 3, 5, 9})
        {
            SCOPED_TRACE(p);
            int n = 1 << p;
            std::vector<double> in(n + 1);
            for (int j = 0; j <= n; ++j)
                in[j] = std::sin(1.7 * j + 0.3) + 0.01 * j * j - 2.0 * (j % 3);
            // -99 marks each slot, so one that the transform leaves unwritten fails the
            // comparison.
            std::vector<double> out(n + 1, -99.0);
            EXPECT_EQ(sf::fftcos(p, 0.75, in.data(), out.data()), n / 2);
            std::vector<double> ref = directCos(p, 0.75, in);
            for (int k = 0; k <= n; ++k)
                EXPECT_NEAR(out[k], ref[k], 1e-11 * n) << k;

            std::vector<double> sout(n + 1, -99.0);
            sf::fftsin(p, 2.0, in.data(), sout.data());
            std::vector<double> sref = directSin(p, 2.0, in);
            for (int k = 0; k <= n; ++k)
                EXPECT_NEAR(sout[k], sref[k], 1e-11 * n) << k;
            EXPECT_EQ(sout[0], 0.0);
            EXPECT_EQ(sout[n], 0.0);

            // In place.
            std::vector<double> io = in;
            // Input and output may be the same array for the cosine form; samples must then be
            // used before results overwrite them.
            sf::fftcos(p, 0.75, io.data(), io.data());
            for (int k = 0; k <= n; ++k)
                EXPECT_NEAR(io[k], ref[k], 1e-11 * n) << k;
        }
        // Releases the kept tables; the second round shows that the next call builds them again.
        sf::fft_free();
    }
}

TEST(Transforms, SmallestCaseAndBadSizes)
{
    const double in[3] = {1.0, 0.0, 1.0};
    double out[3];
    // Here n = 2: out[0] = 1/2 + 1/2 = 1, out[1] = 1/2 - 1/2 = 0 and out[2] = 1 again.
    EXPECT_EQ(sf::fftcos(1, 1.0, in, out), 1);
    EXPECT_NEAR(out[0], 1.0, 1e-15);
    EXPECT_NEAR(out[1], 0.0, 1e-15);
    EXPECT_NEAR(out[2], 1.0, 1e-15);
    // p = 0 would leave no interior sample, and 2^40 does not fit a 32-bit int.
    EXPECT_THROW(sf::fftcos(0, 1.0, in, out), GLibraryException);
    EXPECT_THROW(sf::fftsin(40, 1.0, in, out), GLibraryException);
}

TEST(LeastCommonMultiple, ValuesAndZero)
{
    EXPECT_EQ(sf::findLCM(4, 6), 12);
    EXPECT_EQ(sf::findLCM(6, 4), 12);
    EXPECT_EQ(sf::findLCM(7, 7), 7);
    EXPECT_EQ(sf::findLCM(1, 9), 9);
    EXPECT_EQ(sf::findLCM(12, 18), 36);
    EXPECT_THROW(sf::findLCM(0, 5), GLibraryException);
    EXPECT_THROW(sf::findLCM(5, 0), GLibraryException);
    // Neighbouring numbers share no factor, so the result would be 65536 * 65537 = 4295032832,
    // which is above 2^32.
    EXPECT_THROW(sf::findLCM(65536, 65537), GLibraryException);
}
