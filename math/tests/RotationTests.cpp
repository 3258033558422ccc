/*
 * Checks how rotations are taken apart and put together, mostly by round trip: a matrix or
 * quaternion is built from a known axis, angle or set of Euler angles, analysed, and the answer
 * compared with the input or with a matrix rebuilt from it. Matrices act on column vectors, so the
 * rightmost factor of a product applies first. The random cases draw from a std::mt19937 seeded
 * with a constant, so adding or reordering a draw changes the cases after it.
 */
#include "math/tests/MathTestSupport.h"

#include "math/Matrix3D.h"
#include "math/Quaternion.h"

using namespace mathtest;

namespace
{
Matrix3D EulerByAxes(const Vector3D& v)
{
    return Matrix3D::rot(Vector3D::Ez(), v.x) * Matrix3D::rot(Vector3D::Ey(), -v.y) *
           Matrix3D::rot(Vector3D::Ex(), v.z);
}
} // namespace

TEST(RotationAnalysis, AxisAndAngleOfOneMatrix)
{
    double angle = 1;
    EXPECT_TRUE(Near(Matrix3D::getRotationAxis(Matrix3D::rot(Vector3D::Ez(), -kPi / 2), angle),
                     Vector3D::Ez(), 1e-15));
    EXPECT_DOUBLE_EQ(angle, -kPi / 2);
    EXPECT_EQ(Matrix3D::getRotationAxis(Matrix3D::shift(Vector3D(1, 2, 3)), angle), Vector3D::Ez());
    EXPECT_EQ(angle, 0.0);

    std::mt19937 rng(17);
    std::uniform_real_distribution<double> ang(-3.1, 3.1);
    for (int i = 0; i < 100; ++i)
    {
        Vector3D axis = RandomUnit(rng);
        double a = ang(rng);
        // The smaller the turn, the less the matrix says about its axis, so turns near zero are
        // left out.
        if (std::fabs(a) < 1e-3)
            continue;
        // Scale and translation do not count.
        Matrix3D m = Matrix3D::shift(RandomVector(rng)) * Matrix3D::rot(axis, a) *
                     Matrix3D::scale(2, 0.5, 3);
        Vector3D found = Matrix3D::getRotationAxis(m, angle);
        EXPECT_NEAR(found.length(), 1.0, 1e-12);
        EXPECT_TRUE(Near(Matrix3D::rot(found, angle), Matrix3D::rot(axis, a), 1e-9));
        // The same rotation, either as (axis, a) or as (-axis, -a).
        EXPECT_NEAR(std::fabs(angle), std::fabs(a), 1e-8);
    }
}

TEST(RotationAnalysis, RotationBetweenTwoMatrices)
{
    Vector3D axis;
    double angle = 1;
    Matrix3D::rot(Matrix3D(), Matrix3D(), axis, angle);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(axis, Vector3D::Ez());
    Matrix3D::rot(Matrix3D(), Matrix3D::rot(Vector3D::Ex(), kPi / 2), axis, angle);
    EXPECT_TRUE(Near(axis, Vector3D::Ex(), 1e-15));
    EXPECT_DOUBLE_EQ(angle, kPi / 2);

    std::mt19937 rng(23);
    std::uniform_real_distribution<double> ang(-3.1, 3.1);
    // Axes with two components of equal size are the case where rounding
    // can favour an off-diagonal cofactor.
    const Vector3D special[] = {Vector3D(1, 1, 0), Vector3D(0, 1, -1), Vector3D(1, 1, 1),
                                Vector3D(-1, 0, 1)};
    for (int i = 0; i < 120; ++i)
    {
        Vector3D ax = i < 40 ? special[i % 4].normalized() : RandomUnit(rng);
        double a = ang(rng);
        // The angle drawn before the axis: arguments have no order.
        const double turn = ang(rng);
        Matrix3D r1 = Matrix3D::rot(RandomUnit(rng), turn);
        Matrix3D r2 = Matrix3D::rot(ax, a) * r1;
        // The answer is the turn applied on the left, r2 = turn * r1, and neither the shift nor
        // the uniform scale of 3 in the first matrix may alter it.
        Matrix3D::rot(Matrix3D::shift(Vector3D(1, 1, 1)) * r1 * Matrix3D::scale(3, 3, 3), r2, axis,
                      angle);
        // Unlike getRotationAxis, which may answer a negative angle, this form puts the direction
        // into the axis: a turn of -2 about ax comes back as 2 about -ax.
        EXPECT_GE(angle, 0.0);
        EXPECT_LE(angle, kPi);
        EXPECT_TRUE(Near(Matrix3D::rot(axis, angle) * r1, r2, 1e-8)) << "case " << i;
    }
}

