#include "math/SpecialFunctions.h"
#include "math/GeometryInternal.h"

#include "base/GException.h"
#include "base/GString.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace SpecialFunctions
{

// --- Bessel functions of order 0 and 1 ---------------------------------------

double J0(double x)
{
    double ax = std::fabs(x);
    if (ax < 8.0)
    {
        double y = x * x;
        double n =
            57568490574.0 +
            y * (-13362590354.0 +
                 y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * -184.9052456))));
        double d =
            57568490411.0 +
            y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y))));
        return n / d;
    }
    double z = 8.0 / ax;
    double y = z * z;
    double xx = ax - 0.785398164;
    double p = 1.0 + y * (-0.1098628627e-2 +
                          y * (0.2734510407e-4 + y * (-0.2073370639e-5 + y * 0.2093887211e-6)));
    double q =
        -0.1562499995e-1 +
        y * (0.1430488765e-3 + y * (-0.6911147651e-5 + y * (0.7621095161e-6 - y * 0.934935152e-7)));
    return std::sqrt(0.636619772 / ax) * (std::cos(xx) * p - z * std::sin(xx) * q);
}

double J1(double x)
{
    double ax = std::fabs(x);
    if (ax < 8.0)
    {
        double y = x * x;
        double n =
            x *
            (72362614232.0 +
             y * (-7895059235.0 +
                  y * (242396853.1 + y * (-2972611.439 + y * (15704.48260 + y * -30.16036606)))));
        double d =
            144725228442.0 +
            y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y))));
        return n / d;
    }
    double z = 8.0 / ax;
    double y = z * z;
    double xx = ax - 2.356194491;
    double p = 1.0 + y * (0.183105e-2 +
                          y * (-0.3516396496e-4 + y * (0.2457520174e-5 + y * -0.240337019e-6)));
    double q =
        0.04687499995 +
        y * (-0.2002690873e-3 + y * (0.8449199096e-5 + y * (-0.88228987e-6 + y * 0.105787412e-6)));
    double r = std::sqrt(0.636619772 / ax) * (std::cos(xx) * p - z * std::sin(xx) * q);
    return x < 0.0 ? -r : r;
}

double Y0(double x)
{
    if (x < 8.0)
    {
        double y = x * x;
        double n =
            -2957821389.0 +
            y * (7062834065.0 +
                 y * (-512359803.6 + y * (10879881.29 + y * (-86327.92757 + y * 228.4622733))));
        double d =
            40076544269.0 +
            y * (745249964.8 + y * (7189466.438 + y * (47447.26470 + y * (226.1030244 + y))));
        return n / d + 0.636619772 * J0(x) * std::log(x);
    }
    double z = 8.0 / x;
    double y = z * z;
    double xx = x - 0.785398164;
    double p = 1.0 + y * (-0.1098628627e-2 +
                          y * (0.2734510407e-4 + y * (-0.2073370639e-5 + y * 0.2093887211e-6)));
    double q = -0.1562499995e-1 +
               y * (0.1430488765e-3 +
                    y * (-0.6911147651e-5 + y * (0.7621095161e-6 + y * -0.934945152e-7)));
    return std::sqrt(0.636619772 / x) * (std::sin(xx) * p + z * std::cos(xx) * q);
}

double Y1(double x)
{
    if (x < 8.0)
    {
        double y = x * x;
        double n =
            x * (-0.4900604943e13 +
                 y * (0.1275274390e13 +
                      y * (-0.5153438139e11 +
                           y * (0.7349264551e9 + y * (-0.4237922726e7 + y * 0.8511937935e4)))));
        double d =
            0.2499580570e14 +
            y * (0.4244419664e12 +
                 y * (0.3733650367e10 +
                      y * (0.2245904002e8 + y * (0.1020426050e6 + y * (0.3549632885e3 + y)))));
        return n / d + 0.636619772 * (J1(x) * std::log(x) - 1.0 / x);
    }
    double z = 8.0 / x;
    double y = z * z;
    double xx = x - 2.356194491;
    double p = 1.0 + y * (0.183105e-2 +
                          y * (-0.3516396496e-4 + y * (0.2457520174e-5 + y * -0.240337019e-6)));
    double q =
        0.04687499995 +
        y * (-0.2002690873e-3 + y * (0.8449199096e-5 + y * (-0.88228987e-6 + y * 0.105787412e-6)));
    return std::sqrt(0.636619772 / x) * (std::sin(xx) * p + z * std::cos(xx) * q);
}

