/*
 * Checks a 3x3 matrix type: cofactors and determinant against hand-worked numbers, then its
 * eigenvalue search. Where the eigenvalue is known it is compared directly; elsewhere
 * expectEigenPair tests the defining equation, which holds for whichever eigenvalue the search
 * picks.
 */
#include "math/LinearAlgebra.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
const double kMatrixPi = 3.14159265358979323846;

// Asks for one eigenvector and tests m * v = value * v. The unit length matters: a zero vector
// would satisfy the equation for any value.
void expectEigenPair(const SimpleMatrix3D& m)
{
    double value = 0.0;
    Vector3D v = m.GetEigenVector(value);
    EXPECT_NEAR(v.length(), 1.0, 1e-12);
    Vector3D mv = m * v;
    Vector3D lv = v * value;
    EXPECT_NEAR((mv - lv).length(), 0.0, 1e-9) << value;
}
} // namespace

TEST(SimpleMatrix3D, CofactorsAndDeterminant)
{
    SimpleMatrix3D m;
    const double e[3][3] = {{2, -1, 0}, {4, 3, 5}, {-2, 7, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.a[r][c] = e[r][c];
    // Cofactor (0, 1) = -(4*1 - 5*(-2)) = -14.
    EXPECT_EQ(m.GetMinor(0, 1), -14.0);
    EXPECT_EQ(m.GetMinor(2, 2), 2 * 3 - (-1) * 4);
    // Expansion along the first row: 2 * (-32) + 14 = -50.
    EXPECT_EQ(m.Determinant(), 2 * (3 - 35) + 1 * (4 + 10));
    Matrix3D t = m.GetMatrix3D();
    EXPECT_EQ(t.elem(1, 2), 5.0);
    EXPECT_EQ(t.elem(1, 3), 0.0);
    EXPECT_EQ(t.elem(3, 3), 1.0);
    EXPECT_EQ(SimpleMatrix3D(t).a[2][1], 7.0);
}

TEST(SimpleMatrix3D, EigenvaluesOfKnownMatrices)
{
    // The braces matter: with Matrix3D() this line would declare a function.
    SimpleMatrix3D id(Matrix3D{});
    EXPECT_NEAR(id.GetEigenValue(), 1.0, 1e-12);

    SimpleMatrix3D rz(Matrix3D::rot(Vector3D(0, 0, 1), kMatrixPi / 2));
    double value;
    Vector3D axis = rz.GetEigenVector(value);
    EXPECT_NEAR(value, 1.0, 1e-12);
    // v and -v are equally good eigenvectors, so the sign is dropped.
    EXPECT_NEAR(std::fabs(axis.z), 1.0, 1e-12);

    // Rotations about any axis give that axis.
    Vector3D dir = Vector3D(1, -2, 0.5).normalized();
    for (double angle : {0.1, 1.0, 2.5, 3.0})
    {
        SimpleMatrix3D r(Matrix3D::rot(dir, angle));
        Vector3D v = r.GetEigenVector(value);
        EXPECT_NEAR(value, 1.0, 1e-9);
        EXPECT_NEAR(std::fabs(v & dir), 1.0, 1e-9) << angle;
    }

    // diag(3, -1, 2): the largest of three real roots.
    SimpleMatrix3D d;
    // Only the diagonal is set, so the expected 3 rests on the default constructor clearing the
    // rest.
    d.a[0][0] = 3, d.a[1][1] = -1, d.a[2][2] = 2;
    EXPECT_NEAR(d.GetEigenValue(), 3.0, 1e-12);
}

TEST(SimpleMatrix3D, RandomMatricesGiveEigenPairs)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    for (int i = 0; i < 300; ++i)
    {
        // A real 3x3 matrix has at least one real eigenvalue, its characteristic polynomial being
        // a cubic, so each random matrix must give a pair.
        SimpleMatrix3D m;
        for (auto& row : m.a)
            for (double& x : row)
                x = u(rng);
        if (i % 3 == 0) // symmetric: three real roots
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < r; ++c)
                    m.a[r][c] = m.a[c][r];
        SCOPED_TRACE(i);
        expectEigenPair(m);
    }
}

TEST(SimpleMatrix3D, DegenerateEigenspaces)
{
    // 2 I: every vector is an eigenvector.
    SimpleMatrix3D twice;
    twice.a[0][0] = twice.a[1][1] = twice.a[2][2] = 2;
    expectEigenPair(twice);
    // A half turn about x: eigenvalue -1 twice with B of rank 1.
    SimpleMatrix3D half(Matrix3D::rot(Vector3D(1, 0, 0), kMatrixPi));
    expectEigenPair(half);
    // A projection of rank 1.
    SimpleMatrix3D proj;
    // Projects onto the direction (1, 1, 0): eigenvalue 1 once and 0 twice.
    proj.a[0][0] = proj.a[0][1] = proj.a[1][0] = proj.a[1][1] = 0.5;
    expectEigenPair(proj);
}
