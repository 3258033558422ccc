/*
 * Tests FMatrix, UCharMatrix and BitMatrix together with the bilinear resampling in Math. Expected
 * values are small enough to work out by hand, or come from a property such as A times its inverse
 * being the identity. The refusal tests also look at the target afterwards where it must stay
 * unchanged. Stream checks go through bytesOf, whose output is read back as it is, cut short or
 * with altered counts.
 */
#include "math/FMatrix.h"
#include "math/Math.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
FMatrix fm(int rows, int cols, std::initializer_list<float> values)
{
    FMatrix m(rows, cols);
    // Elements are taken row by row without checking the end of the list, so callers must supply
    // at least rows * cols values.
    auto it = values.begin();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m[r][c] = *it++;
    return m;
}

template <class M> std::vector<unsigned char> bytesOf(const M& m)
{
    // The bytes are copied out because the stream and its buffer end with this function.
    ompstream os;
    os << m;
    return std::vector<unsigned char>(os.buffer(), os.buffer() + os.length());
}
} // namespace

TEST(FMatrix, ProductsAndSizes)
{
    FMatrix a = fm(2, 3, {1, 2, 3, 4, 5, 6});
    FMatrix b = fm(3, 2, {7, 8, 9, 10, 11, 12});
    FMatrix p = a * b;
    ASSERT_EQ(p.getRows(), 2);
    ASSERT_EQ(p.getCols(), 2);
    // Row (1, 2, 3) times column (7, 9, 11) is 7 + 18 + 33 = 58.
    EXPECT_EQ(p[0][0], 58);
    EXPECT_EQ(p[0][1], 64);
    EXPECT_EQ(p[1][0], 139);
    EXPECT_EQ(p[1][1], 154);
    EXPECT_THROW(a * a, NoMultiplyableMatrix_Exception);
    FMatrix c(a);
    EXPECT_THROW(c *= b, MatrixDifferentSizes_Exception);
    EXPECT_THROW(c *= FMatrix(2, 3), NoMultiplyableMatrix_Exception); // same size, not square
    // Neither refused product may have touched c.
    EXPECT_EQ(c[1][2], 6);

    FMatrix sq = fm(2, 2, {1, 2, 3, 4});
    // The right factor exchanges the columns, giving 2 1 / 4 3. Writing results over the left
    // operand while it is still being read would spoil them.
    sq *= fm(2, 2, {0, 1, 1, 0});
    EXPECT_EQ(sq[0][0], 2);
    EXPECT_EQ(sq[1][1], 3);

    EXPECT_EQ(a & a, 1 + 4 + 9 + 16 + 25 + 36);
    EXPECT_EQ((a, a), 91);
    EXPECT_DOUBLE_EQ(abs(a), std::sqrt(91.0));
    EXPECT_THROW(a & b, MatrixDifferentSizes_Exception);

    FMatrix d = 2.0f * a / 4.0f;
    EXPECT_EQ(d[1][1], 2.5f);
    d = 3.0f;
    EXPECT_EQ(d[0][2], 3.0f);
    d.zero();
    EXPECT_EQ(d[1][0], 0.0f);
    EXPECT_EQ(FMatrix(5L).getRows(), 1);
    EXPECT_EQ(FMatrix(5L).getCols(), 5);
    EXPECT_EQ(a.get_buffer_format(), 1);

    // The defaults are static and outlive this test, so they are set to 4 afterwards; otherwise
    // matrices built later without sizes would come out 3 x 7.
    FMatrix::SetDefaultRow(3);
    FMatrix::SetDefaultCol(7);
    FMatrix dflt;
    EXPECT_EQ(dflt.getRows(), 3);
    EXPECT_EQ(dflt.getCols(), 7);
    FMatrix::SetDefaultRow(4);
    FMatrix::SetDefaultCol(4);
    EXPECT_EQ(UCharMatrix::GetDefaultRow(), 4);
}