double I0(double x)
{
    double ax = std::fabs(x);
    if (ax < 3.75)
    {
        double y = x / 3.75;
        y *= y;
        return 1.0 +
               y * (3.5156229 +
                    y * (3.0899424 +
                         y * (1.2067492 + y * (0.2659732 + y * (0.360768e-1 + y * 0.45813e-2)))));
    }
    double y = 3.75 / ax;
    return (std::exp(ax) / std::sqrt(ax)) *
           (0.39894228 +
            y * (0.1328592e-1 +
                 y * (0.225319e-2 +
                      y * (-0.157565e-2 +
                           y * (0.916281e-2 + y * (-0.2057706e-1 +
                                                   y * (0.2635537e-1 + y * (-0.1647633e-1 +
                                                                            y * 0.392377e-2))))))));
}

double I1(double x)
{
    double ax = std::fabs(x);
    double r;
    if (ax < 3.75)
    {
        double y = x / 3.75;
        y *= y;
        r = ax * (0.5 + y * (0.87890594 +
                             y * (0.51498869 +
                                  y * (0.15084934 +
                                       y * (0.2658733e-1 + y * (0.301532e-2 + y * 0.32411e-3))))));
    }
    else
    {
        double y = 3.75 / ax;
        double t = 0.2282967e-1 + y * (-0.2895312e-1 + y * (0.1787654e-1 - y * 0.420059e-2));
        t = 0.39894228 + y * (-0.3988024e-1 +
                              y * (-0.362018e-2 + y * (0.163801e-2 + y * (-0.1031555e-1 + y * t))));
        r = t * (std::exp(ax) / std::sqrt(ax));
    }
    return x < 0.0 ? -r : r;
}

double K0(double x)
{
    if (x <= 2.0)
    {
        double y = x * x / 4.0;
        return -std::log(x / 2.0) * I0(x) +
               (-0.57721566 +
                y * (0.42278420 +
                     y * (0.23069756 + y * (0.3488590e-1 +
                                            y * (0.262698e-2 + y * (0.10750e-3 + y * 0.74e-5))))));
    }
    double y = 2.0 / x;
    return (std::exp(-x) / std::sqrt(x)) *
           (1.25331414 + y * (-0.7832358e-1 +
                              y * (0.2189568e-1 +
                                   y * (-0.1062446e-1 +
                                        y * (0.587872e-2 + y * (-0.251540e-2 + y * 0.53208e-3))))));
}

double K1(double x)
{
    if (x <= 2.0)
    {
        double y = x * x / 4.0;
        return std::log(x / 2.0) * I1(x) +
               (1.0 / x) *
                   (1.0 + y * (0.15443144 + y * (-0.67278579 +
                                                 y * (-0.18156897 +
                                                      y * (-0.1919402e-1 +
                                                           y * (-0.110404e-2 + y * -0.4686e-4))))));
    }
    double y = 2.0 / x;
    return (std::exp(-x) / std::sqrt(x)) *
           (1.25331414 + y * (0.23498619 + y * (-0.3655620e-1 +
                                                y * (0.1504268e-1 +
                                                     y * (-0.780353e-2 +
                                                          y * (0.325614e-2 + y * -0.68245e-3))))));
}

// --- Integer orders ------------------------------------------------------------

namespace
{
const double kBigNo = 1.0e10;
const double kBigNi = 1.0e-10;
const double kAcc = 40.0;
} // namespace

