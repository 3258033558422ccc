/*
 * Integrates a function and finds its roots through a plain function pointer, with all state on
 * the stack. The integrator walks a binary tree of halved intervals from a to b: it refines the
 * left half at once, parks the right half's samples by level and returns to them once the left
 * side is accepted. The root finder keeps a bracket and shrinks it by interpolation or, failing
 * that, bisection.
 */
#include "math/Quadrature.h"

#include <algorithm>
#include <cmath>

double Quanc8(double (*fun)(double), double a, double b, double abserr, double relerr,
              double* errest_out, double* flag_out, int* nofun_out)
{
    const int levmin = 1;
    const int levout = 6;
    const int nomax = 5000;
    int levmax = 30;
    // Holds calls back for finishing at level levout once the budget runs low: 5000 - 8 * (30 - 6
    // + 128) = 3784.
    int nofin = nomax - 8 * (levmax - levout + (1 << (levout + 1)));
    // Nine-point Newton-Cotes weights per panel width: 2 * (w0 + w1 + w2 + w3) + w4 = 8, so a
    // constant 1 gives 8 * step.
    const double w0 = 3956.0 / 14175.0;
    const double w1 = 23552.0 / 14175.0;
    const double w2 = -3712.0 / 14175.0;
    const double w3 = 41984.0 / 14175.0;
    const double w4 = -18160.0 / 14175.0;

    double flag = 0.0, result = 0.0, cor11 = 0.0, errest = 0.0, area = 0.0;
    int nofun = 0;
    auto finish = [&](double value)
    {
        if (errest_out)
            *errest_out = errest;
        if (flag_out)
            *flag_out = flag;
        if (nofun_out)
            *nofun_out = nofun;
        return value;
    };
    if (a == b)
        return finish(0.0);

    // Points 0 .. 16 of the current interval; index 0 is x0/f0.
    double x[17], f[17];
    double qright[32];
    // The second index is the level, 1 to 30; one slot per level is enough, as only one right half
    // waits there at a time.
    double fsave[9][31], xsave[9][31];

    int lev = 0;
    int nim = 1;
    x[0] = a;
    x[16] = b;
    double qprev = 0.0;
    f[0] = fun(x[0]);
    const double stone = (b - a) / 16.0;
    x[8] = (x[0] + x[16]) / 2.0;
    x[4] = (x[0] + x[8]) / 2.0;
    x[12] = (x[8] + x[16]) / 2.0;
    x[2] = (x[0] + x[4]) / 2.0;
    x[6] = (x[4] + x[8]) / 2.0;
    x[10] = (x[8] + x[12]) / 2.0;
    x[14] = (x[12] + x[16]) / 2.0;
    for (int j = 2; j <= 16; j += 2)
        f[j] = fun(x[j]);
    nofun = 9;

    for (;;)
    {
        // Central calculation: the odd points, both halves, the difference.
        for (int j = 1; j <= 15; j += 2)
        {
            x[j] = (x[j - 1] + x[j + 1]) / 2.0;
            f[j] = fun(x[j]);
        }
        nofun += 8;
        double step = (x[16] - x[0]) / 16.0;
        double qleft = (w0 * (f[0] + f[8]) + w1 * (f[1] + f[7]) + w2 * (f[2] + f[6]) +
                        w3 * (f[3] + f[5]) + w4 * f[4]) *
                       step;
        qright[lev + 1] = (w0 * (f[8] + f[16]) + w1 * (f[9] + f[15]) + w2 * (f[10] + f[14]) +
                           w3 * (f[11] + f[13]) + w4 * f[12]) *
                          step;
        double qnow = qleft + qright[lev + 1];
        double qdiff = qnow - qprev;
        // area estimates the whole integral: the parent's value for this piece gives way to the
        // sum of its halves.
        area += qdiff;

        // Halving the step cuts this rule's error about 2^10 times, so qdiff is about 1023 times
        // the error left in qnow.
        double esterr = std::fabs(qdiff) / 1023.0;
        // step / stone is the piece's share of [a, b], 1/4 at level 2, and stays positive when b <
        // a.
        double tolerr = std::max(abserr, relerr * std::fabs(area)) * (step / stone);

        bool refine;
        if (lev < levmin)
            refine = true;
        else if (lev >= levmax)
        {
            flag += 1.0;
            refine = false;
        }
        else if (nofun > nofin)
        {
            nofin *= 2;
            levmax = levout;
            flag += (b - x[0]) / (b - a);
            refine = false;
        }
        else
            refine = !(esterr <= tolerr);

        // A NaN estimate fails the <= test, so it is refined until a level or call limit stops it.
        if (refine)
        {
            nim *= 2;
            ++lev;
            for (int i = 1; i <= 8; ++i)
            {
                fsave[i][lev] = f[i + 8];
                xsave[i][lev] = x[i + 8];
            }
            qprev = qleft;
            // Spreads the left half over the even slots. The order matters: point 8 must move to
            // 16 before slot 8 is overwritten.
            for (int i = 1; i <= 8; ++i)
            {
                f[18 - 2 * i] = f[9 - i];
                x[18 - 2 * i] = x[9 - i];
            }
            continue;
        }

        // The interval converged: add its contribution and find the next.
        result += qnow;
        errest += esterr;
        cor11 += qdiff / 1023.0;
        // Node n has children 2n and 2n + 1. An odd node ends a right half, so climb, then step to
        // the sibling: 5 at level 2 goes up to 2 at level 1, then on to 3.
        while (nim % 2 != 0)
        {
            nim /= 2;
            --lev;
        }
        ++nim;
        if (lev <= 0)
            break;
        qprev = qright[lev];
        x[0] = x[16];
        f[0] = f[16];
        for (int i = 1; i <= 8; ++i)
        {
            f[2 * i] = fsave[i][lev];
            x[2 * i] = xsave[i][lev];
        }
    }

    result += cor11;
    // The error estimate is kept above the rounding level of the result.
    if (errest != 0.0)
        while (std::fabs(result) + errest == std::fabs(result))
            errest *= 2.0;
    return finish(result);
}