TEST(FMatrix, Inversion)
{
    FMatrix e = FMatrix::E(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(e[r][c], r == c ? 1.0f : 0.0f);
    FMatrix ei(e);
    ei.inv();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(ei[r][c], e[r][c]);

    // The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is 6 -7 / -2 4 divided by 10.
    FMatrix two = fm(2, 2, {4, 7, 2, 6});
    FMatrix inv = ~two;
    EXPECT_NEAR(inv[0][0], 0.6f, 1e-6);
    EXPECT_NEAR(inv[0][1], -0.7f, 1e-6);
    EXPECT_NEAR(inv[1][0], -0.2f, 1e-6);
    EXPECT_NEAR(inv[1][1], 0.4f, 1e-6);
    EXPECT_EQ(two[0][1], 7.0f); // ~ leaves the matrix

    // Random well-conditioned matrices: A * A^-1 = I, checked in doubles.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int n : {1, 4, 7})
    {
        FMatrix a(n, n);
        // Adding 3 puts the diagonal between 2 and 4, while the other elements stay within -1 and
        // 1.
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                a[r][c] = u(rng) + (r == c ? 3.0f : 0.0f);
        FMatrix b = ~a;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
            {
                double s = 0;
                for (int k = 0; k < n; ++k)
                    s += double(a[r][k]) * b[k][c];
                EXPECT_NEAR(s, r == c ? 1.0 : 0.0, 1e-5);
            }
        FMatrix q = a / a;
        EXPECT_NEAR(q[0][0], 1.0f, 1e-5);
    }
    // Pivoting moves rows: a permutation inverts to its transpose.
    FMatrix perm = fm(3, 3, {0, 0, 1, 1, 0, 0, 0, 1, 0});
    perm.inv();
    EXPECT_EQ(perm[0][1], 1.0f);
    EXPECT_EQ(perm[1][2], 1.0f);
    EXPECT_EQ(perm[2][0], 1.0f);

    FMatrix zeroRow = fm(3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 7});
    EXPECT_THROW(zeroRow.inv(), SingularFMatrix_Exception);
    FMatrix rect(2, 3);
    EXPECT_THROW(rect.inv(), NotSquareMatrix_Exception);
    FMatrix nan = fm(2, 2, {NAN, NAN, NAN, NAN});
    EXPECT_THROW(nan.inv(), SingularFMatrix_Exception);
    // Catching by the base class shows that a Matrix_Exception handler also receives the singular
    // case and can still read its number.
    try
    {
        throw SingularFMatrix_Exception();
    }
    catch (const Matrix_Exception& x)
    {
        EXPECT_EQ(x.getNumber(), 23u);
    }
}

TEST(FMatrix, StreamFormAndRefusal)
{
    FMatrix empty(0, 0);
    std::vector<unsigned char> b = bytesOf(empty);
    // Even an empty matrix writes its two 4-byte counts, both zero.
    EXPECT_EQ(b, std::vector<unsigned char>(8, 0));

    FMatrix a = fm(2, 3, {1, 2, 3, 4, 5, -6.5f});
    b = bytesOf(a);
    ASSERT_EQ(b.size(), 8 + 6 * 4u);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[4], 3);
    float last;
    // The sixth float starts at byte 8 + 5 * 4 = 28; copying it out avoids reading a float through
    // a byte pointer.
    std::memcpy(&last, &b[8 + 5 * 4], 4);
    EXPECT_EQ(last, -6.5f);

    impstream is(b.data(), long(b.size()));
    FMatrix r(1, 1);
    is >> r;
    ASSERT_EQ(r.getRows(), 2);
    EXPECT_EQ(r[1][2], -6.5f);

    std::vector<unsigned char> bad = b;
    bad[3] = 0x10; // rows 0x10000002
    impstream big(bad.data(), long(bad.size()));
    FMatrix r2(1, 1);
    EXPECT_THROW(big >> r2, InvalidPStream_Exception);
    // The counts are intact here, but the last float lacks two of its four bytes.
    impstream cut(b.data(), long(b.size()) - 2);
    EXPECT_THROW(cut >> r2, InvalidPStream_Exception);

    // Counts are checked against the bytes of the elements, and a matrix
    // without elements may not claim a vast row table.
    const struct
    {
        uint32_t rows, cols;
    } bogus[] = {{2, 3}, {0x7FFFFFFF, 0}, {0, 0x40000000}, {0x80000000u, 1}};
    // Twenty bytes follow the counts. A 2 x 3 float matrix needs 24 and is refused, while the 5 x
    // 4 byte matrix below needs exactly 20 and is read.
    std::vector<unsigned char> head(8 + 20, 0);
    for (auto [rows, cols] : bogus)
    {
        std::memcpy(&head[0], &rows, 4);
        std::memcpy(&head[4], &cols, 4);
        impstream in(head.data(), long(head.size()));
        FMatrix m(1, 1);
        EXPECT_THROW(in >> m, InvalidPStream_Exception) << rows << " x " << cols;
        // A refused read leaves the target at its former size.
        EXPECT_EQ(m.getRows(), 1);
    }
    UCharMatrix u(1, 1);
    uint32_t five = 5, four = 4;
    std::memcpy(&head[0], &five, 4);
    std::memcpy(&head[4], &four, 4);
    impstream in(head.data(), long(head.size()));
    in >> u; // 20 bytes hold 5 x 4 bytes
    EXPECT_EQ(u.getRows(), 5);
}