double J(int n, double x)
{
    if (n < 2)
        throw GLibraryException("Index n less than 2 in J");
    double ax = std::fabs(x);
    if (ax == 0.0)
        return 0.0;
    double result;
    double tox = 2.0 / ax;
    if (ax > double(n))
    {
        double bjm = J0(ax), bj = J1(ax);
        for (int j = 1; j < n; ++j)
        {
            double bjp = j * tox * bj - bjm;
            bjm = bj;
            bj = bjp;
        }
        result = bj;
    }
    else
    {
        // Miller's downward recurrence from an even start order.
        int m = 2 * ((n + int(std::sqrt(kAcc * n))) / 2);
        bool even = false;
        double bjp = 0.0, sum = 0.0, bj = 1.0;
        result = 0.0;
        for (int j = m; j > 0; --j)
        {
            double bjm = j * tox * bj - bjp;
            bjp = bj;
            bj = bjm;
            if (std::fabs(bj) > kBigNo)
            {
                bj *= kBigNi;
                bjp *= kBigNi;
                result *= kBigNi;
                sum *= kBigNi;
            }
            if (even)
                sum += bj;
            even = !even;
            if (j == n)
                result = bjp;
        }
        sum = 2.0 * sum - bj;
        result /= sum;
    }
    return x < 0.0 && (n & 1) ? -result : result;
}

double Y(int n, double x)
{
    if (n < 2)
        throw GLibraryException("Index n less than 2 in Y");
    double tox = 2.0 / x;
    double bym = Y0(x), by = Y1(x);
    for (int j = 1; j < n; ++j)
    {
        double byp = j * tox * by - bym;
        bym = by;
        by = byp;
    }
    return by;
}

double I(int n, double x)
{
    if (n < 2)
        throw GLibraryException("Index n less than 2 in BESSI");
    if (x == 0.0)
        return 0.0;
    double tox = 2.0 / std::fabs(x);
    double bip = 0.0, bi = 1.0, result = 0.0;
    for (int j = 2 * (n + int(std::sqrt(kAcc * n))); j > 0; --j)
    {
        double bim = bip + j * tox * bi;
        bip = bi;
        bi = bim;
        if (std::fabs(bi) > kBigNo)
        {
            result *= kBigNi;
            bi *= kBigNi;
            bip *= kBigNi;
        }
        if (j == n)
            result = bip;
    }
    result *= I0(x) / bi;
    return x < 0.0 && (n & 1) ? -result : result;
}

double K(int n, double x)
{
    if (n < 2)
        throw GLibraryException("Index n less than 2 in BESSK");
    double tox = 2.0 / x;
    double bkm = K0(x), bk = K1(x);
    for (int j = 1; j < n; ++j)
    {
        double bkp = bkm + j * tox * bk;
        bkm = bk;
        bk = bkp;
    }
    return bk;
}

// --- Fractional orders, Gamma, erf ---------------------------------------------

namespace
{
using mrv_geometry::kPi;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

double besselI(double nu, double x) // nu >= 0, x > 0
{
    try
    {
        return std::cyl_bessel_i(nu, x);
    }
    catch (const std::exception&)
    {
        return kNaN;
    }
}

double besselK(double nu, double x) // nu >= 0, x > 0
{
    try
    {
        return std::cyl_bessel_k(nu, x);
    }
    catch (const std::exception&)
    {
        return kNaN;
    }
}
} // namespace

double In(double nu, double x)
{
    if (!(nu >= -0.5))
        throw GLibraryException(GString().format("In - order < -0.5 : %lg", nu));
    if (std::isnan(x))
        return kNaN;
    if (x < 0.0)
    {
        // Real only for whole orders: I_n(-x) = (-1)^n I_n(x).
        if (nu != std::floor(nu))
            return kNaN;
        double r = In(nu, -x);
        return std::fmod(nu, 2.0) != 0.0 ? -r : r;
    }
    if (x == 0.0)
        return nu == 0.0 ? 1.0 : (nu > 0.0 ? 0.0 : kInf);
    if (nu >= 0.0)
        return besselI(nu, x);
    // I_-mu = I_mu + (2/pi) sin(mu pi) K_mu
    double mu = -nu;
    return besselI(mu, x) + 2.0 / kPi * std::sin(mu * kPi) * besselK(mu, x);
}