TEST(RotationAnalysis, EulerAnglesBetweenOrientations)
{
    std::mt19937 rng(29);
    // The middle angle stays inside pi/2 (about 1.571) and the outer ones inside pi, where a
    // rotation has just one set of angles.
    std::uniform_real_distribution<double> ax(-3.1, 3.1), ay(-1.5, 1.5);
    for (int i = 0; i < 100; ++i)
    {
        // Drawn from the last argument to the first, one a statement.
        const double vz = ax(rng), vy = ay(rng), vx = ax(rng);
        Vector3D v(vx, vy, vz);
        const double angle = ax(rng);
        Matrix3D m1 = Matrix3D::rot(RandomUnit(rng), angle);
        EXPECT_TRUE(Near(Matrix3D::euler(Matrix3D(), Matrix3D::euler(v)), v, 1e-7));
        // The rotation from m1 to m1 * euler(v) has the angles v.
        EXPECT_TRUE(Near(Matrix3D::euler(m1, m1 * Matrix3D::euler(v)), v, 1e-7));
        EXPECT_TRUE(Near(Matrix3D::euler(m1, m1), Vector3D(), 1e-7));
    }
}

// At y = pi/2 the x and z angles turn about the same line, so the matrix fixes only x + z, here
// 0.9 + 0.3 = 1.2, and x - z is free. The hint settles it: hint (0, 0, 0) gives x = z = 0.6, hint
// (2, 0, -1) gives x = 2.1, z = -0.9. At y = -pi/2 the roles swap: x - z = 0.6 is fixed and x + z
// follows the hint.
TEST(RotationAnalysis, GimbalLockFollowsTheHint)
{
    for (double y : {kPi / 2, -kPi / 2})
    {
        Vector3D v(0.9, y, 0.3);
        Matrix3D m = EulerByAxes(v);
        for (const Vector3D& hint : {Vector3D(), Vector3D(0.9, 0, 0.3), Vector3D(2, 0, -1)})
        {
            Vector3D e = Matrix3D::euler(Matrix3D(), m, hint);
            EXPECT_DOUBLE_EQ(e.y, y);
            // The angles describe the same rotation...
            EXPECT_TRUE(Near(EulerByAxes(e), m, 1e-9));
            // ...and the free combination stays as near the hint as it can.
            if (y > 0)
                EXPECT_NEAR(e.x - e.z, hint.x - hint.z, 1e-9);
            else
                EXPECT_NEAR(e.x + e.z, hint.x + hint.z, 1e-9);
        }
        EXPECT_TRUE(Near(Matrix3D::euler(Matrix3D(), m, Vector3D(0.9, 0, 0.3)), v, 1e-9));
    }
}

TEST(Quaternion, RotationAndItsMatrix)
{
    // The constructor stores half the angle: a turn of 90 degrees gives q0 = cos 45 and a vector
    // part of length sin 45, both about 0.7071.
    Quaternion q(Vector3D::Ez(), kPi / 2);
    EXPECT_DOUBLE_EQ(q.get_q0(), std::cos(kPi / 4));
    EXPECT_TRUE(Near(q.get_v(), Vector3D(0, 0, std::sin(kPi / 4)), 1e-16));
    EXPECT_NEAR(q.get_angle(), kPi / 2, 1e-15);
    EXPECT_TRUE(Near(q.vect(), Vector3D::Ez(), 1e-15));
    Matrix3D m;
    q.make_matrix(m);
    EXPECT_TRUE(Near(m, Matrix3D::rot(Vector3D::Ez(), kPi / 2), 1e-15));
    // make_matrix multiplies on the right; PreRotateMatrix on the left.
    Matrix3D s = Matrix3D::shift(Vector3D(1, 0, 0));
    Matrix3D r = s;
    Quaternion::RotateMatrix(r, q);
    // Turn first, then shift: (1, 0, 0) goes to (0, 1, 0) and on to (1, 1, 0). Below, the order is
    // reversed: shift to (2, 0, 0), then turn to (0, 2, 0).
    EXPECT_TRUE(Near(r * Vector3D(1, 0, 0), Vector3D(1, 1, 0), 1e-15));
    r = s;
    Quaternion::PreRotateMatrix(r, q);
    EXPECT_TRUE(Near(r * Vector3D(1, 0, 0), Vector3D(0, 2, 0), 1e-15));

    EXPECT_TRUE(Near(Quaternion(Vector3D::Ex(), kPi).vect(), Vector3D::Ex(), 1e-15));
    EXPECT_EQ(Quaternion().vect(), Vector3D::Ez());

    // rotate turns the other way round, the inverse of the matrix.
    Vector3D v(1, 0, 0);
    q.rotate(v);
    EXPECT_TRUE(Near(v, Vector3D(0, -1, 0), 1e-15));
    EXPECT_TRUE(Near(Vector3D(0, 1, 0) & q, Vector3D(1, 0, 0), 1e-15));
    EXPECT_TRUE(Near(q & Vector3D(0, 1, 0), Vector3D(1, 0, 0), 1e-15));

    std::mt19937 rng(31);
    // Positive angles below pi keep cos(a / 2) above zero. Since q and -q are the same rotation,
    // this is what lets the q0 read from a matrix be compared directly.
    std::uniform_real_distribution<double> ang(0.01, 3.1);
    for (int i = 0; i < 50; ++i)
    {
        Vector3D axis = RandomUnit(rng);
        double a = ang(rng);
        Quaternion fromMatrix(Matrix3D::shift(RandomVector(rng)) * Matrix3D::rot(axis, a));
        EXPECT_TRUE(fromMatrix == Quaternion(axis, a) ||
                    (fromMatrix.get_v() - Quaternion(axis, a).get_v()).length() < 1e-9);
        EXPECT_NEAR(fromMatrix.get_q0(), std::cos(a / 2), 1e-9);
    }
}

