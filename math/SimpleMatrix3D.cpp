#include "math/GeometryInternal.h"
#include "math/LinearAlgebra.h"

#include "math/Matrix3D.h"
#include "math/Vector3D.h"

#include <cmath>

namespace
{
using mrv_geometry::kTiny;

double realCubeRoot(double v)
{
    return v < 0.0 ? -std::pow(-v, 1.0 / 3.0) : std::pow(v, 1.0 / 3.0);
}

double cofactor(const double (&m)[3][3], int r, int c)
{
    int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
    return m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
}
} // namespace

SimpleMatrix3D::SimpleMatrix3D() : a{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}} {}

SimpleMatrix3D::SimpleMatrix3D(const Matrix3D& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = m.elem(r, c);
}

Matrix3D SimpleMatrix3D::GetMatrix3D() const
{
    return Matrix3D(a[0][0], a[0][1], a[0][2], 0, a[1][0], a[1][1], a[1][2], 0, a[2][0], a[2][1],
                    a[2][2], 0, 0, 0, 0, 1);
}

double SimpleMatrix3D::GetMinor(int r, int c) const
{
    return cofactor(a, r, c);
}

double SimpleMatrix3D::Determinant() const
{
    return a[0][0] * GetMinor(0, 0) + a[0][1] * GetMinor(0, 1) + a[0][2] * GetMinor(0, 2);
}

double SimpleMatrix3D::GetEigenValue() const
{
    // lambda^3 + A lambda^2 + B lambda + C, depressed to t^3 + p t + q.
    double A = -(a[0][0] + a[1][1] + a[2][2]);
    double B = GetMinor(0, 0) + GetMinor(1, 1) + GetMinor(2, 2);
    double C = -Determinant();
    double p = B - A * A / 3.0;
    double q = 2.0 * A * A * A / 27.0 - A * B / 3.0 + C;
    double t;
    if (std::fabs(q) <= kTiny)
        t = 0.0;
    else if (std::fabs(p) <= kTiny)
        t = realCubeRoot(-q);
    else if (p > 0.0)
    {
        double phi = std::atan(2.0 * std::sqrt(p * p * p / 27.0) / q);
        double y = realCubeRoot(std::tan(phi / 2.0));
        t = -2.0 * std::sqrt(p / 3.0) / std::tan(2.0 * std::atan(y));
    }
    else
    {
        double r = 2.0 * std::sqrt(-p * p * p / 27.0);
        double s = std::sqrt(-p / 3.0);
        if (std::fabs(q) < r)
            t = 2.0 * s * std::cos(std::acos(-q / r) / 3.0);
        else
        {
            double w = std::tan(std::asin(r / q) / 2.0);
            double y = realCubeRoot(w);
            t = -2.0 * s / std::sin(2.0 * std::atan(y));
        }
    }
    return t - A / 3.0;
}

Vector3D SimpleMatrix3D::GetEigenVector(double& value) const
{
    double lambda = GetEigenValue();
    value = lambda;
    double b[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            b[r][c] = a[r][c] - (r == c ? lambda : 0.0);

    int k = -1;
    double best = kTiny;
    for (int i = 0; i < 3; ++i)
    {
        double m = std::fabs(cofactor(b, i, i));
        if (m > best)
        {
            best = m;
            k = i;
        }
    }
    if (k >= 0)
    {
        int e = (k + 1) % 3, d = (k + 2) % 3;
        double ckk = cofactor(b, k, k);
        double v[3];
        v[k] = -1.0;
        v[e] = (b[d][d] * b[e][k] - b[d][k] * b[e][d]) / ckk;
        v[d] = (b[d][k] * b[e][e] - b[d][e] * b[e][k]) / ckk;
        return Vector3D(v[0], v[1], v[2]).normalized();
    }

    // B has rank 1 or 0: every vector perpendicular to its longest row
    // (any vector for B = 0) belongs to the eigenvalue.
    int row = 0;
    double len = 0.0;
    for (int r = 0; r < 3; ++r)
    {
        double l = b[r][0] * b[r][0] + b[r][1] * b[r][1] + b[r][2] * b[r][2];
        if (l > len)
        {
            len = l;
            row = r;
        }
    }
    if (len <= kTiny * kTiny)
        return Vector3D(1.0, 0.0, 0.0);
    Vector3D n(b[row][0], b[row][1], b[row][2]);
    Vector3D axis =
        std::fabs(n.x) <= std::fabs(n.y) && std::fabs(n.x) <= std::fabs(n.z)
            ? Vector3D(1, 0, 0)
            : (std::fabs(n.y) <= std::fabs(n.z) ? Vector3D(0, 1, 0) : Vector3D(0, 0, 1));
    return (n * axis).normalized();
}

Vector3D SimpleMatrix3D::operator*(const Vector3D& v) const
{
    return Vector3D(a[0][0] * v.x + a[0][1] * v.y + a[0][2] * v.z,
                    a[1][0] * v.x + a[1][1] * v.y + a[1][2] * v.z,
                    a[2][0] * v.x + a[2][1] * v.y + a[2][2] * v.z);
}
