/*
 * Checks Matrix3D against calculations that do not share its code: Rodrigues' formula for turns,
 * the adjugate for inverses and a written-out homogeneous product for points. Random cases use
 * fixed seeds, so a failure can be repeated. Vector operators matter when reading the formulas:
 * between two vectors * is the cross product and & the scalar product, while a matrix applies * to
 * points and & to directions. The stream tests build their bytes by hand and compare or read them.
 */
#include "math/tests/MathTestSupport.h"

#include "math/GeometryExceptions.h"
#include "math/Matrix3D.h"

#include <limits>
#include <sstream>

using namespace mathtest;

namespace
{
/// Rodrigues' formula, independent of the matrix code.
Vector3D Rodrigues(const Vector3D& v, const Vector3D& axis, double angle)
{
    // The axis is scaled to length 1 first, so callers may pass one of any length except zero. The
    // three terms of the sum are the part of v turned in place, the sideways part from the cross
    // product, and the part along the axis.
    Vector3D k = axis / std::sqrt(axis.sqlength());
    return v * std::cos(angle) + (k * v) * std::sin(angle) + k * ((k & v) * (1 - std::cos(angle)));
}

/// 3 x 3 determinant of the matrix without row r and column c.
double Minor(const double a[16], int r, int c)
{
    // Skipping one row and one column of the 4 x 4 leaves nine values in row order, so s[0] to
    // s[2] form the top row along which the determinant is expanded.
    double s[9];
    int k = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != r && j != c)
                s[k++] = a[4 * i + j];
    return s[0] * (s[4] * s[8] - s[5] * s[7]) - s[1] * (s[3] * s[8] - s[5] * s[6]) +
           s[2] * (s[3] * s[7] - s[4] * s[6]);
}

/// The inverse by the adjugate, another route than elimination.
Matrix3D AdjugateInverse(const Matrix3D& m)
{
    // The determinant is expanded along row 0 with alternating signs. It is used as a divisor
    // without a test, so the matrix passed in must be invertible.
    const double* a = m.data();
    double det = 0;
    for (int c = 0; c < 4; ++c)
        det += ((c & 1) ? -1 : 1) * a[c] * Minor(a, 0, c);
    double inv[16];
    // The minor is taken at (j, i) for the element at (i, j). This exchange is the transposition
    // that turns the cofactors into the adjugate.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            inv[4 * i + j] = (((i + j) & 1) ? -1 : 1) * Minor(a, j, i) / det;
    return Matrix3D(inv);
}

/// M * p with the homogeneous division, written out.
Vector3D Apply(const Matrix3D& m, const Vector3D& p)
{
    // r[3] is the weight of the transformed point and must not be zero. For a last row of 0 0 0 1
    // it is 1 and the division changes nothing.
    double r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = m.elem(i, 0) * p.x + m.elem(i, 1) * p.y + m.elem(i, 2) * p.z + m.elem(i, 3);
    return Vector3D(r[0] / r[3], r[1] / r[3], r[2] / r[3]);
}
} // namespace

TEST(Matrix3D, RotationBuildersFollowTheRightHandRule)
{
    // The cosine of kPi / 2 is not exactly zero in doubles, hence a small tolerance instead of
    // equality.
    EXPECT_TRUE(
        Near(Matrix3D::rot(Vector3D::Ez(), kPi / 2) * Vector3D::Ex(), Vector3D::Ey(), 1e-15));
    EXPECT_TRUE(Near(Matrix3D::rot(Vector3D::Ex(), 0.3) * Vector3D::Ez(),
                     Vector3D(0, -std::sin(0.3), std::cos(0.3)), 1e-15));
    // Shift after rotation: A * B applies B first.
    Matrix3D m = Matrix3D::shift(Vector3D(5, 0, 0)) * Matrix3D::rot(Vector3D::Ez(), kPi / 2);
    // The point turns to (0, 1, 0) and is then moved to (5, 1, 0). In the other order it would
    // first move to (6, 0, 0) and end at (0, 6, 0).
    EXPECT_TRUE(Near(m * Vector3D(1, 0, 0), Vector3D(5, 1, 0), 1e-15));

    std::mt19937 rng(5);
    std::uniform_real_distribution<double> ang(-4, 4);
    for (int i = 0; i < 50; ++i)
    {
        Vector3D axis = RandomVector(rng, 2), v = RandomVector(rng, 3), p = RandomVector(rng, 3);
        double a = ang(rng);
        EXPECT_TRUE(Near(Matrix3D::rot(axis, a) * v, Rodrigues(v, axis, a), 1e-12));
        // hmrot turns the opposite way to rot for the same axis and angle, so the reference gets
        // -a.
        EXPECT_TRUE(Near(Matrix3D::hmrot(axis, a) * v, Rodrigues(v, axis, -a), 1e-12));
        // About a line through p: p stays, the rest turns around it.
        Matrix3D r = Matrix3D::rot(p, axis, a);
        EXPECT_EQ(r.getFlags(), Matrix3D::General);
        EXPECT_TRUE(Near(r * p, p, 1e-12));
        EXPECT_TRUE(Near(r * (p + v), p + Rodrigues(v, axis, a), 1e-12));
    }
    // A zero axis gives cos * I.
    EXPECT_TRUE(Near(Matrix3D::rot(Vector3D(), kPi), Matrix3D::scale(-1, -1, -1), 1e-15));
}