double Kn(double nu, double x)
{
    if (!(std::fabs(nu) <= 0.5))
        throw GLibraryException(GString().format("Kn - abs(order) > 0.5 : %lg", nu));
    if (std::isnan(x) || x < 0.0)
        return kNaN;
    if (x == 0.0)
        return kInf;
    return besselK(std::fabs(nu), x);
}

double Gamma(double x)
{
    return std::tgamma(x);
}

double erf(double x)
{
    double t = 1.0 / (1.0 + 0.3275911 * std::fabs(x));
    double r =
        1.0 - t *
                  (0.254829592 +
                   t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429)))) *
                  std::exp(-x * x);
    return x < 0.0 ? -r : r;
}

namespace
{
constexpr double kInvSqrtPi = 0.56418958354775628695;

/// exp(x^2) erfc(x) for x >= 0 from the library's erfc, with x^2 split
/// into an exact high part and the rest.
double erfcxDirect(double x)
{
    const double hi = std::floor(x * 16.0) / 16.0;
    const double lo = (x - hi) * (x + hi);
    return std::exp(hi * hi) * std::exp(lo) * std::erfc(x);
}

/// Rybicki's sampling sum with step h = 0.25: exp(-x^2) sampled at the odd
/// multiples of h around x; the aliasing error is below exp(-(pi / 2h)^2).
double dawsonSampled(double ax)
{
    constexpr double h = 0.25;
    constexpr int terms = 14;
    const int n0 = 2 * int(0.5 * ax / h + 0.5);
    const double xp = ax - n0 * h;
    double e1 = std::exp(2.0 * xp * h);
    const double e2 = e1 * e1;
    double d1 = n0 + 1, d2 = d1 - 2.0, sum = 0.0;
    for (int i = 0; i < terms; ++i, d1 += 2.0, d2 -= 2.0, e1 *= e2)
    {
        const double w = std::exp(-((2 * i + 1) * h) * ((2 * i + 1) * h));
        sum += w * (e1 / d1 + 1.0 / (d2 * e1));
    }
    return kInvSqrtPi * std::exp(-xp * xp) * sum;
}

/// The asymptotic series 1/(2x) sum s^n (2n-1)!! / (2x^2)^n, s = +1 for
/// Dawson's integral, -1 for erfcx (times 2/sqrt(pi) there); x >= 8.
double asymptotic(double x, double s)
{
    const double u = 1.0 / (2.0 * x * x);
    double term = 1.0, sum = 1.0;
    for (int n = 1; n < 40; ++n)
    {
        term *= s * (2.0 * n - 1.0) * u;
        sum += term;
        if (std::fabs(term) < 1e-17)
            break;
    }
    return sum;
}

/// Both functions solve y' = a x y + b (Dawson: a = -2, b = 1; erfcx:
/// a = 2, b = -2/sqrt(pi)). Between 0 and 8 they are evaluated from the
/// Taylor coefficients of that equation at the grid points k/8, computed
/// once from the direct values.
struct TaylorTable
{
    static constexpr int Points = 65; // 0 .. 8
    static constexpr int Order = 20;
    double c[Points][Order];

    template <class F> TaylorTable(double a, double b, F value)
    {
        for (int k = 0; k < Points; ++k)
        {
            const double x0 = k / 8.0;
            double* t = c[k];
            t[0] = value(x0);
            t[1] = a * x0 * t[0] + b;
            for (int n = 1; n + 1 < Order; ++n)
                t[n + 1] = (a * x0 * t[n] + a * t[n - 1]) / (n + 1);
        }
    }