TEST(Quaternion, AlgebraAndDecomposition)
{
    Quaternion i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
    EXPECT_TRUE((i * j) == k);
    // These compare vector parts because == takes quaternions with opposite vectors as equal, so
    // it could not tell i * j from j * i.
    EXPECT_EQ((i * j).get_v(), Vector3D(0, 0, 1));
    EXPECT_EQ((j * i).get_v(), Vector3D(0, 0, -1));
    EXPECT_EQ((i * i).get_q0(), -1.0);
    Quaternion a(Vector3D::Ex(), 0.4), b(Vector3D::Ey(), 1.1);
    Quaternion ab = a;
    ab *= b;
    EXPECT_TRUE(ab == a * b);
    // Division puts the conjugate on the left, which undoes a left factor: (b * a) / b is a, not b
    // * a * conj(b). The conjugate is the inverse only because b has length 1.
    EXPECT_TRUE((b * a) / b == a); // conj(b) * (b * a)
    EXPECT_TRUE(~a == Quaternion(a.get_q0(), -a.get_v()));
    EXPECT_TRUE(Quaternion(0.5, 1, 2, 3) == Quaternion(0.5, -1, -2, -3)); // opposite vectors
    EXPECT_FALSE(Quaternion(0.5, 1, 2, 3) == Quaternion(0.5, 1, 2, 2));
    Quaternion n(2, 0, 0, 0);
    EXPECT_EQ(n.length(), 2.0);
    n.normalize();
    EXPECT_TRUE(n.is_identity());
    Quaternion t(Vector3D::Ey(), 0.2);
    t.set_angle(1.0);
    EXPECT_TRUE(t == Quaternion(Vector3D::Ey(), 1.0));

    Vector3D axis = Vector3D(1, -2, 2) / 3;
    Matrix3D m =
        Matrix3D::shift(Vector3D(1, 2, 3)) * Matrix3D::rot(axis, 0.8) * Matrix3D::scale(2, 2, 5);
    Vector3D shift, scale;
    Quaternion q;
    Quaternion::DecomposeMatrix(m, shift, q, scale);
    EXPECT_EQ(shift, Vector3D(1, 2, 3));
    EXPECT_TRUE(Near(scale, Vector3D(2, 2, 5), 1e-14));
    EXPECT_TRUE(q == Quaternion(axis, 0.8) || Near(q.vect(), axis, 1e-9));
    EXPECT_NEAR(q.get_angle(), 0.8, 1e-9);
}

TEST(Quaternion, EulerConversions)
{
    Vector3D angles(0.3, -0.4, 1.2);
    Quaternion q;
    Quaternion::EulerToQuaternion(angles, q);
    Matrix3D m;
    q.make_matrix(m);
    EXPECT_TRUE(Near(m, EulerByAxes(angles), 1e-9));
    // QuaternionToEuler answers the angles of the inverse rotation.
    Vector3D back;
    Quaternion::QuaternionToEuler(q, back);
    // For a pure rotation the transpose is the inverse. Running both conversions in turn therefore
    // does not give the input angles back.
    EXPECT_TRUE(Near(Matrix3D::euler(back), EulerByAxes(angles).transposed(), 1e-9));
}