double Zeroin(double ax, double bx, double (*f)(double), double tol)
{
    const double eps = 1.1102230246251565e-16; // 2^-53: tol1 below uses 2 eps
    double a = ax, b = bx;
    double fa = f(a), fb = f(b);
    // b is the best estimate, a the previous one, c the far end of the bracket; d is the latest
    // step, e the one before.
    double c = a, fc = fa, d = b - a, e = d;
    for (;;)
    {
        if (std::fabs(fc) < std::fabs(fb))
        {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        double tol1 = 2.0 * eps * std::fabs(b) + 0.5 * tol;
        double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol1 || fb == 0.0)
            return b;

        bool bisect = true;
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb))
        {
            double p, q, s = fb / fa;
            // With two distinct points this is a secant step, else inverse quadratic. For f = x -
            // 1 on [0, 3], the swap gives b = 0, xm = 1.5, s = -0.5, p = -1.5, q = 1.5, so d = 1
            // hits the root.
            if (a == c)
            {
                p = 2.0 * xm * s;
                q = 1.0 - s;
            }
            else
            {
                double qa = fa / fc, r = fb / fc;
                p = s * (2.0 * xm * qa * (qa - r) - (b - a) * (r - 1.0));
                q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0)
                q = -q;
            p = std::fabs(p);
            // Accepts a step under three quarters of the way to c and under half the step before
            // last. q = 0 fails the first test, so p / q cannot divide by zero.
            if (2.0 * p < 3.0 * xm * q - std::fabs(tol1 * q) && p < std::fabs(0.5 * e * q))
            {
                e = d;
                d = p / q;
                bisect = false;
            }
        }
        if (bisect)
        {
            d = xm;
            e = d;
        }

        a = b;
        fa = fb;
        if (std::fabs(d) > tol1)
            b += d;
        else
            b += xm >= 0.0 ? tol1 : -tol1;
        fb = f(b);
        // b and c now lie on the same side, so the previous point becomes the far end. Using only
        // the sign of fc keeps a tiny product from underflowing.
        if (fc != 0.0 && fb * (fc / std::fabs(fc)) > 0.0)
        {
            c = a;
            fc = fa;
            d = e = b - a;
        }
    }
}