    double operator()(double x) const
    {
        const int k = int(x * 8.0 + 0.5);
        const double t = x - k / 8.0;
        const double* q = c[k];
        double y = q[Order - 1];
        for (int n = Order - 2; n >= 0; --n)
            y = y * t + q[n];
        return y;
    }
};

const TaylorTable& dawsonTable()
{
    static const TaylorTable table(-2.0, 1.0, [](double x) { return dawsonSampled(x); });
    return table;
}

const TaylorTable& erfcxTable()
{
    static const TaylorTable table(2.0, -2.0 * kInvSqrtPi, &erfcxDirect);
    return table;
}
} // namespace

double erfcx(double x)
{
    if (std::isnan(x))
        return x;
    if (x < 0.0)
        return 2.0 * std::exp(x * x) - erfcx(-x);
    if (x < 8.0)
        return erfcxTable()(x);
    return asymptotic(x, -1.0) * kInvSqrtPi / x;
}

double dawson(double x)
{
    const double ax = std::fabs(x);
    if (std::isnan(x))
        return x;
    double r;
    if (ax < 0.2)
    {
        // x sum (-2x^2)^n / (1 * 3 * ... * (2n+1)).
        const double x2 = x * x;
        double term = ax;
        r = ax;
        for (int n = 1; n < 20 && term > 1e-18 * ax; ++n)
        {
            term *= 2.0 * x2 / (2.0 * n + 1.0);
            r += n % 2 ? -term : term;
        }
    }
    else if (ax < 8.0)
        r = dawsonTable()(ax);
    else
        r = asymptotic(ax, 1.0) / (2.0 * ax);
    return x < 0.0 ? -r : r;
}

// --- Jacobi elliptic functions --------------------------------------------------

namespace
{
void jacobi(double u, double m, double& s, double& c, double& d)
{
    if (!(m >= 0.0 && m <= 1.0))
        throw GLibraryException(
            GString().format("Jacobi functions: the parameter %lg lies outside 0 to 1", m));
    double b = std::sqrt(1.0 - m);
    if (b == 0.0)
    {
        // m = 1: the mean never converges; the functions are hyperbolic.
        s = std::tanh(u);
        c = d = 1.0 / std::cosh(u);
        return;
    }
    double a[101];
    double cs[101];
    a[0] = 1.0;
    cs[0] = std::sqrt(m);
    int n = 0;
    while (std::fabs(cs[n]) > 1e-15)
    {
        if (n >= 99)
            throw GLibraryException("Jacobi AGS error");
        double an = a[n];
        a[n + 1] = (an + b) / 2.0;
        cs[n + 1] = (an - b) / 2.0;
        b = std::sqrt(an * b);
        ++n;
    }
    double phi = std::ldexp(a[n] * u, n);
    double phi1 = phi;
    for (int i = n; i > 0; --i)
    {
        phi1 = phi;
        phi = (std::asin(cs[i] * std::sin(phi) / a[i]) + phi) / 2.0;
    }
    s = std::sin(phi);
    c = std::cos(phi);
    // cos(phi1 - phi0) vanishes with cn (at odd multiples of the quarter
    // period); there, and with no mean step at all, dn comes from sn.
    double den = n > 0 ? std::cos(phi1 - phi) : 0.0;
    d = std::fabs(den) > 1e-4 ? c / den : std::sqrt(1.0 - m * s * s);
}
} // namespace

double sn(double u, double m)
{
    double s, c, d;
    jacobi(u, m, s, c, d);
    return s;
}

double cn(double u, double m)
{
    double s, c, d;
    jacobi(u, m, s, c, d);
    return c;
}

double dn(double u, double m)
{
    double s, c, d;
    jacobi(u, m, s, c, d);
    return d;
}

// --- Cosine and sine transforms ---------------------------------------------------
//
// Both run a radix-2 complex FFT over the even (odd) extension of the samples
// to 2N points. The twiddle table is built for the largest size asked so far
// and kept until fft_free.

