// Rotation parameters recovered from matrices: Euler angles between two
// orientations, the axis and angle of one rotation and of the rotation
// between two orientations. Only the rotation parts (get_rotate) count.
#include "math/GeometryInternal.h"
#include "math/Matrix3D.h"

#include <cmath>

using namespace mrv_geometry;

Vector3D Matrix3D::euler(const Matrix3D& m1, const Matrix3D& m2)
{
    return euler(m1, m2, Vector3D());
}

Vector3D Matrix3D::euler(const Matrix3D& m1, const Matrix3D& m2, const Vector3D& hint)
{
    const Matrix3D d = m1.get_rotate().inversed() * m2.get_rotate();
    const double* D = d.data();
    if (std::fabs(D[8]) <= 0.999999)
    {
        double y = std::asin(D[8]);
        double cy = std::cos(y);
        double x = ClampedAcos(D[0] / cy);
        if (D[4] < 0.0)
            x = -x;
        double z = ClampedAcos(D[10] / cy);
        if (D[9] < 0.0)
            z = -z;
        return Vector3D(x, y, z);
    }

    // Gimbal lock: only x + z or x - z is defined.
    double a = ClampedAcos(D[5]);
    if (D[1] > 0.0)
        a = -a;
    double b = a >= 0.0 ? a - 2 * kPi : a + 2 * kPi;
    double y, x1, z1, x2, z2;
    if (std::fabs(D[8] - 1.0) >= 1e-6)
    {
        y = -kPi / 2;
        double e = hint.x + hint.z;
        x1 = (e + a) / 2;
        z1 = (e - a) / 2;
        x2 = (e + b) / 2;
        z2 = (e - b) / 2;
    }
    else
    {
        y = kPi / 2;
        double dd = hint.x - hint.z;
        x1 = (a + dd) / 2;
        z1 = (a - dd) / 2;
        x2 = (b + dd) / 2;
        z2 = (b - dd) / 2;
    }
    double d1 = (x1 - hint.x) * (x1 - hint.x) + (z1 - hint.z) * (z1 - hint.z);
    double d2 = (x2 - hint.x) * (x2 - hint.x) + (z2 - hint.z) * (z2 - hint.z);
    if (d1 < d2)
        return Vector3D(x1, y, z1);
    return Vector3D(x2, y, z2);
}

Vector3D Matrix3D::getRotationAxis(const Matrix3D& m, double& angle)
{
    angle = 0.0;
    const Matrix3D r = m.get_rotate();
    if (r == HI())
        return Vector3D::Ez();
    double A[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            A[i][j] = r.elem(i, j) - (i == j ? 1.0 : 0.0);

    int bi = 0, bj = 0;
    double best = 0.0;
    bool first = true;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            double minor = A[i1][j1] * A[i2][j2] - A[i1][j2] * A[i2][j1];
            if (first || std::fabs(minor) > std::fabs(best))
            {
                best = minor;
                bi = i;
                bj = j;
                first = false;
            }
        }
    if (!(std::fabs(best) >= kZeroLength))
        return Vector3D::Ez();

    // A v = 0 with v[bj] = 1, by Cramer's rule on rows bi+1, bi+2.
    int i1 = (bi + 1) % 3, i2 = (bi + 2) % 3, j0 = bj, j1 = (bj + 1) % 3, j2 = (bj + 2) % 3;
    double v[3];
    v[j0] = 1.0;
    v[j1] = (-A[i1][j0] * A[i2][j2] + A[i2][j0] * A[i1][j2]) / best;
    v[j2] = (-A[i1][j1] * A[i2][j0] + A[i2][j1] * A[i1][j0]) / best;
    Vector3D axis = Vector3D(v[0], v[1], v[2]).normalized();

    double c = (r.elem(0, 0) + r.elem(1, 1) + r.elem(2, 2) - 1.0) / 2;
    double s = 3 * (1 - c) * axis.x * axis.y * axis.z -
               (r.elem(1, 2) * axis.x + r.elem(2, 0) * axis.y + r.elem(0, 1) * axis.z);
    if (s > kZeroLength)
        angle = ClampedAcos(c);
    else if (s < -kZeroLength)
        angle = -ClampedAcos(c);
    else
        angle = c > 0.0 ? 0.0 : kPi;
    return axis;
}

void Matrix3D::rot(const Matrix3D& m1, const Matrix3D& m2, Vector3D& axis, double& angle)
{
    const Matrix3D rd = m2.get_rotate() * m1.get_rotate().inversed();
    double A[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            A[i][j] = rd.elem(i, j) - (i == j ? 1.0 : 0.0);
    auto cofactor = [&A](int i, int j)
    {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
        return A[i1][j1] * A[i2][j2] - A[i1][j2] * A[i2][j1];
    };

    // The diagonal cofactor of largest size: its row of the cofactor matrix
    // is proportional to the axis (the cofactor matrix is k a a^T).
    int p = 2;
    double best = 0.0;
    for (int i = 2; i >= 0; --i)
        if (std::fabs(cofactor(i, i)) > std::fabs(best))
        {
            best = cofactor(i, i);
            p = i;
        }
    double a[3];
    a[p] = 1.0;
    for (int k = 1; k <= 2; ++k)
    {
        int q = (p + k) % 3;
        double num = cofactor(p, q);
        a[q] = (std::fabs(num) <= kZeroLength || best == 0.0) ? 0.0 : num / best;
    }
    Vector3D ax = Vector3D(a[0], a[1], a[2]).normalized();
    axis = ax;

    // A test direction perpendicular to the axis, before and after.
    double ux = std::fabs(ax.x), uy = std::fabs(ax.y), uz = std::fabs(ax.z);
    Vector3D e =
        (ux <= uy && ux <= uz) ? Vector3D::Ex() : (uy <= uz ? Vector3D::Ey() : Vector3D::Ez());
    Vector3D along = ax * (ax & e);
    Vector3D p1 = e - along;
    Vector3D p2 = (rd & e) - along;
    angle = p1 ^ p2;
    Vector3D n = (p1 * p2).normalized();
    if (std::fabs(n.x) >= kZeroLength || std::fabs(n.y) >= kZeroLength ||
        std::fabs(n.z) >= kZeroLength)
        axis = n;
}