TEST(Quaternion, SlerpTakesTheShorterArc)
{
    Quaternion a(Vector3D(1, 2, 3).normalized(), 0.7);
    EXPECT_TRUE(Quaternion::Slerp(a, a, 0.3) == a);
    // The same rotation as a with all signs turned. The shorter arc has length zero, so each t
    // must give a itself, signs included.
    Quaternion minusA(-a.get_q0(), -a.get_v());
    for (double t : {0.0, 0.25, 0.5, 1.0})
    {
        Quaternion s = Quaternion::Slerp(a, minusA, t);
        EXPECT_NEAR(s.get_q0(), a.get_q0(), 1e-12);
        EXPECT_TRUE(Near(s.get_v(), a.get_v(), 1e-12));
    }

    // From the identity to a turn of 300 degrees about z (dot product < 0):
    // the shorter way is -60 degrees, so halfway is -30 degrees.
    Quaternion id, b(Vector3D::Ez(), 300 * kPi / 180);
    // b has q0 = cos 150 degrees, about -0.866; the check makes sure the case really needs the
    // sign change before the results are judged.
    ASSERT_LT(id.get_q0() * b.get_q0() + (id.get_v() & b.get_v()), 0.0);
    for (double t : {0.25, 0.5, 0.75})
    {
        Quaternion s = Quaternion::Slerp(id, b, t);
        EXPECT_NEAR(s.length(), 1.0, 1e-12);
        Matrix3D m;
        s.make_matrix(m);
        EXPECT_TRUE(Near(m, Matrix3D::rot(Vector3D::Ez(), -t * kPi / 3), 1e-12)) << t;
    }

    // A general pair: the angle from a grows linearly along the arc.
    Quaternion c(Vector3D(-1, 0.5, 0.2).normalized(), 2.5);
    double d = std::fabs(a.get_q0() * c.get_q0() + (a.get_v() & c.get_v()));
    double omega = std::acos(d);
    for (double t : {0.1, 0.6})
    {
        Quaternion s = Quaternion::Slerp(a, c, t);
        double ds = std::fabs(a.get_q0() * s.get_q0() + (a.get_v() & s.get_v()));
        // Rounding can bring ds just above 1, for which acos gives NaN.
        EXPECT_NEAR(std::acos(std::min(1.0, ds)), t * omega, 1e-9);
    }
}

TEST(Quaternion, ExtrapolationContinuesTheStep)
{
    Quaternion a(Vector3D::Ez(), 10 * kPi / 180), b(Vector3D::Ez(), 30 * kPi / 180);
    Quaternion c = Quaternion::SymmAccQ2(a, b);
    EXPECT_TRUE(c == Quaternion(Vector3D::Ez(), 50 * kPi / 180));
    // The step from 10 to 30 degrees goes on past b: parameter 2 gives 50 and 2.5 gives 10 + 2.5 *
    // 20 = 60, while 0.4 is plain Slerp.
    Quaternion two = Quaternion::NotNormedSlerp(a, b, 2);
    EXPECT_TRUE(two == Quaternion::Slerp(b, c, 1));
    EXPECT_TRUE(two == c);
    EXPECT_TRUE(Quaternion::NotNormedSlerp(a, b, 0.4) == Quaternion::Slerp(a, b, 0.4));
    Quaternion twoAndHalf = Quaternion::NotNormedSlerp(a, b, 2.5);
    EXPECT_TRUE(twoAndHalf == Quaternion(Vector3D::Ez(), 60 * kPi / 180));
    // An absurd parameter still returns.
    Quaternion::NotNormedSlerp(a, b, 1e300);
}

TEST(QuaternionStreams, ByteExactAndUnscaledVectorPart)
{
    Quaternion q(0.5, -1, 2, 0.25);
    ompstream os;
    os << q;
    Bytes expected;
    PutF64(expected, 0.5);
    PutVec(expected, -1, 2, 0.25);
    EXPECT_TRUE(SameBytes(BytesOf(os), expected));
    impstream is(expected.data(), long(expected.size()));
    Quaternion back;
    is >> back;
    EXPECT_EQ(back.get_q0(), 0.5);
    EXPECT_EQ(back.get_v(), Vector3D(-1, 2, 0.25));

    // The reader also takes a shorter form, with the vector part as three 32-bit floats after the
    // 64-bit q0. Halves are exact in both widths, so the comparison can be exact.
    Bytes old;
    PutF64(old, 0.5);
    PutF32(old, 0.5f);
    PutF32(old, -0.5f);
    PutF32(old, 0.5f);
    impstream is2(old.data(), long(old.size()));
    is2 >> back;
    EXPECT_EQ(back.get_v(), Vector3D(0.5, -0.5, 0.5));

    ExpectEveryTruncationRefused(expected,
                                 [](ipstream& in)
                                 {
                                     Quaternion t;
                                     in >> t;
                                 });
}