namespace
{
const int kMaxTransformPower = 24;

std::mutex gFftLock;
std::vector<std::complex<double>> gTwiddles; // e^(-2 pi i k / M) for k < M/2
int gTablePower = 0;                         // M = 2^gTablePower, 0 when none

void ensureTable(int power)
{
    if (power <= gTablePower)
        return;
    size_t half = size_t(1) << (power - 1);
    std::vector<std::complex<double>> table;
    try
    {
        table.resize(half);
    }
    catch (const std::bad_alloc&)
    {
        throw OutOfMemory_Exception("Out of memory");
    }
    double step = -2.0 * kPi / double(size_t(1) << power);
    for (size_t k = 0; k < half; ++k)
        table[k] = std::polar(1.0, step * double(k));
    gTwiddles.swap(table);
    gTablePower = power;
}

void fft(std::vector<std::complex<double>>& v, int power)
{
    size_t n = v.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(v[i], v[j]);
    }
    for (int level = 1; level <= power; ++level)
    {
        size_t len = size_t(1) << level;
        size_t stride = size_t(1) << (gTablePower - level);
        for (size_t start = 0; start < n; start += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                std::complex<double> t = gTwiddles[k * stride] * v[start + k + len / 2];
                v[start + k + len / 2] = v[start + k] - t;
                v[start + k] += t;
            }
    }
}

std::vector<std::complex<double>> workArea(int p)
{
    if (p < 1 || p > kMaxTransformPower)
        throw GLibraryException(GString().format("Transform size 2^%d lies outside 2^1 to 2^%d", p,
                                                 kMaxTransformPower));
    ensureTable(p + 1);
    try
    {
        return std::vector<std::complex<double>>(size_t(2) << p);
    }
    catch (const std::bad_alloc&)
    {
        throw OutOfMemory_Exception("Out of memory");
    }
}
} // namespace

int fftcos(int p, double scale, const double* in, double* out)
{
    std::lock_guard<std::mutex> lock(gFftLock);
    std::vector<std::complex<double>> v = workArea(p);
    size_t n = size_t(1) << p;
    for (size_t j = 0; j <= n; ++j)
        v[j] = in[j];
    for (size_t j = 1; j < n; ++j)
        v[2 * n - j] = in[j];
    fft(v, p + 1);
    for (size_t k = 0; k <= n; ++k)
        out[k] = scale * 0.5 * v[k].real();
    return 1 << (p - 1);
}

void fftsin(int p, double scale, const double* in, double* out)
{
    std::lock_guard<std::mutex> lock(gFftLock);
    std::vector<std::complex<double>> v = workArea(p);
    size_t n = size_t(1) << p;
    for (size_t j = 1; j < n; ++j)
    {
        v[j] = in[j];
        v[2 * n - j] = -in[j];
    }
    fft(v, p + 1);
    out[0] = 0.0;
    for (size_t k = 1; k < n; ++k)
        out[k] = -scale * 0.5 * v[k].imag();
    out[n] = 0.0;
}

void fft_free()
{
    std::lock_guard<std::mutex> lock(gFftLock);
    std::vector<std::complex<double>>().swap(gTwiddles);
    gTablePower = 0;
}

// --- Least common multiple ------------------------------------------------------

int findLCM(int a, int b)
{
    if (a == 0 || b == 0)
        throw GLibraryException("findLCM: an argument is 0");
    // The first multiple of the larger argument that the smaller divides:
    // the lcm of the magnitudes, with the sign of the larger argument.
    long long x = a < 0 ? -(long long)a : a;
    long long y = b < 0 ? -(long long)b : b;
    long long g = x, h = y;
    while (h)
    {
        long long t = g % h;
        g = h;
        h = t;
    }
    long long lcm = x / g * y;
    if (std::max(a, b) < 0)
        lcm = -lcm;
    if (lcm > std::numeric_limits<int>::max() || lcm < std::numeric_limits<int>::min())
        throw GLibraryException(
            GString().format("findLCM(%d, %d) exceeds the integer range", a, b));
    return int(lcm);
}

} // namespace SpecialFunctions