TEST(UCharMatrix, ClearedWrappingAndDivision)
{
    UCharMatrix m(2, 2);
    EXPECT_EQ(m[1][1], 0);
    m = 200;
    // Elements wrap modulo 256: 200 * 2 = 400 becomes 144.
    m *= 2;
    EXPECT_EQ(m[0][0], 144);
    UCharMatrix d = m / 10;
    // Division drops the fraction: 144 / 10 gives 14, and three times that is 42.
    EXPECT_EQ(d[1][0], 14);
    EXPECT_EQ((3 * d)[0][1], 42);
    EXPECT_THROW(m /= 0, GLibraryException);
    UCharMatrix e = UCharMatrix::E(3);
    EXPECT_EQ(e[2][2], 1);
    EXPECT_EQ(e[2][1], 0);
    std::vector<unsigned char> b = bytesOf(e);
    ASSERT_EQ(b.size(), 8 + 9u);
    EXPECT_EQ(b[8], 1);
    EXPECT_EQ(b[9], 0);
}

TEST(BitMatrix, BitsAndCounts)
{
    BitMatrix b(3, 5);
    EXPECT_EQ(b.get_nu(), 3);
    EXPECT_EQ(b.get_nv(), 5);
    b.set_bit(2, 4);
    b.set_bit(0, 1);
    EXPECT_EQ(b.get_bit(2, 4), 1);
    EXPECT_EQ(b.get_bit(1, 4), 0);
    // The copy is made before the bit is cleared, so it must keep its own bits; the assignment
    // further down then takes over the cleared state.
    BitMatrix c(b);
    b.cleare_bit(2, 4);
    EXPECT_EQ(b.get_bit(2, 4), 0);
    EXPECT_EQ(c.get_bit(2, 4), 1);
    c = b;
    EXPECT_EQ(c.get_bit(2, 4), 0);
    EXPECT_EQ(c.get_bit(0, 1), 1);
    // Indices count from zero, so 3 is the first row outside and 5 the first column outside.
    EXPECT_THROW(b.set_bit(3, 0), Matrix_IndexOutOfRange_Exception);
    EXPECT_THROW(b.get_bit(0, 5), Matrix_IndexOutOfRange_Exception);
    b.resize(10, 10);
    EXPECT_EQ(b.get_nu(), 10);
    b.set_bit(9, 9);
    EXPECT_EQ(b.get_bit(9, 9), 1);
    EXPECT_THROW(BitMatrix(-1, 2), InvalidMatrixSize_Exception);
}

TEST(Bilinear, CornersMeansAndBilinearFunctions)
{
    FMatrix src = fm(2, 2, {1, 3, 5, 11});
    FMatrix dst(3, 3);
    Math::bilinear(&src, &dst);
    EXPECT_EQ(dst[0][0], 1);
    EXPECT_EQ(dst[0][2], 3);
    EXPECT_EQ(dst[2][0], 5);
    EXPECT_EQ(dst[2][2], 11);
    // The source step is (2 - 1) / (3 - 1) = 0.5, so edge midpoints are means of two corners and
    // the centre is (1 + 3 + 5 + 11) / 4 = 5.
    EXPECT_EQ(dst[0][1], 2);
    EXPECT_EQ(dst[1][0], 3);
    EXPECT_EQ(dst[1][1], 5);

    // f(y, x) = 2 + 0.5 x - y + 0.25 x y is reproduced exactly.
    auto f = [](double y, double x) { return 2 + 0.5 * x - y + 0.25 * x * y; };
    FMatrix s(4, 5);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            s[r][c] = float(f(r, c));
    // The steps are 3/6 down and 4/8 across, so corners meet corners and the other points fall on
    // or halfway between source elements.
    FMatrix d(7, 9);
    Math::bilinear(&s, &d);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 9; ++c)
            EXPECT_NEAR(d[r][c], f(r * 3.0 / 6.0, c * 4.0 / 8.0), 1e-5) << r << " " << c;

    // A single source row spreads along the columns.
    FMatrix row = fm(1, 2, {0, 4});
    // The columns run 0, 1, 2, 3, 4, and both target rows are alike because there is no second
    // source row to blend with.
    FMatrix wide(2, 5);
    Math::bilinear(&row, &wide);
    EXPECT_EQ(wide[1][1], 1.0f);
    EXPECT_EQ(wide[0][4], 4.0f);

    // One target row would make the divisor of the row step, target rows minus one, zero.
    FMatrix thin(1, 5);
    EXPECT_THROW(Math::bilinear(&src, &thin), InvalidMatrixSize_Exception);
    // An empty source has no corner to take values from.
    FMatrix none(0, 0);
    EXPECT_THROW(Math::bilinear(&none, &dst), InvalidMatrixSize_Exception);
}
