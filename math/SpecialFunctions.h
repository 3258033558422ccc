// Special functions of double arguments and the fast cosine and sine
// transforms. They live in a namespace of their own: several of their names
// (erf, J, I, Gamma) clash with the C library or common identifiers.
#pragma once

namespace SpecialFunctions
{
// Bessel functions of order 0 and 1. Y and K need x > 0.
double J0(double x);
double J1(double x);
double Y0(double x);
double Y1(double x);
double I0(double x);
double I1(double x);
double K0(double x);
double K1(double x);

// Integer orders n >= 2; a smaller n throws GLibraryException.
double J(int n, double x);
double Y(int n, double x);
double I(int n, double x);
double K(int n, double x);

/// Modified Bessel I of real order nu >= -0.5 (x >= 0, or any x for a whole
/// order); nu < -0.5 throws GLibraryException.
double In(double nu, double x);
/// Modified Bessel K of real order |nu| <= 0.5, x > 0; |nu| > 0.5 throws.
double Kn(double nu, double x);

double Gamma(double x);
double erf(double x);
/// Scaled forms of the error function, finite where erf and erfi are not
/// usable: erfcx(x) = exp(x^2) erfc(x) (overflows only below about -26.6)
/// and Dawson's integral dawson(x) = exp(-x^2) * integral of exp(t^2) over
/// 0..x = (sqrt(pi)/2) exp(-x^2) erfi(x). Both to about 1e-15 relative:
/// Taylor tables of their differential equations between 0 and 8, series
/// outside.
double erfcx(double x);
double dawson(double x);

/// Jacobi elliptic functions of argument u and parameter m = k^2 in [0, 1];
/// m outside it throws GLibraryException.
double sn(double u, double m);
double cn(double u, double m);
double dn(double u, double m);

/// Type-I cosine transform of the 2^p + 1 samples in[0 .. N] (N = 2^p,
/// 1 <= p <= 24): out[k] = scale * (in[0]/2 + (-1)^k in[N]/2
/// + sum(j = 1 .. N-1) in[j] cos(pi j k / N)), k = 0 .. N. Returns 2^(p-1).
/// `in` and `out` may be the same array.
int fftcos(int p, double scale, const double* in, double* out);
/// Type-I sine transform: out[k] = scale * sum(j = 1 .. N-1) in[j]
/// sin(pi j k / N) for k = 1 .. N-1; out[0] = out[N] = 0.
void fftsin(int p, double scale, const double* in, double* out);
/// Releases the tables the transforms keep between calls.
void fft_free();

/// The least common multiple; a zero argument throws GLibraryException.
int findLCM(int a, int b);
} // namespace SpecialFunctions