TEST(Matrix3D, EulerConvention)
{
    std::mt19937 rng(9);
    for (int i = 0; i < 30; ++i)
    {
        Vector3D v = RandomVector(rng, 3);
        // The factor on the right acts first: v.z about X, then v.y about Y with its sign
        // reversed, then v.x about Z. Changing the order or the sign would give a different
        // orientation.
        Matrix3D expected = Matrix3D::rot(Vector3D::Ez(), v.x) *
                            Matrix3D::rot(Vector3D::Ey(), -v.y) *
                            Matrix3D::rot(Vector3D::Ex(), v.z);
        EXPECT_TRUE(Near(Matrix3D::euler(v), expected, 1e-14));
    }
}

TEST(Matrix3D, Classification)
{
    // The expected flags are 3 for the identity, 1 for matrices recognised as keeping lengths,
    // shifts and mirrors included, and 0 for the rest. A 0 does not prove that lengths change: a
    // turn about (1, 1, 1) gets 0 from rot but 1 from hmrot.
    struct Case
    {
        const char* name;
        Matrix3D m;
        unsigned short flags;
    } cases[] = {
        {"default", Matrix3D(), 3},
        {"sixteen identity values", Matrix3D(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), 3},
        {"translation", Matrix3D(1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), 1},
        {"shift", Matrix3D::shift(Vector3D(0, 1, 0)), 1},
        {"zero shift", Matrix3D::shift(Vector3D()), 3},
        {"quarter turn", Matrix3D::rot(Vector3D::Ez(), kPi / 2), 1},
        {"shifted quarter turn",
         Matrix3D::shift(Vector3D(1, 2, 3)) * Matrix3D::rot(Vector3D::Ez(), kPi / 2), 1},
        {"general axis", Matrix3D::rot(Vector3D(1, 1, 1), 1), 0},
        {"scale", Matrix3D::scale(2, 2, 2), 0},
        {"unit scale", Matrix3D::scale(1, 1, 1), 3},
        {"mirror", Matrix3D(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), 1},
        {"weight 2", Matrix3D(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2), 0},
        {"perspective", Matrix3D::perspective(0, 0, 10), 0},
        {"hmrot", Matrix3D::hmrot(Vector3D(1, 1, 1), 1), 1},
        {"zero", Matrix3D::HZM(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.m.getFlags(), c.flags) << c.name;

    Matrix3D m(1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // Setting the shift it already has leaves the elements alone but drops the flags to 0. The two
    // matrices then hold equal numbers under different flags, and products and inverses must agree
    // whichever flags are set.
    Matrix3D general(m);
    general.set_shift(m.get_shift());
    EXPECT_EQ(general.getFlags(), 0);
    Vector3D p(1, 2, 3), d(-1, 0.5, 2);
    EXPECT_EQ(general * p, m * p);
    EXPECT_EQ(general & d, m & d);
    EXPECT_TRUE(Near(general.inversed(), m.inversed(), 1e-15));
    EXPECT_TRUE(m.isUnary() == false && Matrix3D().isUnary());
}

TEST(Matrix3D, PointAndDirectionTransforms)
{
    Matrix3D w2(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2);
    // The last row gives the point a weight of 2, so each coordinate is halved.
    EXPECT_EQ(w2 * Vector3D(1, 1, 1), Vector3D(0.5, 0.5, 0.5));

    // A general matrix with a perspective row against the written-out product.
    Matrix3D g(2, 1, 0, 1, 0, 3, 1, -2, 1, 0, 1, 4, 0.1, 0.2, -0.05, 1);
    Vector3D p(1, -2, 3), d(0.5, 1, -1);
    EXPECT_TRUE(Near(g * p, Apply(g, p), 1e-14));
    // With a perspective row a direction cannot be transformed by the upper 3 x 3 part alone. It
    // is the image of the end point minus the image of the origin, each divided by its own weight:
    // here 1.3 for d and 1 for the origin.
    EXPECT_TRUE(Near(g & d, Apply(g, d) - Apply(g, Vector3D()), 1e-14));
    EXPECT_TRUE(Near(g.getX(), Apply(g, Vector3D::Ex()) - Apply(g, Vector3D()), 1e-14));
    EXPECT_TRUE(Near(g.getZ(), Apply(g, Vector3D::Ez()) - Apply(g, Vector3D()), 1e-14));
    // dir_product multiplies by the transposed 3 x 3 part: the x axis picks out the first row (2,
    // 1, 0), where a plain product would give the first column (2, 0, 1).
    EXPECT_EQ(g.dir_product(Vector3D(1, 0, 0)), Vector3D(2, 1, 0));

    // Normals go through the inverse's dir_product and stay perpendicular.
    std::mt19937 rng(21);
    Matrix3D a(1, 2, 0, 3, 0.5, -1, 2, 1, 0, 1, 3, -2, 0, 0, 0, 1);
    for (int i = 0; i < 20; ++i)
    {
        // The cross product with t makes n perpendicular to t, so the scalar product after both
        // are transformed must be zero up to rounding.
        Vector3D t = RandomVector(rng), n = RandomVector(rng) * t;
        Vector3D n2 = a.inversed().dir_product(n);
        EXPECT_NEAR(n2 & (a & t), 0.0, 1e-12);
    }
    Vector3D v(1, 0, 0);
    // A shift moves a point under *= but leaves a direction unchanged under &=, so v gains 1 in z
    // just once.
    v *= Matrix3D::shift(Vector3D(0, 0, 1));
    EXPECT_EQ(v, Vector3D(1, 0, 1));
    v &= Matrix3D::shift(Vector3D(0, 0, 1));
    EXPECT_EQ(v, Vector3D(1, 0, 1));
}

TEST(Matrix3D, InFocusPointsThrow)
{
    Matrix3D persp = Matrix3D::perspective(0, 0, 10);
    EXPECT_THROW(persp * Vector3D(0, 0, 10), VectorInFocus3D_Exception);
    EXPECT_TRUE(Near(persp * Vector3D(2, 4, 5), Vector3D(4, 8, 10), 1e-15)); // weight 1 - z/10
    // The end point of this direction has weight 1 - 10/10 = 0, so & throws too, although the
    // origin's weight is 1.
    EXPECT_THROW(persp & Vector3D(3, 0, 10), VectorInFocus3D_Exception);
    // The last row gives the end of the x axis a weight of -1 + 1 = 0, so even reading that axis
    // has to throw.
    Matrix3D tilted(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1);
    EXPECT_THROW(tilted.getX(), VectorInFocus3D_Exception);
    try
    {
        // The product is discarded because the message is what counts: it must show the point's
        // 1.5 and the perspective element -1/10.
        persp* Vector3D(1.5, 0, 10);
        FAIL();
    }
    catch (const VectorInFocus3D_Exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("1.5"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("-0.1"), std::string::npos) << e.what();
    }
}

TEST(Matrix3D, FullPivotInverseOfRandomMatrices)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> u(-3, 3);
    for (int i = 0; i < 200; ++i)
    {
        double e[16];
        for (double& x : e)
            x = u(rng);
        if (i % 4 == 0) // affine ones too
            e[12] = e[13] = e[14] = 0, e[15] = 1;
        Matrix3D m(e);
        Matrix3D expected = AdjugateInverse(m);
        Matrix3D inv = m.inversed();
        // A nearly singular random matrix has large elements in its inverse, and the rounding
        // error grows with them. The tolerance therefore follows the largest expected element: if
        // that is 500, a difference of 5e-7 is accepted.
        double scale = 0;
        for (int k = 0; k < 16; ++k)
            scale = std::max(scale, std::fabs(expected[k]));
        EXPECT_TRUE(Near(inv, expected, 1e-9 * std::max(1.0, scale))) << "matrix " << i;
        // Zero tolerance: the operator and the static form must give the very numbers of
        // inversed().
        EXPECT_TRUE(Near(~m, inv, 0));
        EXPECT_TRUE(Near(Matrix3D::inv(m), inv, 0));
    }
    // A pivot needed in the last place: no element of the first column but
    // the last is non-zero.
    Matrix3D swap(0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0);
    EXPECT_TRUE(Near(swap.inversed(), swap.transposed(), 0));

    EXPECT_TRUE(Near(Matrix3D::scale(2, 2, 2).inversed(), Matrix3D::scale(0.5, 0.5, 0.5), 0));
    Matrix3D iso = Matrix3D::shift(Vector3D(1, -2, 3)) * Matrix3D::rot(Vector3D::Ez(), kPi / 2);
    Matrix3D isoInv = iso.inversed();
    EXPECT_EQ(isoInv.getFlags(), 1); // by transposition
    EXPECT_TRUE(Near(iso * isoInv, Matrix3D(), 1e-15));
}

TEST(Matrix3D, SingularMatricesThrow)
{
    const Matrix3D singular[] = {
        Matrix3D::scale(1, 0, 1),
        Matrix3D::HZM(),
        Matrix3D(1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), // dependent rows
        Matrix3D(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0), // perspective, dependent
        Matrix3D(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0), // zero weight
    };
    for (const Matrix3D& m : singular)
        EXPECT_THROW(m.inversed(), SingularMatrix3D_Exception);
    // Comparisons with NaN are false, so a pivot search that merely looks for values that are too
    // small could miss this matrix.
    double nan = std::nan("");
    EXPECT_THROW(
        Matrix3D(nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan)
            .inversed(),
        SingularMatrix3D_Exception);
}

TEST(Matrix3D, PartsAndComparisons)
{
    Matrix3D r = Matrix3D::rot(Vector3D(1, 2, 3), 0.7);
    // The scale acts first, so the columns of the product are those of r stretched to lengths 2, 3
    // and 4. That is what lets scale and rotation be separated again.
    Matrix3D m = Matrix3D::shift(Vector3D(4, 5, 6)) * r * Matrix3D::scale(2, 3, 4);
    EXPECT_TRUE(Near(m.get_scale(), Vector3D(2, 3, 4), 1e-14));
    EXPECT_TRUE(Near(m.get_rotate(), r, 1e-14));
    EXPECT_EQ(m.get_rotate().getFlags(), 1);
    EXPECT_EQ(m.get_shift(), Vector3D(4, 5, 6));
    EXPECT_EQ(Matrix3D::scale(0, 1, 1).get_rotate(), Matrix3D()); // zero column becomes its axis
    EXPECT_FALSE(r.isParity());
    EXPECT_TRUE(Matrix3D::scale(-1, 1, 1).isParity());
    EXPECT_FALSE(Matrix3D().isParity());

    // hmtr: x to a, y to b x a, z to b, origin to c.
    Vector3D a(0, 1, 0), b(0, 0, 1), c(1, 2, 3);
    Matrix3D f = Matrix3D::hmtr(a, b, c);
    EXPECT_EQ(f * Vector3D(), c);
    EXPECT_EQ(f & Vector3D::Ex(), a);
    // The order of the factors fixes the handedness: b x a is (-1, 0, 0) here, and a x b would
    // mirror the frame.
    EXPECT_EQ(f & Vector3D::Ey(), b * a);
    EXPECT_EQ(f & Vector3D::Ez(), b);

    Matrix3D p = Matrix3D::perspective(2, 0, -4);
    // Each non-zero focus distance d is stored as -1/d, so 2 gives -0.5 and -4 gives 0.25. A zero
    // distance stays 0 and means no perspective along that axis.
    EXPECT_EQ(p.get_perspective(), Vector3D(-0.5, 0, 0.25));
    EXPECT_TRUE(p.isPerspective());

    EXPECT_TRUE(m.transposed().transposed() == m);
    EXPECT_EQ(m.transposed().elem(3, 0), m.elem(0, 3));
    Matrix3D n = m;
    n.set_shrink(1.0 + 1e-12);
    EXPECT_FALSE(n == m);
    // The accuracy is static and so applies to all matrices. It has to go back to 0 below, or
    // later equality checks in the same run would accept differences.
    Matrix3D::SetAccuracy(1e-9);
    EXPECT_TRUE(n == m);
    Matrix3D::SetAccuracy(0);
    EXPECT_EQ(Matrix3D::GetAccuracy(), 0.0);
    // A matrix holding a number that is not one equals none, itself
    // included.
    Matrix3D nan;
    nan.set_elem(0, 3, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(nan == Matrix3D());
    EXPECT_FALSE(Matrix3D() == nan);
    EXPECT_FALSE(nan == nan);

    // rot_scale turns and stretches a onto b.
    Vector3D from(1, 0, 0), to(0, 0.5, 1.5);
    EXPECT_TRUE(Near(Matrix3D::rot_scale(from, to) * from, to, 1e-12));
    // Opposite vectors have a zero cross product, which leaves the turning axis undetermined, yet
    // the result must still be a half turn.
    EXPECT_TRUE(Near(Matrix3D::rot_scale(to, -to) * to, -to, 1e-12));
}

TEST(Matrix3D, TextForms)
{
    std::ostringstream os;
    os << Matrix3D::shift(Vector3D(1, 2, 3));
    EXPECT_EQ(os.str(), "1 0 0 1 \n0 1 0 2 \n0 0 1 3 \n0 0 0 1 \n");
    std::istringstream is(os.str());
    // Starting from the zero matrix shows that both elements and flags come from the text.
    Matrix3D m = Matrix3D::HZM();
    is >> m;
    EXPECT_EQ(m, Matrix3D::shift(Vector3D(1, 2, 3)));
    EXPECT_EQ(m.getFlags(), 1);
}

TEST(Matrix3DStreams, CurrentLayoutIsByteExact)
{
    double e[16];
    // Steps of 0.5 are exact in doubles and give each element of the upper three rows its own
    // value, so a misplaced element shows up as a differing byte.
    for (int i = 0; i < 16; ++i)
        e[i] = i * 0.5 - 3;
    e[12] = e[13] = e[14] = 0, e[15] = 1;
    Matrix3D m(e);
    ompstream os;
    os << m;
    Bytes expected;
    // One leading byte and sixteen doubles in row order make 129 bytes.
    PutU8(expected, 0);
    for (double x : e)
        PutF64(expected, x);
    EXPECT_TRUE(SameBytes(BytesOf(os), expected));

    // Any version byte is read; the result is classified again.
    expected[0] = 7;
    impstream is(expected.data(), long(expected.size()));
    Matrix3D back = Matrix3D::HZM();
    is >> back;
    EXPECT_EQ(back, m);

    Bytes iso;
    PutU8(iso, 0);
    // A quarter turn about z with shift (4, 5, 6): the point (1, 0, 0) turns to (0, 1, 0) and
    // lands on (4, 6, 6).
    for (double x : {0., -1., 0., 4., 1., 0., 0., 5., 0., 0., 1., 6., 0., 0., 0., 1.})
        PutF64(iso, x);
    impstream is2(iso.data(), long(iso.size()));
    is2 >> back;
    EXPECT_EQ(back.getFlags(), 1);
    EXPECT_EQ(back * Vector3D(1, 0, 0), Vector3D(4, 6, 6));

    ExpectEveryTruncationRefused(expected,
                                 [](ipstream& in)
                                 {
                                     Matrix3D t;
                                     in >> t;
                                 });
}

TEST(Matrix3DStreams, OlderLayoutsAreRead)
{
    Matrix3D m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1);
    Bytes doubles;
    // Both older forms store the elements from last to first. The double form opens with a 4-byte
    // tag and the float form has none, and read_old gets no hint besides the bytes themselves.
    PutU32(doubles, 0x7F810000u);
    for (int i = 15; i >= 0; --i)
        PutF64(doubles, m[i]);
    Bytes floats;
    for (int i = 15; i >= 0; --i)
        PutF32(floats, float(m[i]));
    for (const Bytes* data : {&doubles, &floats})
    {
        impstream is(data->data(), long(data->size()));
        Matrix3D back;
        back.read_old(is);
        EXPECT_EQ(back, m);
        EXPECT_EQ(back.getFlags(), 0);
        ExpectEveryTruncationRefused(*data, [](ipstream& in) { Matrix3D().read_old(in); });
    }
}
