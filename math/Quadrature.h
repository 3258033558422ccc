// One-dimensional quadrature and root finding after Forsythe, Malcolm and
// Moler: adaptive Newton-Cotes quadrature and Brent's zero finder.
#pragma once

/// The integral of f over [a, b] to max(abserr, relerr * |integral|).
/// errest receives the error estimate; flag is 0 when the result is
/// reliable, else its whole part counts the intervals accepted at the finest
/// level and its fraction the part of [a, b] left unrefined when the budget
/// of function calls ran low; nofun receives the number of calls of f.
double Quanc8(double (*f)(double), double a, double b, double abserr, double relerr, double* errest,
              double* flag, int* nofun);

/// A zero of f in [ax, bx] to within tol; f(ax) and f(bx) should differ in
/// sign (otherwise an end point or a point of small |f| comes back).
double Zeroin(double ax, double bx, double (*f)(double), double tol);
